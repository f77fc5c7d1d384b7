#pragma once

#include "platform/window/MessageBoxLayout.h"

#include <string>

namespace platform::window {

// The plain box's layout for a font that draws Latin-1 (the server's): the
// text is broken as UTF-8, between characters, each line measured converted,
// and the lines are given back in Latin-1, as they are drawn (a character
// beyond it as '?').
MessageBoxLayout LayOutLatin1MessageBox(const std::string& text, const TextMeasure& latin1Width,
                                        int lineHeight, int screenWidth, int screenHeight);

// Shows the text in a small window on a connection of its own until OK is
// pressed (a click, or Return). False when no X display can be opened.
bool ShowX11MessageBox(const std::string& text, const std::string& caption);

} // namespace platform::window
