// OpenGL without a display: OSMesa renders into a buffer of the window's
// size, which a buffer swap presents to the window. The library is loaded at
// run time and every entry point is resolved through OSMesaGetProcAddress,
// since the plain gl* symbols of a process may belong to another library.

#include "platform/DynamicLibrary.h"
#include "platform/opengl/GLFunctions.h"
#include "platform/opengl/GLLoader.h"
#include "platform/window/WindowSystem.h"

#include <GL/osmesa.h>

#include <cstring>
#include <vector>

namespace platform::opengl {

namespace {

// The off-screen target of one window: a BGRA buffer of width × height pixels. It starts at 1 × 1,
// so a context can be made current before the first resize.
struct Surface {
    window::WindowHandle window = nullptr;
    std::vector<uint32_t> pixels;
    int32_t width = 1;
    int32_t height = 1;
};

class OSMesaBackend final : public GLBackend {
public:
    bool LoadLibrary(std::string& error) override
    {
        // Once loaded, later calls succeed at once without opening the library again.
        if (library_)
            return true;
        void* library = OpenLibrary("libOSMesa.so.8");
        if (!library) {
            error = LibraryErrorText();
            return false;
        }
        createContext_
            = reinterpret_cast<CreateContextExt>(FindLibrarySymbol(library, "OSMesaCreateContextExt"));
        makeCurrent_ = reinterpret_cast<MakeCurrentFn>(FindLibrarySymbol(library, "OSMesaMakeCurrent"));
        destroyContext_
            = reinterpret_cast<DestroyContextFn>(FindLibrarySymbol(library, "OSMesaDestroyContext"));
        pixelStore_ = reinterpret_cast<PixelStoreFn>(FindLibrarySymbol(library, "OSMesaPixelStore"));
        getProcAddress_
            = reinterpret_cast<GetProcAddressFn>(FindLibrarySymbol(library, "OSMesaGetProcAddress"));
        // Every OSMesa entry and the whole GL table must resolve. Otherwise the library is closed
        // and library_ stays null, so the next call retries.
        if (!createContext_ || !makeCurrent_ || !destroyContext_ || !pixelStore_ || !getProcAddress_
            || !FillGLFunctions(functions_, [this](const char* name) {
                   return reinterpret_cast<void*>(getProcAddress_(name));
               })) {
            error = "missing entry point";
            CloseLibrary(library);
            return false;
        }
        library_ = library;
        return true;
    }

