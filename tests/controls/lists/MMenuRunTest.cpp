/*
 * Drives a popup menu through keys, mouse events and focus changes. The tests cover choosing and
 * cancelling, opening and closing a sub-menu cascade, the results of Execute and ShowModal, an
 * owner target that receives forwarded keys and the choice, and placement inside a monitor's work
 * area. The fixture builds a four-row root with one enabled and one disabled sub-menu row. It
 * hooks every item's activation and the root's closed notification to one counter. Tests check the
 * menu's state right after the input and the counter only after Deliver.
 */
#include "tests/controls/lists/MenuTestSupport.h"

#include "platform/window/VirtualKeys.h"

using namespace test;
namespace vk = platform::window;

namespace {

// Keeps every event it is handed, the menu choice's payload included.
class TargetControl : public MControl {
public:
    using MControl::MControl;
    // Returns 1 so the menu sees the event as handled; the stored copies let tests read key code,
    // position, kind and chosen value later.
    int32_t OnSystemEvent(const MSystemEvent& event) override
    {
        events.push_back(event);
        return 1;
    }
    std::vector<MSystemEvent> events;
};

// Counts activations and window-closed notifications once they are delivered.
class MenuCounter : public MEventTarget {
public:
    bool Activated(MOnNotifyParams* params)
    {
        // The sender is the activated item, so its id is what gets recorded.
        activated.push_back(static_cast<MMenuItem*>(params->sender)->GetId());
        return true;
    }
    // The comma expression counts the close and then returns true.
    bool Closed(MOnNotifyParams*) { return ++closed, true; }

    std::vector<int32_t> activated;
    int32_t closed = 0;
};

// "open" (id 1), "off" (disabled, 2), "more" with a sub-menu of "x" (10) and "y" (11), "gone" (disabled, with a
// sub-menu).
class MenuRunTest : public MenuTest {
protected:
    MenuRunTest()
    {
        menu = MakeMenu({"open", "off", "more", "gone"});
        menu->GetItem(1)->SetEnabled(false);
        sub = new MMenu(nullptr, MString("sub"));
        sub->AddItem(new MMenuItem(MContent("x", 0x18), 10));
        sub->AddItem(new MMenuItem(MContent("y", 0x18), 11));
        menu->GetItem(2)->SetSubMenu(sub);
        menu->GetItem(3)->SetSubMenu(new MMenu(nullptr, MString("gonesub")));
        menu->GetItem(3)->SetEnabled(false);
        // Items of both the root and the sub-menu report to the same counter, so a choice at
        // either level lands in one list.
        for (MMenu* m : {menu.get(), sub})
            for (int32_t i = 0; i < m->GetItemCount(); ++i)
                m->GetItem(i)->OnActivated.AddHandler(&counter, &MenuCounter::Activated);
        // Only the root's closed notification is hooked, so closing a whole cascade counts once.
        menu->NotifyEvents[MControl::NotifyClosed].AddHandler(&counter, &MenuCounter::Closed);
    }
    // Opens the root at a fixed pointer spot and pumps so the popup is shown, then makes the given
    // row current.
    void Open(int32_t row)
    {
        platform::window::headless::MovePointer({300, 200});
        menu->Popup(owner.get());
        Pump();
        menu->SelectItem(row, false);
    }
    // Keys are sent at the origin and the menu's handled result is returned to the test.
    static int32_t Key(MMenu* m, int32_t key, int32_t kind = MSystemEvent::KeyDown)
    {
        return m->OnSystemEvent(MSystemEvent::Key(kind, MPoint(), 0, key));
    }
    static void Mouse(MMenu* m, int32_t kind, int32_t row)
    {
        // Inside gives a point within the row in control coordinates; ControlToWindow converts it
        // before the event is built.
        m->OnSystemEvent(MSystemEvent(kind, m->ControlToWindow(Inside(m, row)), 0));
    }
    static MSystemEvent FocusTo(MControl* other)
    {
        // A focus-loss event naming the control that receives focus next.
        return MSystemEvent::FocusChange(false, other);
    }

