/*
 * Tests MCheckBox on a 300 x 200 window whose boxes are created unplaced; only the tests that show
 * or repaint them place them with Place. The cases cover clamping at construction, toggling in
 * two- and three-state boxes, mouse and key input, radio groups kept by MCheckBoxGroup, binding to
 * an owner's byte, saved state and XML attributes. Notifications are counted with NotifyCounter
 * and arrive only after Deliver. Only toggles post them; states set by code or loaded post none.
 * Painted reads the style's log after PaintRecorded to tell which state and kind were drawn.
 */
#include "controls/basic/MCheckBox.h"

#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"
#include "graphics/stml/MSTML.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

namespace pw = platform::window;

class MCheckBoxTest : public ControlWindowTest {
protected:
    // The box paints its caption: the font engine is needed.
    MCheckBoxTest() : window(MakeWindow("w", MPoint(300, 200))) { MInitFontEngine(); }

    // The caption text is the id, which is why Painted's strings end with it, as in "PaintCheckBox
    // 1 box".
    MCheckBox* MakeBox(const char* id, const MValueLink& state, bool threeState = false)
    {
        auto* box = new MCheckBox(window.get(), MString(id), state, MContent(MString(id), 0x18));
        box->SetFlag(MCheckBox::FlagThreeState, threeState);
        return box;
    }
    // Placed outside any layout, so that it can be repainted.
    static void Place(MCheckBox* box, int32_t y) { PlaceOverlayAt(box, MPoint(10, y), MPoint(60, 20)); }
    // A link holding its own value rather than bound to an owner's byte.
    static MValueLink Holding(int32_t state) { return MValueLink(uint8_t(state)); }
    // The state the style is shown when it paints the box.
    std::string Painted(MCheckBox* box)
    {
        style->log.clear();
        PaintRecorded(box);
        const std::vector<std::string> calls = style->Calls("Paint");
        // The second Paint call of the style carries the state. Fewer than two calls give a text
        // that no expected string matches.
        return calls.size() > 1 ? calls[1] : "no state painted";
    }

    std::unique_ptr<MControl> window;
};

// Construction clamps the start state to 0..2, uses the result as the default state as well, and
// writes it back through a bound link.
TEST_F(MCheckBoxTest, ConstructionClampsTheStateAndKeepsABinding)
{
    uint8_t owned = 9;
    struct Case {
        const char* what;
        MValueLink link;
        int32_t want;
    };
    // 7 clamps to 2, -3 to 0, an empty link gives 0, and the owner's 9 gives 2.
    const Case cases[] = {
        {"7", Holding(7), 2},
        {"-3", Holding(-3), 0},
        {"no value", MValueLink(), 0},
        {"on", Holding(1), 1},
        {"owner's 9", MValueLink(&owned), 2},
    };
    for (const Case& c : cases) {
        MCheckBox* box = MakeBox(c.what, c.link);
        EXPECT_EQ(box->GetCheckState(), c.want) << c.what;
        EXPECT_EQ(box->GetDefaultState(), c.want) << c.what;
        EXPECT_EQ(box->GetControlType(), int32_t(MControlType::CheckBox));
        EXPECT_TRUE(box->GetFlag(MControl::FlagHighlightOnHover));
        EXPECT_FALSE(box->IsRadioButton());
    }
    EXPECT_EQ(owned, 2) << "the clamped state is written through the bound link";
    MCheckBox* bound = MakeBox("bound", MValueLink(&owned));
    owned = 1;
    EXPECT_EQ(bound->GetCheckState(), 1) << "the box reads the owner's byte";
    bound->SetCheckState(Holding(0));
    EXPECT_EQ(owned, 0) << "and writes it";
}

// A two-state box turns any non-zero state into 0 and 0 into 1. A three-state box steps by one
// modulo 3. From -3 this gives (-3 + 1) % 3 = -2 in C++, then -1, 0, 1. From 5 it gives (5 + 1) %
// 3 = 0.
TEST_F(MCheckBoxTest, ToggleSequences)
{
    struct Case {
        bool threeState;
        int32_t start;
        std::vector<int32_t> states;
    };
    const Case cases[] = {
        {false, 0, {1, 0, 1}},
        {false, 2, {0, 1, 0}}, // a grayed two-state box becomes off
        {false, 5, {0, 1}},
        {true, 0, {1, 2, 0, 1}},
        {true, -3, {-2, -1, 0, 1}}, // the remainder keeps the sign
        {true, 5, {0}},
    };
    for (const Case& c : cases) {
        MCheckBox* box = MakeBox("box", MValueLink(), c.threeState);
        box->SetCheckState(Holding(c.start)); // by code: not clamped
        NotifyCounter counter(box);
        std::vector<int32_t> states;
        for (size_t i = 0; i < c.states.size(); ++i) {
            box->Toggle();
            states.push_back(box->GetCheckState());
        }
        EXPECT_EQ(states, c.states) << "from " << c.start << (c.threeState ? " three-state" : "");
        Deliver();
        EXPECT_EQ(counter.count, int32_t(c.states.size())) << "each toggle posts once";
        delete box;
    }
}

