#include "tests/graphics/opengl/FakeGL.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace fakegl {

// A function-local static, so every entry point and test shares this State until it is reassigned.
State& Get()
{
    static State state;
    return state;
}

int State::Count(const std::string& name) const
{
    return int(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

// The pointers point into calls, so any later logged call or clear can leave them dangling.
std::vector<const Call*> State::Find(const std::string& name) const
{
    std::vector<const Call*> found;
    for (const Call& c : calls)
        if (c.name == name)
            found.push_back(&c);
    return found;
}

namespace {

// Each call is appended with empty vertex and colour lists, which DrawArrays and TexImage2D fill
// in afterwards.
void Log(const char* name, std::initializer_list<double> args = {})
{
    State& s = Get();
    s.calls.push_back(Call {name, args, {}, {}});
    const auto error = s.errorAfter.find(name);
    // An armed error only becomes pending if none is pending already, so the first one stays until
    // read. The entry is erased either way, so it fires once.
    if (error != s.errorAfter.end()) {
        if (s.pendingError == GL_NO_ERROR)
            s.pendingError = error->second;
        s.errorAfter.erase(error);
    }
}

// GetError is logged like any other call, then it reports the pending error and clears it.
GLenum GetError()
{
    Log("GetError");
    const GLenum e = Get().pendingError;
    Get().pendingError = GL_NO_ERROR;
    return e;
}
// Only GL_MAX_TEXTURE_SIZE is answered; for any other name *value is left untouched.
void GetIntegerv(GLenum name, GLint* value)
{
    Log("GetIntegerv", {double(name)});
    if (name == GL_MAX_TEXTURE_SIZE)
        *value = Get().maxTextureSize;
}
const GLubyte* GetString(GLenum name)
{
    Log("GetString", {double(name)});
    // Every name answers the extensions string. The pointer stays valid only while
    // State::extensions is unchanged.
    return reinterpret_cast<const GLubyte*>(Get().extensions.c_str());
}
// Names come from one counter starting at 1 in a fresh State and are never reused. Framebuffer and
// texture names therefore never repeat within a State.
void GenNames(const char* name, GLsizei n, GLuint* names)
{
    Log(name, {double(n)});
    for (GLsizei i = 0; i < n; ++i)
        names[i] = Get().nextName++;
}
void GenFramebuffers(GLsizei n, GLuint* names) { GenNames("GenFramebuffers", n, names); }
void GenTextures(GLsizei n, GLuint* names) { GenNames("GenTextures", n, names); }
void DeleteFramebuffers(GLsizei n, const GLuint* names)
{
    // Only n and the first name are logged, as args[0] and args[1].
    Log("DeleteFramebuffers", {double(n), double(*names)});
}
void DeleteTextures(GLsizei n, const GLuint* names) { Log("DeleteTextures", {double(n), double(*names)}); }
void BindFramebuffer(GLenum target, GLuint name) { Log("BindFramebuffer", {double(target), double(name)}); }
void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level)
{
    Log("FramebufferTexture2D",
        {double(target), double(attachment), double(textureTarget), double(texture), double(level)});
}
void DrawBuffers(GLsizei n, const GLenum* buffers) { Log("DrawBuffers", {double(n), double(*buffers)}); }
// Returns whatever status the test set, which is complete by default.
GLenum CheckFramebufferStatus(GLenum target)
{
    Log("CheckFramebufferStatus", {double(target)});
    return Get().framebufferStatus;
}
void BindTexture(GLenum target, GLuint name) { Log("BindTexture", {double(target), double(name)}); }
void TexParameteri(GLenum target, GLenum name, GLint value)
{
    Log("TexParameteri", {double(target), double(name), double(value)});
}
void TexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const void* pixels)
{
    Log("TexImage2D",
        {double(target), double(level), double(internalFormat), double(width), double(height), double(border),
         double(format), double(type)});
    // The texels a test looks at: the first row, as 32-bit words or bytes.
    Call& c = Get().calls.back();
    // BGRA data is copied as 32-bit words and GL_ALPHA data as bytes widened to words. A null
    // pixel pointer or any other format leaves colors empty.
    if (pixels && format == GL_BGRA)
        c.colors.assign(static_cast<const uint32_t*>(pixels),
                        static_cast<const uint32_t*>(pixels) + size_t(width) * size_t(height));
    else if (pixels && format == GL_ALPHA)
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
            c.colors.push_back(static_cast<const uint8_t*>(pixels)[i]);
}
void TexEnvi(GLenum target, GLenum name, GLint value)
{
    Log("TexEnvi", {double(target), double(name), double(value)});
}
void Viewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
    Log("Viewport", {double(x), double(y), double(w), double(h)});
}
void MatrixMode(GLenum mode) { Log("MatrixMode", {double(mode)}); }
void LoadIdentity() { Log("LoadIdentity"); }
void Ortho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
    Log("Ortho", {l, r, b, t, n, f});
}
void Translatef(GLfloat x, GLfloat y, GLfloat z) { Log("Translatef", {x, y, z}); }
void Enable(GLenum cap) { Log("Enable", {double(cap)}); }
void Disable(GLenum cap) { Log("Disable", {double(cap)}); }
void Hint(GLenum target, GLenum mode) { Log("Hint", {double(target), double(mode)}); }
void EnableClientState(GLenum array)
{
    Log("EnableClientState", {double(array)});
    // This flag decides whether DrawArrays copies colours as well as vertices.
    if (array == GL_COLOR_ARRAY)
        Get().colorArray = true;
}
void DisableClientState(GLenum array)
{
    Log("DisableClientState", {double(array)});
    if (array == GL_COLOR_ARRAY)
        Get().colorArray = false;
}
void BlendFunc(GLenum s, GLenum d) { Log("BlendFunc", {double(s), double(d)}); }
void Scissor(GLint x, GLint y, GLsizei w, GLsizei h)
{
    Log("Scissor", {double(x), double(y), double(w), double(h)});
}
void LineWidth(GLfloat w) { Log("LineWidth", {w}); }
void Color4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a)
{
    Log("Color4ub", {double(r), double(g), double(b), double(a)});
}
void Begin(GLenum mode) { Log("Begin", {double(mode)}); }
void End() { Log("End"); }
// Both vertex forms log as "Vertex", so tests count vertices without regard to their type.
void Vertex2i(GLint x, GLint y) { Log("Vertex", {double(x), double(y)}); }
void Vertex2f(GLfloat x, GLfloat y) { Log("Vertex", {x, y}); }
void TexCoord2f(GLfloat s, GLfloat t) { Log("TexCoord", {s, t}); }
void VertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    Log("VertexPointer", {double(size), double(type), double(stride)});
    // Only the pointer is kept. The array is read at DrawArrays time, so it must still be alive
    // then.
    Get().vertexPointer = static_cast<const float*>(pointer);
}
void ColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer)
{
    Log("ColorPointer", {double(size), double(type), double(stride)});
    Get().colorPointer = static_cast<const uint32_t*>(pointer);
}
void DrawArrays(GLenum mode, GLint first, GLsizei count)
{
    Log("DrawArrays", {double(mode), double(first), double(count)});
    State& s = Get();
    Call& c = s.calls.back();
    // Two floats per vertex, tightly packed; the stride is logged but not used. With first 1 and
    // count 4, floats 2 to 9 are copied.
    c.vertices.assign(s.vertexPointer + 2 * first, s.vertexPointer + 2 * (first + count));
    if (s.colorArray)
        c.colors.assign(s.colorPointer + first, s.colorPointer + first + count);
}
void PixelStorei(GLenum name, GLint value) { Log("PixelStorei", {double(name), double(value)}); }
void ReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void*)
{
    // Nothing is written to the destination, so the caller's buffer keeps its previous contents.
    Log("ReadPixels", {double(x), double(y), double(w), double(h), double(format), double(type)});
}
void Flush() { Log("Flush"); }
void Finish() { Log("Finish"); }

