/*
 * Draws into a window through OpenGL. On the first successful Initialize, the process creates a
 * hidden window, a surface and a context, which every drawer then shares. Each drawer opens its
 * own window surface and a context that joins the shared object lists. PrepareWindow reads the
 * texture size limit and, where possible, builds an offscreen framebuffer with a colour texture.
 * BeginPaint and EndPaint bracket each frame: the first makes the context current, sizes the
 * framebuffer and sets a pixel-aligned projection; the second copies the texture to the window,
 * swaps and releases the context. Release frees one drawer's objects, and
 * MDrawerOpenGLReleaseShared frees the process-wide ones.
 */
#include "graphics/opengl/MDrawerOpenGL.h"

#include "foundation/core/MException.h"
#include "foundation/core/MMemory.h"
#include "foundation/system/MBackgroundWindow.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MBitmap.h"

#include <algorithm>

using namespace platform::opengl;

namespace {

// What every OpenGL drawer of the process shares.
struct SharedState {
    // Exists only to host the shared surface.
    platform::window::WindowHandle hiddenWindow = nullptr;
    GLSurfaceHandle surface = nullptr;
    // The format is chosen once, but it is set on the shared surface on every attempt while no
    // shared context exists.
    bool pixelFormatChosen = false;
    GLContextHandle context = nullptr;
    // Stays 0 until some drawer's PrepareWindow reads the limit; each later call overwrites it.
    int32_t maxTextureSize = 0;
    // When false, the framebuffer texture is rounded up by MRoundUpToPowerOfTwo and is at least 64
    // on each side.
    bool exactTextureSizes = true;
};
SharedState shared;

} // namespace

// An empty clip until BeginPaint sets it to the client area.
MDrawerOpenGL::MDrawerOpenGL() : clip_(0, 0, -1, -1) {}

// Shared objects survive; only MDrawerOpenGLReleaseShared frees them.
MDrawerOpenGL::~MDrawerOpenGL() { Release(); }

const GLFunctions& MDrawerOpenGL::GL() const { return GetGLBackend().Functions(); }

bool MDrawerOpenGL::HasSharedContext() { return shared.context != nullptr; }
int32_t MDrawerOpenGL::GetMaxTextureSize() { return shared.maxTextureSize; }
bool MDrawerOpenGL::HasExactTextureSizes() { return shared.exactTextureSizes; }
void MDrawerOpenGL::SetExactTextureSizes(bool exact) { shared.exactTextureSizes = exact; }

// Every failing step throws, and the catch stores the message and returns false. Shared objects
// created before a failure are kept, so a later call resumes at the first one missing. Per-window
// handles opened before the failure stay in the members for Release.
bool MDrawerOpenGL::Initialize(platform::window::WindowHandle window)
{
    lastError_ = MString();
    try {
        GLBackend& backend = GetGLBackend();
        std::string error;
        // error is captured by reference, so the message ends with whatever the failing backend
        // call wrote into it.
        const auto fail = [&](const MString& literal) {
            throw MException(MString(), TranslateText(literal) + MString::FromUTF8(error), 0);
        };
        if (!backend.LoadLibrary(error))
            fail("Error opening OpenGL library. ");
        // Only while no shared context exists; afterwards each drawer goes straight to its own
        // surface.
        if (!shared.context) {
            if (!shared.hiddenWindow)
                shared.hiddenWindow = CreateTemporaryBackgroundWindow();
            if (!shared.surface) {
                shared.surface = backend.OpenSharedSurface(shared.hiddenWindow, error);
                if (!shared.surface)
                    fail("Error creating global device context. ");
            }
            if (!shared.pixelFormatChosen) {
                if (!backend.ChoosePixelFormat(shared.surface, error))
                    fail("Error retrieving OpenGL pixel format. ");
                shared.pixelFormatChosen = true;
            }
            // Runs on every attempt, not only when the format was first chosen.
            if (!backend.SetSharedPixelFormat(shared.surface, error))
                fail("Error initializing global device context. ");
            shared.context = backend.CreateSharedContext(shared.surface, error);
            if (!shared.context)
                fail("Error creating global OpenGL context. ");
        }
        window_ = window;
        deviceContext_ = backend.OpenWindowSurface(window, error);
        if (!deviceContext_ || !backend.SetWindowPixelFormat(deviceContext_, error))
            fail("Error initializing OpenGL pixel format. ");
        // Created against the shared context, then joined by ShareLists, so textures live in the
        // shared group.
        renderContext_ = backend.CreateContext(deviceContext_, shared.context, error);
        if (!renderContext_)
            fail("Error creating OpenGL context. ");
        if (!backend.ShareLists(shared.context, renderContext_, error))
            fail("Error joining OpenGL context to global. ");
        return true;
    } catch (const MException& e) {
        lastError_ = e.GetMessage();
    } catch (...) {
        // Anything other than an MException gets a fixed translated message.
        lastError_ = TranslateText("Fatal GPU driver malfunction.");
    }
    return false;
}

