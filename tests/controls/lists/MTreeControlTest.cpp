/*
 * Exercises the tree control: the shown order over open items and row geometry, plus hit areas for
 * check boxes and expanders. It also covers scrolling and EnsureVisible, toggling open and check
 * states, and keyboard, wheel and mouse input. Further tests cover painting through a recording
 * style, saving and loading state, and building from XML. A last test compares the kept row count
 * and top row with a full recount after each of many operations. The TreeTest fixture builds a
 * fixed three-level tree in a client of 20-pixel rows and keeps items by text so cases can name
 * them. TreeCounter collects the delivered notifications.
 */
#include "controls/lists/MTreeControl.h"
#include "tests/controls/lists/ListBoxTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <functional>
#include <map>

using namespace test;

namespace {

using Item = MTreeControlItem;

// Counts the tree's delivered notifications.
class TreeCounter : public MEventTarget {
public:
    // Handlers are added in the constructor, so only notifications delivered after a counter is
    // made are counted.
    explicit TreeCounter(MTreeControl* tree)
    {
        tree->OnSelectionChanged.AddHandler(this, &TreeCounter::Selection);
        tree->OnScrolled.AddHandler(this, &TreeCounter::Scrolled);
        tree->OnItemOpenChanged.AddHandler(this, &TreeCounter::Opened);
        tree->OnItemCheckChanged.AddHandler(this, &TreeCounter::Checked);
    }
    bool Selection(MOnNotifyParams*) { return ++selection, true; }
    bool Scrolled(MOnNotifyParams*) { return ++scrolled, true; }
    // Records the item whose open state changed; Checked below records the item whose check state
    // changed.
    bool Opened(MOnItemParams<Item*>* p) { return opened.push_back(p->item), true; }
    bool Checked(MOnItemParams<Item*>* p) { return checked.push_back(p->item), true; }

    int32_t selection = 0, scrolled = 0;
    std::vector<Item*> opened, checked;
};

// A tree of three levels, every item open, in a client of three 20-pixel rows:
//   r ─ a ─ a1
//     │   └ a2 ─ a21
//     ├ b ─ b1
//     └ c
class TreeTest : public ListBoxTest {
protected:
    // Each call replaces the tree and overwrites the items map entries. Children are added after
    // SetRoot, so Actualise follows to bring the tree's row counts up to date.
    MTreeControl* MakeTree(bool showRoot, MPoint client = MPoint(200, 60))
    {
        tree = MakeList<MTreeControl>(client, 20);
        tree->SetFlag(MTreeControl::FlagShowRoot, showRoot);
        auto* root = new Item(MString("r"));
        tree->SetRoot(root);
        // add returns the new item so calls can nest: add(add(a, "a2"), "a21") creates a2 under a,
        // then a21 under a2.
        const auto add = [&](Item* parent, const char* text) {
            auto* item = new Item(MString(text));
            parent->AddChild(item);
            items[text] = item;
            return item;
        };
        items["r"] = root;
        Item* a = add(root, "a");
        add(a, "a1");
        add(add(a, "a2"), "a21");
        add(add(root, "b"), "b1");
        add(root, "c");
        tree->Actualise();
        return tree;
    }
    // Walk follows next-shown links from the first shown item and WalkBack goes the other way from
    // the last. Children of a closed item don't appear in either walk.
    std::string Walk() const
    {
        std::string order;
        for (Item* i = tree->GetFirstShownItem(); i; i = tree->GetNextShownItem(i))
            order += i->GetText().ToUTF8() + " ";
        return order;
    }
    std::string WalkBack() const
    {
        std::string order;
        for (Item* i = tree->GetLastShownItem(); i; i = tree->GetPreviousShownItem(i))
            order += i->GetText().ToUTF8() + " ";
        return order;
    }
    // A null item prints as "-", so expectations can state that there is no item.
    static std::string Name(Item* item) { return item ? item->GetText().ToUTF8() : "-"; }
    std::string Selected() const { return Name(tree->GetSelectedItem()); }
    std::string Top() const { return Name(tree->GetFirstVisibleItem()); }

