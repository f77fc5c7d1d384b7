#pragma once

#include "foundation/containers/MList.h"
#include "graphics/bitmap/MBaseBitmap.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/bitmap/MWin32Region.h"

#include <cstdint>
#include <memory>

class MAlphaMaskFunctor;
class MStream;

// One run of consecutive covered (non-zero) bytes of a mask row, last x inclusive.
struct MAlphaMaskSpan {
    int32_t y;
    int32_t x1;
    int32_t x2;
    bool operator==(const MAlphaMaskSpan&) const = default;
};

// An 8-bit coverage image: one byte per pixel from 0 (not covered) to 255,
// rows top to bottom without gaps, byte (x, y) at width * y + x. Coverage
// access does no bounds check: callers clip first.
class MAlphaMask : public MBaseBitmap {
public:
    using RowSpans = MList<MAlphaMaskSpan>;

    MAlphaMask() = default;
    ~MAlphaMask() override { Free(); }

    // Every coverage byte 0; a width or height below 1 leaves the mask empty.
    void SetSize(const MPoint& size);
    void SetSize(int32_t width, int32_t height) { SetSize(MPoint(width, height)); }
    // Releases coverage, row spans, coloured bitmap and texture record.
    void Free();
    // Coverage 0 everywhere; the size stays, row spans and coloured bitmap go.
    void Clear();

    uint8_t GetAt(int32_t x, int32_t y) const { return coverage_[Offset(x, y)]; }
    uint8_t* GetAddress(int32_t x, int32_t y) const { return coverage_.get() + Offset(x, y); }
    void SetAt(int32_t x, int32_t y, uint8_t value) { coverage_[Offset(x, y)] = value; }

    // The covered runs as they were at the last BuildRowSpans; null before.
    const RowSpans* GetRowSpans() const { return rowSpans_.get(); }
    void BuildRowSpans();

    // The mask as a bitmap of the colour with its alpha scaled by the coverage.
    // The mask keeps it for the same colour until Clear, Free or another colour.
    MBitmap* GetColoredBitmap(MColor color);

    // Drawing with the coverage-adding functor, clipped to the clip rectangle.
    // An anti-aliased line from the current double point to point, unless the
    // two are equal; point then becomes the current point.
    void PolyLineAddPoint(const MPointDouble& point, MAlphaMaskFunctor f);
    void Line(MAlphaMaskFunctor f, const MPointDouble& from, const MPointDouble& to);
    // A dot of radius 2: the 5 x 5 square without its corners, anti-aliased at its rim.
    void FillDot(const MPoint& centre, MAlphaMaskFunctor f);

    // destination (height - 1 - y, x) = this (x, y); the destination may be this mask.
    void RotateClockwise(MAlphaMask& destination) const;
    // The whole mask less every pixel of coverage below 100.
    void CreateRegion(MWin32Region& region) const;

    // Reads the MASK format: "MASK", width, height, two unused words, coverage.
    void Load(MStream& stream);
    void LoadFromMemory(const void* address, int32_t byteCount);

private:
    intptr_t Offset(int32_t x, int32_t y) const { return intptr_t(width_) * y + x; }
    void TakeCoverageOf(MAlphaMask& other);

    std::unique_ptr<MBitmap> coloredBitmap_;
    MColor coloredBitmapColor_;
    std::unique_ptr<uint8_t[]> coverage_;
    std::unique_ptr<RowSpans> rowSpans_;
};
