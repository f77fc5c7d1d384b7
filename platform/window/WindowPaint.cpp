// Painting: update rectangles, WM_PAINT and presenting pixels.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

namespace core {

void InvalidateLocked(WindowRecord& window, const Rect* rect)
{
    const Rect client = ClientRect(window);
    // A null rect means the whole client area; anything else is clipped to it.
    const Rect part = rect ? Intersect(*rect, client) : client;
    // An empty part changes nothing, not even the serial.
    if (part.IsEmpty())
        return;
    window.update = Union(window.update, part);
    // Bumping the serial keeps a WM_PAINT already in flight from validating the newly dirty area
    // in DefWindowProc.
    ++window.invalidSerial;
}

} // namespace core

using namespace core;

// Painting.

bool InvalidateRect(WindowHandle handle, const Rect* rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    InvalidateLocked(*window, rect);
    // WM_PAINT is not queued, so a thread blocked in GetMessage has to be woken to notice the new
    // update area.
    if (window->queue->waiting)
        window->queue->Wake();
    return true;
}

bool ValidateRect(WindowHandle handle, const Rect* rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    // A null rect validates everything; the serial is left alone.
    window->update = rect ? Subtract(window->update, *rect) : Rect {};
    return true;
}

bool GetUpdateRect(WindowHandle handle, Rect& rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    rect = window ? window->update : Rect {};
    return !rect.IsEmpty();
}

bool UpdateWindow(WindowHandle handle)
{
    {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return false;
        // Nothing to paint, or hidden or minimized, still counts as success without sending.
        if (window->update.IsEmpty() || !window->visible || window->iconic)
            return true;
        // The same bookkeeping TakeLocked does, so DefWindowProc validates this WM_PAINT's area.
        window->paintRect = window->update;
        window->paintSerial = window->invalidSerial;
    }
    SendMessage(handle, WM_PAINT, 0, 0);
    return true;
}

Rect BeginPaint(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return {};
    const Rect rect = window->update;
    // BeginPaint clears the whole update area, whatever paintRect says.
    window->update = {};
    return rect;
}

void EndPaint(WindowHandle) {}

bool Present(WindowHandle handle, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
             const Rect& rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    // stride is in bytes and must hold width 4-byte pixels (width 100 needs at least 400); the
    // product is widened to 64 bits so a large width cannot overflow.
    if (!window || !pixels || stride < int64_t(width) * 4)
        return false;
    // Clipped to the requested rect, the client area and the buffer; an empty result is still
    // success.
    const Rect part = Intersect(Intersect(rect, ClientRect(*window)), Rect {0, 0, width, height});
    if (!part.IsEmpty())
        WithNativeLocked([&](Backend& native) { return native.Present(*window, pixels, stride, part); });
    return true;
}

bool GetX11Handles(WindowHandle handle, void*& display, unsigned long& id)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window
        && WithNativeLocked([&](Backend& native) { return native.X11Handles(*window, display, id); });
}

} // namespace platform::window
