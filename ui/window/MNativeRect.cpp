/*
 * Converts between the framework's inclusive rectangles and the layer's right- and
 * bottom-exclusive ones, in 64 bits clamped to int32.
 */
#include "ui/window/MNativeRect.h"

#include <algorithm>

namespace {

int32_t Clamped(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

} // namespace

platform::window::Rect ToNativeRect(const MRect& rect) { return ToNativeRect(rect, MPoint()); }

platform::window::Rect ToNativeRect(const MRect& rect, MPoint offset)
{
    const int64_t x = offset.x, y = offset.y;
    // MRect(0, 0, 9, 9) with offset (5, 5) becomes left 5, top 5, right 15, bottom 15.
    return {Clamped(rect.x1 + x), Clamped(rect.y1 + y), Clamped(rect.x2 + x + 1), Clamped(rect.y2 + y + 1)};
}

MRect FromNativeRect(const platform::window::Rect& rect)
{
    return MRect(rect.left, rect.top, Clamped(int64_t(rect.right) - 1), Clamped(int64_t(rect.bottom) - 1));
}