    MTreeControl* tree = nullptr;
    std::map<std::string, Item*> items;
};

TEST_F(TreeTest, ShownOrderAndWalksFollowOpenItemsAndTheShowRootFlag)
{
    MakeTree(true);
    EXPECT_EQ(Walk(), "r a a1 a2 a21 b b1 c ");
    EXPECT_EQ(WalkBack(), "c b1 b a21 a2 a1 a r ");
    // Closing a removes a1, a2 and a21 from both directions.
    items["a"]->SetOpen(false);
    EXPECT_EQ(Walk(), "r a b b1 c ");
    EXPECT_EQ(WalkBack(), "c b1 b a r ");

    // With the root hidden the walk starts at a, and the 7 rows exclude r.
    MakeTree(false);
    EXPECT_EQ(Walk(), "a a1 a2 a21 b b1 c ");
    EXPECT_EQ(WalkBack(), "c b1 b a21 a2 a1 a ");
    EXPECT_FALSE(tree->IsShownItem(items["r"]));
    EXPECT_EQ(tree->GetTotalRows(), 7);
}

TEST_F(TreeTest, AnEmptyHiddenRootShowsAndSelectsNothing)
{
    tree = MakeList<MTreeControl>(MPoint(200, 60), 20);
    tree->SetFlag(MTreeControl::FlagShowRoot, false);
    tree->CreateRoot();
    tree->Actualise();
    EXPECT_EQ(tree->GetFirstShownItem(), nullptr);
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
    // Up, Down, Page Up, Page Down, End and Home on an empty tree are still reported handled, and
    // they select nothing.
    for (int32_t key : {38, 40, 33, 34, 35, 36})
        EXPECT_EQ(Key(tree, key), 1);
    Wheel(tree, -120);
    EXPECT_EQ(tree->GetSelectedItem(), nullptr);
}

TEST_F(TreeTest, RowsIndentationAndHitAreas)
{
    MakeTree(true);
    const MRect k = tree->GetClientRect();
    // 60 pixels of client at 20 per row give room for 3 rows.
    EXPECT_EQ(tree->GetCapacity(), 3);
    EXPECT_EQ(Name(tree->GetItemAtY(k.y1)), "r");
    EXPECT_EQ(Name(tree->GetItemAtY(k.y1 + 19)), "r");
    EXPECT_EQ(Name(tree->GetItemAtY(k.y1 + 20)), "a");
    // Row 8 lies past the 8 shown items, so no item is found there.
    EXPECT_EQ(Name(tree->GetItemAtY(k.y1 + 20 * 8)), "-");
    MRect row;
    // GetItemRect returns the item's row among the visible ones (r, a, a1 puts a1 at 2) and spans
    // 20 pixels less one. a21 is shown row 4, outside the 3 visible rows, so it gives -1.
    EXPECT_EQ(tree->GetItemRect(items["a1"], row), 2);
    EXPECT_EQ(row, MRect(k.x1, k.y1 + 40, k.x2, k.y1 + 59));
    EXPECT_EQ(tree->GetItemRect(items["a21"], row), -1);
    // Depth + 1 levels with the root shown, depth without.
    EXPECT_EQ(tree->GetItemX(items["a1"]), k.x1 + 2 + 14 * 3);
    tree->SetFlag(MTreeControl::FlagShowRoot, false);
    EXPECT_EQ(tree->GetItemX(items["a1"]), k.x1 + 2 + 14 * 2);
    tree->SetFlag(MTreeControl::FlagShowRoot, true);

    // The check box from x to x + s, the expander the column in front of it; a1 has no children.
    const int32_t s = tree->GetCheckBoxSide(), ya = k.y1 + 25, ya1 = k.y1 + 45;
    const int32_t xa = tree->GetItemX(items["a"]);
    EXPECT_EQ(tree->GetCheckBoxAt(MPoint(xa, ya)), nullptr) << "check boxes are off";
    tree->SetFlag(MTreeControl::FlagCheckBoxes, true);
    EXPECT_EQ(Name(tree->GetCheckBoxAt(MPoint(xa, ya))), "a");
    EXPECT_EQ(Name(tree->GetCheckBoxAt(MPoint(xa + s, ya))), "a");
    // Both x and x + s hit the box, so the hit area is s + 1 pixels wide.
    EXPECT_EQ(tree->GetCheckBoxAt(MPoint(xa + s + 1, ya)), nullptr);
    // The expander hit area covers the 14 pixels before the item x: xa - 14 hits, xa - 15 misses.
    EXPECT_EQ(Name(tree->GetExpanderAt(MPoint(xa - 14, ya))), "a");
    EXPECT_EQ(tree->GetExpanderAt(MPoint(xa - 15, ya)), nullptr);
    EXPECT_EQ(tree->GetExpanderAt(MPoint(tree->GetItemX(items["a1"]) - 3, ya1)), nullptr);
    const MRect box = tree->GetCheckBoxRect(items["a"], MRect(k.x1, k.y1 + 20, k.x2, k.y1 + 39));
    // The box is s pixels square and centred on the row's middle: row 1 spans y1 + 20 to y1 + 39,
    // so its middle is y1 + 30.
    EXPECT_EQ(box, MRect(xa, k.y1 + 30 - s / 2, xa + s - 1, k.y1 + 30 - s / 2 + s - 1));
}

TEST_F(TreeTest, ScrollingFillsTheRowsBelowAndEnsureVisibleScrollsTheLeastNeeded)
{
    MakeTree(true);
    EXPECT_EQ(Selected(), "r") << "the first shown item is selected at the start";
    tree->SetFirstVisible(items["c"]);
    // c at the top would leave two empty rows, so the top moves back until three rows are filled.
    EXPECT_EQ(Top(), "b") << "filled up: b, b1, c";
    // b is shown row 5 of r, a, a1, a2, a21, b, b1, c, and the scroll bar position mirrors that
    // row.
    EXPECT_EQ(tree->GetFirstVisibleRow(), 5);
    EXPECT_EQ(tree->GetRowsDisplayed(), 3);
    EXPECT_EQ(tree->GetScrollBar()->GetPosition(), 5);

    struct Case {
        const char *top, *item, *expected;
    };
    // From r at the top, rows 0 to 2 are visible. a2 at row 3 needs one row of scroll, which puts
    // a at the top, and c at row 7 puts b at row 5 on top. An item above the view goes straight to
    // the top.
    const Case cases[] = {
        {"r", "a1", "r"}, // already visible
        {"r", "a2", "a"}, // below: the least scroll
        {"r", "c", "b"},
        {"b", "a", "a"}, // above: to the top
    };
    for (const Case& c : cases) {
        tree->SetFirstVisible(items[c.top]);
        tree->EnsureVisible(items[c.item]);
        EXPECT_EQ(Top(), c.expected) << c.top << " " << c.item;
    }
    // A hidden item: its ancestors open and it comes to the top.
    tree->SetFirstVisible(items["r"]);
    items["a2"]->SetOpen(false);
    tree->Actualise();
    // a21 is hidden under the closed a2, so EnsureVisible opens a2 and puts a21 at the top.
    tree->EnsureVisible(items["a21"]);
    EXPECT_TRUE(items["a2"]->IsOpen());
    EXPECT_EQ(Top(), "a21");
}

TEST_F(TreeTest, ClosingOverTheSelectionMovesItSilentlyAndOpeningBringsTheChildrenIntoView)
{
    MakeTree(true);
    TreeCounter counter(tree);
    // Closing a while a21, a descendant of a, is selected moves the selection to a without a
    // selection notification; only the open change of a is reported.
    tree->SetSelected(items["a21"], false);
    tree->ToggleOpen(items["a"]);
    EXPECT_EQ(Selected(), "a");
    EXPECT_FALSE(items["a"]->IsOpen());
    Deliver();
    EXPECT_EQ(counter.selection, 0);
    EXPECT_EQ(counter.opened, std::vector<Item*> {items["a"]});

    // Opening b at the top row's next: its last child comes into view, b stays visible.
    tree->SetFirstVisible(items["r"]);
    items["b"]->SetOpen(false);
    tree->ToggleOpen(items["a"]); // r a a1 a2 a21 b c: the last child a2 shown, a kept at the top
    EXPECT_EQ(Top(), "a");
    MRect row;
    // A non-negative row means a2 is within the visible rows after the opening.
    EXPECT_GE(tree->GetItemRect(items["a2"], row), 0);
    // a1 has no children, so toggling it leaves 7 rows: r, a, a1, a2, a21, b, c.
    tree->ToggleOpen(items["a1"]); // no children: nothing
    EXPECT_EQ(tree->GetTotalRows(), 7);
}

TEST_F(TreeTest, ChecksToggleOnEnabledItemsOnly)
{
    MakeTree(true);
    tree->SetFlag(MTreeControl::FlagCheckBoxes, true);
    TreeCounter counter(tree);
    // Pairs of state before and after ToggleCheck: unchecked becomes checked, and both checked and
    // grayed (2) become unchecked.
    const std::pair<int32_t, int32_t> toggles[] = {{0, 1}, {1, 0}, {2, 0}};
    for (auto [from, to] : toggles) {
        items["b"]->SetCheckState(from);
        tree->ToggleCheck(items["b"]);
        EXPECT_EQ(items["b"]->GetCheckState(), to) << from;
    }
    items["c"]->SetEnabled(false);
    items["c"]->SetCheckState(1);
    tree->SetSelected(items["c"], false);
    // Space on a disabled item is reported handled but leaves its check. The 3 recorded changes
    // come from the ToggleCheck loop alone.
    EXPECT_EQ(Key(tree, 32), 1);
    EXPECT_EQ(items["c"]->GetCheckState(), 1);
    Deliver();
    EXPECT_EQ(counter.checked.size(), 3u);

    // Space without a check box opens or closes; Enter always does.
    items["b"]->SetHasCheckBox(false);
    tree->SetSelected(items["b"], false);
    Key(tree, 32);
    EXPECT_FALSE(items["b"]->IsOpen());
    Key(tree, 13);
    EXPECT_TRUE(items["b"]->IsOpen());
}

TEST_F(TreeTest, KeysMoveTheSelectionAndNeverReachAHiddenRoot)
{
    struct Case {
        bool showRoot;
        const char* from;
        int32_t key;
        const char* to;
    };
    // Examples with the root shown: Page Down from r moves by the 3-row capacity to a2 (row 3),
    // and Page Up from b (row 5) lands on a1 (row 2). With the root hidden, Up from a and Home
    // from c stop at a, never r. Up from b goes to a21, the last shown item before it.
    const Case cases[] = {
        {true, "r", 40, "a"},     {true, "a", 38, "r"},    {true, "r", 38, "r"},  {true, "c", 40, "c"},
        {true, "r", 34, "a2"},    {true, "b", 33, "a1"},   {true, "a1", 35, "c"}, {true, "b", 36, "r"},
        {false, "a", 38, "a"},    {false, "a1", 33, "a"},  {false, "c", 36, "a"}, {false, "b1", 34, "c"},
        {false, "a2", 40, "a21"}, {false, "b", 38, "a21"},
    };
    for (const Case& c : cases) {
        MakeTree(c.showRoot);
        tree->SetSelected(items[c.from], false);
        // The start item is scrolled into view so each key starts from a visible selection.
        tree->EnsureVisible(items[c.from]);
        EXPECT_EQ(Key(tree, c.key), 1);
        EXPECT_EQ(Selected(), c.to) << c.showRoot << " " << c.from << " key " << c.key;
        MRect row;
        // After each move the selection stays within the 3 visible rows.
        EXPECT_GE(tree->GetItemRect(tree->GetSelectedItem(), row), 0) << "kept in view";
        EXPECT_LT(tree->GetItemRect(tree->GetSelectedItem(), row), 3);
        // The key's release is reported handled as well.
        EXPECT_EQ(Key(tree, c.key, 0, MSystemEvent::KeyUp), 1);
    }
    // Left and Right are the control base's.
    Key(tree, 37);
    Key(tree, 39);
    EXPECT_EQ(Selected(), "a21");
}

TEST_F(TreeTest, TheWheelStepsTheSelectionWhenTheScrollBarIsHidden)
{
    MakeTree(false);
    // With the scroll bar visible the wheel is reported handled but the selection stays on a, the
    // first shown item.
    EXPECT_EQ(Wheel(tree, -120), 1);
    EXPECT_EQ(Selected(), "a") << "the scroll bar takes the wheel";
    tree->GetScrollBar()->SetVisible(false);
    ASSERT_FALSE(tree->GetScrollBar()->IsVisibleOnScreen());
    tree->SetSelected(items["a1"], false);
    // With the scroll bar hidden, -120 steps the selection down one shown item and 120 steps it
    // up. At a, the first shown item with the root hidden, a further step up stays put.
    const std::pair<int32_t, const char*> steps[] = {{-120, "a2"}, {120, "a1"}, {120, "a"}, {120, "a"}};
    for (auto [delta, to] : steps) {
        EXPECT_EQ(Wheel(tree, delta), 1);
        EXPECT_EQ(Selected(), to) << delta;
    }
}

TEST_F(TreeTest, EndScrollsSoThatTheRowsBelowStayFilled)
{
    MakeTree(true);
    TreeCounter counter(tree);
    // End selects c and scrolls so b, b1 and c fill the 3 rows, giving a single selection
    // notification after Deliver.
    Key(tree, 35);
    EXPECT_EQ(Selected(), "c");
    EXPECT_EQ(Top(), "b");
    Deliver();
    EXPECT_EQ(counter.selection, 1);
}

TEST_F(TreeTest, ClicksToggleChecksAndExpandersOrSelect)
{
    // A 200-pixel client holds 10 rows, so all 8 items show without scrolling and row offsets map
    // straight to items.
    MakeTree(true, MPoint(200, 200));
    tree->SetFlag(MTreeControl::FlagCheckBoxes, true);
    const MRect k = tree->GetClientRect();
    const int32_t ya = k.y1 + 25, xa = tree->GetItemX(items["a"]);
    // xa + 1 falls in a's check box, which goes from 0 to 1.
    Mouse(tree, MSystemEvent::LeftDown, MPoint(xa + 1, ya));
    EXPECT_EQ(items["a"]->GetCheckState(), 1);
    // xa - 5 falls in a's expander column, which closes a.
    Mouse(tree, MSystemEvent::LeftDown, MPoint(xa - 5, ya));
    EXPECT_FALSE(items["a"]->IsOpen());
    // With a closed, row 2 is b (r, a, b, b1, c), so a click on its caption selects it and a
    // double click closes it.
    Mouse(tree, MSystemEvent::LeftDown, MPoint(xa + 40, k.y1 + 45));
    EXPECT_EQ(Selected(), "b");
    Mouse(tree, MSystemEvent::LeftDoubleClick, MPoint(xa + 40, k.y1 + 45));
    EXPECT_FALSE(items["b"]->IsOpen());
    // On the scroll bar beside the client: the control base's.
    EXPECT_EQ(Mouse(tree, MSystemEvent::LeftDown, MPoint(k.x2 + 3, ya)), 0);
}

TEST_F(TreeTest, AFirstVisibleItemHiddenByClosingAnAncestorGivesWayToThatAncestor)
{
    // A 40-pixel client shows 2 rows. Closing a hides a21 at the top, so the top falls back to a,
    // the ancestor that hid it, at row 1.
    MakeTree(true, MPoint(200, 40));
    tree->SetFirstVisible(items["a21"]);
    EXPECT_EQ(Top(), "a21");
    tree->SetSelected(items["c"], false);
    items["a"]->SetOpen(false);
    tree->Actualise();
    EXPECT_EQ(Top(), "a");
    EXPECT_EQ(tree->GetFirstVisibleRow(), 1);
}

TEST_F(TreeTest, PaintingDrawsLinesExpandersCaptionsAndCheckBoxes)
{
    // 100 pixels give 5 rows, so with a at the top the painted rows are a, a1, a2, a21 and b.
    MakeTree(true, MPoint(200, 100));
    tree->SetFlag(MTreeControl::FlagCheckBoxes, true);
    items["a21"]->SetHasCheckBox(false);
    tree->SetFirstVisible(items["a"]);
    const MRect k = tree->GetClientRect();
    // The log is cleared so only this Paint's calls are examined.
    style->log.clear();
    RecordingDrawer recording(tree->GetWidth(), tree->GetHeight());
    MDrawerUsingStyle<MDrawer> drawer(tree, style);
    drawer.SetInner(&recording);
    const MRect clip(0, 0, tree->GetWidth() - 1, tree->GetHeight() - 1);
    drawer.SetClipRect(clip);
    drawer.SetDrawState(MDrawState(0x0C));
    tree->Paint(drawer);
    // Paint leaves the drawer's state byte and clip rect as they were set before it.
    EXPECT_EQ(drawer.GetDrawState().GetByte(), 0x0C);
    EXPECT_EQ(drawer.GetClipRect(), clip);
    // The style's tree and check-box calls without the control's id, grouped by row.
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> rows;
    // Each PaintItemSelection starts a new row group; later tree and check-box calls go into that
    // row. Cutting at the last space drops the control's id from each line.
    for (const std::string& line : style->log) {
        const std::string call = line.substr(0, line.rfind(' '));
        if (call.rfind("PaintItemSelection", 0) == 0)
            rows.emplace_back();
        else if (!rows.empty()
                 && (call.rfind("PaintTree", 0) == 0 || call.rfind("PaintItemCheckBox", 0) == 0)) {
            rows.back().push_back(call);
            lines.push_back(call);
        }
    }
    // One group per painted row: a, a1, a2, a21 and b.
    ASSERT_EQ(rows.size(), 5u);
    const auto at = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        return std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + ","
            + std::to_string(y2);
    };
    const int32_t x0 = k.x1 + 2 + 5, y = k.y1;
    // Row 3: a21 at depth 3 (four levels with the root), under a2 (last child of a, which has a
    // next sibling b): its own lines, then a's vertical line; a2 has no next sibling.
    const int32_t lx = x0 + 14 * 3, my = (y + 60 + y + 79) / 2;
    const std::vector<std::string> expected = {
        "PaintTreeLine " + at(lx, y + 60, lx, my),
        "PaintTreeLine " + at(lx, my, k.x1 + 2 + 14 * 4 - 2, my),
        "PaintTreeLine " + at(lx - 28, y + 60, lx - 28, y + 79),
    };
    EXPECT_EQ(rows[3], expected);
    // Row 0: a with children, a next sibling and a check box.
    const int32_t ax = x0 + 14, amy = (y + y + 19) / 2;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "PaintTreeExpander " + at(ax - 4, amy - 4, ax + 5, amy + 5) + " " + std::to_string(ax)
                            + "," + std::to_string(amy) + " 1"),
              lines.end());
    // a's check box starts at a's item x and is centred on row 0's middle, y + 10.
    const int32_t s = tree->GetCheckBoxSide(), bx = k.x1 + 2 + 28, by = y + 10 - s / 2;
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) {
                               return l.rfind("PaintItemCheckBox 52 " + at(bx, by, bx + s - 1, by + s - 1), 0)
                                   == 0;
                           }),
              lines.end());
    // Five rows are painted but a21's check box is turned off, so only four boxes are drawn.
    EXPECT_EQ(style->Calls("PaintItemCheckBox").size(), 4u) << "a, a1, a2 and b; not a21";
}

