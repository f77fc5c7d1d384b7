/*
 * Exercises the edit control through its public calls and simulated input: key presses, typed
 * characters, clipboard pastes, mouse events, context-menu choices, XML attributes and saved
 * state. Each test builds edits through the EditTest fixture, drives them with helpers such as
 * Key, Type, Press and Deliver, then reads back the text, cursor and selection. Notifications are
 * posted, so tests that count them with NotifyCounter call Deliver before checking. Selections
 * read back as the first and last selected unit, so SetSelection(1, 3) reads as (1, 2), and (-1,
 * -1) means nothing is selected. Table-driven tests tag each failure with the row's description.
 */
#include "controls/edit/MEdit.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/lists/MMenu.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MClipboard.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/edit/EditTestSupport.h"
#include "ui/layout/MLayout.h"

#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <iterator>

using namespace test;

namespace {

namespace pw = platform::window;

// Fixture that adds to EditTest a way to build an edit from XML attribute text.
class MEditTest : public EditTest {
protected:
    // Wraps the attribute text in an edit element, parses it from a memory stream and applies it
    // to a fresh empty edit, so each attribute goes through the real loading path; for example
    // Loaded("text=\"abc\"") parses an edit element with text abc.
    MEdit* Loaded(const char* attributes)
    {
        MEdit* edit = MakeEdit("");
        const std::string xml = std::string("<edit ") + attributes + "/>";
        MMemoryStream stream(xml.data(), int32_t(xml.size()));
        MXMLItem item;
        item.LoadFromStream(stream);
        edit->LoadXmlAttributes(item);
        return edit;
    }
};

TEST_F(MEditTest, ConstructionMakesHiddenBarsAndTheKeyboardButton)
{
    // Checks the defaults of a single-line edit: the wrapping and clipboard flags are on, both
    // scroll bars are hidden, and there is a keyboard button with the id Key that is left out of
    // the tab order.
    MEdit* edit = MakeEdit("abc", MPoint(200, 20), true);
    EXPECT_EQ(edit->GetControlType(), int32_t(MControlType::Edit));
    EXPECT_TRUE(edit->GetFlag(MEdit::FlagWrapLines));
    EXPECT_TRUE(edit->GetFlag(MEdit::FlagClipboard));
    EXPECT_FALSE(edit->IsMultiLine());
    EXPECT_FALSE(edit->GetVScrollBar()->IsVisible());
    EXPECT_FALSE(edit->GetHScrollBar()->IsVisible());
    ASSERT_NE(edit->GetKeyboardButton(), nullptr);
    EXPECT_EQ(edit->GetKeyboardButton()->GetId(), MString("Key"));
    EXPECT_FALSE(edit->GetKeyboardButton()->GetFlag(MControl::FlagTabStop));
    EXPECT_EQ(edit->GetGrowAxes(), 1);
    // For this one-line text the content size reports zero width and the height of one line.
    EXPECT_EQ(edit->GetContentSize(), MPoint(0, LineHeight(edit)));
    edit->SetReadOnly(true);
    EXPECT_FALSE(edit->GetKeyboardButton()->IsVisible()) << "a read-only edit hides its keyboard button";
    MCursor* cursor = nullptr;
    // Any point inside the edit gives the I-beam cursor; the out parameter starts as null.
    EXPECT_EQ(edit->GetCursor(MPoint(1, 1), cursor), MStdCursor::IBeam);

    // A multi-line edit built directly reports grow axes of 3 against the single-line edit's 1, a
    // layout ratio y of 100, and gets no keyboard button.
    auto* multi = new MMultiLineEdit(window.get(), MString("multi"), MString(), false);
    EXPECT_TRUE(multi->IsMultiLine());
    EXPECT_EQ(multi->GetLayoutRatio().y, 100);
    EXPECT_EQ(multi->GetGrowAxes(), 3);
    EXPECT_EQ(multi->GetKeyboardButton(), nullptr);
}

// How the case puts its text in: typed as character events, pasted, or Ctrl+Tab or Enter pressed.
enum class Input { Typed, Pasted, ControlTab, Enter };

// One row of the typing and pasting table: the starting text, cursor and selection, the limit,
// kind and filter of the edit, the input, and the text and cursor expected afterwards.
struct EditCase {
    const char* what;
    const char* text;
    // Set with SetCursorPos before anchor and selectionEnd are passed to SetSelection.
    int32_t cursor;
    int32_t anchor;
    int32_t selectionEnd;
    // Passed to SetMaxLength; a negative value acts as 0, as one row checks.
    int32_t maxLength;
    bool multiLine;
    // Null stands for MCharFilter::AllFilter, which the loop puts in its place.
    const MCharFilter::Interface* filter;
    std::u16string typed; // characters typed, or the clipboard text pasted
    Input input;
    const char* want;
    int32_t wantCursor;
};

TEST_F(MEditTest, TypingAndPastingRespectLimitAndFilter)
{
    // In the second row the edit is full at three units with "b" selected; pasting "xy" first
    // frees that one unit, so only "x" fits, giving "axc" with the cursor at 2. The first row
    // shows that typing over the same selection is refused outright, and the eighth shows a paste
    // of "xyz" cut to the two units left under a limit of 4.
    const EditCase cases[] = {
        {"full edit refuses typing over a selection", "abc", 2, 1, 2, 3, false, nullptr, u"x", Input::Typed,
         "abc", 2},
        {"paste into a full edit with a selection", "abc", 2, 1, 2, 3, false, nullptr, u"xy", Input::Pasted,
         "axc", 2},
        {"single-line paste blanks white space", "", 0, 0, -1, 100, false, nullptr, u"a\tb\nc", Input::Pasted,
         "a b c", 5},
        {"multi-line float filter drops the newline", "", 0, 0, -1, 100, true, &MCharFilter::FloatFilter(),
         u"1.5\n2", Input::Pasted, "1.52", 4},
        {"int filter types digits and minus", "", 0, 0, -1, 100, false, &MCharFilter::IntegerFilter(),
         u"a-1b2", Input::Typed, "-12", 3},
        {"control characters are not typed", "", 0, 0, -1, 100, false, nullptr, u"a\tb", Input::Typed, "ab",
         2},
        {"typing replaces the selection", "hello", 5, 0, 5, 100, false, nullptr, u"x", Input::Typed, "x", 1},
        {"paste is cut to the room left", "ab", 2, 2, -1, 4, false, nullptr, u"xyz", Input::Pasted, "abxy",
         4},
        {"a negative limit counts as 0", "", 0, 0, -1, -5, false, nullptr, u"x", Input::Typed, "", 0},
        {"DEL and C1 controls are not typed", "ab", 2, 2, -1, 100, false, nullptr,
         u"\x7F\x85\x9F"
         "c",
         Input::Typed, "abc", 3},
        {"format characters are typed", "", 0, 0, -1, 100, false, nullptr, u"a\u200Cb\u200E\u200F",
         Input::Typed, "a\u200Cb\u200E\u200F", 5},
        {"a single-line paste drops DEL and C1 and blanks C0", "", 0, 0, -1, 100, false, nullptr,
         u"a\x7F"
         "b\x85"
         "c\x1B"
         "d",
         Input::Pasted, "abc d", 5},
        {"a multi-line paste keeps only tabs and newlines of C0", "", 0, 0, -1, 100, true, nullptr,
         u"a\tb\r\nc\x01"
         "d\x7F",
         Input::Pasted, "a\tb\ncd", 6},
        {"a typed pair goes in whole", "ab", 2, 2, -1, 100, false, nullptr, u"\U0001F600c", Input::Typed,
         "ab\U0001F600c", 5},
        {"a pair needs room for both its units", "ab", 2, 2, -1, 3, false, nullptr, u"\U0001F600c",
         Input::Typed, "abc", 3},
        {"a lone low surrogate types nothing", "ab", 2, 2, -1, 100, false, nullptr,
         u"\xDE00"
         "c",
         Input::Typed, "abc", 3},
        {"a high surrogate without its low types nothing", "", 0, 0, -1, 100, false, nullptr,
         u"\xD83D"
         "/bin",
         Input::Typed, "/bin", 4},
        {"a paste is cut before a pair that does not fit", "a", 1, 1, -1, 3, false, nullptr, u"b\U0001F600",
         Input::Pasted, "ab", 2},
        {"a paste drops halves of characters", "", 0, 0, -1, 100, false, nullptr,
         u"A\xD83D"
         "/bin\xDE00",
         Input::Pasted, "A/bin", 5},
        {"noncharacters of the basic plane are not typed", "", 0, 0, -1, 100, false, nullptr,
         u"a\uFDD0\uFDEFb\uFFFE\uFFFF", Input::Typed, "ab", 2},
        {"their neighbours and U+FFFD are typed", "", 0, 0, -1, 100, false, nullptr, u"\uFDCF\uFDF0\uFFFD",
         Input::Typed, "\uFDCF\uFDF0\uFFFD", 3},
        {"a noncharacter above U+FFFF types nothing", "ab", 2, 2, -1, 100, false, nullptr, u"\U0001FFFEc",
         Input::Typed, "abc", 3},
        {"a paste drops noncharacters", "", 0, 0, -1, 100, false, nullptr, u"a\uFFFEb\uFDD0c\U0001FFFFd",
         Input::Pasted, "abcd", 4},
        {"Ctrl+Tab types nothing into a single-line edit", "ab", 2, 2, -1, 100, false, nullptr, u"",
         Input::ControlTab, "ab", 2},
        {"Ctrl+Tab types a tab into a multi-line edit", "ab", 1, 1, -1, 100, true, nullptr, u"",
         Input::ControlTab, "a\tb", 2},
        {"Ctrl+Tab is refused at the limit", "ab", 2, 2, -1, 2, true, nullptr, u"", Input::ControlTab, "ab",
         2},
        {"Ctrl+Tab passes the filter", "12", 2, 2, -1, 100, true, &MCharFilter::IntegerFilter(), u"",
         Input::ControlTab, "12", 2},
        {"Enter types a newline into a multi-line edit", "ab", 1, 1, -1, 100, true, nullptr, u"", Input::Enter,
         "a\nb", 2},
        {"Enter is refused at the limit", "ab", 2, 2, -1, 2, true, nullptr, u"", Input::Enter, "ab", 2},
        {"Enter passes the filter", "12", 2, 2, -1, 100, true, &MCharFilter::IntegerFilter(), u"", Input::Enter,
         "12", 2},
    };
    // Each row gets a fresh edit; multi-line rows use a taller MMultiLineEdit so several lines
    // fit.
    for (const EditCase& c : cases) {
        MEdit* edit = c.multiLine ? MakeEdit<MMultiLineEdit>(c.text, MPoint(200, 60)) : MakeEdit(c.text);
        edit->SetMaxLength(c.maxLength);
        edit->SetFilter(c.filter ? c.filter : &MCharFilter::AllFilter());
        edit->SetCursorPos(c.cursor);
        edit->SetSelection(c.anchor, c.selectionEnd);
        // The counter is attached after setup, and the setters above do not notify, so only the
        // input below is counted.
        NotifyCounter counter(edit);
        switch (c.input) {
        case Input::Typed:
            Type(edit, c.typed);
            break;
        case Input::Pasted:
            // The clipboard gets the raw UTF-16 units, so rows can hold lone surrogates that UTF-8
            // text could not carry.
            MClipboard::SetText(MString::FromUnits(c.typed.data(), int32_t(c.typed.size())));
            // Ctrl+V must report the key as handled even when the paste inserts nothing.
            EXPECT_EQ(Key(edit, 'V', Ctrl), 1) << c.what;
            break;
        case Input::ControlTab:
            Key(edit, pw::VK_TAB, Ctrl);
            break;
        case Input::Enter:
            Key(edit, pw::VK_RETURN);
            break;
        }
        // Compared as UTF-16 units so each surrogate is checked on its own.
        EXPECT_EQ(edit->GetText().ToUTF16(), MString::FromUTF8(c.want).ToUTF16()) << c.what;
        EXPECT_EQ(edit->GetCursorPos(), c.wantCursor) << c.what;
        Deliver();
        // A notification must arrive exactly when the input changed the text; rows whose text
        // stays the same, such as a refused Enter, must post none.
        EXPECT_EQ(counter.count > 0, Text(edit) != c.text) << c.what << ": user edits notify";
        delete edit;
    }
}

TEST_F(MEditTest, APasteThatInsertsNothingChangesNothing)
{
    struct Case {
        const char* what;
        const char* clipboard;
        int32_t maxLength;
        const MCharFilter::Interface* filter;
    };
    // Each row makes Ctrl+V insert nothing for a different reason: no room under the limit, only
    // characters the filter refuses, only dropped control characters, or an empty clipboard.
    const Case cases[] = {
        {"an edit over its limit", "xyz", 2, &MCharFilter::AllFilter()},
        {"only characters the filter refuses", "xy", 100, &MCharFilter::IntegerFilter()},
        {"only DEL and C1 controls", "\x7F\xC2\x85", 100, &MCharFilter::AllFilter()},
        {"an empty clipboard", "", 100, &MCharFilter::AllFilter()},
    };
    for (const Case& c : cases) {
        MEdit* edit = MakeEdit("");
        edit->SetMaxLength(c.maxLength);
        edit->SetFilter(c.filter);
        edit->SetText(MString("1234")); // beyond a limit of 2: SetText ignores it
        // Selects units 0 and 1; a paste that inserted anything would first remove them, so their
        // survival shows that nothing was removed.
        edit->SetSelection(0, 2);
        NotifyCounter counter(edit);
        MClipboard::SetText(MString::FromUTF8(c.clipboard));
        Key(edit, 'V', Ctrl);
        EXPECT_EQ(Text(edit), "1234") << c.what << ": the selection stays in the text";
        int32_t from = 0;
        int32_t to = 0;
        edit->GetSelection(from, to);
        // The selection still reads (0, 1), its first and last selected units.
        EXPECT_EQ(std::make_pair(from, to), std::make_pair(0, 1)) << c.what << ": and stays selected";
        Deliver();
        // Nothing changed, so nothing is posted.
        EXPECT_EQ(counter.count, 0) << c.what;
        delete edit;
    }
}

// A row of key presses, each a virtual key with modifier bits, then the expected cursor and the
// selection as first and last unit, or (-1, -1) for none.
struct MoveCase {
    const char* what;
    const char* text;
    int32_t cursor;
    std::vector<std::pair<int32_t, uint8_t>> keys;
    int32_t wantCursor;
    std::pair<int32_t, int32_t> wantSelection;
};

TEST_F(MEditTest, MovesAndSelections)
{
    // Ctrl+Left and Ctrl+Right stop at word starts and ends: from 7 in "abc def" Ctrl+Left reaches
    // 4, the start of "def", and Ctrl+Right from 0 stops at 3, the end of "abc". Shift+Right twice
    // from 1 covers units 1 and 2, read as (1, 2) with the cursor at 3.
    const MoveCase cases[] = {
        {"Ctrl+Left from the end", "abc def", 7, {{pw::VK_LEFT, Ctrl}}, 4, {-1, -1}},
        {"Ctrl+Left twice", "abc def", 7, {{pw::VK_LEFT, Ctrl}, {pw::VK_LEFT, Ctrl}}, 0, {-1, -1}},
        {"Ctrl+Right from 0", "abc def", 0, {{pw::VK_RIGHT, Ctrl}}, 3, {-1, -1}},
        {"Ctrl+Right twice", "abc def", 0, {{pw::VK_RIGHT, Ctrl}, {pw::VK_RIGHT, Ctrl}}, 7, {-1, -1}},
        {"Shift+Right twice", "abcd", 1, {{pw::VK_RIGHT, Shift}, {pw::VK_RIGHT, Shift}}, 3, {1, 2}},
        {"then Right clears at the selection's end",
         "abcd",
         1,
         {{pw::VK_RIGHT, Shift}, {pw::VK_RIGHT, Shift}, {pw::VK_RIGHT, 0}},
         3,
         {-1, -1}},
        {"Left with a selection goes to its start",
         "abcd",
         1,
         {{pw::VK_RIGHT, Shift}, {pw::VK_RIGHT, Shift}, {pw::VK_LEFT, 0}},
         1,
         {-1, -1}},
        {"Shift+Home selects back to 0", "abcd", 3, {{pw::VK_HOME, Shift}}, 0, {0, 2}},
        {"End", "abcd", 1, {{pw::VK_END, 0}}, 4, {-1, -1}},
        {"Left at 0 stays", "ab", 0, {{pw::VK_LEFT, 0}}, 0, {-1, -1}},
        {"Right at the end stays", "ab", 2, {{pw::VK_RIGHT, 0}}, 2, {-1, -1}},
        {"Ctrl+A selects all", "abc", 1, {{'A', Ctrl}}, 3, {0, 2}},
        {"Shift+Right at the end selects nothing", "abc", 3, {{pw::VK_RIGHT, Shift}}, 3, {-1, -1}},
        {"Shift+End at the end selects nothing", "abc", 3, {{pw::VK_END, Shift}}, 3, {-1, -1}},
        {"Shift+Right and back selects nothing",
         "abc",
         1,
         {{pw::VK_RIGHT, Shift}, {pw::VK_LEFT, Shift}},
         1,
         {-1, -1}},
        // U+1F600 is two units, 1 and 2.
        {"Left over a pair", "a\U0001F600b", 3, {{pw::VK_LEFT, 0}}, 1, {-1, -1}},
        {"Right over a pair", "a\U0001F600b", 1, {{pw::VK_RIGHT, 0}}, 3, {-1, -1}},
        {"Shift+Left selects a pair whole", "a\U0001F600b", 3, {{pw::VK_LEFT, Shift}}, 1, {1, 2}},
        {"Shift+Right selects a pair whole", "a\U0001F600b", 1, {{pw::VK_RIGHT, Shift}}, 3, {1, 2}},
    };
    // Each row starts from a fresh edit with its cursor set and the selection cleared.
    for (const MoveCase& c : cases) {
        MEdit* edit = MakeEdit(c.text);
        edit->SetCursorPos(c.cursor);
        edit->ClearSelection();
        for (const auto& [key, modifiers] : c.keys)
            EXPECT_EQ(Key(edit, key, modifiers), 1) << c.what;
        EXPECT_EQ(edit->GetCursorPos(), c.wantCursor) << c.what;
        EXPECT_EQ(Selection(edit), c.wantSelection) << c.what;
        delete edit;
    }
}

// With the anchor on the cursor nothing is selected: typing, Delete, Backspace
// and Copy act at the cursor as without a selection.
TEST_F(MEditTest, AnEmptySelectionSelectsNothing)
{
    // Five ways to leave the anchor on the cursor, either at the end (3) or in the middle (1) of
    // "abc".
    const struct {
        const char* what;
        int32_t cursor;
        std::vector<std::pair<int32_t, uint8_t>> keys; // none: a press at the cursor and a one-pixel move
    } selections[] = {
        {"Shift+Right at the end", 3, {{pw::VK_RIGHT, Shift}}},
        {"Shift+End at the end", 3, {{pw::VK_END, Shift}}},
        {"a press and a small move at the end", 3, {}},
        {"Shift+Right and back in the middle", 1, {{pw::VK_RIGHT, Shift}, {pw::VK_LEFT, Shift}}},
        {"a press and a small move in the middle", 1, {}},
    };
    // Results for each cursor: at 3 Backspace removes "c" and Delete removes nothing; at 1 Delete
    // removes "b" and Backspace removes "a". Copy never changes the clipboard, since nothing is
    // selected.
    const struct {
        const char* what;
        std::function<void(MEdit*)> act;
        const char* atEnd;
        const char* inMiddle;
    } actions[] = {
        {"typing x", [](MEdit* edit) { Type(edit, u"x"); }, "abcx", "axbc"},
        {"Delete", [](MEdit* edit) { Key(edit, pw::VK_DELETE); }, "abc", "ac"},
        {"Backspace", [](MEdit* edit) { Key(edit, pw::VK_BACK); }, "ab", "bc"},
        {"Copy", [](MEdit* edit) { Key(edit, 'C', Ctrl); }, "abc", "abc"},
    };
    // Every selection is crossed with every action, each on a fresh edit with the clipboard reset
    // to "kept".
    for (const auto& selection : selections)
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(selection.what) + ", then " + action.what);
            MEdit* edit = MakeEdit("abc");
            MClipboard::SetText(MString("kept"));
            if (selection.keys.empty()) {
                window->UpdateRectanglesRecursive(); // the window routes the mouse to the new edit
                // Aims one pixel past the left edge of the character at the wanted index, for
                // example w + 1 for index 1 with character width w, so the press puts the cursor
                // on that index and the one-pixel move stays on the same character.
                const int32_t x = selection.cursor * CharWidth(edit) + 1;
                Press(edit, MPoint(x, 5));
                Move(edit, MPoint(x + 1, 5));
                Release(edit, MPoint(x + 1, 5));
            } else {
                edit->SetCursorPos(selection.cursor);
                edit->ClearSelection();
                for (const auto& [key, modifiers] : selection.keys)
                    Key(edit, key, modifiers);
            }
            // ASSERT stops this combination if the cursor did not land where the expected texts
            // assume.
            ASSERT_EQ(edit->GetCursorPos(), selection.cursor);
            EXPECT_EQ(Selection(edit), std::make_pair(-1, -1)) << "nothing painted as selected";
            action.act(edit);
            EXPECT_EQ(Text(edit), selection.cursor == 3 ? action.atEnd : action.inMiddle);
            EXPECT_EQ(MClipboard::GetText(), MString("kept"));
            delete edit;
        }
}

