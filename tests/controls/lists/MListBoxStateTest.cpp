/*
 * Checks how list boxes save and restore the checks and selection of their rows through an XML
 * state item, how check changes are posted, and how XML attributes configure a list. Saved state
 * is keyed by row text. SaveState writes the current row's text and one item for each checked or
 * selected row that has a text. LoadState clears the rows first, then matches each saved key to a
 * row by text, ignoring case. A traits specialization switches row state off for one row type. The
 * fixture builds lists either from XML on a new window or from plain strings, and Saved flattens a
 * state item into one comparable line.
 */
#include "tests/controls/lists/ListBoxTestSupport.h"

using namespace test;

namespace {

// A row type whose list keeps no row state, as menus do.
struct MenuLikeItem : SizedItem {
    using SizedItem::SizedItem;
};

} // namespace

// This specialization sits outside the anonymous namespace because an explicit specialization must
// be declared in a namespace that encloses the template. With saveRows false, lists of this row
// type skip row state when saving and loading.
template <>
struct MListBoxItemTraits<MenuLikeItem> {
    static constexpr bool saveRows = false;
};

namespace {

using MenuLikeList = MListBoxT<MList<MenuLikeItem, MListOwnsItems>>;

class ListBoxStateTest : public ListBoxTest {
protected:
    MListBox* MakeXmlList(const char* xml)
    {
        window = MakeWindow("w", MPoint(1000, 800));
        auto* list = new MListBox(window.get(), MString("list"));
        MXMLItem element;
        // The attributes are loaded into the list, which is then placed at (10, 10) with a size of
        // 200 x 100 before the window is shown. Every XML list therefore gets the same layout
        // size.
        ParseElement(element, xml);
        list->LoadXmlAttributes(element);
        list->SetOverlayControl(true);
        PlaceAt(list, MPoint(10, 10), MPoint(200, 100));
        ShowWindow(window.get());
        return list;
    }
    static MStringListBox* AddStrings(MControl* window, std::initializer_list<const char*> texts)
    {
        // The list has an empty name and is never placed, since the state tests need only its
        // rows.
        auto* list = new MStringListBox(window, MString());
        for (const char* text : texts)
            list->AddItem(new MStringListBoxItem(MString::FromUTF8(text)));
        return list;
    }
    static std::string Saved(MXMLItem& state)
    {
        // Produces the saved current key, or "-" if there is none, then "id:check:selected" for
        // each item child, with "-" for each missing attribute. For example: "gamma alpha:2:-
        // delta:-:1".
        std::string text = state.GetAttribute(MString("selected"), MString("-")).ToUTF8();
        for (int32_t i = 0; i < state.GetChildCount(); ++i) {
            MXMLItem& item = *state.GetChild(i);
            if (item.GetName() != MString("item"))
                continue;
            text += " " + item.GetAttribute(MString("id"), MString()).ToUTF8() + ":"
                + item.GetAttribute(MString("check"), MString("-")).ToUTF8() + ":"
                + item.GetAttribute(MString("selected"), MString("-")).ToUTF8();
        }
        return text;
    }
};

TEST_F(ListBoxStateTest, SavedStateRoundTripsByKeyText)
{
    window = MakeWindow("w", MPoint(400, 400));
    MStringListBox* list = AddStrings(window.get(), {"alpha", "", "gamma", "delta"});
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    list->SetFlag(MStringListBox::FlagMultiSelect, true);
    // Row 2 becomes current and row 3 is selected. Gamma is neither checked nor selected, so it is
    // saved only as the leading key and gets no item of its own.
    list->SelectItem(2, false);
    list->SetItemSelected(3, true, false);
    list->SetItemCheck(0, 2);
    list->SetItemCheck(1, 1); // no key text: neither saved nor restored
    MXMLItem state(MString("state"));
    EXPECT_TRUE(list->SaveState(state));
    EXPECT_EQ(Saved(state), "gamma alpha:2:- delta:-:1");

    // The same keys appear in another case and order, plus an "x" row that matches no saved key.
    MStringListBox* other = AddStrings(window.get(), {"Delta", "gamma", "ALPHA", "x"});
    other->SetFlag(MListBoxBase::FlagItemChecks, true);
    other->SetFlag(MStringListBox::FlagMultiSelect, true);
    // Row 3's check and selection are set only to show that loading clears them.
    other->SetItemCheck(3, 1);
    other->SetItemSelected(3, true, false);
    other->LoadState(state);
    // "gamma", now at row 1, becomes current. "ALPHA" at row 2 gets check 2 and "Delta" at row 0
    // gets the selection; each match ignores case.
    EXPECT_EQ(other->GetSelectedIndex(), 1);
    EXPECT_EQ(other->GetItemCheckState(2), 2);
    EXPECT_EQ(other->GetItemCheckState(3), 0); // cleared before loading
    EXPECT_EQ(other->GetFirstSelectedIndex(), 0);
    EXPECT_FALSE(other->IsItemSelected(1)); // current, not selected
    EXPECT_FALSE(other->IsItemSelected(3));

    // Rows with other texts: everything cleared, nothing restored.
    MStringListBox* unrelated = AddStrings(window.get(), {"one", "two"});
    unrelated->SetFlag(MListBoxBase::FlagItemChecks, true);
    unrelated->SetItemCheck(1, 1);
    unrelated->LoadState(state);
    EXPECT_EQ(unrelated->GetItemCheckState(1), 0);
    // No saved key matches these rows, so the current row is 0.
    EXPECT_EQ(unrelated->GetSelectedIndex(), 0);
}

TEST_F(ListBoxStateTest, KeysEqualUnderFoldingRestoreOnlyTheFirst)
{
    window = MakeWindow("w", MPoint(400, 400));
    MStringListBox* list = AddStrings(window.get(), {"Resume", "RESUME", "r\xC3\xA9sum\xC3\xA9"});
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    // "Resume" and "RESUME" both equal "resume" without regard to case, and the lookup returns the
    // first of them, row 0. An empty text finds no row.
    EXPECT_EQ(list->FindItemByText(MString("resume")), 0);
    EXPECT_EQ(list->FindItemByText(MString()), -1);
    MXMLItem state(MString("state"));
    // The saved id is RESUME, yet its check lands on row 0, the first match, and not on the exact
    // match at row 1. The id "nothing" matches no row and is skipped.
    ParseElement(state, "<state><item id=\"RESUME\" check=\"1\"/><item id=\"nothing\" check=\"1\"/></state>");
    list->LoadState(state);
    EXPECT_EQ(list->GetItemCheckState(0), 1);
    EXPECT_EQ(list->GetItemCheckState(1), 0);
    EXPECT_EQ(list->GetItemCheckState(2), 0);
}

TEST_F(ListBoxStateTest, AListOfMenuRowsSavesNoRowState)
{
    window = MakeWindow("w", MPoint(400, 400));
    auto* list = new MenuLikeList(window.get(), MString("menu"));
    list->SetFlag(MListBoxBase::FlagItemChecks, true);
    list->AddItem(new MenuLikeItem("a", 10));
    list->AddItem(new MenuLikeItem("b", 10));
    list->SelectItem(1, false);
    list->SetItemCheck(0, 1);
    MXMLItem state(MString("state"));
    // With saveRows false nothing is written: no current key and no item children, although row 1
    // is current and row 0 was given a check.
    list->SaveState(state);
    EXPECT_EQ(Saved(state), "-");
    ParseElement(state, "<state selected=\"a\"><item id=\"b\" check=\"1\"/></state>");
    // Loading restores nothing either. Neither row ends up checked, and row 1 stays current
    // although the state names "a".
    list->LoadState(state);
    EXPECT_EQ(list->GetItemCheckState(0), 0);
    EXPECT_EQ(list->GetItemCheckState(1), 0);
    EXPECT_EQ(list->GetSelectedIndex(), 1);
}

TEST_F(ListBoxStateTest, ItemCheckChangesArePostedOnlyOnAChange)
{
    window = MakeWindow("w", MPoint(400, 400));
    MStringListBox* list = AddStrings(window.get(), {"a", "b"});
    // Records the row of each delivered check-change notification, so a test can check both which
    // rows changed and how many times.
    struct Counter : MEventTarget {
        bool OnCheck(MOnItemParams<MStringListBoxItem*>* params)
        {
            items.push_back(params->item);
            return true;
        }
        std::vector<MStringListBoxItem*> items;
    } counter;
    list->OnItemCheckChanged.AddHandler(&counter, &Counter::OnCheck);
    // Only the second call posts a notification. The stored 2 matches keeping the low two bits of
    // 6 (binary 110). The call for row 7 names no existing row and posts nothing.
    list->SetItemCheck(1, 0); // unchanged
    list->SetItemCheck(1, 6); // outside 0..2: a change, stored masked
    list->SetItemCheck(7, 1);
    Deliver();
    EXPECT_EQ(list->GetItemCheckState(1), 2);
    EXPECT_EQ(counter.items, std::vector<MStringListBoxItem*> {list->GetItem(1)});

    // Selected rows are checked with or without a check box; the list need not show boxes.
    list->SetFlag(MStringListBox::FlagMultiSelect, true);
    list->GetItem(0)->SetHasCheckBox(false);
    list->SetAllSelected(true, false);
    list->SetSelectedChecks(1);
    EXPECT_EQ(list->GetItemCheckState(0), 1);
    EXPECT_EQ(list->GetItemCheckState(1), 1);
}

TEST_F(ListBoxStateTest, XmlReadsTheListAndItsItems)
{
    // Row b has check 6 and no box. Row c has check 3, is disabled and has selected=256.
    const char* items = "<item text=\"a\"/><item text=\"b\" check=\"6\" hascheckbox=\"0\"/>"
                        "<item text=\"c\" check=\"3\" enabled=\"0\" selected=\"256\"/>";
    MListBox* list = MakeXmlList(
        (std::string("<listbox selected=\"2\" itemchecks=\"1\" minvisiblerows=\"4\">") + items + "</listbox>")
            .c_str());
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetSelectedIndex(), 2);
    EXPECT_EQ(list->GetMinVisibleRows(), 4);
    EXPECT_TRUE(list->ItemHasCheckBox(0));
    EXPECT_FALSE(list->ItemHasCheckBox(1));
    // Row b's 6 is read as 2, the same result as in SetItemCheck, while row c keeps its 3.
    EXPECT_EQ(list->GetItemCheckState(1), 2);
    EXPECT_EQ(list->GetItemCheckState(2), 3);
    EXPECT_FALSE(list->GetItem(2)->IsEnabled());
    EXPECT_FALSE(list->GetItem(2)->IsSelected()); // low byte 0
    EXPECT_EQ(list->GetItem(0)->GetFeatures(), 0x24);
    EXPECT_EQ(list->GetItem(0)->caption.GetText(), MString("a"));
    EXPECT_TRUE(list->GetItem(0)->caption.GetTextFlags() & 16);

