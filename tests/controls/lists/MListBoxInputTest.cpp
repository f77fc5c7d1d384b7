/*
 * Drives a list box through key, wheel and mouse events, then checks the current row, the
 * selection, the check states, the row order and the posted notifications. The fixture adds a
 * ten-row list builder and two readers that turn a list into comparable values: its selected
 * indices, and a string with one character per row. Each test builds its list and sends events
 * through the Key, Wheel and Mouse helpers, where a return of 1 means the list consumed the event.
 * ListCounter is read only after Deliver, because notifications are posted rather than sent at
 * once.
 */
#include "tests/controls/lists/ListBoxTestSupport.h"

using namespace test;

namespace {

constexpr uint8_t Ctrl = MKeyModifiers::Control, Shift = MKeyModifiers::Shift;

class ListBoxInputTest : public ListBoxTest {
protected:
    // Ten rows of 20 pixels, three of them on screen.
    SizedList* MakeTen(int32_t columns = 1)
    {
        SizedList* list = MakeList(MPoint(300, 60), 20);
        // The column count is set before the rows are added. In the three-column cases a vertical
        // key moves by three rows and a horizontal one by one row.
        list->SetColumnCount(columns);
        FillFixed(list, 10);
        return list;
    }
    // Indices come out in ascending order, so a test can compare them with a literal vector; an
    // empty vector means nothing is selected.
    static std::vector<int32_t> Selected(SizedList* list)
    {
        std::vector<int32_t> rows;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            if (list->IsItemSelected(i))
                rows.push_back(i);
        return rows;
    }
    // Uses the last character of each row's text, so a reorder shows as a permuted string, e.g.
    // "02314" once rows 2 and 3 have moved up one place.
    static std::string Order(SizedList* list)
    {
        std::string order;
        for (int32_t i = 0; i < list->GetItemCount(); ++i)
            order += list->GetItem(i)->text.ToUTF8().back();
        return order;
    }
};

TEST_F(ListBoxInputTest, NavigationKeysMoveTheCurrentRowAndAreConsumed)
{
    struct Case {
        int32_t columns, from, key, to;
    };
    // Each case is the column count, the starting row, the key and the expected row. In one
    // column, key 40 goes from 0 to 1 and stays on the last row; Page Down from 0 lands on 3, one
    // page of three visible rows; 33 goes from 5 to 2, 35 goes to 9 and 36 to 0. In three columns,
    // Down from 4 gives 7 and Up gives 1. Down from 8 would reach 11, past the last row, so the
    // row stays at 8.
    const Case cases[] = {
        {1, 0, 40, 1}, {1, 1, 38, 0}, {1, 0, 38, 0}, // Up on the first row does nothing
        {1, 9, 40, 9}, {1, 0, 34, 3}, {1, 8, 34, 8}, // Page Down past the end does nothing
        {1, 5, 33, 2}, {1, 4, 35, 9}, {1, 4, 36, 0},
        {1, 4, 37, 4}, {1, 4, 39, 4}, // Left and Right in one column
        {3, 4, 39, 5}, {3, 4, 37, 3}, {3, 4, 40, 7},
        {3, 4, 38, 1}, {3, 8, 40, 8},
    };
    for (const Case& c : cases) {
        // A fresh list per case keeps the scroll position and selection of one case out of the
        // next.
        SizedList* list = MakeTen(c.columns);
        list->SelectItem(c.from, false);
        EXPECT_EQ(Key(list, c.key), 1) << c.key;
        EXPECT_EQ(list->GetSelectedIndex(), c.to) << c.columns << ": " << c.from << " key " << c.key;
        // The matching key-up must be consumed too.
        EXPECT_EQ(Key(list, c.key, 0, MSystemEvent::KeyUp), 1);
    }
}

TEST_F(ListBoxInputTest, LeftAndRightWithVariableHeightsGoToTheNeighbouringColumn)
{
    // With 40-pixel rows in a 100-pixel list, a column cannot show three whole rows. This is why
    // selecting row 4 scrolls.
    SizedList* list = MakeList(MPoint(200, 100), 0);
    list->SetColumnCount(2);
    Fill(list, {40, 40, 40, 40, 40});
    // Selecting the partly shown row 4 scrolls by one row: 1 and 2 in the first column, 3 and 4 in the
    // second.
    const std::pair<int32_t, int32_t> steps[]
        = {{39, 2}, {39, 4}, {37, 2}, {37, 1}, {37, 1}, {39, 3}, {39, 4}};
    // The steps share one list, so each starts where the previous one ended. Left on row 1 leaves
    // it at 1, because the first column has nothing to its left.
    for (auto [key, to] : steps) {
        Key(list, key);
        EXPECT_EQ(list->GetSelectedIndex(), to) << key;
    }
    // One row stays scrolled off the top: going back with Left did not scroll row 0 into view
    // again.
    EXPECT_EQ(list->GetFirstVisible(), 1);
}

TEST_F(ListBoxInputTest, EnterActivatesTogglesOrSelectsByTheListsConfiguration)
{
    // Single selection without check boxes and without a handler: the control base gets the key.
    SizedList* list = MakeTen();
    EXPECT_EQ(Key(list, 13), 0);
    EXPECT_EQ(Key(list, 13, 0, MSystemEvent::KeyUp), 0);
    {
        ListCounter counter(list);
        // With a handler attached, Enter and its key-up are both consumed. The activation is
        // counted only after Deliver.
        EXPECT_EQ(Key(list, 13), 1);
        EXPECT_EQ(Key(list, 13, 0, MSystemEvent::KeyUp), 1);
        Deliver();
        EXPECT_EQ(counter.activated, 1);
    }
    // A check box: Enter toggles it, grayed becomes unchecked; Space does nothing.
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    // Starting from 2, two presses of Enter give 0 and then 1. Space returns 0 and leaves the 1 in
    // place.
    list->GetItem(0)->SetCheckState(2);
    EXPECT_EQ(Key(list, 13), 1);
    EXPECT_EQ(list->GetItemCheckState(0), 0);
    EXPECT_EQ(Key(list, 13), 1);
    EXPECT_EQ(list->GetItemCheckState(0), 1);
    EXPECT_EQ(Key(list, 32), 0);
    EXPECT_EQ(list->GetItemCheckState(0), 1);
    EXPECT_EQ(Key(list, 13, 0, MSystemEvent::KeyUp), 1);
    // Multi-selection: Enter toggles the current row's selection and notifies.
    list->SetFlag(SizedList::FlagMultiSelect, true);
    ListCounter counter(list);
    // With multi-selection on, Enter acts on the selection instead of the check. Row 0 is
    // deselected while its check stays 1, even though item checks are still on.
    list->SetItemSelected(0, true, false);
    EXPECT_EQ(Key(list, 13), 1);
    EXPECT_FALSE(list->IsItemSelected(0));
    EXPECT_EQ(list->GetItemCheckState(0), 1);
    Deliver();
    EXPECT_EQ(counter.selection, 1);
}

TEST_F(ListBoxInputTest, CtrlASelectsAllOnlyInAMultiSelection)
{
    SizedList* list = MakeTen();
    // In a single-selection list, Ctrl+A is passed on and selects nothing.
    EXPECT_EQ(Key(list, 65, Ctrl), 0);
    EXPECT_EQ(list->GetFirstSelectedIndex(), -1);
    list->SetFlag(SizedList::FlagMultiSelect, true);
    // Without Ctrl the same key is passed on as well.
    EXPECT_EQ(Key(list, 65), 0);
    EXPECT_EQ(Key(list, 65, Ctrl), 1);
    EXPECT_EQ(Selected(list).size(), 10u);
}

TEST_F(ListBoxInputTest, TheWheelScrollsTheBarOrMovesTheSelection)
{
    SizedList* list = MakeTen();
    list->SetFlag(SizedList::FlagSelectOnMove, true);
    // With select-on-move set, the wheel is consumed but neither scrolls the view nor moves the
    // current row.
    EXPECT_EQ(Wheel(list, -120), 1);
    Deliver();
    EXPECT_EQ(list->GetFirstVisible(), 0);
    EXPECT_EQ(list->GetSelectedIndex(), 0);

    list->SetFlag(SizedList::FlagSelectOnMove, false);
    EXPECT_EQ(Wheel(list, -120), 1); // towards the user: the bar moves down
    Deliver();
    EXPECT_GT(list->GetFirstVisible(), 0);
    // The list's first visible row follows the scroll bar's position.
    EXPECT_EQ(list->GetFirstVisible(), list->GetScrollBar()->GetPosition());
    EXPECT_EQ(list->GetSelectedIndex(), 0);

    // With the bar hidden, the wheel moves the current row by one per 120 units: +240 from row 5
    // gives 3, then -120 gives 4.
    list->GetScrollBar()->SetVisible(false);
    list->SelectItem(5, false);
    EXPECT_EQ(Wheel(list, 240), 1); // two notches away from the user: two rows up
    EXPECT_EQ(list->GetSelectedIndex(), 3);
    EXPECT_EQ(Wheel(list, -120), 1);
    EXPECT_EQ(list->GetSelectedIndex(), 4);
}

TEST_F(ListBoxInputTest, PressesToggleCheckBoxesAndSkipDisabledRowsOnlyWithTheFlag)
{
    style->metrics[9] = 8;
    SizedList* list = MakeTen();
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    // Presses go to the top-left corner of row 1's box, and that corner counts as inside the box.
    const MRect box = list->GetCheckBoxRect(1);
    EXPECT_EQ(Mouse(list, MSystemEvent::LeftDown, MPoint(box.x1, box.y1)), 1);
    EXPECT_EQ(list->GetItemCheckState(1), 1);
    EXPECT_EQ(list->GetSelectedIndex(), 0); // the press went to the box only
    MCursor* cursor = nullptr;
    // The cursor over an enabled box is Link and becomes No once the row is disabled. A press on
    // the disabled box is still consumed.
    EXPECT_EQ(list->GetCursor(MPoint(box.x1, box.y1), cursor), MStdCursor::Link);
    list->GetItem(1)->SetEnabled(false);
    EXPECT_EQ(list->GetCursor(MPoint(box.x1, box.y1), cursor), MStdCursor::No);
    EXPECT_EQ(Mouse(list, MSystemEvent::LeftDown, MPoint(box.x1, box.y1)), 1);
    EXPECT_EQ(list->GetItemCheckState(1), 1); // a disabled row keeps its check

    list->SetFlag(SizedList::FlagSkipDisabled, true);
    // With the flag, a press on the disabled row 1 does not make it current; without the flag, the
    // same press does.
    Mouse(list, MSystemEvent::LeftDown, Inside(list, 1));
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    list->SetFlag(SizedList::FlagSkipDisabled, false);
    Mouse(list, MSystemEvent::LeftDown, Inside(list, 1));
    EXPECT_EQ(list->GetSelectedIndex(), 1);
    // A press outside the client is consumed without effect.
    EXPECT_EQ(Mouse(list, MSystemEvent::LeftDown, MPoint(list->GetClientRect().x2 + 3, 5)), 1);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
}

TEST_F(ListBoxInputTest, CtrlAndShiftExtendAMultiSelection)
{
    // A 200-pixel height shows all ten rows, so every Inside point is on screen.
    SizedList* list = MakeList(MPoint(300, 200), 20);
    list->SetFlag(SizedList::FlagMultiSelect, true);
    FillFixed(list, 10);
    ListCounter counter(list);
    struct Step {
        int32_t row;
        uint8_t modifiers;
        std::vector<int32_t> selected;
        int32_t current;
    };
    // Each step is the clicked row, the modifiers, the expected selection and the current row. A
    // plain click keeps only 2, Ctrl adds 4, and Shift selects 4 to 6 while dropping 2. Ctrl on
    // the selected row 5 removes it but makes it current. Ctrl+Shift then adds the range up to 8
    // and keeps 4 and 6.
    const Step steps[] = {
        {2, 0, {2}, 2},           {4, Ctrl, {2, 4}, 4},
        {6, Shift, {4, 5, 6}, 6}, // from the anchor, the rest cleared
        {5, Ctrl, {4, 6}, 5},     {8, Ctrl | Shift, {4, 5, 6, 7, 8}, 8},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Mouse(list, MSystemEvent::LeftDown, Inside(list, s.row), s.modifiers), 1);
        Mouse(list, MSystemEvent::LeftUp, Inside(list, s.row), s.modifiers);
        EXPECT_EQ(Selected(list), s.selected) << s.row;
        EXPECT_EQ(list->GetSelectedIndex(), s.current) << s.row;
    }
    Deliver();
    // Each of the five clicks posted one selection notification.
    EXPECT_EQ(counter.selection, 5);

