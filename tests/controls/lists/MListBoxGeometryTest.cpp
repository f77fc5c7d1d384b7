/*
 * Checks the list box's geometry on SizedList rows in a window whose client area has an exact
 * size. It covers visible row counts, clamping of the first visible row, and hit testing and row
 * rectangles with fixed and measured heights over one or more columns. Further tests cover how
 * Actualise keeps the current row in range, how Paint hands each visible row to the style clipped
 * to its rectangle, when notifications are posted, and how the row height follows the font and
 * scaling. Resize changes the client size after creation, and Offset moves client-relative
 * rectangles into the coordinates GetItemRect returns.
 */
#include "tests/controls/lists/ListBoxTestSupport.h"

#include "tests/support/graphics/RecordingDrawer.h"

#include "ui/style/MDrawerUsingStyle.h"

using namespace test;

namespace {

class ListBoxGeometryTest : public ListBoxTest {
protected:
    // Grows the control by the difference between the wanted and the current client size, so the
    // scroll bar keeps its strip outside the client.
    void Resize(MControl* list, MPoint client)
    {
        const MRect got = list->GetClientRect();
        list->SetSize(list->GetSize() + client - got.GetSize());
        window->Relayout();
        Pump();
    }
    // Adds the client's top left corner: for a client at (x, y), MRect(100, 20, 199, 39) becomes
    // (x + 100, y + 20, x + 199, y + 39).
    static MRect Offset(SizedList* list, MRect r)
    {
        const MRect c = list->GetClientRect();
        return MRect(c.x1 + r.x1, c.y1 + r.y1, c.x1 + r.x2, c.y1 + r.y2);
    }
};

TEST_F(ListBoxGeometryTest, FixedHeightsCountRowsAndColumnsAndClampTheFirstVisibleRow)
{
    struct Case {
        int32_t clientHeight, columns, scrollTo;
        int32_t fully, partially, first, maximum;
    };
    // With 20-pixel rows in 40 pixels, 3 columns show 2 lines of 3, so 6 rows, and scrolling to 7
    // lands on 6, the start of its line. With one column 2 rows fit, so the last page starts at 8
    // and a request for 9 or 20 is clamped to 8.
    const Case cases[] = {
        {40, 3, 7, 6, 6, 6, 12}, // 10 rows in 3 columns, 2 lines of them
        {50, 3, 7, 6, 9, 6, 12}, // a height that is not a multiple: one more line partly shown
        {40, 1, 7, 2, 2, 7, 9},  {40, 1, 9, 2, 2, 8, 9}, // the last page ends on the last row
        {50, 1, 20, 2, 3, 8, 9},
    };
    for (const Case& c : cases) {
        SizedList* list = MakeList(MPoint(300, c.clientHeight), 20);
        list->SetColumnCount(c.columns);
        FillFixed(list, 10);
        list->SetFirstVisible(c.scrollTo);
        const std::string at = std::to_string(c.clientHeight) + "/" + std::to_string(c.columns);
        EXPECT_EQ(list->GetItemHeight(), 20) << at;
        EXPECT_EQ(list->GetFullyVisibleCount(), c.fully) << at;
        EXPECT_EQ(list->GetPartiallyVisibleCount(), c.partially) << at;
        EXPECT_EQ(list->GetFirstVisible(), c.first) << at;
        EXPECT_EQ(list->GetScrollBar()->GetMaximum(), c.maximum) << at;
        EXPECT_EQ(list->GetScrollBar()->GetPageSize(), c.fully) << at;
        EXPECT_EQ(list->GetScrollBar()->GetPosition(), c.first) << at;
        EXPECT_EQ(list->GetColumnWidth(), 300 / c.columns) << at;
    }
}

TEST_F(ListBoxGeometryTest, FixedHeightsHitTestAndPlaceRowsArithmetically)
{
    SizedList* list = MakeList(MPoint(300, 40), 20);
    list->SetColumnCount(3);
    FillFixed(list, 10);
    const MRect c = list->GetClientRect();
    EXPECT_EQ(list->ItemAt(c.x1 + 150, c.y1 + 25), 4);
    EXPECT_EQ(list->ItemAt(c.x1 + 299, c.y1 + 5), 2);
    EXPECT_EQ(list->ItemAt(c.x1 + 150, c.y1 + 100000), 9); // far below: the last row, never -1
    EXPECT_EQ(list->ItemAt(c.x1 - 50, c.y1 - 5), 0);
    EXPECT_EQ(list->GetItemRect(4), Offset(list, MRect(100, 20, 199, 39)));
    EXPECT_TRUE(list->GetItemRect(6).IsEmpty()); // off screen
    list->SetFirstVisible(4);
    // Scrolling to 4 rounds down to 3, the first row of its line, which moves row 4 to the top
    // line.
    EXPECT_EQ(list->GetFirstVisible(), 3);
    EXPECT_EQ(list->GetItemRect(4), Offset(list, MRect(100, 0, 199, 19)));
    EXPECT_TRUE(list->GetItemRect(2).IsEmpty());

    // The check box: one margin from the left, centred by halves that truncate.
    style->metrics[9] = 7;
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    // For row 4 at y 0 to 19 with a box of 7, x runs from 100 + 4 to 110 and y from 20 / 2 - 7 / 2
    // = 7 to 13. The column width of 15 is margin, box and margin.
    EXPECT_EQ(list->GetCheckBoxRect(4), Offset(list, MRect(104, 7, 110, 13)));
    EXPECT_TRUE(list->GetCheckBoxRect(0).IsEmpty());
    EXPECT_EQ(list->GetCheckBoxColumnWidth(), 15);
}

TEST_F(ListBoxGeometryTest, VariableHeightsScrollBackWhenEverythingFits)
{
    SizedList* list = MakeList(MPoint(200, 60), 0);
    Fill(list, {20, 20, 20, 20, 20, 20});
    // In 60 pixels three 20-pixel rows fit, so rows 3 to 5 form the last page and 3 is kept.
    list->SetFirstVisible(3);
    EXPECT_EQ(list->GetFirstVisible(), 3);
    EXPECT_EQ(list->GetFullyVisibleCount(), 3);

    Resize(list, MPoint(200, 100)); // two more rows fit above
    EXPECT_EQ(list->GetFirstVisible(), 1);
    EXPECT_EQ(list->GetFullyVisibleCount(), 5);
    EXPECT_EQ(list->GetPartiallyVisibleCount(), 5);

    Resize(list, MPoint(200, 130));
    EXPECT_EQ(list->GetFirstVisible(), 0);
    EXPECT_EQ(list->GetFullyVisibleCount(), 6);
    EXPECT_EQ(list->GetPartiallyVisibleCount(), 6);
    EXPECT_FALSE(list->GetScrollBar()->IsEnabled());
}

TEST_F(ListBoxGeometryTest, VariableHeightsFillColumnsAndHitTestAroundTheClient)
{
    SizedList* list = MakeList(MPoint(200, 100), 0);
    list->SetColumnCount(2);
    // Each column is 100 pixels wide. Rows 0 and 1 fill 80 of its 100 pixels, and row 2 would end
    // at 119, so it starts column 1, where row 4 runs from 80 to 119 and is only partly shown.
    Fill(list, {40, 40, 40, 40, 40});
    EXPECT_EQ(list->GetFullyVisibleCount(), 4);
    EXPECT_EQ(list->GetPartiallyVisibleCount(), 5);
    EXPECT_EQ(list->GetItemRect(1), Offset(list, MRect(0, 40, 99, 79)));
    EXPECT_EQ(list->GetItemRect(2), Offset(list, MRect(100, 0, 199, 39))); // did not fit below row 1
    EXPECT_EQ(list->GetItemRect(4), Offset(list, MRect(100, 80, 199, 119))); // partly shown
    const MRect c = list->GetClientRect();
    struct Case {
        int32_t x, y, row;
    };
    const Case cases[] = {
        {10, -30, 0}, // above the client
        {10, 500, 4}, // far below: clamped to the last row
        {10, 10, 0},  {10, 50, 1},
        {10, 90, 2}, // below the rows of the first column: the row that starts the next one
        {150, 10, 2}, {150, 50, 3},
        {150, 90, 4}, // on a row that reaches below the bottom: the row after it, clamped
    };
    for (const Case& k : cases)
        EXPECT_EQ(list->ItemAt(c.x1 + k.x, c.y1 + k.y), k.row) << k.x << "," << k.y;
}

TEST_F(ListBoxGeometryTest, EnsureVisibleMovesForwardOverRowsOfDifferentHeights)
{
    SizedList* list = MakeList(MPoint(200, 100), 0);
    // Rows 0 to 2 take 10 + 60 + 30 = 100 pixels, so exactly three rows fit fully.
    Fill(list, {10, 60, 30, 50, 20, 70, 10});
    EXPECT_EQ(list->GetFullyVisibleCount(), 3);
    // The first visible row moves forward until row 5 fits: rows 4 and 5 take 20 + 70 = 90 pixels,
    // while adding row 3 would need 140.
    list->EnsureVisible(5);
    EXPECT_EQ(list->GetFirstVisible(), 4);
    EXPECT_EQ(list->GetItemRect(5), Offset(list, MRect(0, 20, 199, 89)));
    list->EnsureVisible(4); // already wholly shown
    EXPECT_EQ(list->GetFirstVisible(), 4);
    list->EnsureVisible(-3);
    EXPECT_EQ(list->GetFirstVisible(), 0);
}

TEST_F(ListBoxGeometryTest, ActualiseKeepsTheCurrentRowInRange)
{
    SizedList* list = MakeList(MPoint(200, 100), 20);
    // No rows at all.
    list->EnsureItemList();
    list->Actualise();
    EXPECT_EQ(list->GetSelectedIndex(), 0);
    EXPECT_EQ(list->GetFullyVisibleCount(), 0);
    EXPECT_EQ(list->GetPartiallyVisibleCount(), 0);
    MScrollBar* bar = list->GetScrollBar();
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_EQ(bar->GetMinimum(), 0);
    EXPECT_EQ(bar->GetMaximum(), 0);
    EXPECT_EQ(bar->GetPageSize(), 1);
    EXPECT_EQ(list->ItemAt(5, 5), -1);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);

