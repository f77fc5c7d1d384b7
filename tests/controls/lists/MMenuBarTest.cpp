/*
 * Tests a menu bar: how its items are laid out with overlapping edges, painted, hovered, clicked
 * and moved through by keys. It also checks that their drop-down menus open below them and report
 * the end of a run, and what happens when a drop-down is deleted or comes from XML. The fixture
 * builds one window with a button that takes the first focus and a bar of four items. It wires
 * BarListener to the bar's change notification, its menu event and each item's click, and sends
 * mouse and key events straight to the bar's OnSystemEvent. Tests call Deliver before reading the
 * listener, and IsOpen requires both the shown flag and visibility.
 */
#include "controls/lists/MMenuBar.h"
#include "controls/basic/MButton.h"

#include "platform/window/VirtualKeys.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/controls/lists/MenuTestSupport.h"

using namespace test;
namespace vk = platform::window;

namespace {

// Counts the bar's notifications once they are delivered, and keeps the menu events.
class BarListener : public MEventTarget {
public:
    // Each handler returns true; the comma lets the counting or recording share one statement with
    // the return.
    bool Notified(MOnNotifyParams*) { return ++notified, true; }
    bool Menu(MOnMenuParams* params) { return menus.push_back(*params), true; }
    bool Clicked(MOnNotifyParams* params) { return clicks.push_back(params->sender), true; }

    int32_t notified = 0;
    // Copies of the menu parameters, so they can still be inspected after delivery.
    std::vector<MOnMenuParams> menus;
    std::vector<MObject*> clicks;
};

// A bar of 300 x 20 at (10, 10) with L = 5, R = 7 and O = 3: "File" and "Edit" open drop-downs of
// two rows, "Go" is a button and "Off" a disabled item with a drop-down.
class MenuBarTest : public MenuTest {
protected:
    MenuBarTest()
    {
        // L and R are added to each item's width, and O is the overlap with the next item, as the
        // layout test checks.
        style->metrics[15] = L;
        style->metrics[16] = R;
        style->metrics[17] = O;
        window = MakeWindow("w", MPoint(600, 300));
        // Takes the window's first focus, so that the bar starts without a current item.
        PlaceOverlayAt(new MButton(window.get(), MString("first"), MContent("first", 0x18)), MPoint(10, 100),
                       MPoint(60, 20));
        bar = new MMenuBar(window.get(), MString("bar"));
        for (const char* caption : {"File", "Edit", "Go", "Off"}) {
            MMenu* menu = nullptr;
            // Every item except Go gets a two-row drop-down. The true second argument marks it as
            // owned by the bar, unlike the borrowed menus in later tests. Off is the only item
            // created disabled.
            if (std::string(caption) != "Go")
                menu = MakeMenu({"one", "two"}).release();
            bar->AddItem(
                new MMenuBar::Item(menu, true, std::string(caption) != "Off", MContent(caption, 0x18)));
        }
        PlaceOverlayAt(bar, MPoint(10, 10), MPoint(300, 20));
        ShowWindow(window.get());
        // Item rectangles are refreshed after the window is shown and before any test reads them.
        bar->UpdateClientRects();
        bar->NotifyEvents[MControl::NotifyChange].AddHandler(&listener, &BarListener::Notified);
        bar->MenuEvent.AddHandler(&listener, &BarListener::Menu);
        // Click handlers are added only to the four items present now; a test that adds an item
        // must subscribe it itself.
        for (int32_t i = 0; i < bar->GetItemCount(); ++i)
            bar->GetItem(i)->ClickEvent.AddHandler(&listener, &BarListener::Clicked);
    }
    MMenu* MenuOf(int32_t i) const { return bar->GetItem(i)->GetMenu(); }
    // A point in the middle of item i's own part (not in an overlap).
    MPoint Over(int32_t i) const
    {
        const MRect r = bar->GetItemRect(i);
        // Every item is at least L + R + 1 = 13 pixels wide, so its midpoint clears the O pixels
        // it shares at each end.
        return MPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    int32_t Mouse(int32_t kind, int32_t item)
    {
        // The point is converted to window coordinates for the event, which goes to the bar
        // directly rather than through the window.
        return bar->OnSystemEvent(MSystemEvent(kind, bar->ControlToWindow(Over(item)), 0));
    }
    int32_t BarKey(int32_t key, int32_t kind = MSystemEvent::KeyDown)
    {
        return bar->OnSystemEvent(MSystemEvent::Key(kind, MPoint(), 0, key));
    }
    bool IsOpen(int32_t i) const { return MenuOf(i)->GetFlag(MControl::FlagShown) && MenuOf(i)->IsVisible(); }

    static constexpr int32_t L = 5, R = 7, O = 3;
    std::unique_ptr<MControl> window;
    MMenuBar* bar = nullptr;
    BarListener listener;
};

TEST_F(MenuBarTest, ItemsOverlapTheirRightNeighbourAndTheFirstWinsThere)
{
    const MRect client = bar->GetClientRect();
    int32_t x = client.x1;
    for (int32_t i = 0; i < bar->GetItemCount(); ++i) {
        const int32_t w = bar->GetItem(i)->width;
        ASSERT_GT(w, 0);
        // An item spans its width plus L + R, and the next item starts O pixels before it ends.
        // With a width of 20, an item covers 32 columns and the next one starts 29 columns on.
        EXPECT_EQ(bar->GetItemRect(i), MRect(x, client.y1, x + w + L + R - 1, client.y2)) << i;
        x += w + L + R - O;
    }
    // The last O pixels of item 0 are the first of item 1.
    const MRect first = bar->GetItemRect(0);
    EXPECT_EQ(bar->GetItemRect(1).x1, first.x2 - O + 1);
    // In the shared columns the left item wins, the next column belongs to the right item, and
    // past the last item no item is hit.
    EXPECT_EQ(bar->ItemAt(first.x2, client.y1), 0);
    EXPECT_EQ(bar->ItemAt(first.x2 + 1, client.y1), 1);
    EXPECT_EQ(bar->ItemAt(client.x2, client.y1), -1);
    // After the loop x is where a fifth item would start, so x + O is one past the last item. The
    // content width is therefore the sum of the widths plus 4(L + R) minus 3O.
    const MPoint content = bar->ComputeContentSize();
    EXPECT_EQ(content.x, x + O - client.x1);
}

TEST_F(MenuBarTest, AnEmptyBarHasNoSizeAndNoItems)
{
    auto* empty = new MMenuBar(window.get(), MString("empty"));
    PlaceOverlayAt(empty, MPoint(10, 40), MPoint(100, 20));
    // With no items the content is empty and item 0's rect falls back to the whole client. Nothing
    // is hit or painted, and Left is consumed without making any item current.
    EXPECT_EQ(empty->ComputeContentSize(), MPoint(0, 0));
    EXPECT_EQ(empty->GetItemRect(0), empty->GetClientRect());
    EXPECT_EQ(empty->ItemAt(5, 5), -1);
    style->log.clear();
    PaintRecorded(empty);
    EXPECT_TRUE(style->Calls("PaintMenuBarItem").empty());
    EXPECT_EQ(empty->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, vk::VK_LEFT)), 1);
    EXPECT_EQ(empty->GetCurrentItem(), -1);
}