    // A check box click on a selected row sets every selected, enabled row.
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    list->GetItem(5)->SetEnabled(false);
    list->GetItem(7)->SetHasCheckBox(false);
    // Row 6 is selected, so toggling it reaches rows 4 to 8. Rows 4, 6 and 8 become 1, and so does
    // row 7 although it has no box. Row 5 stays 0 because it is disabled.
    list->ToggleCheck(6);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(list->GetItemCheckState(i), i == 4 || i == 6 || i == 7 || i == 8 ? 1 : 0) << i;
}

TEST_F(ListBoxInputTest, DraggingSelectedRowsMovesThemInOrder)
{
    SizedList* list = MakeList(MPoint(300, 200), 20);
    list->SetFlag(SizedList::FlagMultiSelect, true);
    list->SetFlag(SizedList::FlagItemMovable, true);
    FillFixed(list, 5);
    // Rows 2 and 3 form the selection and row 2 is current, so the drag carries both rows.
    list->SetAllSelected(false, false);
    list->SetItemSelected(2, true, false);
    list->SetItemSelected(3, true, false);
    list->SelectItem(2, false);
    ListCounter counter(list);

    Mouse(list, MSystemEvent::LeftDown, Inside(list, 2));
    // Each one-row move shifts the selected block one place: first "02314", then "23014" at the
    // top.
    Mouse(list, MSystemEvent::MouseMove, Inside(list, 1));
    EXPECT_EQ(Order(list), "02314");
    Mouse(list, MSystemEvent::MouseMove, Inside(list, 0));
    EXPECT_EQ(Order(list), "23014");
    // The current row and the selection follow the moved rows to indices 0 and 1.
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(Selected(list), (std::vector<int32_t> {0, 1}));
    Deliver();
    // Two reorders posted two move notifications; the drag end is posted only on release.
    EXPECT_EQ(counter.moved, 2);
    EXPECT_EQ(counter.dragEnded, 0);
    Mouse(list, MSystemEvent::LeftUp, Inside(list, 0));
    Mouse(list, MSystemEvent::MouseMove, Inside(list, 4)); // released: no more dragging
    Deliver();
    EXPECT_EQ(counter.dragEnded, 1);
    EXPECT_EQ(Order(list), "23014");

    // A single-selection list moves its current row.
    list->SetFlag(SizedList::FlagMultiSelect, false);
    // Rows 0 and 1 are still marked selected, yet only the current row, the one ending in "2",
    // moves. It goes to the end, which gives "30142".
    Mouse(list, MSystemEvent::LeftDown, Inside(list, 0));
    Mouse(list, MSystemEvent::MouseMove, Inside(list, 4));
    EXPECT_EQ(Order(list), "30142");
    EXPECT_EQ(list->GetSelectedIndex(), 4);
}

