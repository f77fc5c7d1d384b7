/*
 * Turns an engine glyph bitmap into an 8-bit alpha mask, writing rows top to bottom whatever the
 * pitch's sign and scaling each format to 0..255.
 */
#include "graphics/font/MGlyphCoverage.h"

#include "graphics/bitmap/MAlphaMask.h"

#include <cstdlib>

void MCopyGlyphCoverage(const MGlyphBitmapView& bitmap, MAlphaMask& mask)
{
    mask.SetSize(bitmap.width, bitmap.rows);
    const intptr_t stride = std::abs(bitmap.pitch);
    // At most one level reads as full 8-bit coverage; with 4 levels maxLevel is 3, so level 2
    // becomes 170 (2*255/3).
    const int32_t maxLevel = bitmap.grayLevels > 1 ? bitmap.grayLevels - 1 : 255;
    for (int32_t y = 0; y < bitmap.rows; ++y) {
        const int32_t memoryRow = bitmap.pitch >= 0 ? y : bitmap.rows - 1 - y;
        const uint8_t* row = bitmap.buffer + stride * memoryRow;
        uint8_t* out = mask.GetAddress(0, y);
        if (bitmap.format == MGlyphBitmapView::Mono1) {
            // Bits run from the high bit: pixel 10 is bit 0x20 of byte 1.
            for (int32_t x = 0; x < bitmap.width; ++x)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (maxLevel == 255) {
            for (int32_t x = 0; x < bitmap.width; ++x)
                out[x] = row[x];
        } else {
            // Fewer levels (a converted 2- or 4-bit bitmap) are stretched to full coverage.
            for (int32_t x = 0; x < bitmap.width; ++x)
                out[x] = uint8_t(row[x] >= maxLevel ? 255 : row[x] * 255 / maxLevel);
        }
    }
    mask.BuildRowSpans();
}