TEST_F(MenuBarTest, TheCurrentItemIsPaintedLastAndADisabledOneDisabled)
{
    // Hovering makes item 1 current. The other items are painted first in order and the current
    // one last, so it draws over its neighbours' shared columns.
    Mouse(MSystemEvent::MouseMove, 1);
    style->log.clear();
    PaintRecorded(bar);
    const std::vector<std::string> calls = style->Calls("PaintMenuBarItem");
    ASSERT_EQ(calls.size(), 4u);
    const auto column = [&](int32_t i) {
        const MRect r = bar->GetItemRect(i);
        return std::to_string(r.x1) + ",0," + std::to_string(r.x2) + ","
            + std::to_string(bar->GetHeight() - 1);
    };
    // Each call gives two flags, the item's rect from y 0 to the bar's height minus one, the same
    // rect as the clip, and "bar". The first flag is 1 only for the current item, and the second
    // is 0 only for the disabled item 3.
    EXPECT_EQ(calls[0], "PaintMenuBarItem 0 1 " + column(0) + " clip " + column(0) + " bar");
    EXPECT_EQ(calls[1], "PaintMenuBarItem 0 1 " + column(2) + " clip " + column(2) + " bar");
    EXPECT_EQ(calls[2], "PaintMenuBarItem 0 0 " + column(3) + " clip " + column(3) + " bar");
    EXPECT_EQ(calls[3], "PaintMenuBarItem 1 1 " + column(1) + " clip " + column(1) + " bar");
}