    // Enter on the row without a box activates it.
    ListCounter counter(list);
    // Row 1 has no box, so even with item checks on, Enter activates it and its check stays at 2.
    list->SelectItem(1, false);
    EXPECT_EQ(Key(list, 13), 1);
    Deliver();
    EXPECT_EQ(counter.activated, 1);
    EXPECT_EQ(list->GetItemCheckState(1), 2);

    // A selected index past the three rows falls back to 0.
    EXPECT_EQ(MakeXmlList((std::string("<listbox selected=\"5\">") + items + "</listbox>").c_str())
                  ->GetSelectedIndex(),
              0);
    // checkboxes="0" wins over itemchecks="1" on the same element.
    EXPECT_FALSE(
        MakeXmlList("<listbox itemchecks=\"1\" checkboxes=\"0\"/>")->GetFlag(MListBoxBase::FlagItemChecks));
    MListBox* flags = MakeXmlList("<listbox multiselect=\"1\" selectonmove=\"1\" itemmovable=\"1\"/>");
    EXPECT_TRUE(flags->GetFlag(MListBox::FlagMultiSelect));
    EXPECT_TRUE(flags->GetFlag(MListBox::FlagSelectOnMove));
    EXPECT_TRUE(flags->GetFlag(MListBox::FlagItemMovable));
    // An XML-built list owns its items although no attribute asks for it.
    EXPECT_TRUE(flags->GetFlag(MListBox::FlagOwnsItems));
}

