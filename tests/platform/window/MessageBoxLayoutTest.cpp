#include "platform/window/MessageBoxLayout.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/X11MessageBox.h"
#include "tests/support/TextWords.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pw = platform::window;

namespace {

using test::WithoutSpaces;
using test::Words;

// The server's "fixed" font: every character 6 pixels wide, lines 13 high.
constexpr int CharWidth = 6, LineHeight = 13;

int Fixed(const std::string& text) { return int(text.size()) * CharWidth; }

// UTF-8 drawn 6 pixels a character; an unfinished sequence at the end draws
// nothing yet, as a font that has no glyph for its byte.
int Characters(const std::string& text)
{
    int characters = 0;
    for (size_t at = 0; at < text.size();) {
        const uint8_t lead = uint8_t(text[at]);
        const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (at + length > text.size())
            break;
        ++characters;
        at += length;
    }
    return characters * CharWidth;
}

std::string Joined(const std::vector<std::string>& lines, const char* separator)
{
    std::string all;
    for (size_t i = 0; i < lines.size(); ++i)
        all += (i ? separator : "") + lines[i];
    return all;
}

// What a windowed start without fonts says, with a sandbox's folder in it.
const std::string NoFontsText
    = "No fonts are available on the system. No font file was found in /usr/share/fonts, "
      "/tmp/tarnwick-tests/sandbox-4711/x11/AWindowedRunWithoutAnyFontSaysSoAndExitsFour/root/usr/local/"
      "share/"
      "fonts. Install a font package, such as fonts-dejavu-core, and start the program again.";

} // namespace

