#pragma once

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/text/MString.h"

#include <cstdint>

// The text forms of the standard icons, bitmaps, fonts, colours and style
// sizes, in value order: the names the mark-up and the style files use.
extern const char* const MStdIconNames[145];
extern const char* const MStdBitmapNames[5];
extern const char* const MStdFontNames[8];
extern const char* const MStdColorNames[5];
extern const char* const MStdSizeNames[26];

extern const MEnumNameTable MStdIconTable;
extern const MEnumNameTable MStdBitmapTable;
extern const MEnumNameTable MStdFontTable;
extern const MEnumNameTable MStdColorTable;
extern const MEnumNameTable MStdSizeTable;

// Lookups by name, ASCII case ignored; an empty or unknown name gives 0.
int32_t MParseStdIcon(const MString& name);
int32_t MParseStdBitmap(const MString& name);
int32_t MParseStdFont(const MString& name);
int32_t MParseStdColor(const MString& name);
int32_t MParseStdSize(const MString& name);
