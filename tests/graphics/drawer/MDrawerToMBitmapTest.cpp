/*
 * Tests the drawer that paints onto an in-memory bitmap. Each test builds a Target: a 16x12 bitmap
 * filled with a half-transparent background, its change mark cleared and the drawer bound to it.
 * The test then draws and reads pixels back. Expected pixels come from arithmetic in the test,
 * from calling the kernels directly on a second bitmap with the same clip, or from the background
 * left outside the shape. The change mark is checked alongside, since only the direct region fill
 * is expected to set it. The last tests cover palette bitmaps, the debug assertion before
 * SetTarget and the boundary that swallows exceptions.
 */
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawingBoundary.h"
#include "graphics/kernels/MCircleKernel.h"
#include "graphics/kernels/MFillCircleKernel.h"
#include "graphics/kernels/MFillRoundRectangleKernel.h"
#include "graphics/kernels/MRoundRectangleKernel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

// Compares colours as strings, so a failed expectation prints all four channels readably.
std::string Show(MColor c) { return c.ToString().ToUTF8(); }

// Alpha 160 makes blending visible: a blended pixel keeps this alpha, while a copied one takes the
// drawn colour's alpha.
const MColor Background(40, 80, 120, 160);

// Fixture shared by the drawer tests: a fresh bitmap and drawer per case, so one case's drawing
// cannot hide or fake another's.
struct Target {
    MBitmap bitmap {16, 12};
    MDrawerToMBitmap drawer;
    Target()
    {
        bitmap.Fill(Background);
        // Cleared after the fill so that IsChanged later reflects only the drawing under test.
        bitmap.SetChanged(0);
        drawer.SetTarget(&bitmap);
    }
    MColor At(int x, int y) const { return bitmap.GetPixel(x, y); }
    // True when every one of the 16x12 pixels still equals the background.
    bool Untouched() const
    {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                if (!(At(x, y) == Background))
                    return false;
        return true;
    }
};

} // namespace

TEST(MDrawerToMBitmap, OperationsOutsideOneToSixteenLeaveTheBitmapUntouched)
{
    using Primitive = std::function<void(MDrawerToMBitmap&, MColorOp)>;
    // Opaque and unlike the background, so any op that did draw would show in Untouched.
    const MColor c(1, 2, 3, 255);
    const std::pair<const char*, Primitive> primitives[] = {
        {"Rectangle", [&](MDrawerToMBitmap& d, MColorOp op) { d.Rectangle(MRect(0, 0, 15, 11), c, op); }},
        {"FillRectangle",
         [&](MDrawerToMBitmap& d, MColorOp op) { d.FillRectangle(MRect(0, 0, 15, 11), c, op); }},
        {"FillRectangleGradient",
         [&](MDrawerToMBitmap& d, MColorOp op) {
             // Gradient direction 1 here; the direction does not matter, since nothing may be
             // drawn.
             d.FillRectangleGradient(MRect(0, 0, 15, 11), c, c, 1, op);
         }},
        {"FillHorizontalLine",
         [&](MDrawerToMBitmap& d, MColorOp op) { d.FillHorizontalLine(0, 3, 15, c, op); }},
        {"RoundRectangle",
         [&](MDrawerToMBitmap& d, MColorOp op) { d.RoundRectangle(MRect(0, 0, 15, 11), 4, c, op); }},
        {"FillRoundRectangle",
         [&](MDrawerToMBitmap& d, MColorOp op) { d.FillRoundRectangle(MRect(0, 0, 15, 11), 4, c, op); }},
        {"Circle", [&](MDrawerToMBitmap& d, MColorOp op) { d.Circle(MPoint(7, 5), 4, c, op); }},
        {"FillCircle", [&](MDrawerToMBitmap& d, MColorOp op) { d.FillCircle(MPoint(7, 5), 4, c, op); }},
    };
    for (const auto& [name, draw] : primitives)
        for (int op : {0, 17, -1, INT_MAX}) {
            Target t;
            draw(t.drawer, MColorOp(op));
            EXPECT_TRUE(t.Untouched()) << name << " op " << op;
            // A rejected op must not set the change mark either.
            EXPECT_FALSE(t.bitmap.IsChanged()) << name << " op " << op;
        }
}

