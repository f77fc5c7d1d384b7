/*
 * Exercises MTabSet in a shown window. A subclass records each caption it paints, a listener
 * counts change notifications and tab events, and helpers send mouse and key events given in
 * control coordinates. Each case first calls Show, which adds the tabs and sizes the set so that
 * its client area is exactly 300 wide. The cases then check layout, scrolling, keyboard and menu
 * selection, saved state, paint order, per-tab enable toggles, popped-out pages, failures while
 * actualising, and loading from XML.
 */
#include "controls/scrolling/MTabSet.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MRepeaterButton.h"
#include "controls/lists/MMenu.h"
#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/controls/lists/ListBoxTestSupport.h"

#include <string>
#include <vector>

using namespace test;
namespace vk = platform::window;

namespace {

// Logs the tab captions it paints: "<index> <draw state>".
class RecordingTabSet : public MTabSet {
public:
    using MTabSet::MTabSet;
    // Records the index and the draw-state byte before delegating, so the base class still paints
    // the caption and the log keeps paint order; the highlighting case reads this log.
    void PaintTabContent(MDrawer& drawer, int32_t index, MRect rect, MDrawState state) override
    {
        painted.push_back(std::to_string(index) + " " + std::to_string(state.GetByte()));
        MTabSet::PaintTabContent(drawer, index, rect, state);
    }
    std::vector<std::string> painted;
};

// Collects what the tab set reports: each NotifyChange firing bumps a counter and each TabEvent
// appends its tab index; both handlers return true through a comma expression.
class TabListener : public MEventTarget {
public:
    bool Notified(MOnNotifyParams*) { return ++notified, true; }
    bool Tab(MOnItemParams<int>* params) { return tabs.push_back(params->item), true; }

