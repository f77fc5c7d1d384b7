/*
 * Implements a tree list over an item type that knows its parent, siblings and children. Shown
 * items are laid out one per row in pre-order from a remembered top item, and most queries walk
 * from that item rather than over the whole tree. UpdateScrolling, reached through Actualise,
 * Refresh or UpdateRectangles, sets the page size, repairs the top item, counts rows incrementally
 * through CountRows and feeds the scroll bar. Mouse and key events map onto ToggleOpen,
 * ToggleCheck, SetSelected and EnsureVisible. SaveState and LoadState keep open and check states,
 * the selection and the top row as paths of item texts.
 */
#pragma once

#include "controls/lists/MListBoxBase.h"
#include "controls/lists/MTreeControlItem.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "platform/window/VirtualKeys.h"
#include "ui/style/MStyle.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The tree over an item type I (a node with the feature byte and a caption):
// one row per shown item in pre-order, indented by depth, with lines,
// expanders and optional check boxes painted by the style, one selected item
// and the base's vertical scroll bar. The tree owns its items while flag 90
// is set. Open and check states, the selection and the top row are kept in
// the saved window state as paths of item texts. A row height below 1 counts
// as 1. The number of shown rows is kept between scroll updates: code that
// adds, removes, opens or closes items directly calls Actualise() after it.
template <typename I>
class MTreeControlT : public MListBoxBase {
public:
    using ItemEvent = MEvent<MOnItemParams<I*>, MHandlerNoAdditionals>;

    // FlagOwnsItems decides whether SetRoot and the destructor delete the current root.
    // FlagShowRoot makes the root the first row. FlagCheckBoxes lets items with the check box
    // feature show and toggle a box.
    enum Flag : int32_t { FlagCheckBoxes = 87, FlagShowRoot = 89, FlagOwnsItems = 90 };

    MTreeControlT(MControl* parent, const MString& name) : MListBoxBase(parent, name, true)
    {
        SetFlag(FlagOwnsItems, true);
        SetFlag(FlagShowRoot, true);
        // The check box side is read from the style once, at construction.
        checkBoxSize_ = GetStyle()->GetMetric(TreeItemCheckBoxSize);
        SetControlType(int32_t(MControlType::TreeControl));
        // Scroll bar changes are routed to OnScrollBar, which turns the bar position into a top
        // item.
        GetScrollBar()->NotifyEvents[NotifyChange].AddHandler(this, &MTreeControlT::OnScrollBar);
        ApplyStyleDefaultSize();
    }
    ~MTreeControlT() override
    {
        // Without the flag the root is not deleted here and stays with whoever set it.
        if (GetFlag(FlagOwnsItems))
            delete root_;
    }

    // --- Items ---

    void SetRoot(I* item)
    {
        MSynchronizationLocker locker = WriteLock();
        // Setting the same root again does nothing, so an owned root is never deleted while it is
        // still in use.
        if (item == root_)
            return;
        if (GetFlag(FlagOwnsItems))
            delete root_;
        root_ = item;
        // The cached item pointers belong to the old tree, so they are cleared and the row count
        // is marked stale.
        selected_ = firstVisible_ = countedTop_ = nullptr;
        rowsCounted_ = false;
        // Without window layout the recount waits for a later Actualise or rectangle update.
        if (IsWindowLayoutEnabled()) {
            Actualise();
            Invalidate();
        }
    }
    void CreateRoot() { SetRoot(new I()); }
    bool HasRoot() const { return root_ != nullptr; }
    I* GetRoot() const { return root_; }
    I* GetSelectedItem() const { return selected_; }
    bool ShowsRoot() const { return GetFlag(FlagShowRoot); }
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetTotalRows() const { return totalRows_; }
    int32_t GetFirstVisibleRow() const { return firstVisibleRow_; }
    int32_t GetRowsDisplayed() const { return rowsDisplayed_; }
    int32_t GetCheckBoxSide() const { return checkBoxSize_; }

    // --- Shown items, in pre-order ---

    bool IsShownItem(const I* item) const { return item && (item != root_ || ShowsRoot()); }
    // Both the tree's flag and the item's own feature must be set.
    bool HasCheckBox(const I* item) const { return GetFlag(FlagCheckBoxes) && item->HasCheckBox(); }

