#pragma once

// Input as the back-ends (and the headless test interface) hand it to the
// window core, on the thread that owns the windows. The core routes it to the
// capture window or the topmost visible window, synthesises double clicks,
// activation, leave notifications and key messages, and queues the result.

#include "platform/window/WindowBackend.h"

#include <functional>
#include <string>
#include <vector>

namespace platform::window::input {

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

void PointerMove(Point screen);
void Button(MouseButton button, bool down, Point screen);
// Delta in wheel units: 120 per notch, positive away from the user.
void Wheel(int32_t delta, Point screen);
// A key went down or up; the text is what the press typed (empty for none).
void Key(int32_t virtualKey, bool down, const std::u16string& text);
// Text an input method gave up for the window (what was still being composed
// there when the focus moved), typed into it as a key without a name types,
// whichever window has the keyboard now.
void CommitText(WindowHandle window, const std::u16string& text);
// The modifier keys as the system holds them now: one released while another
// program had the keyboard is up here too.
void Modifiers(bool shift, bool control, bool alt);
// The system moved the keyboard focus: to one of our windows or (null) elsewhere.
void FocusChanged(WindowHandle window);
void CloseRequest(WindowHandle window);
void Drop(WindowHandle window, std::vector<std::string> paths);
// A part of the window needs painting again (client coordinates).
void ExposeArea(WindowHandle window, const Rect& rect);
// The system placed the window; equal to what the core knows, nothing happens.
void Configured(WindowHandle window, const Rect& rect);

// Runs the function on the window's record under the core's lock; false for an unknown window.
bool Inspect(WindowHandle window, const std::function<void(NativeWindow&)>& function);
bool InspectCursor(CursorHandle cursor, const std::function<void(NativeCursor&)>& function);
CursorHandle GetCurrentCursor();
// Every window of ours, bottom first.
std::vector<WindowHandle> WindowsInOrder();

} // namespace platform::window::input
