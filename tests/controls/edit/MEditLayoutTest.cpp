/*
 * Checks how single- and multi-line edits lay out, scroll, hit-test and paint text in the box
 * font, where every character has the width w returned by CharWidth. Multi sizes a multi-line edit
 * so its text area holds a given number of columns and rows. The tests compare line tables of
 * {start, length}, cursor positions and lines, scroll offsets and the calls recorded by
 * PaintRecorded against numbers derived from w and the line height. Single-line horizontal
 * scrolling is settled when the edit paints, so the tests paint before reading GetScrollX.
 */
#include "controls/edit/MEdit.h"

#include "controls/scrolling/MScrollBar.h"
#include "foundation/system/MClipboard.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/edit/EditTestSupport.h"

#include <gmock/gmock.h>

#include <functional>

using namespace test;
namespace pw = platform::window;
using testing::HasSubstr;

namespace {

class MEditLayoutTest : public EditTest {
protected:
    // A multi-line edit whose text area is the given number of characters wide (bars included).
    MMultiLineEdit* Multi(const char* text, int32_t columns, int32_t rows = 4, bool wrap = true)
    {
        // The edit is made at 100 x 100 first, so its scroll bars exist and can be measured before
        // the final size is set.
        auto* edit = MakeEdit<MMultiLineEdit>("", MPoint(100, 100));
        edit->SetWrapLines(wrap);
        const int32_t bar = edit->GetVScrollBar()->GetWidth();
        // The extra pixel leaves room for the caret after the last column. Without wrapping, the
        // horizontal bar's height is added so that rows lines still fit.
        PlaceOverlayAt(edit, MPoint(10, 10),
                       MPoint(columns * CharWidth(edit) + 1 + bar,
                              rows * LineHeight(edit) + (wrap ? 0 : edit->GetHScrollBar()->GetHeight())));
        edit->SetText(MString::FromUTF8(text));
        edit->RebuildLines();
        return edit;
    }
    // Turns a braced list into a vector that EXPECT_EQ can compare with GetLines.
    static std::vector<MEditLine> Lines(std::initializer_list<MEditLine> lines) { return lines; }
};

TEST_F(MEditLayoutTest, LineTables)
{
    struct Case {
        const char* what;
        const char* text;
        int32_t columns;
        bool wrap;
        std::vector<MEditLine> want;
    };
    const Case cases[] = {
        {"wrap at the space", "one two three", 7, true, {{0, 7}, {8, 5}}},
        {"a trailing newline adds an empty line", "ab\n", 7, true, {{0, 2}, {3, 0}}},
        {"wrap off", "ab\ncde", 2, false, {{0, 2}, {3, 3}}},
        {"wrap off, trailing newline", "ab\n", 2, false, {{0, 2}, {3, 0}}},
        {"a long word breaks and keeps every character", "abcdefgh", 3, true, {{0, 3}, {3, 3}, {6, 2}}},
        {"a space at a break is hidden, a broken word not", "ab cdefgh", 3, true, {{0, 2}, {3, 3}, {6, 3}}},
        {"empty text", "", 5, true, {{0, 0}}},
        {"newlines inside", "a\nb", 5, true, {{0, 1}, {2, 1}}},
        // U+1F600 is two units.
        {"a word broken inside a pair breaks before it", "ab\U0001F600cd", 3, true, {{0, 2}, {2, 3}, {5, 1}}},
        {"a pair too wide for a line gets one of its own", "\U0001F600a", 0, true, {{0, 2}, {2, 1}}},
    };
    // Each case gets a fresh edit, which is deleted once it has been checked.
    for (const Case& c : cases) {
        MMultiLineEdit* edit = Multi(c.text, c.columns, 4, c.wrap);
        EXPECT_EQ(edit->GetLines(), c.want) << c.what;
        delete edit;
    }
}

TEST_F(MEditLayoutTest, ANarrowAreaStillEnds)
{
    auto* edit = MakeEdit<MMultiLineEdit>("", MPoint(100, 100));
    const int32_t bar = edit->GetVScrollBar()->GetWidth();
    // With only a few pixels beside the bar, layout still ends, putting one character on each
    // line.
    PlaceOverlayAt(edit, MPoint(10, 10), MPoint(bar + 3, 100));
    edit->SetText(MString("abc"));
    edit->RebuildLines();
    EXPECT_EQ(edit->GetLines(), Lines({{0, 1}, {1, 1}, {2, 1}})) << "one character per line";
    // A width equal to the bar leaves no text area: the table is empty, a hit test gives 0 and
    // Home or End is taken without moving anything.
    PlaceOverlayAt(edit, MPoint(10, 10), MPoint(bar, 100));
    edit->RebuildLines();
    EXPECT_TRUE(edit->GetLines().empty()) << "no width: no lines";
    EXPECT_EQ(edit->GetCharIndexAt(5, 5), 0);
    EXPECT_EQ(Key(edit, pw::VK_HOME), 1) << "Home does nothing without lines";
    EXPECT_EQ(Key(edit, pw::VK_END), 1);
}

TEST_F(MEditLayoutTest, ScrollBarsFollowTheView)
{
    // Six lines in four rows: the bar's maximum is 5 and its page size 4.
    MMultiLineEdit* wrapped = Multi("a\nb\nc\nd\ne\nf", 5, 4);
    MScrollBar* v = wrapped->GetVScrollBar();
    EXPECT_TRUE(v->IsVisible());
    EXPECT_FALSE(wrapped->GetHScrollBar()->IsVisible());
    EXPECT_EQ(wrapped->GetVisibleLines(), 4);
    EXPECT_EQ(v->GetMaximum(), 5);
    EXPECT_EQ(v->GetPageSize(), 4);
    EXPECT_TRUE(v->IsEnabled());

    wrapped->SetCursorPos(0);
    for (int i = 0; i < 3; ++i)
        Key(wrapped, pw::VK_DOWN);
    EXPECT_EQ(wrapped->GetFirstLine(), 0) << "the fourth line is still in view";
    Key(wrapped, pw::VK_DOWN);
    EXPECT_EQ(wrapped->GetCursorPos(), 8);
    EXPECT_EQ(wrapped->GetFirstLine(), 1) << "Down at the last visible line scrolls one line";
    EXPECT_EQ(v->GetPosition(), 1);

    // One notch of +120 moves the bar up one line. The view follows the bar only once the posted
    // events are delivered.
    wrapped->OnSystemEvent(MSystemEvent::Wheel(MSystemEvent::MouseWheel, MPoint(), 0, 120));
    Deliver();
    EXPECT_EQ(v->GetPosition(), 0) << "a notch away from the user moves up";
    EXPECT_EQ(wrapped->GetFirstLine(), 0) << "the view follows the bar";

    MMultiLineEdit* few = Multi("a\nb", 5, 4);
    EXPECT_FALSE(few->GetVScrollBar()->IsEnabled()) << "everything fits";

    // Without wrapping, the horizontal range is the pixel width of the longest line, "cde".
    MMultiLineEdit* wide = Multi("ab\ncde", 2, 4, false);
    EXPECT_TRUE(wide->GetHScrollBar()->IsVisible());
    EXPECT_EQ(wide->GetHScrollBar()->GetMaximum(), 3 * CharWidth(wide)) << "the width of cde";
    // Position 6 is the end of "cde", beyond the two visible columns.
    wide->SetCursorPos(6);
    wide->EnsureCursorVisible();
    EXPECT_GT(wide->GetScrollX(), 0) << "the cursor at the end of cde scrolls sideways";
}

TEST_F(MEditLayoutTest, HitTests)
{
    MEdit* edit = MakeEdit("abcdefghijklmnopqrstuvwxyz0123456789", MPoint(10 * 0 + 60, 20));
    const int32_t w = CharWidth(edit);
    // Ten characters wide, so the 36-character text overflows.
    PlaceOverlayAt(edit, MPoint(10, 10), MPoint(10 * w, 20));
    edit->UpdateClientRects();
    EXPECT_EQ(edit->GetCharIndexAt(0, 5), 0);
    // A click in the middle of character 3 gives index 3, the position before it.
    EXPECT_EQ(edit->GetCharIndexAt(3 * w + w / 2, 5), 3)
        << "a click on a character puts the cursor before it";
    EXPECT_EQ(edit->GetCharIndexAt(-5, 5), -1) << "left of the area with nothing scrolled";
    edit->SetCursorPos(36);
    // Painting with the cursor at the end scrolls the view. Here GetScrollX counts characters:
    // first is the index of the first character shown.
    PaintRecorded(edit);
    const int32_t first = edit->GetScrollX();
    EXPECT_GT(first, 0) << "the cursor at the end scrolls the painted text";
    EXPECT_EQ(edit->GetCharIndexAt(-w / 2, 5), first - 1)
        << "left of the area: the character before the view";
    EXPECT_EQ(edit->GetCharIndexAt(100 * w, 5), 36) << "past the end";

    MMultiLineEdit* multi = Multi("one two three", 7);
    EXPECT_EQ(multi->GetCharIndexAt(2 * w, LineHeight(multi) + 1), 10);
    EXPECT_EQ(multi->GetCharIndexAt(50 * w, 0), 7) << "past a line's end";
    // Below the last line, the hit test uses the last line: column 0 gives 8.
    EXPECT_EQ(multi->GetCharIndexAt(0, 50 * LineHeight(multi)), 8) << "below the last line";

    multi->SetCenterText(true);
    multi->SetCursorPos(3);
    // A centred edit answers a hit test with the current cursor, 3, wherever the point is.
    EXPECT_EQ(multi->GetCharIndexAt(0, 0), 3) << "a centred edit ignores clicks for the caret";
}

// A word wider than the line breaks where the width ends: every character is shown, and the end of the
// upper line and the start of the lower one are one position. The caret stays on the line it is put on:
// End, a click past a line's end and Up or Down onto that end leave it at the end of the upper line;
// Home, a click at the lower line's start and the other moves put it on the lower one.
TEST_F(MEditLayoutTest, AWordLongerThanALineShowsEveryCharacter)
{
    MMultiLineEdit* edit = Multi("abcdefgh", 3);
    ASSERT_EQ(edit->GetLines(), Lines({{0, 3}, {3, 3}, {6, 2}}));
    const int32_t w = CharWidth(edit);
    const int32_t h = LineHeight(edit);
    const MRect area = edit->GetClientRect();
    // Builds the start of the expected caret Line call for a column and line: x = area.x1 + column
    // * w, y = area.y1 + line * h.
    const auto caretAt = [&](int32_t column, int32_t line) {
        return "Line (" + std::to_string(area.x1 + column * w) + "," + std::to_string(area.y1 + line * h)
            + ")";
    };
    // Counts the recorded Line calls, each of which is a caret stroke here.
    const auto carets = [](const std::vector<std::string>& log) {
        return std::count_if(log.begin(), log.end(),
                             [](const std::string& call) { return call.starts_with("Line "); });
    };
    edit->SetFocus();
    // Position 3 is both the end of "abc" and the start of "def"; set this way, the caret is drawn
    // on the lower line.
    edit->SetCursorPos(3);
    std::vector<std::string> log = PaintRecorded(edit);
    for (const char* shown : {" abc ", " def ", " gh "})
        EXPECT_THAT(log, testing::Contains(HasSubstr(shown)));
    EXPECT_EQ(carets(log), 1) << "one caret";
    EXPECT_THAT(log, testing::Contains(HasSubstr(caretAt(0, 1)))) << "at the start of the lower line";

    struct Case {
        const char* what;
        int32_t cursor;
        std::vector<std::pair<int32_t, uint8_t>> keys;
        int32_t want;
        int32_t line; // the caret's line
    };
    const Case keys[] = {
        {"End of the first line", 1, {{pw::VK_END, 0}}, 3, 0},
        {"End twice", 1, {{pw::VK_END, 0}, {pw::VK_END, 0}}, 3, 0},
        {"Home after End", 1, {{pw::VK_END, 0}, {pw::VK_HOME, 0}}, 0, 0},
        {"Home of the second line is the same position, on that line", 4, {{pw::VK_HOME, 0}}, 3, 1},
        {"End of the second line", 3, {{pw::VK_END, 0}}, 6, 1},
        {"End of the last line", 7, {{pw::VK_END, 0}}, 8, 2},
        {"Down from the start", 0, {{pw::VK_DOWN, 0}}, 3, 1},
        {"Down again", 3, {{pw::VK_DOWN, 0}}, 6, 2},
        {"Down from the first line's end lands at the second's end",
         1,
         {{pw::VK_END, 0}, {pw::VK_DOWN, 0}},
         6,
         1},
        {"Up from the second line's end lands at the first's end",
         4,
         {{pw::VK_END, 0}, {pw::VK_UP, 0}},
         3,
         0},
        {"Up from the third line's start", 6, {{pw::VK_UP, 0}}, 3, 1},
        {"Down from the last character of the first line", 2, {{pw::VK_DOWN, 0}}, 5, 1},
        {"Up from the end lands on the second line", 8, {{pw::VK_UP, 0}}, 5, 1},
        {"Right from the first line's end", 1, {{pw::VK_END, 0}, {pw::VK_RIGHT, 0}}, 4, 1},
        {"Left from the first line's end", 1, {{pw::VK_END, 0}, {pw::VK_LEFT, 0}}, 2, 0},
    };
    for (const Case& c : keys) {
        edit->SetCursorPos(c.cursor);
        for (const auto& [key, modifiers] : c.keys)
            Key(edit, key, modifiers);
        EXPECT_EQ(edit->GetCursorPos(), c.want) << c.what;
        EXPECT_EQ(edit->GetCursorLine(), c.line) << c.what;
    }

    edit->SetCursorPos(1);
    Key(edit, pw::VK_END);
    log = PaintRecorded(edit);
    EXPECT_EQ(carets(log), 1) << "one caret";
    EXPECT_THAT(log, testing::Contains(HasSubstr(caretAt(3, 0)))) << "End: at the end of the upper line";

    edit->SetCursorPos(0);
    edit->ClearSelection();
    Key(edit, pw::VK_END, Shift);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 2)) << "Shift+End selects the whole first line";
    EXPECT_EQ(edit->GetCursorLine(), 0);
    Key(edit, pw::VK_END, Shift);
    EXPECT_EQ(Selection(edit), std::make_pair(0, 2)) << "and no more when pressed again";

    // Sends a left-button press at a point local to the edit, converted to window coordinates.
    const auto click = [&](int32_t x, int32_t y) {
        edit->OnSystemEvent(MSystemEvent(MSystemEvent::LeftDown, edit->ControlToWindow(MPoint(x, y)), 0));
    };
    // Each click is also checked against GetCharIndexAt at the same point, so clicking and hit
    // testing agree on both the position and the line.
    const struct {
        const char* what;
        MPoint at;
        int32_t want;
        int32_t line;
    } clicks[] = {
        {"a click at the second line's start", MPoint(area.x1, area.y1 + h + 1), 3, 1},
        {"a click on c", MPoint(area.x1 + 2 * w + w / 2, area.y1 + 1), 2, 0},
        {"a click past the first line's end", MPoint(area.x1 + 10 * w, area.y1 + 1), 3, 0},
        {"a click past the last line's end", MPoint(area.x1 + 10 * w, area.y1 + 2 * h + 1), 8, 2},
    };
    for (const auto& c : clicks) {
        click(c.at.x, c.at.y);
        EXPECT_EQ(edit->GetCursorPos(), c.want) << c.what;
        EXPECT_EQ(edit->GetCursorLine(), c.line) << c.what;
        EXPECT_EQ(edit->GetCharIndexAt(c.at.x, c.at.y), c.want) << c.what;
    }
    click(area.x1 + 10 * w, area.y1 + 1);
    Type(edit, u"Z");
    EXPECT_EQ(Text(edit), "abcZdefgh") << "typed where the caret is shown";
    EXPECT_EQ(edit->GetCursorPos(), 4);

    // End on the last line shown keeps the view where it is.
    MMultiLineEdit* tall = Multi("abcdefghijklmnop", 3, 2);
    ASSERT_EQ(tall->GetVisibleLines(), 2);
    tall->SetCursorPos(3);
    Key(tall, pw::VK_END);
    EXPECT_EQ(tall->GetCursorPos(), 6);
    EXPECT_EQ(tall->GetCursorLine(), 1);
    EXPECT_EQ(tall->GetFirstLine(), 0) << "End on the last visible line scrolls nothing";
}