    int32_t notified = 0;
    std::vector<int> tabs;
};

// Sets a flag when the object holding it goes.
class DeathWatch : public MObject {
public:
    explicit DeathWatch(bool* gone) : gone_(gone) {}
    // The flag is written through a pointer so that a case can see the deletion after the object
    // that holds this watch in a slot is gone; the flag must outlive that object.
    ~DeathWatch() override { *gone_ = true; }

private:
    bool* gone_;
};

// A tab set whose client rectangle is 300 wide, with L = R = 10 and O = 4, in a shown window.
class TabSetTest : public ControlWindowTest {
protected:
    TabSetTest()
    {
        // Metrics 12, 13 and 14 are the L, R and O of the fixture comment, and every expected
        // rectangle below follows from them; for example, a 100-wide tab grows to 120 and advances
        // by 116.
        style->metrics[12] = 10;
        style->metrics[13] = 10;
        style->metrics[14] = 4;
        window = MakeWindow("w", MPoint(800, 400));
        PlaceOverlayAt(new MButton(window.get(), MString("first"), MContent("first", 0x18)), MPoint(10, 300),
                       MPoint(60, 20));
        tabs = new RecordingTabSet(window.get(), MString("tabs"));
        // Both handlers are wired before any tab exists, so every notification sent after
        // construction reaches the listener.
        tabs->NotifyEvents[MControl::NotifyChange].AddHandler(&listener, &TabListener::Notified);
        tabs->TabEvent.AddHandler(&listener, &TabListener::Tab);
    }
    // Adds tabs of the widths (the captions "t0", "t1", ...), then shows the window.
    void Show(std::initializer_list<int32_t> widths, bool fitted = true)
    {
        tabs->SetFitAllButtons(fitted);
        int32_t i = 0;
        for (int32_t w : widths)
            tabs->AddTab(MContent(("t" + std::to_string(i++)).c_str(), 0x18), nullptr, w);
        PlaceOverlayAt(tabs, MPoint(10, 10), MPoint(300, 24));
        ShowWindow(window.get());
        // The overlay was placed 300 wide, but the client area is narrower by the frame's margin.
        // Resizing to 600 minus the client width adds that margin back: a client of 280 gives a
        // size of 320 and a client of 300. The two updates recompute the client and tab rectangles
        // before the assert.
        const MRect got = tabs->GetClientRect();
        tabs->SetSize(MPoint(600 - got.GetWidth(), 24));
        tabs->UpdateClientRects();
        tabs->UpdateRectangles();
        ASSERT_EQ(tabs->GetClientRect().GetWidth(), 300);
    }
    MRect Client() const { return tabs->GetClientRect(); }
    int32_t Mouse(int32_t kind, MPoint point, uint8_t modifiers = 0)
    {
        // Events carry window coordinates, so points relative to the control are converted first;
        // the result is the tab set's handled value, which the cases compare with 1.
        return tabs->OnSystemEvent(MSystemEvent(kind, tabs->ControlToWindow(point), modifiers));
    }
    MPoint Inside(int32_t i) const
    {
        const MRect r = tabs->GetTabRect(i);
        // Centre of the tab's current rectangle, which moves with the scroll offset, so it is only
        // meaningful after UpdateRectangles.
        return MPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    int32_t TabKey(int32_t key, int32_t kind = MSystemEvent::KeyDown)
    {
        return tabs->OnSystemEvent(MSystemEvent::Key(kind, MPoint(), 0, key));
    }
    void Select(int32_t i)
    {
        // Rectangles are refreshed here because the checks that follow read tab rectangles
        // straight away.
        tabs->SetSelected(i, false);
        tabs->UpdateRectangles();
    }

    std::unique_ptr<MControl> window;
    RecordingTabSet* tabs = nullptr;
    TabListener listener;
};

TEST_F(TabSetTest, FittedTabsShareTheWidthAndOverlap)
{
    // Fitted tabs ignore the given widths: tab 0 spans 102 pixels and tab 1 starts at 98, so
    // neighbours overlap by 4, and the last tab ends on the client's right edge.
    Show({30, 40, 50});
    const MRect k = Client();
    EXPECT_EQ(tabs->GetTabRect(0).x1, k.x1);
    EXPECT_EQ(tabs->GetTabRect(0).x2, k.x1 + 102);
    EXPECT_EQ(tabs->GetTabRect(1).x1, k.x1 + 98);
    EXPECT_EQ(tabs->GetTabRect(2).x2, k.x2);
    EXPECT_EQ(tabs->GetTabRect(1).y1, k.y1);
    EXPECT_EQ(tabs->GetTabRect(1).y2, k.y2);
    // x1 + 100 lies inside the 98..102 overlap and hits tab 0; x1 + 103 is past tab 0 and hits tab
    // 1.
    EXPECT_EQ(tabs->GetTabAt(k.x1 + 100, k.y1), 0);
    EXPECT_EQ(tabs->GetTabAt(k.x1 + 103, k.y2), 1);
    // The content rect insets a tab rect by 10 on each side, so 0..50 becomes 10..40.
    EXPECT_EQ(tabs->GetTabContentRect(MRect(0, 0, 50, 9)), MRect(10, 0, 40, 9));
    EXPECT_FALSE(tabs->GetLeftButton()->IsVisible());
    EXPECT_FALSE(tabs->GetRightButton()->IsVisible());
    // Fitted tabs report no grow axes, whereas the scrolled strip in the next case reports 3.
    EXPECT_EQ(tabs->GetGrowAxes(), 0);
    // Made in a window that is laid out already.
    ASSERT_TRUE(window->IsWindowLayoutEnabled());
    // A tab set added after layout must still have its scroll buttons hidden once the relayout and
    // the pumped events have run.
    auto* late = new MTabSet(window.get(), MString("late"));
    window->Relayout();
    Pump();
    EXPECT_FALSE(late->GetLeftButton()->IsVisible());
}

TEST_F(TabSetTest, TheScrolledStripBringsTheSelectedTabIntoView)
{
    // Tabs of 120 pixels advancing by 116: the strip is 4 × 116 + 4 = 468 wide.
    Show({100, 100, 100, 100}, false);
    const MRect k = Client();
    EXPECT_EQ(tabs->GetGrowAxes(), 3);
    EXPECT_TRUE(tabs->GetLeftButton()->IsVisible());
    EXPECT_FALSE(tabs->GetLeftButton()->IsEnabled());
    EXPECT_TRUE(tabs->GetRightButton()->IsEnabled());

    // Selecting the last tab scrolls it flush with the right edge, at offset 468 − 300 = 168, so
    // only the left button stays enabled.
    Select(3);
    EXPECT_EQ(tabs->GetTabRect(3).x2, k.x2);
    EXPECT_EQ(tabs->GetScrollOffset(), 468 - 300);
    EXPECT_TRUE(tabs->GetLeftButton()->IsEnabled());
    EXPECT_FALSE(tabs->GetRightButton()->IsEnabled());
    Select(0);
    EXPECT_EQ(tabs->GetScrollOffset(), 0);
    EXPECT_EQ(tabs->GetTabRect(0).x1, k.x1);

    // Left does nothing at offset 0; Right scrolls to the tab after the one at the right edge.
    tabs->GetLeftButton()->ClickedEvent.Fire(MOnClickParams(tabs->GetLeftButton(), 0, 0));
    EXPECT_EQ(tabs->GetScrollOffset(), 0);
    // At offset 0 the client's right edge falls inside tab 2, which spans 232..352 of the strip,
    // so Right scrolls tab 3 into view.
    ASSERT_EQ(tabs->GetTabAt(k.x2, k.y2), 2);
    tabs->GetRightButton()->ClickedEvent.Fire(MOnClickParams(tabs->GetRightButton(), 0, 0));
    EXPECT_EQ(tabs->GetTabRect(3).x2, k.x2);
    // Left scrolls back below 168 but leaves the selection on tab 0.
    tabs->GetLeftButton()->ClickedEvent.Fire(MOnClickParams(tabs->GetLeftButton(), 0, 0));
    EXPECT_LT(tabs->GetScrollOffset(), 468 - 300);
    EXPECT_EQ(tabs->GetSelectedIndex(), 0);
}

TEST_F(TabSetTest, ArrowKeysSelectNeighboursAndAreConsumedAtTheEnds)
{
    Show({30, 40, 50});
    struct Step {
        int32_t key, selected, notified;
    };
    // Each step lists the key, the expected selection and the expected running notification count;
    // Left at tab 0 and Right at tab 2 are consumed but neither changes the selection nor
    // notifies.
    const Step steps[] = {{vk::VK_LEFT, 0, 0},
                          {vk::VK_RIGHT, 1, 1},
                          {vk::VK_RIGHT, 2, 2},
                          {vk::VK_RIGHT, 2, 2},
                          {vk::VK_LEFT, 1, 3}};
    for (const Step& s : steps) {
        // Both key-down and key-up must report handled (1), even when nothing moves.
        EXPECT_EQ(TabKey(s.key), 1);
        EXPECT_EQ(TabKey(s.key, MSystemEvent::KeyUp), 1);
        Deliver();
        EXPECT_EQ(tabs->GetSelectedIndex(), s.selected);
        EXPECT_EQ(listener.notified, s.notified);
    }
}

TEST_F(TabSetTest, TheContextMenuListsEveryTabAndAChoiceAlwaysNotifies)
{
    Show({100, 100, 100, 100}, false);
    // Tab 1 is selected first, so choosing menu item 1 picks the tab that is already selected; the
    // single notification shows that a menu choice notifies even without a change.
    Select(1);
    // Both right-button events report handled, and the menu that appears has one item per tab,
    // whose id is the tab index.
    EXPECT_EQ(Mouse(MSystemEvent::RightDown, Inside(0)), 1);
    EXPECT_EQ(Mouse(MSystemEvent::RightUp, Inside(0)), 1);
    MMenu* menu = tabs->GetContextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->GetItem(i)->GetText().ToUTF8(), "t" + std::to_string(i));
        EXPECT_EQ(menu->GetItem(i)->GetId(), i);
    }
    Pump();
    menu->SelectItem(1, false);
    menu->ActivateCurrent();
    Deliver();
    EXPECT_EQ(tabs->GetSelectedIndex(), 1);
    EXPECT_EQ(listener.notified, 1);
}

