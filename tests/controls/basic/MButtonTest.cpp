/*
 * Tests MButton on the shown 200 x 100 window of BasicControlTest. Each button is added as an
 * overlay and watched by an EventRecorder, so click and notify handlers appear as log strings, but
 * only once Deliver hands over the posted events. The cases cover mouse and key input, and modal
 * runs scripted with AnswerClick, AnswerKey and AnswerEnd. They also cover switch state bound to a
 * byte or shared through a group variable, saved and loaded XML state, the background-less paint
 * captured by PaintRecorded, standard kinds and the button rows. Table-driven tests reuse one
 * fixture, so each case first resets what it reads: the log, the group variable or a freshly made
 * button.
 */
#include "controls/basic/MButton.h"

#include "controls/basic/MButtonRows.h"
#include "controls/basic/MButtonWithInfo.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "ui/layout/MLayoutSide.h"

#include <gmock/gmock.h>

#include <functional>

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

namespace pw = platform::window;

// Adds buttons through BasicControlTest::Add, so each one is a child of the shared window, placed
// as an overlay outside any layout, and every one reports to the same recorder.
class MButtonTest : public BasicControlTest {
protected:
    // The id is forwarded to the MButton constructor after the parent window; the default
    // rectangle is 40 x 30 at (20,20), which the keyboard click coordinates below depend on.
    MButton* AddButton(const char* id, MPoint position = MPoint(20, 20), MPoint size = MPoint(40, 30))
    {
        auto* button = Add<MButton>(position, size, MString(id));
        recorder.Watch(button);
        return button;
    }

    // One recorder for all buttons of a test, which is why table-driven tests clear its log at the
    // start of each case.
    EventRecorder recorder;
};

// A click comes from a press and a release both inside, or from Enter up (with or without Enter
// down first), or from Space up only after its own Space down. Keyboard clicks report (20,15), the
// centre of the 40 x 30 button: half of 40 is 20 and half of 30 is 15.
TEST_F(MButtonTest, ClicksFollowReleaseInsideOrEnterOrSpaceUpAndReachHandlersOnDelivery)
{
    // events is the exact recorder log expected after delivery; an empty list means the input must
    // produce no click at all.
    struct Case {
        const char* name;
        std::function<void(MButtonTest&, MButton*)> input;
        std::vector<std::string> events;
    };
    // inside lies within the 40 x 30 button; outside, at x -10, lies left of it.
    const MPoint inside(7, 8), outside(-10, 5);
    const std::vector<Case> cases = {
        {"press and release inside",
         [&](MButtonTest& t, MButton* b) {
             t.Press(b, MPoint(3, 3));
             t.Release(b, inside);
         },
         {"click (7,8)"}},
        {"release outside",
         [&](MButtonTest& t, MButton* b) {
             t.Press(b, inside);
             t.Release(b, outside);
         },
         {}},
        {"release after the mouse left",
         [&](MButtonTest& t, MButton* b) {
             t.Press(b, inside);
             // Once the mouse has left, the release at (50,5) is also past the 40-wide edge, and
             // no click follows.
             t.Move(b, outside);
             t.Release(b, MPoint(50, 5));
         },
         {}},
        {"press outside, release inside",
         [&](MButtonTest& t, MButton* b) {
             // A press that starts outside never holds the button, so a release inside does not
             // count as a click.
             t.Press(b, outside);
             t.Release(b, inside);
         },
         {}},
        {"Enter down and up",
         [&](MButtonTest& t, MButton* b) {
             t.KeyDown(b, pw::VK_RETURN);
             t.KeyUp(b, pw::VK_RETURN);
         },
         {"click (20,15)"}},
        {"Enter up without down",
         [&](MButtonTest& t, MButton* b) { t.KeyUp(b, pw::VK_RETURN); },
         {"click (20,15)"}},
        {"Enter down only", [&](MButtonTest& t, MButton* b) { t.KeyDown(b, pw::VK_RETURN); }, {}},
        {"Space down and up",
         [&](MButtonTest& t, MButton* b) {
             t.KeyDown(b, pw::VK_SPACE);
             t.KeyUp(b, pw::VK_SPACE);
         },
         {"click (20,15)"}},
        {"Space up without its own down", [&](MButtonTest& t, MButton* b) { t.KeyUp(b, pw::VK_SPACE); }, {}},
    };
    // One button serves every case. It is made a tab stop before the window is shown, and each
    // case focuses it again before its input.
    MButton* button = AddButton("b");
    button->SetTabStop(true);
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.log.clear();
        button->SetFocus();
        c.input(*this, button);
        EXPECT_THAT(recorder.log, IsEmpty()) << "handlers run only when the posted click is delivered";
        // Only now are the posted events handed to the handlers, so the log fills here or not at
        // all.
        Deliver();
        EXPECT_EQ(recorder.log, c.events);
        // No case may leave the mouse hold set, otherwise the next case would start from a held
        // button.
        EXPECT_FALSE(button->GetFlag(MButton::FlagHeldByMouse));
    }
}