    I* GetFirstShownItem() const
    {
        if (!root_)
            return nullptr;
        if (ShowsRoot())
            return root_;
        // With the root hidden, its first child leads; a hidden root without children gives no
        // rows at all.
        return root_->HasNoChildren() ? nullptr : root_->GetChild(0);
    }
    I* GetLastShownItem() const
    {
        I* item = nullptr;
        if (root_ && ShowsRoot())
            item = root_;
        else if (root_)
            item = root_->GetLastChild();
        // The last row is reached by descending through open last children. For example, if the
        // root is open, its last child B is open and B's last child C is closed, the result is C.
        return item ? LastOpenDescendant(item) : nullptr;
    }
    I* GetNextShownItem(const I* item) const
    {
        // This is the pre-order step: into an open item's first child, otherwise to the next
        // sibling of the item or of its nearest ancestor that has one. The climb stops at the
        // root, so the walk never leaves this tree.
        if (item->IsOpen() && !item->HasNoChildren())
            return item->GetChild(0);
        for (const I* p = item; p && p != root_; p = p->GetParent())
            if (p->GetNext())
                return p->GetNext();
        return nullptr;
    }
    I* GetPreviousShownItem(const I* item) const
    {
        // The previous sibling's last open descendant comes right before the item. Without a
        // previous sibling the parent does, unless that parent is the hidden root.
        if (item->GetPrevious())
            return LastOpenDescendant(item->GetPrevious());
        I* parent = item->GetParent();
        return parent && IsShownItem(parent) ? parent : nullptr;
    }
    I* GetFirstVisibleItem()
    {
        MSynchronizationLocker locker = ReadLock();
        if (!root_)
            return nullptr;
        // The top item is filled in lazily; after ResetFirstVisible, SetRoot or LoadState it falls
        // back to the first shown item.
        if (!firstVisible_)
            firstVisible_ = GetFirstShownItem();
        return firstVisible_;
    }

    // --- Rows ---

    int32_t GetRowHeight() const { return std::max(GetItemHeight(), 1); }

    I* GetItemAtY(int32_t y)
    {
        MSynchronizationLocker locker = ReadLock();
        // The row index is measured from the client top. For example, a row height of 16 and y 40
        // below y1 give row 2. The item is then found by stepping that many shown items from the
        // top, and the result is null past the end.
        const int32_t r = (y - GetClientRect().y1) / GetRowHeight();
        I* item = GetFirstVisibleItem();
        for (int32_t i = 0; i < r && item; ++i)
            item = GetNextShownItem(item);
        return item;
    }
    // The item's row among the visible ones and its rectangle, or -1.
    int32_t GetItemRect(const I* item, MRect& rect)
    {
        MSynchronizationLocker locker = ReadLock();
        const MRect k = GetClientRect();
        const int32_t h = GetRowHeight();
        I* row = GetFirstVisibleItem();
        // Rows 0 to capacity_ inclusive are checked, so the partly covered row just below the last
        // full row still gets a rectangle.
        for (int32_t r = 0; row && r <= capacity_; ++r, row = GetNextShownItem(row))
            if (row == item) {
                // Each row is h pixels tall and its bottom edge is inclusive; for example, h 16
                // and row 2 span y1+32 to y1+47.
                rect = MRect(k.x1, k.y1 + h * r, k.x2, k.y1 + h * r + h - 1);
                return r;
            }
        return -1;
    }
    void InvalidateItem(const I* item)
    {
        MRect rect;
        if (item && GetItemRect(item, rect) >= 0)
            InvalidateRect(rect);
    }
    // Indentation levels in front of the item.
    int32_t GetUnits(const I* item) const { return item->GetLevel() + (ShowsRoot() ? 1 : 0); }
    // For example, level 2 with the root shown gives 3 units, so the item x is x1 + 2 + 14*3 = x1
    // + 44 with the default metrics.
    int32_t GetItemX(const I* item) const
    {
        return GetClientRect().x1 + leftMargin_ + indent_ * GetUnits(item);
    }
    MRect GetCheckBoxRect(const I* item, const MRect& row) const
    {
        // The box is centred vertically in the row. For example, a row 16 high and a side of 11
        // give y = y1 + 8 - 5 = y1 + 3.
        const int32_t x = GetItemX(item), y = row.y1 + (row.y2 - row.y1 + 1) / 2 - checkBoxSize_ / 2;
        return MRect(x, y, x + checkBoxSize_ - 1, y + checkBoxSize_ - 1);
    }
    // The item whose check box (or expander) takes the point, or null.
    I* GetCheckBoxAt(MPoint point)
    {
        I* item = GetItemAtY(point.y);
        if (!item || !HasCheckBox(item))
            return nullptr;
        const int32_t x = GetItemX(item);
        // The hit test spans x to x + side, which is one pixel wider than the painted box.
        return point.x >= x && point.x <= x + checkBoxSize_ ? item : nullptr;
    }
    I* GetExpanderAt(MPoint point)
    {
        I* item = GetItemAtY(point.y);
        if (!item || item->HasNoChildren())
            return nullptr;
        const int32_t x = GetItemX(item);
        // The expander zone is the indent to the left of the item x, where PaintItem draws the
        // item's connector and expander.
        return point.x >= x - indent_ && point.x <= x ? item : nullptr;
    }

    // --- Scrolling and selection ---

