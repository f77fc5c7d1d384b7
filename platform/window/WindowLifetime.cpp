// Window classes and the life of a window: creation, destruction, user data.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

using namespace core;

// Classes and windows.

bool RegisterWindowClass(const std::string& name, uint32_t classStyle, WindowProc procedure)
{
    // The lock is taken before the checks, so registration is serialised with lookups in
    // CreateWindow; an empty name or null procedure is refused.
    auto lock = Lock();
    if (name.empty() || !procedure)
        return false;
    // emplace leaves an existing entry untouched and reports false, so a second registration of
    // the same name fails and keeps the first class.
    return TheCore().classes.emplace(name, WindowClass {classStyle, procedure}).second;
}

void UnregisterWindowClass(const std::string& name)
{
    auto lock = Lock();
    // Erasing an unknown name does nothing; windows already created keep running, since
    // CreateWindow copies the class style and procedure into each record.
    TheCore().classes.erase(name);
}

WindowHandle CreateWindow(const std::string& className, const std::string& title, uint32_t exStyle,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Declared outside the locked block so WM_CREATE can be sent after the lock is released,
    // letting the window procedure call back into functions that take it.
    WindowHandle handle = nullptr;
    {
        auto lock = Lock();
        Core& core = TheCore();
        const auto found = core.classes.find(className);
        // An unknown class or a negative size fails before anything is allocated; a width or
        // height of 0 is accepted.
        if (found == core.classes.end() || width < 0 || height < 0)
            return nullptr;
        auto window = std::make_unique<WindowRecord>();
        window->id = core.nextId++;
        window->handle = handle = HandleOf(window->id);
        // The window belongs to the calling thread's queue; DestroyWindow and SendMessage compare
        // against this pointer to decide who may destroy it and who runs its procedure.
        window->queue = &ThisQueueLocked();
        window->classStyle = found->second.style;
        window->procedure = found->second.procedure;
        window->exStyle = exStyle;
        (void)style; // every window is an undecorated popup
        window->rect = MakeWindowRect(x, y, width, height);
        window->title = title;
        // On native failure the unique_ptr frees the record, and nothing has yet been added to
        // zOrder or windows.
        if (!WithNativeLocked([&](Backend& native) { return native.CreateNative(*window); }))
            return nullptr;
        // The end of zOrder is the top, as RaiseLocked shows, so a new window starts above all
        // others.
        core.zOrder.push_back(window->id);
        core.windows.emplace(window->id, std::move(window));
    }
    // A -1 answer destroys the window, which also sends it WM_DESTROY, and the caller gets null.
    if (SendMessage(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

bool DestroyWindow(WindowHandle handle)
{
    // Notifications are gathered under the lock and sent after it is released, so handlers may
    // call back in.
    Sends sends;
    {
        auto lock = Lock();
        Core& core = TheCore();
        WindowRecord* window = FindLocked(handle);
        // Only the thread that created a window destroys it.
        if (!window || window->queue != &ThisQueueLocked())
            return false;
        // Called again from the window's own WM_DESTROY (or what precedes it).
        if (window->destroyStarted)
            return true;
        // Set before any message goes out, so a nested DestroyWindow from a handler stops at the
        // check above instead of sending WM_DESTROY twice.
        window->destroyStarted = true;
        if (core.capture == window->id) {
            core.capture = 0;
            WithNativeLocked([&](Backend& native) { return native.CaptureNative(nullptr); });
            // The capture and focus notifications are queued ahead of WM_DESTROY, so the window
            // hears them while it still exists.
            sends.push_back({handle, WM_CAPTURECHANGED, 0, 0});
        }
        if (core.focus == window->id)
            ChangeFocusLocked(0, sends, true);
        sends.push_back({handle, WM_DESTROY, 0, 0});
    }
    RunSends(sends);
    auto lock = Lock();
    // The record is looked up again under the new lock rather than reusing the earlier pointer,
    // because handlers ran while the lock was free.
    if (WindowRecord* window = FindLocked(handle)) {
        // Marking it destroying also hides it from the WM_PAINT search in TakeLocked.
        window->destroying = true;
        EraseWindowLocked(*window);
    }
    return true;
}

WindowHandle CreateBackgroundWindow()
{
    RegisterWindowClass("TarnwickBackground", 0, &DefWindowProc); // already there after the first call
    return CreateWindow("TarnwickBackground", "", WS_EX_TOOLWINDOW, WS_POPUP, 0, 0, 1, 1);
}

bool IsWindow(WindowHandle window)
{
    auto lock = Lock();
    return FindLocked(window) != nullptr;
}

void SetUserData(WindowHandle handle, uintptr_t data)
{
    auto lock = Lock();
    if (WindowRecord* window = FindLocked(handle))
        window->userData = data;
}

uintptr_t GetUserData(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    // An unknown handle gives 0, which cannot be told apart from stored data of 0.
    return window ? window->userData : 0;
}

WindowProc GetWindowProc(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window ? window->procedure : nullptr;
}

} // namespace platform::window