// In a modal run, a Yes button ends the run with its own modal value, Yes. A Process button does
// not end it, so the scripted AnswerEnd with No closes the run and gives No.
TEST_F(MButtonTest, ModalValueEndsTheRunWithoutAHandlerAndProcessDoesNot)
{
    struct Case {
        int32_t kind;
        MModalValue result; // the scripted end follows the click
    };
    for (const Case& c :
         {Case {MButton::KindYes, MModalValue::Yes}, Case {MButton::KindProcess, MModalValue::No}}) {
        SCOPED_TRACE(c.kind);
        // Each case makes a fresh dialog with one button at (10,10), so answers scripted for one
        // case cannot reach another.
        auto dialog = MakeWindow("dialog", MPoint(200, 100));
        PlaceOverlayAt(new MButton(dialog.get(), MString("button"), c.kind), MPoint(10, 10), MPoint(60, 30));
        // The scripted answers run in this order inside ShowModal: first the click on "button",
        // then the end with No.
        AnswerClick("dialog", "button");
        AnswerEnd("dialog", MModalValue::No);
        EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(c.result));
        // Clears the scripted answers so the next case starts with none left over.
        MClearModalAnswers();
    }
}

TEST_F(MButtonTest, EnterPressesTheFirstDefaultButtonBeforeTheFocusedControlSeesIt)
{
    auto dialog = MakeWindow("dialog", MPoint(200, 100));
    std::vector<std::string> log;
    auto* focused = new InputLogControl(dialog.get(), "edit", &log);
    focused->answer = 1;
    focused->SetTabStop(true);
    PlaceOverlayAt(focused, MPoint(10, 10), MPoint(60, 20));
    // AddOkCancelRow adds two children after the edit control, which is child 0. So ok is child 1
    // and cancel is child 2, as the id checks confirm.
    dialog->AddOkCancelRow();
    auto* ok = static_cast<MButton*>(dialog->GetChildren()[1]);
    auto* cancel = static_cast<MButton*>(dialog->GetChildren()[2]);
    ASSERT_EQ(ok->GetId().ToUTF8(), "buttonok");
    ASSERT_EQ(cancel->GetId().ToUTF8(), "buttoncancel");
    // Both buttons of the row use the bold standard font.
    EXPECT_EQ(ok->GetFontId(), int32_t(MStdFont::Bold));
    EXPECT_EQ(cancel->GetFontId(), int32_t(MStdFont::Bold));
    // Both are default buttons, ok first; the modal result below shows that Enter goes to this
    // first one.
    EXPECT_THAT(dialog->GetDefaultButtons(), ElementsAre(ok, cancel));
    focused->SetFocus();

    AnswerKey("dialog", pw::VK_RETURN);
    // The run ends with Ok from the ok button, although the edit control holds the focus.
    EXPECT_EQ(dialog->ShowModal(nullptr), int32_t(MModalValue::Ok));
    EXPECT_THAT(log, testing::Not(testing::Contains(testing::HasSubstr(":13"))))
        << "the focused control never saw Enter";
}

