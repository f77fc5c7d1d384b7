/*
 * Tests MDrawer as a sub-drawer that forwards each call to an inner drawer, moving destinations by
 * its origin. The inner drawer is a RecordingDrawer that logs each call as one text line and keeps
 * its current clip. Most tests call the sub-drawer and compare the log or the recorder's clip with
 * expected text. That makes the log format part of every expectation: rectangles as
 * (left,top,right,bottom), colours as RRGGBBAA hex, operations as numbers. Further tests cover
 * MDrawerClipScope, the text shadow, and the static helpers FitImage and PlaceInRect, which need
 * no drawer.
 */
#include "graphics/drawer/MDrawer.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::RecordingDrawer;
using test::Text;

// The recorder of these tests is 100 x 80.
struct Recorder : RecordingDrawer {
    // The clip read back in the tests starts as (0,0,99,79), the whole 100 x 80 with inclusive
    // right and bottom edges.
    Recorder() : RecordingDrawer(100, 80) {}
};

// Logged as 0A141EC8, which is red 10, green 20, blue 30 and alpha 200 in hex.
const MColor Colour(10, 20, 30, 200);

} // namespace

TEST(MDrawer, ForwardingShiftsDestinationsByTheOrigin)
{
    Recorder inner;
    // Origin (10,20), so each destination moves by +10,+20, for example SetPixel (0,0) logs
    // (10,20); source rectangles, source points and point lists are logged unmoved.
    MDrawer sub(&inner, MRect(10, 20, 29, 49));
    MList<MPoint> points;
    points.Add(MPoint(1, 1));
    MList<MPointDouble> doubles;
    doubles.Add(MPointDouble(1, 1));
    // Only the colour is given, and PolyLine logs this style's colour as 0A141EC8.
    const MLineStyle style(Colour);
    // The offset argument is moved by the origin, (3,4) becoming (13,24), while the listed points
    // stay as given.
    const MPoint offset(3, 4);
    // Pairs one call on the sub-drawer with the single log line it must produce.
    struct Case {
        std::function<void()> call;
        std::string expected;
    };
    // The logs show Add as 7, Copy as 3, Overlay as 4 and Alphablend as 1. The rect-first
    // AlignedTextOut with a null font logs its rectangle unmoved. The line helpers take their two
    // ends in either order: FillHorizontalLine(10, 3, 4) covers x 4 to 10 at y 3, logged as
    // (14,23,20,23).
    const Case cases[] = {
        {[&] { sub.FillRectangle(MRect(0, 0, 0, 0), Colour, MColorOp::Add); },
         "FillRectangle (10,20,10,20) 0A141EC8 7"},
        {[&] { sub.Rectangle(MRect(-1, -2, 3, 4), Colour, MColorOp::Copy); },
         "Rectangle (9,18,13,24) 0A141EC8 3"},
        {[&] { sub.PatBlt(MRect(0, 0, 5, 5), nullptr, MRect(1, 2, 3, 4), 77, MColorOp::Copy); },
         "PatBlt (10,20,15,25) (1,2,3,4) 77 3"},
        {[&] { sub.BitBlt(MRect(0, 0, 5, 5), nullptr, MPoint(7, 8), 255, MColorOp::Copy); },
         "BitBlt (10,20,15,25) (7,8) 255 3"},
        {[&] { sub.BitBlt2(MRect(0, 0, 5, 5), nullptr, MPoint(7, 8), 255, MColorOp::Copy); },
         "BitBlt (10,20,15,25) (7,8) 255 3"},
        {[&] { sub.AlphaMask(MRect(1, 1, 2, 2), nullptr, MPoint(3, 3), Colour, MColorOp::Overlay); },
         "AlphaMask (11,21,12,22) (3,3) 0A141EC8 4"},
        {[&] { sub.AlphaMask2(MRect(1, 1, 2, 2), nullptr, MPoint(3, 3), Colour, MColorOp::Overlay); },
         "AlphaMask (11,21,12,22) (3,3) 0A141EC8 4"},
        {[&] { sub.AlphaMask(MRect(1, 1, 2, 2), nullptr, Colour, MColorOp::Overlay); },
         "AlphaMask (11,21,12,22) (0,0) 0A141EC8 4"},
        {[&] { sub.StretchBlt(MRect(0, 0, 1, 1), nullptr, MRect(5, 5, 9, 9), 1, MColorOp::Alphablend); },
         "StretchBlt (10,20,11,21) (5,5,9,9) 1 1"},
        {[&] { sub.StretchBltH(MRect(0, 0, 1, 1), nullptr, MRect(5, 5, 9, 9), 1, MColorOp::Alphablend); },
         "StretchBltH (10,20,11,21) (5,5,9,9) 1 1"},
        {[&] { sub.StretchBltV(MRect(0, 0, 1, 1), nullptr, MRect(5, 5, 9, 9), 1, MColorOp::Alphablend); },
         "StretchBltV (10,20,11,21) (5,5,9,9) 1 1"},
        {[&] { sub.AlignedTextOut(nullptr, MRect(0, 0, 9, 9), MString("a"), 16, Colour, MColorOp::Copy); },
         "AlignedTextOut (0,0,9,9) a 16 0A141EC8 3"},
        {[&] { sub.PolyLineAddPoint(MPoint(1, 2), style); }, "PolyLineAddPoint (11,22)"},
        {[&] { sub.Line(MPoint(1, 2), MPoint(3, 4), style); }, "Line (11,22) (13,24)"},
        {[&] { sub.Line(1, 2, 3, 4, style); }, "Line (11,22) (13,24)"},
        {[&] { sub.PolyLineAddPoint(MPointDouble(1.5, 2), style); }, "PolyLineAddPoint (11.5,22)"},
        {[&] { sub.Line(MPointDouble(0.5, 0), MPointDouble(1, 1), style); }, "Line (10.5,20) (11,21)"},
        {[&] { sub.PolyLineEnd(); }, "PolyLineEnd"},
        {[&] { sub.FillRectangleGradient(MRect(0, 0, 1, 1), Colour, Colour, 1, MColorOp::Copy); },
         "FillRectangleGradient (10,20,11,21) 0A141EC8 0A141EC8 1 3"},
        {[&] { sub.RoundRectangle(MRect(0, 0, 1, 1), 5, Colour, MColorOp::Copy); },
         "RoundRectangle (10,20,11,21) 5 0A141EC8 3"},
        {[&] { sub.FillRoundRectangle(MRect(0, 0, 1, 1), 5, Colour, MColorOp::Copy); },
         "FillRoundRectangle (10,20,11,21) 5 0A141EC8 3"},
        {[&] { sub.Circle(MPoint(1, 1), 6, Colour, MColorOp::Copy); }, "Circle (11,21) 6 0A141EC8 3"},
        {[&] { sub.FillCircle(MPoint(1, 1), 6, Colour, MColorOp::Copy); }, "FillCircle (11,21) 6 0A141EC8 3"},
        {[&] { sub.FillTriangle(MPoint(0, 0), MPoint(1, 0), MPoint(0, 1), Colour, MColorOp::Copy); },
         "FillTriangle (10,20) (11,20) (10,21) 0A141EC8 3"},
        {[&] { sub.PolyLine(points, style, offset); }, "PolyLine [(1,1)] 0A141EC8 1 1 (13,24)"},
        {[&] { sub.PolyLine(doubles, style, offset); }, "PolyLineDouble 1 (13,24)"},
        {[&] { sub.FillPolygon(points, Colour, MColorOp::Copy, offset); },
         "FillPolygon [(1,1)] 0A141EC8 3 (13,24)"},
        {[&] { sub.FillPolygon(doubles, Colour, MColorOp::Copy, offset); }, "FillPolygonDouble 1 (13,24)"},
        {[&] { sub.PaintHorizontalPolyLine(doubles, style, offset); }, "PaintHorizontalPolyLine (13,24)"},
        {[&] { sub.PaintHorizontalGraph(doubles, 7, Colour, MColorOp::Copy, offset); },
         "PaintHorizontalGraph 7 (13,24)"},
        {[&] { sub.PaintHorizontalGraph(doubles, doubles, Colour, MColorOp::Copy, offset); },
         "PaintHorizontalGraph2 (13,24)"},
        {[&] { sub.SetPixel(MPoint(0, 0), Colour); }, "SetPixel (10,20)"},
        {[&] { sub.FillHorizontalLine(10, 3, 4, Colour, MColorOp::Copy); },
         "FillRectangle (14,23,20,23) 0A141EC8 3"},
        {[&] { sub.FillVerticalLine(1, 9, 2, Colour, MColorOp::Copy); },
         "FillRectangle (11,22,11,29) 0A141EC8 3"},
    };
    // Clearing first leaves only this case's line in the log. ASSERT ends the test before log[0]
    // is read if the call logged nothing or more than one line.
    for (const Case& c : cases) {
        inner.log.clear();
        c.call();
        ASSERT_EQ(inner.log.size(), 1u) << c.expected;
        EXPECT_EQ(inner.log[0], c.expected);
    }
}