// Returns the error state read after binding, so an error left by earlier calls is reported too.
// Without a context it touches no GL at all.
uint32_t MDrawerOpenGL::MakeCurrent()
{
    if (!renderContext_)
        return GL_NO_ERROR;
    GetGLBackend().MakeCurrent(deviceContext_, renderContext_);
    return GL().GetError();
}

void MDrawerOpenGL::ReleaseCurrent()
{
    if (!renderContext_)
        return;
    const GLFunctions& gl = GL();
    // Clears a pending error flag so the next MakeCurrent does not report it.
    gl.GetError();
    // The default framebuffer is bound again before the context is let go.
    if (framebuffer_)
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    GetGLBackend().ReleaseCurrent();
}

// Must follow a successful Initialize. The framebuffer is tried only when the limit exceeds 4096
// and the backend has framebuffer objects. A failed step deletes what was made and zeroes the
// names, so drawing falls back to the back buffer.
void MDrawerOpenGL::PrepareWindow()
{
    if (!renderContext_)
        return;
    GLBackend& backend = GetGLBackend();
    const GLFunctions& gl = GL();
    MakeCurrent();
    GLint maximum = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
    shared.maxTextureSize = maximum;
    // Turns exact sizes off for every drawer; nothing here turns them back on.
    if (maximum <= 2048)
        shared.exactTextureSizes = false;
    if (backend.InitExtensions()) {
        drawsIntoBackBuffer_ = true;
        if (maximum > 4096 && backend.HasFramebufferObjects()) {
            // Clears old errors so the check below sees only GenFramebuffers.
            gl.GetError();
            gl.GenFramebuffers(1, &framebuffer_);
            if (gl.GetError() != GL_NO_ERROR) {
                framebuffer_ = 0;
            } else {
                gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
                gl.GenTextures(1, &framebufferTexture_);
                if (gl.GetError() != GL_NO_ERROR) {
                    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
                    gl.DeleteFramebuffers(1, &framebuffer_);
                    framebuffer_ = 0;
                    framebufferTexture_ = 0;
                } else {
                    gl.BindTexture(GL_TEXTURE_2D, framebufferTexture_);
                    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
                    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
                    // The back buffer stays the target when the attachment is not complete.
                    drawsIntoBackBuffer_ = !UpdateFramebuffer();
                }
            }
        }
    }
    ReleaseCurrent();
}

// Binds the framebuffer and returns true when it is complete at the wanted size. The texture is
// reallocated only when that size changes; an unchanged size returns true without checking the
// status again. On an incomplete status both objects are deleted and false is returned.
bool MDrawerOpenGL::UpdateFramebuffer()
{
    if (!framebuffer_)
        return false;
    const GLFunctions& gl = GL();
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    MPoint wanted = size_;
    if (!shared.exactTextureSizes)
        wanted = MPoint(std::max(MRoundUpToPowerOfTwo(size_.x), 64),
                        std::max(MRoundUpToPowerOfTwo(size_.y), 64));
    if (wanted == framebufferSize_)
        return true;
    framebufferSize_ = wanted;
    gl.BindTexture(GL_TEXTURE_2D, framebufferTexture_);
    // Null data allocates storage without uploading pixels.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, wanted.x, wanted.y, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, framebufferTexture_, 0);
    const GLenum buffer = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &buffer);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return true;
    // The objects are deleted as they are forgotten: they would outlive the window.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.DeleteTextures(1, &framebufferTexture_);
    gl.DeleteFramebuffers(1, &framebuffer_);
    framebuffer_ = 0;
    framebufferTexture_ = 0;
    return false;
}

