/*
 * Tests the conversion between framework rectangles, whose right and bottom edges are inclusive,
 * and native rectangles, whose right and bottom edges are exclusive, in both directions and with
 * an offset. For example, MRect(0, 0, 9, 4) becomes {0, 0, 10, 5}, and edges that would overflow
 * int32 are clamped at its ends.
 */
#include "ui/window/MNativeRect.h"

#include <gtest/gtest.h>

#include <climits>

namespace pw = platform::window;

TEST(MNativeRect, ConvertsBetweenInclusiveAndExclusiveCorners)
{
    struct Case {
        MRect framework;
        pw::Rect native;
    };
    const Case cases[] = {
        {MRect(0, 0, 9, 4), {0, 0, 10, 5}},
        {MRect(-5, -6, -5, -6), {-5, -6, -4, -5}}, // one pixel
        {MRect(3, 3, 2, 2), {3, 3, 3, 3}}, // empty
        {MRect(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN),
         {INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 1}},
    };
    // Each case must round-trip. The empty MRect(3, 3, 2, 2) becomes the zero-sized {3, 3, 3, 3}
    // and comes back with 2 and 2 as its right and bottom edges.
    for (const Case& c : cases) {
        EXPECT_EQ(ToNativeRect(c.framework), c.native) << c.framework.x1 << ", " << c.framework.y1;
        const MRect back = FromNativeRect(c.native);
        EXPECT_TRUE(back.x1 == c.framework.x1 && back.y1 == c.framework.y1 && back.x2 == c.framework.x2
                    && back.y2 == c.framework.y2)
            << c.framework.x1 << ", " << c.framework.y1;
    }
}

TEST(MNativeRect, EdgesAtTheEndOfTheIntRangeAreClamped)
{
    // INT32_MAX + 1 would overflow, so an inclusive edge at INT32_MAX stays INT32_MAX.
    EXPECT_EQ(ToNativeRect(MRect(0, 0, INT32_MAX, INT32_MAX)), (pw::Rect {0, 0, INT32_MAX, INT32_MAX}));
    const MRect back = FromNativeRect({INT32_MIN, 0, INT32_MIN, 1});
    EXPECT_EQ(back.x2, INT32_MIN) << "right - 1 below the range stays at its end";
}

TEST(MNativeRect, MovedIntoTheWindowAndClampedAtTheEndsOfTheIntRange)
{
    struct Case {
        MRect rect;
        MPoint offset;
        pw::Rect native;
    };
    // The offset is added to each edge and the result clamped. In the second case the right edge
    // would be INT32_MAX - 5 + 9 + 1, so it is held at INT32_MAX. In the third, -10 + INT32_MIN is
    // clamped up to INT32_MIN, and -1 + INT32_MIN + 1 lands exactly on it.
    const Case cases[] = {
        {MRect(0, 0, 9, 9), MPoint(10, 10), {10, 10, 20, 20}},
        {MRect(0, 0, 9, 9),
         MPoint(INT32_MAX - 5, INT32_MAX - 5),
         {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX}},
        {MRect(-10, -10, -1, -1), MPoint(INT32_MIN, INT32_MIN), {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}},
        {MRect(INT32_MIN, 0, INT32_MAX, 0), MPoint(-1, 1), {INT32_MIN, 1, INT32_MAX, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToNativeRect(c.rect, c.offset), c.native) << c.offset.x << ", " << c.offset.y;
}