TEST(MDrawer, NegativeOriginAndChains)
{
    Recorder inner;
    // With origin (-5,-5), FillRectangle at (5,5) lands on inner (0,0).
    MDrawer sub(&inner, MRect(-5, -5, 10, 10));
    sub.FillRectangle(MRect(5, 5, 5, 5), Colour, MColorOp::Copy);
    // Two levels add both origins.
    MDrawer subSub(&sub, MRect(2, 3, 4, 5));
    // The point (1,1) becomes 1 + 2 - 5 = -2 and 1 + 3 - 5 = -1 in inner coordinates.
    subSub.SetPixel(MPoint(1, 1), Colour);
    EXPECT_EQ(inner.log,
              (std::vector<std::string> {"FillRectangle (0,0,0,0) 0A141EC8 3", "SetPixel (-2,-1)"}));
}

TEST(MDrawer, SizesWithAZeroComponentReachTheInnerDrawer)
{
    Recorder inner;
    struct Case {
        MPoint origin, size;
        int width, height;
    };
    // A zero size component falls back to the inner size less the origin: 100 - 10 = 90 and 80 -
    // 20 = 60. A negative origin adds: 100 + 5 = 105 and 80 + 5 = 85.
    const Case cases[] = {
        {MPoint(10, 20), MPoint(0, 0), 90, 60},
        {MPoint(10, 20), MPoint(20, 0), 20, 60},
        {MPoint(10, 20), MPoint(0, 30), 90, 30},
        {MPoint(-5, -5), MPoint(0, 0), 105, 85},
    };
    for (const Case& c : cases) {
        MDrawer d;
        d.SetInner(&inner);
        d.SetOrigin(c.origin.x, c.origin.y);
        d.SetSize(c.size.x, c.size.y);
        EXPECT_EQ(d.GetWidth(), c.width);
        EXPECT_EQ(d.GetHeight(), c.height);
    }
    // Edges are inclusive: 29 - 10 + 1 = 20 wide and 49 - 20 + 1 = 30 high.
    MDrawer sub(&inner, MRect(10, 20, 29, 49));
    EXPECT_EQ(sub.GetWidth(), 20);
    EXPECT_EQ(sub.GetHeight(), 30);
    inner.log.clear();
    // Sets the inner clip to the sub-drawer's own rectangle, in inner coordinates.
    sub.ResetClipRect();
    EXPECT_EQ(inner.log, (std::vector<std::string> {"SetClipRect (10,20,29,49)"}));
}

