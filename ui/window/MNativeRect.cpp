#include "ui/window/MNativeRect.h"

#include <algorithm>

namespace {

int32_t Clamped(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

} // namespace

platform::window::Rect ToNativeRect(const MRect& rect)
{
    return {rect.x1, rect.y1, Clamped(int64_t(rect.x2) + 1), Clamped(int64_t(rect.y2) + 1)};
}

MRect FromNativeRect(const platform::window::Rect& rect)
{
    return MRect(rect.left, rect.top, Clamped(int64_t(rect.right) - 1), Clamped(int64_t(rect.bottom) - 1));
}
