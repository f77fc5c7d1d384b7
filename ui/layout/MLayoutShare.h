#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// Shares of free space in proportion to ratios. The products are taken in 64
// bits so that large ratios cannot overflow; a sum of 0 gives no share.
inline int32_t ClampToInt32(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

inline int32_t LayoutShare(int64_t ratio, int64_t free, int64_t ratioSum)
{
    return ratioSum == 0 ? 0 : ClampToInt32(ratio * free / ratioSum);
}