// Initialised by position, so the order must match the member order of GLFunctions.
const GLFunctions table = {
    GetError,
    GetIntegerv,
    GetString,
    GenFramebuffers,
    DeleteFramebuffers,
    BindFramebuffer,
    FramebufferTexture2D,
    DrawBuffers,
    CheckFramebufferStatus,
    GenTextures,
    DeleteTextures,
    BindTexture,
    TexParameteri,
    TexImage2D,
    TexEnvi,
    Viewport,
    MatrixMode,
    LoadIdentity,
    Ortho,
    Translatef,
    Enable,
    Disable,
    Hint,
    EnableClientState,
    DisableClientState,
    BlendFunc,
    Scissor,
    LineWidth,
    Color4ub,
    Begin,
    End,
    Vertex2i,
    Vertex2f,
    TexCoord2f,
    VertexPointer,
    ColorPointer,
    DrawArrays,
    PixelStorei,
    ReadPixels,
    Flush,
    Finish,
};

// Their addresses serve as the shared surface and shared context handles. DeleteContext and
// CloseSurface recognise them and do not delete them.
int surfaceToken = 0;
int contextToken = 0;

} // namespace

// Compares failStep with the step name. An empty failStep matches none of the step names used
// here.
bool Backend::Fails(const char* step, std::string& error)
{
    if (failStep != step)
        return false;
    error = "fake reason";
    return true;
}

