/*
 * Checks the name tables of GUI enumerations and the parsers and attribute readers built on them.
 * Each table is checked for its count and for a name and value mapping both ways. Parsers ignore
 * case and give 0 for unknown or empty names, while alignment parsing throws on an unknown name;
 * attribute readers tell a missing attribute from an empty one.
 */
#include "ui/value/MGuiNames.h"

#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"

#include <gtest/gtest.h>

TEST(MGuiNames, TablesCountsAndNames)
{
    struct Case {
        const MEnumNameTable& table;
        int32_t count;
        int32_t value;
        const char* name;
    };
    // Some names hold several words, as "left,top" or "Horizontal double inverted", and still map
    // to a single value.
    const Case cases[] = {
        {MStdCursorTable, 14, 13, "hollow"},
        {MCaptionTypeTable, 4, 3, "large"},
        {MModalValueTable, 5, 2, "cancel"},
        {MCheckBoxStateTable, 3, 2, "grayed"},
        {MControlTypeTable, 22, 21, "menubar"},
        {MControlTypeTable, 22, 4, "control"},
        {MAlignmentTable, 11, 5, "left,top"},
        {MEditorModeTable, 3, 2, "Buttons"},
        {MGradientTypeTable, 8, 7, "Horizontal double inverted"},
        {MCornerTypeTable, 4, 1, "Round exterior"},
        {MInversionTable, 4, 3, "Automatic"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.GetCount(), c.count) << c.name;
        // GetName and Find map each listed value and name onto each other.
        EXPECT_EQ(c.table.GetName(c.value), MString(c.name));
        EXPECT_EQ(c.table.Find(MString(c.name)), c.value) << c.name;
    }
}

TEST(MGuiNames, ParseIgnoresCaseAndFallsBackToZero)
{
    struct Case {
        int32_t (*parse)(const MString&);
        const char* name;
        int32_t value;
    };
    // "Hollow" and "ARROWUD" find their lower-case entries, while "pointer", "x" and "" give 0.
    const Case cases[] = {
        {MParseStdCursor, "Hollow", 13}, {MParseStdCursor, "ARROWUD", 11},   {MParseStdCursor, "", 0},
        {MParseStdCursor, "pointer", 0}, {MParseControlType, "MenuBar", 21}, {MParseControlType, "x", 0},
        {MParseModalValue, "Cancel", 2}, {MParseCaptionType, "Normal", 2},   {MParseCheckBoxState, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(MString(c.name)), c.value) << c.name;
}

TEST(MGuiNames, AlignmentParseThrowsOnUnknownNames)
{
    EXPECT_EQ(MParseAlignment(MString("")), 0);
    // Case is ignored here too, and an empty string gives 0 instead of throwing.
    EXPECT_EQ(MParseAlignment(MString("Right,Bottom")), 10);
    try {
        MParseAlignment(MString("middle"));
        FAIL() << "an unknown alignment must throw";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage(), MString("Invalid MAlignment identifier to parse (middle)."));
    }
}

TEST(MGuiNames, AttributeReadersTakeTheirFallbacks)
{
    MXMLItem item(MString("element"));
    // A missing attribute gives 2, but an empty one parses to 0, so absence and emptiness differ;
    // "knobs" gives 1 despite its case.
    EXPECT_EQ(MReadEditorMode(item, MString("EditorMode")), 2) << "missing: buttons";
    item.SetAttribute(MString("EditorMode"), MString(""));
    EXPECT_EQ(MReadEditorMode(item, MString("EditorMode")), 0) << "empty: sliders";
    item.SetAttribute(MString("EditorMode"), MString("knobs"));
    EXPECT_EQ(MReadEditorMode(item, MString("EditorMode")), 1);

    // Missing attributes give the caller's fallback; once present they are parsed, and an unknown
    // corner type gives 0, not the fallback.
    EXPECT_EQ(MReadGradientType(item, MString("gradienttype"), 4), 4);
    EXPECT_EQ(MReadCornerType(item, MString("cornertype"), 2), 2);
    EXPECT_EQ(MReadInversion(item, MString("inversion"), 3), 3);
    item.SetAttribute(MString("gradienttype"), MString("vertical double"));
    item.SetAttribute(MString("cornertype"), MString("unknown"));
    item.SetAttribute(MString("inversion"), MString("By The Parent"));
    EXPECT_EQ(MReadGradientType(item, MString("gradienttype"), 4), 2);
    EXPECT_EQ(MReadCornerType(item, MString("cornertype"), 2), 0);
    // Inversion names ignore case: "By The Parent" gives 2.
    EXPECT_EQ(MReadInversion(item, MString("inversion"), 3), 2);
}
