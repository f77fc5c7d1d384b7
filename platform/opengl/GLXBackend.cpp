// OpenGL on X11 windows through GLX. libGL is loaded at run time; the
// framebuffer-object and later entry points come from the extension loader
// (GLEW, also loaded at run time) after it ran with the window's context
// current.

#include "platform/DynamicLibrary.h"
#include "platform/opengl/GLFunctions.h"
#include "platform/opengl/GLLoader.h"
#include "platform/window/WindowSystem.h"

#include <GL/glx.h>

#include <cstring>

namespace platform::opengl {

namespace {

// The drawing target of one opened window (the hidden shared one included): the display connection
// and X window id that glXMakeCurrent and glXSwapBuffers use; CloseSurface deletes it.
struct Surface {
    Display* display = nullptr;
    ::Window window = 0;
};

// Keeps one framebuffer configuration and the last seen display for every surface and context.
// CreateContext relies on the configuration that ChoosePixelFormat stored.
class GLXBackend final : public GLBackend {
public:
    bool LoadLibrary(std::string& error) override
    {
        // Once libGL is loaded, later calls succeed at once without opening it again.
        if (library_)
            return true;
        void* library = OpenLibrary("libGL.so.1");
        if (!library) {
            error = LibraryErrorText();
            return false;
        }
        // Stores the symbol cast to the member's own function-pointer type and reports whether it
        // was found, so the chain below stops at the first missing entry.
        const auto find = [&](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
                FindLibrarySymbol(library, name));
            return entry != nullptr;
        };
        if (!find(chooseConfig_, "glXChooseFBConfig") || !find(configAttribute_, "glXGetFBConfigAttrib")
            || !find(createContext_, "glXCreateNewContext") || !find(makeCurrent_, "glXMakeCurrent")
            || !find(swapBuffers_, "glXSwapBuffers") || !find(destroyContext_, "glXDestroyContext")
            || !find(getProcAddress_, "glXGetProcAddressARB")) {
            // Closing the library leaves library_ null, so a later call retries from the start.
            error = "missing entry point";
            CloseLibrary(library);
            return false;
        }
        // Must be set before the table is filled, because Lookup searches library_.
        library_ = library;
        // The core entries now; the loader's ones replace them after it ran.
        FillGLFunctions(functions_, [this](const char* name) { return Lookup(name); });
        // The table's own result is ignored here, so entries that libGL cannot give do not fail
        // the load.
        return true;
    }