TEST(MDrawer, ClipReadsBackInItsOwnCoordinates)
{
    Recorder inner;
    MDrawer sub(&inner, MRect(10, 20, 29, 49));
    // The inner clip (0,0,99,79) less the origin: 0 - 10 = -10, 99 - 10 = 89, 79 - 20 = 59.
    EXPECT_EQ(sub.GetClipRect(), MRect(-10, -20, 89, 59));
    // Adding the origin back gives the whole inner clip, so setting a clip does not narrow it to
    // the sub-drawer's rectangle.
    sub.SetClipRect(sub.GetClipRect());
    EXPECT_EQ(inner.clip, MRect(0, 0, 99, 79));
}

TEST(MDrawer, ClipScopeNarrowsRestoresAndReportsEmpty)
{
    Recorder inner;
    {
        // With intersect true the rectangle is cut by the current clip, so its right edge 200
        // becomes 99.
        MDrawerClipScope scope(&inner, MRect(10, 10, 200, 20), true);
        EXPECT_FALSE(scope.IsEmpty());
        EXPECT_EQ(inner.clip, MRect(10, 10, 99, 20));
    }
    EXPECT_EQ(inner.clip, MRect(0, 0, 99, 79)) << "the destructor restores";
    inner.log.clear();
    {
        // This rectangle lies wholly outside the clip, so the intersection is empty.
        MDrawerClipScope scope(&inner, MRect(200, 200, 300, 300), true);
        EXPECT_TRUE(scope.IsEmpty());
    }
    EXPECT_TRUE(inner.log.empty()) << "an empty scope neither sets nor restores";
    {
        MDrawerClipScope scope(&inner, MRect(200, 200, 300, 300), false);
        EXPECT_FALSE(scope.IsEmpty()) << "without intersect the rectangle is taken as it is";
        // A rectangle with right below left empties the scope, and the inner clip keeps its
        // previous value.
        scope.SetClip(MRect(5, 5, 4, 4), false);
        EXPECT_TRUE(scope.IsEmpty());
        EXPECT_EQ(inner.clip, MRect(200, 200, 300, 300));
        // After an explicit Restore the destructor sets nothing more, as the check after the block
        // shows.
        scope.Restore();
        EXPECT_EQ(inner.clip, MRect(0, 0, 99, 79));
        inner.log.clear();
    }
    EXPECT_TRUE(inner.log.empty()) << "restored once only";
    {
        // Given no rectangle, the scope is not empty.
        MDrawerClipScope scope(&inner);
        EXPECT_FALSE(scope.IsEmpty());
    }
}