// Only the end of a range is cut at the text. A range that starts before 0 is kept
// as it is, and deleting or copying it does nothing: the text and the clipboard stay,
// and what is typed goes in at the cursor.
TEST_F(MEditTest, ARangeStartingBeforeTheTextDeletesAndCopiesNothing)
{
    // Each maker leaves the cursor at 1 and a range starting at -4. The readback keeps the start
    // and cuts only the end: 40 becomes the text length 3, read inclusively as 2, while an end of
    // 2 reads as 1.
    const struct {
        const char* what;
        std::function<MEdit*()> make;
        std::pair<int32_t, int32_t> selection;
    } ranges[] = {
        {"SetSelection(-4, 40)",
         [&] {
             MEdit* edit = MakeEdit("abc");
             edit->SetCursorPos(1);
             edit->SetSelection(-4, 40);
             return edit;
         },
         {-4, 2}},
        {"SetSelection(-4, 2)",
         [&] {
             MEdit* edit = MakeEdit("abc");
             edit->SetCursorPos(1);
             edit->SetSelection(-4, 2);
             return edit;
         },
         {-4, 1}},
        {"selectionstart -4, selectionend 40",
         [&] { return Loaded("text=\"abc\" cursorpos=\"1\" selectionstart=\"-4\" selectionend=\"40\""); },
         {-4, 2}},
    };
    // Delete, Backspace, Copy and Cut leave "abc" and the clipboard alone; typing and pasting
    // insert at cursor 1 without removing anything, giving "axybc" and "akeptbc".
    const struct {
        const char* what;
        std::function<void(MEdit*)> act;
        const char* want;
    } actions[] = {
        {"Delete", [](MEdit* edit) { Key(edit, pw::VK_DELETE); }, "abc"},
        {"Backspace", [](MEdit* edit) { Key(edit, pw::VK_BACK); }, "abc"},
        {"Copy", [](MEdit* edit) { Key(edit, 'C', Ctrl); }, "abc"},
        {"Cut", [](MEdit* edit) { edit->OnContextMenuChoice(MEdit::ContextCut); }, "abc"},
        {"typing xy", [](MEdit* edit) { Type(edit, u"xy"); }, "axybc"},
        {"pasting", [](MEdit* edit) { Key(edit, 'V', Ctrl); }, "akeptbc"},
    };
    for (const auto& range : ranges)
        for (const auto& action : actions) {
            SCOPED_TRACE(std::string(range.what) + ", then " + action.what);
            // Set before the edit is made, so the paste has "kept" to insert and the last check
            // can see whether Copy or Cut wrote to the clipboard.
            MClipboard::SetText(MString("kept"));
            MEdit* edit = range.make();
            EXPECT_EQ(Selection(edit), range.selection) << "the start before 0 stays";
            action.act(edit);
            EXPECT_EQ(Text(edit), action.want);
            EXPECT_EQ(MClipboard::GetText().ToUTF8(), "kept");
            delete edit;
        }
    // A range that ends at or before the text's start holds no character.
    MEdit* edit = MakeEdit("abc");
    // An end of 0 leaves no character inside the range, so it reads as no selection at all.
    edit->SetSelection(-4, 0);
    EXPECT_EQ(Selection(edit), std::make_pair(-1, -1));
    delete edit;
}

