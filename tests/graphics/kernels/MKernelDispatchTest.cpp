/*
 * Checks the four drawing-kernel families that take a runtime MColorOp: Rectangle, FillRectangle,
 * HorizontalSpan and VerticalSpan. The families table wraps each one behind a single signature.
 * That lets the first two tests loop over every family, every operation value and a list of
 * awkward geometries. They check that nothing outside the drawable area changes and that
 * operations out of range draw nothing. The later tests each fix one behaviour: FillRectangle
 * applies each operation as MColorOpFunctor does at full coverage, an Add outline touches border
 * pixels once, and the overloads without a colour draw into an MAlphaMask within its clip.
 */
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/color/MColorOpFunctor.h"
#include "graphics/color/MPixelFunctors.h"
#include "graphics/kernels/MFillRectangleKernel.h"
#include "graphics/kernels/MHorizontalSpanKernel.h"
#include "graphics/kernels/MRectangleKernel.h"
#include "graphics/kernels/MVerticalSpanKernel.h"
#include "tests/graphics/kernels/GuardBand.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

namespace {

using Family = std::function<void(MColorOp, MBitmap&, const MRect&, MColor)>;

// Pairs a family with the label printed when one of its cases fails.
struct NamedFamily {
    const char* name;
    Family draw;
};

const NamedFamily families[] = {
    {"Rectangle",
     [](MColorOp op, MBitmap& t, const MRect& r, MColor c) { MColorOpKernel::Rectangle(op, t, r, c); }},
    {"FillRectangle",
     [](MColorOp op, MBitmap& t, const MRect& r, MColor c) { MColorOpKernel::FillRectangle(op, t, r, c); }},
    {"HorizontalSpan",
     [](MColorOp op, MBitmap& t, const MRect& r, MColor c) {
         // The span families read only part of the rectangle: this one draws row y1 from x1 to x2
         // and ignores y2, and the vertical one below draws column x1 from y1 to y2 and ignores
         // x2.
         MColorOpKernel::HorizontalSpan(op, t, r.x1, r.y1, r.x2, c);
     }},
    {"VerticalSpan",
     [](MColorOp op, MBitmap& t, const MRect& r, MColor c) {
         MColorOpKernel::VerticalSpan(op, t, r.x1, r.y1, r.y2, c);
     }},
};

} // namespace

TEST(KernelDispatch, GuardBandStaysUntouchedForEveryFamilyAndOperation)
{
    // Covers an exact fit, overhang on every side, reversed corners and a single pixel. It also
    // covers strips along the right and bottom edges, both orders of the int limits, lines over
    // the full int range, a rectangle wholly outside and a default MRect.
    const MRect geometry[] = {
        MRect(0, 0, 63, 63),
        MRect(-10, -10, 80, 80),
        MRect(50, 50, 10, 10),
        MRect(7, 7, 7, 7),
        MRect(56, 0, 60, 63),
        MRect(0, 56, 63, 60),
        MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
        MRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN),
        MRect(INT_MIN, 20, INT_MAX, 20),
        MRect(20, INT_MIN, 20, INT_MAX),
        MRect(1000, 1000, 2000, 2000),
        MRect(),
    };
    const MColor colour(200, 100, 50, 180);
    for (const NamedFamily& family : families)
        for (int op = 1; op <= 16; ++op)
            for (const MRect& r : geometry) {
                // A fresh guarded target for each case, so a stray write in one case cannot cause
                // or hide a failure in the next.
                MBitmap target = test::GuardedTarget();
                family.draw(MColorOp(op), target, r, colour);
                EXPECT_EQ(test::CountBorderChanges(target), 0)
                    << family.name << " op " << op << " (" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", "
                    << r.y2 << ")";
                // IsChanged must still be false after drawing, so the kernels themselves never set
                // the changed mark.
                EXPECT_FALSE(target.IsChanged()) << family.name << ": kernels leave the changed mark";
            }
}

// Values 0 and 17 sit just outside the accepted range 1 to 16; -1, INT_MIN and INT_MAX check that
// no far value lands inside it either.
TEST(KernelDispatch, OperationsOutsideOneToSixteenDrawNothing)
{
    for (const NamedFamily& family : families)
        for (int op : {0, 17, -1, INT_MIN, INT_MAX}) {
            MBitmap target = test::GuardedTarget();
            const MBitmap before(target);
            family.draw(MColorOp(op), target, MRect(0, 0, 63, 63), MColor(1, 2, 3, 255));
            // Compares the whole buffer byte for byte; the length assumes a 64 by 64 target of
            // four bytes per pixel.
            EXPECT_EQ(std::memcmp(target.GetData(), before.GetData(), 64 * 64 * 4), 0)
                << family.name << " op " << op;
        }
}