TEST_F(ListBoxInputTest, SelectOnMoveFollowsThePointer)
{
    SizedList* list = MakeTen();
    list->SetFlag(SizedList::FlagSelectOnMove, true);
    ListCounter counter(list);
    // Pointer movement with no button pressed makes row 2 current and posts one selection
    // notification.
    Mouse(list, MSystemEvent::MouseMove, Inside(list, 2));
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    Deliver();
    EXPECT_EQ(counter.selection, 1);
}

TEST_F(ListBoxInputTest, HelpListsTheInputRowsOfTheConfiguration)
{
    SizedList* list = MakeTen();
    // Returns the control name followed by the first 30 characters of each input row, which limits
    // the comparisons to the start of each row.
    const auto rows = [&] {
        MXMLItem doc(MString("doc"));
        list->GenerateDoc(doc);
        std::vector<std::string> texts {doc.GetAttribute(MString("controlname")).ToUTF8()};
        for (int32_t i = 0; i < doc.GetChildCount(); ++i)
            if (doc.GetChild(i)->GetName() == MString("controlitem"))
                texts.push_back(doc.GetChild(i)->GetText().ToUTF8().substr(0, 30));
        return texts;
    };
    EXPECT_TRUE(list->HasUsageHelp());
    // The default configuration lists five input rows after the name.
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_EQ(rows()[0], "Listbox");
    list->SetFlag(SizedList::FlagMultiSelect, true);
    list->SetFlag(SizedList::FlagItemMovable, true);
    // Multi-selection and movable rows add three input rows, nine entries in all. The drag row
    // comes third and the Shift click last.
    const std::vector<std::string> all = rows();
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all[0], "Multi-selection listbox");
    EXPECT_EQ(all[2], "<control>Left mouse button dra");
    EXPECT_EQ(all[8], "<control>Click with Shift</con");
}

} // namespace
