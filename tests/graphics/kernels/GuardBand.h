#pragma once

#include "graphics/bitmap/MBitmap.h"

namespace test {

inline const MColor GuardSentinel(0x5A, 0xA5, 0x3C, 0xC3);

// A 64 x 64 target clipped to (8, 8, 55, 55) whose border holds a sentinel;
// the changed mark is cleared.
inline MBitmap GuardedTarget()
{
    MBitmap b(64, 64);
    b.Fill(GuardSentinel);
    b.SetClipRect(MRect(8, 8, 55, 55));
    MBitmapRegionFill(b, MColor(100, 110, 120, 130), b.GetClipRect());
    b.SetChanged(0);
    return b;
}

// Pixels outside the clip that no longer hold the sentinel.
inline int CountBorderChanges(const MBitmap& b)
{
    int n = 0;
    for (int y = 0; y < b.GetHeight(); ++y)
        for (int x = 0; x < b.GetWidth(); ++x)
            n += !b.IsInClipRect(x, y) && !(b.GetPixel(x, y) == GuardSentinel);
    return n;
}

} // namespace test
