/*
 * Checks that the MColorOp values 0 to 16 and their names map to each other in both directions,
 * that values outside that range have an empty name, and that parsing ignores case, reads an empty
 * string as Alphablend, and throws MException with code 0 and a fixed message for any other text.
 */
#include "graphics/color/MColorOp.h"

#include "foundation/core/MException.h"

#include <gtest/gtest.h>

TEST(MColorOp, NamesAndValuesAgree)
{
    const char* const names[] = {"None",
                                 "Alphablend",
                                 "Modulate",
                                 "Copy",
                                 "Overlay",
                                 "Color",
                                 "Invert",
                                 "Add",
                                 "Subtract",
                                 "Lighten",
                                 "Darken",
                                 "Difference",
                                 "IncContrast",
                                 "DecContrast",
                                 "LightenByContrast",
                                 "DarkenByContrast",
                                 "AddAndOverflow"};
    // The names are indexed by value, so the table order must match the enumerators. A swapped
    // entry fails both the name check and the parse check.
    for (int value = 0; value < 17; ++value) {
        EXPECT_EQ(MGetColorOpName(MColorOp(value)), MString(names[value]));
        EXPECT_EQ(int(MParseColorOp(MString(names[value]))), value) << names[value];
    }
    // 17 and -1 lie just past each end of the range, so both bounds of the name lookup are tested.
    EXPECT_EQ(MGetColorOpName(MColorOp(17)), MString());
    EXPECT_EQ(MGetColorOpName(MColorOp(-1)), MString());
}

TEST(MColorOp, ParseDefaultsCaseAndErrors)
{
    EXPECT_EQ(MParseColorOp(MString()), MColorOp::Alphablend);
    EXPECT_EQ(MParseColorOp("Copy"), MColorOp::Copy);
    EXPECT_EQ(MParseColorOp("copy"), MColorOp::Copy);
    EXPECT_EQ(MParseColorOp("ADDANDOVERFLOW"), MColorOp::AddAndOverflow);
    // Spaces around a name, a different word, a longer name and a digit are all rejected. Matching
    // covers the whole text, and numbers are not taken as enum values.
    for (const char* bad : {"Blend", "Copy ", " Copy", "Alphablend2", "3"}) {
        try {
            MParseColorOp(MString(bad));
            ADD_FAILURE() << '"' << bad << "\" parsed";
        } catch (const MException& e) {
            EXPECT_EQ(e.GetMessage(),
                      MString("Invalid MColorOp identifier to parse (") + MString(bad) + MString(")."));
            EXPECT_EQ(e.GetCode(), 0u);
        }
    }
}
