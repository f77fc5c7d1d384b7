// Showing, placing, titles, focus and shapes of windows.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace platform::window {

namespace core {

void RaiseLocked(uint64_t id)
{
    auto& order = TheCore().zOrder;
    // Erase then push_back moves the id to the top; an id not yet listed is simply added there.
    std::erase(order, id);
    order.push_back(id);
}

// Moves the keyboard focus (and activation) and collects the two notifications.
void ChangeFocusLocked(uint64_t to, Sends& sends, bool tellSystem)
{
    Core& core = TheCore();
    const uint64_t from = core.focus;
    // No change means no messages and no native call.
    if (from == to)
        return;
    core.focus = to;
    // For 0 or an id whose window is gone, target is null and nothing is raised.
    WindowRecord* target = to ? FindLocked(HandleOf(to)) : nullptr;
    if (target)
        RaiseLocked(to);
    // ShowWindow passes false; SetFocus and DestroyWindow pass true.
    if (tellSystem)
        WithNativeLocked([&](Backend& native) { return native.FocusNative(target); });
    if (from && FindLocked(HandleOf(from)))
        sends.push_back({HandleOf(from), WM_KILLFOCUS, WPARAM(to), 0});
    if (target)
        sends.push_back({HandleOf(to), WM_SETFOCUS, WPARAM(from), 0});
}

// Applies a new outer rectangle and collects WM_MOVE, then WM_SIZE, for what changed.
void PlaceLocked(WindowRecord& window, const Rect& rect, Sends& sends)
{
    // Both flags are computed before the assignment. Moving 10,10,110,60 to 20,10,120,60 changes
    // only the position, so only WM_MOVE is queued and nothing is invalidated.
    const bool moved = rect.left != window.rect.left || rect.top != window.rect.top;
    const bool sized = rect.Width() != window.rect.Width() || rect.Height() != window.rect.Height();
    window.rect = rect;
    // Only a size change dirties the whole client area; a move alone does not.
    if (sized)
        InvalidateLocked(window, nullptr);
    if (moved)
        sends.push_back({window.handle, WM_MOVE, 0, MakePointParam(rect.left, rect.top)});
    if (sized)
        sends.push_back({window.handle, WM_SIZE, SIZE_RESTORED, SizeParam(rect)});
}

} // namespace core

using namespace core;

// Showing and placing.

bool ShowWindow(WindowHandle handle, int command)
{
    Sends sends;
    bool wasVisible = false;
    {
        auto lock = Lock();
        Core& core = TheCore();
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return false;
        wasVisible = window->visible;
        // Captured before the command changes anything, for the WM_SIZE messages below.
        const LPARAM size = SizeParam(window->rect);
        switch (command) {
        case SW_HIDE:
            // Hiding a hidden window does nothing.
            if (!window->visible)
                break;
            window->visible = false;
            WithNativeLocked([&](Backend& native) { return native.ShowNative(*window, false); });
            if (core.focus == window->id)
                ChangeFocusLocked(0, sends, false);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            if (window->iconic)
                break;
            // A minimized window counts as visible but iconic, and its WM_SIZE carries an lParam
            // of 0.
            window->iconic = true;
            window->visible = true;
            WithNativeLocked([&](Backend& native) { return native.ShowNative(*window, false); });
            if (core.focus == window->id)
                ChangeFocusLocked(0, sends, false);
            sends.push_back({handle, WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        // Every other command shows and restores the window.
        default: {
            const bool wasIconic = window->iconic;
            const bool activate = command != SW_SHOWNOACTIVATE;
            window->iconic = false;
            window->visible = true;
            // Invalidation and the native show happen only when the window becomes visible or
            // leaves the minimized state.
            if (!wasVisible || wasIconic) {
                InvalidateLocked(*window, nullptr);
                WithNativeLocked([&](Backend& native) { return native.ShowNative(*window, activate); });
            }
            // The first show sends WM_SIZE before WM_MOVE, the reverse of PlaceLocked's order.
            if (!window->shownBefore) {
                window->shownBefore = true;
                sends.push_back({handle, WM_SIZE, SIZE_RESTORED, size});
                sends.push_back({handle, WM_MOVE, 0, MakePointParam(window->rect.left, window->rect.top)});
            } else if (wasIconic) {
                sends.push_back({handle, WM_SIZE, SIZE_RESTORED, size});
            }
            // Every command but SW_SHOWNOACTIVATE takes the focus, even when the window was
            // already showing.
            if (activate)
                ChangeFocusLocked(window->id, sends, false);
        }
        }
    }
    RunSends(sends);
    // The result is the visibility before the call, not success.
    return wasVisible;
}

bool IsWindowVisible(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window && window->visible;
}

bool IsIconic(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window && window->iconic;
}

bool SetWindowPos(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    Sends sends;
    {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return false;
        const Rect& old = window->rect;
        const bool move = !(flags & SWP_NOMOVE), size = !(flags & SWP_NOSIZE);
        // Flagged parts keep the old values; with SWP_NOMOVE only width and height come from the
        // arguments.
        const Rect rect = MakeWindowRect(move ? x : old.left, move ? y : old.top, size ? width : old.Width(),
                                         size ? height : old.Height());
        // An unchanged rectangle sends nothing and makes no native call.
        if (rect == window->rect)
            return true;
        PlaceLocked(*window, rect, sends);
        // The messages PlaceLocked collected are sent only after the lock is released.
        WithNativeLocked([&](Backend& native) { return native.PlaceNative(*window); });
    }
    RunSends(sends);
    return true;
}

Rect GetWindowRect(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window ? window->rect : Rect {};
}

bool SetWindowTitle(WindowHandle handle, const std::string& title)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    window->title = title;
    WithNativeLocked([&](Backend& native) { return native.TitleNative(*window); });
    return true;
}

bool SetParentWindow(WindowHandle handle, uintptr_t parent)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    // A value that is not one of our windows is treated as a foreign native window id.
    WindowRecord* parentWindow = parent ? FindLocked(reinterpret_cast<WindowHandle>(parent)) : nullptr;
    // Only a window's own handle is refused as its parent.
    if (parentWindow == window)
        return false;
    window->parentWindow = parentWindow;
    // foreignParent is 0 when the parent is ours or when 0 was passed.
    window->foreignParent = parentWindow ? 0 : parent;
    WithNativeLocked([&](Backend& native) { return native.ParentNative(*window); });
    return true;
}

