/*
 * Tests the pixels MDrawerToMBitmap's blit primitives write into a real MBitmap. Each test sets a
 * target bitmap with SetTarget and draws from the 6 x 6 Source bitmap, a 4 x 4 alpha mask, a box
 * font or an empty bitmap. It then compares pixels one by one or as raw bytes with SamePixels. The
 * tests check which MColorOp values draw at all, how Copy and Alphablend treat alpha, that empty
 * sources draw nothing, and where PatBlt tiles start under a clip.
 */
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFont.h"
#include "tests/graphics/font/FontTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

namespace {

// Every pixel differs: red is 40x + 1, green is 40y + 1, and alpha is 50x, so column 0 has alpha 0
// and column 5 has 250.
MBitmap Source()
{
    MBitmap s(6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            *s.GetPixelAddress(x, y) = MColor(uint8_t(40 * x + 1), uint8_t(40 * y + 1), 99, uint8_t(50 * x));
    return s;
}

// Equal only if both sizes match and every byte of the 4-byte pixels is the same.
bool SamePixels(const MBitmap& a, const MBitmap& b)
{
    return a.GetSize() == b.GetSize()
        && std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 4) == 0;
}

using Primitive = std::function<void(MDrawerToMBitmap&, MBitmap*, MColorOp)>;

// The name is printed with failures to show which primitive broke.
struct NamedPrimitive {
    const char* name;
    Primitive draw;
};

} // namespace

TEST(DrawerBlits, OperationsOutsideOneToSixteenDrawNothing)
{
    MFont font;
    test::OpenBoxFont(font, 10);
    MAlphaMask mask;
    mask.SetSize(4, 4);
    // Mask values 0, 16, …, 240, so each of the 16 mask pixels differs.
    for (int i = 0; i < 16; ++i)
        mask.SetAt(i % 4, i / 4, uint8_t(16 * i));
    const NamedPrimitive primitives[] = {
        {"PatBlt",
         [](MDrawerToMBitmap& d, MBitmap* s, MColorOp op) {
             d.PatBlt(MRect(0, 0, 9, 9), s, MRect(0, 0, 2, 2), 255, op);
         }},
        {"BitBlt",
         [](MDrawerToMBitmap& d, MBitmap* s, MColorOp op) {
             d.BitBlt(MRect(0, 0, 9, 9), s, MPoint(0, 0), 255, op);
         }},
        {"AlphaMask",
         [&mask](MDrawerToMBitmap& d, MBitmap*, MColorOp op) {
             d.AlphaMask(MRect(0, 0, 9, 9), &mask, MPoint(0, 0), MColor(9, 9, 9, 255), op);
         }},
        {"StretchBlt",
         [](MDrawerToMBitmap& d, MBitmap* s, MColorOp op) {
             d.StretchBlt(MRect(0, 0, 9, 9), s, MRect(0, 0, 5, 5), 255, op);
         }},
        {"StretchBltH",
         [](MDrawerToMBitmap& d, MBitmap* s, MColorOp op) {
             d.StretchBltH(MRect(0, 0, 9, 9), s, MRect(0, 0, 5, 5), 255, op);
         }},
        {"StretchBltV",
         [](MDrawerToMBitmap& d, MBitmap* s, MColorOp op) {
             d.StretchBltV(MRect(0, 0, 9, 9), s, MRect(0, 0, 5, 5), 255, op);
         }},
        {"AlignedTextOut",
         [&font](MDrawerToMBitmap& d, MBitmap*, MColorOp op) {
             d.AlignedTextOut(&font, MRect(0, 0, 9, 9), MString("ab"), 0, MColor(9, 9, 9, 255), op);
         }},
    };
    MBitmap source = Source();
    for (const NamedPrimitive& p : primitives) {
        // Out-of-range values, including INT_MIN, must leave the target equal to a new bitmap of
        // the same size.
        for (int op : {0, 17, -1, INT_MIN}) {
            MBitmap target(10, 10), before(10, 10);
            MDrawerToMBitmap drawer;
            drawer.SetTarget(&target);
            p.draw(drawer, &source, MColorOp(op));
            EXPECT_TRUE(SamePixels(target, before)) << p.name << " op " << op;
        }
        // Every operation 1 to 16 draws something there.
        for (int op = 1; op <= 16; ++op) {
            MBitmap target(10, 10);
            // A half-transparent fill leaves each valid operation something to change.
            target.Fill(MColor(100, 150, 200, 128));
            const MBitmap before(target);
            MDrawerToMBitmap drawer;
            drawer.SetTarget(&target);
            p.draw(drawer, &source, MColorOp(op));
            EXPECT_FALSE(SamePixels(target, before)) << p.name << " op " << op;
        }
    }
}

