// Rectangle arithmetic of the core.
#include "platform/window/WindowCoreState.h"

#include <algorithm>

namespace platform::window::core {

int32_t ClampToInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Saved window states feed these values, so nothing here may overflow.
Rect MakeWindowRect(int64_t x, int64_t y, int64_t width, int64_t height)
{
    width = std::clamp<int64_t>(width, 0, MaximumWindowExtent);
    height = std::clamp<int64_t>(height, 0, MaximumWindowExtent);
    return {ClampToInt(x), ClampToInt(y), ClampToInt(x + width), ClampToInt(y + height)};
}

Rect ClientRect(const WindowRecord& window) { return {0, 0, window.rect.Width(), window.rect.Height()}; }

Rect Intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Rect Union(const Rect& a, const Rect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// What is left of the update rectangle after the given part is painted. A
// rectangle cannot hold every remainder, so only a full strip is cut off.
Rect Subtract(const Rect& update, const Rect& painted)
{
    if (update.IsEmpty() || painted.IsEmpty())
        return update;
    Rect rest = update;
    const bool fullWidth = painted.left <= update.left && painted.right >= update.right;
    const bool fullHeight = painted.top <= update.top && painted.bottom >= update.bottom;
    if (fullWidth && fullHeight)
        return {};
    if (fullWidth && painted.top <= update.top && painted.bottom > update.top)
        rest.top = painted.bottom;
    else if (fullWidth && painted.bottom >= update.bottom && painted.top < update.bottom)
        rest.bottom = painted.top;
    else if (fullHeight && painted.left <= update.left && painted.right > update.left)
        rest.left = painted.right;
    else if (fullHeight && painted.right >= update.right && painted.left < update.right)
        rest.right = painted.left;
    return rest;
}

} // namespace platform::window::core