TEST_F(TreeTest, StateKeepsPathsOpenAndCheckedItems)
{
    MakeTree(true);
    tree->SetFlag(MTreeControl::FlagCheckBoxes, true);
    items["b"]->SetOpen(false);
    items["b1"]->SetCheckState(2);
    items["a1"]->SetCheckState(1);
    tree->SetSelected(items["a21"], false);
    tree->SetFirstVisible(items["a2"]);
    MXMLItem state;
    // SaveState keeps the selected path, the top item, the open state and the checked items in one
    // element tree.
    ASSERT_TRUE(tree->SaveState(state));

    MXMLItem* selected = nullptr;
    for (int32_t i = 0; i < state.GetChildCount(); ++i)
        if (state.GetChild(i)->GetName() == MString("selected"))
            selected = state.GetChild(i);
    ASSERT_NE(selected, nullptr);
    // The selected element holds three entries, the last naming a21.
    ASSERT_EQ(selected->GetChildCount(), 3);
    EXPECT_EQ(selected->GetChild(2)->GetAttribute(MString("id"), MString()), MString("a21"));

    // Every item is reset first, so the checks below can only pass through LoadState.
    for (auto& [name, item] : items) {
        item->SetOpen(true);
        item->SetCheckState(0);
    }
    tree->LoadState(state);
    EXPECT_EQ(Selected(), "a21");
    EXPECT_EQ(Top(), "a2");
    // b was saved closed and stays closed, even though its checked child b1 was also saved.
    EXPECT_FALSE(items["b"]->IsOpen()) << "closed, but its checked child was saved";
    // A grayed check (2) is saved as checked, so it loads back as 1.
    EXPECT_EQ(items["b1"]->GetCheckState(), 1) << "grayed is saved as checked";
    EXPECT_EQ(items["a1"]->GetCheckState(), 1);
    EXPECT_TRUE(items["a2"]->IsOpen());
    EXPECT_TRUE(items["r"]->IsOpen());
}

