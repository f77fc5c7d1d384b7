#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// What a source colour does to a destination pixel; the names are the text
// form in XML.
enum class MColorOp : int32_t {
    None = 0,
    Alphablend = 1,
    Modulate = 2,
    Copy = 3,
    Overlay = 4,
    Color = 5,
    Invert = 6,
    Add = 7,
    Subtract = 8,
    Lighten = 9,
    Darken = 10,
    Difference = 11,
    IncContrast = 12,
    DecContrast = 13,
    LightenByContrast = 14,
    DarkenByContrast = 15,
    AddAndOverflow = 16,
};

// An empty text is Alphablend; a text that names no operation throws
// "Invalid MColorOp identifier to parse ({0}).".
MColorOp MParseColorOp(const MString& text);
// The name of an operation; an empty text for a value outside the enumeration.
MString MGetColorOpName(MColorOp op);
