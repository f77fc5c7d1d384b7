#pragma once

#include "foundation/containers/MStringPair.h"

// An attribute of a mark-up element: the pair read as name and value.
struct MAttribute : MStringPair {
    using MStringPair::MStringPair;

    const MString& GetName() const { return first; }
    const MString& GetValue() const { return second; }
    void SetValue(const MString& value) { second = value; }
};