TEST_F(MenuBarTest, HoverHighlightsAndNotifiesOnlyOnAChange)
{
    struct Step {
        int32_t item; // -1: the pointer leaves the bar
        int32_t current, notified;
    };
    // Each step is the hovered item, the expected current item and the total number of
    // notifications. Repeating item 0 changes nothing, the disabled item 3 still becomes current,
    // and leaving the bar clears the current item with a fourth notification.
    const Step steps[] = {{0, 0, 1}, {0, 0, 1}, {2, 2, 2}, {3, 3, 3}, {-1, -1, 4}};
    for (const Step& s : steps) {
        if (s.item < 0)
            bar->OnSystemEvent(MSystemEvent(MSystemEvent::MouseLeave));
        else
            Mouse(MSystemEvent::MouseMove, s.item);
        Deliver();
        EXPECT_EQ(bar->GetCurrentItem(), s.current) << s.item;
        EXPECT_EQ(listener.notified, s.notified) << s.item;
    }
    EXPECT_FALSE(bar->IsOpenMode());
    EXPECT_FALSE(IsOpen(0));
    // Closed drop-downs are not hidden again: hiding a window would block the next click for a moment.
    EXPECT_TRUE(windows->IsInputAllowed());
}

TEST_F(MenuBarTest, AClickOpensTheDropDownBelowTheItemAndMovingSwitchesIt)
{
    // The press is consumed and enters open mode. It opens item 0's drop-down, owned by the bar,
    // at the item's left edge just below the 20-pixel bar.
    EXPECT_EQ(Mouse(MSystemEvent::LeftDown, 0), 1);
    EXPECT_TRUE(bar->IsOpenMode());
    ASSERT_TRUE(IsOpen(0));
    EXPECT_EQ(MenuOf(0)->GetWindow()->GetPosition(),
              bar->ControlToScreen(MPoint(bar->GetItemRect(0).x1, 20)));
    EXPECT_EQ(MenuOf(0)->GetOwnerTarget(), bar);
    // The bar holds the inactive-mouse flag while a drop-down is open and drops it when the
    // current item has nothing to open.
    EXPECT_TRUE(bar->GetFlag(MControl::FlagInactiveMouse));

    // In open mode, moving to another item closes one drop-down and opens the other.
    Mouse(MSystemEvent::MouseMove, 1);
    EXPECT_FALSE(IsOpen(0));
    EXPECT_TRUE(IsOpen(1));
    EXPECT_EQ(MenuOf(1)->GetWindow()->GetPosition(),
              bar->ControlToScreen(MPoint(bar->GetItemRect(1).x1, 20)));

    // The disabled item becomes current but opens nothing; the button-like one has nothing to open.
    Mouse(MSystemEvent::MouseMove, 3);
    EXPECT_EQ(bar->GetCurrentItem(), 3);
    EXPECT_FALSE(IsOpen(1));
    EXPECT_FALSE(IsOpen(3));
    EXPECT_FALSE(bar->GetFlag(MControl::FlagInactiveMouse));

    // A second click toggles the open mode off and closes the menu.
    Mouse(MSystemEvent::MouseMove, 0);
    EXPECT_TRUE(IsOpen(0));
    // A click on the item whose drop-down is open leaves open mode but keeps that item current.
    Mouse(MSystemEvent::LeftDown, 0);
    EXPECT_FALSE(bar->IsOpenMode());
    EXPECT_FALSE(IsOpen(0));
    EXPECT_EQ(bar->GetCurrentItem(), 0);
}

TEST_F(MenuBarTest, KeysMoveAlongTheBarClampedAndEnterOpens)
{
    struct Step {
        int32_t key, current;
    };
    // With no current item Left selects item 0; the ends stay where they are.
    const Step steps[] = {{vk::VK_LEFT, 0},  {vk::VK_LEFT, 0},  {vk::VK_RIGHT, 1}, {vk::VK_RIGHT, 2},
                          {vk::VK_RIGHT, 3}, {vk::VK_RIGHT, 3}, {vk::VK_LEFT, 2}};
    for (const Step& s : steps) {
        // Both the key-down and the key-up are consumed at every step.
        EXPECT_EQ(BarKey(s.key), 1);
        EXPECT_EQ(BarKey(s.key, MSystemEvent::KeyUp), 1);
        EXPECT_EQ(bar->GetCurrentItem(), s.current);
    }
    EXPECT_FALSE(bar->IsOpenMode());
    // Left from item 2 makes item 1 current and Enter opens its drop-down. In open mode, Left also
    // moves the open drop-down to item 0.
    BarKey(vk::VK_LEFT);
    BarKey(vk::VK_RETURN);
    EXPECT_TRUE(bar->IsOpenMode());
    EXPECT_TRUE(IsOpen(1));
    BarKey(vk::VK_LEFT);
    EXPECT_FALSE(IsOpen(1));
    EXPECT_TRUE(IsOpen(0));
}

