#include "platform/window/MessageBoxLayout.h"

#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <utility>

namespace platform::window {

namespace {

// Kept free on each side of the screen.
constexpr int ScreenMargin = 16;
constexpr int MinimumWidth = 240;
// Longer lines are hard to follow from one to the next.
constexpr int ReadableCharacters = 70;

// Where the character that starts at `at` ends: a byte and the continuation
// bytes after it, at most three, so that no break falls inside a UTF-8
// sequence, whether well formed or not.
size_t NextCharacter(const std::string& text, size_t at)
{
    size_t end = at + 1;
    while (end < text.size() && end - at < 4 && (uint8_t(text[end]) & 0xC0) == 0x80)
        ++end;
    return end;
}

// The longest start of a word too wide for a line that fits it, at least one
// character; a path breaks after its last '/' that fits.
size_t FittingPart(const std::string& word, const TextMeasure& measure, int limit)
{
    size_t fit = NextCharacter(word, 0);
    while (fit < word.size()) {
        const size_t next = NextCharacter(word, fit);
        if (measure(word.substr(0, next)) > limit)
            break;
        fit = next;
    }
    const size_t slash = word.rfind('/', fit - 1);
    return slash != std::string::npos && word.find_first_not_of(' ') < slash ? slash + 1 : fit;
}

// The paragraph broken at its spaces into lines no wider than the limit; the
// spaces at a break are left out, those inside a line and a leading indent kept.
void BreakParagraph(const std::string& paragraph, const TextMeasure& measure, int limit,
                    std::vector<std::string>& lines)
{
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
        const size_t word = paragraph.find_first_not_of(' ', at);
        if (word == std::string::npos)
            break;
        const size_t end = std::min(paragraph.find(' ', word), paragraph.size());
        // The spaces before the word go with it, so that a break drops them.
        const std::string piece = paragraph.substr(at, end - at);
        if (measure(line + piece) <= limit) {
            line += piece;
            at = end;
        } else if (!line.empty()) {
            lines.push_back(std::move(line));
            line.clear();
            at = word;
        } else {
            const size_t fit = FittingPart(piece, measure, limit);
            lines.push_back(piece.substr(0, fit));
            at += fit;
        }
    }
    lines.push_back(std::move(line));
}

std::vector<std::string> BreakLines(const std::string& text, const TextMeasure& measure, int limit)
{
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        BreakParagraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start),
                       measure, limit, lines);
        if (end == std::string::npos)
            return lines;
        start = end + 1;
    }
}

} // namespace

MessageBoxLayout LayOutMessageBox(const std::string& text, const TextMeasure& measure, int lineHeight,
                                  int screenWidth, int screenHeight)
{
    const int widest = std::max(screenWidth - 2 * ScreenMargin, 1);
    const int room = std::max(widest - 2 * MessageBoxMargin, 1);
    const int rows
        = std::max((screenHeight - 2 * ScreenMargin - 3 * MessageBoxMargin - MessageBoxButtonHeight)
                       / std::max(lineHeight, 1),
                   1);
    MessageBoxLayout layout;
    layout.lines = BreakLines(text, measure, std::min(measure(std::string(ReadableCharacters, 'x')), room));
    // A text too long for the screen at the readable measure takes all of its
    // width; lines that still do not fit are left out (standard error has them),
    // the last one shown saying so.
    if (int(layout.lines.size()) > rows)
        layout.lines = BreakLines(text, measure, room);
    if (int(layout.lines.size()) > rows) {
        layout.lines.resize(size_t(rows - 1));
        layout.lines.emplace_back(MessageBoxCutMark);
    }
    int textWidth = 0;
    for (const std::string& line : layout.lines)
        textWidth = std::max(textWidth, measure(line));
    layout.width = std::min(std::max(textWidth + 2 * MessageBoxMargin, MinimumWidth), widest);
    layout.height = int(layout.lines.size()) * lineHeight + 3 * MessageBoxMargin + MessageBoxButtonHeight;
    layout.x = std::max((screenWidth - layout.width) / 2, 0);
    layout.y = std::max((screenHeight - layout.height) / 2, 0);
    return layout;
}

bool ClosesMessageBox(int32_t virtualKey)
{
    return virtualKey == VK_RETURN || virtualKey == VK_SPACE || virtualKey == VK_ESCAPE;
}

} // namespace platform::window