    void UpdateScrolling()
    {
        MSynchronizationLocker locker = WriteLock();
        const MRect k = GetClientRect();
        // A collapsed client area leaves all scroll state as it was.
        if (k.y2 - k.y1 + 1 < 1)
            return;
        bool selectedNow = false;
        // The first shown item is selected by default, and selectedNow makes sure that fresh
        // selection is scrolled into view.
        if (!selected_) {
            selected_ = GetFirstShownItem();
            selectedNow = selected_ != nullptr;
        }
        // Only whole rows count: for example, 100 pixels at 16 per row give 6. A client area lower
        // than one row stops the update here.
        capacity_ = (k.y2 - k.y1 + 1) / GetRowHeight();
        if (capacity_ == 0)
            return;
        // The top is repaired before counting, so a top hidden inside a closed item counts from
        // its closed ancestor.
        RecoverFirstVisible();
        I* first = GetFirstVisibleItem();
        CountRows(first);
        // This is the number of rows from the top to the end of the list, capped at the page size.
        rowsDisplayed_ = std::min(capacity_, totalRows_ - firstVisibleRow_);
        // Fill the rows below the last item from above.
        for (int32_t free = capacity_ - rowsDisplayed_; free > 0 && first; --free) {
            // Each step moves the top up by one shown item, so a short tail at the end is padded
            // with earlier rows. For example, with 10 rows, capacity 6 and the top at row 7, 3
            // rows show at first; the top then moves up to row 4 and 6 rows show.
            I* previous = GetPreviousShownItem(first);
            if (!previous)
                break;
            first = previous;
            --firstVisibleRow_;
            ++rowsDisplayed_;
        }
        // countedTop_ records the top whose row firstVisibleRow_ now holds, for the next
        // incremental count.
        firstVisible_ = countedTop_ = first;
        // An earlier selection is forced into view only while IsLaidOut is false; a selection just
        // chosen here is always shown.
        if (selected_ && (selectedNow || !IsLaidOut()))
            EnsureVisible(selected_);
        // The bar ranges over the row indexes 0 to totalRows_ - 1, with a page of capacity_ rows.
        GetScrollBar()->SetRange(0, std::max(totalRows_ - 1, 0), firstVisibleRow_, capacity_);
    }

    // The top row goes back to the first shown item (before its item is deleted).
    void ResetFirstVisible()
    {
        MSynchronizationLocker locker = WriteLock();
        firstVisible_ = nullptr;
    }
    void SetFirstVisible(I* item)
    {
        const MRect k = GetClientRect();
        // An empty client area ignores the request.
        if (k.y2 < k.y1)
            return;
        MSynchronizationLocker locker = WriteLock();
        // Null and the hidden root cannot become the top, and asking for the current top does
        // nothing.
        if (item == GetFirstVisibleItem() || !IsShownItem(item))
            return;
        firstVisible_ = item;
        // The ancestors of the new top are opened so it is really shown. Refresh then recounts and
        // repairs the page.
        OpenAncestors(item, true);
        Refresh();
        PostScrolled();
    }
    void EnsureVisible(I* item)
    {
        if (!item)
            return;
        MSynchronizationLocker locker = WriteLock();
        // An item on screen or just below it is found from the top row, without a walk of the whole tree.
        I* top = GetFirstVisibleItem();
        I* row = top;
        for (int32_t d = 0; row && d <= capacity_; ++d, row = GetNextShownItem(row))
            if (row == item) {
                // An item in the partial row just below the page scrolls the list down by exactly
                // one row.
                if (d == capacity_)
                    SetFirstVisible(GetNextShownItem(top));
                return;
            }
        // Otherwise the item's index is found by a full walk; an item with d from 0 to capacity_ -
        // 1 is already on the page.
        const int32_t r = IndexOfShown(item), d = r - firstVisibleRow_;
        if (r >= 0 && d >= 0 && d < capacity_)
            return;
        I* target = item;
        // An item below the page moves the top down d + 1 - capacity_ rows, so it becomes the last
        // full row; for example, capacity 6 and d 9 move the top 4 rows. An item above the page or
        // hidden by closed ancestors becomes the top itself, and SetFirstVisible opens its
        // ancestors.
        if (r >= 0 && d >= capacity_) {
            target = top;
            for (int32_t i = 0; i < d + 1 - capacity_; ++i)
                if (I* next = GetNextShownItem(target))
                    target = next;
        }
        SetFirstVisible(target);
    }
    void SetSelected(I* item, bool notify)
    {
        MSynchronizationLocker locker = WriteLock();
        // Reselecting the same item neither repaints nor posts a change.
        if (item == selected_)
            return;
        // The old and new rows are repainted only where they are on screen.
        InvalidateItem(selected_);
        InvalidateItem(item);
        selected_ = item;
        if (notify)
            PostSelectionChanged();
    }
    void ToggleOpen(I* item)
    {
        MSynchronizationLocker locker = WriteLock();
        if (!item || item->HasNoChildren())
            return;
        const bool open = !item->IsOpen();
        // Closing an item that holds the selection moves the selection to the item, since its
        // children stop being rows.
        if (!open && selected_ && selected_->IsDescendantOf(item))
            selected_ = item;
        // Items that drop their children on closing must not leave the top row inside them.
        if (!open && firstVisible_ && firstVisible_->IsDescendantOf(item))
            firstVisible_ = item;
        item->SetOpen(open);
        rowsCounted_ = false;
        // Opening first scrolls the last child into view and then the item, so as much of the
        // subtree as fits shows while the item stays on screen.
        if (open) {
            EnsureVisible(item->GetLastChild());
            EnsureVisible(item);
        }
        Actualise();
        // Listeners hear of the change after the rows have been recounted.
        OnItemOpenChanged.Post(nullptr, MOnItemParams<I*>(this, item));
    }
    void ToggleCheck(I* item)
    {
        MSynchronizationLocker locker = WriteLock();
        if (!item || !item->IsEnabled())
            return;
        // Any nonzero check state, including a third state, toggles to 0.
        item->SetCheckState(item->GetCheckState() == 0 ? 1 : 0);
        InvalidateItem(item);
        OnItemCheckChanged.Post(nullptr, MOnItemParams<I*>(this, item));
    }
    void OpenAncestors(I* item, bool open)
    {
        MSynchronizationLocker locker = WriteLock();
        // The walk starts at the parent, so the item's own open state is unchanged and the root is
        // included.
        for (I* p = item ? item->GetParent() : nullptr; p; p = p->GetParent())
            if (p->IsOpen() != open) {
                p->SetOpen(open);
                rowsCounted_ = false;
            }
        Invalidate();
    }
    void OpenAll(I* item, bool open)
    {
        MSynchronizationLocker locker = WriteLock();
        // A null item stands for the root.
        if (!item)
            item = root_;
        if (!item)
            return;
        // Descendants are set first and then the ancestors; the item itself keeps its open state.
        // This is why opening the root changes only the items below it.
        OpenDescendants(item, open);
        rowsCounted_ = false;
        OpenAncestors(item, open);
    }

