#pragma once

#include "foundation/core/MObject.h"
#include "foundation/core/MRect.h"

#include <cstdint>
#include <map>
#include <vector>

// One run of pixels of a region row: x1 to x2 inclusive on row y.
struct MRegionSpan {
    int32_t y;
    int32_t x1;
    int32_t x2;
    bool operator==(const MRegionSpan&) const = default;
};

// A set of pixels for window shapes: an inclusive rectangle from which single
// pixels are taken out. The platform layer receives it row by row as spans.
class MWin32Region : public MObject {
public:
    // Every pixel from (left, top) to (right, bottom); an empty rectangle holds none.
    MWin32Region(int32_t left, int32_t top, int32_t right, int32_t bottom);

    const MRect& GetBounds() const { return bounds_; }
    bool Contains(int32_t x, int32_t y) const;
    // Takes the pixel out of the region; a pixel outside it changes nothing.
    void ExcludePixel(int32_t x, int32_t y);
    // The pixels as spans, rows from the top, spans in a row from the left.
    std::vector<MRegionSpan> GetSpans() const;

private:
    MRect bounds_;
    // Per row, the excluded x in ascending order.
    std::map<int32_t, std::vector<int32_t>> excluded_;
};
