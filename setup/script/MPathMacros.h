#pragma once

#include "foundation/containers/MStringList.h"

// The path macro table: names such as "{programfiles}" with their values,
// tried in the order they were added, so the first entry of a name wins.
class MPathMacros {
public:
    // Passes of one expansion are bounded by (entries + 1) and the text by this
    // many characters, so values that name themselves cannot expand forever.
    static constexpr int32_t MaxExpandedLength = 32768;

    // Rebuilds the table from the system folders; with x64 the "(x86)" part
    // leaves the plain and "64" names.
    void Create(bool x64);
    // Appends "{id}" with the value; an existing name is not checked.
    void Add(const MString& id, const MString& value);
    // The text with every macro replaced, pass after pass until nothing
    // changes or a bound is reached; never fails.
    MString Expand(const MString& text) const;

    MStringList MacroNames;
    MStringList MacroValues;
};

// The system is 64-bit (this program runs on x86-64 only, so always true).
bool MIsWindows64Bit();
// Only tests call this, to stand in a 32-bit system: 0 or 1 is the answer
// from now on, a negative value restores the real one.
void MOverrideWindows64Bit(int32_t answer);