    // The hidden window gets the same kind of surface as any other window.
    GLSurfaceHandle OpenSharedSurface(window::WindowHandle hidden, std::string& error) override
    {
        return OpenWindowSurface(hidden, error);
    }
    bool ChoosePixelFormat(GLSurfaceHandle handle, std::string& error) override
    {
        auto* surface = static_cast<Surface*>(handle);
        Display* display = surface->display;
        const int screen = DefaultScreen(display);
        // Asks for a window-drawable RGBA configuration with 8 bits per colour channel, double
        // buffering and a depth buffer of at least 16 bits; None ends the pairs.
        const int attributes[] = {GLX_X_RENDERABLE,
                                  True,
                                  GLX_DRAWABLE_TYPE,
                                  GLX_WINDOW_BIT,
                                  GLX_RENDER_TYPE,
                                  GLX_RGBA_BIT,
                                  GLX_RED_SIZE,
                                  8,
                                  GLX_GREEN_SIZE,
                                  8,
                                  GLX_BLUE_SIZE,
                                  8,
                                  GLX_DOUBLEBUFFER,
                                  True,
                                  GLX_DEPTH_SIZE,
                                  16,
                                  None};
        int count = 0;
        // count receives the number of matches; configs may be null when nothing matches.
        GLXFBConfig* configs = chooseConfig_(display, screen, attributes, &count);
        // Windows are made with the screen's default visual: the configuration must match it.
        const int wanted = int(XVisualIDFromVisual(DefaultVisual(display, screen)));
        // Cleared first, so a failed search keeps no configuration from an earlier call.
        config_ = nullptr;
        // Takes the first match whose visual id equals the default visual's; the loop ends as soon
        // as config_ is set.
        for (int i = 0; configs && i < count && !config_; ++i) {
            int visual = 0;
            if (configAttribute_(display, configs[i], GLX_VISUAL_ID, &visual) == Success && visual == wanted)
                config_ = configs[i];
        }
        if (configs)
            XFree(configs);
        if (!config_)
            error = "no configuration for the default visual";
        return config_ != nullptr;
    }
    // Nothing is set per surface: the configuration is applied when each context is created.
    bool SetSharedPixelFormat(GLSurfaceHandle, std::string&) override { return true; }
    // The root context shares with no other; window contexts later pass it as shared.
    GLContextHandle CreateSharedContext(GLSurfaceHandle surface, std::string& error) override
    {
        return CreateContext(surface, nullptr, error);
    }
    // Fails for windows that GetX11Handles cannot resolve. It remembers the display for
    // ReleaseCurrent and DeleteContext, which receive no surface.
    GLSurfaceHandle OpenWindowSurface(window::WindowHandle window, std::string& error) override
    {
        void* display = nullptr;
        unsigned long id = 0;
        if (!window::GetX11Handles(window, display, id)) {
            error = "not an X11 window";
            return nullptr;
        }
        display_ = static_cast<Display*>(display);
        return new Surface {display_, ::Window(id)};
    }
    // Succeeds only after ChoosePixelFormat has found a configuration.
    bool SetWindowPixelFormat(GLSurfaceHandle, std::string&) override { return config_ != nullptr; }
    // Builds an RGBA context on config_ that shares objects with shared (null for none) and
    // requests direct rendering; a null result means failure.
    GLContextHandle CreateContext(GLSurfaceHandle handle, GLContextHandle shared, std::string&) override
    {
        auto* surface = static_cast<Surface*>(handle);
        return createContext_(surface->display, config_, GLX_RGBA_TYPE, static_cast<GLXContext>(shared),
                              True);
    }
    // Sharing was already fixed when glXCreateNewContext received the shared context.
    bool ShareLists(GLContextHandle, GLContextHandle, std::string&) override { return true; }
    // Nothing to do, since rendering goes straight to the X window.
    void ResizeSurface(GLSurfaceHandle, int32_t, int32_t) override {}
    bool MakeCurrent(GLSurfaceHandle handle, GLContextHandle context) override
    {
        auto* surface = static_cast<Surface*>(handle);
        return makeCurrent_(surface->display, surface->window, static_cast<GLXContext>(context));
    }
    void ReleaseCurrent() override
    {
        // Unbinds the current context through the last seen display; before any surface was
        // opened, there is nothing to release.
        if (display_)
            makeCurrent_(display_, None, nullptr);
    }
    bool InitExtensions() override
    {
        // libGLEW is opened once and kept; a failed open is retried on the next call.
        if (!glew_)
            glew_ = OpenLibrary("libGLEW.so.2.2");
        using Init = unsigned (*)();
        auto init = glew_ ? reinterpret_cast<Init>(FindLibrarySymbol(glew_, "glewInit")) : nullptr;
        // glewInit answers 0 (GLEW_OK) on success.
        if (!init || init() != 0)
            return false;
        // GLEW exports each entry point as a pointer variable. The symbol is that variable's
        // address, so the pointer is read through it, and only a non-null pointer replaces the
        // entry taken from libGL.
        const auto fromLoader = [&](auto& entry, const char* name) {
            auto* pointer = static_cast<void**>(FindLibrarySymbol(glew_, name));
            if (pointer && *pointer)
                entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(*pointer);
        };
        fromLoader(functions_.GenFramebuffers, "__glewGenFramebuffers");
        fromLoader(functions_.DeleteFramebuffers, "__glewDeleteFramebuffers");
        fromLoader(functions_.BindFramebuffer, "__glewBindFramebuffer");
        fromLoader(functions_.FramebufferTexture2D, "__glewFramebufferTexture2D");
        fromLoader(functions_.CheckFramebufferStatus, "__glewCheckFramebufferStatus");
        fromLoader(functions_.DrawBuffers, "__glewDrawBuffers");
        return true;
    }
    bool HasFramebufferObjects() override
    {
        const auto* flag = glew_
            ? static_cast<const unsigned char*>(FindLibrarySymbol(glew_, "__GLEW_ARB_framebuffer_object"))
            : nullptr;
        // Both GLEW's flag for the extension and every framebuffer entry used for rendering must
        // be present.
        return flag && *flag && functions_.GenFramebuffers && functions_.BindFramebuffer
            && functions_.FramebufferTexture2D && functions_.CheckFramebufferStatus && functions_.DrawBuffers;
    }
    void SwapBuffers(GLSurfaceHandle handle) override
    {
        auto* surface = static_cast<Surface*>(handle);
        swapBuffers_(surface->display, surface->window);
    }
    void DeleteContext(GLContextHandle context) override
    {
        // Destroys the context through the last seen display. A null context, or a call made
        // before any surface was opened, is ignored.
        if (context && display_)
            destroyContext_(display_, static_cast<GLXContext>(context));
    }
    // Only the record is freed; the X window stays with whoever owns it.
    void CloseSurface(GLSurfaceHandle surface) override { delete static_cast<Surface*>(surface); }
    const GLFunctions& Functions() override { return functions_; }

private:
    // Prefers a symbol that libGL exports and falls back to glXGetProcAddressARB for the others.
    void* Lookup(const char* name)
    {
        if (void* symbol = FindLibrarySymbol(library_, name))
            return symbol;
        return reinterpret_cast<void*>(getProcAddress_(reinterpret_cast<const GLubyte*>(name)));
    }

    void* library_ = nullptr;
    void* glew_ = nullptr;
    Display* display_ = nullptr;
    GLXFBConfig config_ = nullptr;
    GLXFBConfig* (*chooseConfig_)(Display*, int, const int*, int*) = nullptr;
    int (*configAttribute_)(Display*, GLXFBConfig, int, int*) = nullptr;
    GLXContext (*createContext_)(Display*, GLXFBConfig, int, GLXContext, Bool) = nullptr;
    Bool (*makeCurrent_)(Display*, GLXDrawable, GLXContext) = nullptr;
    void (*swapBuffers_)(Display*, GLXDrawable) = nullptr;
    void (*destroyContext_)(Display*, GLXContext) = nullptr;
    void (*(*getProcAddress_)(const GLubyte*))() = nullptr;
    GLFunctions functions_ {};
};

} // namespace

// A single back-end for the whole process, constructed on the first call.
GLBackend& GetGLXBackend()
{
    static GLXBackend backend;
    return backend;
}

} // namespace platform::opengl