TEST_F(TabSetTest, RestoredSelectionIsClampedWithoutANotification)
{
    Show({30, 40, 50});
    MXMLItem state;
    // 7 is beyond index 2, the last of three tabs. Loading clamps it to 2 without notifying, and
    // saving writes the clamped value.
    state.SetAttribute(MString("selected"), 7);
    tabs->LoadState(state);
    Deliver();
    EXPECT_EQ(tabs->GetSelectedIndex(), 2);
    EXPECT_EQ(listener.notified, 0);
    MXMLItem saved;
    tabs->SaveState(saved);
    EXPECT_EQ(saved.GetAttribute(MString("selected"), -1), 2);
}

TEST_F(TabSetTest, TheHoveredAndTheSelectedTabAreHighlightedTheSelectedPaintedLast)
{
    Show({30, 40, 50});
    Select(1);
    Mouse(MSystemEvent::MouseMove, Inside(1));
    EXPECT_EQ(tabs->GetHovered(), 1);
    style->log.clear();
    tabs->painted.clear();
    PaintRecorded(tabs);
    // Expects three PaintTabItem calls: tabs 0 and 2 in order, then the selected tab 1 last, so it
    // is drawn over its neighbours. The number after the name is 1 only for tab 1.
    const std::vector<std::string> calls = style->Calls("PaintTabItem");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].starts_with("PaintTabItem 0 " + std::to_string(tabs->GetTabRect(0).x1)));
    EXPECT_TRUE(calls[1].starts_with("PaintTabItem 0 " + std::to_string(tabs->GetTabRect(2).x1)));
    EXPECT_TRUE(calls[2].starts_with("PaintTabItem 1 " + std::to_string(tabs->GetTabRect(1).x1)));
    // The base draw state is the tab set's own with Highlighted cleared. Tab 0 paints with it,
    // while tab 1, both hovered and selected, adds Highlighted; tab 2's entry is not checked.
    const uint8_t base = tabs->GetDrawState().GetByte() & ~MDrawState::Highlighted;
    const std::vector<std::string> painted = tabs->painted;
    ASSERT_EQ(painted.size(), 3u);
    EXPECT_EQ(painted[0], "0 " + std::to_string(base));
    EXPECT_EQ(painted[2], "1 " + std::to_string(base | MDrawState::Highlighted));
}

