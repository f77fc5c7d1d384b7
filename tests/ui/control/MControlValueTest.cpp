/*
 * Tests MControlValue, a control that shows a value, or a value and a maximum as a range. The
 * tests cover stepping the value, its value menus, saving and loading state, editing through text
 * dialogs and reading values from XML. Each test builds controls in the fixture's window through
 * Make. A NotifyCounter attached to a control counts its change notifications, and the counts only
 * rise once Deliver() hands over the posted events, so each test calls Deliver before checking a
 * count.
 */
#include "tests/controls/NotifyCounter.h"
#include "tests/ui/control/ValueControlTestSupport.h"

#include "controls/lists/MMenu.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

class MControlValueTest : public ControlWindowTest {
protected:
    // The font engine is initialised in the fixture constructor, so it is ready before any test
    // creates a control.
    MControlValueTest() : window(MakeWindow("w", MPoint(300, 200))) { MInitFontEngine(); }
    MControlValue* Make(const char* id, MValue* value)
    {
        // Every control gets the same 80x20 box at (10, 10) inside the fixture window, and the
        // caller receives a plain pointer to it.
        auto* control = new MControlValue(window.get(), MString(id), value, true);
        control->SetPosition(MPoint(10, 10));
        control->SetSize(MPoint(80, 20));
        return control;
    }

    // The fixture holds the window and releases it when the test ends.
    std::unique_ptr<MControl> window;
};

// A maximum of 30 set on a value of 70 makes the two swap, so the value becomes 30 and the maximum
// 70.
TEST_F(MControlValueTest, RangeSwapsItsEndsAndShowsBoth)
{
    MControlValue* range = Make("range", MakeInt(70, 0, 100));
    range->SetMaxValue(MakeInt(30, 0, 100), true);
    EXPECT_EQ(range->GetValue()->GetText().ToUTF8(), "30");
    EXPECT_EQ(range->GetMaxValue()->GetText().ToUTF8(), "70");
    EXPECT_EQ(range->GetContent().GetText().ToUTF8(), "30 .. 70");
    // The range and the empty control are told apart by their raw text-flag numbers, and only
    // those raw numbers are compared.
    EXPECT_EQ(range->GetContent().GetTextFlags(), 0x19);
    EXPECT_FALSE(range->IsEnumerable()) << "a range has no menu of values";

    MControlValue* empty = Make("empty", nullptr);
    EXPECT_EQ(empty->GetContent().GetText().ToUTF8(), "");
    EXPECT_EQ(empty->GetContent().GetTextFlags(), 0x18);
}

// Starting at index 0 of five values, -1 wraps to 4, +1 wraps back to 0, and -11 lands on 4 again,
// since 0 - 11 leaves -1 modulo 5. That makes three changes.
TEST_F(MControlValueTest, StepEnumValueWrapsBothWays)
{
    const ListOfTexts five({"a", "b", "c", "d", "e"});
    MControlValue* control = Make("list", five.Make(0));
    NotifyCounter changes(control);
    control->StepEnumValue(-1);
    EXPECT_EQ(control->GetValue()->GetIndex(), 4);
    control->StepEnumValue(+1);
    EXPECT_EQ(control->GetValue()->GetIndex(), 0);
    control->StepEnumValue(-11);
    EXPECT_EQ(control->GetValue()->GetIndex(), 4);
    Deliver();
    EXPECT_EQ(changes.count, 3);
}

// 50 stepped by 8 gives 52. Position 7.0 is clamped to 1, which gives the maximum, 100. The second
// position of 1.0, the second reset and the zero step change nothing, so only the step, the first
// position and the first reset notify.
TEST_F(MControlValueTest, OperationsNotifyOnlyWhenTheValueChanges)
{
    MControlValue* control = Make("n", MakeInt(50, 0, 100));
    NotifyCounter changes(control);
    control->StepValue(8);
    EXPECT_EQ(control->GetContent().GetText().ToUTF8(), "52") << "integers step by a quarter of the steps";
    control->SetNormalizedPosition(7.0);
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "100") << "the position is clamped to 1";
    control->SetNormalizedPosition(1.0);
    control->ResetToDefault();
    EXPECT_EQ(control->GetValue()->GetText().ToUTF8(), "50");
    control->ResetToDefault();
    control->StepValue(0);
    Deliver();
    EXPECT_EQ(changes.count, 3);
}