TEST_F(MEditTest, BackspaceDeleteAndEnter)
{
    // Backspace at 2 removes "b" and moves the cursor to 1; Delete then removes "c" in front of
    // it, leaving "ad". Deleting the selection of units 0 and 1 empties the text, so three
    // notifications follow.
    MEdit* edit = MakeEdit("abcd");
    NotifyCounter counter(edit);
    edit->SetCursorPos(2);
    Key(edit, pw::VK_BACK);
    EXPECT_EQ(Text(edit), "acd");
    Key(edit, pw::VK_DELETE);
    EXPECT_EQ(Text(edit), "ad");
    EXPECT_EQ(edit->GetCursorPos(), 1);
    edit->SetSelection(0, 2);
    Key(edit, pw::VK_DELETE);
    EXPECT_EQ(Text(edit), "");
    Deliver();
    EXPECT_EQ(counter.count, 3);

    EXPECT_EQ(Key(edit, pw::VK_RETURN), 0) << "Enter without a handler goes on to the base";
    EventRecorder recorder;
    // With a handler on EnterEvent, Enter counts as handled; the handler runs only once Deliver
    // processes the posted event.
    edit->EnterEvent.AddHandler(&recorder, &EventRecorder::OnNotify);
    EXPECT_EQ(Key(edit, pw::VK_RETURN), 1);
    EXPECT_TRUE(recorder.log.empty()) << "posted, not called";
    Deliver();
    EXPECT_EQ(recorder.log, std::vector<std::string> {"notify"});
    // With a handler present the release of Enter is handled too, while KeyReleases shows that a
    // single-line edit without one passes it on.
    EXPECT_EQ(KeyRelease(edit, pw::VK_RETURN), 1);

    // In a multi-line edit Enter inserts a newline at cursor 1, moving the cursor to 2, and
    // Ctrl+Tab inserts a tab there, giving "a\n\tb".
    auto* multi = MakeEdit<MMultiLineEdit>("ab", MPoint(200, 60));
    multi->SetCursorPos(1);
    Key(multi, pw::VK_RETURN);
    Key(multi, pw::VK_TAB, Ctrl);
    EXPECT_EQ(Text(multi), "a\n\tb");
    Key(multi, pw::VK_TAB);
    EXPECT_EQ(Text(multi), "a\n\tb") << "Tab alone goes to the base, which moves the focus";
}