TEST(DrawerBlits, BitBltCopyIgnoresTheAlphaAndAlphablendAtZeroLowersByOne)
{
    MBitmap source = Source();
    MBitmap copy(6, 6), blend(6, 6);
    blend.Fill(MColor(0, 7, 200, 33));
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&copy);
    // The alpha argument is 0, yet Copy still copies all four bytes.
    drawer.BitBlt(MRect(0, 0, 5, 5), &source, MPoint(0, 0), 0, MColorOp::Copy);
    EXPECT_TRUE(SamePixels(copy, source)) << "four bytes copied, alpha included";
    EXPECT_TRUE(copy.IsChanged());
    drawer.SetTarget(&blend);
    // At alpha 0 each target pixel goes from (0,7,200,33) to (0,6,199,33): green and blue drop by
    // one, a zero red stays 0, and alpha is kept.
    drawer.BitBlt(MRect(0, 0, 5, 5), &source, MPoint(0, 0), 0, MColorOp::Alphablend);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(blend.GetPixel(x, y), MColor(0, 6, 199, 33)) << x << ", " << y;
}

TEST(DrawerBlits, EmptySourcesDrawNothing)
{
    // A default MBitmap has no pixels.
    MBitmap empty;
    MBitmap target(8, 8);
    const MBitmap before(target);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&target);
    for (MColorOp op : {MColorOp::Copy, MColorOp::Alphablend, MColorOp::Add}) {
        drawer.PatBlt(MRect(0, 0, 7, 7), &empty, MRect(0, 0, 0, 0), 255, op);
        drawer.BitBlt(MRect(0, 0, 7, 7), &empty, MPoint(0, 0), 255, op);
        drawer.StretchBlt(MRect(0, 0, 7, 7), &empty, MRect(0, 0, 0, 0), 255, op);
        drawer.StretchBltH(MRect(0, 0, 7, 7), &empty, MRect(0, 0, 0, 0), 255, op);
        drawer.StretchBltV(MRect(0, 0, 7, 7), &empty, MRect(0, 0, 0, 0), 255, op);
    }
    EXPECT_TRUE(SamePixels(target, before));
}

TEST(DrawerBlits, PatBltAnchorsTheTilesAtTheDestinationCorner)
{
    MBitmap source = Source();
    MBitmap target(20, 30);
    // The clip keeps only columns 12 to 19.
    target.SetClipRect(MRect(12, 0, 19, 29));
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&target);
    // The tile (1,1,3,2) is 3 x 2 and starts at the destination corner (10,20). Pixel (16,24) is 6
    // across and 4 down, and 6 mod 3 = 0 and 4 mod 2 = 0, so it reads source (1,1).
    drawer.PatBlt(MRect(10, 20, 16, 24), &source, MRect(1, 1, 3, 2), 255, MColorOp::Copy);
    // Pixel (12, 20) still takes tile column 2, pixel (16, 24) tile (0, 0).
    EXPECT_EQ(target.GetPixel(12, 20), source.GetPixel(3, 1));
    EXPECT_EQ(target.GetPixel(16, 24), source.GetPixel(1, 1));
    // Column 11 lies outside the clip and keeps the new bitmap's colour.
    EXPECT_EQ(target.GetPixel(11, 20), MColor(255, 255, 255, 255));
}
