/*
 * Tests the selector, a row or grid of items chosen with Left and Right or with a click. They
 * check clamping and the unclamped flag, a selection bound to an outside variable or to an
 * enumeration value, the cell layout in columns, saved state, and the two painted looks. A
 * NotifyCounter counts change notifications, which appear only after Deliver. Make must run first
 * in each test, since Key, CentreOf and the counter all use the selector it creates.
 */
#include "controls/editors/MSelector.h"

#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"
#include "tests/ui/control/ValueControlTestSupport.h"

#include <algorithm>

using namespace test;

namespace {

namespace pw = platform::window;

// A selector of 100 x 20 pixels (its client area as the style gives it) with the items asked for.
class MSelectorTest : public BasicControlTest {
protected:
    // The selector is shown and focused so key events reach it; the counter is attached last,
    // after the items are added.
    MSelector* Make(std::initializer_list<const char*> items, MValue* value = nullptr)
    {
        selector = Add<MSelector>(MPoint(20, 20), MPoint(100, 20), MString("selector"), value);
        for (const char* item : items)
            selector->AddItem(MContent(MString(item), 0x18));
        Show();
        selector->SetFocus();
        notes = std::make_unique<NotifyCounter>(selector);
        return selector;
    }
    // The handled flag comes from the key itself; Deliver runs afterwards so any notification the
    // key posted is counted.
    int32_t Key(int32_t key)
    {
        const int32_t handled = KeyDown(selector, key);
        Deliver();
        return handled;
    }
    // Integer midpoint of the item's cell, e.g. x from 0 to 33 gives 16.
    MPoint CentreOf(int32_t index) const
    {
        const MRect r = selector->GetItemRect(index);
        return MPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }

    MSelector* selector = nullptr;
    std::unique_ptr<NotifyCounter> notes;
};

TEST_F(MSelectorTest, WithoutItems)
{
    Make({});
    // With no items the content is 0 wide and 2 high, arrows are still reported handled, the index
    // stays 0 and nothing is posted.
    EXPECT_EQ(selector->GetContentSize(), MPoint(0, 2));
    EXPECT_EQ(Key(pw::VK_RIGHT), 1);
    EXPECT_EQ(Key(pw::VK_LEFT), 1);
    EXPECT_EQ(selector->GetSelectedIndex(), 0);
    EXPECT_EQ(notes->count, 0);
    EXPECT_TRUE(selector->GetItemRect(0).IsEmpty());
    EXPECT_EQ(selector->GetItemAt(5, 5), -1);
}

TEST_F(MSelectorTest, KeysAndClicksSelectWithinTheItems)
{
    Make({"a", "b", "c"});
    // Left on item 0 is handled but changes nothing, so no notification is posted.
    EXPECT_EQ(Key(pw::VK_LEFT), 1);
    EXPECT_EQ(notes->count, 0) << "Left on the first item posts nothing";
    Key(pw::VK_RIGHT);
    Key(pw::VK_RIGHT);
    EXPECT_EQ(selector->GetSelectedIndex(), 2);
    EXPECT_EQ(notes->count, 2);
    Key(pw::VK_RIGHT);
    EXPECT_EQ(notes->count, 2) << "Right on the last item posts nothing";
    // Only Left and Right move the selection; the vertical and Home/End keys leave it at 2.
    for (int32_t ignored : {pw::VK_UP, pw::VK_DOWN, pw::VK_HOME, pw::VK_END}) {
        SCOPED_TRACE(ignored);
        Key(ignored);
        EXPECT_EQ(selector->GetSelectedIndex(), 2) << "not the selector's key";
    }
    window->DispatchSystemEvent(
        MSystemEvent::Wheel(MSystemEvent::MouseWheel, selector->ControlToWindow(CentreOf(1)), 0, 120));
    Deliver();
    EXPECT_EQ(selector->GetSelectedIndex(), 2) << "nor the wheel";
    EXPECT_EQ(notes->count, 2);

    // A click selects item 0 and posts a third notification; the same click again posts nothing.
    Press(selector, CentreOf(0));
    Release(selector, CentreOf(0));
    Deliver();
    EXPECT_EQ(selector->GetSelectedIndex(), 0);
    EXPECT_EQ(notes->count, 3);
    Press(selector, CentreOf(0));
    Release(selector, CentreOf(0));
    Deliver();
    EXPECT_EQ(notes->count, 3) << "clicking the selected item posts nothing";
    MCursor* cursor = nullptr;
    // Hovering over an item shows the link cursor.
    EXPECT_EQ(selector->GetCursor(CentreOf(1), cursor), MStdCursor::Link);
}

TEST_F(MSelectorTest, ClampingUnlessUnclamped)
{
    const struct {
        bool unclamped;
        int32_t set;
        int32_t stored;
    } cases[] = {{false, 7, 4}, {false, -3, 0}, {true, 7, 7}, {true, -3, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.set) + (c.unclamped ? " unclamped" : ""));
        Make({"a", "b", "c", "d", "e"});
        selector->SetFlag(MSelector::FlagUnclamped, c.unclamped);
        selector->SetSelectedIndex(c.set, true);
        Deliver();
        EXPECT_EQ(selector->GetSelectedIndex(), c.stored);
        EXPECT_EQ(notes->count, 1);
        selector->SetSelectedIndex(c.stored, true);
        Deliver();
        EXPECT_EQ(notes->count, 1) << "the same index again changes nothing";
        // The counter is dropped before the selector it watches is deleted; each case then builds
        // a fresh selector.
        notes.reset();
        delete selector;
    }
}

