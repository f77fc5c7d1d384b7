/*
 * Builds on-screen keyboards for edits and clicks their keys. It checks which key groups exist and
 * are enabled for each character filter, how letter case is chosen, how Backspace, Delete, Tab and
 * Enter change the target, and how a popup keyboard works on a copy of its edit. Keys are found by
 * id with a depth-first search and clicked by firing their ClickedEvent directly, so no mouse
 * input or layout is involved. The table-driven tests create a fresh edit and keyboard per case
 * and delete both before the next.
 */
#include "controls/basic/MKeyboardControl.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MCollapsableContainer.h"
#include "controls/edit/MEdit.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/edit/EditTestSupport.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

// The first control of the id under the control, depth first.
MControl* Find(MControl* control, const char* id)
{
    // Pre-order walk: a child's own id is checked before its subtree, and children are taken in
    // the order GetChildren gives, so the first match on that walk wins.
    for (MControl* child : control->GetChildren()) {
        if (child->GetId() == MString(id))
            return child;
        if (MControl* found = Find(child, id))
            return found;
    }
    // Null when nothing under control has the id; control itself is never compared.
    return nullptr;
}

void ClickKey(MControl* key)
{
    // An ASSERT in a void helper returns early, so a missing key fails the test without being
    // dereferenced.
    ASSERT_NE(key, nullptr);
    // The key must be an MButton; the click is given at 0, 0.
    static_cast<MButton*>(key)->ClickedEvent.Fire(MOnClickParams(key, 0, 0));
}

class MKeyboardControlTest : public EditTest {
protected:
    MKeyboardControl* Keyboard(MEdit* edit)
    {
        // The keyboard is parented to the test window and targets edit.
        MKeyboardControl* keyboard = edit->CreateKeyboardControl(window.get());
        return keyboard;
    }
};

TEST_F(MKeyboardControlTest, TheFilterChoosesTheKeys)
{
    struct Case {
        const char* what;
        const MCharFilter::Interface* filter;
        bool letters;
        bool numbers;
        bool rightPanel;
        bool specialChars;
        // Key ids that must exist, each paired with whether it is enabled under the filter.
        std::vector<std::pair<const char*, bool>> enabled;
    };
    const Case cases[] = {
        {"integer",
         &MCharFilter::IntegerFilter(),
         false,
         true,
         false,
         false,
         {{"5", true}, {"-", true}, {".", false}}},
        {"hexadecimal",
         &MCharFilter::IntegerHexaFilter(),
         true,
         true,
         true,
         false,
         {{"A", true}, {"F", true}, {"G", false}, {"Q", false}, {"0", true}, {"-", false}}},
        {"float",
         &MCharFilter::FloatFilter(),
         false,
         true,
         false,
         false,
         {{"-", true}, {".", true}, {"7", true}}},
        {"all", &MCharFilter::AllFilter(), true, true, true, true, {{"Q", true}, {"+", true}}},
        {"letters", &MCharFilter::LettersFilter(), true, false, true, false, {{"Z", true}}},
    };
    for (const Case& c : cases) {
        MEdit* edit = MakeEdit("");
        // The filter is set before the keyboard is created, which is where the test expects it to
        // shape the keys.
        edit->SetFilter(c.filter);
        MKeyboardControl* keyboard = Keyboard(edit);
        EXPECT_EQ(Find(keyboard, "Letters") != nullptr, c.letters) << c.what;
        EXPECT_EQ(Find(keyboard, "Numbers") != nullptr, c.numbers) << c.what;
        EXPECT_EQ(Find(keyboard, "RightPanel") != nullptr, c.rightPanel) << c.what;
        EXPECT_EQ(Find(keyboard, "SpecChar") != nullptr, c.specialChars) << c.what;
        // The caps-mode keys are present exactly when the letter panel is.
        EXPECT_EQ(Find(keyboard, "SpecKeys1") != nullptr, c.letters) << c.what << ": caps modes with letters";
        EXPECT_NE(Find(keyboard, "BackSpace"), nullptr) << c.what;
        EXPECT_NE(Find(keyboard, "Delete"), nullptr) << c.what;
        // Tab belongs only to multi-line edits, and MakeEdit here gives a single-line one.
        EXPECT_EQ(Find(keyboard, "Tab"), nullptr) << c.what << ": single-line";
        for (const auto& [key, on] : c.enabled) {
            MControl* button = Find(keyboard, key);
            ASSERT_NE(button, nullptr) << c.what << " " << key;
            EXPECT_EQ(button->IsEnabled(), on) << c.what << " " << key;
        }
        if (MControl* numbers = Find(keyboard, "Numbers")) {
            // Without letters the number panel gets a minimal client width of 150; beside letters
            // it gets none.
            EXPECT_EQ(numbers->GetMinClientSize().x, c.letters ? 0 : 150) << c.what;
        }
        if (auto* right = dynamic_cast<MCollapsableContainer*>(Find(keyboard, "RightPanel"))) {
            // When present, the right panel starts collapsed.
            EXPECT_TRUE(right->IsCollapsedState()) << c.what;
        }
        delete keyboard;
        delete edit;
    }
}