    // Removing the current last row.
    FillFixed(list, 5);
    list->SelectItem(4, false);
    // Removing the current last row moves the current row to the new last row.
    list->RemoveItemAt(4);
    EXPECT_EQ(list->GetSelectedIndex(), 3);
    list->RemoveItemAt(7); // not a row: nothing
    EXPECT_EQ(list->GetItemCount(), 4);

    // Skipping disabled rows.
    list->SetFlag(SizedList::FlagSkipDisabled, true);
    list->SelectItem(0, false);
    list->GetItem(0)->SetEnabled(false);
    list->GetItem(1)->SetEnabled(false);
    list->Actualise();
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    list->GetItem(2)->SetEnabled(false);
    list->GetItem(3)->SetEnabled(false);
    list->Actualise();
    EXPECT_EQ(list->GetSelectedIndex(), 3); // all disabled from the current on: the last row
}

TEST_F(ListBoxGeometryTest, MultiSelectionSelectsTheCurrentRowWhenNothingIsSelected)
{
    SizedList* list = MakeList(MPoint(200, 100), 20);
    ListCounter counter(list);
    // Clearing every selection leaves none selected. Actualise then selects the current row again
    // without posting a selection change, so the counter stays 0.
    list->SetFlag(SizedList::FlagMultiSelect, true);
    FillFixed(list, 3);
    list->SelectItem(1, false);
    list->SetAllSelected(false, false);
    list->Actualise();
    EXPECT_EQ(list->GetFirstSelectedIndex(), 1);
    EXPECT_FALSE(list->IsItemSelected(0));
    Deliver();
    EXPECT_EQ(counter.selection, 0);
}

