/*
 * Checks the order and clipping of the pixels that the outline, fill and span kernels hand to a
 * functor. RecordingFunctor logs each visit, and Row(y, x1, x2), Column(x, y1, y2) and Concat
 * build the expected sequences, as the cases use them. Outlines hand over the top row, then the
 * bottom row, then the left and right sides between them, without removing repeats, so thin
 * rectangles repeat pixels. Fills go row by row and draw nothing when reversed; spans order their
 * ends and then clip.
 */
#include "graphics/kernels/MRectangleKernel.h"
#include "graphics/kernels/MFillRectangleKernel.h"
#include "tests/graphics/kernels/RecordingFunctor.h"

#include <gtest/gtest.h>

#include <climits>

using test::Column;
using test::Concat;
using test::RecordingFunctor;
using test::Row;
using test::Visit;

namespace {

struct Case {
    const char* name;
    MRect rect;
    MRect clip;
    std::vector<Visit> expected;
};

// Clip covering every pixel of the 100 by 100 target.
const MRect Whole(0, 0, 99, 99);

} // namespace

TEST(RectangleKernel, OutlineEdgeCasesInOrder)
{
    // Sides run at the column of x1 first and then x2, so the reversed (6, 0, 4, 2) draws rows
    // ordered 4 to 6 but sides at column 6 first. A reversed top and bottom leaves no rows between
    // them, so there are no sides. Count check: (2, 2, 5, 4) gives 4 + 4 + 1 + 1 = 10 pixels, and
    // (0, 0, 9, 4) gives 10 + 10 + 3 + 3 = 26.
    const Case cases[] = {
        {"3 x 3 ring", MRect(10, 10, 12, 12), Whole,
         Concat({Row(10, 10, 12), Row(12, 10, 12), Column(10, 11, 11), Column(12, 11, 11)})},
        {"one row: handed over twice", MRect(5, 7, 9, 7), Whole, Concat({Row(7, 5, 9), Row(7, 5, 9)})},
        {"two rows, no sides", MRect(5, 7, 9, 8), Whole, Concat({Row(7, 5, 9), Row(8, 5, 9)})},
        {"one column: inner pixels twice", MRect(4, 1, 4, 4), Whole,
         Concat({Row(1, 4, 4), Row(4, 4, 4), Column(4, 2, 3), Column(4, 2, 3)})},
        {"single pixel twice", MRect(3, 3, 3, 3), Whole, Concat({Row(3, 3, 3), Row(3, 3, 3)})},
        {"left > right: edges ordered, sides at both columns", MRect(6, 0, 4, 2), Whole,
         Concat({Row(0, 4, 6), Row(2, 4, 6), Column(6, 1, 1), Column(4, 1, 1)})},
        {"top > bottom: two rows only", MRect(1, 5, 3, 2), Whole, Concat({Row(5, 1, 3), Row(2, 1, 3)})},
        {"left side clipped away", MRect(-5, 2, 4, 6), Whole,
         Concat({Row(2, 0, 4), Row(6, 0, 4), Column(4, 3, 5)})},
        {"2, 2, 5, 4: ten pixels once", MRect(2, 2, 5, 4), Whole,
         Concat({Row(2, 2, 5), Row(4, 2, 5), Column(2, 3, 3), Column(5, 3, 3)})},
        {"(0, 0, 9, 4): 26 pixels", MRect(0, 0, 9, 4), Whole,
         Concat({Row(0, 0, 9), Row(4, 0, 9), Column(0, 1, 3), Column(9, 1, 3)})},
        {"empty clip", MRect(0, 0, 9, 4), MRect(), {}},
        {"wholly outside", MRect(200, 200, 300, 300), Whole, {}},
        {"limits of int", MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), MRect(0, 0, 2, 2), {}},
        {"limits of int, clip at the border", MRect(INT_MIN, 0, INT_MAX, INT_MAX), MRect(0, 0, 2, 2),
         Concat({Row(0, 0, 2)})},
    };
    // One target serves every case; its clip is reset before each draw.
    MBitmap target(100, 100);
    for (const Case& c : cases) {
        target.SetClipRect(c.clip);
        RecordingFunctor f;
        MColorOpKernel::Rectangle(target, c.rect, f);
        EXPECT_EQ(f.Log(), c.expected) << c.name;
        // The recorder also flags any visit outside the clip, which no case may make.
        EXPECT_FALSE(f.WentOutsideClip()) << c.name;
    }
}