TEST(MDrawer, TextShadowRules)
{
    MFont font10, font11;
    test::OpenBoxFont(font10, 10);
    // The box face at 10 pixels has a line of 10; one pixel of line space makes 11.
    test::OpenBoxFont(font11, 10);
    // One pixel of vertical space raises the line height from 10 to 11.
    font11.SetVerticalSpace(1);
    ASSERT_EQ(font10.GetLineHeight(), 10);
    ASSERT_EQ(font11.GetLineHeight(), 11);
    struct Case {
        const char* name;
        MFont* font;
        MColor colour;
        uint8_t shadowAlpha;
        std::vector<std::string> expected;
    };
    const MColor c(10, 20, 30, 200);
    // The shadow is drawn before the text at +1,+1, with red, green and blue inverted (255 - 10 =
    // 245, F5) and alpha 200 * 100 / 255 = 78 (4E). With colour alpha 1, 1 * 100 / 255 gives 0, so
    // no shadow is drawn. With colour alpha 0 nothing at all is drawn. Both lines are logged with
    // operation 1.
    const Case cases[] = {
        {"shadow first, inverted, moved, scaled alpha",
         &font11,
         c,
         100,
         {"AlignedTextOut (6,8,16,18) x 16 F5EBE14E 1", "AlignedTextOut (5,7,15,17) x 16 0A141EC8 1"}},
        {"line height 10: no shadow", &font10, c, 100, {"AlignedTextOut (5,7,15,17) x 16 0A141EC8 1"}},
        {"shadow alpha 0: no shadow", &font11, c, 0, {"AlignedTextOut (5,7,15,17) x 16 0A141EC8 1"}},
        {"shadow alpha scales to 0",
         &font11,
         MColor(1, 1, 1, 1),
         100,
         {"AlignedTextOut (5,7,15,17) x 16 01010101 1"}},
        {"transparent colour: nothing", &font11, MColor(10, 20, 30, 0), 255, {}},
    };
    for (const Case& k : cases) {
        // A new recorder per case, so the log holds only that case's calls.
        Recorder inner;
        // Origin (5,7) moves the text rectangle (0,0,10,10) to (5,7,15,17).
        MDrawer sub(&inner, MRect(5, 7, 50, 50));
        sub.SetTextShadowAlpha(k.shadowAlpha);
        sub.AlignedTextOut(k.font, MString("x"), 16, k.colour, MRect(0, 0, 10, 10));
        EXPECT_EQ(inner.log, k.expected) << k.name;
    }
}

