#include "graphics/bitmap/MBitmap.h"

#include "graphics/color/MColorOpFunctor.h"
#include "graphics/kernels/MStretchBltKernel.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

namespace {

// The pixels a colour operation touches: the 256 entries in palette mode.
template <typename Operation>
void ForEachColor(MBitmap& bitmap, Operation operation)
{
    if (bitmap.IsEmpty())
        return;
    MColor* colors = bitmap.IsPaletteMode() ? bitmap.GetPaletteEntryAddress(0) : bitmap.GetPixelAddress(0, 0);
    const int64_t count
        = bitmap.IsPaletteMode() ? MBitmap::PaletteSize : int64_t(bitmap.GetWidth()) * bitmap.GetHeight();
    for (int64_t i = 0; i < count; ++i)
        operation(colors[i]);
}

// The index of the left (or upper) of the two pixels a sample reads, and its
// weight. Inside 0 .. size - 1 this is the truncation and the distance from
// it; outside, and for NaN, the nearest pair of the bitmap.
int32_t SampleIndex(float v, int32_t size)
{
    const int32_t last = size > 1 ? size - 2 : 0;
    if (!(v > 0.0f))
        return 0;
    if (v >= float(size - 1))
        return last;
    return std::min(int32_t(v), last);
}

uint8_t SampleWeight(float v, int32_t index)
{
    const float f = v - float(index);
    // Outside the bitmap the weight is clamped to its range; NaN weighs 0.
    if (!(f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    return uint8_t(int(double(f) * 255.0));
}

// Sizes the destination (which may be the source) to the swapped size and
// puts each source pixel (x, y) at place(x, y).
template <typename Place>
void QuarterTurn(const MBitmap& source, MBitmap& destination, Place place)
{
    if (&destination == &source) {
        MBitmap turned;
        QuarterTurn(source, turned, place);
        destination.TakeDataOf(turned);
        return;
    }
    destination.SetSize(source.GetHeight(), source.GetWidth());
    for (int32_t y = 0; y < source.GetHeight(); ++y)
        for (int32_t x = 0; x < source.GetWidth(); ++x)
            *destination.GetPixelAddress(place(x, y)) = source.GetPixel(x, y);
}

} // namespace

void MBitmap::Fill(MColor color)
{
    ForEachColor(*this, [color](MColor& c) { c = color; });
    SetChanged(1);
}

void MBitmap::InvertRGB()
{
    ForEachColor(*this, [](MColor& c) { c.InvertRGB(); });
    SetChanged(1);
}

void MBitmap::MakeOpaque()
{
    ForEachColor(*this, [](MColor& c) { c.a = 255; });
    SetChanged(1);
}

void MBitmap::Colorize(MColor color, bool keepSaturation, bool shapeBrightness)
{
    ForEachColor(*this, [&](MColor& c) { c.ColorizeEx(color, keepSaturation, shapeBrightness); });
    SetChanged(1);
}

void MBitmap::AdjustSaturation(int32_t offset, float factor)
{
    ForEachColor(*this, [&](MColor& c) { c.AdjustSaturation(offset, factor); });
    SetChanged(1);
}

void MBitmap::InvertBrightness()
{
    ForEachColor(*this, [](MColor& c) { c.InvertBrightness(); });
    SetChanged(1);
}

void MBitmap::Blur(float weight)
{
    SetChanged(1);
    if (width_ < 3 || height_ < 3)
        return;
    ConvertToTrueColor();
    const uint8_t f = uint8_t(MTruncateToInt(double(weight) * 255.0));
    for (int32_t y = 1; y < height_ - 1; ++y) {
        MColor* row = GetPixelAddress(0, y);
        const MColor* above = row - width_;
        const MColor* below = row + width_;
        // The left and upper neighbours are already blurred in this pass.
        for (int32_t x = 1; x < width_ - 1; ++x) {
            MColor average;
            average.SetAverage(row[x - 1], row[x + 1], above[x], below[x]);
            row[x] = row[x].Mix(average, f);
        }
    }
}

void MBitmap::FlipVertical()
{
    SetChanged(1);
    if (IsEmpty())
        return;
    const size_t rowBytes = size_t(width_) * (paletteMode_ ? 1 : 4);
    uint8_t* plane = paletteMode_ ? GetIndexPlane() : data_.get();
    for (int32_t y = 0; y < height_ / 2; ++y)
        std::swap_ranges(plane + rowBytes * size_t(y), plane + rowBytes * size_t(y + 1),
                         plane + rowBytes * size_t(height_ - 1 - y));
}

void MBitmap::RotateClockwise(MBitmap& destination) const
{
    QuarterTurn(*this, destination, [h = height_](int32_t x, int32_t y) { return MPoint(h - 1 - y, x); });
}

void MBitmap::RotateCounterClockwise(MBitmap& destination) const
{
    QuarterTurn(*this, destination, [w = width_](int32_t x, int32_t y) { return MPoint(y, w - 1 - x); });
}

MBitmap::SampleTap MBitmap::GetSampleTap(float v, int32_t size)
{
    const int32_t index = SampleIndex(v, size);
    return SampleTap {index, SampleWeight(v, index)};
}

MColor MBitmap::GetInterpolatedPixel(float x, float y) const
{
    if (IsEmpty())
        return MColor();
    return GetInterpolatedPixel(GetSampleTap(x, width_), GetSampleTap(y, height_));
}

void MBitmap::SetScaledCopy(const MBitmap& source, const MPoint& size)
{
    if (&source == this) {
        Resize(size);
        return;
    }
    if (source.GetSize() == size) {
        Assign(source);
    } else {
        SetSize(size);
        // The whole bitmap is drawn whatever its clip, which stays as it was.
        const MRect clip = GetClipRect();
        ResetClipRect();
        MColorOpKernel::StretchBlt(*this, GetRect(), source, source.GetRect(),
                                   MColorOpFunctor<MColorOp::Copy>(uint8_t(255)));
        clip_ = clip;
    }
    SetChanged(1);
}

void MBitmap::Resize(const MPoint& size)
{
    if (GetSize() == size)
        return;
    MBitmap scaled;
    scaled.SetScaledCopy(*this, size);
    TakeDataOf(scaled);
    SetChanged(1);
}

void MBitmap::ConvertToTrueColor()
{
    if (!paletteMode_)
        return;
    const int64_t count = int64_t(width_) * height_;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(count * 4)]);
    if (!pixels)
        MAbortOutOfMemory();
    const MColor* palette = GetPaletteEntryAddress(0);
    const uint8_t* indices = GetIndexPlane();
    MColor* out = reinterpret_cast<MColor*>(pixels.get());
    for (int64_t i = 0; i < count; ++i)
        out[i] = palette[indices[i]];
    data_ = std::move(pixels);
    paletteMode_ = false;
}

