#pragma once

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"

#include <cstdint>

// The pixel functors beside the colour operations. Like MColorOpFunctor they
// check no coordinates: the kernels clip first.

// Adds coverage into a coverage mask, saturating at 255.
class MAlphaMaskFunctor {
public:
    explicit MAlphaMaskFunctor(int /*ignored*/) {}
    void ApplyCoverage(MAlphaMask& target, int32_t x, int32_t y, uint8_t coverage) const
    {
        uint8_t* m = target.GetAddress(x, y);
        const int v = *m + (((intensity_ + 1) * coverage) >> 8);
        *m = uint8_t(v > 255 ? 255 : v);
    }

private:
    uint8_t intensity_ = 255;
};

// Writes only the alpha byte of a pixel: the coverage at intensity 240.
class MAlphaChannelFunctor {
public:
    explicit MAlphaChannelFunctor(int /*ignored*/) {}
    void ApplyCoverage(MBitmap& target, int32_t x, int32_t y, uint8_t coverage) const
    {
        target.GetPixelAddress(x, y)->a = uint8_t(((intensity_ + 1) * coverage) >> 8);
    }

private:
    uint8_t intensity_ = 240;
};

// Contrast around 127 and a brightness offset, both in 1/255 units, on R, G
// and B; alpha stays.
class MBrightnessContrastFunctor {
public:
    // The floats come from style files: each product is truncated toward zero
    // and limited to the 32-bit range (NaN counts as 0), so no value is out of
    // range for the conversion.
    MBrightnessContrastFunctor(float contrast, float brightness);
    void Apply(MBitmap& target, int32_t x, int32_t y) const
    {
        target.GetPixelAddress(x, y)->ApplyContrast(factor_, offset_);
    }
    int32_t GetFactor() const { return factor_; }
    int32_t GetOffset() const { return offset_; }

private:
    int32_t factor_;
    int32_t offset_;
};