// Each click flips a switchable button, and its notify is posted before the click itself, so three
// clicks give three notify/click pairs.
TEST_F(MButtonTest, SwitchableButtonTogglesAndPostsOneNotifyPerClick)
{
    MButton* button = AddButton("b");
    button->SetFlag(MButton::FlagSwitchable, true);
    Show();
    // Starting off, the state after each click is on, off, on.
    const bool expected[] = {true, false, true};
    for (bool on : expected) {
        Click(button, MPoint(1, 1));
        EXPECT_EQ(button->IsSwitched(), on);
    }
    // One Deliver after all three clicks, so the log shows the events in the order they were
    // posted.
    Deliver();
    EXPECT_THAT(recorder.log,
                ElementsAre("notify", "click (1,1)", "notify", "click (1,1)", "notify", "click (1,1)"));
}

// A switched link makes the button read and write the owner's byte directly, so a change on either
// side shows on the other at once.
TEST_F(MButtonTest, BoundByteIsReadAndWrittenThroughTheLink)
{
    MButton* button = AddButton("b");
    button->SetFlag(MButton::FlagSwitchable, true);
    uint8_t owner = 1;
    // The owner's 1 shows as on without any further call.
    button->SetSwitchedLink(MValueLink(&owner));
    EXPECT_TRUE(button->IsSwitched());
    owner = 0;
    EXPECT_FALSE(button->IsSwitched()) << "read through the link";
    Show();
    // A click turns the owner's 0 into 1.
    Click(button);
    EXPECT_EQ(owner, 1) << "written through the link";
}

// Buttons sharing an int32_t group show as on when the group holds their switched value. Selecting
// one writes its value, and the previous member repaints. With the unswitchable flag, a click on
// the selected button gives -1, so no member is on.
TEST_F(MButtonTest, GroupSelectsAndUnselectsAndRepaintsThePreviousMember)
{
    struct Case {
        const char* name;
        bool unswitchable;
        std::vector<int> clicks; // button indices
        // The expected value of the shared variable after the clicks; -1 means no member is on.
        int32_t group;
    };
    const std::vector<Case> cases = {
        {"select", false, {0}, 0},
        {"select another", false, {0, 1}, 1},
        {"selected stays selected", false, {1, 1}, 1},
        {"unswitchable switches off", true, {1, 1}, -1},
        {"unswitchable reselects", true, {1, 1, 1}, 1},
    };
    // Placed at x 10 and x 100 with width 40, so the two rectangles do not overlap and each click
    // hits only its own button.
    MButton* buttons[] = {AddButton("a", MPoint(10, 10)), AddButton("b", MPoint(100, 10))};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts from 7, which matches neither switched value 0 nor 1, so both buttons
        // begin off.
        int32_t group = 7;
        for (int32_t i = 0; i < 2; ++i) {
            buttons[i]->SetSwitchGroup(&group);
            buttons[i]->SetSwitchedValue(i);
            buttons[i]->SetFlag(MButton::FlagSwitchable, true);
            // In the unswitchable cases, a second click on button 1 turns the group to -1, and a
            // third click selects it again.
            buttons[i]->SetFlag(MButton::FlagUnswitchable, c.unswitchable);
        }
        for (int index : c.clicks)
            Click(buttons[index]);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(buttons[0]->IsSwitched(), c.group == 0);
        EXPECT_EQ(buttons[1]->IsSwitched(), c.group == 1);
    }

    // Group 0 already selects button a. Switching b on by code must move the group to 1 and mark a
    // for a repaint.
    int32_t group = 0;
    buttons[0]->SetSwitchGroup(&group);
    buttons[1]->SetSwitchGroup(&group);
    // Pump first handles what is pending, and ClearDirtyRect then drops a's dirty state, so the
    // IsDirty check sees only what SetSwitched(true) on b caused.
    Pump();
    buttons[0]->ClearDirtyRect();
    buttons[1]->SetSwitched(true);
    EXPECT_EQ(group, 1);
    EXPECT_TRUE(buttons[0]->IsDirty()) << "the previous selection repaints";
}