TEST(KernelDispatch, EachMemberUsesItsOwnOperation)
{
    // The same pixel and colour through every member: the result must be the
    // operation's own rule.
    const MColor pixel(90, 160, 30, 200), colour(40, 210, 120, 150);
    for (int op = 1; op <= 16; ++op) {
        MBitmap target(4, 4);
        target.Fill(pixel);
        // Only pixel (1, 1) is filled; pixel (0, 0) is checked below to keep its original value.
        MColorOpKernel::FillRectangle(MColorOp(op), target, MRect(1, 1, 1, 1), colour);
        MBitmap reference(1, 1);
        reference.Fill(pixel);
        switch (op) {
// Each RULE expands to the case for one enumerator and applies that operation's functor to the
// one-pixel reference at coverage 255. An op value with no matching case leaves the reference as
// the plain pixel.
#define RULE(name)                                                                                           \
    case int(MColorOp::name):                                                                                \
        MColorOpFunctor<MColorOp::name>(colour).ApplyCoverage(reference, 0, 0, 255);                         \
        break;
            RULE(Alphablend)
            RULE(Modulate)
            RULE(Copy)
            RULE(Overlay) RULE(Color) RULE(Invert) RULE(Add) RULE(Subtract) RULE(Lighten) RULE(Darken)
                RULE(Difference) RULE(IncContrast) RULE(DecContrast) RULE(LightenByContrast)
                    RULE(DarkenByContrast) RULE(AddAndOverflow)
#undef RULE
        }
        const MColor expected = reference.GetPixel(0, 0);
        EXPECT_TRUE(target.GetPixel(1, 1) == expected) << "op " << op;
        EXPECT_TRUE(target.GetPixel(0, 0) == pixel) << "op " << op;
    }
}

// A 3 by 3 Add outline raises its eight border pixels by one, from (10, 20, 30) to (11, 21, 31).
// It leaves the centre (11, 11) and the ring around the rectangle alone, so no border pixel is
// handed over twice.
TEST(KernelDispatch, AddOutlineChangesEachBorderPixelOnce)
{
    MBitmap target(20, 20);
    target.Fill(MColor(10, 20, 30, 255));
    MColorOpKernel::Rectangle(MColorOp::Add, target, MRect(10, 10, 12, 12), MColor(1, 1, 1, 255));
    for (int y = 9; y <= 13; ++y)
        for (int x = 9; x <= 13; ++x) {
            const bool border = MRect(10, 10, 12, 12).Contains(x, y) && !(x == 11 && y == 11);
            const MColor expected = border ? MColor(11, 21, 31, 255) : MColor(10, 20, 30, 255);
            EXPECT_TRUE(target.GetPixel(x, y) == expected) << x << ", " << y;
        }
    // A one-row rectangle hands its row over twice.
    MColorOpKernel::Rectangle(MColorOp::Add, target, MRect(2, 2, 4, 2), MColor(1, 1, 1, 255));
    // Row 2 is both the top and the bottom edge, so (3, 2) gets +1 twice: (10, 20, 30) becomes
    // (12, 22, 32).
    EXPECT_TRUE(target.GetPixel(3, 2) == MColor(12, 22, 32, 255));
}

// The mask clip is x 1 to 4, y 0 to 2. The fill (0, 1)-(5, 3) keeps columns 1 to 4 of rows 1 and
// 2. The outline (0, 0)-(2, 1) adds only (1, 0) and (2, 0), because its bottom row is already full
// and a two-row outline has no sides. Row 3 and columns 0 and 5 stay 0.
TEST(KernelDispatch, FamiliesDrawIntoMasksThroughTheMaskFunctor)
{
    MAlphaMask mask;
    mask.SetSize(6, 4);
    mask.SetClipRect(MRect(1, 0, 4, 2));
    MColorOpKernel::FillRectangle(mask, MRect(0, 1, 5, 3), MAlphaMaskFunctor(0));
    MColorOpKernel::Rectangle(mask, MRect(0, 0, 2, 1), MAlphaMaskFunctor(0));
    const int expected[4][6] = {
        {0, 255, 255, 0, 0, 0},
        {0, 255, 255, 255, 255, 0},
        {0, 255, 255, 255, 255, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(mask.GetAt(x, y), expected[y][x]) << x << ", " << y;
}
