/*
 * Tests the STML markup parser, its layout numbers, its painting and the standard-name lookups.
 * Parse tests compare the text form of the item tree that test::Dump produces. Layout and paint
 * tests use test::StyleDrawer, whose glyphs are 5 pixels wide and whose lines are 10 high, so
 * sizes can be worked out by hand, and whose log records each drawing call as one line of text.
 * Watchdog bounds the cases that could run away, and the exception cases check that a failed parse
 * keeps what it had built.
 */
#include "foundation/core/MException.h"
#include "graphics/drawer/MStdNames.h"
#include "tests/graphics/stml/STMLTestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using test::Dump;
using test::StyleDrawer;
using test::Text;

namespace {

// Tag sets prepended to each help case, so the named tags are defined before the markup uses them.
const char* const helpTagSets = "<tagset name=name><b><cred></tagset>"
                                "<tagset name=shortcut><p><cgreen></tagset>"
                                "<tagset name=shortcutnop><cgreen></tagset>"
                                "<tagset name=control><cgreen></tagset>"
                                "<tagset name=value><cgreen></tagset>"
                                "<tagset name=reference><cred><i></tagset>"
                                "<tagset name=symbol><cgreen></tagset>"
                                "<tagset name=example><i></tagset>"
                                "<tagset name=range><cgreen></tagset>";

// Parses UTF-8 markup and returns the tree's dump.
std::string Parsed(const std::string& markup)
{
    MSTML document(MString::FromUTF8(markup));
    return Dump(document);
}

// A render context over the document and drawer with the same -1 and transparent colour the Paint
// calls use.
MSTMLRenderContext Context(MSTML& document, StyleDrawer& drawer)
{
    return {&document, &drawer, -1, MColor(0, 0, 0, 0)};
}

} // namespace