// Nothing the user does leaves half of a character outside the basic plane (a surrogate pair).
TEST_F(MEditTest, EditsTakeWholeCharacters)
{
    // Sends one raw mouse event at an edit-relative point converted to window coordinates, without
    // the press, move and release helpers.
    const auto click = [](MEdit* edit, MSystemEvent::Kind kind, int32_t x) {
        edit->OnSystemEvent(MSystemEvent(kind, edit->ControlToWindow(MPoint(x, 5)), 0));
    };
    const char* pair = "a\U0001F600b"; // U+1F600 is the units 1 and 2
    // Each row starts with its cursor set and the selection cleared. In "/opt/A" followed by
    // U+1F600 the pair takes units 6 and 7, so Backspace from 8 removes both and leaves the cursor
    // at 6.
    const struct {
        const char* what;
        const char* text;
        int32_t cursor;
        std::function<void(MEdit*)> act;
        const char* want;
        int32_t wantCursor;
    } cases[] = {
        {"Backspace after a pair", pair, 3, [](MEdit* edit) { Key(edit, pw::VK_BACK); }, "ab", 1},
        {"Delete before a pair", pair, 1, [](MEdit* edit) { Key(edit, pw::VK_DELETE); }, "ab", 1},
        {"Shift+Left, then Delete", pair, 3,
         [](MEdit* edit) {
             // Shift+Left from 3 selects both units of the pair, so Delete removes it whole.
             Key(edit, pw::VK_LEFT, Shift);
             Key(edit, pw::VK_DELETE);
         },
         "ab", 1},
        {"Backspace at the end of a folder name", "/opt/A\U0001F600", 8,
         [](MEdit* edit) { Key(edit, pw::VK_BACK); }, "/opt/A", 6},
        {"Delete at the end, then the DEL its key used to type", "abc", 3,
         [](MEdit* edit) {
             // Delete at the end removes nothing, and the DEL character typed after it is dropped
             // like other control characters, so "abc" stays.
             Key(edit, pw::VK_DELETE);
             Type(edit, u"\x7F");
         },
         "abc", 3},
        {"a click on a pair's second half", pair, 0,
         [&](MEdit* edit) { click(edit, MSystemEvent::LeftDown, 2 * CharWidth(edit) + 1); }, pair, 1},
        {"a double click on a pair's second half", pair, 0,
         [&](MEdit* edit) { click(edit, MSystemEvent::LeftDoubleClick, 2 * CharWidth(edit) + 1); }, pair, 1},
        {"a limit that would split a pair", pair, 3, [](MEdit* edit) { edit->SetMaxLength(2); }, "a", 1},
        {"a cursor set inside a pair", pair, 3, [](MEdit* edit) { edit->SetCursorPos(2); }, pair, 1},
        {"a selection set inside a pair", pair, 0,
         [](MEdit* edit) {
             // SetSelection(2, 3) covers only the pair's second unit; the edit takes the whole
             // pair, so Delete leaves "ab" with the cursor at 1.
             edit->SetSelection(2, 3);
             Key(edit, pw::VK_DELETE);
         },
         "ab", 1},
    };
    // In the limit row, a limit of 2 would keep "a" and the pair's first unit, so the cut goes
    // back to "a" and the cursor to 1.
    for (const auto& c : cases) {
        MEdit* edit = MakeEdit(c.text);
        edit->SetCursorPos(c.cursor);
        edit->ClearSelection();
        c.act(edit);
        EXPECT_EQ(edit->GetText().ToUTF16(), MString::FromUTF8(c.want).ToUTF16()) << c.what;
        EXPECT_EQ(edit->GetCursorPos(), c.wantCursor) << c.what;
        delete edit;
    }

    // After Shift+Left over the pair, Copy and the context menu's Cut both take its two units
    // together.
    MEdit* edit = MakeEdit(pair);
    edit->SetCursorPos(3);
    edit->ClearSelection();
    Key(edit, pw::VK_LEFT, Shift);
    Key(edit, 'C', Ctrl);
    EXPECT_EQ(MClipboard::GetText().ToUTF16(), u"\U0001F600") << "Copy takes the pair whole";
    edit->OnContextMenuChoice(MEdit::ContextCut);
    EXPECT_EQ(edit->GetText().ToUTF16(), u"ab") << "so does Cut";
}

