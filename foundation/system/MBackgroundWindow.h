#pragma once

#include "platform/window/WindowTypes.h"

// A hidden 1 x 1 window that never shows, for the window timers and the
// shared OpenGL context; "Could not create temporary background window." on failure.
platform::window::WindowHandle CreateTemporaryBackgroundWindow();
// Destroys the window; null does nothing.
void DestroyTemporaryBackgroundWindow(platform::window::WindowHandle window);