// A screen that leaves a text 10 characters (60 pixels) a line: 16 pixels of
// screen margin and 16 of box margin on either side.
TEST(MessageBoxLayout, BreaksWordsIntoLinesThatFit)
{
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three four", {"one two", "three four"}},
        {"a\n\nb c", {"a", "", "b c"}},
        {"see /usr/local/share/fonts now", {"see", "/usr/", "local/", "share/", "fonts now"}},
        {"abcdefghijklmnopqrstuvwxyz", {"abcdefghij", "klmnopqrst", "uvwxyz"}},
        {"  indented  text", {"  indented", "text"}},
        {"word   \nnext", {"word", "next"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::LayOutMessageBox(c.text, Fixed, LineHeight, 124, 400).lines, c.lines) << c.text;
}

// Whatever the text and the screen, the box lies wholly on the screen, is
// sized to its lines and centred, no line is wider than its text room nor than
// 70 characters, and every character of the text is shown in order.
TEST(MessageBoxLayout, TheBoxFitsTheScreenAndKeepsTheText)
{
    std::string manyWords;
    for (int i = 0; i < 300; ++i)
        manyWords += "word" + std::to_string(i) + " ";
    struct Case {
        std::string text;
        int screenWidth, screenHeight;
    };
    const Case cases[] = {
        {NoFontsText, 1024, 768},
        {NoFontsText, 1920, 1080},
        {NoFontsText, 320, 480},
        {manyWords, 1024, 768},
        {"Installation finished.\nPress OK.", 1024, 768},
        {"Short.", 200, 150},
        {"Installation finished.\nPress OK.", 1024, 4000},
    };
    for (const Case& c : cases) {
        const std::string name = c.text.substr(0, 20) + " on " + std::to_string(c.screenWidth) + "x"
            + std::to_string(c.screenHeight);
        const pw::MessageBoxLayout box
            = pw::LayOutMessageBox(c.text, Fixed, LineHeight, c.screenWidth, c.screenHeight);
        EXPECT_GE(box.x, 0) << name;
        EXPECT_GE(box.y, 0) << name;
        EXPECT_LE(box.x + box.width, c.screenWidth) << name;
        EXPECT_LE(box.y + box.height, c.screenHeight) << name;
        EXPECT_EQ(box.x, (c.screenWidth - box.width) / 2) << name << ": centred";
        EXPECT_EQ(box.y, (c.screenHeight - box.height) / 2) << name << ": centred";
        EXPECT_EQ(box.height,
                  int(box.lines.size()) * LineHeight + 3 * pw::MessageBoxMargin + pw::MessageBoxButtonHeight)
            << name;
        int widest = 0;
        for (const std::string& line : box.lines) {
            EXPECT_LE(Fixed(line), box.width - 2 * pw::MessageBoxMargin) << name << ": " << line;
            EXPECT_LE(line.size(), 70u) << name << ": " << line;
            widest = std::max(widest, Fixed(line));
        }
        // Sized to its lines, or as wide as the smallest box where they are short.
        EXPECT_TRUE(box.width == widest + 2 * pw::MessageBoxMargin
                    || (box.width > widest + 2 * pw::MessageBoxMargin && box.width <= 240))
            << name << ": " << box.width << " for lines " << widest << " wide";
        EXPECT_EQ(WithoutSpaces(Joined(box.lines, "")), WithoutSpaces(c.text)) << name;
    }
}

// On a 1024x768 screen the start without fonts reads as its text: each word
// whole on one line (the folder broken only after a '/'), the package to
// install and "start the program again" among them.
TEST(MessageBoxLayout, TheTextWithoutFontsOnASmallScreen)
{
    const pw::MessageBoxLayout box = pw::LayOutMessageBox(NoFontsText, Fixed, LineHeight, 1024, 768);
    ASSERT_GE(box.lines.size(), 3u);
    std::vector<std::string> folderless = Words(NoFontsText), shown = Words(Joined(box.lines, " "));
    const auto isFolder = [](const std::string& word) { return word.find("/tmp/") == 0; };
    const auto folder = std::find_if(folderless.begin(), folderless.end(), isFolder);
    ASSERT_NE(folder, folderless.end());
    const size_t at = size_t(folder - folderless.begin());
    // The folder's parts end in '/' but for the last, and together are the folder.
    std::string parts;
    size_t next = at;
    for (; next < shown.size() && parts.size() < folder->size(); ++next) {
        parts += shown[next];
        if (parts.size() < folder->size()) {
            EXPECT_EQ(shown[next].back(), '/') << shown[next];
        }
    }
    EXPECT_EQ(parts, *folder);
    shown.erase(shown.begin() + std::ptrdiff_t(at), shown.begin() + std::ptrdiff_t(next));
    folderless.erase(folder);
    EXPECT_EQ(shown, folderless);
    EXPECT_NE(Joined(box.lines, " ").find("fonts-dejavu-core, and start the program again."),
              std::string::npos);
}

// More lines than the screen holds even at its full width: the box still lies
// on the screen, and shows the text's start, its last line marking the cut.
TEST(MessageBoxLayout, ATextTallerThanTheScreenShowsWhatFits)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "word" + std::to_string(i) + " ";
    pw::MessageBoxLayout box = pw::LayOutMessageBox(text, Fixed, LineHeight, 1024, 768);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.y + box.height, 768);
    EXPECT_LE(box.x + box.width, 1024);
    ASSERT_FALSE(box.lines.empty());
    EXPECT_EQ(box.lines.back(), pw::MessageBoxCutMark);
    box.lines.pop_back();
    EXPECT_EQ(text.find(Joined(box.lines, " ")), 0u);
}

