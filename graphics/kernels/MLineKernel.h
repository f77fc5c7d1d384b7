#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"

#include <cmath>
#include <cstdint>

namespace MColorOpKernel {

// A one-pixel line between two whole-pixel points, both ends included, clipped
// to the target's clip rectangle and drawn between the clipped ends (left end
// first, so both directions give the same pixels). Along the major axis each
// step splits 255 between the pixel on the path and its neighbour across the
// minor axis by where the ideal line passes, in 1/256 pixel; the end pixel
// gets 255. The functor only needs ApplyCoverage, so other targets (the audio
// views' own) instantiate it too.
template <class Target, class Functor>
void Line(Target& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Functor f)
{
    MPoint a(x0, y0), b(x1, y1);
    if (!target.ClipLine(a, b))
        return;
    const MRect clip = target.GetClipRect();
    auto put = [&](int32_t x, int32_t y, int32_t coverage) {
        if (clip.Contains(x, y))
            f.ApplyCoverage(target, x, y, uint8_t(coverage));
    };
    // Both ends lie inside the clip now, so the differences fit.
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int32_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const bool alongX = adx > ady;
    const int32_t major = alongX ? adx : ady, minor = alongX ? ady : adx;
    const int32_t majorX = alongX ? sx : 0, majorY = alongX ? 0 : sy;
    const int32_t minorX = alongX ? 0 : sx, minorY = alongX ? sy : 0;
    if (major != 0) {
        int32_t x = a.x, y = a.y;
        // e runs in [-2M, 0). q = f / (2M) truncated, with f = 256 (e + M),
        // is kept as a floored quotient and remainder of f, so the steps
        // need no division: f grows by 512 m (a whole part plus a remainder
        // below 2M) and falls by 512 M, exactly 256 quotients. 64 bits hold
        // clips of any width.
        const int64_t twoMajor = 2 * int64_t(major);
        const int64_t grow = 512 * int64_t(minor);
        const int64_t growQuotient = grow / twoMajor, growRemainder = grow % twoMajor;
        int64_t e = -int64_t(major), quotient = 0, remainder = 0;
        for (int32_t k = 0; k < major; ++k) {
            // Truncation toward zero rounds a negative inexact quotient up.
            const auto q = int32_t(quotient < 0 && remainder != 0 ? quotient + 1 : quotient);
            if (q == 0) {
                put(x, y, 255);
            } else if (q > 0) {
                put(x, y, 255 - q);
                put(x + minorX, y + minorY, q);
            } else {
                put(x, y, 255 + q);
                put(x - minorX, y - minorY, -q);
            }
            e += 2 * int64_t(minor);
            quotient += growQuotient;
            remainder += growRemainder;
            if (remainder >= twoMajor) {
                remainder -= twoMajor;
                ++quotient;
            }
            if (e >= 0) {
                e -= twoMajor;
                quotient -= 256;
                x += minorX;
                y += minorY;
            }
            x += majorX;
            y += majorY;
        }
    }
    put(b.x, b.y, 255);
}

// The sample at (x, y) spread over the four pixels around it with 8-bit
// weights: horizontally fx + 1 and 256 - fx (sum 257), vertically fy and
// 255 - fy (sum 255). Pixels of coverage 0 are skipped.
template <class Target, class Functor>
inline void LineSample(Target& target, const MRect& clip, double x, double y, Functor& f)
{
    const auto ix = int32_t(x), iy = int32_t(y);
    const int32_t fx = int32_t((x - ix) * 255.0) & 255;
    const int32_t fy = int32_t((y - iy) * 255.0) & 255;
    auto put = [&](int32_t px, int32_t py, int32_t coverage) {
        if (coverage != 0 && clip.Contains(px, py))
            f.ApplyCoverage(target, px, py, uint8_t(coverage));
    };
    put(ix + 1, iy + 1, (fy * (fx + 1)) >> 8);
    put(ix + 1, iy, ((255 - fy) * (fx + 1)) >> 8);
    put(ix, iy + 1, (fy * (256 - fx)) >> 8);
    put(ix, iy, ((255 - fy) * (256 - fx)) >> 8);
}

// An anti-aliased line between two double points: the clipped segment is
// walked in unit steps from its left end (from its upper end when it is
// within 0.001 of vertical), each sample spread over its 2 x 2 pixels.
// Sample positions are accumulated step by step, so the end point is a
// sample only when a step lands on it. End points that are not finite draw
// nothing.
template <class Target, class Functor>
void Line(Target& target, MPointDouble p0, MPointDouble p1, Functor f)
{
    if (!std::isfinite(p0.x) || !std::isfinite(p0.y) || !std::isfinite(p1.x) || !std::isfinite(p1.y))
        return;
    if (!target.ClipLine(p0, p1))
        return;
    const MRect clip = target.GetClipRect();
    const double dx = p1.x - p0.x, dy = p1.y - p0.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    double ux = 1.0, uy = dy;
    if (length != 0.0) {
        const double r = 1.0 / length;
        ux = r * dx;
        uy = r * dy;
    }
    // The single-precision value 1.2e-38 widened to double.
    const double slack = double(1.2e-38f);
    if (std::fabs(ux) < 0.001) {
        if (p0.y > p1.y) {
            const MPointDouble t = p0;
            p0 = p1;
            p1 = t;
            ux = -ux;
            uy = -uy;
        }
        const double end = p1.y + slack;
        for (double x = p0.x, y = p0.y; y <= end; x += ux, y += uy)
            LineSample(target, clip, x, y, f);
    } else {
        const double end = p1.x + slack;
        for (double x = p0.x, y = p0.y; x <= end; x += ux, y += uy)
            LineSample(target, clip, x, y, f);
    }
}

void Line(MColorOp op, MBitmap& target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, MColor color);
void Line(MColorOp op, MBitmap& target, MPointDouble p0, MPointDouble p1, MColor color);

} // namespace MColorOpKernel
