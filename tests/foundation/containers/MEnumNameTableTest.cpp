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
const char* const metricNames[]
    = {"xspaceinmcontent",         "yspaceinmcontent",        "xborderinmcontent",     "yborderinmcontent",
       "deflayoutspace",           "defgridlayoutspace",      "scrollerlayoutspace",   "labelspace",
       "defaultlistboxitemheight", "listboxitemcheckboxsize", "defaulttreeitemheight", "treeitemcheckboxsize",
       "tabsetleftsize",           "tabsetrightsize",         "tabsetoverlapsize",     "menubarleftsize",
       "menubarrightsize",         "menubaroverlapsize",      "maxstdiconsizex",       "maxstdiconsizey",
       "maxstdbitmapsizex",        "maxstdbitmapsizey",       "hsplittersize",         "vsplittersize",
       "windowbordersizex",        "windowbordersizey"};
// Every one-character prefix is the same, so all names collide at length 1.
const char* const samePrefixNames[] = {"x1", "x2", "x3", "x4"};
const char* const iconNames[] = {
    "left",
    "right",
    "up",
    "down",
    "leftthick",
    "rightthick",
    "upthick",
    "downthick",
    "leftthin",
    "rightthin",
    "upthin",
    "downthin",
    "righttriangle",
    "lefttriangle",
    "uptriangle",
    "downtriangle",
    "add",
    "delete",
    "replace",
    "moveup",
    "movedown",
    "duplicate",
    "merge",
    "report",
    "list",
    "eye",
    "rotate",
    "plus",
    "minus",
    "mul",
    "div",
    "close",
    "maximize",
    "unmaximize",
    "minimize",
    "fullscreen",
    "help",
    "collapse",
    "collapseh",
    "load",
    "save",
    "saveas",
    "deletefile",
    "download",
    "upload",
    "export",
    "import",
    "directory",
    "directoryup",
    "ok",
    "cancel",
    "default",
    "enable",
    "pencil",
    "selector",
    "eraser",
    "hand",
    "aim",
    "arrow",
    "undo",
    "redo",
    "snaphorizontal",
    "snapvertical",
    "grid",
    "fadeout",
    "fadein",
    "lock",
    "unlock",
    "clipboard",
    "clipboardcopy",
    "clipboardpaste",
    "play",
    "mute",
    "pause",
    "record",
    "start",
    "stop",
    "repeat",
    "rewindleft",
    "rewindright",
    "nextsong",
    "prevsong",
    "input",
    "sidechain",
    "output",
    "invertphase",
    "eject",
    "panic",
    "sound",
    "zoomin",
    "zoomout",
    "zoomdefault",
    "parallel",
    "serial",
    "swap",
    "feedback",
    "bullet1",
    "bullet2",
    "bullet3",
    "checkboxoff",
    "checkboxon",
    "checkboxgrayed",
    "www",
    "mail",
    "message",
    "phone",
    "video",
    "audio",
    "midi",
    "facebook",
    "twitter",
    "youtube",
    "thumbup",
    "thumbdown",
    "starfull",
    "starempty",
    "heartfull",
    "heartempty",
    "presets",
    "randomize",
    "process",
    "settings",
    "menu",
    "reset",
    "analyse",
    "normalize",
    "search",
    "dragndrop",
    "keyboard",
    "tap",
    "style",
    "eq",
    "graph",
    "clock",
    "layout",
    "morphing",
    "network",
    "link",
    "bypass",
    "user",
    "signal",
    "pin",
    "paperclip",
    "bell",
    "book",
};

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
    Of("style metrics", metricNames, 7),
    Of("same prefix", samePrefixNames, 2),
    Of("MStdIcon", iconNames, 8),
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
    const MEnumNameTable icons(iconNames);
    struct Case {
        const MEnumNameTable& table;
        const char* name;
        int32_t value;
    };
    const Case cases[] = {
        {alignment, "left,top", 5},
        {alignment, "yyy", 3},
        {alignment, "left,middle", -1},
        {alignment, "left,to", -1},
        {alignment, "left,top ", -1},
        {alignment, "center,center,", -1},
        {colorOp, "alphablend", 1},
        {colorOp, "ALPHABLEND", 1},
        {colorOp, "Lighten", 9},
        {colorOp, "LightenBy", -1}, // shares the hashed prefix of a longer name
        {colorOp, "LightenByContrastX", -1},
        {icons, "left", 0},
        {icons, "leftthick", 4},
        {icons, "leftthin", 8},
        {icons, "lefttriangle", 13},
        {icons, "lef", -1},
        {icons, "leftt", -1},
        {icons, "book", 144},
        {icons, "books", -1},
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
    const MEnumNameTable table(iconNames);
    constexpr int threads = 4;
    std::latch start(threads);
    std::vector<int> wrong(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int32_t v = 0; v < table.GetCount(); ++v)
                wrong[size_t(t)] += table.Find(MString::FromLiteral(iconNames[v])) != v;
        });
    }
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
}