// A text is shown whole at the readable measure where the screen's height
// allows, else at the screen's full width; only a text too tall for that as
// well loses lines, and its last line says that some are missing.
TEST(MessageBoxLayout, ATallTextTakesTheScreensWidthBeforeLinesAreLeftOut)
{
    const auto words = [](int count) {
        std::string text;
        for (int i = 100; i < 100 + count; ++i)
            text += "word" + std::to_string(i) + " ";
        return text;
    };
    // 14 lines of text fit a screen 300 high; 25 lines at 70 characters, 10 at the full width.
    struct Case {
        const char* what;
        std::string text;
        int screenHeight;
        bool whole;
        bool wide; // lines longer than the readable measure
    };
    const Case cases[] = {
        {"short enough to read", words(40), 300, true, false},
        {"as wide as the screen", words(200), 300, true, true},
        {"taller than the screen", words(200), 150, false, true},
    };
    for (const Case& c : cases) {
        const pw::MessageBoxLayout box
            = pw::LayOutMessageBox(c.text, Fixed, LineHeight, 1024, c.screenHeight);
        EXPECT_GE(box.y, 0) << c.what;
        EXPECT_LE(box.y + box.height, c.screenHeight) << c.what;
        EXPECT_EQ(box.y, (c.screenHeight - box.height) / 2) << c.what << ": centred";
        size_t longest = 0;
        for (const std::string& line : box.lines)
            longest = std::max(longest, line.size());
        EXPECT_EQ(longest > 70, c.wide) << c.what << ": the longest line has " << longest << " characters";
        std::vector<std::string> shown = box.lines;
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_EQ(shown.back() == pw::MessageBoxCutMark, !c.whole) << c.what << ": " << shown.back();
        if (c.whole) {
            EXPECT_EQ(Words(Joined(shown, " ")), Words(c.text)) << c.what;
        } else {
            shown.pop_back();
            EXPECT_EQ(c.text.find(Joined(shown, " ")), 0u) << c.what << ": the text's start";
        }
    }
}

// UTF-8 text breaks between characters, never inside a sequence, also where a
// font measures a sequence's first bytes as nothing; the plain box converts
// each line to Latin-1 only then.
TEST(MessageBoxLayout, UTF8TextBreaksBetweenCharacters)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"ÄÄÄÄÄÄÄÄÄÄÄÄ", {"ÄÄÄÄÄÄÄÄÄÄ", "ÄÄ"}},
        {"Größe Größe Größe", {"Größe", "Größe", "Größe"}},
        {"✓✓✓✓✓✓✓✓✓✓✓", {"✓✓✓✓✓✓✓✓✓✓", "✓"}},
        {"/tmp/straße/€€€€€€€€€€€", {"/tmp/", "straße/", "€€€€€€€€€€", "€"}},
        {"😀😀😀😀😀😀😀😀😀😀😀😀", {"😀😀😀😀😀😀😀😀😀😀", "😀😀"}},
        {"𝐀𝐁𝐂𝐃𝐄𝐅𝐆𝐇𝐈𝐉𝐊", {"𝐀𝐁𝐂𝐃𝐄𝐅𝐆𝐇𝐈𝐉", "𝐊"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::LayOutMessageBox(c.text, Characters, LineHeight, 124, 400).lines, c.lines) << c.text;
}

// The plain box's server font draws Latin-1: its lines are broken as UTF-8,
// then converted, so that "ß" is drawn as its one Latin-1 byte, not as its two
// UTF-8 bytes (two wrong glyphs), and a character beyond Latin-1 as '?'.
TEST(MessageBoxLayout, ThePlainBoxDrawsItsLinesInLatin1)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Maß Fuß Spaß", {"Ma\xDF Fu\xDF", "Spa\xDF"}},
        {"ÄÄÄÄÄÄÄÄÄÄÄÄ", {std::string(10, '\xC4'), "\xC4\xC4"}},
        {"✓ Ωμέγα", {"? ?????"}},
        {"plain", {"plain"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::LayOutLatin1MessageBox(c.text, Fixed, LineHeight, 124, 400).lines, c.lines) << c.text;
}

// Return (and the keypad's Enter, the same virtual key), Space and Escape
// close either box as its OK does; other keys leave it open.
TEST(MessageBoxLayout, TheKeysThatCloseTheBox)
{
    struct Case {
        int32_t key;
        bool closes;
    };
    const Case cases[] = {
        {pw::VK_RETURN, true}, {pw::VK_SPACE, true}, {pw::VK_ESCAPE, true}, {pw::VK_TAB, false}, {'O', false},
        {pw::VK_F1, false},    {0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::ClosesMessageBox(c.key), c.closes) << "virtual key " << c.key;
}