// Leaves the context current until EndPaint. The clip is reset to the whole client area, and the
// projection maps one unit to one pixel with y growing downwards from the top-left corner.
void MDrawerOpenGL::BeginPaint(const MPoint& clientSize)
{
    if (!renderContext_)
        return;
    GLBackend& backend = GetGLBackend();
    const GLFunctions& gl = GL();
    backend.ResizeSurface(deviceContext_, clientSize.x, clientSize.y);
    backend.MakeCurrent(deviceContext_, renderContext_);
    size_ = clientSize;
    drawsIntoBackBuffer_ = !UpdateFramebuffer();
    clip_ = MRect(0, 0, size_.x - 1, size_.y - 1);
    // Forced, because the new height changes the flipped scissor origin even when the clip is
    // equal.
    clipChanged_ = true;
    ApplyClip();
    gl.Viewport(0, 0, size_.x, size_.y);
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    gl.Ortho(0, size_.x, size_.y, 0, 0, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // Moves integer coordinates onto pixel centres.
    gl.Translatef(0.5f, 0.5f, 0);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Disable(GL_POLYGON_SMOOTH);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Enable(GL_TEXTURE_2D);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    // Texels are multiplied by the current colour, so SetColor tints textured draws.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
}

// With a framebuffer, draws its texture as one quad over the window with blending off and a white
// colour, so texels copy unchanged. s and t are the used fraction of the texture: a 512-wide
// texture under a 300-wide client gives s = 300/512 ≈ 0.586. Scissor and blend are left disabled
// until the next BeginPaint enables them.
void MDrawerOpenGL::EndPaint()
{
    if (!renderContext_)
        return;
    const GLFunctions& gl = GL();
    if (framebuffer_) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        clip_ = MRect(0, 0, size_.x - 1, size_.y - 1);
        clipChanged_ = true;
        ApplyClip();
        gl.MatrixMode(GL_MODELVIEW);
        // Drops the half-pixel offset so the quad's edges meet the window's.
        gl.LoadIdentity();
        gl.BlendFunc(GL_ONE, GL_ZERO);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.Color4ub(255, 255, 255, 255);
        // The texture's rows run bottom-up: its top is at t.
        const float s = float(size_.x) / float(framebufferSize_.x);
        const float t = float(size_.y) / float(framebufferSize_.y);
        gl.BindTexture(GL_TEXTURE_2D, framebufferTexture_);
        gl.Begin(GL_QUADS);
        gl.TexCoord2f(0, t);
        gl.Vertex2f(0, 0);
        gl.TexCoord2f(s, t);
        gl.Vertex2f(float(size_.x), 0);
        gl.TexCoord2f(s, 0);
        gl.Vertex2f(float(size_.x), float(size_.y));
        gl.TexCoord2f(0, 0);
        gl.Vertex2f(0, float(size_.y));
        gl.End();
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    // The context is no longer current after this.
    gl.Flush();
    GetGLBackend().SwapBuffers(deviceContext_);
    GetGLBackend().ReleaseCurrent();
}

// The target is first resized to the client size; with no pixels or no context it is left at that
// size untouched. Otherwise rows are read as tightly packed BGRA bytes from the bottom up, so they
// are flipped, and alpha is forced opaque.
void MDrawerOpenGL::GetScreenShot(MBitmap* target)
{
    target->SetSize(size_);
    if (target->IsEmpty() || !renderContext_)
        return;
    const GLFunctions& gl = GL();
    MakeCurrent();
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, size_.x, size_.y, GL_BGRA, GL_UNSIGNED_BYTE, target->GetData());
    ReleaseCurrent();
    target->MakeOpaque();
    target->FlipVertical();
}

