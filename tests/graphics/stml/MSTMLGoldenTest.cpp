/*
 * Renders each markup in goldens onto a white software bitmap and compares the picture with its
 * stored golden image. StyleOverBitmap is the layout tests' StyleDrawer with its AlphaMask,
 * StretchBlt, Rectangle, FillRectangle, FillRectangleGradient and size and clip queries sent to an
 * MDrawerToMBitmap aimed at the bitmap. Whatever it does not override stays with StyleDrawer, and
 * the golden picture comes from real rasterising rather than a call log.
 */
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/graphics/stml/STMLTestSupport.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The style of the layout tests answering from a real software drawer.
class StyleOverBitmap : public test::StyleDrawer {
public:
    // Paints the bullet mask: an 8x8 block at (4,4)-(11,11) at 255, with its four corner pixels at
    // 96.
    explicit StyleOverBitmap(MBitmap& bitmap)
    {
        // A round-ish bullet: a filled 8 x 8 square with soft corners.
        for (int32_t y = 4; y < 12; ++y)
            for (int32_t x = 4; x < 12; ++x)
                bullet.SetAt(x, y, (x == 4 || x == 11) && (y == 4 || y == 11) ? 96 : 255);
        // The software drawer must be aimed at the bitmap before any query or paint reaches it.
        target.SetTarget(&bitmap);
        SetInner(&target);
    }
    // Size and clip come from the bitmap drawer so layout matches the real target.
    int32_t GetWidth() override { return target.GetWidth(); }
    int32_t GetHeight() override { return target.GetHeight(); }
    MRect GetClipRect() override { return target.GetClipRect(); }
    // Drawing goes to the bitmap, not to the log.
    void AlphaMask(MRect d, MAlphaMask* m, MPoint s, MColor c, MColorOp op) override
    {
        target.AlphaMask(d, m, s, c, op);
    }
    void StretchBlt(MRect d, MBitmap* b, MRect s, uint8_t a, MColorOp op) override
    {
        target.StretchBlt(d, b, s, a, op);
    }
    void Rectangle(MRect r, MColor c, MColorOp op) override { target.Rectangle(r, c, op); }
    void FillRectangle(MRect r, MColor c, MColorOp op) override { target.FillRectangle(r, c, op); }
    void FillRectangleGradient(MRect r, MColor a, MColor b, int32_t d, MColorOp op) override
    {
        target.FillRectangleGradient(r, a, b, d, op);
    }

    // Public so the test can paint the white background straight onto the bitmap.
    MDrawerToMBitmap target;
};

// Golden file name, relative to graphics/stml/, the bitmap size, and the markup to render.
struct Golden {
    const char* file;
    int32_t width, height;
    const char* markup;
};

// Two pictures: one mixes headers, tag sets, list items, a line, a table with an icon, an
// indicator and inverted text; the other exercises cell fills, alpha and inversion.
const Golden goldens[] = {
    {"help_composite.png", 200, 150,
     "<tagset name=name><b><cred></tagset><tagset name=value><cgreen></tagset>"
     "<header1>Gain</header1><name>Gain</name> sets the <value>level</value> in dB."
     "<li>Drag up or down.</li><li size=1>Double-click resets.</li>"
     "<hline size=2>"
     "<tr padding=1 border=1><td autosize=1 valign=center><img icon=bullet3><td>Icon cell</tr>"
     "<indicator value=0.25 min=-1 max=1 width=100% height=12>"
     "<center><ci>inverted</ci> text</center>"},
    {"help_table.png", 160, 60,
     "<tr cellspaces=4><td width=30% fill=3050A0>Range<td fillalpha=40>-24 to <value>+24</value></tr>"
     "<tr><td invert=1><ci>twice</ci> inverted</tr>"},
};

} // namespace

// The golden check (tests/support/GoldenImage.h) writes the files when asked.
TEST(MSTMLGolden, HelpCompositesOnTheSoftwareDrawer)
{
    // Each golden gets a fresh bitmap and drawer, so nothing carries over between pictures.
    for (const Golden& g : goldens) {
        MBitmap bitmap(g.width, g.height);
        StyleOverBitmap drawer(bitmap);
        // Inclusive rectangle, hence width - 1 and height - 1; Copy makes the background opaque
        // white.
        drawer.target.FillRectangle(MRect(0, 0, g.width - 1, g.height - 1), MColor(255, 255, 255, 255),
                                    MColorOp::Copy);
        MSTML document(g.markup);
        // Paints the whole bitmap with the -1 argument and a fully transparent colour, the same
        // values the other STML tests pass.
        document.Paint(&drawer, -1, MColor(0, 0, 0, 0), MRect(0, 0, g.width - 1, g.height - 1));
        EXPECT_TRUE(test::MatchesGolden(bitmap, (std::string("graphics/stml/") + g.file).c_str()));
    }
}