TEST_F(TabSetTest, AnEnableToggleFlipsItsByteAndPostsTheTabEvent)
{
    uint8_t enabled = 0;
    Show({30, 40, 50});
    // Binding a byte gives tab 2 an enable toggle once LayoutTabControls runs; the byte's value 0
    // shows as not switched.
    tabs->GetTab(2)->SetEnableVariable(&enabled);
    tabs->LayoutTabControls();
    MButton* toggle = tabs->GetTab(2)->enableToggle;
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->IsVisible());
    EXPECT_FALSE(toggle->IsSwitched());
    // Clicking flips the byte from 0 to 1 and fires TabEvent with index 2, which the listener
    // records.
    toggle->Click(0, 0);
    Deliver();
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(listener.tabs, std::vector<int>({2}));
    // The toggle lies right-aligned in the tab's caption area.
    const MRect area = tabs->GetTabContentRect(tabs->GetTabRect(2));
    // The toggle's container ends at the right edge of the caption area computed from the tab
    // rect.
    EXPECT_EQ(tabs->GetTab(2)->tabContainer->GetBoundsInParent().x2, area.x2);
    // Unbinding hides the toggle; the case still holds a pointer to it.
    tabs->GetTab(2)->SetEnableVariable(nullptr);
    tabs->LayoutTabControls();
    EXPECT_FALSE(toggle->IsVisible());
}

TEST_F(TabSetTest, APoppedOutPageLivesInItsWindowUntilItCloses)
{
    // The id is set before any popup exists, because the popup's id is built as "TabPopup" plus
    // this id plus the tab index, here "TabPopupa/b1".
    tabs->SetId(MString("a/b"));
    auto* page = new MContainer(window.get(), MString("page"));
    auto* inner = new MButton(page, MString("inner"), MContent("inner", 0x18));
    Show({30, 40, 50});
    // Tab 1 gets the page only after Show; selecting tab 0 then hides it.
    tabs->GetTab(1)->page = page;
    Select(0);
    EXPECT_FALSE(page->IsVisible());

    // Ctrl + click opens the window with the page's content; again closes it and brings the content back.
    for (int32_t round = 0; round < 2; ++round) {
        // Ctrl + click on tab 1 opens its popup window and moves the page's children into the
        // popup container, leaving the page empty.
        Mouse(MSystemEvent::LeftDown, Inside(1), MKeyModifiers::Control);
        MControl* popup = tabs->GetTab(1)->popupWindow.get();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(inner->GetParent(), tabs->GetTab(1)->popupContainer);
        EXPECT_TRUE(page->GetChildren().empty());
        EXPECT_EQ(popup->GetId().ToUTF8(), "TabPopupa/b1");
        EXPECT_TRUE(popup->GetStateFileName().IsEmpty()); // the id is no file name
        bool gone = false;
        // The popup's slots own the DeathWatch, so gone turns true only when the popup itself is
        // deleted.
        popup->GetSlots().Set(0x57415443, MTaggedHolder::Owned(new DeathWatch(&gone)));
        if (round == 0) {
            Mouse(MSystemEvent::LeftDown, Inside(1), MKeyModifiers::Control);
        } else {
            // A plain click raises the window and keeps the selection.
            Mouse(MSystemEvent::LeftDown, Inside(1));
            EXPECT_EQ(tabs->GetSelectedIndex(), 0);
            EXPECT_EQ(tabs->GetTab(1)->popupWindow.get(), popup);
            // CloseIfAllowed does not give the content back at once; the pumped and delivered
            // events finish the close.
            popup->CloseIfAllowed();
            EXPECT_EQ(inner->GetParent(), tabs->GetTab(1)->popupContainer);
            Pump();
            Deliver();
        }
        // Whichever way the window was closed, the tab forgets it and the button is back in the
        // page; the window is deleted only by the Deliver that follows.
        EXPECT_EQ(tabs->GetTab(1)->popupWindow, nullptr);
        EXPECT_EQ(inner->GetParent(), page);
        Deliver();
        EXPECT_TRUE(gone);
    }
    // Neither popping out nor closing changes the selection or notifies.
    EXPECT_EQ(tabs->GetSelectedIndex(), 0);
    EXPECT_EQ(listener.notified, 0);
    // A window still open when the tab set goes is deleted with its tab.
    Mouse(MSystemEvent::LeftDown, Inside(1), MKeyModifiers::Control);
    ASSERT_NE(tabs->GetTab(1)->popupWindow, nullptr);
}