// Enter reaches the window's default button first, unless the focused edit
// is an editable multi-line one, which takes it as a new line.
TEST_F(MEditTest, EnterInAFocusedMultiLineEditStartsALineInsteadOfPressingTheDefaultButton)
{
    struct Case {
        const char* name;
        bool multiLine;
        bool readOnly;
        MModalValue result; // cancel: the fallback end, Enter did not press OK
        const char* text;
    };
    // An editable multi-line edit inserts a newline at cursor 2, so the dialog ends only through
    // the scripted Cancel; a single-line edit and a read-only multi-line one let Enter reach the
    // default OK button.
    for (const Case& c : {Case {"multi-line", true, false, MModalValue::Cancel, "ab\n"},
                          Case {"single-line", false, false, MModalValue::Ok, "ab"},
                          Case {"read-only multi-line", true, true, MModalValue::Ok, "ab"}}) {
        SCOPED_TRACE(c.name);
        auto dialog = MakeWindow("dialog", MPoint(300, 200));
        auto* edit = new MEdit(dialog.get(), MString("edit"), MString("ab"), false);
        edit->SetMultiLine(c.multiLine);
        edit->SetReadOnly(c.readOnly);
        PlaceOverlayAt(edit, MPoint(10, 10), MPoint(200, 60));
        dialog->AddOkCancelRow();
        edit->SetCursorPos(2);
        // The edit holds the focus, since Enter goes to the focused control before the default
        // button.
        edit->SetFocus();
        // Scripts the modal run: an Enter key, then Cancel as the end if Enter did not close the
        // dialog.
        AnswerKey("dialog", pw::VK_RETURN);
        AnswerEnd("dialog", MModalValue::Cancel);
        EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(c.result));
        EXPECT_EQ(Text(edit), c.text);
        // Clears the scripted answers so the next case starts with none.
        MClearModalAnswers();
    }
}

