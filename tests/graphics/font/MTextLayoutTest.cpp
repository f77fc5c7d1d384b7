/*
 * Tests the text layout, which places a run of characters inside an inclusive rectangle. Begin
 * measures the whole block, so the line count, total height and widest line can be read before any
 * unit is taken. NextGlyph then hands out one unit at a time with its cell, mask and pen position.
 * The fixture opens the box font at 10 pixels, and Walk drains a layout into cells so that each
 * case compares a whole sequence. Later tests cover the font's measuring functions, a copied
 * layout, and MTextLayoutOf driven by a cursor that mixes fonts and inline objects.
 */
#include "graphics/font/MTextLayout.h"

#include "graphics/font/MTextLayoutImpl.h"
#include "tests/graphics/font/FontTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Where a unit went: its cell's left, top and width.
struct Cell {
    int x, y, w;
    // The defaulted equality lets EXPECT_EQ compare whole vectors of cells, and the printer below
    // makes a failing case show readable cells.
    bool operator==(const Cell&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cell& c)
{
    return out << "(" << c.x << "," << c.y << " w" << c.w << ")";
}

// Walk accepts any layout whose NextGlyph(MTextLayoutGlyph&) returns false at the end. The limit
// stops a layout that never ends, so a broken test fails instead of looping forever.
template <typename Layout>
std::vector<Cell> Walk(Layout& layout, size_t limit = 1000)
{
    std::vector<Cell> cells;
    MTextLayoutGlyph g;
    while (cells.size() < limit && layout.NextGlyph(g))
        cells.push_back({g.cell.x1, g.cell.y1, g.cell.GetWidth()});
    return cells;
}

// The box font at 10 pixels: letters 5 wide ('i' 3, 'M' 9), a line 10 high, ascender 8.
class TextLayout : public testing::Test {
protected:
    void SetUp() override { test::OpenBoxFont(font_, 10); }

    // Width and height become an inclusive rectangle from 0 to width-1, so a width of 20 gives a
    // right edge of 19.
    std::vector<Cell> Layout(const char* text, int width, int height, uint8_t flags,
                             MTextLayout* out = nullptr)
    {
        MTextLayout layout;
        layout.Begin(0, 0, width - 1, height - 1, MTextRun(text, &font_), flags);
        // The copy is taken right after Begin and before the walk, so the caller reads the counts
        // that Begin measured.
        if (out)
            *out = layout;
        return Walk(layout);
    }

    MFont font_;
};

} // namespace

TEST_F(TextLayout, WrapsAtWhiteSpaceAndCutsLongWords)
{
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<Cell> cells;
        int lines, totalHeight, widest;
    };
    const Case cases[] = {
        {"break after the space", "ab cd", 20, {{0, 0, 5}, {5, 0, 5}, {0, 10, 5}, {5, 10, 5}}, 2, 20, 10},
        {"a word longer than the line",
         "abcdef",
         20,
         {{0, 0, 5}, {5, 0, 5}, {10, 0, 5}, {15, 0, 5}, {0, 10, 5}, {5, 10, 5}},
         2,
         20,
         20},
        {"long word, then a space that does not fit",
         "abcdefgh jk",
         20,
         {{0, 0, 5},
          {5, 0, 5},
          {10, 0, 5},
          {15, 0, 5},
          {0, 10, 5},
          {5, 10, 5},
          {10, 10, 5},
          {15, 10, 5},
          {0, 20, 5},
          {5, 20, 5}},
         3,
         30,
         20},
        {"line feeds, an empty line between", "a\n\nb", 100, {{0, 0, 5}, {0, 20, 5}}, 3, 30, 5},
        {"a first unit that does not fit", "abc", 4, {}, 0, 0, 0},
        {"a control character takes a unit and no width",
         "a\x01"
         "b",
         100,
         {{0, 0, 5}, {5, 0, 5}},
         1,
         10,
         10},
        {"a tab is printable white space", "a\tb", 100, {{0, 0, 5}, {5, 0, 5}, {10, 0, 5}}, 1, 10, 15},
        {"empty text", "", 100, {}, 0, 0, 0},
        {"narrow letters", "iiMi", 100, {{0, 0, 3}, {3, 0, 3}, {6, 0, 9}, {15, 0, 3}}, 1, 10, 18},
    };
    // Every case gets a rectangle 1000 high, so vertical clipping never cuts a case short.
    for (const Case& c : cases) {
        MTextLayout layout;
        // In "abcdef" at width 20, four 5-wide letters fill the line, and e starts the second line
        // at y 10. In "abc" at width 4, not even the first letter fits, so nothing is produced and
        // zero lines are counted.
        EXPECT_EQ(Layout(c.text, c.width, 1000, 0, &layout), c.cells) << c.name;
        EXPECT_EQ(layout.GetLineCount(), c.lines) << c.name;
        EXPECT_EQ(layout.GetTotalHeight(), c.totalHeight) << c.name;
        EXPECT_EQ(layout.GetWidestLine(), c.widest) << c.name;
    }
}

