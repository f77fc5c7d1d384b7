#pragma once

#include <cstdint>
#include <utility>

namespace MColorOpKernel {

// The ends of a span put in order and limited to low..high; false when
// nothing remains.
inline bool ClampSpan(int32_t a, int32_t b, int32_t low, int32_t high, int32_t& from, int32_t& to)
{
    if (a > b)
        std::swap(a, b);
    from = a > low ? a : low;
    to = b < high ? b : high;
    return from <= to;
}

} // namespace MColorOpKernel
