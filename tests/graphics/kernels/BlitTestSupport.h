#pragma once

#include "graphics/bitmap/MBitmap.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace test {

// One blit pixel: where it went and the source colour handed over.
struct BlitVisit {
    int32_t x;
    int32_t y;
    uint32_t source;
    bool operator==(const BlitVisit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const BlitVisit& v)
{
    return out << "(" << v.x << ", " << v.y << " <- " << std::hex << v.source << std::dec << ")";
}

// Logs every source pixel handed to it and writes nothing; copies share the log.
class BlitRecorder {
public:
    BlitRecorder() : log_(std::make_shared<std::vector<BlitVisit>>()) {}
    void Apply(MBitmap& target, int32_t x, int32_t y, MColor source) const
    {
        if (!target.IsInClipRect(x, y))
            outsideClip_ = true;
        log_->push_back({x, y, source.GetWord()});
    }
    const std::vector<BlitVisit>& Log() const { return *log_; }
    bool WentOutsideClip() const { return outsideClip_; }

private:
    std::shared_ptr<std::vector<BlitVisit>> log_;
    inline static bool outsideClip_ = false;
};

// A source whose pixel (x, y) is the colour Code(x, y), so each logged colour
// names the pixel read.
inline uint32_t Code(int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); }
inline MBitmap CodedSource(int32_t width, int32_t height)
{
    MBitmap b(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *b.GetPixelAddress(x, y) = MColor::FromWord(Code(x, y));
    return b;
}

// The visits of a row x1..x2 reading source columns from sx on in row sy.
inline std::vector<BlitVisit> SourceRow(int32_t y, int32_t x1, int32_t x2, int32_t sx, int32_t sy)
{
    std::vector<BlitVisit> v;
    for (int32_t x = x1; x <= x2; ++x)
        v.push_back({x, y, Code(sx + x - x1, sy)});
    return v;
}

} // namespace test
