#pragma once

#include "foundation/containers/MList.h"
#include "foundation/text/MString.h"

// A value list of strings; copies share the strings' data.
class MStringList : public MList<MString> {
public:
    using MList<MString>::MList;
    using MList<MString>::Sort;

    void Clear() { DeleteAll(); }
    // The elements with the separator between each two; empty for an empty list.
    MString Join(const MString& separator) const;
    // Ascending by MCompareStrings.
    void Sort();
};

template <MStringCharPredicate Test>
MStringList MString::Split(const Test& isSeparator) const
{
    MStringList parts;
    int32_t i = 0;
    while (i < length_) {
        if (isSeparator(GetChar(i))) {
            ++i;
            continue;
        }
        int32_t j = i + 1;
        while (j < length_ && !isSeparator(GetChar(j)))
            ++j;
        parts.Add(Mid(i, j - i));
        i = j + 1;
    }
    return parts;
}
