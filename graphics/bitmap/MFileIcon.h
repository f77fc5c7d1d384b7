#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

class MBitmap;

// The icon theme that file and folder icons come from.
inline constexpr const char* MIconThemeFolder = "/usr/share/icons/Adwaita";

// Loads the theme's folder or document icon for the size into the bitmap;
// true when the theme has it. Without it, or when it cannot be read, the
// bitmap stays as it was.
bool MLoadThemeIcon(MBitmap& bitmap, int32_t size, bool directory, const MString& themeFolder);