// Each case lays out text in a single line or two, so only the x positions and widths show the
// alignment.
TEST_F(TextLayout, AlignsLinesHorizontally)
{
    struct Case {
        const char* name;
        const char* text;
        int width;
        uint8_t flags;
        std::vector<Cell> cells;
    };
    // "ab" is 10 wide. At width 19 the spare is 9, and centring still puts 5 on the left, the same
    // as a spare of 10. Right alignment puts the whole 9 on the left.
    const Case cases[] = {
        {"centred, 10 narrower", "ab", 20, MTextLayoutCenter, {{5, 0, 5}, {10, 0, 5}}},
        {"centred, 9 narrower", "ab", 19, MTextLayoutCenter, {{5, 0, 5}, {10, 0, 5}}},
        {"right", "ab", 19, MTextLayoutRight, {{9, 0, 5}, {14, 0, 5}}},
        // Six units (the last space not produced) 7 pixels short: 1 after every
        // unit, the remaining 2 on the two inner spaces.
        {"justified",
         "a b c dddd",
         32,
         MTextLayoutJustify,
         {{0, 0, 5},
          {6, 0, 6},
          {13, 0, 5},
          {19, 0, 6},
          {26, 0, 5},
          {0, 10, 5},
          {5, 10, 5},
          {10, 10, 5},
          {15, 10, 5}}},
        {"lines ended by a line feed and the last line are not justified",
         "ab\ncd",
         100,
         MTextLayoutJustify,
         {{0, 0, 5}, {5, 0, 5}, {0, 10, 5}, {5, 10, 5}}},
        // The control character is the break, so the one space keeps its share.
        {"a break at a control character",
         "a b\x01"
         "cdef",
         22,
         MTextLayoutJustify,
         {{0, 0, 5}, {7, 0, 6}, {15, 0, 5}, {0, 10, 5}, {5, 10, 5}, {10, 10, 5}, {15, 10, 5}}},
        {"a justified line without inner spaces",
         "abc de",
         19,
         MTextLayoutJustify,
         {{0, 0, 5}, {6, 0, 5}, {12, 0, 5}, {0, 10, 5}, {5, 10, 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layout(c.text, c.width, 1000, c.flags), c.cells) << c.name;
}

// One line of 10 in a rectangle 13 high leaves 3 spare. Centring puts 1 above the line and bottom
// alignment puts 3. A block taller than the rectangle stays at the top instead of starting above
// it.
TEST_F(TextLayout, PlacesTheBlockVertically)
{
    struct Case {
        const char* name;
        const char* text;
        int height;
        uint8_t flags;
        int firstTop;
    };
    const Case cases[] = {
        {"top", "ab", 13, 0, 0},
        {"centred, 3 shorter", "ab", 13, MTextLayoutVCenter, 1},
        {"bottom", "ab", 13, MTextLayoutBottom, 3},
        {"centred, taller than the rectangle", "ab\ncd\nef", 25, MTextLayoutVCenter, 0},
        {"bottom, taller than the rectangle", "ab\ncd\nef", 25, MTextLayoutBottom, 0},
    };
    for (const Case& c : cases) {
        MTextLayout layout;
        layout.Begin(0, 0, 99, c.height - 1, MTextRun(c.text, &font_), c.flags);
        MTextLayoutGlyph g;
        ASSERT_TRUE(layout.NextGlyph(g)) << c.name;
        EXPECT_EQ(g.cell.y1, c.firstTop) << c.name;
        EXPECT_EQ(g.cell.GetHeight(), 10) << c.name;
        ASSERT_NE(g.mask, nullptr);
        // With the box font at 10 pixels, the glyph's mask starts one row below the line's top and
        // one column right of its cell.
        EXPECT_EQ(g.y, c.firstTop + 1) << "the box starts one row below the line's top";
        EXPECT_EQ(g.x, 1);
    }
}

// The rectangle's bottom edge is 14. The second line spans 10 to 19 and is still produced whole,
// but the third line would start at 20, so e and f are never produced.
TEST_F(TextLayout, StopsBelowTheRectangleButFinishesALineThatStartsInside)
{
    // Two letters a line; the second line starts at 10, inside a rectangle 15 high.
    EXPECT_EQ(Layout("ab cd ef", 10, 15, 0),
              (std::vector<Cell> {{0, 0, 5}, {5, 0, 5}, {0, 10, 5}, {5, 10, 5}}));
}

// The single-line flag never wraps: text is cut at the first line feed or runs past a narrow
// rectangle. Empty text still counts one line, with height 0.
TEST_F(TextLayout, SingleLine)
{
    struct Case {
        const char* name;
        const char* text;
        int width;
        std::vector<Cell> cells;
        int widest, height;
    };
    const Case cases[] = {
        {"stops at a line feed", "abc\nde", 100, {{0, 0, 5}, {5, 0, 5}, {10, 0, 5}}, 15, 10},
        {"a trailing space is measured, not produced",
         "abc ",
         100,
         {{0, 0, 5}, {5, 0, 5}, {10, 0, 5}},
         20,
         10},
        {"overflows a narrow rectangle", "abc", 6, {{0, 0, 5}, {5, 0, 5}, {10, 0, 5}}, 15, 10},
        {"centred", "ab", 20, {{5, 0, 5}, {10, 0, 5}}, 10, 10},
        {"empty: one line of height 0", "", 100, {}, 0, 0},
    };
    for (const Case& c : cases) {
        MTextLayout layout;
        // Only the case named "centred" adds the centre flag, found by comparing its name.
        const uint8_t flags
            = MTextLayoutSingleLine | (c.name == std::string("centred") ? MTextLayoutCenter : 0);
        EXPECT_EQ(Layout(c.text, c.width, 1000, flags, &layout), c.cells) << c.name;
        EXPECT_EQ(layout.GetLineCount(), 1) << c.name;
        EXPECT_EQ(layout.GetWidestLine(), c.widest) << c.name;
        EXPECT_EQ(layout.GetTotalHeight(), c.height) << c.name;
    }
}

// "ab cd efgh" in a width of 20 puts "ab " on the first line. After a and b are taken, the space
// at the line's end is not produced, so six units remain, starting with c at y 10.
TEST_F(TextLayout, ACopiedLayoutContinuesOnItsOwn)
{
    MTextLayout layout;
    layout.Begin(0, 0, 19, 99, MTextRun("ab cd efgh", &font_), 0);
    MTextLayoutGlyph g;
    ASSERT_TRUE(layout.NextGlyph(g));
    ASSERT_TRUE(layout.NextGlyph(g));
    // The copy and the original must each produce the same six cells, so neither walk may disturb
    // the other.
    MTextLayout copy = layout;
    const std::vector<Cell> rest = Walk(layout);
    EXPECT_EQ(Walk(copy), rest);
    EXPECT_EQ(rest.size(), 6u);
    EXPECT_EQ(rest.front(), (Cell {0, 10, 5}));
}

TEST_F(TextLayout, MeasuringFunctions)
{
    // The widest line, "cde", is 15 and there are two lines of 10. This function does not wrap.
    EXPECT_EQ(font_.GetTextSize("ab\ncde"), MPoint(15, 20));
    EXPECT_EQ(font_.GetTextSize("ab cd ef gh ij"), MPoint(68, 10)) << "no wrapping";
    int32_t height = -1;
    // "iM" is 3 + 9 = 12 wide. The empty line between still counts, which gives three lines and a
    // height of 30.
    EXPECT_EQ(MMeasureText(MTextRun("iM\n\nx", &font_), &height), 12);
    EXPECT_EQ(height, 30);
    // GetTextWidth does not break at the line feed; it adds the line feed's own advance.
    EXPECT_EQ(font_.GetTextWidth("ab\ncd"), 20 + font_.GetGlyph(u'\n')->GetAdvance());
    EXPECT_EQ(font_.GetTextWidth(""), 0);

    struct Case {
        const char* text;
        int width;
        int fitting, wrapped;
    };
    const Case cases[] = {
        {"ab cd", 20, 4, 3},
        {"ab cd", 100, 5, 5},
        {"abcdef", 20, 4, 4},
        {"abcdef", 19, 3, 3},
        {"ab\ncd", 100, 2, 3}, // a line feed ends both
        {"a\x01"
         "bcd",
         20, 5, 5}, // a control character takes no width
        {"abcd efg", 20, 4, 5}, // the space that overflows ends the wrapped line
        {"", 20, 0, 0},
        {"abc", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // "ab cd" at width 20 fits four characters, up to c. The wrapped count stops after the
        // space, at 3. "ab\ncd" wraps after the line feed, so the wrapped count includes it.
        EXPECT_EQ(font_.CountFittingCharacters(c.text, c.width), c.fitting) << c.text << " in " << c.width;
        EXPECT_EQ(font_.CountFittingCharactersWrapped(c.text, c.width), c.wrapped)
            << c.text << " in " << c.width;
    }
}

namespace {

// A cursor of characters in two fonts and inline objects, as rich text has.
class MixedCursor {
public:
    struct Unit {
        // Objects have no font. The layout takes their size from the size field.
        MChar ch; // 0xFFFF: an object of the size
        MFont* font;
        MPoint size;
    };
    MixedCursor() = default;
    explicit MixedCursor(std::vector<Unit> units) : units_(std::move(units)) {}

    // IsNextChar and ReadChar index without a bounds check, so they are only valid while AtEnd is
    // false.
    bool AtEnd() const { return position_ >= int32_t(units_.size()); }
    bool IsNextChar() const { return units_[size_t(position_)].ch.Code() != 0xFFFF; }
    MChar ReadChar(MFont*& font)
    {
        font = units_[size_t(position_)].font;
        return units_[size_t(position_++)].ch;
    }
    MPoint ReadObject() { return units_[size_t(position_++)].size; }
    // SetPosition lets the layout return to an earlier unit of the same cursor.
    void SetPosition(int32_t position) { position_ = position; }

private:
    std::vector<Unit> units_;
    int32_t position_ = 0;
};

} // namespace

// Explicit instantiation compiles every member of the template against MixedCursor. A member that
// needs a cursor operation MixedCursor lacks would fail to build here.
template class MTextLayoutOf<MixedCursor>;

TEST_F(TextLayout, MixedFontsShareTheBaselineAndObjectsTakeTheirSize)
{
    MFont large;
    test::OpenBoxFont(large, 20); // ascender 16, line 20
    const MChar object(char16_t(0xFFFF));
    MixedCursor cursor({{u'a', &font_, {}},
                        {u'b', &large, {}},
                        {object, nullptr, {7, 30}},
                        {u' ', &font_, {}},
                        {object, nullptr, {12, 5}},
                        {u'\n', &font_, {}},
                        {object, nullptr, {4, 6}}});
    MTextLayoutOf<MixedCursor> layout;
    layout.Begin(0, 0, 99, 99, cursor, 0);
    // The first line is as tall as its 7 by 30 object. The second holds only the 4 by 6 object, so
    // the total is 36.
    EXPECT_EQ(layout.GetLineCount(), 2);
    EXPECT_EQ(layout.GetTotalHeight(), 30 + 6);
    // The widest line is a (5), b in the large font (10), the object (7), the space (5) and the
    // object (12), which makes 39.
    EXPECT_EQ(layout.GetWidestLine(), 5 + 10 + 7 + 5 + 12);
    std::vector<MTextLayoutGlyph> glyphs;
    for (MTextLayoutGlyph g; layout.NextGlyph(g);)
        glyphs.push_back(g);
    // Six units are produced: a, b, the object, the space, the object, then the second line's
    // object. The line feed is not produced.
    ASSERT_EQ(glyphs.size(), 6u);
    // The small a sits on the large b's baseline, 16 - 8 lower than its own.
    EXPECT_EQ(glyphs[0].y, 0 + 16 - 8 + 1);
    // At 20 pixels the box starts two rows below the line's top, against one row at 10 pixels.
    EXPECT_EQ(glyphs[1].y, 0 + 16 - 16 + 2);
    EXPECT_TRUE(glyphs[2].isObject);
    EXPECT_EQ(glyphs[2].mask, nullptr);
    EXPECT_EQ(glyphs[2].cell, MRect(15, 0, 21, 29)) << "a cell the object's width and the line's height";
    // The second object starts after 5 + 10 + 7 + 5 = 27 and is 12 wide, so its cell ends at 38.
    EXPECT_EQ(glyphs[4].cell, MRect(27, 0, 38, 29));
    EXPECT_EQ(glyphs[5].cell, MRect(0, 30, 3, 35));

    MixedCursor words({{u'a', &font_, {}},
                       {object, nullptr, {12, 5}},
                       {u' ', &font_, {}},
                       {u'M', &font_, {}},
                       {u'i', &font_, {}}});
    // The a and the object have no space between them, so they form one word of 17, wider than
    // "Mi" at 9 + 3 = 12.
    EXPECT_EQ(MTextLayoutOf<MixedCursor>::GetWidestWord(words), 5 + 12);
    MTextRun run("ab cdef g", &font_);
    // "cdef" is the widest word of the run, at four letters of 5.
    EXPECT_EQ(MTextLayout::GetWidestWord(run), 20);
}
