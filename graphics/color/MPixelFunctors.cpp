#include "graphics/color/MPixelFunctors.h"

#include <cmath>

namespace {

// value * 255 in single precision, truncated, limited to the int range.
int32_t ToUnits(float value)
{
    const float v = value * 255.0f;
    if (std::isnan(v))
        return 0;
    // 2^31 is exact in float; every float below it converts without overflow.
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(v);
}

} // namespace

MBrightnessContrastFunctor::MBrightnessContrastFunctor(float contrast, float brightness)
    : factor_(ToUnits(contrast)),
      offset_(ToUnits(brightness))
{
}