TEST_F(ListBoxGeometryTest, PaintsVisibleRowsThroughTheStyleEachClippedToItsRectangle)
{
    // Four 20-pixel rows in 50 pixels: rows 0 and 1 are fully shown, row 2 is partly shown and row
    // 3 is not painted.
    SizedList* list = MakeList(MPoint(200, 50), 20);
    style->metrics[9] = 8;
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    FillFixed(list, 4);
    // Row 0 has no check box, so only its selection is painted, while rows 1 and 2 get both calls.
    list->GetItem(0)->SetHasCheckBox(false);
    list->GetItem(1)->SetEnabled(false);
    list->GetItem(2)->SetCheckState(1);
    style->log.clear();

    RecordingDrawer recording(list->GetWidth(), list->GetHeight());
    MDrawerUsingStyle<MDrawer> drawer(list, style);
    drawer.SetInner(&recording);
    const MRect clip(0, 0, list->GetWidth() - 1, list->GetHeight() - 1);
    drawer.SetClipRect(clip);
    drawer.SetDrawState(MDrawState(0x0C));
    list->Paint(drawer);
    // Paint leaves the drawer's state byte and clip rectangle as they were set before the call.
    EXPECT_EQ(drawer.GetDrawState().GetByte(), 0x0C);
    EXPECT_EQ(drawer.GetClipRect(), clip);

    const MRect c = list->GetClientRect();
    const auto rect = [&](int32_t top, int32_t bottom) {
        return std::to_string(c.x1) + "," + std::to_string(c.y1 + top) + "," + std::to_string(c.x2) + ","
            + std::to_string(c.y1 + bottom);
    };
    // With a box size of 8 the box runs from x + 4 to x + 11, and from top + 20 / 2 - 8 / 2 = top
    // + 6 to top + 13.
    const auto box = [&](int32_t top) {
        return std::to_string(c.x1 + 4) + "," + std::to_string(c.y1 + top + 6) + ","
            + std::to_string(c.x1 + 11) + "," + std::to_string(c.y1 + top + 13);
    };
    const int enabled = list->GetDrawState().GetByte();
    ASSERT_TRUE(enabled & 1);
    const std::vector<std::string> want = {
        // The current row of a single-selection list is painted selected (0x04 | 0x08).
        "PaintItemSelection 12 1 " + rect(0, 19) + " clip " + rect(0, 19) + " state "
            + std::to_string(enabled) + " list",
        // A disabled row: the enabled bit is cleared.
        "PaintItemSelection 32 0 " + rect(20, 39) + " clip " + rect(20, 39) + " state "
            + std::to_string(enabled & ~1) + " list",
        "PaintItemCheckBox 32 " + box(20) + " state " + std::to_string(enabled & ~1) + " list",
        // The partly shown row is clipped to the client.
        "PaintItemSelection 37 0 " + rect(40, 59) + " clip " + rect(40, 49) + " state "
            + std::to_string(enabled) + " list",
        "PaintItemCheckBox 37 " + box(40) + " state " + std::to_string(enabled) + " list",
    };
    EXPECT_EQ(style->Calls("PaintItem"), want);
}

