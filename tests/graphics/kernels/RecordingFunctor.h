#pragma once

#include "graphics/bitmap/MBitmap.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace test {

struct Visit {
    int32_t x;
    int32_t y;
    int coverage;
    bool operator==(const Visit&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Visit& v)
{
    return out << "(" << v.x << ", " << v.y << " @" << v.coverage << ")";
}

// A functor that writes nothing and logs every pixel handed to it, in order.
// Copies share the log, as the kernels copy their functor freely.
class RecordingFunctor {
public:
    RecordingFunctor() : log_(std::make_shared<std::vector<Visit>>()) {}
    void ApplyCoverage(MBitmap& target, int32_t x, int32_t y, uint8_t coverage) const
    {
        // The contract: every pixel lies inside the clip rectangle.
        if (!target.IsInClipRect(x, y))
            outsideClip_ = true;
        log_->push_back({x, y, coverage});
    }
    const std::vector<Visit>& Log() const { return *log_; }
    bool WentOutsideClip() const { return outsideClip_; }

private:
    std::shared_ptr<std::vector<Visit>> log_;
    inline static bool outsideClip_ = false;
};

inline std::vector<Visit> Row(int32_t y, int32_t x1, int32_t x2)
{
    std::vector<Visit> v;
    for (int32_t x = x1; x <= x2; ++x)
        v.push_back({x, y, 255});
    return v;
}

inline std::vector<Visit> Column(int32_t x, int32_t y1, int32_t y2)
{
    std::vector<Visit> v;
    for (int32_t y = y1; y <= y2; ++y)
        v.push_back({x, y, 255});
    return v;
}

inline std::vector<Visit> Concat(std::initializer_list<std::vector<Visit>> parts)
{
    std::vector<Visit> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

} // namespace test
