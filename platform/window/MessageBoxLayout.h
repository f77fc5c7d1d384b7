#pragma once

// Where a message box puts its text: the words broken into lines that fit the
// screen, the box sized to its lines and placed on the screen. Both boxes use
// it: the framework's, drawn with its fonts, and the plain X11 one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::window {

// The parts of the box that its drawing shares, in pixels.
constexpr int MessageBoxMargin = 16;
constexpr int MessageBoxButtonWidth = 80;
constexpr int MessageBoxButtonHeight = 26;

// The last line of a box whose text is longer than the screen holds.
constexpr const char* MessageBoxCutMark = "...";

struct MessageBoxLayout {
    std::vector<std::string> lines;
    // The box on the screen, its frame not counted.
    int x = 0, y = 0, width = 0, height = 0;
};

// The width of a line in pixels.
using TextMeasure = std::function<int(const std::string&)>;

// The text is UTF-8, and a line breaks only between its characters. The
// text's own line breaks are kept; a line is at most about 70 characters wide,
// and never wider than the screen less a margin, so that the box lies wholly
// on the screen.
MessageBoxLayout LayOutMessageBox(const std::string& text, const TextMeasure& measure, int lineHeight,
                                  int screenWidth, int screenHeight);

// Whether the key (a virtual key) closes the box as its OK does.
bool ClosesMessageBox(int32_t virtualKey);

} // namespace platform::window