    // --- Control operations ---

    void LoadXmlAttributes(MXMLItem& element) override
    {
        MListBoxBase::LoadXmlAttributes(element);
        if (element.HasAttribute(MString("showroot")))
            SetFlag(FlagShowRoot, element.GetAttribute(MString("showroot"), 0) != 0);
    }
    MPoint GetContentSize() override
    {
        // The base result is discarded: the tree asks for no width and for the height of the
        // minimum number of rows.
        MListBoxBase::GetContentSize();
        return MPoint(0, GetItemHeight() * GetMinVisibleRows());
    }
    void UpdateRectangles() override
    {
        MSynchronizationLocker locker = WriteLock();
        MListBoxBase::UpdateRectangles();
        UpdateScrolling();
    }
    // Counts the shown rows anew, then updates the scrolling and repaints.
    void Actualise() override
    {
        MSynchronizationLocker locker = WriteLock();
        // Clearing rowsCounted_ makes CountRows count every row again instead of walking from
        // countedTop_.
        rowsCounted_ = false;
        Refresh();
    }

    void Paint(MDrawer& drawer) override
    {
        if (!root_)
            return;
        const MRect k = GetClientRect();
        const MRect previous = drawer.GetClipRect();
        // Painting is clipped to the client area, and only rows that cross the incoming clip
        // rectangle are painted.
        MDrawerClipScope clip(&drawer, k, true);
        const MRect r = k.GetIntersection(previous);
        // For example, h 16 and a clip from k.y1+20 to k.y1+60 give rows 1 to 3.
        const int32_t h = GetRowHeight(), firstRow = (r.y1 - k.y1) / h, lastRow = (r.y2 - k.y1) / h;
        int32_t row = 0;
        // Rows before firstRow are still walked, since each row's item is reached only by stepping
        // from the top.
        for (I* item = GetFirstVisibleItem(); item && row <= lastRow; item = GetNextShownItem(item), ++row) {
            if (row < firstRow)
                continue;
            const MRect rect(k.x1, k.y1 + h * row, k.x2, k.y1 + h * row + h - 1);
            MDrawerClipScope rowClip(&drawer, rect.GetIntersection(k), true);
            if (!rowClip.IsEmpty())
                PaintItem(drawer, MRect(rect.x1 + 2, rect.y1, rect.x2 - 2, rect.y2), k, item);
        }
    }

    int32_t OnSystemEvent(const MSystemEvent& event) override
    {
        MSynchronizationLocker locker = ReadLock();
        // With no root, every event goes to the base list box.
        if (!root_)
            return MListBoxBase::OnSystemEvent(event);
        switch (event.kind) {
        case MSystemEvent::LeftDown:
        case MSystemEvent::LeftDoubleClick:
            return OnPress(event);
        case MSystemEvent::MouseWheel:
            OnWheel(event);
            return 1;
        case MSystemEvent::KeyDown:
            return OnKeyDown(event);
        case MSystemEvent::KeyUp:
            // Key-ups of the keys handled on key-down are swallowed, so the base does not act on
            // them a second time.
            if (IsTreeKey(event.keyCode))
                return 1;
            return MListBoxBase::OnSystemEvent(event);
        default:
            return MListBoxBase::OnSystemEvent(event);
        }
    }

