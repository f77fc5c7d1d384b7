#pragma once

// The headless back-end's side door for tests: input at screen points, the
// monitors, and what the windows show. Call it on the thread that owns the
// windows; the back-end must be the headless one.

#include "platform/Clock.h"
#include "platform/window/WindowInput.h"

#include <string>
#include <vector>

namespace platform::window::headless {

// Whether the headless back-end started after this call replaces the real clock
// with its virtual one (the test programs ask for it; a headless run of a
// program keeps the real time).
void UseVirtualClock(bool use);
// The virtual clock the headless back-end installs while it runs when asked to:
// timers and the millisecond clock follow it, and an idle wait jumps it to the
// next due timer.
VirtualClock& GetClock();

using input::MouseButton;

void MovePointer(Point screen);
void Press(MouseButton button, Point screen);
void Release(MouseButton button, Point screen);
// Press and release at the same point.
void Click(MouseButton button, Point screen);
void Wheel(int32_t notches, Point screen);
void KeyDown(int32_t virtualKey, const std::u16string& text = {});
void KeyUp(int32_t virtualKey);
// The system gives the keyboard focus to the window, or (null) to another program.
void SetSystemFocus(WindowHandle window);
void RequestClose(WindowHandle window);
void DropFiles(WindowHandle window, const std::vector<std::string>& paths);

// One monitor of 1920 x 1080 with a work area of 1920 x 1040 unless set.
void SetMonitors(const std::vector<MonitorInfo>& monitors);

// The native parent of a window: one of ours, a foreign id as a handle, or null.
WindowHandle GetParentWindow(WindowHandle window);
// The exclusive-or frames drawn on the screen since the last call.
struct XorFrame {
    Rect rect;
    int32_t thickness = 0;
    bool operator==(const XorFrame&) const = default;
};
std::vector<XorFrame> TakeXorFrames();

// A presented pixel (BGRA) in client coordinates; 0 where nothing was presented.
uint32_t GetPresentedPixel(WindowHandle window, Point client);
bool IsInsideShape(WindowHandle window, Point client);

} // namespace platform::window::headless