    std::unique_ptr<MMenu> menu;
    MMenu* sub = nullptr;
    MenuCounter counter;
};

TEST_F(MenuRunTest, ChoosingAnEnabledRowEndsTheRunOnTheRoot)
{
    // Three ways to choose the current row: Return, Space, and a press and release over it.
    const std::function<void(MenuRunTest*, MMenu*)> inputs[] = {
        [](MenuRunTest*, MMenu* m) { Key(m, vk::VK_RETURN); },
        [](MenuRunTest*, MMenu* m) { Key(m, vk::VK_SPACE); },
        [](MenuRunTest*, MMenu* m) {
            Mouse(m, MSystemEvent::LeftDown, 0);
            Mouse(m, MSystemEvent::LeftUp, 0);
        },
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(&input - inputs);
        // The counter is reset for each input, so each pass expects exactly one activation and one
        // close.
        counter = MenuCounter();
        Open(0);
        EXPECT_TRUE(menu->IsVisible());
        input(this, menu.get());
        // The chosen index is the chosen item's id (1 here), not its row; a choice in the sub-menu
        // yields 11 in the same way.
        EXPECT_EQ(menu->GetChosenIndex(), 1);
        EXPECT_EQ(menu->GetChosenItem(), menu->GetItem(0));
        EXPECT_FALSE(menu->IsVisible());
        Deliver();
        EXPECT_EQ(counter.activated, std::vector<int32_t>({1}));
        EXPECT_EQ(counter.closed, 1);
    }
}

TEST_F(MenuRunTest, DisabledRowsActivateNothingAndOpenNoSubMenu)
{
    // Row 1 is a plain disabled row and row 3 is a disabled row with a sub-menu; Return and Right
    // do nothing on either.
    for (int32_t row : {1, 3}) {
        Open(row);
        Key(menu.get(), vk::VK_RETURN);
        Key(menu.get(), vk::VK_RIGHT);
        Deliver();
        EXPECT_TRUE(menu->IsVisible()) << row;
        EXPECT_EQ(menu->GetOpenSubMenu(), nullptr) << row;
        EXPECT_EQ(menu->GetChosenIndex(), -1) << row;
        EXPECT_TRUE(counter.activated.empty());
        // Cancel ends this run before the next row is opened.
        menu->Cancel();
    }
    // The pointer does not make a disabled row current.
    Open(0);
    Mouse(menu.get(), MSystemEvent::MouseMove, 1);
    // Moving over disabled row 1 leaves row 0 current.
    EXPECT_EQ(menu->GetSelectedIndex(), 0);
}

TEST_F(MenuRunTest, MovingOverARowWithASubMenuOpensItBesideTheRow)
{
    Open(0);
    Mouse(menu.get(), MSystemEvent::MouseMove, 2);
    Deliver();
    ASSERT_EQ(menu->GetOpenSubMenu(), sub);
    EXPECT_TRUE(sub->IsVisible());
    EXPECT_EQ(sub->GetParentMenu(), menu.get());
    const MPoint at = menu->GetPosition();
    // The sub-menu sits at the root's right edge, level with the top of the row that opened it.
    EXPECT_EQ(sub->GetPosition(), MPoint(at.x + menu->GetWidth(), at.y + menu->GetItemRect(2).y1));
    // Moving on to a plain row closes it again.
    Mouse(menu.get(), MSystemEvent::MouseMove, 0);
    Deliver();
    EXPECT_EQ(menu->GetOpenSubMenu(), nullptr);
    EXPECT_FALSE(sub->IsVisible());
}

TEST_F(MenuRunTest, RightOpensTheSubMenuAndLeftClosesOnlyIt)
{
    Open(2);
    // Right on a row with a sub-menu reports handled and opens it.
    EXPECT_EQ(Key(menu.get(), vk::VK_RIGHT), 1);
    ASSERT_EQ(menu->GetOpenSubMenu(), sub);
    EXPECT_EQ(Key(sub, vk::VK_LEFT), 1);
    EXPECT_FALSE(sub->IsVisible());
    // Closing with Left also detaches the sub-menu from its parent, while the root stays open.
    EXPECT_EQ(sub->GetParentMenu(), nullptr);
    EXPECT_EQ(menu->GetOpenSubMenu(), nullptr);
    EXPECT_TRUE(menu->IsVisible());
    // Key releases of the navigation keys are reported handled.
    for (int32_t key : {vk::VK_RETURN, vk::VK_ESCAPE, vk::VK_SPACE, vk::VK_LEFT, vk::VK_RIGHT})
        EXPECT_EQ(Key(menu.get(), key, MSystemEvent::KeyUp), 1);
}

TEST_F(MenuRunTest, ChoosingInASubMenuSetsTheRootAndClosesTheCascade)
{
    Open(2);
    Key(menu.get(), vk::VK_RIGHT);
    sub->SelectItem(1, false);
    Key(sub, vk::VK_RETURN);
    // The choice made in the sub-menu is recorded on the root as the item's id, and both levels
    // close.
    EXPECT_EQ(menu->GetChosenIndex(), 11);
    EXPECT_EQ(menu->GetChosenItem(), sub->GetItem(1));
    EXPECT_FALSE(sub->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
    Deliver();
    EXPECT_EQ(counter.activated, std::vector<int32_t>({11}));
    EXPECT_EQ(counter.closed, 1);
}

TEST_F(MenuRunTest, EscapeAnywhereCancelsTheWholeRun)
{
    Open(2);
    Key(menu.get(), vk::VK_RIGHT);
    Key(sub, vk::VK_ESCAPE);
    EXPECT_FALSE(sub->IsVisible());
    EXPECT_FALSE(menu->IsVisible());
    // Escape in the sub-menu ends the run with the Cancel modal result and no chosen index.
    EXPECT_EQ(menu->GetModalResult(), int32_t(MModalValue::Cancel));
    EXPECT_EQ(menu->GetChosenIndex(), -1);
    Deliver();
    EXPECT_EQ(counter.closed, 1);
    EXPECT_TRUE(counter.activated.empty());
}

TEST_F(MenuRunTest, FocusInsideTheCascadeKeepsTheRunAndFocusElsewhereCancelsIt)
{
    Open(2);
    Key(menu.get(), vk::VK_RIGHT);
    // Focus passing between menus of the same cascade is reported handled and closes neither.
    EXPECT_EQ(menu->OnSystemEvent(FocusTo(sub)), 1);
    EXPECT_EQ(sub->OnSystemEvent(FocusTo(menu.get())), 1);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(sub->IsVisible());
    // Focus going to the owner, outside the cascade, closes both levels with Cancel.
    sub->OnSystemEvent(FocusTo(owner.get()));
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_FALSE(sub->IsVisible());
    EXPECT_EQ(menu->GetModalResult(), int32_t(MModalValue::Cancel));
}

TEST_F(MenuRunTest, ExecuteReturnsTheChosenIdAndAnIdOfMinusOneCountsAsCancel)
{
    // The row is selected and a Return answer prepared before Execute, which returns the chosen id
    // 1 and hides the menu.
    menu->SelectItem(0, false);
    AnswerKey("", vk::VK_RETURN);
    EXPECT_EQ(menu->Execute(owner.get()), 1);
    EXPECT_FALSE(menu->IsVisible());

    auto minus = MakeMenu({"none"});
    // An item with id -1 can be chosen, but ShowModal then reports Cancel and the chosen index
    // reads -1.
    minus->AddItem(new MMenuItem(MContent("minus", 0x18), -1));
    minus->SelectItem(1, false);
    AnswerKey("", vk::VK_RETURN);
    EXPECT_EQ(minus->ShowModal(owner.get()), int32_t(MModalValue::Cancel));
    EXPECT_EQ(minus->GetChosenItem(), minus->GetItem(1));
    EXPECT_EQ(minus->GetChosenIndex(), -1);
}

TEST_F(MenuRunTest, AnOwnerTargetHearsTheEndAtOnceAndGetsLeftAndRight)
{
    auto* bar = new TargetControl(owner.get(), MString("bar"));
    PlaceAt(bar, MPoint(10, 10), MPoint(100, 20));
    owner->Relayout();
    Pump();
    // The bar becomes the owner target of this run.
    menu->OpenAt(150, 120, owner.get(), bar);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_EQ(menu->GetOwnerTarget(), bar);
    menu->SelectItem(0, false);
    const MPoint inMenu(5, 6);
    // With an owner target, Left and Right go to the target instead of moving in the menu. The
    // position is moved from menu to owner coordinates: inMenu + menu position - owner position.
    menu->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, inMenu, 0, vk::VK_LEFT));
    menu->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, inMenu, 0, vk::VK_RIGHT));
    ASSERT_EQ(bar->events.size(), 2u);
    const MPoint converted = inMenu + menu->GetPosition() - owner->GetPosition();
    EXPECT_EQ(bar->events[0].keyCode, vk::VK_LEFT);
    EXPECT_EQ(bar->events[0].position, converted);
    EXPECT_EQ(bar->events[1].keyCode, vk::VK_RIGHT);
    // Focus elsewhere does not cancel a run with an owner target.
    menu->OnSystemEvent(FocusTo(owner.get()));
    EXPECT_EQ(bar->events.size(), 2u);
    // Return hands the target a MenuChoice event with the menu and chosen value 1 straight away,
    // without Deliver.
    Key(menu.get(), vk::VK_RETURN);
    ASSERT_EQ(bar->events.size(), 3u);
    EXPECT_EQ(bar->events[2].kind, MSystemEvent::MenuChoice);
    EXPECT_EQ(bar->events[2].menu, menu.get());
    EXPECT_EQ(bar->events[2].chosenValue, 1);
    EXPECT_EQ(menu->GetChosenIndex(), 1);
    // Escape also reaches the target, as a fourth event with chosen value 2.
    Key(menu.get(), vk::VK_ESCAPE);
    ASSERT_EQ(bar->events.size(), 4u);
    EXPECT_EQ(bar->events[3].chosenValue, 2);
}