// Framebuffer objects are deleted with this window's context current, before that context is
// deleted. A second call finds every handle null and only zeroes the members.
void MDrawerOpenGL::Release()
{
    size_ = MPoint(0, 0);
    GLBackend& backend = GetGLBackend();
    // The framebuffer's texture lives in the shared group and would outlive
    // the window: both objects go while the window's context is current.
    if (renderContext_ && (framebuffer_ || framebufferTexture_)) {
        backend.MakeCurrent(deviceContext_, renderContext_);
        const GLFunctions& gl = GL();
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteTextures(1, &framebufferTexture_);
        gl.DeleteFramebuffers(1, &framebuffer_);
        backend.ReleaseCurrent();
    }
    framebuffer_ = 0;
    framebufferTexture_ = 0;
    framebufferSize_ = MPoint(0, 0);
    if (renderContext_)
        backend.DeleteContext(renderContext_);
    renderContext_ = nullptr;
    if (deviceContext_)
        backend.CloseSurface(deviceContext_);
    deviceContext_ = nullptr;
    window_ = nullptr;
}

// Frees the shared context, surface and hidden window, and clears pixelFormatChosen so the next
// Initialize rebuilds all of them. The texture size limit and the exact-size setting are kept.
void MDrawerOpenGLReleaseShared()
{
    GLBackend& backend = GetGLBackend();
    if (shared.context) {
        // Detached first, so the context is not current when deleted.
        backend.ReleaseCurrent();
        backend.DeleteContext(shared.context);
    }
    if (shared.surface)
        backend.CloseSurface(shared.surface);
    DestroyTemporaryBackgroundWindow(shared.hiddenWindow);
    shared.context = nullptr;
    shared.surface = nullptr;
    shared.hiddenWindow = nullptr;
    shared.pixelFormatChosen = false;
}

// --- Drawing --------------------------------------------------------------

int32_t MDrawerOpenGL::GetWidth() { return size_.x; }
int32_t MDrawerOpenGL::GetHeight() { return size_.y; }
MRect MDrawerOpenGL::GetClipRect() { return clip_; }

// Only records the rectangle; the scissor box changes when ApplyClip runs.
void MDrawerOpenGL::SetClipRect(const MRect& clip)
{
    if (clip == clip_)
        return;
    clip_ = clip;
    clipChanged_ = true;
}

// Scissor rows count from the bottom. Example: with a window 100 high, a clip ending at row 29
// starts 100 − 29 − 1 = 70 rows up.
void MDrawerOpenGL::ApplyClip()
{
    if (!clipChanged_)
        return;
    clipChanged_ = false;
    // An empty clip is a box of no pixels: a negative size would be refused
    // and leave the previous box in force.
    GL().Scissor(clip_.x1, size_.y - clip_.y2 - 1, std::max(clip_.GetWidth(), 0),
                 std::max(clip_.GetHeight(), 0));
}

void MDrawerOpenGL::SetColor(MColor color) { GL().Color4ub(color.r, color.g, color.b, color.a); }

// Any op not listed uses source-over alpha blending. Add keeps the alpha source factor and adds
// the destination in full. Invert gives source × (1 − destination), which is the inverse of the
// destination when the colour is white. Subtract gives destination × (1 − source colour).
void MDrawerOpenGL::SetBlendMode(MColorOp op)
{
    GLenum source = GL_SRC_ALPHA;
    GLenum destination = GL_ONE_MINUS_SRC_ALPHA;
    switch (op) {
    case MColorOp::Modulate:
        source = GL_ZERO;
        destination = GL_SRC_COLOR;
        break;
    case MColorOp::Copy:
        source = GL_ONE;
        destination = GL_ZERO;
        break;
    case MColorOp::Invert:
        source = GL_ONE_MINUS_DST_COLOR;
        destination = GL_ZERO;
        break;
    case MColorOp::Add:
        destination = GL_ONE;
        break;
    case MColorOp::Subtract:
        source = GL_ZERO;
        destination = GL_ONE_MINUS_SRC_COLOR;
        break;
    default:
        break;
    }
    GL().BlendFunc(source, destination);
}
