/*
 * Turns the shared name lists into string arrays and lookup tables, and converts enumerators to
 * names and names back to enumerators through those tables.
 */
#include "foundation/containers/MLocale.h"

namespace {

// Stringizes each entry, so Default becomes "Default", in the same order as the enumerators.
#define MLOCALE_NAME(name) #name,
const char* const languageNames[] = {MLOCALE_LANGUAGES(MLOCALE_NAME)};
const char* const countryNames[] = {MLOCALE_COUNTRIES(MLOCALE_NAME)};
#undef MLOCALE_NAME

const MEnumNameTable languageTable(languageNames);
const MEnumNameTable countryTable(countryNames);

MString NameIn(const MEnumNameTable& table, int32_t value)
{
    // Checked here because an enumerator can be cast from any integer.
    return value >= 0 && value < table.GetCount() ? table.GetName(value) : MString();
}

// Unlike other enumerations, a name not found here means the default, 0.
int32_t ValueIn(const MEnumNameTable& table, const MString& name)
{
    if (name.IsEmpty())
        return 0;
    // A negative result means no match and becomes 0, Default.
    const int32_t value = table.Find(name);
    return value < 0 ? 0 : value;
}

} // namespace

const MEnumNameTable& MLocale::GetLanguageTable() { return languageTable; }
const MEnumNameTable& MLocale::GetCountryTable() { return countryTable; }

MString MLocale::GetName(Language value) { return NameIn(languageTable, int32_t(value)); }
MString MLocale::GetName(Country value) { return NameIn(countryTable, int32_t(value)); }

MLocale::Language MLocale::ParseLanguage(const MString& name)
{
    return Language(ValueIn(languageTable, name));
}
MLocale::Country MLocale::ParseCountry(const MString& name) { return Country(ValueIn(countryTable, name)); }
