#pragma once

// The OpenGL entry points the drawer calls, as one table that the OpenGL
// back-end fills from the library it loaded; callers outside the platform
// layer see plain types and the few constants they use, never a GL header.

#include "platform/window/WindowTypes.h"

#include <cstdint>
#include <string>

namespace platform::opengl {

using GLenum = uint32_t;
using GLuint = uint32_t;
using GLint = int32_t;
using GLsizei = int32_t;
using GLfloat = float;
using GLdouble = double;
using GLubyte = uint8_t;
using GLbitfield = uint32_t;

constexpr GLenum GL_NO_ERROR = 0;
constexpr GLenum GL_INVALID_ENUM = 0x0500;
constexpr GLenum GL_INVALID_VALUE = 0x0501;
constexpr GLenum GL_INVALID_OPERATION = 0x0502;
constexpr GLenum GL_OUT_OF_MEMORY = 0x0505;
constexpr GLenum GL_POINTS = 0x0000;
constexpr GLenum GL_LINES = 0x0001;
constexpr GLenum GL_LINE_LOOP = 0x0002;
constexpr GLenum GL_LINE_STRIP = 0x0003;
constexpr GLenum GL_TRIANGLES = 0x0004;
constexpr GLenum GL_TRIANGLE_STRIP = 0x0005;
constexpr GLenum GL_QUADS = 0x0007;
constexpr GLenum GL_POLYGON = 0x0009;
constexpr GLenum GL_ZERO = 0;
constexpr GLenum GL_ONE = 1;
constexpr GLenum GL_SRC_COLOR = 0x0300;
constexpr GLenum GL_ONE_MINUS_SRC_COLOR = 0x0301;
constexpr GLenum GL_SRC_ALPHA = 0x0302;
constexpr GLenum GL_ONE_MINUS_SRC_ALPHA = 0x0303;
constexpr GLenum GL_ONE_MINUS_DST_COLOR = 0x0307;
constexpr GLenum GL_MAX_TEXTURE_SIZE = 0x0D33;
constexpr GLenum GL_EXTENSIONS = 0x1F03;
constexpr GLenum GL_TEXTURE_2D = 0x0DE1;
constexpr GLenum GL_DEPTH_TEST = 0x0B71;
constexpr GLenum GL_STENCIL_TEST = 0x0B90;
constexpr GLenum GL_POLYGON_SMOOTH = 0x0B41;
constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_BLEND = 0x0BE2;
constexpr GLenum GL_POINT_SMOOTH = 0x0B10;
constexpr GLenum GL_LINE_SMOOTH = 0x0B20;
constexpr GLenum GL_LINE_SMOOTH_HINT = 0x0C52;
constexpr GLenum GL_POLYGON_SMOOTH_HINT = 0x0C53;
constexpr GLenum GL_NICEST = 0x1102;
constexpr GLenum GL_TEXTURE_ENV = 0x2300;
constexpr GLenum GL_TEXTURE_ENV_MODE = 0x2200;
constexpr GLenum GL_MODULATE = 0x2100;
constexpr GLenum GL_VERTEX_ARRAY = 0x8074;
constexpr GLenum GL_COLOR_ARRAY = 0x8076;
constexpr GLenum GL_PROJECTION = 0x1701;
constexpr GLenum GL_MODELVIEW = 0x1700;
constexpr GLenum GL_TEXTURE_MAG_FILTER = 0x2800;
constexpr GLenum GL_TEXTURE_MIN_FILTER = 0x2801;
constexpr GLenum GL_TEXTURE_WRAP_S = 0x2802;
constexpr GLenum GL_TEXTURE_WRAP_T = 0x2803;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_LINEAR = 0x2601;
constexpr GLenum GL_REPEAT = 0x2901;
constexpr GLenum GL_RGB = 0x1907;
constexpr GLenum GL_RGBA = 0x1908;
constexpr GLenum GL_ALPHA = 0x1906;
constexpr GLenum GL_BGRA = 0x80E1;
constexpr GLenum GL_UNSIGNED_BYTE = 0x1401;
constexpr GLenum GL_FLOAT = 0x1406;
constexpr GLenum GL_PACK_ALIGNMENT = 0x0D05;
constexpr GLenum GL_UNPACK_ALIGNMENT = 0x0CF5;
constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
constexpr GLenum GL_DRAW_FRAMEBUFFER = 0x8CA9;
constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;

// Every entry is filled by a back-end before a context is handed out.
struct GLFunctions {
    GLenum (*GetError)();
    void (*GetIntegerv)(GLenum name, GLint* value);
    const GLubyte* (*GetString)(GLenum name);
    void (*GenFramebuffers)(GLsizei n, GLuint* names);
    void (*DeleteFramebuffers)(GLsizei n, const GLuint* names);
    void (*BindFramebuffer)(GLenum target, GLuint name);
    void (*FramebufferTexture2D)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                 GLint level);
    void (*DrawBuffers)(GLsizei n, const GLenum* buffers);
    GLenum (*CheckFramebufferStatus)(GLenum target);
    void (*GenTextures)(GLsizei n, GLuint* names);
    void (*DeleteTextures)(GLsizei n, const GLuint* names);
    void (*BindTexture)(GLenum target, GLuint name);
    void (*TexParameteri)(GLenum target, GLenum name, GLint value);
    void (*TexImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                       GLint border, GLenum format, GLenum type, const void* pixels);
    void (*TexEnvi)(GLenum target, GLenum name, GLint value);
    void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*MatrixMode)(GLenum mode);
    void (*LoadIdentity)();
    void (*Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
                  GLdouble zFar);
    void (*Translatef)(GLfloat x, GLfloat y, GLfloat z);
    void (*Enable)(GLenum cap);
    void (*Disable)(GLenum cap);
    void (*Hint)(GLenum target, GLenum mode);
    void (*EnableClientState)(GLenum array);
    void (*DisableClientState)(GLenum array);
    void (*BlendFunc)(GLenum source, GLenum destination);
    void (*Scissor)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*LineWidth)(GLfloat width);
    void (*Color4ub)(GLubyte r, GLubyte g, GLubyte b, GLubyte a);
    void (*Begin)(GLenum mode);
    void (*End)();
    void (*Vertex2i)(GLint x, GLint y);
    void (*Vertex2f)(GLfloat x, GLfloat y);
    void (*TexCoord2f)(GLfloat s, GLfloat t);
    void (*VertexPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void (*ColorPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void (*DrawArrays)(GLenum mode, GLint first, GLsizei count);
    void (*PixelStorei)(GLenum name, GLint value);
    void (*ReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                       void* pixels);
    void (*Flush)();
    void (*Finish)();
};

// The text of an OpenGL error code, as the utility library names them.
std::string GLErrorText(GLenum error);

using GLSurfaceHandle = void*;
using GLContextHandle = void*;

// One way of getting OpenGL contexts onto windows: GLX for the X11 back-end,
// OSMesa for the headless one. The steps follow how a context is opened; each
// that can fail answers false (or null) and leaves the system's reason in
// error, possibly empty.
class GLBackend {
public:
    virtual ~GLBackend() = default;

    virtual bool LoadLibrary(std::string& error) = 0;
    // The surface of the hidden window that holds the shared context.
    virtual GLSurfaceHandle OpenSharedSurface(window::WindowHandle hidden, std::string& error) = 0;
    virtual bool ChoosePixelFormat(GLSurfaceHandle shared, std::string& error) = 0;
    virtual bool SetSharedPixelFormat(GLSurfaceHandle shared, std::string& error) = 0;
    virtual GLContextHandle CreateSharedContext(GLSurfaceHandle shared, std::string& error) = 0;
    virtual GLSurfaceHandle OpenWindowSurface(window::WindowHandle window, std::string& error) = 0;
    virtual bool SetWindowPixelFormat(GLSurfaceHandle surface, std::string& error) = 0;
    // The context shares its lists and textures with the shared one.
    virtual GLContextHandle CreateContext(GLSurfaceHandle surface, GLContextHandle shared, std::string& error)
        = 0;
    // Both back-ends share at creation; kept as a step of its own.
    virtual bool ShareLists(GLContextHandle shared, GLContextHandle context, std::string& error) = 0;
    // The drawing size of a window surface before a frame.
    virtual void ResizeSurface(GLSurfaceHandle surface, int32_t width, int32_t height) = 0;
    virtual bool MakeCurrent(GLSurfaceHandle surface, GLContextHandle context) = 0;
    virtual void ReleaseCurrent() = 0;
    // The extension loader, run with a context current.
    virtual bool InitExtensions() = 0;
    virtual bool HasFramebufferObjects() = 0;
    virtual void SwapBuffers(GLSurfaceHandle surface) = 0;
    virtual void DeleteContext(GLContextHandle context) = 0;
    virtual void CloseSurface(GLSurfaceHandle surface) = 0;
    virtual const GLFunctions& Functions() = 0;
};

// The back-end of the window system in use, made on first call; a test may
// put its own in place (null goes back to the window system's).
GLBackend& GetGLBackend();
void SetGLBackend(GLBackend* backend);
// OSMesa's back-end, which draws without any display (headless windows).
GLBackend& GetOSMesaBackend();
// GLX's back-end (X11 windows).
GLBackend& GetGLXBackend();

} // namespace platform::opengl