TEST_F(MEditTest, DoubleClickSelectsAnAccentedWord)
{
    // Each letter of "héllo wörld" is one unit; a double click on index 8, the "r", selects
    // "wörld", units 6 to 10, and leaves the cursor at the clicked index.
    MEdit* edit = MakeEdit("héllo wörld");
    const int32_t w = CharWidth(edit);
    edit->OnSystemEvent(
        MSystemEvent(MSystemEvent::LeftDoubleClick, edit->ControlToWindow(MPoint(8 * w + 1, 5)), 0));
    EXPECT_EQ(Selection(edit), std::make_pair(6, 10));
    EXPECT_EQ(edit->GetCursorPos(), 8) << "the cursor stays where the click was";
}

TEST_F(MEditTest, MouseSelectsInReadOnlyEdits)
{
    MEdit* edit = MakeEdit("abcdef");
    edit->SetReadOnly(true);
    const int32_t w = CharWidth(edit);
    // A press one pixel into index 1 puts the cursor there; dragging to index 4 selects units 1 to
    // 3, and a Shift press at index 5 extends the end to 4 while the anchor stays at 1.
    Press(edit, MPoint(w + 1, 5));
    EXPECT_EQ(edit->GetCursorPos(), 1);
    Move(edit, MPoint(4 * w + 1, 5));
    EXPECT_EQ(Selection(edit), std::make_pair(1, 3));
    Release(edit, MPoint(4 * w + 1, 5));
    edit->OnSystemEvent(
        MSystemEvent(MSystemEvent::LeftDown, edit->ControlToWindow(MPoint(5 * w + 1, 5)), Shift));
    EXPECT_EQ(Selection(edit), std::make_pair(1, 4)) << "Shift+click extends";
}

TEST_F(MEditTest, ReadOnlyEditsPassEditingKeysToTheBase)
{
    MEdit* edit = MakeEdit("abc");
    edit->SetReadOnly(true);
    MClipboard::SetText(MString("before"));
    // Select All and Copy still work when read-only, and Left still moves.
    EXPECT_EQ(Key(edit, 'A', Ctrl), 1);
    EXPECT_EQ(Key(edit, 'C', Ctrl), 1);
    EXPECT_EQ(MClipboard::GetText(), MString("abc")) << "Ctrl+C copies in a read-only edit";
    EXPECT_EQ(Key(edit, pw::VK_LEFT), 1);
    // Each editing key must give exactly what MControl::OnSystemEvent returns for the same
    // key-down event, so a read-only edit neither handles nor swallows it.
    for (int32_t key : std::initializer_list<int32_t> {pw::VK_BACK, pw::VK_DELETE, pw::VK_RETURN, pw::VK_TAB,
                                                       'X', pw::VK_SPACE, 'V'}) {
        const uint8_t modifiers = key == 'V' ? Ctrl : 0;
        const MSystemEvent event = MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), modifiers, key);
        EXPECT_EQ(Key(edit, key, modifiers), edit->MControl::OnSystemEvent(event))
            << key << " goes to the base";
    }
    // A typed character changes nothing.
    Type(edit, u"x");
    EXPECT_EQ(Text(edit), "abc");
    edit->SelectAll();
    const auto entries = edit->GetContextEntries();
    std::vector<bool> enabled;
    for (const auto& entry : entries)
        enabled.push_back(entry.enabled);
    // The context entries are checked in order; with everything selected only the first, Copy, is
    // enabled.
    EXPECT_EQ(enabled, (std::vector<bool> {true, false, false, false})) << "only Copy";
}

TEST_F(MEditTest, KeyReleases)
{
    struct Case {
        int32_t key;
        bool readOnly;
        bool multiLine;
        int32_t want;
    };
    // A want of 1 means the edit handles the release; otherwise the result must equal the base
    // class's for the same key-up event. Up and Enter are taken only by a multi-line edit, and a
    // read-only edit passes on Left and X.
    const Case cases[] = {
        {pw::VK_BACK, false, false, 1},
        {pw::VK_SPACE, false, false, 1},
        {pw::VK_HOME, false, false, 1},
        {pw::VK_DELETE, false, false, 1},
        {'X', false, false, 1},
        {'5', false, false, 1},
        {pw::VK_UP, false, false, 0},
        {pw::VK_UP, false, true, 1},
        {pw::VK_RETURN, false, false, 0},
        {pw::VK_RETURN, false, true, 1},
        {pw::VK_F1, false, false, 0},
        {pw::VK_LEFT, true, false, 0},
        {'X', true, false, 0},
    };
    for (const Case& c : cases) {
        MEdit* edit = c.multiLine ? MakeEdit<MMultiLineEdit>("", MPoint(200, 60)) : MakeEdit("");
        edit->SetReadOnly(c.readOnly);
        const MSystemEvent event = MSystemEvent::Key(MSystemEvent::KeyUp, MPoint(), 0, c.key);
        // The base's answer is computed on the same edit, so the comparison holds whatever the
        // base returns.
        const int32_t base = edit->MControl::OnSystemEvent(event);
        EXPECT_EQ(KeyRelease(edit, c.key), c.want ? 1 : base)
            << c.key << (c.readOnly ? " read-only" : "") << (c.multiLine ? " multi-line" : "");
        delete edit;
    }
}

