#pragma once

#include <string>

namespace platform::window {

// Shows the text in a small window on a connection of its own until OK is
// pressed (a click, or Return). False when no X display can be opened.
bool ShowX11MessageBox(const std::string& text, const std::string& caption);

} // namespace platform::window
