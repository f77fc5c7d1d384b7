/*
 * Checks the aligned text kernel with the box font, whose glyphs are plain rectangles, so every
 * expected result can be built by hand. The functor overload is compared against Boxes for layout,
 * alignment and clipping, and the colour-op overloads are judged by the pixels they leave.
 */
#include "graphics/kernels/MAlignedTextOutKernel.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/graphics/kernels/RecordingFunctor.h"

#include <gtest/gtest.h>

#include <set>

using test::Visit;

namespace {

// The box font at 10 pixels: every letter a fully covered box 3 pixels wide
// and 7 high, one pixel right of and below its cell's corner, advance 5.
std::vector<Visit> Boxes(std::initializer_list<MPoint> corners)
{
    std::vector<Visit> v;
    for (const MPoint& c : corners)
        for (int y = c.y + 1; y <= c.y + 7; ++y)
            for (int x = c.x + 1; x <= c.x + 3; ++x)
                v.push_back({x, y, 255});
    return v;
}

} // namespace

TEST(AlignedTextOutKernel, GlyphMasksLandAtTheLayoutsPlaces)
{
    MFont font;
    test::OpenBoxFont(font, 10);
    struct Case {
        const char* name;
        const char* text;
        MRect r;
        int32_t flags;
        std::vector<Visit> expected;
    };
    // A blank moves the pen from 10 to 15 without a visit. In the centred case the line is 10 by
    // 10, so in a 40 x 20 rectangle it starts at (15, 5). The three lines start at y 0, 10 and 20:
    // the one at 10 is still inside r and is drawn down to y 17, past r.y2, while the one at 20 is
    // dropped.
    const Case cases[] = {
        {"left and top; a blank only moves the pen", "ab c", MRect(0, 0, 99, 99), 0,
         Boxes({MPoint(0, 0), MPoint(5, 0), MPoint(15, 0)})},
        {"one line centred both ways", "ab", MRect(0, 0, 39, 19), 25, Boxes({MPoint(15, 5), MPoint(20, 5)})},
        {"the line starting on y1 is drawn whole, the next dropped", "a\nb\nc", MRect(2, 0, 49, 10), 0,
         Boxes({MPoint(2, 0), MPoint(2, 10)})},
        {"empty text", "", MRect(0, 0, 39, 19), 0, {}},
        {"blanks only", "   ", MRect(0, 0, 39, 19), 0, {}},
    };
    for (const Case& c : cases) {
        MBitmap target(60, 30);
        test::RecordingFunctor recorder;
        MColorOpKernel::AlignedTextOut(target, c.r, MString(c.text), &font, c.flags, recorder);
        EXPECT_EQ(recorder.Log(), c.expected) << c.name;
    }
}

TEST(AlignedTextOutKernel, ClipCutsGlyphsWithoutMovingThem)
{
    MFont font;
    test::OpenBoxFont(font, 10);
    MBitmap target(60, 30);
    target.SetClipRect(MRect(3, 4, 59, 29));
    test::RecordingFunctor recorder;
    MColorOpKernel::AlignedTextOut(target, MRect(0, 0, 99, 99), MString("ab"), &font, 0, recorder);
    // The expected list is the unclipped boxes filtered through the clip, so a cut glyph keeps its
    // place: box a loses columns 1 to 2 and rows 1 to 3.
    std::vector<Visit> expected;
    for (const Visit& v : Boxes({MPoint(0, 0), MPoint(5, 0)}))
        if (target.IsInClipRect(v.x, v.y))
            expected.push_back(v);
    EXPECT_EQ(recorder.Log(), expected);
    EXPECT_FALSE(recorder.WentOutsideClip());
}

TEST(AlignedTextOutKernel, OverlayOntoZeroPixelsLeavesTheCoverageInAlpha)
{
    MFont font;
    test::OpenBoxFont(font, 10);
    MBitmap target;
    target.SetSizeWithSystemBitmap(MPoint(30, 12));
    MColorOpKernel::AlignedTextOut(MColorOp::Overlay, target, MRect(0, 0, 29, 11), MString("ab"), &font, 25,
                                   MColor(255, 255, 255, 255));
    // Line width 10 centred in 30: offset 10; height 10 in 12: offset 1.
    std::set<std::pair<int, int>> covered;
    for (const Visit& v : Boxes({MPoint(10, 1), MPoint(15, 1)}))
        covered.insert({v.x, v.y});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool in = covered.count({x, y}) != 0;
            // Full coverage of opaque white gives opaque white, and every pixel outside the two
            // boxes keeps all four channels at 0.
            EXPECT_EQ(target.GetPixel(x, y), in ? MColor(255, 255, 255, 255) : MColor(0, 0, 0, 0))
                << x << ", " << y;
        }
}

TEST(AlignedTextOutKernel, OverlappingGlyphsAccumulateWithAdd)
{
    // A negative character spacing makes neighbouring boxes overlap by a column.
    MFont font;
    test::OpenBoxFont(font, 10);
    font.SetCharSpacing(-3.0f);
    MBitmap target(20, 10);
    target.Fill(MColor(0, 0, 0, 255));
    MColorOpKernel::AlignedTextOut(MColorOp::Add, target, MRect(0, 0, 19, 9), MString("ab"), &font, 0,
                                   MColor(10, 10, 10, 255));
    // Adding 10 to black once gives red 10, so a red of 20 in row 4, which every box spans, marks
    // a column covered by both glyphs.
    int twice = 0;
    for (int x = 0; x < 20; ++x)
        twice += target.GetPixel(x, 4).r == 20;
    EXPECT_GE(twice, 1) << "the overlap gets the colour twice";
}