// The press and Enter or Space down toggle. The release, Enter up, Space up and a press outside
// are all consumed (return 1) without toggling.
TEST_F(MCheckBoxTest, ActsOnThePressAndOnEnterOrSpaceDown)
{
    MCheckBox* box = MakeBox("box", MValueLink());
    Place(box, 10);
    ShowWindow(window.get());
    NotifyCounter counter(box);

    EXPECT_EQ(Press(box), 1);
    EXPECT_EQ(box->GetCheckState(), 1) << "the press toggles";
    Release(box);
    EXPECT_EQ(box->GetCheckState(), 1) << "the release does not";
    EXPECT_EQ(box->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, pw::VK_RETURN)), 1);
    EXPECT_EQ(box->GetCheckState(), 0);
    EXPECT_EQ(box->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyUp, MPoint(), 0, pw::VK_RETURN)), 1)
        << "Enter up is consumed";
    EXPECT_EQ(box->GetCheckState(), 0);
    EXPECT_EQ(box->OnSystemEvent(MSystemEvent(MSystemEvent::LeftDown, MPoint(200, 150), 0)), 1)
        << "a press outside is handled";
    EXPECT_EQ(box->GetCheckState(), 0) << "but does not toggle";
    EXPECT_EQ(box->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, pw::VK_SPACE)), 1);
    EXPECT_EQ(box->GetCheckState(), 1) << "Space down toggles as Enter does";
    EXPECT_EQ(box->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyUp, MPoint(), 0, pw::VK_SPACE)), 1);
    EXPECT_EQ(box->GetCheckState(), 1);
    Deliver();
    // Three toggles: the press, Enter down and Space down.
    EXPECT_EQ(counter.count, 3);

    box->SetCheckState(Holding(0));
    Deliver();
    EXPECT_EQ(counter.count, 3) << "a state set by code posts nothing";
    MCursor* cursor = nullptr;
    EXPECT_EQ(box->GetCursor(MPoint(1, 1), cursor), MStdCursor::Link);
}

// A group keeps at most one member on. A box added after a selection is switched off. Select moves
// the selection and marks only the members whose state changed for repaint.
TEST_F(MCheckBoxTest, GroupKeepsOneSelectedMember)
{
    MCheckBox* a = MakeBox("a", Holding(0));
    MCheckBox* b = MakeBox("b", Holding(1));
    MCheckBox* c = MakeBox("c", Holding(2));
    Place(a, 10);
    Place(b, 40);
    Place(c, 70);
    MCheckBoxGroup group;
    group.Add(a);
    EXPECT_EQ(group.GetSelected(), nullptr) << "an off box is not selected";
    group.Add(b);
    EXPECT_EQ(group.GetSelected(), b) << "the first box that is on";
    group.Add(c);
    EXPECT_EQ(c->GetCheckState(), 0) << "added after a selection: switched off";
    EXPECT_TRUE(a->IsRadioButton());
    EXPECT_EQ(a->GetGroup(), &group);

    ShowWindow(window.get());
    EXPECT_FALSE(a->IsDirty() || b->IsDirty() || c->IsDirty());
    group.Select(c);
    EXPECT_EQ(c->GetCheckState(), 1);
    EXPECT_EQ(b->GetCheckState(), 0);
    EXPECT_EQ(group.GetSelected(), c);
    EXPECT_FALSE(a->IsDirty()) << "an unchanged member is not repainted";
    EXPECT_TRUE(b->IsDirty());
    EXPECT_TRUE(c->IsDirty());
    Pump();

    // A click on the selected radio button keeps it selected, yet notifies.
    NotifyCounter counter(c);
    // Toggling the selected radio box keeps it on, yet it posts the only notify counted; the later
    // SetCheckState on a posts none.
    c->Toggle();
    EXPECT_EQ(c->GetCheckState(), 1);
    EXPECT_EQ(group.GetSelected(), c);
    a->SetCheckState(Holding(1));
    EXPECT_EQ(group.GetSelected(), a) << "a state set by code selects through the group";
    EXPECT_EQ(c->GetCheckState(), 0);
    Deliver();
    EXPECT_EQ(counter.count, 1);
    // a now paints as a radio button in state 1.
    EXPECT_EQ(Painted(a), "PaintRadioButton 1 a");
}