// A character outside the basic plane is two units that the font measures apart; neither the view nor the
// cursor ever stops between them.
TEST_F(MEditLayoutTest, PairsStayWholeInScrollingAndLineMoves)
{
    // Five pairs take ten units.
    MEdit* edit = MakeEdit("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600");
    const int32_t w = CharWidth(edit);
    PlaceOverlayAt(edit, MPoint(10, 10), MPoint(4 * w, 20)); // three units fit
    // The cursor sits at the end. Three units fit, and starting the view at 7 would split a pair,
    // so the view starts at 8.
    edit->SetCursorPos(10);
    PaintRecorded(edit);
    EXPECT_EQ(edit->GetScrollX(), 8) << "the view starts at a pair";

    MMultiLineEdit* multi = Multi("a\U0001F600\nabc", 5);
    multi->SetCursorPos(6);
    Key(multi, pw::VK_UP);
    EXPECT_EQ(multi->GetCursorPos(), 1) << "Up lands before the pair that the column cuts";
}

TEST_F(MEditLayoutTest, SingleLineScrollingWhilePainting)
{
    // Twenty characters in a 5w area: with the cursor at 20 the view starts at 16 and shows "qrst"
    // plus the caret.
    MEdit* edit = MakeEdit("abcdefghijklmnopqrst");
    const int32_t w = CharWidth(edit);
    PlaceOverlayAt(edit, MPoint(10, 10), MPoint(5 * w, 20));
    edit->SetCursorPos(20);
    std::vector<std::string> log = PaintRecorded(edit);
    EXPECT_EQ(edit->GetScrollX(), 16);
    EXPECT_THAT(log, testing::Contains(HasSubstr(" qrst ")));
    // Home moves the cursor to 0, but the view keeps its offset until the edit paints.
    Key(edit, pw::VK_HOME);
    EXPECT_EQ(edit->GetScrollX(), 16) << "Home scrolls only at the next paint";
    PaintRecorded(edit);
    EXPECT_EQ(edit->GetScrollX(), 0);

    edit->SetCursorPos(20);
    PaintRecorded(edit);
    // Characters 0 to 3 lie left of the view, so the selection fill seen in the hint-and-caret
    // test is not recorded.
    edit->SetSelection(0, 3);
    log = PaintRecorded(edit);
    EXPECT_THAT(log, testing::Not(testing::Contains(HasSubstr("FFFFFFFF 6"))))
        << "a selection left of the view";
}

