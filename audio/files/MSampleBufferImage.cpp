/*
 * Draws every channel of a sample range as a trace over a bitmap. RenderToBitmap validates the
 * bitmap, clamps the range and picks a colour per channel, then hands the samples to a
 * TraceRenderer. The renderer maps each sample through the chosen mapping and turns the mapped
 * value into a pixel along the value axis. It draws a poly-line when the samples fit the time
 * pixels, and min/max spans per column otherwise. Once the bitmap has passed its size check and
 * the buffer is non-empty, the bitmap is blurred.
 */
#include "audio/files/MColorOpAlphaFunctor.h"
#include "audio/files/MSampleBuffer.h"
#include "audio/graphs/MGraph.h"
#include "audio/math/MVectorMath.h"
#include "foundation/core/MException.h"
#include "graphics/kernels/MHorizontalSpanKernel.h"
#include "graphics/kernels/MLineKernel.h"
#include "graphics/kernels/MPolyLineAddPointKernel.h"
#include "graphics/kernels/MVerticalSpanKernel.h"

#include <algorithm>
#include <cmath>

namespace {

// Every trace ends with this alpha at full coverage.
constexpr uint8_t kTraceAlpha = 240;

// Decibels80 example: x = 0.1 gives 20 * log10(0.1) = -20 dB, and -20 * 0.0125 + 1 = 0.75.
// Magnitudes above 1 map above 1.
double MapSample(double x, MAudioImageMapping mapping)
{
    switch (mapping) {
    case MAudioImageMapping::Signed:
        return x;
    case MAudioImageMapping::Absolute:
        return std::fabs(x);
    case MAudioImageMapping::Squared:
        return x * x;
    case MAudioImageMapping::Decibels80:
        return std::fabs(x) < 1e-4 ? 0.0 : 20.0 * std::log10(std::fabs(x)) * 0.0125 + 1.0;
    case MAudioImageMapping::Decibels120:
        return std::fabs(x) < 1e-6 ? 0.0 : 20.0 * std::log10(std::fabs(x)) * (1.0 / 120.0) + 1.0;
    }
    return x;
}

// One channel's trace over the bitmap; time along x, or along y from the
// bottom when vertical.
class TraceRenderer {
public:
    // scale_ is pixels per unit of mapped value. Example: extent 100, low -1 and high 1 give scale
    // 50, and value 0 gives position (1 - 0) * 50 = 50. RenderToBitmap builds a renderer only when
    // high > low, so the divisor is positive.
    TraceRenderer(MBitmap& bitmap, bool vertical, float low, float high, MAudioImageMapping mapping)
        : bitmap_(bitmap),
          vertical_(vertical),
          time_(vertical ? bitmap.GetHeight() : bitmap.GetWidth()),
          extent_(vertical ? bitmap.GetWidth() : bitmap.GetHeight()),
          high_(high),
          scale_(double(extent_) / double(high - low)),
          mapping_(mapping)
    {
    }

    int32_t GetTimeExtent() const { return time_; }

    void DrawPolyLine(const float* samples, int32_t n, MColor color) const
    {
        const MColorOpAlphaFunctor<MColorOp::Copy> f(color, kTraceAlpha);
        // A single sample becomes one straight line across the whole time axis at its position.
        if (n == 1) {
            const int32_t p = Position(MapSample(samples[0], mapping_));
            if (vertical_)
                MColorOpKernel::Line(bitmap_, p, time_, p, 0, f);
            else
                MColorOpKernel::Line(bitmap_, 0, p, time_, p, f);
            return;
        }
        const int32_t half = extent_ / 2;
        // The current point is set before the first sample is added: the middle of the value axis
        // at the start of the time axis.
        bitmap_.SetCurrentPoint(vertical_ ? MPoint(half, time_ - 1) : MPoint(0, half));
        // Samples are spread so that the first lands at time 0 and the last at time_. For example,
        // 5 samples on 100 pixels give a step of 25 and positions 0, 25, 50, 75 and 100.
        const double step = double(time_) / double(n - 1);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t p = Position(MapSample(samples[k], mapping_));
            // In the vertical case k is mirrored, so the first sample sits near the bottom and
            // time runs upward.
            const MPoint point = vertical_ ? MPoint(p, int32_t(double(n - 1 - k) * step))
                                           : MPoint(int32_t(double(k) * step), p);
            MColorOpKernel::PolyLineAddPoint(bitmap_, point, f);
        }
    }