bool Backend::LoadLibrary(std::string& error)
{
    if (Fails("load", error))
        return false;
    // Counts only the first successful load per Backend, so tests can check that the library loads
    // once across drawers.
    if (!loaded_) {
        loaded_ = true;
        ++loads;
    }
    return true;
}

GLSurfaceHandle Backend::OpenSharedSurface(platform::window::WindowHandle, std::string& error)
{
    return Fails("sharedSurface", error) ? nullptr : &surfaceToken;
}
bool Backend::ChoosePixelFormat(GLSurfaceHandle, std::string& error) { return !Fails("choose", error); }
bool Backend::SetSharedPixelFormat(GLSurfaceHandle, std::string& error) { return !Fails("setShared", error); }
GLContextHandle Backend::CreateSharedContext(GLSurfaceHandle, std::string& error)
{
    if (Fails("sharedContext", error))
        return nullptr;
    ++sharedContexts;
    return &contextToken;
}
GLSurfaceHandle Backend::OpenWindowSurface(platform::window::WindowHandle, std::string& error)
{
    // "throw" is checked before any other failure and raises a std::runtime_error instead of
    // returning an error.
    if (failStep == "throw")
        throw std::runtime_error("driver crashed");
    if (Fails("windowSurface", error))
        return nullptr;
    // Each window surface is its own heap int, freed by CloseSurface.
    auto* surface = new int(0);
    return surface;
}
bool Backend::SetWindowPixelFormat(GLSurfaceHandle, std::string& error) { return !Fails("setWindow", error); }
GLContextHandle Backend::CreateContext(GLSurfaceHandle, GLContextHandle, std::string& error)
{
    if (Fails("context", error))
        return nullptr;
    ++contexts;
    return new int(1);
}
bool Backend::ShareLists(GLContextHandle, GLContextHandle, std::string& error)
{
    return !Fails("share", error);
}
bool Backend::MakeCurrent(GLSurfaceHandle, GLContextHandle)
{
    // Sets a flag rather than counting, so current is either 0 or 1.
    current = 1;
    return true;
}
void Backend::ReleaseCurrent() { current = 0; }
void Backend::DeleteContext(GLContextHandle context)
{
    // Contexts from CreateContext are heap ints; the shared token has static storage and is
    // skipped.
    if (context != &contextToken)
        delete static_cast<int*>(context);
}
void Backend::CloseSurface(GLSurfaceHandle surface)
{
    if (surface != &surfaceToken)
        delete static_cast<int*>(surface);
}
const GLFunctions& Backend::Functions() { return table; }

} // namespace fakegl
