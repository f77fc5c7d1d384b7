#pragma once

// Where the plain message box puts its text: the words broken into lines that
// fit the screen, the box sized to its lines and placed on the screen.

#include <functional>
#include <string>
#include <vector>

namespace platform::window {

// The parts of the box that its drawing shares, in pixels.
constexpr int MessageBoxMargin = 16;
constexpr int MessageBoxButtonWidth = 80;
constexpr int MessageBoxButtonHeight = 26;

struct MessageBoxLayout {
    std::vector<std::string> lines;
    // The box on the screen, its frame not counted.
    int x = 0, y = 0, width = 0, height = 0;
};

// The width of a string in pixels.
using TextMeasure = std::function<int(const std::string&)>;

// One byte is one character (the plain box draws Latin-1). The text's own line
// breaks are kept; a line is at most about 70 characters wide, and never wider
// than the screen less a margin, so that the box lies wholly on the screen.
MessageBoxLayout LayOutMessageBox(const std::string& text, const TextMeasure& measure, int lineHeight,
                                  int screenWidth, int screenHeight);

} // namespace platform::window