    // "link" over a check box or an expander.
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override
    {
        MSynchronizationLocker locker = ReadLock();
        // The link cursor shows only inside the client area, over a check box or an expander zone.
        if (root_ && GetClientRect().Contains(point) && (GetCheckBoxAt(point) || GetExpanderAt(point))) {
            cursor = nullptr;
            return MStdCursor::Link;
        }
        return MListBoxBase::GetCursor(point, cursor);
    }

    void GenerateDoc(MXMLItem& item) override
    {
        MSynchronizationLocker locker = ReadLock();
        MListBoxBase::GenerateDoc(item);
        item.SetAttribute(MString("controlname"), TranslateText(MString("Tree-control")));
        for (const char* text :
             {"<control>Left mouse button</control> selects an item. If you click on a check-box, the item "
              "will be checked/unchecked.",
              "<control>Mouse-wheel</control>, <control>up</control> and <control>down</control> arrow keys, "
              "<control>page-up</control> and <control>page-down</control> move the selection.",
              "<control>Enter</control> opens/closes selected item.",
              "<control>Space</control> checks or unchecks selected item.",
              "<control>Home</control> key selects the topmost item, <control>End</control> selects the last "
              "one."})
            (new MXMLItem(&item, MString("controlitem")))->SetText(TranslateText(MString(text)));
    }

    // The paths of the selected and the top item, then the open and check states from the root.
    bool SaveState(MXMLItem& state) override
    {
        MSynchronizationLocker locker = ReadLock();
        // The state element is cleared first, so paths and item entries from earlier saves do not
        // pile up.
        state.Clear();
        bool written = MListBoxBase::SaveState(state);
        // written reports whether anything was stored: base state, a non-empty path or any item
        // entry.
        written |= SaveItemPath(selected_, state, "selected");
        written |= SaveItemPath(GetFirstVisibleItem(), state, "firstvisible");
        if (root_) {
            // A hidden root is marked open so SaveItemState writes its children's entries; a
            // hidden root's open state does not change which rows show.
            if (!ShowsRoot())
                root_->SetOpen(true);
            SaveItemState(root_, state);
        }
        return written;
    }
    void LoadState(MXMLItem& state) override
    {
        MSynchronizationLocker locker = WriteLock();
        MListBoxBase::LoadState(state);
        if (!root_)
            return;
        // The old pointers are cleared and every item is reset to closed and unchecked, so items
        // absent from the state come back closed.
        selected_ = firstVisible_ = nullptr;
        rowsCounted_ = false;
        ResetItemStates(root_);
        LoadItemState(root_, state);
        // A path whose first step fails yields the root, which is not selected when it is hidden.
        I* s = FindItemByPath(state, "selected");
        if (s && IsShownItem(s))
            SetSelected(s, true);
        I* f = FindItemByPath(state, "firstvisible");
        // The hidden root is not taken as the top; in that case the top is rebuilt from the first
        // shown item.
        if (f != root_ || ShowsRoot())
            firstVisible_ = f;
    }

    // --- Overridable per item ---