TEST_F(TreeTest, APathThatNoLongerExistsSelectsTheDeepestItemFound)
{
    struct Case {
        bool showRoot;
        const char* xml;
        const char* selected;
    };
    // In the first case id "A" matches a after case folding, and the missing a9 leaves the
    // selection at a. In the second, the first id already fails, so the root is selected. In the
    // third the hidden root can't be selected, so the first shown item is.
    const Case cases[] = {
        {true, "<s><selected><item id=\"A\"/><item id=\"a9\"/></selected></s>", "a"}, // folded equality
        {true, "<s><selected><item id=\"x\"/><item id=\"a1\"/></selected></s>", "r"},
        {false, "<s><selected><item id=\"x\"/></selected></s>", "a"}, // the root is not shown: the first
    };
    for (const Case& c : cases) {
        MakeTree(c.showRoot);
        MXMLItem state;
        ParseElement(state, c.xml);
        tree->LoadState(state);
        tree->Actualise();
        EXPECT_EQ(Selected(), c.selected) << c.xml;
    }
}

TEST_F(TreeTest, XmlBuildsTheTreeFromTheFirstItem)
{
    // A larger window is created here, since this tree is built from XML rather than through
    // MakeTree.
    window = MakeWindow("w", MPoint(1000, 800));
    auto* xmlTree = new MTreeControl(window.get(), MString("t"));
    MXMLItem element;
    ParseElement(element,
                 "<treecontrol checkboxes=\"1\" showroot=\"0\" open=\"0\">"
                 "<item text=\"root\" open=\"1\"><item text=\"x\" selected=\"1\"><item text=\"x1\" "
                 "selected=\"1\"/></item>"
                 "<item text=\"y\" check=\"2\" enabled=\"0\"/></item><item text=\"ignored\"/></treecontrol>");
    // The first item element becomes the root and the second top-level item is not loaded. With
    // showroot=0 the walk starts at the root's children.
    xmlTree->LoadXmlAttributes(element);
    tree = xmlTree;
    // x1 doesn't appear although it is marked selected, so x stays closed here.
    EXPECT_EQ(Walk(), "x y ");
    EXPECT_TRUE(xmlTree->GetRoot()->IsOpen()) << "the root keeps its own state";
    // Two items are marked selected and the later one, x1, wins.
    EXPECT_EQ(Name(xmlTree->GetSelectedItem()), "x1") << "the last marked item";
    Item* y = xmlTree->GetRoot()->GetChild(1);
    EXPECT_EQ(y->GetCheckState(), 2);
    EXPECT_FALSE(y->IsEnabled());
    EXPECT_TRUE(xmlTree->GetFlag(MTreeControl::FlagCheckBoxes));
}

