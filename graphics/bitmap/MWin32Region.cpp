/*
 * Holds a rectangle of pixels minus single excluded ones, kept per row as sorted x lists that
 * lookups and span listing depend on.
 */
#include "graphics/bitmap/MWin32Region.h"

#include <algorithm>

MWin32Region::MWin32Region(int32_t left, int32_t top, int32_t right, int32_t bottom)
    : bounds_(left, top, right, bottom)
{
}

bool MWin32Region::Contains(int32_t x, int32_t y) const
{
    if (!bounds_.Contains(x, y))
        return false;
    const auto row = excluded_.find(y);
    // Rows with nothing excluded have no map entry.
    return row == excluded_.end() || !std::binary_search(row->second.begin(), row->second.end(), x);
}

void MWin32Region::ExcludePixel(int32_t x, int32_t y)
{
    if (!bounds_.Contains(x, y))
        return;
    std::vector<int32_t>& row = excluded_[y];
    // Inserting at the lower bound keeps the row sorted and skips an x already present.
    const auto at = std::lower_bound(row.begin(), row.end(), x);
    if (at == row.end() || *at != x)
        row.insert(at, x);
}

std::vector<MRegionSpan> MWin32Region::GetSpans() const
{
    std::vector<MRegionSpan> spans;
    if (bounds_.IsEmpty())
        return spans;
    // 64-bit positions, so a row that reaches INT32_MAX ends without overflow.
    for (int64_t y = bounds_.y1; y <= bounds_.y2; ++y) {
        int64_t start = bounds_.x1;
        const auto row = excluded_.find(int32_t(y));
        if (row != excluded_.end())
            for (const int32_t x : row->second) {
                // Neighbouring excluded pixels push no empty span; bounds 0 to 4 with 1 and 2
                // excluded give spans 0..0 and 3..4.
                if (x > start)
                    spans.push_back({int32_t(y), int32_t(start), x - 1});
                start = int64_t(x) + 1;
            }
        if (start <= bounds_.x2)
            spans.push_back({int32_t(y), int32_t(start), bounds_.x2});
    }
    return spans;
}
