/*
 * Checks MLocale's name lookups in both directions. ParseLanguage and ParseCountry turn a name
 * into its numeric value, giving 0 when that table has no such name, and GetName turns a value
 * back into a display name. The second test walks every entry of both tables and requires each
 * name, as stored and in upper case, to find its own value.
 */
#include "foundation/containers/MLocale.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

TEST(MLocale, NamesAndValues)
{
    struct Case {
        const char* name;
        int32_t language;
        int32_t country;
    };
    const Case cases[] = {
        {"german", 42, 0},    {"Klingon", 0, 0},   {"", 0, 0},          {"unitedkingdom", 0, 224},
        {"ZIMBABWE", 0, 240}, {"Default", 0, 0},   {"Nynorsk", 141, 0}, {"Fiji", 35, 72},
        {"c", 1, 0},          {"Volapük", 133, 0}, // accents folded
        {"Germa", 0, 0},      {"Germany ", 0, 0},
    };
    for (const Case& c : cases) {
        const MString name = MString::FromUTF8(c.name);
        EXPECT_EQ(int32_t(MLocale::ParseLanguage(name)), c.language) << c.name;
        EXPECT_EQ(int32_t(MLocale::ParseCountry(name)), c.country) << c.name;
    }
    EXPECT_EQ(MLocale::GetName(MLocale::Country::Zimbabwe).ToUTF8(), "Zimbabwe");
    EXPECT_EQ(int32_t(MLocale::Country::Zimbabwe), 240);
    EXPECT_EQ(MLocale::GetName(MLocale::Language::German).ToUTF8(), "German");
    // The country table holds 241 names, values 0 to 240, so 241 is just past the end and yields
    // an empty name.
    EXPECT_EQ(MLocale::GetName(MLocale::Country(241)).ToUTF8(), "") << "outside the enumeration";
}

TEST(MLocale, EveryNameMapsBackToItsValue)
{
    const MEnumNameTable* tables[] = {&MLocale::GetLanguageTable(), &MLocale::GetCountryTable()};
    EXPECT_EQ(tables[0]->GetCount(), 142);
    EXPECT_EQ(tables[1]->GetCount(), 241);
    for (const MEnumNameTable* table : tables) {
        for (int32_t value = 0; value < table->GetCount(); ++value) {
            const MString name = table->GetName(value);
            EXPECT_EQ(table->Find(name), value) << name.ToUTF8();
            std::string upper = name.ToUTF8();
            // Under the default C locale, std::toupper changes only ASCII letters, so the bytes of
            // non-ASCII characters pass through unchanged.
            for (char& c : upper)
                c = char(std::toupper(static_cast<unsigned char>(c)));
            EXPECT_EQ(table->Find(MString::FromUTF8(upper)), value) << upper;
        }
    }
    EXPECT_EQ(int32_t(MLocale::ParseCountry(MString::FromUTF8("vietnam"))), 232);
    EXPECT_EQ(int32_t(MLocale::ParseLanguage(MString::FromUTF8("RHAETOROMANCE"))), 94);
}

} // namespace