TEST_F(MenuRunTest, ThePopupOpensAtThePointerInsideTheWorkArea)
{
    // Two monitors side by side; the first has a work area 40 pixels shorter than its bounds.
    platform::window::headless::SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 560}, true},
                                             {{800, 0, 1600, 600}, {800, 0, 1600, 600}, false}});
    for (auto [pointer, expected] : {std::pair {MPoint(100, 50), MPoint(100, 50)},
                                     std::pair {MPoint(790, 550), MPoint(0, 0)}}) {
        platform::window::headless::MovePointer({pointer.x, pointer.y});
        menu->Popup(owner.get());
        Pump();
        const MPoint at = menu->GetPosition();
        if (expected.x > 0)
            EXPECT_EQ(at, expected);
        else
            EXPECT_TRUE(at.x + menu->GetWidth() <= 800 && at.y + menu->GetHeight() <= 560) << at.x << "," << at.y;
        menu->Cancel();
    }
    // With the pointer on the second monitor, the menu stays within that monitor's bounds.
    platform::window::headless::MovePointer({1500, 590});
    menu->Popup(owner.get());
    Pump();
    EXPECT_GE(menu->GetPosition().x, 800);
    EXPECT_LE(menu->GetPosition().x + menu->GetWidth(), 1600);
    EXPECT_LE(menu->GetPosition().y + menu->GetHeight(), 600);
}

TEST_F(MenuRunTest, TheCursorIsALinkOverRowsAndNoWithoutThem)
{
    MCursor* cursor = nullptr;
    // A menu with rows gives the Link cursor even for a point far outside them; a menu without
    // rows gives No.
    EXPECT_EQ(menu->GetCursor(MPoint(-50, 9999), cursor), MStdCursor::Link);
    auto empty = MakeMenu({});
    EXPECT_EQ(empty->GetCursor(MPoint(1, 1), cursor), MStdCursor::No);
}

} // namespace
