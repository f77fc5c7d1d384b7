#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// One placeholder of the syntax that the formatter writes and the scanner reads:
// after "{", an index of up to three characters (an optional "-", then digits;
// none is 0), then specification letters up to "}": blank or "0" followed by up
// to two digits sets the fill and the width, "." followed by up to two digits the
// precision, "+" and "x" set flags, anything else (";" and ":" by convention) is
// ignored. Letters are told apart by the low byte of each character.
struct MStringPlaceholder {
    static constexpr uint8_t Hexadecimal = 1; // "x"
    static constexpr uint8_t PlusSign = 2; // "+"

    int32_t index = 0;
    uint8_t flags = 0;
    bool hasWidth = false;
    uint8_t fill = ' ';
    int32_t width = 0;
    bool hasPrecision = false;
    int32_t precision = 0;

    // Reads the placeholder that starts at i, just after its "{", and moves i past
    // its "}". Throws MException when the text ends first.
    static MStringPlaceholder Read(const MString& text, int32_t& i);
};

// The character at i, or 0 at and beyond the end: the end reads as a terminator.
inline MChar MCharAtOrEnd(const MString& s, int32_t i) { return i < s.GetLength() ? s.GetChar(i) : MChar(); }