TEST_F(ListBoxStateTest, ColumnsBelowOneLayOutAndPaintWithoutDividingByZero)
{
    // Each head sets zero, negative or largest 32-bit values, and the middle item has no text.
    const char* cases[] = {
        "<listbox columncount=\"0\" columnwidth=\"0\" itemheight=\"0\">",
        "<listbox columncount=\"-3\" columnwidth=\"-7\" itemheight=\"-2\">",
        "<listbox columncount=\"0\" columnwidth=\"0\" computecolumncount=\"1\">",
        "<listbox columncount=\"-2\" columnwidth=\"-5\" computecolumncount=\"1\" itemheight=\"20\">",
        "<listbox columncount=\"2147483647\" columnwidth=\"2147483647\" minvisiblerows=\"2147483647\" "
        "itemheight=\"2147483647\">",
    };
    for (const char* head : cases) {
        MListBox* list = MakeXmlList(
            (std::string(head) + "<item text=\"a\"/><item/><item text=\"c\"/></listbox>").c_str());
        // These calls only need to run without failing. The asserts check that every hit test
        // above, inside and below the client returns one of the three rows, and that keys and
        // EnsureVisible leave the current row in range.
        list->GetContentSize();
        PaintRecorded(list);
        const MRect c = list->GetClientRect();
        for (int32_t y : {c.y1 - 10, c.y1, c.y1 + 5, c.y2, c.y2 + 100}) {
            const int32_t row = list->ItemAt(c.x1 + 3, y);
            EXPECT_TRUE(row >= 0 && row < 3) << head;
            list->GetItemRect(row);
        }
        for (int32_t key : {34, 35, 37, 39, 33, 36})
            Key(list, key);
        list->EnsureVisible(2);
        EXPECT_TRUE(list->GetSelectedIndex() >= 0 && list->GetSelectedIndex() < 3) << head;
    }
    EXPECT_EQ(MakeXmlList("<listbox columncount=\"-3\"/>")->GetColumnCount(), -3); // stored as given
}

} // namespace
