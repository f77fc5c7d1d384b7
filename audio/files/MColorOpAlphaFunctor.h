#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOpFunctor.h"

#include <cstdint>

// A colour operation followed by a constant alpha: the pixel's alpha byte
// becomes the alpha scaled by the coverage, whatever the operation left
// there. The waveform traces use it so that every drawn pixel ends with the
// same alpha (240 at full coverage). No coordinate checks: kernels clip.
template <MColorOp Op>
class MColorOpAlphaFunctor {
public:
    MColorOpAlphaFunctor(MColor color, uint8_t alpha) : operation_(color), alpha_(alpha) {}

    void ApplyCoverage(MBitmap& target, int32_t x, int32_t y, uint8_t coverage) const
    {
        operation_.ApplyCoverage(target, x, y, coverage);
        target.GetPixelAddress(x, y)->a = uint8_t(MColorOpRule::ScaleAlpha(alpha_, coverage));
    }

private:
    MColorOpFunctor<Op> operation_;
    uint8_t alpha_;
};
