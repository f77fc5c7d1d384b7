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