// The kept row count and top row against a full recount after every operation
// of a sequence: six open nodes n0..n5 of four children with one child each
// (55 rows with the root) in a client of five rows, the root shown and hidden.
TEST_F(TreeTest, TheKeptRowCountEqualsAFullRecountAfterEveryOperation)
{
    // Each pass builds 1 + 6 + 24 + 24 = 55 rows and runs the same steps on one tree, each step
    // starting from the state the previous one left.
    for (bool showRoot : {true, false}) {
        tree = MakeList<MTreeControl>(MPoint(200, 100), 20);
        tree->SetFlag(MTreeControl::FlagShowRoot, showRoot);
        items.clear();
        auto* root = items["r"] = new Item(MString("r"));
        for (int32_t i = 0; i < 6; ++i) {
            const std::string n = "n" + std::to_string(i);
            Item* node = items[n] = new Item(MString::FromUTF8(n));
            root->AddChild(node);
            for (int32_t j = 0; j < 4; ++j) {
                const std::string c = n + "." + std::to_string(j);
                Item* child = items[c] = new Item(MString::FromUTF8(c));
                node->AddChild(child);
                child->AddChild(items[c + ".x"] = new Item(MString::FromUTF8(c + ".x")));
            }
        }
        tree->SetRoot(root);
        tree->Actualise();
        MXMLItem saved;
        // Saved right after building; the "saved state loaded" step restores it.
        tree->SaveState(saved);

        const auto keys = [&](int32_t key, int32_t times) {
            for (int32_t i = 0; i < times; ++i)
                Key(tree, key);
        };
        // Selects an item and scrolls it into view, as a user move would.
        const auto select = [&](const char* name) {
            tree->SetSelected(items[name], false);
            tree->EnsureVisible(items[name]);
        };
        struct Step {
            const char* name;
            std::function<void()> run;
        };
        const Step steps[] = {
            {"down past the bottom", [&] { keys(40, 7); }},
            {"page down", [&] { keys(34, 2); }},
            {"up past the top", [&] { keys(38, 6); }},
            {"page up", [&] { keys(33, 1); }},
            {"wheel", [&] { Wheel(tree, -120), Wheel(tree, -120), Deliver(); }},
            {"scroll bar far and back",
             [&] {
                 // Deliver after each move lets the scroll notifications run before the next
                 // check.
                 tree->GetScrollBar()->SetPosition(40, true);
                 Deliver();
                 tree->GetScrollBar()->SetPosition(38, true);
                 Deliver();
             }},
            {"end, home", [&] { keys(35, 1), keys(36, 1); }},
            {"enter closes the selected node", [&] { select("n2"), keys(13, 1); }},
            {"closing an ancestor of the top row",
             [&] {
                 tree->SetFirstVisible(items["n3.2.x"]);
                 tree->ToggleOpen(items["n3"]);
             }},
            {"a hidden item shown opens its ancestors", [&] { tree->EnsureVisible(items["n3.1.x"]); }},
            {"closing and opening below the top row",
             [&] {
                 tree->ToggleOpen(items["n3.1"]);
                 tree->ToggleOpen(items["n3.1"]);
             }},
            {"all closed, then an item deep down shown",
             [&] {
                 // OpenAll with false closes every item. EnsureVisible on an item deep down then
                 // has to reopen its whole chain of ancestors.
                 tree->OpenAll(nullptr, false);
                 tree->EnsureVisible(items["n5.3.x"]);
             }},
            {"all opened", [&] { tree->OpenAll(nullptr, true), keys(36, 1), keys(40, 6); }},
            {"the root flag toggled",
             [&] {
                 // Flipping the root flag shifts every row number by one. The top is then moved
                 // one row down, so the kept top row must follow both changes.
                 tree->SetFlag(MTreeControl::FlagShowRoot, !showRoot);
                 tree->SetFirstVisible(tree->GetNextShownItem(tree->GetFirstVisibleItem()));
             }},
            {"the root flag back",
             [&] {
                 tree->SetFlag(MTreeControl::FlagShowRoot, showRoot);
                 tree->SetFirstVisible(tree->GetNextShownItem(tree->GetFirstVisibleItem()));
             }},
            {"items added above the top row",
             [&] {
                 select("n1.1");
                 // The new children go under n0, above the top row, so the kept top row number
                 // must grow by three.
                 for (const char* text : {"n0.4", "n0.5", "n0.6"})
                     items["n0"]->AddChild(items[text] = new Item(MString(text)));
                 tree->Actualise();
                 keys(40, 5);
             }},
            {"an item removed above the top row",
             [&] {
                 // Deleting n0.2 removes it and its child, two rows above the view.
                 items["n0.2"]->Delete();
                 tree->Actualise();
                 keys(38, 5);
             }},
            {"saved state loaded", [&] { tree->LoadState(saved), keys(35, 1); }},
            {"a new root",
             [&] {
                 auto* fresh = new Item(MString("fresh"));
                 for (const char* text : {"f0", "f1", "f2", "f3", "f4", "f5", "f6"})
                     fresh->AddChild(new Item(MString(text)));
                 // A new root replaces the whole tree, and End then scrolls within the new rows.
                 tree->SetRoot(fresh);
                 keys(35, 1);
             }},
        };
        for (const Step& step : steps) {
            step.run();
            const std::string where = std::string(step.name) + (showRoot ? " (root shown)" : "");
            Item* top = tree->GetFirstVisibleItem();
            // The full recount: total shown items, and the index of the top item among them, or -1
            // if it isn't shown.
            int32_t total = 0, row = -1;
            for (Item* i = tree->GetFirstShownItem(); i; i = tree->GetNextShownItem(i), ++total)
                if (i == top)
                    row = total;
            EXPECT_EQ(tree->GetTotalRows(), total) << where;
            EXPECT_EQ(tree->GetFirstVisibleRow(), row) << where;
            EXPECT_EQ(tree->GetScrollBar()->GetPosition(), row) << where;
            // The scroll bar's range ends at the last row, total - 1, and its position equals the
            // top row.
            EXPECT_EQ(tree->GetScrollBar()->GetMaximum(), total - 1) << where;
            // Counting anew keeps everything.
            const int32_t displayed = tree->GetRowsDisplayed();
            // Actualise recounts from scratch, and the top item, top row and displayed rows must
            // all come out the same.
            tree->Actualise();
            EXPECT_EQ(tree->GetFirstVisibleItem(), top) << where;
            EXPECT_EQ(tree->GetFirstVisibleRow(), row) << where;
            EXPECT_EQ(tree->GetRowsDisplayed(), displayed) << where;
        }
    }
}

} // namespace
