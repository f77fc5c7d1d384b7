/*
 * Holds the float steps shared by the circle and rounded-rectangle kernels, plus the corner radius
 * clamp. Every root goes through SquareRoot, so each result follows from the same single-precision
 * inputs.
 */
#include "graphics/kernels/MRoundShapeRaster.h"

#include <algorithm>
#include <cmath>

namespace MRoundShape {

namespace {

// The root of a single value, taken in double and rounded back.
float SquareRoot(float v) { return float(std::sqrt(double(v))); }

} // namespace

// Example: rr = 25, a = 1 gives s ≈ 4.899, outer 5, distance ≈ 0.101, coverage 229. With a = 3, s
// is exactly 4, so outer is 5 at coverage 0.
ArcStep ArcStepAt(int64_t rr, int64_t a)
{
    const float s = SquareRoot(float(rr - a * a));
    const int32_t outer = int32_t(s + 1.0f);
    const float distance = std::fabs(float(outer) - s);
    const float product = distance * 255.0f;
    return {outer, uint8_t(int32_t(255.0f - product))};
}

// Example: r = 5, dx = dy = 4 gives root ≈ 5.657, v ≈ 0.343, coverage 87.
uint8_t DistanceCoverage(int64_t r, int64_t dx, int64_t dy)
{
    const float root = SquareRoot(float(dx * dx + dy * dy));
    const float v = std::clamp((float(r) - root) + 1.0f, 0.0f, 1.0f);
    return uint8_t(int32_t(v * 255.0f));
}

int64_t DiscHalfWidth(int64_t rr, int64_t dy)
{
    const double offset = double(float(dy < 0 ? -dy : dy)) - 0.5;
    const float difference = float(double(rr) - offset * offset);
    if (difference < 0.0f)
        return -1;
    return int32_t(SquareRoot(difference) + 0.5f);
}

// Same example in single precision: root ≈ 4.33 + 0.99 gives 5.
int64_t CornerHalfWidth(int64_t rr, int64_t dy)
{
    const float offset = float(dy < 0 ? -dy : dy) - 0.5f;
    const float difference = float(rr) - offset * offset;
    return int32_t(SquareRoot(difference) + 0.99f);
}

// Example: rect 0..10 by 0..6 with radius 8 gives halves 5 and 3, so r = 3 and centres left 3,
// right 7, top 3, bottom 3.
RoundCorners::RoundCorners(const MRect& rect, int32_t radius)
{
    const int64_t halfWidth = (int64_t(rect.x2) - rect.x1) / 2;
    const int64_t halfHeight = (int64_t(rect.y2) - rect.y1) / 2;
    r = std::min({std::max<int64_t>(radius, 0), halfWidth, halfHeight, LargestRadius});
    centres = {rect.x1 + r, rect.x2 - r, rect.y1 + r, rect.y2 - r};
}

} // namespace MRoundShape
