#pragma once

#include "foundation/text/MString.h"

// Where the font code keeps its files in the program's data folders.
namespace MFontDataPaths {

// "Fonts" in the all-users data folder (created when missing; throws when it cannot be).
MString GlobalFontsFolder();
// "SystemFonts.cache" in the per-user data folder, copied there first from
// the all-users folder when only that has it.
MString SystemFontCacheFile();

} // namespace MFontDataPaths
