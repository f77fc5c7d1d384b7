/*
 * Manages an 8-bit coverage buffer of width_ times height_ bytes, two caches derived from it (the
 * covered row spans and a bitmap tinted by the coverage), and a texture record that Free releases.
 * SetSize and Load share one allocation path that frees first and resets the clip. Clear zeroes
 * the bytes and drops both caches. Drawing goes through the shared kernels, or through FillDot
 * with a coverage functor. Rotation and region building read the bytes directly.
 */
#include "graphics/bitmap/MAlphaMask.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "graphics/bitmap/MImageInput.h"
#include "graphics/color/MPixelFunctors.h"
#include "graphics/kernels/MLineKernel.h"
#include "graphics/kernels/MPolyLineAddPointKernel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t MaskMagic = 0x4B53414D; // "MASK"
// Pixels below this coverage are cut out of a window shape.
constexpr uint8_t RegionCoverageCutOff = 100;

} // namespace

void MAlphaMask::SetSize(const MPoint& size)
{
    // Freed first, so a size below 1 leaves the mask empty, with nothing kept from before.
    Free();
    if (size.x < 1 || size.y < 1)
        return;
    // No allocation of that size can succeed; the limit keeps the byte count in range.
    const int64_t bytes = int64_t(size.x) * size.y;
    // 2^40 bytes is a terabyte; beyond it the process aborts rather than throwing.
    if (bytes > (int64_t(1) << 40))
        MAbortOutOfMemory();
    // Zeroed, so no reader ever sees coverage nobody wrote.
    coverage_.reset(new (std::nothrow) uint8_t[size_t(bytes)]());
    if (!coverage_)
        MAbortOutOfMemory();
    // The clip is reset after the size so that it covers the new bounds.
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

void MAlphaMask::PolyLineAddPoint(const MPointDouble& point, MAlphaMaskFunctor f)
{
    MColorOpKernel::PolyLineAddPoint(*this, point, f);
}

void MAlphaMask::Line(MAlphaMaskFunctor f, const MPointDouble& from, const MPointDouble& to)
{
    MColorOpKernel::Line(*this, from, to, f);
}

void MAlphaMask::FillDot(const MPoint& centre, MAlphaMaskFunctor f)
{
    constexpr int32_t radius = 2;
    const MRect clip = GetClipRect();
    const int64_t px = centre.x, py = centre.y;
    // Returns when the 5 x 5 square lies wholly outside the clip. The centre is held in 64 bits so
    // that adding or subtracting 2 cannot overflow.
    if (px + radius < clip.x1 || px - radius > clip.x2 || py + radius < clip.y1 || py - radius > clip.y2)
        return;
    // Offsets stay within -2 .. 2, so no coordinate below leaves the int range.
    const auto edge = [](int32_t dx, int32_t dy) {
        const float d = std::sqrt(float(dx * dx + dy * dy));
        // Coverage is 255 * clamp(3 - d): d = 2 gives 255, and d = sqrt 5 gives about 194.
        return uint8_t(255.0f * std::clamp(float(radius) - d + 1.0f, 0.0f, 1.0f));
    };
    const auto dy0 = int32_t(std::max<int64_t>(-radius, clip.y1 - py));
    const auto dy1 = int32_t(std::min<int64_t>(radius, clip.y2 - py));
    for (int32_t dy = dy0; dy <= dy1; ++dy) {
        const double offset = std::abs(dy) - 0.5;
        // Rows 0 and ±1 get k = 2 (from sqrt(3.75) + 0.5), and rows ±2 get k = 1 (from sqrt(1.75)
        // + 0.5). That gives the 5 x 5 square without its corners.
        const auto k = int32_t(std::sqrt(radius * radius - offset * offset) + 0.5);
        const auto dxa = int32_t(std::max<int64_t>(-k, clip.x1 - px));
        const auto dxb = int32_t(std::min<int64_t>(k, clip.x2 - px));
        // The outer rows are rim all along; the others only at their two ends.
        const bool rimRow = (dy == dy0 && dy0 < 0) || dy == dy1;
        const auto y = int32_t(py + dy);
        for (int32_t dx = dxa; dx <= dxb; ++dx) {
            const uint8_t coverage = rimRow || dx == dxa || dx == dxb ? edge(dx, dy) : 255;
            f.ApplyCoverage(*this, int32_t(px + dx), y, coverage);
        }
    }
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
            // A row of 0 5 7 0 9 gives the spans 1 to 2 and 4 to 4. A mask with no rows gives an
            // empty list, not null.
            rowSpans_->Add(MAlphaMaskSpan {y, x0, x - 1});
        }
    }
}

MBitmap* MAlphaMask::GetColoredBitmap(MColor color)
{
    // The cache is reused only for the same colour; Clear and Free drop it.
    if (coloredBitmap_ && coloredBitmapColor_ == color)
        return coloredBitmap_.get();
    auto bitmap = std::make_unique<MBitmap>(width_, height_);
    // A mask with no pixels gives an empty bitmap, with nothing to fill.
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
        // Writing into this mask directly would overwrite pixels still to be read, so the result
        // is built in a separate mask and its buffer is moved in.
        MAlphaMask turned;
        RotateClockwise(turned);
        destination.TakeCoverageOf(turned);
        return;
    }
    destination.SetSize(height_, width_);
    // Width 3 and height 2 give a 2 x 3 destination, and pixel (0, 0) lands at (1, 0).
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            destination.SetAt(height_ - 1 - y, x, GetAt(x, y));
}

void MAlphaMask::TakeCoverageOf(MAlphaMask& other)
{
    Free();
    coverage_ = std::move(other.coverage_);
    // The size is read from other before other.Free empties it.
    SetSizeAndResetClip(other.width_, other.height_);
    other.Free();
}

void MAlphaMask::CreateRegion(MWin32Region& region) const
{
    // Starts from the whole rectangle; an empty mask gives (0, 0, -1, -1).
    region = MWin32Region(0, 0, width_ - 1, height_ - 1);
    for (int32_t y = 0; y < height_; ++y)
        for (int32_t x = 0; x < width_; ++x)
            if (GetAt(x, y) < RegionCoverageCutOff)
                region.ExcludePixel(x, y);
}

void MAlphaMask::Load(MStream& stream)
{
    // On a wrong magic word the mask is left as it was.
    if (stream.ReadU32() != MaskMagic)
        throw MException(MString("Alphamask stream content is invalid."), MErrorGeneral);
    const uint32_t width = stream.ReadU32();
    const uint32_t height = stream.ReadU32();
    // The two unused words are read only to move past them.
    stream.ReadU32();
    stream.ReadU32();
    // Sizes of 2^31 and more read as negative and leave the mask empty.
    const MPoint size {int32_t(width), int32_t(height)};
    if (size.x < 1 || size.y < 1) {
        Free();
        return;
    }
    const int64_t bytes = int64_t(size.x) * size.y;
    // Called before SetSize, so the check on the stream comes ahead of the allocation.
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
