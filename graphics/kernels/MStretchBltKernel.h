#pragma once

#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOp.h"
#include "graphics/kernels/MBlitRun.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace MColorOpKernel {

// One stretched axis: destination d1..d2 mapped from pixel index to pixel
// index onto source positions s1..s2 (single precision), cut to the clip
// c1..c2 and to a source of the given size. A cut at the start moves the
// source start by the cut times the step; a negative source start moves the
// destination start to where the source reaches 0 and restarts there; a
// source end past the last pixel keeps only the destination pixels whose
// position stays on the source. Products that leave the integer range are
// limited to the destination, so no conversion overflows.
struct StretchAxis {
    int32_t first = 0;
    int32_t last = -1;
    float start = 0.0f;
    float step = 0.0f;
    float limit = 0.0f;

    static StretchAxis Cut(int32_t d1, int32_t d2, float s1, float s2, int32_t c1, int32_t c2, int32_t size);
    bool IsEmpty() const { return last < first; }
    // Computed from the first pixel, never accumulated; a position past the
    // last source pixel (at most one pixel, from rounding) samples that pixel.
    float Position(int32_t i) const
    {
        const float v = float(int64_t(i) - first) * step + start;
        return v < limit ? v : limit;
    }
};

// One repeated axis: destination d1..d2 cut to the clip, showing source
// pixels s1..s2 (limited to the source) repeated from d1 on, so that the
// clip never moves the pattern.
struct RepeatAxis {
    int32_t first = 0;
    int32_t last = -1;
    int32_t anchor = 0;
    int32_t start = 0;
    int64_t count = 0;

    static RepeatAxis Cut(int32_t d1, int32_t d2, int32_t c1, int32_t c2, int32_t s1, int32_t s2,
                          int32_t size);
    bool IsEmpty() const { return last < first || count < 1; }
    float Position(int32_t i) const { return float(start + (int64_t(i) - anchor) % count); }
};

