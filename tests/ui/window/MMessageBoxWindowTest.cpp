#include "ui/window/MMessageBoxWindow.h"
#include "tests/support/TextWords.h"

#include "foundation/text/MString.h"
#include "graphics/font/MFont.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pw = platform::window;

namespace {

using test::WithoutSpaces;
using test::Words;

// What a start with a damaged style says before it ends.
const std::string DamagedStyleText
    = "Could not load required resources. The software hasn't been installed correctly. Please reinstall the "
      "software and contact our support if it won't help.";

// A folder too long for any line, with characters of several bytes in it.
const std::string LongFolderText
    = "Die Datei konnte nicht gespeichert werden: /home/jürgen/Dokumente/Übersetzungen/Größenangaben/"
      "Maßeinheiten/Überarbeitung-2024/Fassung-für-die-Prüfung/Anhänge/Tabellen/Übersicht.xml (Zugriff "
      "verweigert).";

} // namespace

// The framework's box in its own font: whatever the screen, it lies wholly on
// it, centred, sized to its lines, each line no wider than the box's text room
// nor than the readable measure, every word shown in order; a folder too long
// for a line is broken between characters, its parts in order.
TEST(MMessageBoxWindow, TheBoxBreaksItsTextIntoLinesThatFitTheScreen)
{
    MFont font;
    OpenMessageBoxFont(font);
    ASSERT_TRUE(font.IsOpen());
    const int32_t lineHeight = font.GetLineHeight();
    const int32_t readable = font.GetTextWidth(MString(std::string(70, 'x').c_str()));
    ASSERT_GT(font.GetTextWidth(MString::FromUTF8(DamagedStyleText)), 1024)
        << "one line is wider than the screen";
    struct Case {
        const std::string* text;
        int32_t screenWidth, screenHeight;
    };
    const Case cases[] = {
        {&DamagedStyleText, 1024, 768}, {&DamagedStyleText, 1920, 1080}, {&DamagedStyleText, 640, 480},
        {&LongFolderText, 1024, 768},   {&LongFolderText, 640, 480},
    };
    for (const Case& c : cases) {
        const std::string name = c.text->substr(0, 20) + " on " + std::to_string(c.screenWidth) + "x"
            + std::to_string(c.screenHeight);
        const pw::MessageBoxLayout box = LayOutMessageBoxWindow(*c.text, font, c.screenWidth, c.screenHeight);
        EXPECT_GE(box.x, 0) << name;
        EXPECT_GE(box.y, 0) << name;
        EXPECT_LE(box.x + box.width, c.screenWidth) << name;
        EXPECT_LE(box.y + box.height, c.screenHeight) << name;
        EXPECT_EQ(box.x, (c.screenWidth - box.width) / 2) << name << ": centred";
        EXPECT_EQ(box.y, (c.screenHeight - box.height) / 2) << name << ": centred";
        EXPECT_GT(box.lines.size(), 1u) << name;
        EXPECT_EQ(box.height,
                  int32_t(box.lines.size()) * lineHeight + 3 * pw::MessageBoxMargin
                      + pw::MessageBoxButtonHeight)
            << name << ": sized to its lines";
        int32_t widest = 0;
        std::string joined;
        for (const std::string& line : box.lines) {
            const MString shown = MString::FromUTF8(line);
            EXPECT_EQ(shown.ToUTF8(), line) << name << ": whole characters";
            const int32_t width = font.GetTextWidth(shown);
            EXPECT_LE(width, box.width - 2 * pw::MessageBoxMargin) << name << ": " << line;
            EXPECT_LE(width, readable) << name << ": " << line;
            widest = std::max(widest, width);
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_TRUE(box.width == widest + 2 * pw::MessageBoxMargin
                    || (box.width > widest + 2 * pw::MessageBoxMargin && box.width <= 240))
            << name << ": " << box.width << " for lines " << widest << " wide";
        if (c.text == &DamagedStyleText) {
            EXPECT_EQ(Words(joined), Words(*c.text)) << name;
        } else {
            EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(*c.text)) << name;
        }
    }
}