TEST_F(MSelectorTest, SelectionBoundToAnOutsideVariable)
{
    Make({"a", "b", "c"});
    int32_t outside = 2;
    // Binding without notifying reads the outside 2 at once, and the Left key writes 1 back into
    // the variable.
    selector->SetSelectedIndex(MValueBinding<int32_t>(&outside), false);
    EXPECT_EQ(selector->GetSelectedIndex(), 2);
    Key(pw::VK_LEFT);
    EXPECT_EQ(outside, 1) << "a selection writes the bound variable";
}

TEST_F(MSelectorTest, FiveItemsInTwoColumnsMakeThreeRows)
{
    Make({"a", "b", "c", "d", "e"});
    selector->SetColumnCount(2);
    const MRect c = selector->GetClientRect();
    const int32_t w = c.GetWidth(), h = c.GetHeight();
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int32_t row = i / 2, column = i % 2;
        // Three rows share the height and two columns share the width; e.g. with w 100 and h 30,
        // item 3 (row 1, column 1) is (50, 10, 99, 19).
        EXPECT_EQ(selector->GetItemRect(i),
                  MRect(c.x1 + column * w / 2, c.y1 + row * h / 3, c.x1 + (column + 1) * w / 2 - 1,
                        c.y1 + (row + 1) * h / 3 - 1));
    }
    const MRect lastRight(c.x1 + w / 2, c.y1 + 2 * h / 3, c.x2, c.y2);
    // Five items leave the sixth cell, bottom right, empty; the bottom-left corner still maps to
    // item 4.
    EXPECT_EQ(selector->GetItemAt(lastRight.x1 + 1, lastRight.y1 + 1), -1)
        << "the last right cell stays empty";
    EXPECT_EQ(selector->GetItemAt(c.x1, c.y2), 4);

    // Equal cells make the content size divisible by the column and row counts.
    const MPoint size = selector->GetContentSize();
    EXPECT_EQ(size.x % 2, 0);
    EXPECT_EQ(size.y % 3, 0) << "three rows of equal height";
}

TEST_F(MSelectorTest, ItemsFromAnEnumerationWhichEachSelectionWrites)
{
    const ListOfTexts fruit({"apple", "pear", "plum"});
    // The enumeration value supplies the items and the first selection (1); each selection writes
    // both the value's index and its text.
    MValue* value = fruit.Make(1);
    Make({}, value);
    ASSERT_EQ(selector->GetItemCount(), 3);
    EXPECT_EQ(selector->GetSelectedIndex(), 1);
    Key(pw::VK_RIGHT);
    EXPECT_EQ(value->GetIndex(), 2);
    EXPECT_EQ(value->GetText().ToUTF8(), "plum");

    const ListOfTexts two({"on", "off"});
    // Setting another value replaces all items and takes that value's index.
    selector->SetValue(two.Make(1), true);
    EXPECT_EQ(selector->GetItemCount(), 2) << "the items are replaced";
    EXPECT_EQ(selector->GetSelectedIndex(), 1);
    delete value;
}

