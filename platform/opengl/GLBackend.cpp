/*
 * Turns OpenGL error codes into readable text and picks the GLBackend that callers use: one put in
 * place by SetGLBackend if set, otherwise GLX or OSMesa by the window system's kind.
 */
#include "platform/opengl/GLFunctions.h"
#include "platform/window/WindowSystem.h"

namespace platform::opengl {

namespace {
// Set and cleared only by SetGLBackend; null lets GetGLBackend fall back to the window system's
// choice.
GLBackend* chosenBackend = nullptr;
} // namespace

std::string GLErrorText(GLenum error)
{
    switch (error) {
    case GL_NO_ERROR:
        return "no error";
    case GL_INVALID_ENUM:
        return "invalid enumerant";
    case GL_INVALID_VALUE:
        return "invalid value";
    case GL_INVALID_OPERATION:
        return "invalid operation";
    case 0x0503:
        return "stack overflow";
    case 0x0504:
        return "stack underflow";
    case GL_OUT_OF_MEMORY:
        return "out of memory";
    case 0x0506:
        return "invalid framebuffer operation";
    default:
        return "unknown error";
    }
}

GLBackend& GetGLBackend()
{
    if (chosenBackend)
        return *chosenBackend;
    // Checked on each call: an X11 window system gets GLX, and every other kind gets OSMesa.
    return window::GetBackendKind() == window::BackendKind::X11 ? GetGLXBackend() : GetOSMesaBackend();
}

void SetGLBackend(GLBackend* backend) { chosenBackend = backend; }

} // namespace platform::opengl
