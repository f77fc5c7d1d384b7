#pragma once

#include "graphics/bitmap/MBitmap.h"

namespace test {

inline const MColor GuardSentinel(0x5A, 0xA5, 0x3C, 0xC3);
inline const MRect GuardedClip(8, 8, 55, 55);

// A 64 x 64 target clipped to GuardedClip, a sentinel colour around the clip.
inline MBitmap GuardedTarget()
{
    MBitmap b(64, 64);
    b.Fill(GuardSentinel);
    for (int y = GuardedClip.y1; y <= GuardedClip.y2; ++y)
        for (int x = GuardedClip.x1; x <= GuardedClip.x2; ++x)
            *b.GetPixelAddress(x, y) = MColor(100, 110, 120, 130);
    b.SetClipRect(GuardedClip);
    b.SetChanged(0);
    return b;
}

// Pixels outside the clip that no longer hold the sentinel.
inline int CountBorderChanges(const MBitmap& b)
{
    int n = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (!GuardedClip.Contains(x, y) && !(b.GetPixel(x, y) == GuardSentinel))
                ++n;
    return n;
}

} // namespace test