    GLSurfaceHandle OpenSharedSurface(window::WindowHandle hidden, std::string&) override
    {
        // The hidden window's surface is like any window's: a one-pixel buffer until it is
        // resized.
        auto* surface = new Surface;
        surface->window = hidden;
        surface->pixels.assign(1, 0);
        return surface;
    }
    bool ChoosePixelFormat(GLSurfaceHandle, std::string&) override { return true; }
    bool SetSharedPixelFormat(GLSurfaceHandle, std::string&) override { return true; }
    GLContextHandle CreateSharedContext(GLSurfaceHandle, std::string&) override
    {
        // BGRA colour with 16 depth bits, no stencil or accumulation buffer, and no context to
        // share with.
        return createContext_(OSMESA_BGRA, 16, 0, 0, nullptr);
    }
    GLSurfaceHandle OpenWindowSurface(window::WindowHandle window, std::string&) override
    {
        auto* surface = new Surface;
        surface->window = window;
        surface->pixels.assign(1, 0);
        return surface;
    }
    bool SetWindowPixelFormat(GLSurfaceHandle, std::string&) override { return true; }
    GLContextHandle CreateContext(GLSurfaceHandle, GLContextHandle shared, std::string&) override
    {
        // Uses the same format and shares objects with shared at creation, which is why ShareLists
        // has nothing left to do.
        return createContext_(OSMESA_BGRA, 16, 0, 0, static_cast<OSMesaContext>(shared));
    }
    bool ShareLists(GLContextHandle, GLContextHandle, std::string&) override { return true; }
    void ResizeSurface(GLSurfaceHandle handle, int32_t width, int32_t height) override
    {
        auto* surface = static_cast<Surface*>(handle);
        // Sizes below 1 become 1, so an empty window still has one pixel; for example, 0 × 300
        // gives 1 × 300.
        width = width < 1 ? 1 : width;
        height = height < 1 ? 1 : height;
        // An unchanged size keeps the buffer and its address, which the current context renders
        // into. After a real resize, MakeCurrent must run again to bind the new buffer.
        if (width == surface->width && height == surface->height)
            return;
        surface->width = width;
        surface->height = height;
        // The new buffer starts all zero.
        surface->pixels.assign(size_t(width) * size_t(height), 0);
    }
    bool MakeCurrent(GLSurfaceHandle handle, GLContextHandle context) override
    {
        auto* surface = static_cast<Surface*>(handle);
        // Binds the context to the surface's buffer at its current size, with one unsigned byte
        // per channel.
        if (!makeCurrent_(static_cast<OSMesaContext>(context), surface->pixels.data(), GL_UNSIGNED_BYTE,
                          surface->width, surface->height))
            return false;
        // Row 0 of the buffer is the top row, as windows are presented.
        pixelStore_(OSMESA_Y_UP, 0);
        return true;
    }
    // A null context unbinds the current one.
    void ReleaseCurrent() override { makeCurrent_(nullptr, nullptr, 0, 0, 0); }
    // Every entry already came from OSMesaGetProcAddress in LoadLibrary, so no loader is left to
    // run.
    bool InitExtensions() override { return true; }
    bool HasFramebufferObjects() override
    {
        // glGetString needs a current context to answer.
        const auto* extensions = reinterpret_cast<const char*>(functions_.GetString(GL_EXTENSIONS));
        return extensions && HasWord(extensions, "GL_ARB_framebuffer_object");
    }
    void SwapBuffers(GLSurfaceHandle handle) override
    {
        auto* surface = static_cast<Surface*>(handle);
        // Waits for rendering to finish so the buffer holds the whole frame before it is copied
        // out. The stride is 4 bytes per pixel, for example 2560 for a width of 640.
        functions_.Finish();
        window::Present(surface->window, surface->pixels.data(), surface->width, surface->height,
                        surface->width * 4, window::Rect {0, 0, surface->width, surface->height});
    }
    void DeleteContext(GLContextHandle context) override
    {
        if (context)
            destroyContext_(static_cast<OSMesaContext>(context));
    }
    void CloseSurface(GLSurfaceHandle surface) override { delete static_cast<Surface*>(surface); }
    const GLFunctions& Functions() override { return functions_; }

private:
    using CreateContextExt = OSMesaContext (*)(GLenum, GLint, GLint, GLint, OSMesaContext);
    using MakeCurrentFn = GLboolean (*)(OSMesaContext, void*, GLenum, GLsizei, GLsizei);
    using DestroyContextFn = void (*)(OSMesaContext);
    using PixelStoreFn = void (*)(GLint, GLint);
    using GetProcAddressFn = OSMESAproc (*)(const char*);

    // Matches only a whole word of a space-separated list. For the list "GL_X_ext GL_X" and the
    // word "GL_X", the first hit is followed by '_' and is skipped; the second ends the list and
    // matches.
    static bool HasWord(const char* list, const char* word)
    {
        const size_t n = std::strlen(word);
        for (const char* p = std::strstr(list, word); p; p = std::strstr(p + 1, word))
            if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
                return true;
        return false;
    }

    void* library_ = nullptr;
    CreateContextExt createContext_ = nullptr;
    MakeCurrentFn makeCurrent_ = nullptr;
    DestroyContextFn destroyContext_ = nullptr;
    PixelStoreFn pixelStore_ = nullptr;
    GetProcAddressFn getProcAddress_ = nullptr;
    GLFunctions functions_ {};
};

} // namespace

// A single back-end for the whole process, constructed on the first call.
GLBackend& GetOSMesaBackend()
{
    static OSMesaBackend backend;
    return backend;
}

} // namespace platform::opengl