TEST(MDrawerToMBitmap, FillRectangleTakesTheRegionFillForOpaqueColours)
{
    // One fill per case; changedMark says whether the call took the path that marks the bitmap
    // changed.
    struct Case {
        const char* name;
        MColorOp op;
        MColor colour;
        MColor expected;
        bool changedMark;
    };
    const MColor white(255, 255, 255, 255);
    const Case cases[] = {
        {"Alphablend at 255 stores the exact colour", MColorOp::Alphablend, white, white, true},
        {"Alphablend at 254 blends in the kernel", MColorOp::Alphablend, MColor(255, 255, 255, 254),
         MColor(253, 253, 253, 160), false},
        {"Copy stores all four bytes", MColorOp::Copy, MColor(9, 8, 7, 6), MColor(9, 8, 7, 6), true},
        {"Add goes through the kernel", MColorOp::Add, MColor(1, 1, 1, 255), MColor(41, 81, 121, 160), false},
    };
    for (const Case& c : cases) {
        Target t;
        // The rectangle is inclusive, covering x 2..4 and y 3..5: (3,4) lies inside, (5,4) one
        // column past the right edge.
        t.drawer.FillRectangle(MRect(2, 3, 4, 5), c.colour, c.op);
        EXPECT_EQ(Show(t.At(3, 4)), Show(c.expected)) << c.name;
        EXPECT_EQ(Show(t.At(5, 4)), Show(Background)) << c.name;
        EXPECT_EQ(t.bitmap.IsChanged(), c.changedMark) << c.name << ": only the region fill marks the change";
    }
}

TEST(MDrawerToMBitmap, RectangleAlwaysDrawsThroughItsKernel)
{
    Target t;
    // The system-shapes flag is on, yet the result must still equal the kernel's blend.
    t.drawer.SetUseGDIShapes(true);
    t.drawer.Rectangle(MRect(1, 1, 3, 3), MColor(255, 255, 255, 240), MColorOp::Alphablend);
    // (255 * 240 + 40 * 15) >> 8
    EXPECT_EQ(t.At(1, 1).r, (255 * 240 + 40 * 15) >> 8);
    // (2,2) is inside the outline, so only the border is drawn.
    EXPECT_EQ(Show(t.At(2, 2)), Show(Background));
    EXPECT_FALSE(t.bitmap.IsChanged());
}

TEST(MDrawerToMBitmap, RoundShapesAlwaysDrawThroughTheirKernels)
{
    // Copy and opaque colours would take the system's shapes where there is
    // one; here every call reaches the kernel, with the clip of the target.
    using Primitive = std::function<void(MDrawerToMBitmap&, MColor, MColorOp)>;
    using Kernel = std::function<void(MBitmap&, MColor, MColorOp)>;
    // Each row pairs a drawer call with the same kernel call on a plain bitmap, so the two buffers
    // can be compared byte for byte.
    const std::tuple<const char*, Primitive, Kernel> shapes[] = {
        {"RoundRectangle",
         [](MDrawerToMBitmap& d, MColor c, MColorOp op) { d.RoundRectangle(MRect(1, 2, 14, 11), 4, c, op); },
         [](MBitmap& b, MColor c, MColorOp op) {
             MColorOpKernel::RoundRectangle(op, b, MRect(1, 2, 14, 11), 4, c);
         }},
        {"FillRoundRectangle",
         [](MDrawerToMBitmap& d, MColor c, MColorOp op) {
             d.FillRoundRectangle(MRect(1, 2, 14, 11), 4, c, op);
         },
         [](MBitmap& b, MColor c, MColorOp op) {
             MColorOpKernel::FillRoundRectangle(op, b, MRect(1, 2, 14, 11), 4, c);
         }},
        {"Circle", [](MDrawerToMBitmap& d, MColor c, MColorOp op) { d.Circle(MPoint(7, 6), 5, c, op); },
         [](MBitmap& b, MColor c, MColorOp op) { MColorOpKernel::Circle(op, b, MPoint(7, 6), 5, c); }},
        {"FillCircle",
         [](MDrawerToMBitmap& d, MColor c, MColorOp op) { d.FillCircle(MPoint(7, 6), 5, c, op); },
         [](MBitmap& b, MColor c, MColorOp op) { MColorOpKernel::FillCircle(op, b, MPoint(7, 6), 5, c); }},
    };
    // The three colour/op pairs are opaque Copy, translucent Alphablend and Add, so each kernel
    // branch is reached.
    for (const auto& [name, primitive, kernel] : shapes)
        for (const auto& [colour, op] : {std::pair(MColor(250, 10, 20, 255), MColorOp::Copy),
                                         std::pair(MColor(250, 10, 20, 240), MColorOp::Alphablend),
                                         std::pair(MColor(250, 10, 20, 90), MColorOp::Add)}) {
            Target t;
            t.drawer.SetUseGDIShapes(true);
            // The clip cuts every shape, so the comparison also proves the drawer passes its clip
            // to the kernel.
            t.drawer.SetClipRect(MRect(0, 0, 9, 8));
            primitive(t.drawer, colour, op);
            MBitmap expected(16, 12);
            expected.Fill(Background);
            expected.SetClipRect(MRect(0, 0, 9, 8));
            kernel(expected, colour, op);
            // Compares the whole pixel buffer, 16 * 12 * 4 = 768 bytes.
            EXPECT_EQ(std::memcmp(t.bitmap.GetData(), expected.GetData(), 16 * 12 * 4), 0)
                << name << " op " << int(op);
            // Guards against both sides drawing nothing, which memcmp alone would accept.
            EXPECT_FALSE(t.Untouched()) << name;
            EXPECT_FALSE(t.bitmap.IsChanged()) << name;
        }
}