TEST_F(MenuBarTest, FocusGainedMakesTheFirstItemCurrentAndFocusLostNone)
{
    // With no current item, focus picks item 0; an existing current item, here 2 from hovering, is
    // kept.
    bar->OnSystemEvent(MSystemEvent(MSystemEvent::FocusGained));
    EXPECT_EQ(bar->GetCurrentItem(), 0);
    Mouse(MSystemEvent::MouseMove, 2);
    bar->OnSystemEvent(MSystemEvent(MSystemEvent::FocusGained));
    EXPECT_EQ(bar->GetCurrentItem(), 2);
    bar->OnSystemEvent(MSystemEvent(MSystemEvent::FocusLost));
    EXPECT_EQ(bar->GetCurrentItem(), -1);
    // The window's focus moving into the bar's own open drop-down keeps it open.
    Mouse(MSystemEvent::LeftDown, 1);
    bar->OnSystemEvent(MSystemEvent(MSystemEvent::FocusLost));
    EXPECT_EQ(bar->GetCurrentItem(), 1);
    EXPECT_TRUE(IsOpen(1));
}

TEST_F(MenuBarTest, TheEndOfADropDownRunIsReportedAsTheMenuEvent)
{
    // Cancelled: the item stays highlighted with the open mode off.
    Mouse(MSystemEvent::LeftDown, 1);
    ASSERT_TRUE(IsOpen(1));
    // Cancel leaves open mode and closes the drop-down. It keeps item 1 current and posts no menu
    // event.
    MenuOf(1)->Cancel();
    EXPECT_FALSE(bar->IsOpenMode());
    EXPECT_FALSE(IsOpen(1));
    EXPECT_EQ(bar->GetCurrentItem(), 1);
    Deliver();
    EXPECT_TRUE(listener.menus.empty());

    // Chosen: the menu event carries the menu and its chosen row; no item is current.
    Mouse(MSystemEvent::LeftDown, 1);
    ASSERT_TRUE(IsOpen(1));
    // Choosing row 1 closes the drop-down and clears the current item. It posts one menu event
    // carrying the bar, the menu and that row, and no item click.
    MenuOf(1)->SelectItem(1, false);
    MenuOf(1)->ActivateCurrent();
    EXPECT_FALSE(bar->IsOpenMode());
    EXPECT_FALSE(IsOpen(1));
    EXPECT_EQ(bar->GetCurrentItem(), -1);
    Deliver();
    ASSERT_EQ(listener.menus.size(), 1u);
    EXPECT_EQ(listener.menus[0].sender, bar);
    EXPECT_EQ(listener.menus[0].menu, MenuOf(1));
    EXPECT_EQ(listener.menus[0].item, MenuOf(1)->GetItem(1));
    EXPECT_TRUE(listener.clicks.empty());
}

TEST_F(MenuBarTest, LeftAndRightInsideAnOpenDropDownMoveAlongTheBar)
{
    Mouse(MSystemEvent::LeftDown, 0);
    ASSERT_TRUE(IsOpen(0));
    // The arrow keys go to the open menu itself, and the bar follows them. Right moves to item 1
    // and opens its drop-down, and Left goes back.
    MenuOf(0)->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, vk::VK_RIGHT));
    EXPECT_EQ(bar->GetCurrentItem(), 1);
    EXPECT_FALSE(IsOpen(0));
    EXPECT_TRUE(IsOpen(1));
    MenuOf(1)->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, vk::VK_LEFT));
    EXPECT_EQ(bar->GetCurrentItem(), 0);
    EXPECT_TRUE(IsOpen(0));
    EXPECT_FALSE(IsOpen(1));
}

