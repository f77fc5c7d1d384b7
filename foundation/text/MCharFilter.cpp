/*
 * Defines each character filter once, as a template instance built from an accept function and a
 * fixed class byte, and returns references to those objects at file scope. A filter's Accept calls
 * its function for each character, and GetClasses returns the template's byte.
 */
#include "foundation/text/MCharFilter.h"

namespace MCharFilter {
namespace {

bool IsHexLetter(MChar c)
{
    const char16_t code = c.Code();
    return (code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F');
}

// The function and the class byte are template arguments, so each filter is a stateless class that
// needs no data of its own.
template <bool (*accept)(MChar), uint8_t classes>
class Filter final : public Interface {
public:
    bool Accept(MChar c) const override { return accept(c); }
    MByteFlags GetClasses() const override { return MByteFlags(classes); }
};

bool AcceptAll(MChar) { return true; }
bool AcceptLetters(MChar c) { return c.IsLetter(); }
// Besides letters and digits it admits hyphen, full stop and space; AlphaStrict admits only
// letters and digits.
bool AcceptAlpha(MChar c) { return c.IsLetterOrDigit() || c == u'-' || c == u'.' || c == u' '; }
bool AcceptAlphaStrict(MChar c) { return c.IsLetterOrDigit(); }
bool AcceptInteger(MChar c) { return c.IsDigit() || c == u'-'; }
// No sign is allowed. Hex digits are 0-9 plus a-f in either case; IsLetter would also admit g-z,
// so a separate test is used.
bool AcceptIntegerHexa(MChar c) { return c.IsDigit() || IsHexLetter(c); }
bool AcceptFloat(MChar c) { return c.IsDigit() || c == u'-' || c == u'.'; }

// Constants at namespace scope, so every accessor hands out the same object for the life of the
// program.
const Filter<AcceptAll, 23> allFilter;
const Filter<AcceptLetters, 1> lettersFilter;
const Filter<AcceptAlpha, 7> alphaFilter;
const Filter<AcceptAlphaStrict, 3> alphaStrictFilter;
const Filter<AcceptInteger, 2> integerFilter;
const Filter<AcceptIntegerHexa, 10> integerHexaFilter;
const Filter<AcceptFloat, 6> floatFilter;

} // namespace

const Interface& AllFilter() { return allFilter; }
const Interface& LettersFilter() { return lettersFilter; }
const Interface& AlphaFilter() { return alphaFilter; }
const Interface& AlphaStrictFilter() { return alphaStrictFilter; }
const Interface& IntegerFilter() { return integerFilter; }
const Interface& IntegerHexaFilter() { return integerHexaFilter; }
const Interface& FloatFilter() { return floatFilter; }

} // namespace MCharFilter