TEST_F(MKeyboardControlTest, AutoCaps)
{
    struct Case {
        const char* text;
        int32_t cursor;
        std::pair<int32_t, int32_t> selection; // anchor, end; end -1 for none
        char16_t want;
    };
    const Case cases[] = {
        {"", 0, {0, -1}, u'Q'},
        {"word ", 5, {0, -1}, u'q'},
        {"Word. ", 6, {0, -1}, u'Q'},
        {"Is it? ", 7, {0, -1}, u'Q'},
        {"ab. cd", 4, {0, -1}, u'q'}, // the walk starts at the character after
                                      // the caret
        {"ab. cd", 6, {4, 6}, u'Q'}, // a selection starts the walk before it
        {"word ab", 5, {-4, 40}, u'q'}, // a range starting before 0 stays: the key goes to the cursor
    };
    for (const Case& c : cases) {
        MEdit* edit = MakeEdit(c.text);
        edit->SetCursorPos(c.cursor);
        edit->SetSelection(c.selection.first, c.selection.second);
        MKeyboardControl* keyboard = Keyboard(edit);
        ClickKey(Find(keyboard, "Q"));
        const MString text = edit->GetText();
        // The key replaces a valid selection and lands at its anchor; with no selection, or one
        // whose anchor is negative, it goes in at the cursor. For example "ab. cd" with 4 to 6
        // selected puts Q at 4, after the sentence end, hence upper case.
        const int32_t at = c.selection.second >= 0 && c.selection.first >= 0 ? c.selection.first : c.cursor;
        EXPECT_EQ(text.GetChar(at).Code(), c.want) << c.text << " at " << c.cursor;
        delete keyboard;
        delete edit;
    }
}

TEST_F(MKeyboardControlTest, CapsModesAndDigits)
{
    MEdit* edit = MakeEdit("word ");
    edit->SetCursorPos(5);
    MKeyboardControl* keyboard = Keyboard(edit);
    // Auto caps is the default; selecting CapsLock in the radio group turns it off.
    EXPECT_TRUE(keyboard->IsAutoCaps());
    static_cast<MCheckBox*>(Find(keyboard, "CapsLock"))
        ->GetGroup()
        ->Select(static_cast<MCheckBox*>(Find(keyboard, "CapsLock")));
    EXPECT_FALSE(keyboard->IsAutoCaps());
    EXPECT_TRUE(keyboard->IsCapsLock());
    ClickKey(Find(keyboard, "A"));
    auto* disabled = static_cast<MCheckBox*>(Find(keyboard, "NoCapsLock"));
    disabled->GetGroup()->Select(disabled);
    // After NoCapsLock the A comes out lower case, while digits and signs are typed as they are.
    ClickKey(Find(keyboard, "A"));
    ClickKey(Find(keyboard, "7"));
    ClickKey(Find(keyboard, "+"));
    ClickKey(Find(keyboard, "Spacebar"));
    EXPECT_EQ(Text(edit), "word Aa7+ ");
    ClickKey(Find(keyboard, "BackSpace"));
    EXPECT_EQ(Text(edit), "word Aa7+");
    edit->SetCursorPos(0);
    // Delete at position 0 removes the character after the cursor, here the w.
    ClickKey(Find(keyboard, "Delete"));
    EXPECT_EQ(Text(edit), "ord Aa7+");
}

