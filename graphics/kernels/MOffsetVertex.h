#pragma once

#include "foundation/core/MNumeric.h"
#include "foundation/core/MPoint.h"

#include <cstdint>

namespace MColorOpKernel::Detail {

// A vertex plus the offset, limited to the 32-bit range instead of wrapping.
inline MPoint OffsetVertex(const MPoint& p, const MPoint& offset)
{
    auto limit = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    return MPoint(limit(int64_t(p.x) + offset.x), limit(int64_t(p.y) + offset.y));
}

// The sum in double, then each coordinate truncated toward zero; values
// beyond the 32-bit range are limited to it and NaN counts as 0.
inline MPoint OffsetVertex(const MPointDouble& p, const MPoint& offset)
{
    return MPoint(MTruncateToInt(p.x + offset.x), MTruncateToInt(p.y + offset.y));
}

} // namespace MColorOpKernel::Detail