TEST(MDrawerToMBitmap, GradientRowsAndDirections)
{
    const MColor black(0, 0, 0, 255), white(255, 255, 255, 255);
    Target t;
    t.drawer.FillRectangleGradient(MRect(0, 0, 3, 2), black, white, 0, MColorOp::Copy);
    // The expected values fit a weight w per row with channel (255 * w) >> 8. Row 0 has w = 0,
    // giving 0. The alpha 254 is (255 * 255) >> 8.
    EXPECT_EQ(Show(t.At(0, 0)), Show(MColor(0, 0, 0, 254)));
    // Row 1 of rows 0..2 has w = 1 * 255 / 2 = 127, giving (255 * 127) >> 8 = 126. Column 3 is the
    // rectangle's inclusive right edge.
    EXPECT_EQ(Show(t.At(3, 1)), Show(MColor(126, 126, 126, 254)));
    EXPECT_EQ(Show(t.At(2, 2)), Show(MColor(254, 254, 254, 254)));
    // Column 4 lies just right of the rectangle.
    EXPECT_EQ(Show(t.At(4, 1)), Show(Background));

    // Only direction 1 runs left to right; directions 0 and 2 both run top to bottom.
    for (int direction : {0, 2, 1}) {
        Target g;
        g.drawer.FillRectangleGradient(MRect(0, 0, 10, 10), black, white, direction, MColorOp::Copy);
        const bool horizontal = direction == 1;
        EXPECT_EQ(g.At(10, 0).r, horizontal ? 254 : 0) << "direction " << direction;
        EXPECT_EQ(g.At(0, 10).r, horizontal ? 0 : 254) << "direction " << direction;
    }
    // Only the rows inside the clip are filled; the first keeps its own weight.
    Target clipped;
    // The clip begins at row 5, so rows 0..4 of the gradient fall outside it.
    clipped.drawer.SetClipRect(MRect(0, 5, 15, 11));
    clipped.drawer.FillRectangleGradient(MRect(0, 0, 0, 10), black, white, 0, MColorOp::Copy);
    EXPECT_EQ(Show(clipped.At(0, 4)), Show(Background));
    // Row 5 of rows 0..10 takes w = 5 * 255 / 10 = 127, the same as unclipped.
    EXPECT_EQ(clipped.At(0, 5).r, MColor(0, 0, 0, 255).Mix(white, uint8_t(5 * 255 / 10)).r);
    // An empty rectangle draws nothing, a huge one stays within the bitmap.
    Target empty;
    // Left 5 is past right 4, so the rectangle is empty.
    empty.drawer.FillRectangleGradient(MRect(5, 5, 4, 9), black, white, 0, MColorOp::Copy);
    EXPECT_TRUE(empty.Untouched());
    Target huge;
    // The rectangle is clipped to the bitmap; its weights still come from the full int range.
    huge.drawer.FillRectangleGradient(MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), black, white, 1,
                                      MColorOp::Copy);
    // (255 * 127) >> 8 = 126.
    EXPECT_EQ(huge.At(15, 11).r, (255 * 127) >> 8) << "weight 127 in the middle of the int range";
}