TEST_F(MenuBarTest, AButtonLikeItemPostsItsClickAndTheMenuEventADisabledOneNothing)
{
    // Go has no drop-down, so clicking it leaves no current item and no open mode. It posts both
    // the item's click and a menu event with no menu.
    Mouse(MSystemEvent::LeftDown, 2);
    EXPECT_EQ(bar->GetCurrentItem(), -1);
    EXPECT_FALSE(bar->IsOpenMode());
    Deliver();
    ASSERT_EQ(listener.clicks.size(), 1u);
    EXPECT_EQ(listener.clicks[0], bar->GetItem(2));
    ASSERT_EQ(listener.menus.size(), 1u);
    EXPECT_EQ(listener.menus[0].menu, nullptr);
    EXPECT_EQ(listener.menus[0].item, bar->GetItem(2));

    // A press makes the disabled Off current, but it opens nothing and posts nothing. Only enabled
    // items show the Link cursor.
    Mouse(MSystemEvent::LeftDown, 3);
    Deliver();
    EXPECT_EQ(bar->GetCurrentItem(), 3);
    EXPECT_FALSE(IsOpen(3));
    EXPECT_EQ(listener.clicks.size(), 1u);
    EXPECT_EQ(listener.menus.size(), 1u);
    MCursor* cursor = nullptr;
    EXPECT_NE(bar->GetCursor(Over(3), cursor), MStdCursor::Link);
    EXPECT_EQ(bar->GetCursor(Over(0), cursor), MStdCursor::Link);
}

TEST_F(MenuBarTest, ADropDownDeletedElsewhereTurnsItsItemIntoAButton)
{
    auto* borrowed = MakeMenu({"x"}).release();
    // The false argument marks this drop-down as borrowed. Its item is the fifth, so the fixture's
    // loop did not subscribe its click.
    bar->AddItem(new MMenuBar::Item(borrowed, false, true, MContent("More", 0x18)));
    bar->UpdateClientRects();
    MMenuBar::Item* item = bar->GetItem(4);
    item->ClickEvent.AddHandler(&listener, &BarListener::Clicked);
    // Deleting a drop-down elsewhere, borrowed or owned, clears the item's menu pointer. The item
    // then acts as a button, and a press posts its click.
    delete borrowed;
    EXPECT_EQ(item->GetMenu(), nullptr);
    delete MenuOf(0); // an owned one too
    EXPECT_EQ(bar->GetItem(0)->GetMenu(), nullptr);
    Mouse(MSystemEvent::LeftDown, 4);
    Deliver();
    ASSERT_EQ(listener.clicks.size(), 1u);
    EXPECT_EQ(listener.clicks[0], item);
}

TEST_F(MenuBarTest, ABorrowedDropDownOutlivesItsItem)
{
    auto borrowed = MakeMenu({"x"});
    {
        // The bar is on the stack, so it and its item are destroyed at the end of this block while
        // the menu lives on.
        MMenuBar other(window.get(), MString("other"));
        other.AddItem(new MMenuBar::Item(borrowed.get(), false, true, MContent("x", 0x18)));
        // Adding the item registers a slot tagged CorrectorTag on the borrowed menu.
        EXPECT_TRUE(borrowed->GetSlots().Contains(MMenuBar::CorrectorTag));
    }
    // The item went first and took its corrector along: deleting the menu touches nothing freed.
    EXPECT_FALSE(borrowed->GetSlots().Contains(MMenuBar::CorrectorTag));
}

TEST_F(MenuBarTest, XmlItemsWithNestedItemsGetTheirDropDown)
{
    MXMLItem element;
    // Nested item elements become the rows of a drop-down, keeping their id. An item without
    // children gets no drop-down and is enabled by default.
    ParseElement(
        element,
        R"(<menubar><item text="File"><item text="Open" id="7"/></item><item text="Go"/></menubar>)");
    MMenuBar loaded(window.get(), MString("loaded"));
    loaded.LoadXmlAttributes(element);
    ASSERT_EQ(loaded.GetItemCount(), 2);
    EXPECT_EQ(loaded.GetItem(0)->caption.GetText().ToUTF8(), "File");
    ASSERT_NE(loaded.GetItem(0)->GetMenu(), nullptr);
    ASSERT_EQ(loaded.GetItem(0)->GetMenu()->GetItemCount(), 1);
    EXPECT_EQ(loaded.GetItem(0)->GetMenu()->GetItem(0)->GetId(), 7);
    EXPECT_EQ(loaded.GetItem(1)->GetMenu(), nullptr);
    EXPECT_TRUE(loaded.GetItem(1)->IsEnabled());
}

} // namespace
