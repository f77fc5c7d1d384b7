#pragma once

#include "foundation/core/MRect.h"
#include "platform/window/WindowTypes.h"

// The one conversion between the framework's rectangles (inclusive corners)
// and the window layer's (exclusive at right and bottom). Reckoned in 64 bits
// and clamped to the int range, so an edge at the end of the range stays there.
platform::window::Rect ToNativeRect(const MRect& rect);
// The rectangle moved by the offset first (a control's rectangle into its window's coordinates).
platform::window::Rect ToNativeRect(const MRect& rect, MPoint offset);
MRect FromNativeRect(const platform::window::Rect& rect);