TEST(MDrawerToMBitmap, PixelsSizeClipAndSubDrawers)
{
    Target t;
    EXPECT_EQ(t.drawer.GetWidth(), 16);
    EXPECT_EQ(t.drawer.GetHeight(), 12);
    // The clip is clamped to the bitmap's inclusive bounds 0..15 by 0..11: (-5,2,100,9) becomes
    // (0,2,15,9).
    t.drawer.SetClipRect(MRect(-5, 2, 100, 9));
    EXPECT_EQ(t.drawer.GetClipRect(), MRect(0, 2, 15, 9));
    // Row 2 is inside the clip, row 1 is outside it.
    t.drawer.SetPixel(MPoint(3, 2), MColor(1, 2, 3, 4));
    t.drawer.SetPixel(MPoint(3, 1), MColor(1, 2, 3, 4));
    EXPECT_EQ(Show(t.At(3, 2)), Show(MColor(1, 2, 3, 4))) << "stored as it is, no blending";
    EXPECT_EQ(Show(t.At(3, 1)), Show(Background)) << "outside the clip";

    Target s;
    // A sub-drawer whose origin is (10,2) of the parent, so its (0,0) is the parent's (10,2).
    MDrawer sub(&s.drawer, MRect(10, 2, 12, 4));
    sub.FillRectangle(MRect(0, 0, 0, 0), MColor(5, 5, 5, 255), MColorOp::Copy);
    EXPECT_EQ(Show(s.At(10, 2)), Show(MColor(5, 5, 5, 255)));
    // The parent clip (0,0,15,11) shifted by the origin (10,2) gives (-10,-2,5,9) in the
    // sub-drawer's coordinates.
    EXPECT_EQ(sub.GetClipRect(), MRect(-10, -2, 5, 9));

    MBitmap empty;
    // A bitmap with no size cannot be prepared; the sized 16x12 one can.
    EXPECT_FALSE(MDrawerToMBitmap::PrepareBitmap(&empty));
    EXPECT_TRUE(MDrawerToMBitmap::PrepareBitmap(&t.bitmap));
    EXPECT_FALSE(t.drawer.IsPolyLineOpen());
}

#ifndef NDEBUG
// Runs only in debug builds, where the assertion is compiled in; the death message must mention
// SetTarget.
TEST(MDrawerToMBitmapDeathTest, DrawingBeforeSetTargetAsserts)
{
    MDrawerToMBitmap drawer;
    EXPECT_DEATH(drawer.FillRectangle(MRect(0, 0, 1, 1), MColor(), MColorOp::Copy), "SetTarget");
}
#endif

TEST(MDrawerToMBitmap, PaletteTargetsBecomeTrueColourBeforeTheKernelsDraw)
{
    MColor palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = MColor(uint8_t(i), 0, 0, 255);
    MBitmap bitmap;
    // A 40x30 palette bitmap whose index i maps to red i.
    bitmap.SetSizeWithPalette(MPoint(40, 30), palette);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&bitmap);
    // Adding opaque black leaves each pixel as the conversion to true colour produced it.
    drawer.FillRectangle(MRect(0, 0, 39, 29), MColor(0, 0, 0, 255), MColorOp::Add);
    // The target is no longer in palette mode once the kernel has drawn.
    EXPECT_FALSE(bitmap.IsPaletteMode());
    EXPECT_EQ(Show(bitmap.GetPixel(39, 29)), Show(MColor(0, 0, 0, 255)));
}

// Each body runs and the boundary returns normally, whether the body throws an MException, a
// standard exception or nothing.
TEST(MDrawerToMBitmap, TheDrawingBoundaryDropsEveryException)
{
    int reached = 0;
    MDrawingBoundary("test", [&] {
        ++reached;
        throw MException(MString("GDI operation error."), 0x300);
    });
    MDrawingBoundary("test", [&] {
        ++reached;
        throw std::runtime_error("other");
    });
    MDrawingBoundary("test", [&] { ++reached; });
    // All three bodies ran, so no throw escaped to skip a later call.
    EXPECT_EQ(reached, 3);
}
