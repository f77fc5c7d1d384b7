#pragma once

#include "foundation/text/MString.h"

// Two strings that belong together: the name and value of an XML attribute,
// an HTTP header or a form field. Lists of pairs sort by the first string
// (MList::InsertSorted).
struct MStringPair {
    MStringPair() = default;
    MStringPair(const MString& first, const MString& second) : first(first), second(second) {}

    MString first;
    MString second;
};
