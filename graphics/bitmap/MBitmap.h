#pragma once

#include "graphics/bitmap/MBaseBitmap.h"
#include "graphics/color/MColor.h"

#include <cstdint>
#include <memory>

class MAlphaMask;
class MStream;

// The raster image: width x height colours, rows top to bottom without gaps,
// pixel (x, y) at index width * y + x. In palette mode it holds a block of 256
// palette colours followed by an index plane of one byte per pixel whose rows
// are width bytes long. Pixel access does no bounds check: callers clip first.
class MBitmap : public MBaseBitmap {
public:
    static constexpr int32_t PaletteSize = 256;

    MBitmap() = default;
    MBitmap(int32_t width, int32_t height) { SetSize(MPoint(width, height)); }
    MBitmap(const MBitmap& other) { CopyFrom(other); }
    ~MBitmap() override { Free(); }

    // Copies size, storage kind and pixels; a copy of a palette bitmap gets its own plane.
    virtual void CopyFrom(const MBitmap& other);
    void Assign(const MBitmap& other) { CopyFrom(other); }

    // Opaque white pixels; the same size keeps the pixels. A width or height
    // below 1 leaves the bitmap empty.
    void SetSize(const MPoint& size);
    void SetSize(int32_t width, int32_t height) { SetSize(MPoint(width, height)); }
    // As SetSize, but new pixels start transparent black (all bytes 0).
    void SetSizeWithSystemBitmap(const MPoint& size);
    // Palette mode with the 256 given colours (opaque white without) and every index 0.
    void SetSizeWithPalette(const MPoint& size, const MColor* palette);
    // Releases the pixels and the texture record: 0 x 0, empty clip.
    void Free();
    // Frees this bitmap, then moves the other one's pixels and texture record
    // here; the other bitmap is left empty.
    void TakeDataOf(MBitmap& other);

    bool IsPaletteMode() const { return paletteMode_; }
    // The pixels, or in palette mode the palette followed by the index plane.
    uint8_t* GetData() const { return data_.get(); }
    int64_t GetDataSize() const;
    uint8_t* GetIndexPlane() const { return paletteMode_ ? data_.get() + PaletteSize * 4 : nullptr; }

    MColor* GetPixelAddress(int32_t x, int32_t y) const { return Pixels() + Offset(x, y); }
    MColor* GetPixelAddress(const MPoint& p) const { return GetPixelAddress(p.x, p.y); }
    static MColor* NextPixelAddress(MColor* address) { return address + 1; }
    // The colour at (x, y), through the palette in palette mode.
    MColor GetPixel(int32_t x, int32_t y) const
    {
        return paletteMode_ ? GetPaletteEntry(GetIndex(x, y)) : *GetPixelAddress(x, y);
    }
    // Reads the 32-bit pixel array; not for palette mode.
    MColor GetPixelDirect(int32_t x, int32_t y) const { return *GetPixelAddress(x, y); }
    uint8_t* GetIndexAddress(int32_t x, int32_t y) const { return GetIndexPlane() + Offset(x, y); }
    uint8_t GetIndex(int32_t x, int32_t y) const { return *GetIndexAddress(x, y); }
    MColor* GetPaletteEntryAddress(int32_t i) const { return Pixels() + i; }
    MColor GetPaletteEntry(int32_t i) const { return *GetPaletteEntryAddress(i); }

    // Sizes the mask like this bitmap; each byte is the pixel's alpha.
    void ExtractAlphaMask(MAlphaMask& mask) const;

    // Colour operations on every pixel, or on the 256 entries in palette
    // mode. Each ignores the clip rectangle and marks the bitmap changed.
    void Fill(MColor color);
    void InvertRGB();
    void MakeOpaque();
    void Colorize(MColor color, bool keepSaturation, bool shapeBrightness);
    void AdjustSaturation(int32_t offset, float factor);
    void InvertBrightness();

    // Each interior pixel mixed with its four neighbours' average by the
    // weight (0 to 1), in place from the top left; the border stays.
    void Blur(float weight);
    // Exchanges the rows top for bottom (the index rows in palette mode).
    void FlipVertical();
    // Quarter turns into a destination of the swapped size, which may be this
    // bitmap. A palette-mode source is read through its palette.
    void RotateClockwise(MBitmap& destination) const;
    void RotateCounterClockwise(MBitmap& destination) const;
    // The bilinear sample at (x, y), pixel centres at whole numbers, from the
    // four pixels around it; a point outside the bitmap takes its nearest
    // pixels, so nothing outside is read.
    MColor GetInterpolatedPixel(float x, float y) const;
    // One axis of that sample: the first of the two pixels read and the
    // weight of the second (0 to 255).
    struct SampleTap {
        int32_t index;
        uint8_t weight;
    };
    static SampleTap GetSampleTap(float v, int32_t size);
    // The sample from the taps of both axes; the bitmap must not be empty.
    MColor GetInterpolatedPixel(SampleTap x, SampleTap y) const
    {
        const MColor p = GetPixel(x.index, y.index);
        const MColor top = width_ > 1 ? p.Mix(GetPixel(x.index + 1, y.index), x.weight) : p;
        MColor bottom = p;
        if (height_ > 1)
            bottom = width_ > 1
                ? GetPixel(x.index, y.index + 1).Mix(GetPixel(x.index + 1, y.index + 1), x.weight)
                : GetPixel(x.index, y.index + 1);
        return top.Mix(bottom, y.weight);
    }
    // Scaled copies: the whole source stretched over the whole of this bitmap
    // with Copy and alpha 255 (a plain copy at the same size).
    void SetScaledCopy(const MBitmap& source, const MPoint& size);
    void Resize(const MPoint& size);
    // Palette mode becomes 32-bit pixels of the same colours; size, clip and
    // texture record stay.
    void ConvertToTrueColor();

    // Image files. The readers free the bitmap first and throw MException on
    // corrupt data, leaving the bitmap empty or partly filled.
    void LoadTGA(MStream& stream);
    void LoadJPEG(MStream& stream);
    void LoadPNG(MStream& stream);
    void LoadPNG(const MString& fileName);
    void SavePNG(MStream& stream) const;
    void SavePNG(const MString& fileName) const;

private:
    MColor* Pixels() const { return reinterpret_cast<MColor*>(data_.get()); }
    intptr_t Offset(int32_t x, int32_t y) const { return intptr_t(width_) * y + x; }
    // Frees, then allocates a bitmap of the size with every data byte set to fill.
    void Allocate(const MPoint& size, bool paletteMode, uint8_t fill);

    std::unique_ptr<uint8_t[]> data_;
    bool paletteMode_ = false;
};

// Copies the source pixels from sourcePoint on into the rectangle of the
// destination, clipped to the destination's clip and the source's extent;
// alpha is copied, nothing blends. Source and destination may be one bitmap.
void MBitmapRegionCopy(MBitmap& destination, const MBitmap& source, MRect rect, MPoint sourcePoint);
// Every pixel of the rectangle, clipped, becomes the colour (alpha too).
void MBitmapRegionFill(MBitmap& bitmap, MColor color, MRect rect);