TEST_F(ListBoxGeometryTest, PostingWithoutHandlersQueuesNothing)
{
    SizedList* list = MakeList(MPoint(200, 50), 20);
    // With no handler attached, posting returns false and queues nothing. Once the counter is
    // attached, each post returns true and is delivered once.
    EXPECT_FALSE(list->PostSelectionChanged());
    EXPECT_FALSE(list->PostScrolled());
    ListCounter counter(list);
    EXPECT_TRUE(list->PostSelectionChanged());
    EXPECT_TRUE(list->PostScrolled());
    Deliver();
    EXPECT_EQ(counter.selection, 1);
    EXPECT_EQ(counter.scrolled, 1);
}

TEST_F(ListBoxGeometryTest, RowHeightFollowsTheFontScalingAndTheTreeDefault)
{
    style->metrics[8] = 3;
    SizedList* list = MakeList(MPoint(200, 50), 3);
    list->GetContentSize();
    const int32_t line = list->GetFont()->GetLineHeight();
    EXPECT_EQ(list->GetItemHeight(), std::max(3, line)); // raised to the font's line height
    // A vertical scaling of 2.0 doubles the row height unless FlagUnscaledHeight is set.
    style->resizeY = 2.0;
    EXPECT_EQ(list->GetItemHeight(), 2 * std::max(3, line));
    list->SetFlag(MListBoxBase::FlagUnscaledHeight, true);
    EXPECT_EQ(list->GetItemHeight(), std::max(3, line));
    style->resizeY = 1.0;

    // A negative height switches to measured rows and is kept as the setting.
    list->SetItemHeight(-1);
    EXPECT_FALSE(list->HasFixedItemHeight());
    EXPECT_EQ(list->GetItemHeightSetting(), -1);

    style->metrics[10] = 17;
    // Built with true as its third argument, the list base takes its height setting from style
    // metric 10.
    auto* tree = new MListBoxBase(window.get(), MString("tree"), true);
    EXPECT_EQ(tree->GetItemHeightSetting(), 17);
    EXPECT_EQ(list->GetScrollBar()->GetId(), MString("VScrollBar"));
}

} // namespace
