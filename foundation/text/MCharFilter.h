#pragma once

#include "foundation/core/MFlags.h"
#include "foundation/text/MChar.h"

#include <cstdint>

// Accept-character tests with which edits restrict what may be typed. Each
// filter exists once; the accessors return the singleton. Filters look at
// single characters only, never at where a sign or point stands.
namespace MCharFilter {

class Interface {
public:
    virtual bool Accept(MChar c) const = 0;
    // A fixed one-byte set of classes the filter reports about itself.
    virtual MByteFlags GetClasses() const = 0;

protected:
    ~Interface() = default;
};

const Interface& AllFilter();
const Interface& LettersFilter();
const Interface& AlphaFilter();
const Interface& AlphaStrictFilter();
const Interface& IntegerFilter();
const Interface& IntegerHexaFilter();
const Interface& FloatFilter();

} // namespace MCharFilter
