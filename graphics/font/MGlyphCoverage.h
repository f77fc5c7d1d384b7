#pragma once

#include <cstdint>

class MAlphaMask;

// A rendered glyph bitmap as the engine hands it over: rows of pitch bytes,
// the top row first when the pitch is positive and last when it is negative
// (buffer always points at the lowest address).
struct MGlyphBitmapView {
    enum Format { Gray8, Mono1 };
    const uint8_t* buffer;
    int32_t width;
    int32_t rows;
    int32_t pitch;
    Format format;
    int32_t grayLevels; // Gray8: levels in use (256 for full coverage)
};

// Sizes the mask to the bitmap and fills it with 8-bit coverage (0..255),
// reading no byte outside the bitmap's rows; then builds the row spans.
void MCopyGlyphCoverage(const MGlyphBitmapView& bitmap, MAlphaMask& mask);
