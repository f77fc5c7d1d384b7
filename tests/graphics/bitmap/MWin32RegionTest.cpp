/*
 * Tests MWin32Region as a set of pixels in an inclusive rectangle from which single pixels can be
 * excluded. Each test compares Contains with GetSpans, whose spans give a row, a first x and a
 * last x.
 */
#include "graphics/bitmap/MWin32Region.h"

#include <gtest/gtest.h>

TEST(MWin32Region, RectangleHoldsExactlyItsPixels)
{
    // Bounds are inclusive, so (0, 0, 9, 9) covers 10 by 10 pixels; the loop also probes two
    // pixels past every edge.
    const MWin32Region region(0, 0, 9, 9);
    for (int y = -2; y < 12; ++y)
        for (int x = -2; x < 12; ++x)
            EXPECT_EQ(region.Contains(x, y), x >= 0 && x <= 9 && y >= 0 && y <= 9) << x << ", " << y;
    const std::vector<MRegionSpan> spans = region.GetSpans();
    // One span per row, because no pixel was excluded.
    ASSERT_EQ(spans.size(), 10u);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(spans[size_t(y)], (MRegionSpan {y, 0, 9}));
}

TEST(MWin32Region, ExcludedPixelsLeaveIt)
{
    MWin32Region region(2, 3, 6, 4);
    region.ExcludePixel(2, 3);
    region.ExcludePixel(4, 3);
    region.ExcludePixel(4, 3); // twice is once
    region.ExcludePixel(6, 4);
    region.ExcludePixel(7, 4); // outside: nothing changes
    region.ExcludePixel(-100, -100);
    EXPECT_FALSE(region.Contains(2, 3));
    EXPECT_FALSE(region.Contains(4, 3));
    EXPECT_FALSE(region.Contains(6, 4));
    EXPECT_FALSE(region.Contains(7, 4));
    EXPECT_TRUE(region.Contains(3, 3));
    EXPECT_TRUE(region.Contains(5, 4));
    // Spans are ordered by row, then by x. Row 3 (x 2..6) loses x 2 and x 4, which leaves 3..3 and
    // 5..6; row 4 loses x 6, which leaves 2..5.
    const std::vector<MRegionSpan> expected = {{3, 3, 3}, {3, 5, 6}, {4, 2, 5}};
    EXPECT_EQ(region.GetSpans(), expected);

    for (int x = 2; x <= 6; ++x)
        region.ExcludePixel(x, 4);
    // A row whose pixels are all excluded yields no span at all, not an empty one.
    const std::vector<MRegionSpan> rowGone = {{3, 3, 3}, {3, 5, 6}};
    EXPECT_EQ(region.GetSpans(), rowGone);
}

TEST(MWin32Region, EmptyAndFarRectangles)
{
    // A left edge past the right edge (5 > 4) makes an empty region.
    EXPECT_TRUE(MWin32Region(5, 5, 4, 9).GetSpans().empty());
    EXPECT_FALSE(MWin32Region(0, 0, -1, -1).Contains(0, 0));
    // The right edge sits at INT32_MAX, so span ends are checked at the largest int, trimming from
    // either end of a two-pixel row.
    MWin32Region edge(INT32_MAX - 1, 0, INT32_MAX, 0);
    edge.ExcludePixel(INT32_MAX, 0);
    const std::vector<MRegionSpan> expected = {{0, INT32_MAX - 1, INT32_MAX - 1}};
    EXPECT_EQ(edge.GetSpans(), expected);
    MWin32Region last(INT32_MAX - 1, 0, INT32_MAX, 0);
    last.ExcludePixel(INT32_MAX - 1, 0);
    const std::vector<MRegionSpan> lastOnly = {{0, INT32_MAX, INT32_MAX}};
    EXPECT_EQ(last.GetSpans(), lastOnly);
}