TEST(RectangleKernel, SpansOrderTheirEndsAndClip)
{
    // For a horizontal span, a and b are the ends and at is the row. For a vertical span, a is the
    // column and at and b are the row ends.
    struct SpanCase {
        const char* name;
        bool horizontal;
        int32_t a, at, b;
        std::vector<Visit> expected;
    };
    // The clip is x 5 to 50, y 2 to 55. Reversed ends 10 and 2 on row 5 are first ordered to 2..10
    // and then cut at column 5, giving 5..10.
    const SpanCase cases[] = {
        {"reversed ends", true, 10, 5, 2, Row(5, 5, 10)},
        {"one pixel", true, 6, 4, 6, Row(4, 6, 6)},
        {"row above the clip", true, 0, 1, 50, {}},
        {"row below the clip", true, 0, 60, 50, {}},
        {"cut at both clip columns", true, -100, 20, 100, Row(20, 5, 50)},
        {"column, reversed ends", false, 7, 30, 12, Column(7, 12, 30)},
        {"column left of the clip", false, 4, 10, 20, {}},
        {"column cut at the clip rows", false, 50, INT_MIN, INT_MAX, Column(50, 2, 55)},
    };
    MBitmap target(64, 64);
    target.SetClipRect(MRect(5, 2, 50, 55));
    for (const SpanCase& c : cases) {
        RecordingFunctor f;
        if (c.horizontal)
            MColorOpKernel::HorizontalSpan(target, c.a, c.at, c.b, f);
        else
            MColorOpKernel::VerticalSpan(target, c.a, c.at, c.b, f);
        EXPECT_EQ(f.Log(), c.expected) << c.name;
    }
    // ContainsX is inclusive at both ends: 2 and 8 lie in the range 2 to 8, while 1 and 9 do not.
    EXPECT_TRUE(MRect(2, 3, 8, 9).ContainsX(2) && MRect(2, 3, 8, 9).ContainsX(8));
    EXPECT_FALSE(MRect(2, 3, 8, 9).ContainsX(1) || MRect(2, 3, 8, 9).ContainsX(9));
}

TEST(FillRectangleKernel, RowByRowInsideTheClip)
{
    // Unlike the outline, a fill with right < left or bottom < top draws nothing. (-3, -3, 1, 0)
    // is cut to row 0, columns 0 and 1.
    const Case cases[] = {
        {"one row in order", MRect(2, 3, 4, 3), Whole, Row(3, 2, 4)},
        {"two rows", MRect(1, 1, 2, 2), Whole, Concat({Row(1, 1, 2), Row(2, 1, 2)})},
        {"right < left", MRect(5, 0, 4, 3), Whole, {}},
        {"bottom < top", MRect(0, 5, 4, 4), Whole, {}},
        {"partly outside", MRect(-3, -3, 1, 0), Whole, Concat({Row(0, 0, 1)})},
        {"empty clip", MRect(0, 0, 5, 5), MRect(), {}},
        {"limits of int", MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), MRect(1, 1, 2, 1), Row(1, 1, 2)},
    };
    MBitmap target(100, 100);
    for (const Case& c : cases) {
        target.SetClipRect(c.clip);
        RecordingFunctor f;
        MColorOpKernel::FillRectangle(target, c.rect, f);
        EXPECT_EQ(f.Log(), c.expected) << c.name;
    }
}