// Every pixel of the two axes' ranges, rows top to bottom and pixels left to
// right, gets the bilinear sample at (columns.Position(x), rows.Position(y)).
// The column taps are worked out once per call, the row tap once per row.
template <class Target, class Functor, class ColumnAxis, class RowAxis>
void StretchRows(Target& target, const MBitmap& source, const ColumnAxis& columns, const RowAxis& rows,
                 const Functor& f)
{
    if (columns.IsEmpty() || rows.IsEmpty())
        return;
    const int32_t x1 = columns.first, count = columns.last - columns.first + 1;
    std::vector<MBitmap::SampleTap> taps(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        taps[size_t(i)] = MBitmap::GetSampleTap(columns.Position(x1 + i), source.GetWidth());
    // From another 32-bit bitmap of at least 2 x 2 pixels, a row of samples
    // at a time, handed over like a source row of a blit. The column mixes of
    // a pair of source rows serve every target row that samples between them.
    const bool sameBitmap = static_cast<const void*>(&target) == static_cast<const void*>(&source);
    if (!sameBitmap && !source.IsPaletteMode() && source.GetWidth() > 1 && source.GetHeight() > 1) {
        std::vector<MColor> buffer(3 * static_cast<size_t>(count));
        MColor *upper = buffer.data(), *lower = upper + count, *samples = lower + count;
        int32_t mixedRow = -2;
        for (int32_t y = rows.first; y <= rows.last; ++y) {
            const MBitmap::SampleTap ty = MBitmap::GetSampleTap(rows.Position(y), source.GetHeight());
            if (ty.index != mixedRow) {
                if (ty.index == mixedRow + 1)
                    std::swap(upper, lower);
                else
                    MixColumns(upper, source.GetPixelAddress(0, ty.index), taps.data(), count);
                MixColumns(lower, source.GetPixelAddress(0, ty.index + 1), taps.data(), count);
                mixedRow = ty.index;
            }
            MixRows(samples, upper, lower, count, ty.weight);
            BlitRow(target, x1, y, samples, count, f, false);
        }
        return;
    }
    for (int32_t y = rows.first; y <= rows.last; ++y) {
        const MBitmap::SampleTap ty = MBitmap::GetSampleTap(rows.Position(y), source.GetHeight());
        for (int32_t i = 0; i < count; ++i)
            f.Apply(target, x1 + i, y, source.GetInterpolatedPixel(taps[size_t(i)], ty));
    }
}

// The source rectangle (single precision) scaled onto the destination in
// both directions. Inverted rectangles and an empty source draw nothing.
template <class Target, class Functor>
void StretchBltFloat(Target& target, MRect d, const MBitmap& source, float sx1, float sy1, float sx2,
                     float sy2, Functor f)
{
    if (d.x1 > d.x2 || d.y1 > d.y2 || !(sx1 <= sx2) || !(sy1 <= sy2) || source.IsEmpty())
        return;
    const MRect clip = target.GetClipRect();
    StretchRows(target, source, StretchAxis::Cut(d.x1, d.x2, sx1, sx2, clip.x1, clip.x2, source.GetWidth()),
                StretchAxis::Cut(d.y1, d.y2, sy1, sy2, clip.y1, clip.y2, source.GetHeight()), f);
}

// Scaled across, the source rows sy1..sy2 repeated downwards.
template <class Target, class Functor>
void StretchBltHFloat(Target& target, MRect d, const MBitmap& source, float sx1, int32_t sy1, float sx2,
                      int32_t sy2, Functor f)
{
    if (d.x1 > d.x2 || d.y1 > d.y2 || !(sx1 <= sx2) || sy1 > sy2 || source.IsEmpty())
        return;
    const MRect clip = target.GetClipRect();
    StretchRows(target, source, StretchAxis::Cut(d.x1, d.x2, sx1, sx2, clip.x1, clip.x2, source.GetWidth()),
                RepeatAxis::Cut(d.y1, d.y2, clip.y1, clip.y2, sy1, sy2, source.GetHeight()), f);
}

// Scaled down, the source columns sx1..sx2 repeated to the right.
template <class Target, class Functor>
void StretchBltVFloat(Target& target, MRect d, const MBitmap& source, int32_t sx1, float sy1, int32_t sx2,
                      float sy2, Functor f)
{
    if (d.x1 > d.x2 || d.y1 > d.y2 || sx1 > sx2 || !(sy1 <= sy2) || source.IsEmpty())
        return;
    const MRect clip = target.GetClipRect();
    StretchRows(target, source, RepeatAxis::Cut(d.x1, d.x2, clip.x1, clip.x2, sx1, sx2, source.GetWidth()),
                StretchAxis::Cut(d.y1, d.y2, sy1, sy2, clip.y1, clip.y2, source.GetHeight()), f);
}

// The wrappers: the integer source rectangle converted to single precision
// on the scaled axes.
template <class Target, class Functor>
void StretchBlt(Target& target, const MRect& d, const MBitmap& source, const MRect& s, Functor f)
{
    StretchBltFloat(target, d, source, float(s.x1), float(s.y1), float(s.x2), float(s.y2), f);
}
template <class Target, class Functor>
void StretchBltH(Target& target, const MRect& d, const MBitmap& source, const MRect& s, Functor f)
{
    StretchBltHFloat(target, d, source, float(s.x1), s.y1, float(s.x2), s.y2, f);
}
template <class Target, class Functor>
void StretchBltV(Target& target, const MRect& d, const MBitmap& source, const MRect& s, Functor f)
{
    StretchBltVFloat(target, d, source, s.x1, float(s.y1), s.x2, float(s.y2), f);
}

void StretchBlt(MColorOp op, MBitmap& target, MRect d, const MBitmap& source, MRect s, uint8_t alpha);
void StretchBltH(MColorOp op, MBitmap& target, MRect d, const MBitmap& source, MRect s, uint8_t alpha);
void StretchBltV(MColorOp op, MBitmap& target, MRect d, const MBitmap& source, MRect s, uint8_t alpha);

} // namespace MColorOpKernel
