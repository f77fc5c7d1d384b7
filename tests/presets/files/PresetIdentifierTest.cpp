#include "presets/files/MPresetManagerBase.h"
#include "tests/presets/files/PresetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ItemList = MPresetManagerBase::ItemList;

// The "name" of each listed preset ("-" for an unnamed one), joined by blanks.
std::string Names(const ItemList& list)
{
    std::string out;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        out += (i ? " " : "") + test::U8(list.GetItem(i)->GetAttribute("name", "-"));
    return out;
}

// ids.xml: two top-level presets, "Outer" with "Inner" (whose second preset
// is unnamed), the first top-level randomizer folders in other letter cases,
// a later top-level "Randomizer" and one nested inside "Other".
struct IdFixture {
    MXMLItem root;
    ItemList all; // collected without dropping
    ItemList dropped; // collected with the drop flag

    IdFixture()
    {
        test::LoadPresetFixture(root, "ids.xml");
        MPresetManagerBase::CollectPresets(root, all, false);
        MPresetManagerBase::CollectPresets(root, dropped, true);
    }
};

TEST(PresetIdentifier, CollectDropsOnlyTheFirstTopLevelRandomizerFolders)
{
    IdFixture f;
    const std::string before = test::Canonical(f.root);
    EXPECT_EQ(Names(f.all), "Top Second A Deep - R1 R2 M1 R3 NestedR");
    EXPECT_EQ(Names(f.dropped), "Top Second A Deep - R3 NestedR");
    EXPECT_EQ(test::Canonical(f.root), before) << "collecting changed the tree";

    // The flag looks at the children of the element it is given.
    MXMLItem& other = *f.root.FindSubItem("Directory", "Name", "Other");
    ItemList inOther, inOtherDropped;
    MPresetManagerBase::CollectPresets(other, inOther, false);
    MPresetManagerBase::CollectPresets(other, inOtherDropped, true);
    EXPECT_EQ(Names(inOther), "NestedR");
    EXPECT_EQ(Names(inOtherDropped), "");
}

TEST(PresetIdentifier, BuildAndFindRoundTrip)
{
    IdFixture f;
    for (int32_t i = 0; i < f.all.GetCount(); ++i) {
        const MString id = MPresetManagerBase::BuildPresetId(*f.all.GetItem(i), f.all);
        // "R3" lies in the second top-level folder named "Randomizer": its
        // path leads to the first one, which does not hold it.
        const int32_t expected = id == "Randomizer~R3" ? -1 : i;
        EXPECT_EQ(MPresetManagerBase::FindPresetIndex(f.root, f.all, id), expected) << test::U8(id);
    }
    EXPECT_EQ(test::U8(MPresetManagerBase::BuildPresetId(*f.all.GetItem(3), f.all)), "Outer~Inner~Deep");
    EXPECT_EQ(test::U8(MPresetManagerBase::BuildPresetId(*f.all.GetItem(4), f.all)), "~4");
    EXPECT_EQ(test::U8(MPresetManagerBase::BuildPresetId(*f.all.GetItem(0), f.all)), "Top");
    // An unnamed preset outside the list.
    EXPECT_EQ(test::U8(MPresetManagerBase::BuildPresetId(*f.all.GetItem(4), ItemList())), "~-1");
}

TEST(PresetIdentifier, FindPresetIndexTable)
{
    IdFixture f;
    const int32_t count = f.all.GetCount();
    struct Case {
        MString id;
        bool dropped; // looked up in the list collected with the drop flag
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"", false, -1},
        {"~0", false, 0},
        {"~" + MString::FromInt64(count - 1), false, count - 1},
        {"~" + MString::FromInt64(count), false, -1},
        {"~-1", false, -1},
        {"Top", false, 0},
        {"second", false, 1},
        {"A", false, -1}, // not at the top level
        {"Outer~Inner~Deep", false, 3},
        {"OUTER~inner~DEEP", false, 3},
        {"~Outer", false, 0}, // index form: no number read
        {"Outer~~Inner~Deep~", false, 3}, // empty parts are dropped
        {"Outer~Missing~Deep", false, -1},
        {"Outer~Inner~Missing", false, -1},
        {"Randomizer~R1", false, 5},
        {"Randomizer~R1", true, -1}, // found in the tree, not in the list
        {"Randomizer Multi~M1", true, -1},
        {"Other~Randomizer~NestedR", true, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MPresetManagerBase::FindPresetIndex(f.root, c.dropped ? f.dropped : f.all, c.id),
                  c.expected)
            << test::U8(c.id) << (c.dropped ? " (dropped)" : "");
}

} // namespace