// A label is the first word of a text, and a text that starts with a digit or a space has no
// label. In the first groups case, the single Q and R share group 1 between the runs of P and S.
TEST_F(MControlValueTest, MenuLabelsAndGroups)
{
    EXPECT_EQ(MValueMenuLabel(MString("Sine wave")).ToUTF8(), "Sine");
    EXPECT_EQ(MValueMenuLabel(MString("Square")).ToUTF8(), "Square");
    EXPECT_EQ(MValueMenuLabel(MString("12 kHz")).ToUTF8(), "");
    EXPECT_EQ(MValueMenuLabel(MString(" lead")).ToUTF8(), "");

    const auto groupsOf = [](std::vector<const char*> labels) {
        std::vector<MString> texts;
        for (const char* l : labels)
            texts.emplace_back(l);
        return MValueMenuGroups(texts);
    };
    EXPECT_THAT(groupsOf({"P", "P", "Q", "R", "S", "S"}), testing::ElementsAre(0, 0, 1, 1, 2, 2));
    EXPECT_THAT(groupsOf({"p", "P", "", "", "x"}), testing::ElementsAre(0, 0, 1, 1, 1))
        << "case is ignored; two empty labels start a group";
    std::vector<const char*> runs;
    // This builds 12 each of Alpha, Beta and Gamma, then 4 of Delta, 40 labels in all, and each
    // run is expected as its own group: i / 12 gives 0 to 3, with index 39 in group 3.
    for (const char* word : {"Alpha", "Beta", "Gamma", "Delta"})
        for (int i = 0; i < (word[0] == 'D' ? 4 : 12); ++i)
            runs.push_back(word);
    const std::vector<int32_t> groups = groupsOf(runs);
    for (size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(groups[i], int32_t(i / 12)) << i;
}

// The 40 texts read "Alpha 0" through "Delta 3", since i / 12 picks the word and i % 12 the
// number. The control starts at index 20.
TEST_F(MControlValueTest, GroupedMenuButtonChoosesItsIndex)
{
    const ListOfTexts forty(40, [](int32_t i) {
        static const char* const words[] = {"Alpha", "Beta", "Gamma", "Delta"};
        return std::string(words[i / 12]) + " " + std::to_string(i % 12);
    });
    MControlValue* control = Make("v", forty.Make(20));
    NotifyCounter changes(control);
    ShowWindow(window.get());
    // The scripted click is registered before ShowValueMenu runs the modal menu named after the
    // control id, and cleared afterwards so it cannot answer a later menu.
    AnswerClick("vMenu", "3");
    control->ShowValueMenu();
    MClearModalAnswers();
    EXPECT_EQ(control->GetValue()->GetIndex(), 3);
    Deliver();
    EXPECT_EQ(changes.count, 1);

    AnswerEnd("vMenu", MModalValue::Cancel);
    control->ShowValueMenu();
    MClearModalAnswers();
    EXPECT_EQ(control->GetValue()->GetIndex(), 3) << "a cancelled menu changes nothing";
}

TEST_F(MControlValueTest, TextsBeginningWithDigitsGetThePopupMenu)
{
    // 25 values whose texts all begin with digits: no labels, so no grouped menu.
    const ListOfTexts hertz(25, [](int32_t i) { return std::to_string(i * 10) + " Hz"; });
    MControlValue* control = Make("hz", hertz.Make(0));
    NotifyCounter changes(control);
    ShowWindow(window.get());
    control->ShowValueMenu();
    // Pump lets the shown popup menu come up before the test reaches for it.
    Pump();
    MMenu* menu = control->GetValueMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 25);
    EXPECT_EQ(menu->GetItem(3)->GetContent(0).GetText().ToUTF8(), "30 Hz");
    menu->SelectItem(3, false);
    menu->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, 13));
    Pump();
    Deliver();
    EXPECT_EQ(control->GetValue()->GetIndex(), 3);
    EXPECT_EQ(changes.count, 1);

    // With FlagValueMenu cleared, ShowValueMenu builds nothing, so the menu pointer stays the one
    // from before.
    control->SetFlag(MControlValue::FlagValueMenu, false);
    control->ShowValueMenu();
    EXPECT_EQ(control->GetValueMenu(), menu) << "flag 89 off: no new menu";
}

