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
    // Into a sorted list: before the first element that compares greater or
    // equal, at the end without one; the index used.
    int32_t InsertSorted(const MString& text);
};
