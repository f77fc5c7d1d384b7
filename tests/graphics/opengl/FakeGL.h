#pragma once

// An OpenGL that only logs: every entry point appends a call with its
// arguments; arrays drawn are copied out of the pointers they were given.
// The back-end around it fails any step a test names.

#include "platform/opengl/GLFunctions.h"

#include <map>
#include <string>
#include <vector>

namespace fakegl {

using namespace platform::opengl;

struct Call {
    std::string name;
    std::vector<double> args;
    std::vector<float> vertices; // DrawArrays: the vertex pairs drawn
    std::vector<uint32_t> colors; // DrawArrays with the colour array on
};

struct State {
    std::vector<Call> calls;
    GLint maxTextureSize = 16384;
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    std::string extensions = "GL_ARB_multitexture GL_ARB_framebuffer_object";
    // The error GetError answers after the next call of that name (once).
    std::map<std::string, GLenum> errorAfter;
    GLenum pendingError = GL_NO_ERROR;
    GLuint nextName = 1;
    const float* vertexPointer = nullptr;
    const uint32_t* colorPointer = nullptr;
    bool colorArray = false;

    int Count(const std::string& name) const;
    std::vector<const Call*> Find(const std::string& name) const;
};

State& Get();

class Backend : public GLBackend {
public:
    // Names a step to fail: "load", "sharedSurface", "choose", "setShared",
    // "sharedContext", "windowSurface", "setWindow", "context", "share",
    // "extensions"; "throw" makes the window surface step throw a foreign exception.
    std::string failStep;
    int loads = 0;
    int sharedContexts = 0;
    int contexts = 0;
    int swaps = 0;
    int current = 0; // contexts made current and not released
    bool framebufferExtension = true;

    bool LoadLibrary(std::string& error) override;
    GLSurfaceHandle OpenSharedSurface(platform::window::WindowHandle hidden, std::string& error) override;
    bool ChoosePixelFormat(GLSurfaceHandle shared, std::string& error) override;
    bool SetSharedPixelFormat(GLSurfaceHandle shared, std::string& error) override;
    GLContextHandle CreateSharedContext(GLSurfaceHandle shared, std::string& error) override;
    GLSurfaceHandle OpenWindowSurface(platform::window::WindowHandle window, std::string& error) override;
    bool SetWindowPixelFormat(GLSurfaceHandle surface, std::string& error) override;
    GLContextHandle CreateContext(GLSurfaceHandle surface, GLContextHandle shared,
                                  std::string& error) override;
    bool ShareLists(GLContextHandle shared, GLContextHandle context, std::string& error) override;
    void ResizeSurface(GLSurfaceHandle, int32_t, int32_t) override {}
    bool MakeCurrent(GLSurfaceHandle surface, GLContextHandle context) override;
    void ReleaseCurrent() override;
    bool InitExtensions() override { return failStep != "extensions"; }
    bool HasFramebufferObjects() override { return framebufferExtension; }
    void SwapBuffers(GLSurfaceHandle) override { ++swaps; }
    void DeleteContext(GLContextHandle context) override;
    void CloseSurface(GLSurfaceHandle surface) override;
    const GLFunctions& Functions() override;

private:
    bool loaded_ = false;
    bool Fails(const char* step, std::string& error);
};

} // namespace fakegl
