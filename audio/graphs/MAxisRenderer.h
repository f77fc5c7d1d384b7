#pragma once

#include "foundation/core/MRect.h"
#include "foundation/system/MSynchronizer.h"
#include "ui/value/MContent.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class MDrawer;

// Decides which labels a graph editor shows along one edge of its plot area:
// entries are texts at positions along the whole axis (0 at the left or
// bottom, 1 at the other end); a layout answers those that fit without
// overlapping in the visible part, with their pixels and rectangles.
class MAxisRenderer {
public:
    // One entry, and one laid-out label.
    struct Label {
        MContent text;
        double pixel = 0; // on the axis, in the editor's control coordinates
        double position = 0; // along the whole axis
        double viewPosition = 0; // along the visible part (0 .. 1 when visible)
        int32_t extent = 0; // text width (horizontal axis) or height (vertical)
        MRect rect;
    };
    // The answer of a layout.
    struct Layout {
        std::vector<Label> labels; // in increasing position
        std::vector<std::pair<double, double>> minorLines; // (pixel, position) of dropped entries
        bool minorLinesFlag = false; // the renderer's minor-lines option at the layout
    };

    virtual ~MAxisRenderer() = default;

    // Orientation 1 lays out along x, any other value along y (counted from the
    // strip's bottom); gap is the least number of free pixels between labels;
    // the view is the visible part of the axis. The drawer only measures.
    virtual void BuildLabels(MDrawer* drawer, const MRect& strip, int32_t orientation, Layout& out,
                             const int32_t& gap, const double& viewStart, const double& viewEnd)
        = 0;
};

// A renderer whose owner adds the entries. Labels of the two ends lie flush
// inside the axis; the others are taken greedily from the end toward the
// start while they keep the gap.
class MAxisRendererList : public MAxisRenderer {
public:
    MAxisRendererList() = default;
    MAxisRendererList(const MAxisRendererList&) = delete;
    MAxisRendererList& operator=(const MAxisRendererList&) = delete;

    void BuildLabels(MDrawer* drawer, const MRect& strip, int32_t orientation, Layout& out, const int32_t& gap,
                     const double& viewStart, const double& viewEnd) override;
    void AddEntry(const MContent& text, double position);
    void Clear();
    int32_t GetEntryCount() const { return int32_t(entries_.size()); }
    // The entry with the values of the last layout.
    const Label& GetEntry(int32_t index) const { return *entries_[index]; }

    // Entries a layout drops for lack of room come back as minor grid lines.
    bool minorLines = false;

protected:
    // One entry per value from..to by step (at least the one of from), the text
    // of v followed by suffix, at (v - from) / (to - from); to = from gives 0.
    void FillRange(int32_t from, int32_t to, int32_t step, const char* suffix);

private:
    MLock lock_;
    std::vector<std::unique_ptr<Label>> entries_;
};

// The percentages from..to by step, as "-100%" … "100%".
class MAxisRendererPercents : public MAxisRendererList {
public:
    MAxisRendererPercents(int32_t from, int32_t to, int32_t step) { Fill(from, to, step); }
    void Fill(int32_t from, int32_t to, int32_t step) { FillRange(from, to, step, "%"); }
};

// Consecutive integers; made with 0 .. 10.
class MAxisRendererIntegers : public MAxisRendererList {
public:
    MAxisRendererIntegers(int32_t, int32_t, int32_t) { Fill(0, 10); }
    void Fill(int32_t from, int32_t to) { FillRange(from, to, 1, ""); }
};
