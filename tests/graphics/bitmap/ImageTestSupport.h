#pragma once

#include "foundation/streams/MStream.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

inline std::ostream& operator<<(std::ostream& out, const MRect& r)
{
    return out << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ")";
}

inline std::ostream& operator<<(std::ostream& out, const MAlphaMaskSpan& s)
{
    return out << "{" << s.y << ", " << s.x1 << ", " << s.x2 << "}";
}

namespace test {

// A stream that reads its bytes but cannot tell its size, like a decompressor.
class UnsizedStream : public MStream {
public:
    explicit UnsizedStream(std::string bytes) : bytes_(std::move(bytes)) {}
    int32_t Read(void* buffer, int32_t count) override
    {
        const int32_t n = std::min<int32_t>(count, int32_t(bytes_.size() - position_));
        std::memcpy(buffer, bytes_.data() + position_, size_t(n));
        position_ += size_t(n);
        return n;
    }

private:
    std::string bytes_;
    size_t position_ = 0;
};

inline std::ostream& PrintColor(std::ostream& out, const MColor& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

// A colour that prints readably in assertion messages.
struct Rgba {
    MColor color;
    bool operator==(const Rgba& o) const { return color == o.color; }
    friend std::ostream& operator<<(std::ostream& out, const Rgba& c) { return PrintColor(out, c.color); }
};

// The colours of a bitmap, rows from the top, through the palette in palette mode.
inline std::vector<Rgba> PixelsOf(const MBitmap& bitmap)
{
    std::vector<Rgba> pixels;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            pixels.push_back({bitmap.GetPixel(x, y)});
    return pixels;
}

inline std::vector<uint8_t> CoverageOf(const MAlphaMask& mask)
{
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < mask.GetHeight(); ++y)
        for (int32_t x = 0; x < mask.GetWidth(); ++x)
            bytes.push_back(mask.GetAt(x, y));
    return bytes;
}

// A mask of the size whose bytes are given in row order.
inline void FillMask(MAlphaMask& mask, int32_t width, int32_t height, const std::vector<uint8_t>& bytes)
{
    mask.SetSize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            mask.SetAt(x, y, bytes[size_t(y * width + x)]);
}

// A 32-bit bitmap of the size whose pixels are given in row order.
inline void FillBitmap(MBitmap& bitmap, int32_t width, int32_t height, const std::vector<MColor>& pixels)
{
    bitmap.SetSize(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *bitmap.GetPixelAddress(x, y) = pixels[size_t(y * width + x)];
}

} // namespace test
