#include "foundation/containers/MEnumNameTable.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const alignmentNames[]
    = {"center,center", "left,center", "right,center",  "yyy",         "center,top",  "left,top",
       "right,top",     "xxx",         "center,bottom", "left,bottom", "right,bottom"};
const char* const colorOpNames[] = {"None",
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
const char* const bitmapFillNames[] = {"Stretch", "HPattern", "VPattern", "Pattern", "Disabled"};
const char* const priorityNames[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
const char* const orientationNames[]
    = {"Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
       "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
// Every one-character prefix is the same, so all names collide at length 1.
const char* const samePrefixNames[] = {"x1", "x2", "x3", "x4"};
struct Table {
    const char* name;
    const char* const* names;
    int32_t count;
    int32_t prefixLength; // the length the builder settles on
};

template <size_t N>
Table Of(const char* name, const char* const (&names)[N], int32_t prefixLength)
{
    return {name, names, int32_t(N), prefixLength};
}

const Table tables[] = {
    Of("MAlignment", alignmentNames, 8),
    Of("MColorOp", colorOpNames, 8),
    Of("MBitmapFill", bitmapFillNames, 3),
    Of("priority", priorityNames, 1), // at most two names per bucket already at length 1
    Of("orientation", orientationNames, 13),
    Of("same prefix", samePrefixNames, 2),
};

std::string Upper(const char* name)
{
    std::string s = name;
    for (char& c : s)
        c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

} // namespace

TEST(MEnumNameTable, EveryNameIsFoundAtItsValueInAnyCase)
{
    for (const Table& t : tables) {
        const MEnumNameTable table(t.names, t.count);
        EXPECT_FALSE(table.IsBuilt()) << t.name;
        for (int32_t v = 0; v < t.count; ++v) {
            EXPECT_EQ(table.Find(MString::FromLiteral(t.names[v])), v) << t.name << ": " << t.names[v];
            EXPECT_EQ(table.Find(MString::FromUTF8(Upper(t.names[v]))), v) << t.name << ": " << t.names[v];
            EXPECT_EQ(table.GetName(v).ToUTF8(), t.names[v]);
        }
        EXPECT_TRUE(table.IsBuilt());
        EXPECT_EQ(table.GetHashedPrefixLength(), t.prefixLength) << t.name;
        EXPECT_EQ(table.Find(""), -1) << t.name;
    }
}

TEST(MEnumNameTable, UnknownNamesGiveMinusOne)
{
    const MEnumNameTable alignment(alignmentNames);
    const MEnumNameTable colorOp(colorOpNames);
    struct Case {
        const MEnumNameTable& table;
        const char* name;
        int32_t value;
    };
    const Case cases[] = {
        {alignment, "left,top", 5},          {alignment, "yyy", 3},        {alignment, "left,middle", -1},
        {alignment, "left,to", -1},          {alignment, "left,top ", -1}, {alignment, "center,center,", -1},
        {colorOp, "alphablend", 1},          {colorOp, "ALPHABLEND", 1},   {colorOp, "Lighten", 9},
        {colorOp, "LightenBy", -1}, // shares the hashed prefix of a longer name
        {colorOp, "LightenByContrastX", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.table.Find(c.name), c.value) << c.name;
}

TEST(MEnumNameTable, NamesEqualUnderTheComparisonFindTheFirst)
{
    const char* const names[] = {"Same", "same", "other"};
    const MEnumNameTable table(names);
    EXPECT_EQ(table.Find("SAME"), 0);
    EXPECT_EQ(table.Find("other"), 2);
}

// The hash folds what the comparison folds, so an accented spelling reaches its name's bucket.
TEST(MEnumNameTable, AccentedSpellingsFindTheirNames)
{
    const MEnumNameTable colorOp(colorOpNames);
    EXPECT_EQ(colorOp.Find(MString::FromUTF8("Ädd")), 7);
    EXPECT_EQ(colorOp.Find(MString::FromUTF8("cöpy")), 3);
    EXPECT_EQ(colorOp.Find(MString::FromUTF8("Ädds")), -1);
}

TEST(MEnumNameTable, TablesFilledAtStartUpAndEmptyTables)
{
    // An owner fills its array before the first lookup.
    const char* filled[3] = {};
    const MEnumNameTable table(filled);
    filled[0] = "Sine";
    filled[1] = "Saw";
    filled[2] = "Noise";
    EXPECT_EQ(table.Find("noise"), 2);
    EXPECT_EQ(table.Find("Square"), -1);

    const MEnumNameTable empty(static_cast<const char* const*>(nullptr), 0);
    EXPECT_EQ(empty.Find("anything"), -1);
    const char* const onlyEmpty[] = {""};
    EXPECT_EQ(MEnumNameTable(onlyEmpty).Find(""), 0);
}

TEST(MEnumNameTable, FirstLookupsFromSeveralThreadsBuildOnce)
{
    // Enough names with shared prefixes that the build takes a while.
    std::vector<std::string> spelled;
    for (int i = 0; i < 150; ++i)
        spelled.push_back("name" + std::to_string(i * 7919 % 1000));
    std::vector<const char*> names;
    for (const std::string& name : spelled)
        names.push_back(name.c_str());
    const MEnumNameTable table(names.data(), int32_t(names.size()));
    constexpr int threads = 4;
    std::latch start(threads);
    std::vector<int> wrong(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int32_t v = 0; v < table.GetCount(); ++v)
                wrong[size_t(t)] += table.Find(MString::FromUTF8(spelled[size_t(v)])) != v;
        });
    }
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
}
