/*
 * Owns the pixel storage of MBitmap: Allocate frees, then makes one block of true-colour pixels or
 * of palette plus index plane, sets every byte to a fill value and resets size and clip. The
 * SetSize variants pick the fill and storage kind, and skip reallocation when size and kind
 * already match. CopyFrom duplicates the block, TakeDataOf moves it together with the texture
 * record, and Free returns the bitmap to 0 x 0.
 */
#include "graphics/bitmap/MBitmap.h"

#include "graphics/bitmap/MAlphaMask.h"

#include <cstring>
#include <new>

namespace {

// The size of the one block. For 10 x 10 this is 100 + 256 * 4 = 1124 bytes in palette mode and
// 400 otherwise.
int64_t DataSize(int32_t width, int32_t height, bool paletteMode)
{
    const int64_t pixels = int64_t(width) * height;
    return paletteMode ? pixels + MBitmap::PaletteSize * 4 : pixels * 4;
}

} // namespace

void MBitmap::Allocate(const MPoint& size, bool paletteMode, uint8_t fill)
{
    Free();
    if (size.x < 1 || size.y < 1)
        return;
    // No allocation of that size can succeed; the limit keeps the byte count in range.
    if (int64_t(size.x) * size.y > (int64_t(1) << 40))
        MAbortOutOfMemory();
    const int64_t bytes = DataSize(size.x, size.y, paletteMode);
    data_.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!data_)
        MAbortOutOfMemory();
    std::memset(data_.get(), fill, size_t(bytes));
    paletteMode_ = paletteMode;
    SetSizeAndResetClip(size.x, size.y);
}

void MBitmap::SetSize(const MPoint& size)
{
    // A palette bitmap of the same size is still reallocated, so it comes back as white true
    // colour.
    if (size == GetSize() && !paletteMode_)
        return;
    Allocate(size, false, 0xFF);
}

void MBitmap::SetSizeWithSystemBitmap(const MPoint& size)
{
    if (size == GetSize() && !paletteMode_)
        return;
    Allocate(size, false, 0);
}

void MBitmap::SetSizeWithPalette(const MPoint& size, const MColor* palette)
{
    if (size == GetSize() && paletteMode_)
        return;
    Allocate(size, true, 0);
    // Allocate leaves palette mode unset only when the size was below 1 and the bitmap stayed
    // empty.
    if (!paletteMode_)
        return;
    // Without a palette the entries keep the block's opaque white.
    if (palette)
        std::memcpy(data_.get(), palette, PaletteSize * 4);
    else
        std::memset(data_.get(), 0xFF, PaletteSize * 4);
}

void MBitmap::Free()
{
    data_.reset();
    textureDescriptor_.Delete();
    paletteMode_ = false;
    SetEmptySize();
}

void MBitmap::CopyFrom(const MBitmap& other)
{
    if (&other == this)
        return;
    // Free also deletes this bitmap's texture record, and the copy takes none from the other.
    Free();
    if (other.IsEmpty())
        return;
    const int64_t bytes = other.GetDataSize();
    data_.reset(new (std::nothrow) uint8_t[size_t(bytes)]);
    if (!data_)
        MAbortOutOfMemory();
    std::memcpy(data_.get(), other.data_.get(), size_t(bytes));
    paletteMode_ = other.paletteMode_;
    SetSizeAndResetClip(other.width_, other.height_);
}

void MBitmap::TakeDataOf(MBitmap& other)
{
    if (&other == this)
        return;
    Free();
    data_ = std::move(other.data_);
    paletteMode_ = other.paletteMode_;
    textureDescriptor_.Assign(other.textureDescriptor_.Release());
    SetSizeAndResetClip(other.width_, other.height_);
    other.paletteMode_ = false;
    // other.data_ is already null after the move; this only resets its size, clip and storage
    // kind.
    other.SetEmptySize();
}

int64_t MBitmap::GetDataSize() const { return IsEmpty() ? 0 : DataSize(width_, height_, paletteMode_); }

void MBitmap::ExtractAlphaMask(MAlphaMask& mask) const
{
    // GetPixel goes through the palette, so palette bitmaps yield their entries' alpha.
    mask.SetSize(GetSize());
    for (int32_t y = 0; y < height_; ++y) {
        uint8_t* out = mask.GetAddress(0, y);
        for (int32_t x = 0; x < width_; ++x)
            out[x] = GetPixel(x, y).a;
    }
}
