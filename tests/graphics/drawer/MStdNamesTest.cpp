#include "graphics/drawer/MStdNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

// The standard tables are the largest the name lookup serves: every name is
// found at its value in any case, with the prefix length the builder settles on.
TEST(MStdNames, EveryNameIsFoundAtItsValueInAnyCase)
{
    struct Case {
        const char* name;
        const MEnumNameTable& table;
        const char* const* names;
        int32_t count;
        int32_t prefixLength;
    };
    const Case cases[] = {
        {"icons", MStdIconTable, MStdIconNames, int32_t(std::size(MStdIconNames)), 8},
        {"sizes", MStdSizeTable, MStdSizeNames, int32_t(std::size(MStdSizeNames)), 7},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.table.GetCount(), c.count) << c.name;
        for (int32_t v = 0; v < c.count; ++v) {
            EXPECT_EQ(c.table.Find(MString::FromLiteral(c.names[v])), v) << c.name << ": " << c.names[v];
            std::string upper = c.names[v];
            std::ranges::transform(upper, upper.begin(),
                                   [](unsigned char ch) { return char(std::toupper(ch)); });
            EXPECT_EQ(c.table.Find(MString::FromUTF8(upper)), v) << c.name << ": " << upper;
        }
        EXPECT_EQ(c.table.GetHashedPrefixLength(), c.prefixLength) << c.name;
        EXPECT_EQ(c.table.Find(""), -1) << c.name;
    }
}

// A few rows by value, and names that share a prefix with one but are none.
TEST(MStdNames, IconRowsByValueAndNearMisses)
{
    struct Case {
        const char* name;
        int32_t value;
    };
    const Case cases[] = {
        {"left", 0},   {"leftthick", 4}, {"leftthin", 8}, {"lefttriangle", 13},
        {"book", 144}, {"lef", -1},      {"leftt", -1},   {"books", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MStdIconTable.Find(c.name), c.value) << c.name;
    EXPECT_EQ(MStdSizeTable.Find("windowbordersizey"), 25);
}