TEST_F(MSelectorTest, SavedState)
{
    Make({"a", "b", "c"});
    selector->SetSelectedIndex(1, false);
    MXMLItem saved(MString("state"));
    EXPECT_TRUE(selector->SaveState(saved));
    // The index is saved as the "selected" attribute.
    EXPECT_EQ(saved.GetAttribute(MString("selected"), 0), 1);

    MXMLItem beyond(MString("state"));
    beyond.SetAttribute(MString("selected"), 9);
    // A saved index of 9 is clamped to the last item, 2, and loading posts no notification.
    selector->LoadState(beyond);
    EXPECT_EQ(selector->GetSelectedIndex(), 2) << "beyond the items: the last";
    EXPECT_EQ(notes->count, 0);

    // Without "selected" the value loads its own state.
    const ListOfTexts fruit({"apple", "pear", "plum"});
    MValue* value = fruit.Make(0);
    selector->SetValue(value, true);
    MXMLItem own(MString("state"));
    value->SetIndex(2);
    value->SaveAttribute(own);
    value->SetIndex(0);
    // The state has no "selected" attribute, so the value restores index 2 and the selection
    // follows it.
    selector->LoadState(own);
    EXPECT_EQ(value->GetIndex(), 2);
    EXPECT_EQ(selector->GetSelectedIndex(), 2) << "the selection follows the value";
}

TEST_F(MSelectorTest, PaintsButtonLookAndPlainLook)
{
    Make({"a", "b", "c"});
    selector->SetSelectedIndex(1, false);
    // Moving the mouse over item 2 makes it the hovered item, so both looks can be checked for a
    // hover fill.
    Move(selector, CentreOf(2));
    ASSERT_EQ(selector->GetHoveredIndex(), 2);
    const MColor s = selector->GetShapeColor();
    // Prefix match: rfind with position 0 only finds start at the beginning of a log line.
    const auto has = [](const std::vector<std::string>& log, const std::string& start) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    // Builds the log line expected for a fill of rectangle r in the shape colour, scaled to the
    // given alpha.
    const auto fill = [&](MRect r, uint8_t alpha) {
        return "FillRectangle " + Text(r) + " " + s.WithScaledAlpha(alpha).ToString().ToUTF8();
    };

    std::vector<std::string> log = PaintRecorded(selector);
    EXPECT_TRUE(has(log, fill(selector->GetClientRect(), 15))) << "the focus background";
    const MRect r = selector->GetItemRect(1);
    // In button look the selected item's upper half, from r.y1 to m, gets a gradient from the
    // shape colour at alpha 180 to that colour shifted for contrast.
    const int32_t m = (r.y1 + r.y2) / 2;
    MColor middle = s.WithScaledAlpha(180);
    middle.ShiftBrightnessToContrast(40);
    EXPECT_TRUE(has(log,
                    "FillRectangleGradient " + Text(MRect(r.x1, r.y1, r.x2, m)) + " "
                        + s.WithScaledAlpha(180).ToString().ToUTF8() + " " + middle.ToString().ToUTF8()))
        << "the pressed look of the selected item";
    EXPECT_FALSE(has(log, fill(selector->GetItemRect(2), 30))) << "no hover fill in button look";
    EXPECT_FALSE(selector->GetFlag(MControl::FlagPaintState));
    // Each of the three items is drawn with one text call.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.rfind("AlignedTextOut", 0) == 0; }),
              3);

    // In plain look the selected item is filled at alpha 90 and the hovered one at 30, with no
    // gradient.
    selector->SetFlag(MSelector::FlagButtonLook, false);
    log = PaintRecorded(selector);
    EXPECT_TRUE(has(log, fill(selector->GetItemRect(1), 90))) << "selected";
    EXPECT_TRUE(has(log, fill(selector->GetItemRect(2), 30))) << "hovered";
    EXPECT_FALSE(has(log, fill(selector->GetItemRect(0), 30)));
    EXPECT_FALSE(has(log, "FillRectangleGradient"));

    // Moving the focus to another selector removes the background fill, unless FlagAlwaysFilled is
    // set.
    Add<MSelector>(MPoint(20, 60), MPoint(100, 20), MString("other"))->SetFocus();
    EXPECT_FALSE(has(PaintRecorded(selector), fill(selector->GetClientRect(), 15)))
        << "no background without the focus";
    selector->SetFlag(MSelector::FlagAlwaysFilled, true);
    EXPECT_TRUE(has(PaintRecorded(selector), fill(selector->GetClientRect(), 15))) << "unless always filled";
}

} // namespace