    virtual void PaintItem(MDrawer& drawer, MRect row, MRect k, I* item)
    {
        MDrawState state = GetDrawState();
        // A disabled item paints disabled and never gets the selected bit in its feature byte.
        if (!item->IsEnabled())
            state.Set(MDrawState::Enabled, false);
        const MDrawState saved = drawer.GetDrawState();
        drawer.SetDrawState(state);
        uint8_t f = item->GetFeatures();
        const bool selected = item == selected_;
        // The selected bit goes into the feature byte only for enabled items, while the style
        // still receives the plain selected flag.
        if (item->IsEnabled() && selected)
            f |= MListBoxItemBaseWithFeatures::Selected;
        MStyle* style = GetStyle();
        style->PaintItemSelection(this, drawer, row, f, selected);
        const int32_t x = GetItemX(item);
        int32_t captionX = x;
        MRect box;
        const bool check = HasCheckBox(item);
        if (check) {
            box = GetCheckBoxRect(item, row);
            // The caption starts after the box plus the item margin.
            captionX = box.x2 + GetItemMargin();
        }
        const int32_t units = GetUnits(item), my = (row.y1 + row.y2) / 2;
        // lx is the column of the item's own connector, one indent left of the item plus the line
        // offset. For example, 3 units give x1 + 2 + 5 + 28 = x1 + 35.
        int32_t lx = k.x1 + leftMargin_ + lineOffset_ + indent_ * (units - 1);
        // The vertical line runs to the row bottom when a sibling follows; otherwise it stops at
        // the middle, forming an L with the stub.
        style->PaintTreeLine(this, drawer, lx, row.y1, lx, item->GetNext() ? row.y2 : my);
        // The horizontal stub ends lineGap_ pixels before the item x.
        style->PaintTreeLine(this, drawer, lx, my, x - lineGap_, my);
        if (!item->HasNoChildren())
            style->PaintTreeExpander(this, drawer,
                                     MRect(lx - expanderSize_ / 2, my - expanderSize_ / 2,
                                           lx - expanderSize_ / 2 + expanderSize_,
                                           my - expanderSize_ / 2 + expanderSize_),
                                     lx, my, item->IsOpen());
        // The vertical lines of the ancestors that have a next sibling (the root has none).
        for (I* a = item->GetParent(); a && a != root_; a = a->GetParent()) {
            // Each ancestor's line column lies one indent further to the left.
            lx -= indent_;
            if (a->GetNext())
                style->PaintTreeLine(this, drawer, lx, row.y1, lx, row.y2);
        }
        item->GetCaption().Paint(drawer, MRect(captionX, row.y1, row.x2, row.y2), state);
        if (check)
            style->PaintItemCheckBox(this, drawer, f, box);
        // The drawer's state is restored so the next row starts from the control's own state.
        drawer.SetDrawState(saved);
    }
    virtual bool SaveItemState(I* item, MXMLItem& element)
    {
        // An entry is written only when the item is checked or open, or when check boxes are on
        // and a child below has something to write. Closed subtrees are therefore walked only in
        // trees with check boxes.
        bool written = SaveCheck(item, element);
        if (item->IsOpen())
            element.SetAttribute(MString("open"), 1), written = true;
        else if (!GetFlag(FlagCheckBoxes))
            return written;
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            I* child = item->GetChild(i);
            const MString text = child->GetText();
            // Children without text cannot be found again by their path, so they are skipped.
            if (text.IsEmpty())
                continue;
            auto* sub = new MXMLItem(nullptr, MString("item"));
            // Children whose children cannot be walked store only their check state.
            const bool wrote = child->CanWalkChildren() ? SaveItemState(child, *sub) : SaveCheck(child, *sub);
            // Entries with nothing to store are discarded, so the state holds only the differences
            // from closed and unchecked.
            if (!wrote) {
                delete sub;
                continue;
            }
            // The id is the child's text, which is the key that LoadItemState and FindItemByPath
            // match on.
            sub->SetAttribute(MString("id"), text);
            element.AddChild(sub);
            written = true;
        }
        return written;
    }
    virtual void LoadItemState(I* item, MXMLItem& element)
    {
        rowsCounted_ = false;
        // Check states are applied only when the tree has check boxes; a missing attribute gives 0
        // for both check and open.
        if (GetFlag(FlagCheckBoxes))
            item->SetCheckState(element.GetAttribute(MString("check"), 0));
        item->SetOpen(element.GetAttribute(MString("open"), 0) != 0);
        for (int32_t i = 0; i < element.GetChildCount(); ++i) {
            MXMLItem& sub = *element.GetChild(i);
            if (sub.GetName() != MString("item"))
                continue;
            // Entries whose id matches no child are ignored; with duplicate texts the plain lookup
            // takes the first matching child.
            if (I* child = FindChildByText(item, sub.GetAttribute(MString("id"), MString())))
                LoadItemState(child, sub);
        }
    }

    // The item reached by the path stored under the name (the root when its first step fails).
    I* FindItemByPath(MXMLItem& state, const char* name)
    {
        MSynchronizationLocker locker = WriteLock();
        if (!root_)
            return nullptr;
        MXMLItem* path = nullptr;
        for (int32_t i = 0; i < state.GetChildCount() && !path; ++i)
            if (state.GetChild(i)->GetName() == MString(name))
                path = state.GetChild(i);
        // A missing path element is created empty under the state, and an empty path leads to the
        // root.
        if (!path)
            path = new MXMLItem(&state, MString(name));
        I* item = root_;
        for (int32_t i = 0; i < path->GetChildCount(); ++i) {
            MXMLItem& step = *path->GetChild(i);
            if (step.GetName() != MString("item"))
                continue;
            I* child = FindChildByText(item, step.GetAttribute(MString("id"), MString()));
            // The walk stops at the first unmatched step and keeps the deepest item found; for
            // example, a/b/x with no x gives b.
            if (!child)
                break;
            item = child;
        }
        return item;
    }
    static I* FindChildByText(I* item, const MString& text)
    {
        if (text.IsEmpty())
            return nullptr;
        // Items with a lookup of their own (exact names first) are asked.
        if constexpr (requires { item->FindChild(text); }) {
            // A negative index means there is no match.
            const int32_t i = item->FindChild(text);
            return i >= 0 ? item->GetChild(i) : nullptr;
        }
        for (int32_t i = 0; i < item->GetChildCount(); ++i)
            if (item->GetChild(i)->GetText() == text)
                return item->GetChild(i);
        return nullptr;
    }

    ItemEvent OnItemCheckChanged;
    ItemEvent OnItemOpenChanged;