TEST_F(MEditTest, ContextMenuActions)
{
    // With units 1 and 2 selected and text on the clipboard, all four entries are enabled. Cut
    // removes "bc" without copying, Paste inserts "kept" at cursor 1 to give "akeptd", and Clear
    // empties the text.
    MEdit* edit = MakeEdit("abcd");
    MClipboard::SetText(MString("kept"));
    NotifyCounter counter(edit);
    edit->SetSelection(1, 3);
    std::vector<bool> enabled;
    for (const auto& entry : edit->GetContextEntries())
        enabled.push_back(entry.enabled);
    EXPECT_EQ(enabled, (std::vector<bool> {true, true, true, true}));
    edit->OnContextMenuChoice(MEdit::ContextCut);
    EXPECT_EQ(Text(edit), "ad");
    EXPECT_EQ(MClipboard::GetText(), MString("kept")) << "Cut does not copy";
    edit->OnContextMenuChoice(MEdit::ContextPaste);
    EXPECT_EQ(Text(edit), "akeptd");
    edit->OnContextMenuChoice(MEdit::ContextClear);
    EXPECT_EQ(Text(edit), "");
    // An unknown choice does nothing and posts nothing, so the count stays at three.
    edit->OnContextMenuChoice(-1);
    Deliver();
    EXPECT_EQ(counter.count, 3);
    enabled.clear();
    for (const auto& entry : edit->GetContextEntries())
        enabled.push_back(entry.enabled);
    // With empty text and no selection only the second entry stays enabled, as the clipboard still
    // holds text.
    EXPECT_EQ(enabled, (std::vector<bool> {false, true, false, false})) << "empty, no selection";
}

TEST_F(MEditTest, PasteWithoutTextShowsTheErrorAndChangesNothing)
{
    MEdit* edit = MakeEdit("abc");
    edit->SetSelection(0, 2);
    // The clipboard gets only data in a custom registered format, so there is no text to paste.
    MMemoryStream other("<x/>", 4);
    MClipboard::SetData(MClipboard::RegisterFormat(MString("TarnwickOther")), other);
    std::string shown;
    // The observer sees each scripted modal; from a message box it records the caption and the
    // text shown.
    MSetModalAnswerObserver([&](MControl* dialog, const MModalAnswer&) {
        if (auto* box = dynamic_cast<MMessageDialogWindow*>(dialog))
            shown = dialog->GetCaption().ToUTF8() + ": "
                + box->GetTextStatic()->GetContent().GetText().ToUTF8();
    });
    // The error box is answered with OK so that the paste returns.
    AnswerEnd("", MModalValue::Ok);
    EXPECT_EQ(Key(edit, 'V', Ctrl), 1);
    // Removed so that later tests do not write into this test's local string, which the observer
    // captured by reference.
    MSetModalAnswerObserver(nullptr);
    EXPECT_THAT(shown, testing::StartsWith("[Error]: No data present in clipboard. "));
    EXPECT_EQ(Text(edit), "abc");
    // The failed paste leaves the text and the selection of units 0 and 1 unchanged.
    EXPECT_EQ(Selection(edit), std::make_pair(0, 1));
}

TEST_F(MEditTest, SettersDoNotNotify)
{
    // Setting the same text keeps the cursor and selection; a lower limit cuts the text to its
    // first two units; new text beyond the limit is kept and clears the selection; SetCursorPos
    // clamps 99 to the length 11 and -4 to 0. None of this posts a notification.
    MEdit* edit = MakeEdit("abc");
    NotifyCounter counter(edit);
    edit->SetCursorPos(2);
    edit->SetSelection(2, 3);
    edit->SetText(MString("abc"));
    EXPECT_EQ(edit->GetCursorPos(), 2) << "the same text changes nothing";
    EXPECT_TRUE(edit->HasSelection());
    edit->SetMaxLength(2);
    EXPECT_EQ(Text(edit), "ab") << "a lower limit cuts the text";
    edit->SetText(MString("longer text"));
    EXPECT_EQ(Text(edit), "longer text") << "SetText ignores the limit";
    EXPECT_FALSE(edit->HasSelection());
    edit->SetCursorPos(99);
    EXPECT_EQ(edit->GetCursorPos(), 11);
    edit->SetCursorPos(-4);
    EXPECT_EQ(edit->GetCursorPos(), 0);
    Deliver();
    EXPECT_EQ(counter.count, 0);
}

TEST_F(MEditTest, XmlAttributes)
{
    // maxlength is applied before text, so a text longer than the limit is kept whole and the full
    // edit refuses the typed x.
    MEdit* limited = Loaded("maxlength=\"3\" text=\"abcdef\"");
    EXPECT_EQ(Text(limited), "abcdef") << "the limit comes before the text";
    Type(limited, u"x");
    EXPECT_EQ(Text(limited), "abcdef");

    MEdit* plain = Loaded("text=\"abc\"");
    EXPECT_EQ(plain->GetCursorPos(), 0);
    EXPECT_FALSE(plain->HasSelection());
    // Without cursorpos the cursor starts at 0, so Shift+Right selects unit 0 alone, read as (0,
    // 0).
    Key(plain, pw::VK_RIGHT, Shift);
    EXPECT_EQ(Selection(plain), std::make_pair(0, 0)) << "Shift+Right selects the first character";

    // cursorpos 9 is clamped to the length 5 of "hello"; selectionstart 1 and selectionend 3 read
    // back as (1, 2); the filter names int and float pick those filters, and an unknown name falls
    // back to AllFilter.
    MEdit* full = Loaded("multiline=\"1\" wraplines=\"0\" readonly=\"1\" centertext=\"1\" text=\"hello\" "
                         "cursorpos=\"9\" selectionstart=\"1\" selectionend=\"3\" filter=\"int\"");
    EXPECT_TRUE(full->IsMultiLine());
    EXPECT_FALSE(full->GetFlag(MEdit::FlagWrapLines));
    EXPECT_TRUE(full->IsReadOnly());
    EXPECT_TRUE(full->GetFlag(MEdit::FlagCenterText));
    EXPECT_EQ(full->GetCursorPos(), 5);
    EXPECT_EQ(Selection(full), std::make_pair(1, 2));
    EXPECT_EQ(full->GetFilter(), &MCharFilter::IntegerFilter());
    EXPECT_EQ(Loaded("filter=\"float\"")->GetFilter(), &MCharFilter::FloatFilter());
    EXPECT_EQ(Loaded("filter=\"other\"")->GetFilter(), &MCharFilter::AllFilter());

    // showchar masks every character in the display text; an empty showchar masks nothing.
    MEdit* masked = Loaded("showchar=\"*\" text=\"abc\"");
    EXPECT_EQ(masked->GetDisplayText(), MString("***"));
    EXPECT_EQ(Loaded("showchar=\"\" text=\"abc\"")->GetDisplayText(), MString("abc"));
}