// Lookups ignore case; empty and unknown names give 0 from every parser.
TEST(MStdNames, LookupsIgnoreCaseAndGiveZeroForUnknownNames)
{
    struct Case {
        int32_t (*parse)(const MString&);
        const char* name;
        int32_t expected;
    };
    const Case cases[] = {
        {MParseStdIcon, "bullet1", 96},
        {MParseStdIcon, "Bullet3", 98},
        {MParseStdIcon, "directory", 47},
        {MParseStdIcon, "presets", 118},
        {MParseStdIcon, "book", 144},
        {MParseStdIcon, "", 0},
        {MParseStdIcon, "nosuch", 0},
        {MParseStdBitmap, "exclamation", 4},
        {MParseStdBitmap, "x", 0},
        {MParseStdColor, "BLUE", 4},
        {MParseStdColor, "shape", 1},
        {MParseStdColor, "", 0},
        {MParseStdSize, "maxstdiconsizex", 18},
        {MParseStdSize, "windowbordersizey", 25},
        {MParseStdSize, "labelspace", 7},
        {MParseStdSize, "wide", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parse(c.name), c.expected) << c.name;
    // The font table names entry 7.
    EXPECT_EQ(MStdFontTable.GetName(7).ToUTF8(), "large4");
}

// Each markup is compared with its full dump. The cases cover empty and stray tags, text outside
// row cells being dropped, tag-set replay, whitespace folding, character references, list items,
// images, rows with attributes, and unknown tags whose text is kept.
TEST(MSTML, ParsesMarkupIntoItems)
{
    struct Case {
        std::string markup;
        std::string dump;
    };
    const Case cases[] = {
        {"Hello, <b>world</b>!", "P3 [-1 -1 \"Hello, \"] [1 -1 \"world\"] [-1 -1 \"!\"]\n"},
        {"<b></b>text", "P3 [-1 -1 \"text\"]\n"},
        {"</b>text", "P3 [-1 -1 \"text\"]\n"},
        {"<center>a</center>b<justify></justify>c",
         "P1 [-1 -1 \"a\"]\nP1 [-1 -1 \"b\"]\nP3 [-1 -1 \"\"]\nP3 [-1 -1 \"c\"]\n"},
        {"<tr>lost<td>kept</td>lost too</tr>after",
         "TR pad0 b0 s0\n  TD w1:0 pad2 b0 v0\n    P3 [-1 -1 \"kept\"]\nP3 [-1 -1 \"after\"]\n"},
        {"<tagset name=t><b><cred></tagset><t>x</t>y", "P3 [1 2 \"x\"] [-1 -1 \"y\"]\n"},
        {"<tagset name=b><i></tagset><b>x", "P3 [1 -1 \"x\"]\n"},
        {"   a&#10;b\n  c", "P3 [-1 -1 \"a\nb c\"]\n"},
        {"a<p><p>b", "P3 [-1 -1 \"a\"]\nP3 [-1 -1 \"\"]\nP3 [-1 -1 \"b\"]\n"},
        {"<b>Title</b><p><p>Body",
         "P3 [1 -1 \"Title\"] [-1 -1 \"\"]\nP3 [-1 -1 \"\"]\nP3 [-1 -1 \"Body\"]\n"},
        {"<li size=1>one",
         "TR pad0 b0 s0\n  TD w1:0 pad2 b0 v1 auto\n    img 1:96\n  TD w1:0 pad2 b0 v0\n"
         "    P3 [-1 -1 \"one\"]\n"},
        {"<li>two",
         "TR pad0 b0 s0\n  TD w1:0 pad2 b0 v1 auto\n    img 1:97\n  TD w1:0 pad2 b0 v0\n"
         "    P3 [-1 -1 \"two\"]\n"},
        {"<li size=3>x</li><li size=7>y",
         "TR pad0 b0 s0\n  TD w1:0 pad2 b0 v1 auto\n    img 1:98\n  TD w1:0 pad2 b0 v0\n    P3 [-1 -1 "
         "\"x\"]\n"
         "TR pad0 b0 s0\n  TD w1:0 pad2 b0 v1 auto\n    img 1:98\n  TD w1:0 pad2 b0 v0\n    P3 [-1 -1 "
         "\"y\"]\n"},
        {"a<hline>b", "P3 [-1 -1 \"a\"]\nhline 1 c1 a200 6/6 size 1:100:0x0:0\nP3 [-1 -1 \"b\"]\n"},
        {"a<rectangle>b", "P3 [-1 -1 \"ab\"]\nrect FF0000FF 00000000\n"},
        {"a<header1>H</header1>b",
         "P3 [-1 -1 \"a\"]\nP3 [-1 -1 \"\"]\nP3 [4 -1 \"H\"]\nP3 [-1 -1 \"\"]\nP3 [-1 -1 \"b\"]\n"},
        {"<ci>x</ci>y", "P3 [-1 -1 inv \"x\"] [-1 -1 \"y\"]\n"},
        {"<alpha value=128>x</alpha>", "P3 [-1 -1 a128 \"x\"] [-1 -1 \"\"]\n"},
        {"a<img icon=bullet2 align=right>b", "P3 [-1 -1 \"a\"] [-1 -1 {img 1:97 align 2/1}] [-1 -1 \"b\"]\n"},
        {"<img id=abcd>", "P3 [-1 -1 {img 0:1684234849}] [-1 -1 \"\"]\n"},
        {"<img bitmap=question width=50% height=maxstdiconsizey>",
         "P3 [-1 -1 {img 2:3 size 1:50:0x2:0}] [-1 -1 \"\"]\n"},
        {"<p singleline=1 fillalpha=50>x", "P19 [-1 -1 \"x\"]\n"},
        {"<tr padding=1 border=2 cellspaces=4><td width=30% autosize=1 valign=bottom padding=0>x",
         "TR pad1 b2 s4\n  TD w1:30 pad0 b0 v2 auto\n    P3 [-1 -1 \"x\"]\n"},
        {"<indicator value=0.5 min=-1 max=1 middle=0>", "indicator 0.5 -1..1 m0\n"},
        {"<unknown>x</unknown>", "P3 [-1 -1 \"x\"]\n"},
        // A second row before the first row's cell has no container to go into.
        {"<tr><tr><td>x", "TR pad0 b0 s0\n  TD w1:0 pad2 b0 v0\n    P3 [-1 -1 \"x\"]\n"},
        {"<td>x", "P3 [-1 -1 \"x\"]\n"},
    };
    // The markup is printed on failure to name the case.
    for (const Case& c : cases)
        EXPECT_EQ(Parsed(c.markup), c.dump) << c.markup;
}

// Each help tag is expanded through the prepended sets; the dump shows the styles each one applies
// to its words.
TEST(MSTML, HelpTagSetsStyleTheirWords)
{
    const struct {
        std::string markup;
        std::string dump;
    } cases[] = {
        {"<name>Gain</name> sets <value>0 dB</value>.",
         "P3 [1 2 \"Gain\"] [-1 -1 \" sets \"] [-1 3 \"0 dB\"] [-1 -1 \".\"]\n"},
        {"a<shortcut>Ctrl</shortcut>b",
         "P3 [-1 -1 \"a\"]\nP3 [-1 3 \"Ctrl\"] [-1 -1 \"\"]\nP3 [-1 -1 \"b\"]\n"},
        {"<reference>r</reference>", "P3 [2 2 \"r\"] [-1 -1 \"\"]\n"},
        {"<example>e</example><range>1</range>", "P3 [2 -1 \"e\"] [-1 3 \"1\"] [-1 -1 \"\"]\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parsed(helpTagSets + c.markup), c.dump) << c.markup;
}

// A set whose body opens itself must still end, apply its bold to "x", and go on to parse "y".
TEST(MSTML, SelfReplayingTagSetEnds)
{
    MSTML document("<tagset name=loop><loop><b></tagset><loop>x</loop>y");
    const std::string dump = Dump(document);
    EXPECT_NE(dump.find("[1 -1 \"x\"]"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"y\""), std::string::npos) << dump;
}

// Replays that multiply: a set naming itself (three or four times over), two
// sets naming each other, and sixteen sets each naming the one before four
// times (4^16 replays without a budget). Each parse ends, and the style of the
// set still applies once.
TEST(MSTML, MultiplyingTagSetsEnd)
{
    // Fails the test if parsing runs longer than 30 seconds.
    test::Watchdog watchdog("tag-set replays", std::chrono::seconds(30));
    // Level k's body opens level k - 1 four times, so opening a16 would replay 4^16 times without
    // a limit.
    std::string chain = "<tagset name=a0><b></tagset>";
    for (int level = 1; level <= 16; ++level) {
        const std::string previous = "<a" + std::to_string(level - 1) + ">";
        chain += "<tagset name=a" + std::to_string(level) + ">" + previous + previous + previous + previous
            + "</tagset>";
    }
    const struct {
        const char* what;
        std::string markup;
        std::string expected;
    } cases[] = {
        {"itself three times", "<tagset name=\"x\"><x><x><x></tagset><x>t", "[-1 -1 \"t\"]"},
        {"itself four times and bold", "<tagset name=x><x><x><x><x><b></tagset><x>t</x>u",
         "[1 -1 \"t\"] [-1 -1 \"u\"]"},
        {"each other", "<tagset name=x><y><b></tagset><tagset name=y><x><i></tagset><x>t", "[1 -1 \"t\"]"},
        {"sixteen levels of four", chain + "<a16>t", "\"t\""},
    };
    // Only a fragment of each dump is checked: the run that must survive.
    for (const auto& c : cases) {
        const std::string dump = Parsed(c.markup);
        EXPECT_NE(dump.find(c.expected), std::string::npos) << c.what << "\n" << dump;
    }
}

// Rows nest up to 64 deep; one more makes the parse throw the mark-up
// parser's exception, keeping the rows built before it.
TEST(MSTML, RowsNestedTooDeeplyThrow)
{
    // Same 30-second bound for the deep nesting cases.
    test::Watchdog watchdog("nested rows", std::chrono::seconds(30));
    // Repeats the opening markup count times and ends with a single "x".
    const auto nested = [](const char* level, int count) {
        std::string markup;
        for (int i = 0; i < count; ++i)
            markup += level;
        return markup + "x";
    };
    const struct {
        const char* what;
        std::string markup;
        bool throws;
    } cases[] = {
        {"64 rows", nested("<tr><td>", 64), false},        {"65 rows", nested("<tr><td>", 65), true},
        {"100000 rows", nested("<tr><td>", 100000), true}, {"64 list items", nested("<li>", 64), false},
        {"65 list items", nested("<li>", 65), true},
    };
    // A fresh document per case. The defaults "no exception" and code 0 are what the cases that do
    // not throw are compared against.
    for (const auto& c : cases) {
        MSTML document;
        std::string message = "no exception";
        uint32_t code = 0;
        // Parse is called directly so its exception can be caught and examined.
        try {
            document.Parse(MString::FromUTF8(c.markup));
        } catch (const MException& e) {
            message = e.GetMessage().ToUTF8();
            code = e.GetCode();
        }
        EXPECT_EQ(message, c.throws ? "Invalid file contents. Tables are nested too deeply." : "no exception")
            << c.what;
        EXPECT_EQ(code, c.throws ? 256u : 0u) << c.what;
        // Whether or not it threw, the document's only top-level child is the outermost row.
        EXPECT_EQ(document.children.GetCount(), 1) << c.what << ": the outermost row stays";
    }
}

// A tree deeper than any parse builds is destroyed without recursion.
TEST(MSTML, DeepTreesAreDestroyed)
{
    // Builds 200000 row-cell levels by hand, each cell holding the next row, far deeper than the
    // 64 a parse allows.
    auto root = std::make_unique<MSTMLContainer>();
    MSTMLContainer* inner = root.get();
    // Each row owns one cell, and the next row goes into that cell's children.
    for (int i = 0; i < 200000; ++i) {
        auto* row = new MSTMLTableRow;
        auto* cell = new MSTMLTableCell;
        row->cells.Add(cell);
        inner->children.Add(row);
        inner = cell;
    }
    // Destruction must finish without exhausting the stack; reaching SUCCEED is the whole check.
    root.reset();
    SUCCEED();
}

// The bare "<" in "1 < 2" cannot be read. The parse throws code 256, the same code as too-deep
// nesting, and the bold run before it stays.
TEST(MSTML, UnreadableMarkupThrowsAndKeepsWhatWasBuilt)
{
    MSTML document;
    try {
        // FAIL is reached only if Parse returns normally.
        document.Parse("<b>kept</b> then 1 < 2");
        FAIL() << "no exception";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetCode(), 256u);
    }
    // The run parsed before the error is still in the tree afterwards.
    EXPECT_NE(Dump(document).find("[1 -1 \"kept\"]"), std::string::npos) << Dump(document);
}

// Adds 65 distinct bitmaps, each one pixel wide more than the last, so a wrong lookup result would
// be told apart.
TEST(MSTML, ImageTableHoldsSixtyFourImages)
{
    MSTML document;
    std::vector<std::unique_ptr<MBitmap>> images;
    for (int k = 0; k < 65; ++k) {
        images.push_back(std::make_unique<MBitmap>(k + 1, 1));
        document.AddImage(images.back().get());
    }
    // Index 0 finds the first bitmap; indexes 1 and 0xFFFFFFFE find nothing.
    EXPECT_EQ(document.FindImage(0), images[0].get());
    EXPECT_EQ(document.FindImage(1), nullptr);
    EXPECT_EQ(document.FindImage(0xFFFFFFFE), nullptr);
}

// A copied document must have its own items. Edits to the copy's run text and line thickness leave
// the original's dump unchanged, and the copy keeps working after the original is deleted.
TEST(MSTML, CopiesShareNothing)
{
    StyleDrawer drawer;
    MBitmap image(8, 4);
    auto* original = new MSTML("<b>x</b><tr><td>cell<img number=0></tr><hline size=2><indicator value=1>");
    original->AddImage(&image);
    const std::string before = Dump(*original);
    // The copy constructor under test.
    MSTML copy(*original);
    EXPECT_EQ(Dump(copy), before);
    // The image table holds the same bitmap pointer, not a new bitmap.
    EXPECT_EQ(copy.FindImage(0), &image);
    // Child 0 is the bold paragraph and child 2 the line, going by the markup's order.
    static_cast<MSTMLParagraph*>(copy.children.GetItem(0))->runs.GetItem(0)->text = MString("changed");
    static_cast<MSTMLLine*>(copy.children.GetItem(2))->thickness = 9;
    // The original's dump is unchanged, so the edits reached only the copy's items.
    EXPECT_EQ(Dump(*original), before);
    delete original;
    // The copy lives on after its source is gone.
    EXPECT_NE(Dump(copy).find("changed"), std::string::npos);
    // Measuring the copy after the original's deletion must still give a positive height.
    EXPECT_GT(copy.MeasureHeight(&drawer, 200, nullptr, -1), 0);
}

// --- Layout numbers -------------------------------------------------------

TEST(MSTMLLayout, ParagraphAndDocumentSizes)
{
    // "aaaa bbbb cccc" is 14 glyphs × 5 = 70 wide on one 10-high line when width is unbounded.
    StyleDrawer drawer;
    MSTML words("aaaa bbbb cccc");
    int32_t used = 0;
    // 2147483647, the largest int32_t, stands for no width limit.
    EXPECT_EQ(words.MeasureHeight(&drawer, 2147483647, &used, -1), 10);
    EXPECT_EQ(used, 70);
    // 45 fits "aaaa bbbb" (9 × 5), so the text takes two lines, 20 high.
    EXPECT_EQ(words.MeasureHeight(&drawer, 45, &used, -1), 20);
    // One pixel less forces each word onto its own line: 30.
    EXPECT_EQ(words.MeasureHeight(&drawer, 44, &used, -1), 30);
    // The minimum width is the longest word, 4 × 5 = 20.
    EXPECT_EQ(words.GetMinWidth(&drawer, -1), 20);
    // The reverse query: 20 high needs 45 wide, one line needs all 70.
    EXPECT_EQ(words.GetWidthForHeight(&drawer, 20, -1), 45);
    EXPECT_EQ(words.GetWidthForHeight(&drawer, 10, -1), 70);
    EXPECT_TRUE(words.IsMultiLine());

    // Single-line mode set before Parse applies to the paragraphs parsed.
    MSTML single;
    single.SetDefaultSingleLine(true);
    single.Parse("aaaa bbbb");
    // A single line cannot wrap, so its minimum width is the whole "aaaa bbbb", 45.
    EXPECT_EQ(single.GetMinWidth(&drawer, -1), 45);
    EXPECT_FALSE(single.IsMultiLine());

    // A paragraph without text is one line of its first run's font high.
    MSTML empty("<p>");
    // 10, one line of the default font.
    EXPECT_EQ(empty.GetMinHeight(&drawer, -1), 10);
    MSTML larger("a<l4>b");
    // The "<l4>" run's font is entry 7 of the drawer's fonts.
    EXPECT_EQ(larger.GetMinHeight(&drawer, -1), drawer.fonts[7]->GetLineHeight());

    // A container laid out in less height than it needs reports the height it got.
    MSTML two("a<p>b");
    // Two paragraphs of one line each need 20.
    const MSTMLRenderContext context = Context(two, drawer);
    // Given only 15, Layout returns the 15 it got; given 100, it returns the 20 it needs.
    EXPECT_EQ(two.Layout(context, 100, 15), 15);
    EXPECT_EQ(two.Layout(context, 100, 100), 20);
}

// Cell widths after Layout, with the percentage each cell ends up with. Three equal cells take 33,
// 33 and 34 percent of 300, which gives 99, 99 and 102.
TEST(MSTMLLayout, RowWidths)
{
    StyleDrawer drawer;
    struct Case {
        const char* markup;
        int32_t width;
        std::vector<int32_t> percents;
        std::vector<int32_t> cellWidths;
    };
    // In the padded row, 108 minus two border pixels, two padding pixels and the 4-pixel spacing
    // leaves 100, so two 50s.
    const Case cases[] = {
        {"<tr><td>a<td>b<td>c", 300, {33, 33, 34}, {99, 99, 102}},
        {"<tr><td width=30%>a<td width=30%>b<td>c", 200, {30, 30, 40}, {60, 60, 80}},
        {"<tr><td>a<td>b", 200, {50, 50}, {100, 100}},
        {"<tr padding=1 border=1 cellspaces=4><td>a<td>b", 108, {50, 50}, {50, 50}},
        // The first cell holds the 16-pixel bullet with padding 2 on both sides, counted twice.
        {"<li>text", 200, {0, 100}, {24, 176}},
        {"<tr><td width=maxstdiconsizex>a<td>b", 300, {0, 100}, {122, 178}},
        // Percentages of 100 already: the cell without width gets a zero share.
        {"<tr><td width=60%>a<td width=40%>b<td>c", 200, {60, 40, 0}, {120, 80, 0}},
    };
    // Each case lays out at its width and a height of 1000, then reads the first row's cells.
    for (const Case& c : cases) {
        MSTML document(c.markup);
        const MSTMLRenderContext context = Context(document, drawer);
        document.Layout(context, c.width, 1000);
        auto* row = static_cast<MSTMLTableRow*>(document.children.GetItem(0));
        ASSERT_EQ(row->cells.GetCount(), int32_t(c.cellWidths.size())) << c.markup;
        for (int32_t k = 0; k < row->cells.GetCount(); ++k) {
            const MSTMLTableCell* cell = row->cells.GetItem(k);
            // Percentages are compared only for cells that use them, such as the fixed-width
            // bullet cell, which does not.
            if (cell->IsPercentage()) {
                EXPECT_EQ(cell->width.value, c.percents[size_t(k)]) << c.markup << " cell " << k;
            }
            // The width in pixels is checked for every cell.
            EXPECT_EQ(cell->cellWidth, c.cellWidths[size_t(k)]) << c.markup << " cell " << k;
        }
        int32_t used = 0;
        // The row must also measure a positive height at the same width.
        EXPECT_GT(document.MeasureHeight(&drawer, c.width, &used, -1), 0) << c.markup;
        EXPECT_GE(document.GetMinWidth(&drawer, -1), 0) << c.markup;
    }
}

// A row's height is its tallest cell: 10 of text plus padding 2 above and below gives 14. A height
// attribute fixes it at 40.
TEST(MSTMLLayout, RowMeasures)
{
    StyleDrawer drawer;
    // Two 50 % cells of "aaaa" (20 wide, padding 2): each needs 24, so the row 48.
    MSTML row("<tr><td>aaaa<td>bb");
    int32_t used = 0;
    // Unbounded width, so the used width is the row's natural 48.
    EXPECT_EQ(row.MeasureHeight(&drawer, 2147483647, &used, -1), 14);
    EXPECT_EQ(used, 48);
    EXPECT_EQ(row.GetMinWidth(&drawer, -1), 48);
    EXPECT_EQ(row.GetMinHeight(&drawer, -1), 14);
    // A height of 40 overrides the 14 the content would need.
    MSTML tall("<tr height=40><td>a");
    EXPECT_EQ(tall.MeasureHeight(&drawer, 100, &used, -1), 40);
    EXPECT_EQ(tall.GetMinHeight(&drawer, -1), 40);
    // A cell whose share is zero measures nothing: the row is as high as its other cells.
    MSTML full("<tr><td width=100%>a<td><l4>b");
    // The 100% cell leaves the "<l4>" cell a zero share, so the larger font does not raise the
    // row.
    EXPECT_EQ(full.MeasureHeight(&drawer, 200, &used, -1), 14);
    const MSTMLRenderContext context = Context(tall, drawer);
    // As with paragraphs, Layout returns the height it was given when that is less than needed.
    EXPECT_EQ(tall.Layout(context, 100, 30), 30);
    EXPECT_EQ(tall.Layout(context, 100, 100), 40);
}

// --- Painting -------------------------------------------------------------

namespace {

// The log is cleared first, so the result holds only this document's drawing calls.
std::vector<std::string> Painted(const std::string& markup, MRect r, StyleDrawer& drawer)
{
    MSTML document(MString::FromUTF8(markup));
    // StyleDrawer is reused across cases, so earlier calls must not leak into the result.
    drawer.log.clear();
    document.Paint(&drawer, -1, MColor(0, 0, 0, 0), r);
    return drawer.log;
}

// Joins log lines for failure messages.
std::string Joined(const std::vector<std::string>& log)
{
    std::string all;
    for (const std::string& line : log)
        all += line + "\n";
    return all;
}

// Each call as its name and its colour (the word before the colour operation).
std::vector<std::string> Kinds(const std::vector<std::string>& log)
{
    // Keeps the call name, the text before the first space, plus the word before the last one.
    // "FillRectangle (10,0,14,9) 000000FF 1" becomes "FillRectangle 000000FF".
    std::vector<std::string> kinds;
    for (const std::string& line : log) {
        // The last word is the colour operation.
        const std::size_t last = line.rfind(' ');
        const std::size_t colour = line.rfind(' ', last - 1);
        // The substring starts at the space before the colour, so the result keeps that space as
        // the separator.
        kinds.push_back(line.substr(0, line.find(' ')) + line.substr(colour, last - colour));
    }
    return kinds;
}

} // namespace

// Black "a", red "b", then "c" inverted: a black rectangle behind the glyph and the glyph drawn in
// white.
TEST(MSTMLPaint, StyledAndInvertedRuns)
{
    StyleDrawer drawer;
    // The 100x20 box is wide enough that all three glyphs stay on one line.
    const auto log = Painted("a<cred>b</cred><ci>c</ci>", MRect(0, 0, 99, 19), drawer);
    const std::vector<std::string> expected
        = {"AlphaMask 000000FF", "AlphaMask FF0000FF", "FillRectangle 000000FF", "AlphaMask FFFFFFFF"};
    EXPECT_EQ(Kinds(log), expected) << Joined(log);
    ASSERT_EQ(log.size(), 4u);
    // The third glyph's cell: x 10 to 14 and the full 10-high line.
    EXPECT_EQ(log[2], "FillRectangle (10,0,14,9) 000000FF 1");
}

// Inverted text inside a cell that is itself inverted returns to normal. A plain cell gives a
// black fill and a white glyph; the inverted cell gives a white fill and a black glyph.
TEST(MSTMLPaint, InversionInsideAnInvertedCellCancels)
{
    StyleDrawer drawer;
    // Padding 0 puts the glyph at the cell's edge.
    const auto plain = Painted("<tr><td padding=0><ci>c</ci>", MRect(0, 0, 99, 9), drawer);
    const auto inverted = Painted("<tr><td padding=0 invert=1><ci>c</ci>", MRect(0, 0, 99, 9), drawer);
    // Without a cell inversion, "<ci>" alone gives the black-behind-white pattern.
    EXPECT_EQ(Kinds(plain), (std::vector<std::string> {"FillRectangle 000000FF", "AlphaMask FFFFFFFF"}))
        << Joined(plain);
    // The cell's gradient in the text colour, then the text in its run colour on white.
    ASSERT_EQ(inverted.size(), 4u) << Joined(inverted);
    // The first call of the inverted cell is a gradient fill over the cell.
    EXPECT_EQ(inverted[0].substr(0, 21), "FillRectangleGradient");
    EXPECT_EQ(Kinds({inverted[2], inverted[3]}),
              (std::vector<std::string> {"FillRectangle FFFFFFFF", "AlphaMask 000000FF"}));
}

// Each object's complete log in its box.
TEST(MSTMLPaint, ObjectsDrawInTheirBoxes)
{
    StyleDrawer drawer;
    struct Case {
        const char* markup;
        MRect r;
        std::vector<std::string> log;
    };
    // Worked numbers: the 3-pixel band starts at (15 - 3) / 2 = 6. Value 0.75 across a width of
    // 101 fills to x 75, value 2 stops at 100, and value -1 in -1..1 fills from 0 to 50. Each bar
    // is two gradient halves that meet at the darker shade.
    const Case cases[] = {
        // 15 high, a 3-pixel band centred, 6 pixels short of each side.
        {"<hline size=3>", MRect(0, 0, 99, 99), {"FillRectangle (6,6,93,8) 404040C8 1"}},
        {"<hline color=red alpha=255 hspace=0 vspace=1>",
         MRect(0, 0, 99, 99),
         {"FillRectangle (0,1,99,1) FF0000FF 1"}},
        {"<rectangle width=10 height=4 bordercolor=00FF00>",
         MRect(0, 0, 99, 99),
         {"Rectangle (0,0,9,3) 00FF00FF 1", "FillRectangle (1,1,8,2) FF0000FF 1"}},
        {"<indicator value=0.75 width=101 height=10>",
         MRect(0, 0, 200, 99),
         {"FillRectangleGradient (0,1,75,4) FF0000FF EF0000FF 2 1",
          "FillRectangleGradient (0,5,75,8) EF0000FF FF0000FF 2 1", "Rectangle (1,1,99,8) 000000FF 1",
          "FillRectangle (-1,2,1,7) 000000FF 1"}},
        {"<indicator value=2 width=101 height=10 bordercolor=00000000>",
         MRect(0, 0, 200, 99),
         {"FillRectangleGradient (0,1,100,4) FF0000FF EF0000FF 2 1",
          "FillRectangleGradient (0,5,100,8) EF0000FF FF0000FF 2 1"}},
        {"<indicator value=-1 min=-1 max=1 width=101 height=10 bordercolor=00000000>",
         MRect(0, 0, 200, 99),
         {"FillRectangleGradient (0,1,50,4) FF0000FF EF0000FF 2 1",
          "FillRectangleGradient (0,5,50,8) EF0000FF FF0000FF 2 1"}},
        // An empty range and values that are no numbers have no position: nothing is drawn.
        {"<indicator value=1 min=1 max=1 width=101 height=10>", MRect(0, 0, 200, 99), {}},
        {"<indicator value=1e999 width=101 height=10>", MRect(0, 0, 200, 99), {}},
        // An inline image gets its glyph cell: as wide as the image.
        {"<img bitmap=yes align=center>", MRect(0, 0, 99, 99), {"StretchBlt (0,0,19,9) (0,0,19,9) 255 1"}},
        {"<tr><td padding=0><img bitmap=yes align=right>",
         MRect(0, 0, 99, 99),
         {"StretchBlt (0,0,19,9) (0,0,19,9) 255 1"}},
        {"<img bitmap=no>", MRect(0, 0, 99, 99), {}},
    };
    // Painted clears the shared drawer's log for each case, so Joined shows only that case's
    // calls.
    for (const Case& c : cases)
        EXPECT_EQ(Painted(c.markup, c.r, drawer), c.log) << c.markup << "\n" << Joined(drawer.log);
}

// Row and cell borders, the bullet cell, and vertical centring, read from the paint log.
TEST(MSTMLPaint, RowsAndCells)
{
    StyleDrawer drawer;
    // Border 1 and padding 1 around two 50-pixel cells 4 apart in 108 pixels.
    MSTML row("<tr padding=1 border=1 cellspaces=4><td padding=0 border=1>a<td padding=0 border=1>b");
    // Painting straight through the document, so the log is cleared by hand.
    drawer.log.clear();
    row.Paint(&drawer, -1, MColor(0, 0, 0, 0), MRect(0, 0, 107, 99));
    const auto& log = drawer.log;
    ASSERT_GE(log.size(), 5u) << Joined(log);
    // Outer border, 16 high: border 1, padding 1, a 12-high cell (10 of text plus its border above
    // and below), padding 1, border 1.
    EXPECT_EQ(log[0], "Rectangle (0,0,107,15) 000000FF 1");
    // The first cell is 50 wide, x 2 to 51, inside the outer border and padding.
    EXPECT_EQ(log[1], "Rectangle (2,2,51,13) 000000FF 1");
    EXPECT_EQ(log[3], "Rectangle (56,2,105,13) 000000FF 1");

    // The bullet cell: the icon fitted into the 16-pixel box beside the text.
    const auto bullet = Painted("<li>x", MRect(0, 0, 199, 99), drawer);
    ASSERT_EQ(bullet.size(), 2u) << Joined(bullet);
    // The 16x16 icon sits at the cell's padding of 2: (2,2)-(17,17).
    EXPECT_EQ(bullet[0], "AlphaMask (2,2,17,17) (0,0) 404040FF 1");

    // Content 10 pixels shorter than its cell starts 5 pixels lower when centred.
    const auto top = Painted("<tr><td><rectangle height=20><td>b", MRect(0, 0, 199, 99), drawer);
    // The 20-high rectangle makes the row 10 taller than the "b" line, so centring moves "b" down
    // by (20 - 10) / 2 = 5.
    const auto centred
        = Painted("<tr><td><rectangle height=20><td valign=center>b", MRect(0, 0, 199, 99), drawer);
    ASSERT_EQ(top.size(), 2u) << Joined(top);
    ASSERT_EQ(centred.size(), 2u) << Joined(centred);
    // Reads the y that follows the first comma, the top of the first rectangle in the log line.
    const auto maskTop = [](const std::string& line) { return std::stoi(line.substr(line.find(',') + 1)); };
    // Entry 1 of each log is the "b" glyph's mask.
    EXPECT_EQ(maskTop(centred[1]) - maskTop(top[1]), 5) << top[1] << " / " << centred[1];
}

// In an 80-wide box, wrapped lines are spread to reach the right edge (last glyph at 76). Lines
// ended by the paragraph or by a line break keep natural spacing, and "<left>" is not spread.
TEST(MSTMLPaint, JustifiedTextSpreadsOnlyItsWrappedLines)
{
    StyleDrawer drawer;
    // Glyphs are 5 pixels apart in a box 80 wide: per line, where its last glyph is drawn. A natural line
    // keeps that spacing; a wrapped line ends at the right edge.
    struct Case {
        const char* markup;
        std::vector<int32_t> lastGlyphs;
    };
    // One expected x per drawn line, top line first.
    const Case cases[] = {
        {"aaaa bbbb", {41}},
        {"<b>aaaa bbbb</b><p>cccc dddd eeee ffff", {41, 76, 16}},
        {"aaaa&#10;bbbb cccc dddd eeee", {16, 76, 16}},
        {"<left>cccc dddd eeee ffff", {66, 16}},
    };
    // The box is 80 wide and tall enough for every line.
    for (const Case& c : cases) {
        const auto log = Painted(c.markup, MRect(0, 0, 79, 99), drawer);
        // Keyed by y, so each line's entry holds the last x seen on it and the lines come out top
        // to bottom.
        std::map<int32_t, int32_t> lastByLine;
        for (const std::string& line : log) {
            int32_t x = 0, y = 0;
            // Every call in these logs must be a glyph's AlphaMask; any other call fails here.
            ASSERT_EQ(std::sscanf(line.c_str(), "AlphaMask (%d,%d", &x, &y), 2) << line;
            lastByLine[y] = x;
        }
        std::vector<int32_t> lastGlyphs;
        for (const auto& [y, x] : lastByLine)
            lastGlyphs.push_back(x);
        EXPECT_EQ(lastGlyphs, c.lastGlyphs) << c.markup << "\n" << Joined(log);
    }
}

// Attribute values are read as hexadecimal: fillalpha=50 is 0x50. Six-digit colours come out
// opaque, and an eighth pair of digits sets the alpha.
TEST(MSTML, HexadecimalAttributes)
{
    MSTML document(
        "<p fillalpha=50 fill=102030 invert=1>x<tr borderalpha=80><td borderalpha=7f fill=10203040>y");
    const auto* paragraph = static_cast<const MSTMLParagraph*>(document.children.GetItem(0));
    // 0x50 is 80 in decimal, not 50.
    EXPECT_EQ(paragraph->fillAlpha, 0x50);
    // Without alpha digits the fill is fully opaque.
    EXPECT_EQ(paragraph->fill, MColor(0x10, 0x20, 0x30, 255));
    EXPECT_TRUE(paragraph->invert);
    const auto* row = static_cast<const MSTMLTableRow*>(document.children.GetItem(1));
    EXPECT_EQ(row->borderAlpha, 0x80);
    EXPECT_EQ(row->cells.GetItem(0)->borderAlpha, 0x7F);
    // The eight-digit fill keeps its last pair, 0x40, as alpha.
    EXPECT_EQ(row->cells.GetItem(0)->fill, MColor(0x10, 0x20, 0x30, 0x40));
}