// A long text scrolled to its end, then edited with a paint after every step: the view keeps the caret
// and shows from the text's start whatever fits, so a replaced or shortened text is not shown cut at the
// left.
TEST_F(MEditLayoutTest, SingleLineViewFollowsEveryEdit)
{
    using Step = std::function<void(MEdit*)>;
    // keys sends key-downs with no paint in between, type paints after every letter, and paste
    // sets the clipboard and sends Ctrl+V.
    const auto keys = [](std::vector<std::pair<int32_t, uint8_t>> presses) {
        return [presses](MEdit* edit) {
            for (const auto& [key, modifiers] : presses)
                Key(edit, key, modifiers);
        };
    };
    const auto type = [](std::u16string text) { // a paint after each letter, as a window repaints
        return [text](MEdit* edit) {
            for (char16_t c : text) {
                Type(edit, std::u16string(1, c));
                PaintRecorded(edit);
            }
        };
    };
    const auto paste = [](const char* text) {
        return [text](MEdit* edit) {
            MClipboard::SetText(MString(text));
            Key(edit, 'V', Ctrl);
        };
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* want;
        int32_t wantScroll;
        const char* painted; // the text drawn, from the first shown character
    };
    // Every edit starts at "abcdefghijklmnopqrst" with the view at 16. For example, two Lefts put
    // the cursor at 18, and ten Backspaces remove i..r, leaving "abcdefghst" with the cursor at 8.
    // Four characters fit, so the view goes back to 10 - 4 = 6 and shows "ghst".
    const std::vector<Case> cases = {
        {"select all, then three letters", {keys({{'A', Ctrl}}), type(u"Sho")}, "Sho", 0, "Sho"},
        {"select all, then a paste", {keys({{'A', Ctrl}}), paste("Sho")}, "Sho", 0, "Sho"},
        {"select all, Backspace, then three letters",
         {keys({{'A', Ctrl}, {pw::VK_BACK, 0}}), type(u"Sho")},
         "Sho",
         0,
         "Sho"},
        {"Backspace of the selected end leaves the text before the caret in view",
         {keys(std::vector<std::pair<int32_t, uint8_t>>(5, {pw::VK_LEFT, Shift})), keys({{pw::VK_BACK, 0}})},
         "abcdefghijklmno",
         11,
         "lmno"},
        {"select all, then a long paste shows its end",
         {keys({{'A', Ctrl}}), paste("0123456789")},
         "0123456789",
         6,
         "6789"},
        {"Left twice, then ten Backspaces: the view goes back as far as the rest fits",
         {keys({{pw::VK_LEFT, 0}, {pw::VK_LEFT, 0}}),
          keys(std::vector<std::pair<int32_t, uint8_t>>(10, {pw::VK_BACK, 0}))},
         "abcdefghst",
         6,
         "ghst"},
        {"a caret moved inside the view keeps the view",
         {keys({{pw::VK_LEFT, 0}})},
         "abcdefghijklmnopqrst",
         16,
         "qrst"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MEdit* edit = MakeEdit("abcdefghijklmnopqrst");
        const int32_t w = CharWidth(edit);
        PlaceOverlayAt(edit, MPoint(10, 10), MPoint(5 * w, 20)); // four characters and the caret fit
        edit->SetFocus();
        edit->SetCursorPos(20);
        edit->ClearSelection();
        PaintRecorded(edit);
        ASSERT_EQ(edit->GetScrollX(), 16);
        std::vector<std::string> log;
        for (const Step& step : c.steps) {
            step(edit);
            log = PaintRecorded(edit);
        }
        EXPECT_EQ(Text(edit), c.want);
        EXPECT_EQ(edit->GetScrollX(), c.wantScroll);
        EXPECT_THAT(log, testing::Contains(HasSubstr(std::string(" ") + c.painted + " ")));
        delete edit;
    }

    // Typing eight letters into an empty field, painting after each one, leaves the view at 4 with
    // "efgh" shown before the caret.
    MEdit* growing = MakeEdit("");
    PlaceOverlayAt(growing, MPoint(10, 10), MPoint(5 * CharWidth(growing), 20));
    growing->SetFocus();
    type(u"abcdefgh")(growing);
    const std::vector<std::string> log = PaintRecorded(growing);
    EXPECT_EQ(growing->GetScrollX(), 4) << "a text that grows past the field keeps the caret in view";
    EXPECT_THAT(log, testing::Contains(HasSubstr(" efgh ")));

    // A field whose text area leaves room for exactly four characters and the caret's pixel: when the
    // shown end is deleted, the view goes back to the four characters before it.
    MEdit* exact = MakeEdit("abcdefghij", MPoint(200, 20));
    // frame is the part of the outer width outside the text area, so the new outer width leaves
    // exactly 4w + 1 pixels for text.
    const int32_t frame = 200 - exact->GetClientRect().GetWidth();
    PlaceOverlayAt(exact, MPoint(10, 10), MPoint(4 * CharWidth(exact) + 1 + frame, 20));
    exact->UpdateClientRects();
    exact->SetFocus();
    exact->SetCursorPos(10);
    exact->ClearSelection();
    PaintRecorded(exact);
    // Ten characters at a width of four: the view starts at 6, showing "ghij".
    ASSERT_EQ(exact->GetScrollX(), 6);
    for (int i = 0; i < 4; ++i)
        Key(exact, pw::VK_LEFT, Shift);
    // Four Shift+Lefts select 6..10, and Backspace leaves "abcdef" with the cursor at 6. The view
    // then moves to 2, showing "cdef" instead of cutting the text at the left.
    Key(exact, pw::VK_BACK);
    const std::vector<std::string> shortened = PaintRecorded(exact);
    EXPECT_EQ(Text(exact), "abcdef");
    EXPECT_EQ(exact->GetScrollX(), 2);
    EXPECT_THAT(shortened, testing::Contains(HasSubstr(" cdef "))) << "from the view's first character";
}

TEST_F(MEditLayoutTest, PaintsHintSelectionAndCaret)
{
    MEdit* other = MakeEdit("other");
    MEdit* edit = MakeEdit("");
    other->SetFocus();
    edit->GetHint() = MString("type here");
    // The style log is cleared so that Calls sees only the font requests of this paint.
    style->log.clear();
    std::vector<std::string> log = PaintRecorded(edit);
    EXPECT_THAT(log, testing::Contains(HasSubstr("type here 24")));
    EXPECT_THAT(style->Calls("GetFont"), testing::Contains(HasSubstr("GetFont 2"))) << "italic";

    // Once focused, the hint is not painted and the caret is drawn as a Line call.
    edit->SetFocus();
    log = PaintRecorded(edit);
    EXPECT_THAT(log, testing::Not(testing::Contains(HasSubstr("type here")))) << "focused: no hint";
    EXPECT_TRUE(edit->IsCaretShown());
    EXPECT_THAT(log, testing::Contains(HasSubstr("Line")));

    const int32_t w = CharWidth(edit);
    edit->SetText(MString("abcd"));
    edit->SetCursorPos(3);
    edit->SetSelection(1, 3);
    log = PaintRecorded(edit);
    const MRect area = edit->GetClientRect();
    // The selection 1..3 fills from x1 + w to x1 + 3w - 1, covering b and c. The caret at 3 is a
    // vertical line at x1 + 3w from y1 to y2.
    const std::string fill = "FillRectangle (" + std::to_string(area.x1 + w) + "," + std::to_string(area.y1)
        + "," + std::to_string(area.x1 + 3 * w - 1) + "," + std::to_string(area.y2) + ") FFFFFFFF 6";
    EXPECT_THAT(log, testing::Contains(fill));
    const std::string caret = "Line (" + std::to_string(area.x1 + 3 * w) + "," + std::to_string(area.y1)
        + ") (" + std::to_string(area.x1 + 3 * w) + "," + std::to_string(area.y2) + ")";
    EXPECT_THAT(log, testing::Contains(caret));

    // "ab\n" has the lines {0, 2} and {3, 0}. With the cursor at 3, the caret runs from y1 + lh to
    // y1 + 2lh - 1 at the left edge of the second line.
    MMultiLineEdit* multi = Multi("ab\n", 5);
    multi->SetFocus();
    multi->SetCursorPos(3);
    log = PaintRecorded(multi);
    const MRect multiArea = multi->GetClientRect();
    const int32_t lh = LineHeight(multi);
    const std::string lastLine = "Line (" + std::to_string(multiArea.x1) + ","
        + std::to_string(multiArea.y1 + lh) + ") (" + std::to_string(multiArea.x1) + ","
        + std::to_string(multiArea.y1 + 2 * lh - 1) + ")";
    EXPECT_THAT(log, testing::Contains(lastLine))
        << "the caret after a trailing newline is on the empty line";
}

TEST_F(MEditLayoutTest, CentredCaretSitsOnTheGlyphs)
{
    MEdit* edit = MakeEdit("ab");
    edit->SetCenterText(true);
    edit->SetFocus();
    edit->SetCursorPos(2);
    const int32_t w = CharWidth(edit);
    const MRect area = edit->GetClientRect();
    // The text is centred by (area width - text width + 1) >> 1, which rounds half up. With a
    // width of 101 and w = 8, this gives (101 - 16 + 1) >> 1 = 43.
    const int32_t offset = (area.GetWidth() - 2 * w + 1) >> 1;
    const std::vector<std::string> log = PaintRecorded(edit);
    EXPECT_THAT(log, testing::Contains(HasSubstr("Line (" + std::to_string(area.x1 + offset + 2 * w) + ",")));
}

TEST_F(MEditLayoutTest, CaretBlinksOnTheVirtualClockOnlyWithFocus)
{
    MEdit* edit = MakeEdit("abc");
    MEdit* other = MakeEdit("xyz");
    other->SetFocus();
    EXPECT_FALSE(edit->IsCaretShown());
    edit->SetFocus();
    EXPECT_TRUE(edit->IsCaretShown());
    std::vector<bool> phases;
    // Each 200 ms of the virtual clock toggles the caret, which starts shown when the edit gains
    // focus.
    for (int i = 0; i < 4; ++i) {
        RunFor(200);
        phases.push_back(edit->IsCaretShown());
    }
    EXPECT_EQ(phases, (std::vector<bool> {false, true, false, true}));
    // Losing focus hides the caret and stops its timer, so it stays hidden after 600 ms.
    other->SetFocus();
    EXPECT_FALSE(edit->IsCaretShown());
    RunFor(600);
    EXPECT_FALSE(edit->IsCaretShown()) << "no blinking without the focus";
    EXPECT_FALSE(edit->IsRunning());
}

// The window losing the system's keyboard stops the caret of its focused edit; getting it back starts it
// again.
TEST_F(MEditLayoutTest, CaretBlinksAgainWhenItsWindowGetsTheKeyboardBack)
{
    MEdit* edit = MakeEdit("abc");
    edit->SetFocus();
    // Focus is given to the window's headless handle and then taken away, with a Pump after each
    // change so the focus messages are handled.
    const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(window.get());
    pw::headless::SetSystemFocus(handle);
    Pump();
    pw::headless::SetSystemFocus(nullptr);
    Pump();
    // Losing the system keyboard stops the blink timer of the focused edit.
    EXPECT_FALSE(edit->IsRunning());
    // Getting the keyboard back restores the edit's focus, shows the caret and restarts the timer.
    pw::headless::SetSystemFocus(handle);
    Pump();
    EXPECT_TRUE(edit->IsFocused());
    EXPECT_TRUE(edit->IsCaretShown());
    EXPECT_TRUE(edit->IsRunning());
}

} // namespace
