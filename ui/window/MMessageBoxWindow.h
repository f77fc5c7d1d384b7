#pragma once

#include "platform/window/MessageBoxLayout.h"

#include <cstdint>
#include <string>

class MFont;

// The message box as a window of the window layer. Shown from the GUI thread,
// it runs in the layer's own message loop, so the program's windows go on
// being served and repainted while it is open, and it draws its text with the
// framework's fonts (any Unicode). From another thread the X11 back-end's
// plain box on a connection of its own is shown; headless, nothing is shown
// (the message is recorded). Installed once at start-up by the windows module.
void InstallMessageBoxWindow();

// The box's font, as it draws its text.
void OpenMessageBoxFont(MFont& font);
// Where the box puts the text (UTF-8) in that font on a work area of the size given.
platform::window::MessageBoxLayout LayOutMessageBoxWindow(const std::string& text, MFont& font,
                                                          int32_t workWidth, int32_t workHeight);