private:
    enum : int32_t { TreeItemCheckBoxSize = 11 };

    static I* LastOpenDescendant(I* item)
    {
        while (item->IsOpen() && !item->HasNoChildren())
            item = item->GetLastChild();
        return item;
    }
    void Refresh()
    {
        UpdateScrolling();
        Invalidate();
    }
    // The number of shown rows and the top item's row. While the shown rows are
    // unchanged the count is kept and the row is found by a short walk from the
    // last counted top item; otherwise (or when the top moved far) all are counted.
    void CountRows(const I* first)
    {
        if (first && RowsCounted()) {
            const I* down = countedTop_;
            const I* up = countedTop_;
            // The search steps down and up from the last counted top at the same time, for up to
            // twice the capacity. For example, after a page down of 6 rows the new top is met at d
            // 6, so the row grows by 6 without a full count.
            for (int32_t d = 0; d <= 2 * capacity_ && (down || up); ++d) {
                if (down == first || up == first) {
                    firstVisibleRow_ += down == first ? d : -d;
                    return;
                }
                down = down ? GetNextShownItem(down) : nullptr;
                up = up ? GetPreviousShownItem(up) : nullptr;
            }
        }
        // A full count walks every shown row and records the top's row; a top that is not found
        // leaves row 0.
        totalRows_ = 0;
        firstVisibleRow_ = 0;
        for (I* item = GetFirstShownItem(); item; item = GetNextShownItem(item), ++totalRows_)
            if (item == first)
                firstVisibleRow_ = totalRows_;
        rowsCounted_ = true;
        // The show-root flag is remembered, because showing or hiding the root shifts every row
        // and voids the count.
        countedShowRoot_ = ShowsRoot();
    }
    bool RowsCounted() const { return rowsCounted_ && countedShowRoot_ == ShowsRoot(); }
    // The item's index among all shown items, or -1.
    int32_t IndexOfShown(const I* item) const
    {
        int32_t i = 0;
        for (I* p = GetFirstShownItem(); p; p = GetNextShownItem(p), ++i)
            if (p == item)
                return i;
        return -1;
    }
    // A top item that a closed ancestor hides gives way to the highest closed ancestor, which is shown.
    void RecoverFirstVisible()
    {
        if (!firstVisible_)
            return;
        // The hidden root cannot be the top, so it is dropped and GetFirstVisibleItem rebuilds the
        // top from the first shown item.
        if (!IsShownItem(firstVisible_)) {
            firstVisible_ = nullptr;
            return;
        }
        // Walking up keeps the last closed ancestor found, which is the highest one. For example,
        // A closed above B closed above the top gives A. The walk stops below a hidden root.
        for (I* p = firstVisible_->GetParent(); p && IsShownItem(p); p = p->GetParent())
            if (!p->IsOpen())
                firstVisible_ = p;
    }
    static void OpenDescendants(I* item, bool open)
    {
        for (int32_t i = 0; i < item->GetChildCount(); ++i) {
            item->GetChild(i)->SetOpen(open);
            OpenDescendants(item->GetChild(i), open);
        }
    }
    static void ResetItemStates(I* item)
    {
        // Each item is reset to closed and unchecked before the saved states are applied over it.
        item->SetCheckState(0);
        item->SetOpen(false);
        // Children not listed yet (a directory not scanned) have no states to reset.
        if (!item->CanWalkChildren())
            return;
        for (int32_t i = 0; i < item->GetChildCount(); ++i)
            ResetItemStates(item->GetChild(i));
    }
    bool SaveCheck(I* item, MXMLItem& element)
    {
        // Unchecked items, and any item in a tree without check boxes, store nothing.
        if (!GetFlag(FlagCheckBoxes) || item->GetCheckState() == 0)
            return false;
        element.SetAttribute(MString("check"), MString("1"));
        return true;
    }
    bool SaveItemPath(I* item, MXMLItem& state, const char* name)
    {
        if (!item)
            return false;
        std::vector<MString> texts;
        // Texts are gathered from the item upwards, skipping empty ones and the root, and are then
        // written root first. The root alone gives an empty path and false.
        for (I* p = item; p && p != root_; p = p->GetParent())
            if (!p->GetText().IsEmpty())
                texts.push_back(p->GetText());
        auto* path = new MXMLItem(&state, MString(name));
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            (new MXMLItem(path, MString("item")))->SetAttribute(MString("id"), *it);
        return !texts.empty();
    }
    static bool IsTreeKey(int32_t key)
    {
        // In the standard virtual key order, VK_PRIOR through VK_HOME covers page-up, page-down,
        // end and home.
        return key == platform::window::VK_RETURN || key == platform::window::VK_SPACE
            || (key >= platform::window::VK_PRIOR && key <= platform::window::VK_HOME)
            || key == platform::window::VK_UP || key == platform::window::VK_DOWN;
    }

    bool OnScrollBar(MOnNotifyParams*)
    {
        MSynchronizationLocker locker = WriteLock();
        // Walked to from the counted top row when that is nearer than the first row.
        const int32_t p = GetScrollBar()->GetPosition();
        I* item = GetFirstShownItem();
        int32_t d = p;
        // The walk starts from the counted top when it is nearer than the first row. For example,
        // position 50 with the top at row 48 walks 2 rows instead of 50.
        if (RowsCounted() && countedTop_ && std::abs(p - firstVisibleRow_) < p) {
            item = countedTop_;
            d = p - firstVisibleRow_;
        }
        for (; item && d > 0; --d)
            item = GetNextShownItem(item);
        // A negative distance walks upwards.
        for (; item && d < 0; ++d)
            item = GetPreviousShownItem(item);
        // A position past the last row runs out of items and changes nothing.
        if (item)
            SetFirstVisible(item);
        return true;
    }
    int32_t OnPress(const MSystemEvent& event)
    {
        const MPoint point = WindowToControl(event.position);
        // Presses outside the client area go to the base list box.
        if (!GetClientRect().Contains(point))
            return MListBoxBase::OnSystemEvent(event);
        // A check box takes precedence over an expander, and an expander over the row; a double
        // click on a row both selects it and toggles it.
        if (I* item = GetCheckBoxAt(point))
            ToggleCheck(item);
        else if (I* expander = GetExpanderAt(point))
            ToggleOpen(expander);
        else if (I* row = GetItemAtY(point.y)) {
            MSynchronizationLocker locker = WriteLock();
            SetSelected(row, true);
            if (event.kind == MSystemEvent::LeftDoubleClick)
                ToggleOpen(row);
        }
        return 1;
    }
    void OnWheel(const MSystemEvent& event)
    {
        // With the scroll bar visible the wheel scrolls the page. Otherwise it moves the selection
        // by one item whatever the step count, downwards for negative steps.
        if (GetScrollBar()->IsVisibleOnScreen()) {
            GetScrollBar()->OnSystemEvent(event);
            return;
        }
        const int32_t steps = event.GetWheelSteps();
        if (selected_ && steps != 0)
            Step(steps < 0 ? GetNextShownItem(selected_) : GetPreviousShownItem(selected_));
    }
    // Selects the item (when there is one) with notification and scrolls it into view.
    void Step(I* item)
    {
        if (!item)
            return;
        SetSelected(item, true);
        EnsureVisible(item);
    }
    void PageMove(bool down)
    {
        MSynchronizationLocker locker = WriteLock();
        // The selection moves by up to capacity_ items and stops at either end; the change is
        // posted even when the selection stayed put.
        if (!selected_)
            return;
        InvalidateItem(selected_);
        for (int32_t i = 0; i < capacity_; ++i) {
            I* next = down ? GetNextShownItem(selected_) : GetPreviousShownItem(selected_);
            if (!next)
                break;
            selected_ = next;
        }
        InvalidateItem(selected_);
        EnsureVisible(selected_);
        PostSelectionChanged();
    }
    int32_t OnKeyDown(const MSystemEvent& event)
    {
        switch (event.keyCode) {
        case platform::window::VK_RETURN:
            if (selected_)
                ToggleOpen(selected_);
            return 1;
        case platform::window::VK_SPACE:
            // Space toggles the check of an item with a check box and otherwise opens or closes
            // the item.
            if (selected_ && HasCheckBox(selected_))
                ToggleCheck(selected_);
            else if (selected_)
                ToggleOpen(selected_);
            return 1;
        case platform::window::VK_PRIOR:
        case platform::window::VK_NEXT:
            PageMove(event.keyCode == platform::window::VK_NEXT);
            return 1;
        case platform::window::VK_END:
        case platform::window::VK_HOME: {
            // Home and End select the item and make it the top; near the end, the update that
            // follows fills the page from above.
            I* item = event.keyCode == platform::window::VK_END ? GetLastShownItem() : GetFirstShownItem();
            if (item) {
                SetSelected(item, true);
                SetFirstVisible(item);
            }
            return 1;
        }
        case platform::window::VK_UP:
        case platform::window::VK_DOWN:
            if (selected_)
                Step(event.keyCode == platform::window::VK_UP ? GetPreviousShownItem(selected_)
                                                              : GetNextShownItem(selected_));
            return 1;
        default:
            return MListBoxBase::OnSystemEvent(event);
        }
    }

    // The root is owned only while FlagOwnsItems is set; selected_, firstVisible_ and countedTop_
    // point into its tree.
    I* root_ = nullptr;
    I* selected_ = nullptr;
    // Null here stands for the first shown item, which GetFirstVisibleItem fills in.
    I* firstVisible_ = nullptr;
    // The top item when the rows were last counted or stepped (its row is firstVisibleRow_).
    I* countedTop_ = nullptr;
    // rowsCounted_ together with countedShowRoot_ tells CountRows whether totalRows_ and
    // firstVisibleRow_ are still valid.
    bool rowsCounted_ = false;
    bool countedShowRoot_ = true;
    // This is the number of whole rows that fit the client area, as set by UpdateScrolling.
    int32_t capacity_ = 1;
    int32_t totalRows_ = 1;
    int32_t firstVisibleRow_ = 0;
    int32_t rowsDisplayed_ = 0;
    // These are pixel metrics: the margin before the first column, the indent per level, the line
    // offset inside an indent, the gap before the item and the expander side.
    int32_t leftMargin_ = 2;
    int32_t indent_ = 14;
    int32_t lineOffset_ = 5;
    int32_t lineGap_ = 2;
    int32_t expanderSize_ = 9;
    // This is read from the style in the constructor.
    int32_t checkBoxSize_ = 0;
};