// A page whose hiding fails.
class ThrowingPage : public MContainer {
public:
    using MContainer::MContainer;
    // Throws from the Hidden event while fail is set, so the tab set meets a page that fails as it
    // is hidden.
    int32_t OnSystemEvent(const MSystemEvent& event) override
    {
        if (event.kind == MSystemEvent::Hidden && fail)
            throw MException(MString("Page"), MString("hiding failed"), 0);
        return MContainer::OnSystemEvent(event);
    }
    bool fail = false;
};

TEST_F(TabSetTest, AFailureWhileActualisingIsDroppedAndTheNextOneRuns)
{
    // Both pages occupy the same place, and only the selected tab's page is meant to be visible.
    auto* first = new ThrowingPage(window.get(), MString("first"));
    auto* second = new MContainer(window.get(), MString("second"));
    PlaceOverlayAt(first, MPoint(10, 100), MPoint(50, 50));
    PlaceOverlayAt(second, MPoint(10, 100), MPoint(50, 50));
    Show({30, 40});
    tabs->GetTab(0)->page = first;
    tabs->GetTab(1)->page = second;
    tabs->Actualise();
    ASSERT_TRUE(first->IsVisible());
    first->fail = true;
    // Selecting tab 1 hides the first page, which throws; the exception does not escape
    // SetSelected and the selection still moves.
    EXPECT_NO_THROW(tabs->SetSelected(1, true));
    EXPECT_EQ(tabs->GetSelectedIndex(), 1);
    first->fail = false;
    // With hiding working again, this Actualise must hide the first page and show the second; had
    // the failed pass left its depth raised, the call would do nothing.
    tabs->Actualise();
    EXPECT_FALSE(first->IsVisible());
    EXPECT_TRUE(second->IsVisible()) << "the depth came back down: the next actualise ran";
}

TEST_F(TabSetTest, XmlItemsBecomeCaptionOnlyTabs)
{
    MXMLItem element;
    ParseElement(
        element,
        R"(<tabset fitallbuttons="0"><items><item text="a" size="33"/><item text="b"/></items></tabset>)");
    // fitallbuttons="0" clears the fit flag. Each item becomes a tab with a caption and no page: a
    // size attribute sets its width, and an item without one still gets a positive width.
    tabs->LoadXmlAttributes(element);
    ASSERT_EQ(tabs->GetTabCount(), 2);
    EXPECT_FALSE(tabs->GetFlag(MTabSet::FlagFitAllButtons));
    EXPECT_EQ(tabs->GetTab(0)->width, 33);
    EXPECT_GT(tabs->GetTab(1)->width, 0);
    EXPECT_EQ(tabs->GetTab(1)->caption.GetText().ToUTF8(), "b");
    EXPECT_EQ(tabs->GetTab(1)->page, nullptr);
    MXMLItem bare;
    ParseElement(bare, "<tabset/>");
    RecordingTabSet other(window.get(), MString("other"));
    // Loading an element without items creates no tabs, but leaves an items sub-item in the
    // element.
    other.LoadXmlAttributes(bare);
    EXPECT_NE(bare.FindSubItem(MString("items")), nullptr);
    EXPECT_EQ(other.GetTabCount(), 0);
}

} // namespace