// A bound box reads the owner's byte at each paint, with no call telling it of the change.
// FlagRadioButton alone switches the painted kind.
TEST_F(MCheckBoxTest, BoundBoxShowsTheOwnersByteAtTheNextPaint)
{
    uint8_t owned = 0;
    MCheckBox* box = MakeBox("box", MValueLink(&owned));
    EXPECT_EQ(Painted(box), "PaintCheckBox 0 box");
    owned = 1;
    EXPECT_EQ(Painted(box), "PaintCheckBox 1 box");
    box->SetFlag(MCheckBox::FlagRadioButton, true);
    EXPECT_EQ(Painted(box), "PaintRadioButton 1 box");
}

// SaveState writes the current state as "check". LoadState clamps it to 0..2, and a missing
// attribute falls back to the default state, 1 from construction.
TEST_F(MCheckBoxTest, SavedState)
{
    MCheckBox* box = MakeBox("box", Holding(1));
    box->SetCheckState(Holding(2));
    MXMLItem saved(nullptr, MString("box"));
    EXPECT_TRUE(box->SaveState(saved));
    EXPECT_EQ(saved.GetAttribute(MString("check"), -1), 2);

    NotifyCounter counter(box);
    struct Case {
        const char* check;
        int32_t want;
    };
    // A hand-edited file cannot bring a state the paint would fail on.
    const Case cases[] = {{"0", 0}, {"9", 2}, {"-4", 0}, {nullptr, 1}};
    for (const Case& c : cases) {
        MXMLItem item(nullptr, MString("box"));
        if (c.check)
            item.SetAttribute(MString("check"), MString(c.check));
        box->LoadState(item);
        EXPECT_EQ(box->GetCheckState(), c.want) << (c.check ? c.check : "absent: the default");
        EXPECT_EQ(Painted(box), "PaintCheckBox " + std::to_string(c.want) + " box");
    }

    // No saved element for the box: the window's loading gives it its default.
    box->SetDefaultState(2);
    MXMLItem root(nullptr, MString("w"));
    window->LoadState(root);
    EXPECT_EQ(box->GetCheckState(), 2);
    Deliver();
    EXPECT_EQ(counter.count, 0) << "loading does not notify";
}

// LoadXmlAttributes sets the flags and the default state. It takes "check" without clamping, so a
// state of 5 makes GetStateImage throw, with code 0, and ends any paint until a toggle brings the
// state back to 0.
TEST_F(MCheckBoxTest, XmlAttributes)
{
    MCheckBox* plain = MakeBox("plain", MValueLink());
    MXMLItem item(nullptr, MString("checkbox"));
    item.SetAttribute(MString("threestate"), 1);
    item.SetAttribute(MString("radiobutton"), 1);
    item.SetAttribute(MString("default"), 1);
    plain->LoadXmlAttributes(item);
    EXPECT_EQ(plain->GetCheckState(), 0) << "without \"check\" the box starts off";
    EXPECT_TRUE(plain->GetFlag(MCheckBox::FlagThreeState));
    EXPECT_TRUE(plain->IsRadioButton());
    EXPECT_EQ(plain->GetDefaultState(), 1);

    MCheckBox* broken = MakeBox("broken", MValueLink());
    MXMLItem five(nullptr, MString("checkbox"));
    five.SetAttribute(MString("check"), 5);
    broken->LoadXmlAttributes(five);
    EXPECT_EQ(broken->GetCheckState(), 5) << "the attribute is not clamped";
    // Set to 1 first, so the 0 expected afterwards must come from the exception.
    uint32_t code = 1;
    EXPECT_EQ(ExceptionMessage([&] { broken->GetStateImage(5); }, &code),
              "Invalid checkbox state to get image to.");
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ExceptionMessage([&] { PaintRecorded(broken); }), "Invalid checkbox state to get image to.")
        << "the style's image lookup ends the paint";
    EXPECT_EQ(broken->GetStateImage(1), nullptr) << "no image of its own";
    broken->Toggle();
    EXPECT_EQ(broken->GetCheckState(), 0) << "a toggle brings it back";
}

// The info box gets STML content aligned left and keeps the state it was given.
TEST_F(MCheckBoxTest, WithInfoShowsTitleAndDescription)
{
    auto* box = new MCheckBoxWithInfo(window.get(), MString("info"), Holding(1), MString("Title"),
                                      MString("Description"));
    const MContent content = box->GetContent();
    ASSERT_NE(content.GetData().stml, nullptr);
    EXPECT_EQ(content.GetAlignment(), AlignLeft);
    EXPECT_EQ(box->GetCheckState(), 1);
}

} // namespace