void MBitmapRegionCopy(MBitmap& destination, const MBitmap& source, MRect rect, MPoint sourcePoint)
{
    if (destination.ClipBlitRect(rect, sourcePoint, source))
        return;
    destination.ConvertToTrueColor();
    const int32_t width = rect.GetWidth();
    if (source.IsPaletteMode()) {
        for (int32_t y = 0; y < rect.GetHeight(); ++y) {
            MColor* out = destination.GetPixelAddress(rect.x1, rect.y1 + y);
            for (int32_t x = 0; x < width; ++x)
                out[x] = source.GetPixel(sourcePoint.x + x, sourcePoint.y + y);
        }
    } else {
        // Within one bitmap, rows are taken in the order that reads each
        // source row before it is overwritten; memmove covers overlap in a row.
        const bool upward = &destination == &source && rect.y1 > sourcePoint.y;
        for (int32_t i = 0; i < rect.GetHeight(); ++i) {
            const int32_t y = upward ? rect.GetHeight() - 1 - i : i;
            std::memmove(destination.GetPixelAddress(rect.x1, rect.y1 + y),
                         source.GetPixelAddress(sourcePoint.x, sourcePoint.y + y), size_t(width) * 4);
        }
    }
    destination.SetChanged(1);
}

void MBitmapRegionFill(MBitmap& bitmap, MColor color, MRect rect)
{
    if (bitmap.ClipRect(rect))
        return;
    bitmap.ConvertToTrueColor();
    // wchar_t is a 32-bit unit here, and the runtime's wide fill is vectorised.
    static_assert(sizeof(wchar_t) == sizeof(MColor));
    const auto word = wchar_t(color.GetWord());
    for (int32_t y = rect.y1; y <= rect.y2; ++y)
        std::wmemset(reinterpret_cast<wchar_t*>(bitmap.GetPixelAddress(rect.x1, y)), word,
                     size_t(rect.GetWidth()));
    bitmap.SetChanged(1);
}