// Only switchable or grouped buttons save a "switched" attribute. When loading, 0 turns a
// switchable button off but leaves a grouped one as it is, while 1 selects either.
TEST_F(MButtonTest, SavedSwitchState)
{
    struct Case {
        const char* name;
        bool grouped;
        bool switchable;
        bool on;
        const char* saved; // "" when nothing is written
        int32_t loaded; // "switched" in the state loaded afterwards
        bool onAfterLoad;
    };
    const std::vector<Case> cases = {
        {"plain", false, false, false, "", 1, false},
        {"switchable on", false, true, true, "1", 0, false},
        {"switchable off", false, true, false, "0", 1, true},
        {"grouped selected, 0 leaves it", true, false, true, "1", 0, true},
        {"grouped unselected, 0 leaves it", true, false, false, "0", 0, false},
        {"grouped unselected, 1 selects", true, false, false, "0", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 3 equals the switched value set below, so on means selected; -1 selects nothing.
        int32_t group = c.on ? 3 : -1;
        auto* button = AddButton(c.name);
        button->SetFlag(MButton::FlagSwitchable, c.switchable);
        button->SetSwitchedValue(3);
        if (c.grouped)
            button->SetSwitchGroup(&group);
        else
            button->SetSwitched(c.on);
        MXMLItem saved(MString("state"));
        // SaveState must return true exactly when an attribute was written, that is when the
        // expected text is not empty.
        EXPECT_EQ(button->SaveState(saved), *c.saved != 0);
        EXPECT_EQ(saved.GetAttribute(MString("switched"), MString("")).ToUTF8(), c.saved);

        MXMLItem loaded(MString("state"));
        loaded.SetAttribute(MString("switched"), c.loaded);
        button->LoadState(loaded);
        EXPECT_EQ(button->IsSwitched(), c.onAfterLoad);
        // Each case deletes its button before the next adds another to the same window.
        delete button;
    }
}

// With no background, the button blends a fill of the flat style's NoBackground colour over its
// rectangle. Pressed, held by Enter or switched on gives the opposite brightness at alpha 230. A
// hover gives alpha 30 and a faint fill gives alpha 10. Idle, or pressed with the pressed look
// turned off, gives no fill.
TEST_F(MButtonTest, BackgroundLessLookFollowsTheDrawState)
{
    struct Case {
        const char* name;
        std::function<void(MButton*)> set;
        int32_t alpha; // 0: nothing filled
        bool opposite;
        bool pressedLook; // flag 71
    };
    const std::vector<Case> cases = {
        {"pressed", [](MButton* b) { b->SetFlag(MButton::FlagHeldByMouse, true); }, 230, true, true},
        {"held by Enter", [](MButton* b) { b->SetFlag(MButton::FlagHeldByKey, true); }, 230, true, true},
        {"switched on",
         [](MButton* b) {
             b->SetFlag(MButton::FlagSwitchable, true);
             b->SetSwitched(true);
         },
         230, true, true},
        {"highlighted", [](MButton* b) { b->SetFlag(MControl::FlagMouseOver, true); }, 30, false, false},
        {"faint", [](MButton* b) { b->SetFlag(MButton::FlagFaintFill, true); }, 10, false, false},
        {"idle", [](MButton*) {}, 0, false, false},
        {"pressed without the pressed look",
         [](MButton* b) {
             b->SetFlag(MButton::FlagHeldByMouse, true);
             b->SetFlag(MButton::FlagNoPressedLook, true);
         },
         0, false, false},
        {"pressed without the pressed look, highlighted",
         [](MButton* b) {
             b->SetFlag(MButton::FlagHeldByMouse, true);
             b->SetFlag(MButton::FlagNoPressedLook, true);
             b->SetFlag(MControl::FlagMouseOver, true);
         },
         30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* button = AddButton("b", MPoint(20, 20), MPoint(40, 30));
        button->SetNoBackground(true);
        PlaceOverlayAt(button, MPoint(20, 20), MPoint(40, 30));
        // FlagPaintState starts opposite to the expected value, so the check after the paint
        // proves that painting set it.
        button->SetFlag(MControl::FlagPaintState, !c.pressedLook);
        c.set(button);
        const std::vector<std::string> log = PaintRecorded(button);
        EXPECT_EQ(button->GetFlag(MControl::FlagPaintState), c.pressedLook);
        const MColor shape = FlatStyle::TypeColor(int32_t(MControlType::NoBackground));
        MColor fill = c.opposite ? shape.GetOppositeBrightness() : shape;
        fill.a = uint8_t(c.alpha);
        // (0,0,39,29) spans the 40 x 30 rectangle, with its last pixel at 39 and 29.
        const std::string expected = "FillRectangle (0,0,39,29) " + fill.ToString().ToUTF8() + " "
            + std::to_string(int(MColorOp::Alphablend));
        // An alpha of 0 stands for no fill call at all, not a transparent fill.
        if (c.alpha)
            EXPECT_THAT(log, testing::Contains(expected));
        else
            EXPECT_THAT(log, testing::Not(testing::Contains(testing::StartsWith("FillRectangle"))));
        delete button;
    }
}

// The switched content replaces the content only while the button's own switch state is on.
// ClearSwitchedContent goes back to the plain content.
TEST_F(MButtonTest, SwitchedContentShowsWhileTheOwnStateIsOn)
{
    MButton* button = AddButton("b");
    button->SetContent(MContent("off", 0x18));
    button->SetSwitchedContent(MContent("on", 0x18));
    EXPECT_EQ(button->GetContent().GetText().ToUTF8(), "off");
    button->SetSwitched(true);
    EXPECT_EQ(button->GetContent().GetText().ToUTF8(), "on");
    EXPECT_EQ(button->GetContent().GetAlignment(), 0) << "centred";
    button->ClearSwitchedContent();
    EXPECT_EQ(button->GetContent().GetText().ToUTF8(), "off");

    button->SetSwitchedContent(MContent("on", 0x18));
    button->SetSwitched(false);
    int32_t group = 0;
    // Group 0 matches this button's switched value, so IsSwitched reports on, yet the content
    // stays "off".
    button->SetSwitchGroup(&group);
    EXPECT_TRUE(button->IsSwitched());
    EXPECT_EQ(button->GetContent().GetText().ToUTF8(), "off")
        << "a group selection does not switch the content";
}

// Kinds 0 to 5 each give a translated caption, a standard icon, centred alignment and a modal
// value (Process gives None). Kinds 6 and -1 give empty content and None. Every kind has a client
// height of 24, the Button type, and hover highlighting.
TEST_F(MButtonTest, StandardKinds)
{
    struct Case {
        int32_t kind;
        const char* text; // "" for an empty content
        MStdIcon icon;
        MModalValue modal;
    };
    const std::vector<Case> cases = {
        {0, "Ok", MStdIcon::Ok, MModalValue::Ok},
        {1, "Cancel", MStdIcon::Cancel, MModalValue::Cancel},
        {2, "Close", MStdIcon::Cancel, MModalValue::Cancel},
        {3, "Yes", MStdIcon::Ok, MModalValue::Yes},
        {4, "No", MStdIcon::Cancel, MModalValue::No},
        {5, "Process", MStdIcon::Process, MModalValue::None},
        {6, "", MStdIcon(0), MModalValue::None},
        {-1, "", MStdIcon(0), MModalValue::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MButton button(window.get(), MString("b"), c.kind);
        const MContent content = button.GetContent();
        EXPECT_EQ(button.GetModalValue(), c.modal);
        EXPECT_EQ(button.GetMinClientSize().y, 24);
        EXPECT_EQ(button.GetControlType(), int32_t(MControlType::Button));
        EXPECT_TRUE(button.GetFlag(MControl::FlagHighlightOnHover));
        if (*c.text) {
            EXPECT_EQ(content.GetText().ToUTF8(), Translated(c.text));
            EXPECT_EQ(content.GetData().imageKind, MContentData::KindStdIcon);
            EXPECT_EQ(content.GetData().imageId, int32_t(c.icon));
            EXPECT_EQ(content.GetAlignment(), 0);
        } else {
            EXPECT_TRUE(content.IsEmpty());
        }
    }
}

// Markup builds an STML table row: a cell for the icon as wide as the largest standard icon, then
// a cell with the bold title followed by the description.
TEST_F(MButtonTest, ButtonWithInfoShowsIconTitleAndDescription)
{
    EXPECT_EQ(MButtonWithInfo::Markup(MStdIcon::Ok, MString("Title"), MString("Text")).ToUTF8(),
              "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX padding=3>"
              "<img icon=ok align=center valign=center></td><td valign=center autosize=1><p><b>Title</b><p>"
              "Text</td></tr>");
    MButtonWithInfo button(window.get(), MString("info"), MStdIcon::Ok, MString("Title"), MString("Text"));
    EXPECT_TRUE(button.GetContent().GetData().stml != nullptr);
    EXPECT_EQ(button.GetContent().GetAlignment(), AlignLeft) << "left, vertically centred";
}

// XML attributes set both switch flags, the switched and unswitched values, the modal value by
// name and, through showbackground 0, the background-less type.
TEST_F(MButtonTest, ReadsItsXmlAttributes)
{
    MButton* button = AddButton("b");
    int32_t group = 5;
    button->SetSwitchGroup(&group);
    MXMLItem item(MString("button"));
    item.SetAttribute(MString("switchable"), 1);
    item.SetAttribute(MString("unswitchable"), 1);
    item.SetAttribute(MString("switchedvalue"), int64_t(4294967301)); // 2^32 + 5: kept as 32 bits
    item.SetAttribute(MString("unswitchedvalue"), int64_t(-3));
    item.SetAttribute(MString("modalvalue"), MString("cancel"));
    item.SetAttribute(MString("showbackground"), 0);
    button->LoadXmlAttributes(item);
    EXPECT_TRUE(button->GetFlag(MButton::FlagSwitchable));
    EXPECT_TRUE(button->GetFlag(MButton::FlagUnswitchable));
    // The group already holds 5, the loaded switched value, so the button reads as on.
    EXPECT_TRUE(button->IsSwitched()) << "switched value 5";
    EXPECT_EQ(button->GetModalValue(), MModalValue::Cancel);
    EXPECT_EQ(button->GetControlType(), int32_t(MControlType::NoBackground));
    // On this unswitchable, already selected button, SetSwitched(true) leaves the group at the
    // unswitched value -3.
    button->SetSwitched(true);
    EXPECT_EQ(group, -3);

    MXMLItem unknown(MString("button"));
    unknown.SetAttribute(MString("modalvalue"), MString("maybe"));
    button->LoadXmlAttributes(unknown);
    // An unknown modal value name gives None; the earlier Cancel is not kept.
    EXPECT_EQ(button->GetModalValue(), MModalValue::None);
}

// Buttons show the link cursor. MOkCancelButtonRow with true creates ok and cancel in one layout
// and makes only ok a default button; with false it creates no cancel. MCloseButtonRow's button
// has the Cancel value and is added last to the default buttons.
TEST_F(MButtonTest, CursorIsTheLinkAndRowsMakeTheirButtons)
{
    MButton* button = AddButton("b");
    MCursor* cursor = nullptr;
    EXPECT_EQ(button->GetCursor(MPoint(1, 1), cursor), MStdCursor::Link);

    MOkCancelButtonRow row;
    row.Create(window.get(), true);
    EXPECT_EQ(row.ok->GetId().ToUTF8(), "okbutton");
    EXPECT_EQ(row.cancel->GetId().ToUTF8(), "cancelbutton");
    EXPECT_EQ(row.ok->GetModalValue(), MModalValue::Ok);
    EXPECT_EQ(row.cancel->GetModalValue(), MModalValue::Cancel);
    EXPECT_THAT(window->GetDefaultButtons(), ElementsAre(row.ok));
    EXPECT_EQ(row.ok->GetContainingLayout(), row.layout);
    EXPECT_EQ(row.cancel->GetContainingLayout(), row.layout);

    MOkCancelButtonRow alone;
    alone.Create(window.get(), false);
    EXPECT_EQ(alone.cancel, nullptr);

    MCloseButtonRow close;
    close.Create(window.get());
    EXPECT_EQ(close.close->GetId().ToUTF8(), "closebutton");
    EXPECT_EQ(close.close->GetModalValue(), MModalValue::Cancel);
    EXPECT_EQ(window->GetDefaultButtons().back(), close.close);
}

} // namespace
