#pragma once

#include "graphics/bitmap/MBaseBitmap.h"
#include "graphics/kernels/MCircleKernel.h"
#include "graphics/kernels/MFillCircleKernel.h"
#include "graphics/kernels/MFillRoundRectangleKernel.h"
#include "graphics/kernels/MRoundRectangleKernel.h"
#include "tests/graphics/kernels/RecordingFunctor.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

// A target that is nothing but a clip rectangle: the round-shape kernels read
// nothing else, so cases may reach far beyond any bitmap.
class ClipOnlyTarget : public MBaseBitmap {
public:
    explicit ClipOnlyTarget(const MRect& clip) { clip_ = clip; }
};

// Counts and hashes every pixel handed over, in order, and keeps the log when
// asked to; flags a pixel outside the clip. The hash folds x, y and coverage
// in turn as unsigned 32-bit words, FNV style, as the oracle script does.
class ClipRecorder {
public:
    explicit ClipRecorder(bool keepLog = true) { state_->keepLog = keepLog; }
    void ApplyCoverage(const MBaseBitmap& target, int32_t x, int32_t y, uint8_t coverage) const
    {
        State& s = *state_;
        if (!target.IsInClipRect(x, y))
            s.outsideClip = true;
        if (s.keepLog)
            s.log.push_back({x, y, coverage});
        ++s.count;
        for (uint32_t word : {uint32_t(x), uint32_t(y), uint32_t(coverage)})
            s.hash = (s.hash ^ word) * 0x100000001B3u;
    }
    const std::vector<Visit>& Log() const { return state_->log; }
    bool WentOutsideClip() const { return state_->outsideClip; }
    size_t Count() const { return state_->count; }
    uint64_t Hash() const { return state_->hash; }

private:
    struct State {
        bool keepLog = true;
        std::vector<Visit> log;
        bool outsideClip = false;
        size_t count = 0;
        uint64_t hash = 0xCBF29CE484222325u;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The four shapes by the names the oracle script uses: "circle" and
// "fillcircle" take cx, cy, r; "roundrect" and "fillroundrect" take x1, y1,
// x2, y2, radius.
inline ClipRecorder DrawShape(const std::string& shape, const std::vector<int32_t>& a, const MRect& clip,
                              bool keepLog = true)
{
    ClipOnlyTarget target(clip);
    ClipRecorder f(keepLog);
    if (shape == "circle")
        MColorOpKernel::Circle(target, MPoint(a[0], a[1]), a[2], f);
    else if (shape == "fillcircle")
        MColorOpKernel::FillCircle(target, MPoint(a[0], a[1]), a[2], f);
    else if (shape == "roundrect")
        MColorOpKernel::RoundRectangle(target, MRect(a[0], a[1], a[2], a[3]), a[4], f);
    else if (shape == "fillroundrect")
        MColorOpKernel::FillRoundRectangle(target, MRect(a[0], a[1], a[2], a[3]), a[4], f);
    return f;
}

// The eight mirror images of the offsets (p, q) around (cx, cy) in the walk's
// order, each at the coverage; FourWay is the first four of them.
inline std::vector<Visit> FourWay(int32_t cx, int32_t cy, int32_t p, int32_t q, int coverage)
{
    return {{cx + p, cy + q, coverage},
            {cx + p, cy - q, coverage},
            {cx - p, cy + q, coverage},
            {cx - p, cy - q, coverage}};
}

inline std::vector<Visit> EightWay(int32_t cx, int32_t cy, int32_t p, int32_t q, int coverage)
{
    std::vector<Visit> v = FourWay(cx, cy, p, q, coverage);
    for (const Visit& mirrored : FourWay(cx, cy, q, p, coverage))
        v.push_back(mirrored);
    return v;
}

// The coverages of a w x h window from (0, 0), row by row: -1 where no pixel
// was handed over, -2 where one was handed over more than once.
inline std::vector<std::vector<int>> CoverageGrid(const std::vector<Visit>& log, int w, int h)
{
    std::vector<std::vector<int>> grid(size_t(h), std::vector<int>(size_t(w), -1));
    for (const Visit& v : log)
        if (v.x >= 0 && v.x < w && v.y >= 0 && v.y < h) {
            int& cell = grid[size_t(v.y)][size_t(v.x)];
            cell = cell == -1 ? v.coverage : -2;
        }
    return grid;
}

} // namespace test
