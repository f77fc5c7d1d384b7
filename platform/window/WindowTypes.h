#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>

namespace platform::window {

// Handles are numbers that are never reused, so a stale handle finds nothing
// instead of another window.
struct WindowTag;
struct CursorTag;
using WindowHandle = WindowTag*;
using CursorHandle = CursorTag*;

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

using WindowProc = LRESULT (*)(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);
using TimerProc = void (*)(WindowHandle window, uint32_t message, uintptr_t id, uint32_t time);

// Which of the 256 virtual keys (mouse buttons included) are down.
using KeyState = std::bitset<256>;

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// Exclusive at right and bottom, as the native rectangles are.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Reckoned in 64 bits and clamped: a rectangle may span the whole int range.
    int32_t Width() const { return Span(left, right); }
    int32_t Height() const { return Span(top, bottom); }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    bool operator==(const Rect&) const = default;

private:
    static int32_t Span(int32_t from, int32_t to)
    {
        const int64_t span = int64_t(to) - from;
        return span > INT32_MAX ? INT32_MAX : span < INT32_MIN ? INT32_MIN : int32_t(span);
    }
};

// One queued message. A key press carries the text it typed, which
// TranslateMessage turns into character messages.
struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    uint32_t time = 0;
    Point point; // the cursor in screen coordinates when the message was queued
    std::u16string text;
    // Input only: the key state just after the input happened.
    std::optional<KeyState> keys;
};

struct MonitorInfo {
    Rect monitor;
    Rect work;
    bool primary = false;
};

// Message ids, as the window procedures decode them.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_MOVE = 0x0003;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_HELP = 0x0053;
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_TIMER = 0x0113;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_SIZING = 0x0214;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
constexpr uint32_t WM_DROPFILES = 0x0233;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
constexpr uint32_t WM_USER = 0x0400;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Button and modifier flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

constexpr int32_t WHEEL_DELTA = 120;

// Class styles.
constexpr uint32_t CS_DBLCLKS = 0x0008;
constexpr uint32_t CS_PARENTDC = 0x0080;

// Window styles and the one extended style the framework uses.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Position flags: what a SetWindowPos call leaves alone. It never activates
// and never re-orders.
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;

// PeekMessage removal.
constexpr uint32_t PM_NOREMOVE = 0x0000;
constexpr uint32_t PM_REMOVE = 0x0001;

// Standard clipboard formats.
constexpr uint32_t CF_TEXT = 1;
constexpr uint32_t CF_UNICODETEXT = 13;

// The lParam of a mouse message: signed client coordinates in the low and high words.
inline LPARAM MakePointParam(int32_t x, int32_t y)
{
    return LPARAM(uint32_t(uint16_t(int16_t(x))) | (uint32_t(uint16_t(int16_t(y))) << 16));
}
// The lParam of WM_SIZE: width in the low word, height in the high word.
inline LPARAM SizeParam(const Rect& rect)
{
    return LPARAM(uint32_t(uint16_t(rect.Width())) | (uint32_t(uint16_t(rect.Height())) << 16));
}
inline Point PointFromParam(LPARAM lParam)
{
    return {int16_t(uint16_t(uint32_t(lParam) & 0xFFFF)), int16_t(uint16_t(uint32_t(lParam) >> 16))};
}

} // namespace platform::window