bool SetWindowOwner(WindowHandle handle, WindowHandle owner)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    WindowRecord* ownerWindow = owner ? FindLocked(owner) : nullptr;
    // An unknown owner fails instead of clearing the owner.
    if (!window || ownerWindow == window || (owner && !ownerWindow))
        return false;
    if (window->owner == ownerWindow)
        return true;
    window->owner = ownerWindow;
    WithNativeLocked([&](Backend& native) { return native.OwnerNative(*window); });
    return true;
}

WindowHandle GetWindowOwner(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window && window->owner ? window->owner->handle : nullptr;
}

void DrawXorFrame(const Rect& rect, int32_t thickness)
{
    auto lock = Lock();
    WithNativeLocked([&](Backend& native) { return native.XorFrameNative(rect, thickness); });
}

std::string GetWindowTitle(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window ? window->title : std::string();
}

std::string GetWindowTitleAt(Point screen)
{
    auto lock = Lock();
    // A foreign window under the point wins; otherwise our topmost window there is used.
    if (auto foreign = WithNativeLocked([&](Backend& native) { return native.ForeignTitleAt(screen); }))
        return *foreign;
    WindowRecord* window = WindowAtLocked(screen);
    return window ? window->title : std::string();
}

// Focus.

WindowHandle SetFocus(WindowHandle handle)
{
    Sends sends;
    WindowHandle previous = nullptr;
    {
        auto lock = Lock();
        Core& core = TheCore();
        // Read before validating the argument, so a failed call still has the right value at hand
        // but returns null.
        previous = HandleOf(core.focus);
        WindowRecord* window = FindLocked(handle);
        // A null handle clears the focus; an unknown one fails and changes nothing.
        if (handle && !window)
            return nullptr;
        ChangeFocusLocked(window ? window->id : 0, sends, true);
    }
    RunSends(sends);
    return previous;
}

WindowHandle GetFocus()
{
    auto lock = Lock();
    return HandleOf(TheCore().focus);
}

WindowHandle GetForegroundWindow()
{
    auto lock = Lock();
    Core& core = TheCore();
    // The focus is reported only while the native side says the foreground belongs to this
    // process.
    return WithNativeLocked([&](Backend& native) { return native.ForegroundIsOurs(); }) ? HandleOf(core.focus)
                                                                                        : nullptr;
}

bool SetForegroundWindow(WindowHandle handle)
{
    // IsWindow and SetFocus take the lock separately.
    if (!IsWindow(handle))
        return false;
    SetFocus(handle);
    return true;
}

bool SetWindowShape(WindowHandle handle, const uint8_t* alpha, int32_t width, int32_t height, int32_t stride)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    // The alpha mask has one byte per pixel, so stride is checked only when a mask is given.
    if (!window || (alpha && stride < width))
        return false;
    // Cleared first, so a null mask or an empty size restores the plain rectangle.
    window->shape.clear();
    window->shapeWidth = window->shapeHeight = 0;
    // Only what a window can cover is kept, which bounds the allocation.
    if (alpha && width > 0 && height > 0) {
        width = std::min(width, MaximumWindowExtent);
        height = std::min(height, MaximumWindowExtent);
        window->shapeWidth = width;
        window->shapeHeight = height;
        window->shape.resize(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                window->shape[size_t(y) * size_t(width) + size_t(x)]
                    = alpha[size_t(y) * size_t(stride) + size_t(x)] >= 100;
    }
    WithNativeLocked([&](Backend& native) { return native.ShapeNative(*window); });
    return true;
}

} // namespace platform::window
