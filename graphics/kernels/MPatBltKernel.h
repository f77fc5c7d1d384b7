#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MBlitRun.h"

#include <cstdint>

namespace MColorOpKernel {

// The tile of the source repeated over the rectangle from the origin on:
// target pixel (x, y) inside the clip gets source pixel (tile left + (x - ox)
// mod tile width, tile top + (y - oy) mod tile height), with the true
// non-negative modulo wherever the origin lies. A tile that is empty,
// inverted or not wholly inside the source (or a palette source) draws nothing.
template <class Target, class Functor>
void PatBlt(Target& target, MRect r, const MBitmap& source, MRect tile, Functor f, int32_t ox, int32_t oy)
{
    if (tile.x1 > tile.x2 || tile.y1 > tile.y2 || tile.x1 < 0 || tile.y1 < 0 || tile.x2 >= source.GetWidth()
        || tile.y2 >= source.GetHeight() || source.IsPaletteMode())
        return;
    if (target.ClipRect(r))
        return;
    const auto phase = [](int64_t d, int64_t size) { return int32_t(((d % size) + size) % size); };
    const int32_t tileWidth = tile.x2 - tile.x1 + 1;
    const int32_t firstColumn = tile.x1 + phase(int64_t(r.x1) - ox, tileWidth);
    int32_t sy = tile.y1 + phase(int64_t(r.y1) - oy, int64_t(tile.y2) - tile.y1 + 1);
    const bool sameBitmap = static_cast<const void*>(&target) == static_cast<const void*>(&source);
    for (int32_t y = r.y1; y <= r.y2; ++y, ++sy) {
        if (sy > tile.y2)
            sy = tile.y1;
        // Whole tile widths at a time, the first one from the phase on.
        int32_t sx = firstColumn;
        for (int32_t x = r.x1; x <= r.x2;) {
            const int32_t rest = r.x2 - x + 1, inTile = tile.x2 - sx + 1;
            const int32_t count = rest < inTile ? rest : inTile;
            BlitRow(target, x, y, source.GetPixelAddress(sx, sy), count, f, sameBitmap);
            if (count == rest)
                break;
            x += count;
            sx = tile.x1;
        }
    }
}

// The drawer's origin is the destination's own top-left corner.
void PatBlt(MColorOp op, MBitmap& target, MRect r, const MBitmap& source, MRect tile, uint8_t alpha,
            int32_t ox, int32_t oy);

} // namespace MColorOpKernel