TEST(MDrawer, TextLandsWhereRectanglesLand)
{
    Recorder inner;
    MDrawer sub(&inner, MRect(10, 20, 29, 49));
    MFont font;
    test::OpenBoxFont(font, 10);
    // Both calls get the same rectangle, so each must log (11,22,13,24).
    sub.AlignedTextOut(&font, MString("t"), 0, Colour, MRect(1, 2, 3, 4));
    sub.Rectangle(MRect(1, 2, 3, 4), Colour, MColorOp::Copy);
    ASSERT_EQ(inner.log.size(), 2u);
    // The 13 characters right after the call name are the logged rectangle.
    EXPECT_EQ(inner.log[0].substr(std::string("AlignedTextOut ").size(), 13), "(11,22,13,24)");
    EXPECT_EQ(inner.log[1], "Rectangle (11,22,13,24) 0A141EC8 3");
}

TEST(MDrawer, FittingImagesIntoATarget)
{
    struct Case {
        const char* name;
        MRect target, image;
        int32_t placement;
        bool drawn;
        MRect destination;
        bool scaled;
    };
    // Placement bits as the cases show: 1 left, 2 right, 8 top, 16 bottom, 4 full width, 32 full
    // height, and 0 centres. A 64 x 32 image scaled to 20 wide is 10 high, centred at (20 - 10) /
    // 2 = 5, giving rows 5 to 14. The image's own position is ignored: at (3,3) it still lands at
    // (0,0). One-pixel and empty inputs return false.
    const Case cases[] = {
        {"64 x 32 into 20 x 20, centred", MRect(0, 0, 19, 19), MRect(0, 0, 63, 31), 0, true,
         MRect(0, 5, 19, 14), true},
        {"own size, centred", MRect(0, 0, 19, 19), MRect(0, 0, 9, 9), 0, true, MRect(5, 5, 14, 14), false},
        {"left and top", MRect(0, 0, 19, 19), MRect(3, 3, 12, 12), 1 | 8, true, MRect(0, 0, 9, 9), false},
        {"right and bottom", MRect(0, 0, 19, 19), MRect(0, 0, 9, 9), 2 | 16, true, MRect(10, 10, 19, 19),
         false},
        {"full width and height", MRect(0, 0, 19, 19), MRect(0, 0, 9, 9), 4 | 32, true, MRect(0, 0, 19, 19),
         true},
        {"shrunk by height", MRect(0, 0, 19, 9), MRect(0, 0, 9, 19), 0, true, MRect(8, 0, 12, 9), true},
        {"image one pixel wide", MRect(0, 0, 19, 19), MRect(0, 0, 0, 9), 0, false, MRect(), false},
        {"target one pixel high", MRect(0, 0, 19, 0), MRect(0, 0, 9, 9), 0, false, MRect(), false},
        {"100 x 50 into 40 x 40: 40 x 20 at top + 10", MRect(0, 0, 40, 40), MRect(0, 0, 100, 50), 0, true,
         MRect(0, 10, 40, 30), true},
        {"full width and height of a larger image", MRect(0, 0, 40, 40), MRect(0, 0, 100, 50), 4 | 32, true,
         MRect(0, 0, 40, 40), true},
        {"empty image", MRect(0, 0, 19, 19), MRect(0, 0, -1, -1), 0, false, MRect(), false},
        {"empty target", MRect(5, 5, 4, 4), MRect(0, 0, 9, 9), 0, false, MRect(), false},
    };
    for (const Case& c : cases) {
        MRect destination;
        bool scaled = false;
        // Destination and scaled are checked only when the image is drawn.
        EXPECT_EQ(MDrawer::FitImage(c.target, c.image, c.placement, destination, scaled), c.drawn) << c.name;
        if (!c.drawn)
            continue;
        EXPECT_EQ(destination, c.destination) << c.name << ": " << Text(destination);
        EXPECT_EQ(scaled, c.scaled) << c.name;
    }
}