TEST_F(MEditTest, PasswordStaysOutOfClipboardAndStateFile)
{
    // A masked edit blocks Copy both by key and in the context menu, so the clipboard keeps its
    // earlier text.
    MEdit* masked = MakeEdit("abc");
    masked->SetShowChar(MChar(u'*'));
    masked->SetId(MString("secret"));
    EXPECT_EQ(masked->GetDisplayText(), MString("***"));
    MClipboard::SetText(MString("before"));
    Key(masked, 'A', Ctrl);
    Key(masked, 'C', Ctrl);
    EXPECT_EQ(MClipboard::GetText(), MString("before"));
    EXPECT_FALSE(masked->GetContextEntries()[0].enabled) << "no Copy in the context menu";

    MEdit* plain = MakeEdit("visible");
    plain->SetId(MString("plain"));
    // Turns on state saving for the window and its controls, then reads the state file back as
    // plain text.
    window->SetSaveSubControlState(true);
    window->SetEnableSaveState(true);
    ASSERT_FALSE(window->SaveStateToFile());
    std::ifstream in(window->GetStateFileName().ToUTF8());
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The plain edit's text is saved and the masked edit's is not.
    EXPECT_THAT(saved, testing::HasSubstr("visible"));
    EXPECT_THAT(saved, testing::Not(testing::HasSubstr("abc")));

    // A state item carrying a text attribute goes to both edits: the masked one ignores it and the
    // plain one takes it.
    MXMLItem state;
    state.SetAttribute(MString("text"), MString("restored"));
    masked->LoadState(state);
    EXPECT_EQ(Text(masked), "abc") << "a masked edit restores no text";
    plain->LoadState(state);
    EXPECT_EQ(Text(plain), "restored");

    // With a mask character set, a multi-line edit still shows its text and writes it into its
    // saved state.
    auto* multi = MakeEdit<MMultiLineEdit>("shown", MPoint(200, 60));
    multi->SetShowChar(MChar(u'*'));
    EXPECT_EQ(multi->GetDisplayText(), MString("shown")) << "a multi-line edit never masks";
    MXMLItem multiState;
    EXPECT_TRUE(multi->SaveState(multiState));
    EXPECT_EQ(multiState.GetAttribute(MString("text")), MString("shown"));
}

TEST_F(MEditTest, CopySettingsCarriesTheState)
{
    // The source holds every setting that CopySettingsTo must carry to a plain single-line edit,
    // including the multi-line kind and the wrap flag; its selection of units 1 and 2 reads back
    // as (1, 2).
    MEdit* from = MakeEdit<MMultiLineEdit>("one two", MPoint(200, 60));
    from->SetMaxLength(20);
    from->SetFilter(&MCharFilter::AlphaFilter());
    // GetHint returns a reference that is assigned directly.
    from->GetHint() = MString("hint");
    from->SetCursorPos(3);
    from->SetSelection(1, 3);
    from->SetWrapLines(false);
    auto* to = new MEdit(window.get(), MString("to"), MString(), false);
    from->CopySettingsTo(to);
    EXPECT_EQ(Text(to), "one two");
    EXPECT_EQ(to->GetCursorPos(), 3);
    EXPECT_EQ(Selection(to), std::make_pair(1, 2));
    EXPECT_EQ(to->GetMaxLength(), 20);
    EXPECT_EQ(to->GetFilter(), &MCharFilter::AlphaFilter());
    EXPECT_EQ(to->GetHint(), MString("hint"));
    EXPECT_TRUE(to->IsMultiLine());
    EXPECT_FALSE(to->GetFlag(MEdit::FlagWrapLines));
}

TEST_F(MEditTest, AddLabelledEditPlacesTheEditBesideItsLabel)
{
    // AddLabelledEdit makes an empty edit with the given id and a keyboard button, links a label
    // with the given text to it, and puts both in one layout.
    auto form = MakeWindow("form", MPoint(300, 100));
    MEdit* edit = form->AddLabelledEdit(MString("Name:"), MString("name"));
    EXPECT_EQ(edit->GetId(), MString("name"));
    EXPECT_TRUE(edit->GetText().IsEmpty());
    ASSERT_NE(edit->GetKeyboardButton(), nullptr);
    auto* label = dynamic_cast<MLabel*>(edit->GetLinkedControl());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetContent().GetText(), MString("Name:"));
    EXPECT_EQ(edit->GetContainingLayout(), label->GetContainingLayout()) << "one grid holds both";
}

} // namespace

namespace {

TEST_F(MEditTest, RightReleaseOpensTheContextMenuWhoseChoiceActs)
{
    MEdit* edit = MakeEdit("abcd");
    edit->SetSelection(1, 3);
    MClipboard::SetText(MString("kept"));
    NotifyCounter counter(edit);
    // Converted from edit to window coordinates, the form OnSystemEvent takes positions in.
    const MPoint at = edit->ControlToWindow(MPoint(5, 5));
    // The right press is handled but opens no menu; the release opens it with four items, ids 0 to
    // 3, all enabled while units 1 and 2 are selected and the clipboard holds text.
    EXPECT_EQ(edit->OnSystemEvent(MSystemEvent(MSystemEvent::RightDown, at, 0)), 1);
    EXPECT_EQ(edit->GetContextMenu(), nullptr) << "the press does nothing";
    EXPECT_EQ(edit->OnSystemEvent(MSystemEvent(MSystemEvent::RightUp, at, 0)), 1);
    MMenu* menu = edit->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsVisible());
    ASSERT_EQ(menu->GetItemCount(), 4);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < 4; ++i)
        rows.push_back(std::to_string(menu->GetItem(i)->GetId())
                       + (menu->GetItem(i)->IsEnabled() ? " on" : " off"));
    EXPECT_EQ(rows, (std::vector<std::string> {"0 on", "1 on", "2 on", "3 on"}));

    // Selecting item 2 and pressing Enter chooses it; Deliver runs the posted choice, which cuts
    // "bc" without copying and posts one notification.
    menu->SelectItem(2, false);
    menu->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, pw::VK_RETURN));
    Deliver();
    EXPECT_EQ(Text(edit), "ad") << "Cut removed the selection";
    EXPECT_EQ(MClipboard::GetText(), MString("kept")) << "and copied nothing";
    EXPECT_EQ(counter.count, 1);

    // Read-only with everything selected, a second menu enables only item 0; cancelling it chooses
    // nothing, so the text stays "ad".
    edit->SetReadOnly(true);
    edit->SelectAll();
    edit->OnSystemEvent(MSystemEvent(MSystemEvent::RightUp, at, 0));
    MMenu* second = edit->GetContextMenu();
    rows.clear();
    for (int32_t i = 0; i < 4; ++i)
        rows.push_back(std::to_string(second->GetItem(i)->GetId())
                       + (second->GetItem(i)->IsEnabled() ? " on" : " off"));
    EXPECT_EQ(rows, (std::vector<std::string> {"0 on", "1 off", "2 off", "3 off"})) << "read-only: only Copy";
    second->Cancel();
    Deliver();
    EXPECT_EQ(Text(edit), "ad") << "no choice, no action";
}

} // namespace
