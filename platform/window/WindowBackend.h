#pragma once

// What a back-end does for the window core: the native side of windows, the
// pointer and cursors, monitors, the clipboard, and waiting for events. The
// core keeps every message, focus, capture and timer rule; a back-end turns
// its native events into the core's input calls (WindowInput.h).

#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::window {

// What the core knows of one window, handed to the back-end for native work.
struct NativeWindow {
    WindowHandle handle = nullptr;
    uint32_t exStyle = 0;
    Rect rect;
    bool visible = false;
    bool iconic = false;
    std::string title;
    // The shape: one byte per pixel, 1 = inside; empty = the whole rectangle.
    std::vector<uint8_t> shape;
    int32_t shapeWidth = 0;
    int32_t shapeHeight = 0;
    bool acceptsFiles = false;
    // The native parent: one of our windows, else a foreign window id (0: none).
    NativeWindow* parentWindow = nullptr;
    uintptr_t foreignParent = 0;
    // The window it belongs to (a dialog's owner), named to the window manager; null: none.
    NativeWindow* owner = nullptr;
    void* native = nullptr; // the back-end's own record
};

struct NativeCursor {
    std::vector<uint32_t> argb;
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    uint8_t alphaThreshold = 0;
    void* native = nullptr;
};

// A cursor pixel as the native cursor shows it: opaque (alpha 255) when its
// alpha reaches the threshold, fully transparent below it.
constexpr uint32_t CursorPixel(uint32_t argb, uint8_t alphaThreshold)
{
    return (argb >> 24) >= alphaThreshold ? (argb | 0xFF000000u) : 0u;
}

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool CreateNative(NativeWindow& window) = 0;
    virtual void DestroyNative(NativeWindow& window) = 0;
    // Visibility or the iconic state changed; activate when the window is shown active.
    virtual void ShowNative(NativeWindow& window, bool activate) = 0;
    virtual void PlaceNative(NativeWindow& window) = 0;
    virtual void TitleNative(NativeWindow& window) = 0;
    virtual void ShapeNative(NativeWindow& window) = 0;
    virtual void FocusNative(NativeWindow* window) = 0;
    virtual void CaptureNative(NativeWindow* window) = 0;
    virtual void AcceptFilesNative(NativeWindow& window) = 0;
    virtual void ParentNative(NativeWindow& window) = 0;
    virtual void OwnerNative(NativeWindow& window) = 0;
    virtual void XorFrameNative(const Rect& rect, int32_t thickness) = 0;
    virtual void Present(NativeWindow& window, const uint32_t* pixels, int32_t stride, const Rect& rect) = 0;
    // True when only the thread that started the back-end may call it.
    virtual bool BoundToThread() const { return false; }
    // The X display and window behind a window; false where there are none.
    virtual bool X11Handles(NativeWindow&, void*&, unsigned long&) { return false; }

    virtual bool CreateCursorNative(NativeCursor& cursor) = 0;
    virtual void DestroyCursorNative(NativeCursor& cursor) = 0;
    // Makes the cursor (null: the default arrow) the one shown over every window.
    virtual void SetCursorNative(NativeCursor* cursor, const std::vector<NativeWindow*>& windows) = 0;
    virtual void WarpPointer(Point screen) = 0;
    // Where the pointer is now, when the system can say so beyond the last event.
    virtual std::optional<Point> QueryPointer() = 0;

    virtual std::vector<MonitorInfo> Monitors() = 0;
    // The title of a window that is not ours under the point, when there is one above ours.
    virtual std::optional<std::string> ForeignTitleAt(Point screen) = 0;
    // False when the active window of the screen is not one of ours.
    virtual bool ForegroundIsOurs() = 0;

    virtual bool SetClipboard(uint32_t format, const std::string& formatName, std::vector<uint8_t> bytes,
                              std::string& error)
        = 0;
    virtual ClipboardResult GetClipboard(uint32_t format, const std::string& formatName,
                                         std::vector<uint8_t>& bytes, std::string& error)
        = 0;

    // Turns pending native events into input calls; called on the thread that
    // owns the windows before it looks into its queue.
    virtual void Pump() = 0;
    // Blocks until the wake descriptor is readable, a native event arrives, or
    // the clock reaches the deadline (none: no time limit).
    virtual void Wait(int wakeDescriptor, std::optional<uint64_t> deadline) = 0;
};

} // namespace platform::window

namespace platform::window {

std::unique_ptr<Backend> MakeHeadlessBackend();
// Null when no X display can be opened.
std::unique_ptr<Backend> MakeX11Backend();

} // namespace platform::window