TEST(MDrawer, FittedImagesGoThroughTheSecondFormsOrTheStretch)
{
    Recorder inner;
    MBitmap bitmap(10, 10);
    // A 10 x 10 bitmap in 20 x 20 keeps its size and is logged as a BitBlt centred at (5,5) from
    // source (0,0).
    inner.PaintBitmapInRect(MRect(0, 0, 19, 19), &bitmap, 0, 200, MColorOp::Copy);
    // A 10 x 10 bitmap in a 5 x 5 target is logged as a StretchBlt of the whole source (0,0,9,9).
    inner.PaintBitmapInRect(MRect(0, 0, 4, 4), &bitmap, 0, 200, MColorOp::Copy);
    MAlphaMask mask;
    mask.SetSize(10, 10);
    // The 4 x 4 source area (2,2,5,5) is placed left and top, giving AlphaMask (0,0,3,3) read from
    // (2,2), logged with operation 1.
    inner.PaintAlphaMaskInRect(MRect(0, 0, 19, 19), &mask, MRect(2, 2, 5, 5), 1 | 8, Colour);
    EXPECT_EQ(
        inner.log,
        (std::vector<std::string> {"BitBlt (5,5,14,14) (0,0) 200 3", "StretchBlt (0,0,4,4) (0,0,9,9) 200 3",
                                   "AlphaMask (0,0,3,3) (2,2) 0A141EC8 1"}));
}

TEST(MDrawer, PlacingABlockByAlignmentBits)
{
    struct Case {
        const char* name;
        MPoint size;
        MRect rect;
        uint8_t alignment;
        MRect placed;
    };
    // Bits: 1 left, 2 right, 4 top, 8 bottom, 0 centre. Left or top keep the rectangle's whole
    // span on that axis. Only centre, right and bottom place the block's size. Centring 10 in a
    // width of 99 gives (99 - 10) / 2 = 44. A 10-wide block in width 5 gives (5 - 10) / 2 = -2.
    const Case cases[] = {
        {"left, top keeps the rectangle", MPoint(10, 6), MRect(0, 0, 99, 49), 5, MRect(0, 0, 99, 49)},
        {"centred", MPoint(10, 6), MRect(0, 0, 99, 49), 0, MRect(45, 22, 54, 27)},
        {"centred in 99 truncates", MPoint(10, 4), MRect(0, 0, 98, 9), 0, MRect(44, 3, 53, 6)},
        {"centred in an offset rectangle", MPoint(10, 4), MRect(10, 20, 29, 29), 0, MRect(15, 23, 24, 26)},
        {"right, bottom", MPoint(10, 6), MRect(0, 0, 99, 49), 10, MRect(90, 44, 99, 49)},
        {"centre, top", MPoint(10, 6), MRect(0, 0, 99, 49), 4, MRect(45, 0, 54, 49)},
        {"left, bottom", MPoint(10, 6), MRect(0, 0, 99, 49), 9, MRect(0, 44, 99, 49)},
        {"yyy acts as left, centre", MPoint(10, 6), MRect(0, 0, 99, 49), 3, MRect(0, 22, 99, 27)},
        {"xxx acts as left, top", MPoint(10, 6), MRect(0, 0, 99, 49), 7, MRect(0, 0, 99, 49)},
        {"both vertical bits act as top", MPoint(10, 6), MRect(0, 0, 99, 49), 2 | 12, MRect(90, 0, 99, 49)},
        {"wider block centres towards zero", MPoint(10, 4), MRect(0, 0, 4, 3), 0, MRect(-2, 0, 7, 3)},
    };
    // The message prints the actual result to compare with the expected rectangle.
    for (const Case& c : cases)
        EXPECT_EQ(MDrawer::PlaceInRect(c.size, c.rect, c.alignment), c.placed)
            << c.name << ": " << Text(MDrawer::PlaceInRect(c.size, c.rect, c.alignment));
}