TEST_F(MKeyboardControlTest, BackSpaceAndDeleteTakeWholeCharacters)
{
    MEdit* edit = MakeEdit("a\U0001F600b\U0001F600"); // each U+1F600 is two units
    // Position 6 is the end: a, two units, b, two units.
    edit->SetCursorPos(6);
    MKeyboardControl* keyboard = Keyboard(edit);
    // Backspace removes both units of the last emoji; Delete at 1 then removes the remaining emoji
    // whole, leaving ab.
    ClickKey(Find(keyboard, "BackSpace"));
    edit->SetCursorPos(1);
    ClickKey(Find(keyboard, "Delete"));
    EXPECT_EQ(edit->GetText().ToUTF16(), u"ab");
}

TEST_F(MKeyboardControlTest, TabArrivesAsCtrlTabAndNoTargetDoesNothing)
{
    auto* edit = MakeEdit<MMultiLineEdit>("ab", MPoint(200, 60));
    edit->SetCursorPos(1);
    MKeyboardControl* keyboard = Keyboard(edit);
    ClickKey(Find(keyboard, "Tab"));
    ClickKey(Find(keyboard, "Enter"));
    // Tab inserts a tab at the cursor and Enter a line break after it.
    EXPECT_EQ(Text(edit), "a\t\nb");

    // A keyboard whose target edit is null; its keys change nothing, so the edit keeps its text.
    MKeyboardControl* orphan = new MKeyboardControl(window.get(), MString("orphan"), nullptr, true);
    ClickKey(Find(orphan, "Q"));
    ClickKey(Find(orphan, "Tab"));
    EXPECT_EQ(Text(edit), "a\t\nb");
}

TEST_F(MKeyboardControlTest, PopupKeyboardCopiesItsEditBack)
{
    // An edit with a keyboard button, which opens a separate keyboard window holding a copy of the
    // edit.
    MEdit* edit = MakeEdit("abc", MPoint(200, 20), true);
    edit->SetMaxLength(10);
    edit->SetCursorPos(3);
    NotifyCounter counter(edit);
    ClickKey(edit->GetKeyboardButton());
    MKeyboardControl* keyboard = edit->GetKeyboardWindow();
    ASSERT_NE(keyboard, nullptr);
    MEdit* copy = edit->GetKeyboardEdit();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), keyboard);
    EXPECT_EQ(keyboard->GetTargetEdit(), copy);
    EXPECT_EQ(Text(copy), "abc");
    EXPECT_EQ(copy->GetMaxLength(), 10);
    EXPECT_EQ(copy->GetCursorPos(), 3);
    EXPECT_NE(Find(keyboard, "Close"), nullptr);
    EXPECT_TRUE(keyboard->IsWindow());

    const MPoint editCorner = edit->ControlToScreen(MPoint(0, 0));
    const MRect work = keyboard->GetWorkArea();
    // The centre of the edit minus half the keyboard width, clamped to the work area; the + 1
    // treats work.x2 as the last column, and the max keeps the upper bound from falling below x1
    // when the keyboard is wider than the area. For example work 0 to 799, a keyboard 300 wide and
    // an edit at 700 of width 200 give 700 + 100 - 150 = 650, clamped to 500.
    const int32_t wantX = std::clamp(editCorner.x + edit->GetWidth() / 2 - keyboard->GetWidth() / 2, work.x1,
                                     std::max(work.x1, work.x2 - keyboard->GetWidth() + 1));
    EXPECT_EQ(keyboard->GetPosition().x, wantX) << "centred on the edit, inside the work area";

    ClickKey(Find(keyboard, "D"));
    // Keys change only the copy; the original gets its text when the window closes and the close
    // is delivered.
    EXPECT_EQ(Text(edit), "abc") << "the original waits for the window to close";
    keyboard->Close();
    Deliver();
    EXPECT_EQ(Text(edit), "abcd");
    EXPECT_EQ(edit->GetCursorPos(), 4);
    // The copy-back notifies the original edit at least once.
    EXPECT_GE(counter.count, 1);
}

} // namespace
