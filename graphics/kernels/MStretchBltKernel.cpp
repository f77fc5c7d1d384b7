#include "graphics/kernels/MStretchBltKernel.h"

#include "graphics/kernels/MKernelTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncation toward zero of a product that may be huge, infinite or NaN (0).
int64_t TruncateLimited(float v)
{
    constexpr double limit = double(int64_t(1) << 62);
    if (std::isnan(v))
        return 0;
    return int64_t(std::clamp(double(v), -limit, limit));
}

} // namespace

namespace MColorOpKernel {

StretchAxis StretchAxis::Cut(int32_t d1, int32_t d2, float s1, float s2, int32_t c1, int32_t c2, int32_t size)
{
    // Differences in 64 bits, converted to single precision before they are multiplied.
    const float step = d1 != d2 ? (s2 - s1) / float(int64_t(d2) - d1) : 0.0f;
    const float inverse = step != 0.0f ? 1.0f / step : 0.0f;
    int64_t a = d1, b = d2;
    if (a < c1) {
        s1 += float(c1 - a) * step;
        a = c1;
    }
    if (s1 < 0.0f) {
        a = std::min(a - TruncateLimited(s1 * inverse), b + 1);
        s1 = 0.0f;
    }
    if (b > c2) {
        s2 -= float(b - c2) * step;
        b = c2;
    }
    if (s2 >= float(size))
        b = std::min(a + TruncateLimited((float(size - 1) - s1) * inverse), b);
    StretchAxis axis;
    // A start a whole pixel past the source (a zero-width source beyond it) reads nothing.
    if (b < a || s1 >= float(size))
        return axis;
    // Inside the clip now, so both ends fit 32 bits.
    axis.first = int32_t(a);
    axis.last = int32_t(b);
    axis.start = s1;
    axis.step = step;
    axis.limit = float(size - 1);
    return axis;
}

RepeatAxis RepeatAxis::Cut(int32_t d1, int32_t d2, int32_t c1, int32_t c2, int32_t s1, int32_t s2,
                           int32_t size)
{
    RepeatAxis axis;
    axis.first = std::max(d1, c1);
    axis.last = std::min(d2, c2);
    axis.anchor = d1;
    axis.start = std::max(s1, 0);
    axis.count = int64_t(std::min(s2, size - 1)) - axis.start + 1;
    return axis;
}

void StretchBlt(MColorOp op, MBitmap& target, MRect d, const MBitmap& source, MRect s, uint8_t alpha)
{
    constexpr auto member
        = [](MBitmap& t, auto f, MRect g, const MBitmap* b, MRect sr) { StretchBlt(t, g, *b, sr, f); };
    MKernelTable<decltype(member), MRect, const MBitmap*, MRect>::Call(
        op, target, MColor(255, 255, 255, alpha), d, &source, s);
}

} // namespace MColorOpKernel