    // One span per time pixel over its block of samples, each joined to its
    // predecessor so that the trace has no gaps; the first reaches 0.
    void DrawColumns(const float* samples, int32_t n, MColor color) const
    {
        const MColorOpAlphaFunctor<MColorOp::Modulate> f(color, kTraceAlpha);
        float prevMin = 0, prevMax = 0;
        int64_t consumed = 0;
        // Because n exceeds time_ on this path, every block holds at least one sample. For
        // example, n = 10 and time_ = 4 give ends 2, 5, 7 and 10.
        for (int32_t column = 1; column <= time_; ++column) {
            // Exact bounds, so every channel is split into the same blocks.
            const int64_t end = int64_t(column) * n / time_;
            float m, M;
            MVectorMinMax(samples + consumed, int32_t(end - consumed), &m, &M);
            consumed = end;
            // Clamping keeps the spans within the -1 .. 1 range of the mappings.
            m = std::max(m, -1.0f);
            M = std::min(M, 1.0f);
            // Each span is widened to overlap the previous one, so neighbouring columns join.
            m = std::min(m, prevMax);
            M = std::max(M, prevMin);
            int32_t a, b;
            // For the unsigned mappings, a block that crosses zero contains values whose mapped
            // result is zero or near it. The span therefore runs from the larger magnitude's
            // position to the last pixel of the value axis.
            if (mapping_ != MAudioImageMapping::Signed && m < 0 && 0 < M) {
                a = Position(MapSample(std::max(-m, M), mapping_));
                b = extent_ - 1;
            } else {
                a = Position(MapSample(M, mapping_));
                b = Position(MapSample(m, mapping_));
            }
            if (vertical_)
                MColorOpKernel::HorizontalSpan(bitmap_, a, time_ - column, b, f);
            else
                MColorOpKernel::VerticalSpan(bitmap_, column - 1, a, b, f);
            prevMin = m;
            prevMax = M;
        }
    }

private:
    // high at 0, low at the extent; far values clamp to the int range.
    int32_t Position(double g) const { return MGraphPixel((double(high_) - g) * scale_, extent_); }

    MBitmap& bitmap_;
    bool vertical_;
    int32_t time_;
    int32_t extent_;
    float high_;
    double scale_;
    MAudioImageMapping mapping_;
};

} // namespace

void MSampleBuffer::RenderToBitmap(MBitmap* bitmap, bool vertical, int32_t first, int32_t last, float low,
                                   float high, MColor colourA, MColor colourB, int32_t mapping) const
{
    // The bitmap check comes before the buffer check, so an empty bitmap throws even for an empty
    // buffer.
    if (bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
        throw MException(MString(), MString("Bitmap is not initialized."), MErrorGeneral);
    if (length_ <= 0)
        return;
    // The caller's range is not trusted: what lies outside draws nothing.
    first = std::max(first, 0);
    // Example: first -5 and last 1000000 on 1000 frames become 0 .. 999, so n is 1000. A last
    // below first gives n 0.
    last = std::min(last, length_ - 1);
    const int32_t n = last >= first ? last - first + 1 : 0;
    // NaN for low or high fails high > low, so nothing is drawn, but the blur still runs.
    const bool drawable = n > 0 && high > low && mapping >= 0 && mapping <= 4;
    if (drawable) {
        const TraceRenderer renderer(*bitmap, vertical, low, high, MAudioImageMapping(mapping));
        for (int32_t ch = 0; ch < channelCount_; ++ch) {
            // A mono buffer is drawn in black with the trace alpha. With more channels, channels
            // 0, 2 and so on use colourB, and channels 1, 3 and so on use colourA.
            const MColor color = channelCount_ == 1 ? MColor(0, 0, 0, kTraceAlpha)
                : ch % 2 == 0                       ? colourB
                                                    : colourA;
            const float* samples = channels_[ch] + first;
            // A poly-line is chosen when the samples are no more than the time pixels; otherwise
            // min/max columns are drawn.
            if (n <= renderer.GetTimeExtent())
                renderer.DrawPolyLine(samples, n, color);
            else
                renderer.DrawColumns(samples, n, color);
        }
    }
    bitmap->Blur(0.2f);
}