TEST_F(MControlValueTest, StateSavedAndLoaded)
{
    const ListOfTexts five({"a", "b", "c", "d", "e"});
    MControlValue* list = Make("list", five.Make(1));
    int32_t loaded = 0;
    // This counts NotifyStateLoaded events as they fire, with no Deliver, to show that LoadState
    // and LoadNoState notify straight away.
    struct Counter : MEventTarget {
        int32_t* count;
        bool On(MOnNotifyParams*)
        {
            ++*count;
            return true;
        }
    } counter;
    counter.count = &loaded;
    list->NotifyEvents[MControl::NotifyStateLoaded].AddHandler(&counter, &Counter::On);

    MXMLItem selected(nullptr, MString("list"));
    selected.SetAttribute(MString("selected"), 3);
    list->LoadState(selected);
    EXPECT_EQ(list->GetValue()->GetIndex(), 3);
    EXPECT_EQ(list->GetContent().GetText().ToUTF8(), "d");
    EXPECT_EQ(loaded, 1) << "fired at once";

    // LoadNoState brings back index 1, the index the list was made with.
    list->LoadNoState();
    EXPECT_EQ(list->GetValue()->GetIndex(), 1) << "the default";
    EXPECT_EQ(loaded, 2);

    MControlValue* range = Make("range", MakeInt(10, 0, 100));
    range->SetMaxValue(MakeInt(20, 0, 100), true);
    range->GetMaxValue()->SetName(MString("top"));
    // Stepping the value by 20 moves it by a quarter, 5, to 15. Stepping the maximum by 240 moves
    // it by 60, to 80.
    range->StepValue(20);
    range->StepValue(240, true);
    MXMLItem saved(nullptr, MString("range"));
    EXPECT_TRUE(range->SaveState(saved));
    // The maximum is saved as a MaxValue sub-item whose attribute carries the maximum's name, here
    // "top".
    MXMLItem* maximum = saved.FindSubItem(MString("MaxValue"));
    ASSERT_NE(maximum, nullptr);
    EXPECT_EQ(maximum->GetAttribute(MString("top"), "").ToUTF8(), "80");
    range->LoadNoState();
    EXPECT_EQ(range->GetContent().GetText().ToUTF8(), "10 .. 20");
    range->LoadState(saved);
    EXPECT_EQ(range->GetContent().GetText().ToUTF8(), "15 .. 80");
}

TEST_F(MControlValueTest, TextDialogsForValueAndMaximum)
{
    // While dialogs lives, every text edit goes through its factory, which records the request and
    // confirms the scripted answer.
    ScriptedTextDialogs dialogs;
    MControlValue* range = Make("range", MakeInt(10, 0, 100));
    range->SetMaxValue(MakeInt(20, 0, 100), true);
    NotifyCounter changes(range);
    dialogs.answer = "42";
    // Passing true edits the maximum: the dialog opens with the maximum's current text, "20", and
    // is owned by the control.
    range->EditValueAsText(true);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, Translated("Enter new maximum value"));
    EXPECT_EQ(dialogs.requests[0].text, "20");
    EXPECT_EQ(dialogs.requests[0].owner, range);
    EXPECT_EQ(range->GetContent().GetText().ToUTF8(), "10 .. 42");

    dialogs.answer = "7";
    range->EditValueAsText(false);
    EXPECT_EQ(dialogs.requests[1].title, Translated("Enter new value"));
    EXPECT_EQ(range->GetContent().GetText().ToUTF8(), "7 .. 42");
    Deliver();
    EXPECT_EQ(changes.count, 2);

    // With the factory cleared there is no dialog to show, so the range keeps its text.
    MSetValueTextDialogFactory(nullptr);
    range->EditValueAsText(false);
    EXPECT_EQ(range->GetContent().GetText().ToUTF8(), "7 .. 42") << "no dialog provider: nothing happens";
}

TEST_F(MControlValueTest, ValuesFromXml)
{
    MXMLItem item(nullptr, MString("tracker"));
    MXMLItem* value = new MXMLItem(&item, MString("value"));
    value->SetAttribute(MString("type"), MString("int"));
    value->SetAttribute(MString("value"), 80);
    MXMLItem* maximum = new MXMLItem(&item, MString("maxvalue"));
    maximum->SetAttribute(MString("type"), MString("int"));
    maximum->SetAttribute(MString("value"), 30);
    MControlValue* control = Make("x", MakeInt(1, 0, 10));
    // The value element (80) and the maxvalue element (30) are swapped into 30 .. 80, and the
    // control owns both values it created.
    control->LoadXmlAttributes(item);
    EXPECT_TRUE(control->GetFlag(MControlValue::FlagOwnsValue));
    EXPECT_TRUE(control->GetFlag(MControlValue::FlagOwnsMaxValue));
    EXPECT_EQ(control->GetContent().GetText().ToUTF8(), "30 .. 80");

    MXMLItem none(nullptr, MString("tracker"));
    control->LoadXmlAttributes(none);
    EXPECT_EQ(control->GetContent().GetText().ToUTF8(), "30 .. 80") << "without sub-elements the values stay";
}

} // namespace
