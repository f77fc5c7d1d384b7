#include "graphics/bitmap/MAlphaMask.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "graphics/bitmap/MImageInput.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t MaskMagic = 0x4B53414D; // "MASK"
// Pixels below this coverage are cut out of a window shape.
constexpr uint8_t RegionCoverageCutOff = 100;

} // namespace

void MAlphaMask::SetSize(const MPoint& size)
{
    Free();
    if (size.x < 1 || size.y < 1)
        return;
    // No allocation of that size can succeed; the limit keeps the byte count in range.
    const int64_t bytes = int64_t(size.x) * size.y;
    if (bytes > (int64_t(1) << 40))
        MAbortOutOfMemory();
    // Zeroed, so no reader ever sees coverage nobody wrote.
    coverage_.reset(new (std::nothrow) uint8_t[size_t(bytes)]());
    if (!coverage_)
        MAbortOutOfMemory();
    SetSizeAndResetClip(size.x, size.y);
}

void MAlphaMask::Free()
{
    coverage_.reset();
    rowSpans_.reset();
    coloredBitmap_.reset();
    textureDescriptor_.Delete();
    SetEmptySize();
}

void MAlphaMask::Clear()
{
    if (coverage_)
        std::memset(coverage_.get(), 0, size_t(int64_t(width_) * height_));
    rowSpans_.reset();
    coloredBitmap_.reset();
}

void MAlphaMask::BuildRowSpans()
{
    rowSpans_ = std::make_unique<RowSpans>();
    for (int32_t y = 0; y < height_; ++y) {
        const uint8_t* row = GetAddress(0, y);
        int32_t x = 0;
        while (x < width_) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int32_t x0 = x;
            while (x < width_ && row[x] != 0)
                ++x;
            rowSpans_->Add(MAlphaMaskSpan {y, x0, x - 1});
        }
    }
}

MBitmap* MAlphaMask::GetColoredBitmap(MColor color)
{
    if (coloredBitmap_ && coloredBitmapColor_ == color)
        return coloredBitmap_.get();
    auto bitmap = std::make_unique<MBitmap>(width_, height_);
    if (!bitmap->IsEmpty()) {
        MColor* pixels = bitmap->GetPixelAddress(0, 0);
        const int64_t count = int64_t(width_) * height_;
        for (int64_t i = 0; i < count; ++i)
            pixels[i] = color.WithScaledAlpha(coverage_[i]);
    }
    coloredBitmap_ = std::move(bitmap);
    coloredBitmapColor_ = color;
    return coloredBitmap_.get();
}

void MAlphaMask::RotateClockwise(MAlphaMask& destination) const
{
    if (&destination == this) {
        MAlphaMask turned;
        RotateClockwise(turned);
        destination.TakeCoverageOf(turned);
        return;
    }
    destination.SetSize(height_, width_);
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            destination.SetAt(height_ - 1 - y, x, GetAt(x, y));
}

void MAlphaMask::TakeCoverageOf(MAlphaMask& other)
{
    Free();
    coverage_ = std::move(other.coverage_);
    SetSizeAndResetClip(other.width_, other.height_);
    other.Free();
}

void MAlphaMask::CreateRegion(MWin32Region& region) const
{
    region = MWin32Region(0, 0, width_ - 1, height_ - 1);
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            if (GetAt(x, y) < RegionCoverageCutOff)
                region.ExcludePixel(x, y);
}

void MAlphaMask::Load(MStream& stream)
{
    if (stream.ReadU32() != MaskMagic)
        throw MException(MString("Alphamask stream content is invalid."), MErrorGeneral);
    const uint32_t width = stream.ReadU32();
    const uint32_t height = stream.ReadU32();
    stream.ReadU32();
    stream.ReadU32();
    // Sizes of 2^31 and more read as negative and leave the mask empty.
    const MPoint size {int32_t(width), int32_t(height)};
    if (size.x < 1 || size.y < 1) {
        Free();
        return;
    }
    const int64_t bytes = int64_t(size.x) * size.y;
    MRequireStreamBytes(stream, bytes);
    SetSize(size);
    // A stream that ends inside the coverage leaves the rest 0.
    MReadStreamBytesUpTo(stream, coverage_.get(), bytes);
}

void MAlphaMask::LoadFromMemory(const void* address, int32_t byteCount)
{
    MMemoryStream stream(address, byteCount);
    Load(stream);
}
