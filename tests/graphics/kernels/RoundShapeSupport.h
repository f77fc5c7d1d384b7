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

} // namespace test
