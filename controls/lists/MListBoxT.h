#pragma once

#include "controls/lists/MListBoxBase.h"
#include "controls/lists/MListBoxItem.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/containers/MList.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "ui/style/MStyle.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

// A product or sum of numbers that may come from XML, saturated to the int range.
inline int32_t MSaturatedInt(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The list box over an owning item list L (MList<T, 2>): rows in one or more
// columns, a current row, optional multi-selection and check boxes, the
// vertical scroll bar of the base, painting through the style and the user's
// input. With a fixed row height all geometry is arithmetic; with variable
// heights every row is measured when it is needed. A column count or width,
// or a row height, below 1 counts as 1 wherever it divides or multiplies.
template <typename L>
class MListBoxT : public MListBoxBase {
public:
    using Item = std::remove_pointer_t<decltype(std::declval<L&>().GetItem(0))>;
    using Traits = MListBoxItemTraits<Item>;
    using CheckEvent = MEvent<MOnItemParams<Item*>, MHandlerNoAdditionals>;

    enum Flag : int32_t {
        FlagOwnsItems = 89,
        FlagMultiSelect = 90,
        FlagSelectOnMove = 91,
        FlagItemMovable = 92,
        FlagComputeColumnCount = 93,
        FlagSkipDisabled = 94,
    };

    MListBoxT(MControl* parent, const MString& name) : MListBoxBase(parent, name, false)
    {
        SetFlag(FlagOwnsItems, true);
        for (int32_t flag : {FlagMultiSelect, FlagSelectOnMove, FlagItemMovable, FlagSkipDisabled})
            SetFlag(flag, false);
        SetUpperCaseText(false);
        SetControlType(int32_t(MControlType::ListBox));
        GetScrollBar()->NotifyEvents[NotifyChange].AddHandler(this, &MListBoxT::OnScrollBarNotify);
        ApplyStyleDefaultSize();
    }
    // A list that does not own its items (flag 89 cleared) leaves the list to whoever took it over.
    ~MListBoxT() override
    {
        if (GetFlag(FlagOwnsItems))
            delete items_;
    }

    // --- Items ---

    void EnsureItemList()
    {
        MSynchronizationLocker locker = ReadLock();
        if (!items_)
            items_ = new L;
    }
    // The list box owns the item from now on.
    void AddItem(Item* item)
    {
        {
            MSynchronizationLocker locker = WriteLock();
            EnsureItemList();
            items_->Add(item);
        }
        Actualise();
    }
    void RemoveAllItems()
    {
        MSynchronizationLocker locker = WriteLock();
        if (!items_)
            return;
        items_->DeleteAll();
        Actualise();
    }
    void RemoveItem(Item* item)
    {
        MSynchronizationLocker locker = WriteLock();
        if (items_)
            RemoveItemAt(items_->IndexOf(item));
    }
    void RemoveItemAt(int32_t index)
    {
        MSynchronizationLocker locker = WriteLock();
        if (!IsValidIndex(index))
            return;
        items_->DeleteAt(index);
        Actualise();
    }
    L* GetItemList() const { return items_; }
    int32_t GetItemCount() const { return items_ ? items_->GetCount() : 0; }
    bool IsValidIndex(int32_t index) const { return items_ && index >= 0 && index < items_->GetCount(); }
    // No range check.
    Item* GetItem(int32_t index) const { return items_->GetItem(index); }

    // --- Current row and selection ---

    int32_t GetSelectedIndex() const { return current_; }
    Item* GetSelectedItem() const { return IsValidIndex(current_) ? GetItem(current_) : nullptr; }
    int32_t GetFirstVisible() const { return firstVisible_; }
    int32_t GetPartiallyVisibleCount() const { return partiallyVisible_; }
    int32_t GetFullyVisibleCount() const { return fullyVisible_; }
    int32_t GetRowsPerPage() const { return rowsPerPage_; }
    bool IsMultiSelect() const { return GetFlag(FlagMultiSelect); }

    void SelectItem(int32_t index, bool notify)
    {
        MSynchronizationLocker locker = WriteLock();
        if (!IsValidIndex(index) || index == current_)
            return;
        if (HasFixedItemHeight()) {
            Invalidate();
            current_ = anchor_ = index;
        } else {
            InvalidateItem(current_);
            current_ = anchor_ = index;
            InvalidateItem(index);
        }
        EnsureVisible(current_);
        if (notify)
            PostSelectionChanged();
    }
    bool IsItemSelected(int32_t index) const { return IsValidIndex(index) && GetItem(index)->IsSelected(); }
    void SetItemSelected(int32_t index, bool selected, bool notify)
    {
        if (!IsValidIndex(index) || !IsMultiSelect() || GetItem(index)->IsSelected() == selected)
            return;
        GetItem(index)->SetSelected(selected);
        InvalidateItem(index);
        if (notify)
            PostSelectionChanged();
    }
    void SetAllSelected(bool selected, bool notify)
    {
        if (!items_ || !IsMultiSelect())
            return;
        for (int32_t i = 0; i < items_->GetCount(); ++i)
            GetItem(i)->SetSelected(selected);
        if (notify)
            PostSelectionChanged();
        Invalidate();
    }
    int32_t GetFirstSelectedIndex() const
    {
        for (int32_t i = 0; i < GetItemCount(); ++i)
            if (GetItem(i)->IsSelected())
                return i;
        return -1;
    }

    // --- Check boxes ---

    bool ItemHasCheckBox(int32_t index) const
    {
        return GetFlag(FlagItemChecks) && IsValidIndex(index) && GetItem(index)->HasCheckBox();
    }
    // A valid index only.
    int8_t GetItemCheckState(int32_t index) const
    {
        MSynchronizationLocker locker = ReadLock();
        return GetItem(index)->GetCheckState();
    }
    // A state outside 0..2 always counts as a change; the stored state is state & 3.
    void SetItemCheck(int32_t index, int32_t state)
    {
        MSynchronizationLocker locker = WriteLock();
        if (!IsValidIndex(index) || GetItem(index)->GetCheckState() == state)
            return;
        GetItem(index)->SetCheckState(state);
        InvalidateItem(index);
        PostItemCheckChanged(GetItem(index));
    }
    // The user's toggle: a grayed item becomes unchecked; in a multi-selection
    // the selected, enabled rows all take the clicked row's toggled state.
    void ToggleCheck(int32_t index)
    {
        MSynchronizationLocker locker = WriteLock();
        if (!IsValidIndex(index))
            return;
        Item* item = GetItem(index);
        const int32_t toggled = item->GetCheckState() == 0 ? 1 : 0;
        if (IsMultiSelect() && item->IsSelected())
            SetSelectedChecks(toggled);
        else if (item->IsEnabled())
            SetItemCheck(index, toggled);
    }
    // Every selected, enabled row of a multi-selection list, with or without a check box.
    void SetSelectedChecks(int32_t state)
    {
        if (!items_ || !IsMultiSelect())
            return;
        for (int32_t i = 0; i < items_->GetCount(); ++i)
            if (GetItem(i)->IsSelected() && GetItem(i)->IsEnabled())
                SetItemCheck(i, state);
        Invalidate();
    }
    // Without repaint or notification.
    void ClearChecksAndSelection()
    {
        MSynchronizationLocker locker = WriteLock();
        for (int32_t i = 0; i < GetItemCount(); ++i) {
            GetItem(i)->SetCheckState(0);
            GetItem(i)->SetSelected(false);
        }
    }
    bool PostItemCheckChanged(Item* item)
    {
        return OnItemCheckChanged.Post(nullptr, MOnItemParams<Item*>(this, item));
    }

    // --- Columns, rows and scrolling ---

    int32_t GetColumnCount() const { return columnCount_; }
    int32_t GetColumnWidth() const { return columnWidth_; }
    void SetColumnCount(int32_t count)
    {
        MSynchronizationLocker locker = WriteLock();
        if (count == columnCount_)
            return;
        columnCount_ = count;
        if (IsWindowLayoutEnabled())
            Actualise();
    }
    void SetColumnWidth(int32_t width)
    {
        MSynchronizationLocker locker = WriteLock();
        columnWidth_ = width;
    }
    void SetComputeColumnCount(bool on)
    {
        MSynchronizationLocker locker = WriteLock();
        if (SetFlag(FlagComputeColumnCount, on) && IsWindowLayoutEnabled())
            Actualise();
    }

    void SetFirstVisible(int32_t index)
    {
        MSynchronizationLocker locker = WriteLock();
        const int64_t n = GetItemCount();
        if (n == 0)
            return;
        const int64_t k = Columns(), v = fullyVisible_;
        int64_t f = index;
        if (HasFixedItemHeight() && k > 1) {
            f = (index / k) * k;
            if (f + v > n + k)
                f = ((n + k - v) / k) * k;
        } else if (f + v > n) {
            f = n - v;
        }
        f = std::min(std::max<int64_t>(f, 0), n - 1);
        if (f == firstVisible_)
            return;
        firstVisible_ = int32_t(f);
        Invalidate();
        UpdateScrolling();
        PostScrolled();
    }

    // Scrolls as little as needed to show the row wholly.
    void EnsureVisible(int32_t index)
    {
        MSynchronizationLocker locker = WriteLock();
        const int32_t n = GetItemCount();
        if (n == 0)
            return;
        const int32_t i = std::clamp(index, 0, n - 1);
        if (fullyVisible_ == 0) {
            SetFirstVisible(i);
            return;
        }
        if (i < firstVisible_) {
            SetFirstVisible(i);
            Invalidate();
            return;
        }
        if (i < int64_t(firstVisible_) + fullyVisible_)
            return;
        int32_t before = firstVisible_;
        SetFirstVisible(MSaturatedInt(int64_t(i) - fullyVisible_ + 1));
        const int32_t step = HasFixedItemHeight() ? Columns() : 1;
        while (i >= int64_t(firstVisible_) + fullyVisible_) {
            if (fullyVisible_ < 1 || firstVisible_ <= before)
                break;
            before = firstVisible_;
            SetFirstVisible(MSaturatedInt(int64_t(firstVisible_) + step));
        }
        Invalidate();
    }

    // Recomputes the visible counts and mirrors them in the scroll bar.
    void UpdateScrolling()
    {
        MSynchronizationLocker locker = WriteLock();
        MScrollBar* bar = GetScrollBar();
        const int32_t n = GetItemCount();
        if (n == 0) {
            partiallyVisible_ = fullyVisible_ = 0;
            bar->SetRange(0, 0, 0, 1);
            bar->SetEnabled(false);
            return;
        }
        const MRect client = GetClientRect();
        const int64_t k = Columns();
        if (HasFixedItemHeight()) {
            const int32_t height = client.y2 - client.y1 + 1, h = RowHeight();
            rowsPerPage_ = std::max(0, height / h);
            fullyVisible_ = MSaturatedInt(k * rowsPerPage_);
            partiallyVisible_ = MSaturatedInt(fullyVisible_ + (height % h != 0 ? k : 0));
            const int32_t maximum = k > 1 ? MSaturatedInt(((n - 1 + k) / k) * k) : n - 1;
            bar->SetRange(0, maximum, firstVisible_, fullyVisible_);
            firstVisible_ = bar->GetPosition();
            return;
        }
        Pass pass = MeasurePass(firstVisible_);
        if (pass.next >= n) {
            // Every row from the first visible one on is shown: pull earlier rows into the free space.
            if (k == 1) {
                int64_t y = pass.y;
                for (int32_t j = std::min(firstVisible_ - 1, n - 1); j >= 0; --j) {
                    y += RowHeightAt(j);
                    if (y - 1 > client.y2)
                        break;
                    ++pass.partially;
                    ++pass.fully;
                    firstVisible_ = j;
                }
            } else {
                for (int32_t f = firstVisible_ - 1; f >= 0; --f) {
                    const Pass earlier = MeasurePass(f);
                    if (earlier.overflows)
                        break;
                    firstVisible_ = f;
                    pass = earlier;
                }
            }
        }
        fullyVisible_ = std::max(pass.fully, 1);
        partiallyVisible_ = std::max(pass.partially, fullyVisible_);
        bar->SetRange(0, n - 1, firstVisible_, fullyVisible_);
        firstVisible_ = bar->GetPosition();
    }

    bool OnScrollBarNotify(MOnNotifyParams*)
    {
        MSynchronizationLocker locker = WriteLock();
        SetFirstVisible(GetScrollBar()->GetPosition());
        return true;
    }

    // The measured height of a row of a variable-height list, for the client width less the check-box column.
    int32_t MeasureItem(int32_t index)
    {
        MSynchronizationLocker locker = ReadLock();
        if (!IsValidIndex(index))
            return 0;
        int32_t width = GetClientRect().GetWidth();
        if (ItemHasCheckBox(index))
            width -= GetCheckBoxColumnWidth();
        return GetItem(index)->MeasureHeight(this, width, index == current_ ? 1 : 0);
    }

    // The row under a point in control coordinates, clamped to the rows; -1 only without rows.
    virtual int32_t ItemAt(int32_t x, int32_t y)
    {
        MSynchronizationLocker locker = ReadLock();
        const int32_t n = GetItemCount();
        if (n == 0)
            return -1;
        const MRect client = GetClientRect();
        const int64_t height = int64_t(client.y2) - client.y1, k = Columns();
        const int64_t p = std::clamp<int64_t>((int64_t(x) - client.x1) / ColumnWidth(), 0, k - 1);
        const int64_t dy = int64_t(y) - client.y1;
        int64_t i = firstVisible_;
        if (HasFixedItemHeight()) {
            i += (dy / RowHeight()) * k + p;
        } else if (dy < 0) {
            i += dy / RowHeightAt(firstVisible_);
        } else if (dy > height) {
            i += partiallyVisible_ + (dy - height) / RowHeightAt(firstVisible_);
        } else {
            bool found = false;
            for (int64_t column = 0; height > 0 && column <= p && !found; ++column) {
                int64_t rowY = 0;
                while (i < n) {
                    rowY += RowHeightAt(int32_t(i));
                    if (rowY - 1 > height)
                        break;
                    if (column == p && rowY > dy) {
                        found = true;
                        break;
                    }
                    ++i;
                    if (rowY >= height)
                        break;
                }
            }
            if (!found && p == k - 1)
                ++i;
        }
        return int32_t(std::clamp<int64_t>(i, 0, n - 1));
    }
    int32_t ItemAt(MPoint point) { return ItemAt(point.x, point.y); }

    // The row's rectangle in control coordinates; empty when the row is not on screen.
    virtual MRect GetItemRect(int32_t index)
    {
        MSynchronizationLocker locker = ReadLock();
        const int32_t n = GetItemCount();
        if (n == 0 || index < firstVisible_ || index >= int64_t(firstVisible_) + partiallyVisible_)
            return MRect();
        const MRect client = GetClientRect();
        const int64_t k = Columns(), width = ColumnWidth();
        if (HasFixedItemHeight()) {
            if (rowsPerPage_ == 0)
                return MRect();
            const int64_t d = index - firstVisible_, h = RowHeight();
            const int64_t x = client.x1 + width * (d % k), y = client.y1 + (d / k) * h;
            return RectOf(x, y, width, h);
        }
        int64_t x = client.x1;
        int32_t i = firstVisible_;
        for (int64_t column = 0; column < k && i < n; ++column, x += width) {
            int64_t y = client.y1;
            while (i < n) {
                const int32_t r = RowHeightAt(i);
                if (column != k - 1 && y - 1 + r > client.y2)
                    break;
                if (i == index)
                    return RectOf(x, y, width, r);
                y += r;
                ++i;
                if (y - 1 > client.y2)
                    break;
            }
        }
        return MRect();
    }

    // The check box of a row: the check-box size square, one margin from the row's left, centred vertically.
    MRect GetCheckBoxRect(int32_t index)
    {
        MSynchronizationLocker locker = ReadLock();
        const MRect row = GetItemRect(index);
        if (row.IsEmpty())
            return row;
        const int32_t size = GetCheckBoxSize();
        const int32_t height = HasFixedItemHeight() ? GetItemHeight() : MeasureItem(index);
        const int32_t left = row.x1 + GetItemMargin(), top = row.y1 + (height / 2 - size / 2);
        return MRect(left, top, left + size - 1, top + size - 1);
    }

    void InvalidateItem(int32_t index)
    {
        MSynchronizationLocker locker = ReadLock();
        if (IsValidIndex(index))
            InvalidateRect(GetItemRect(index));
    }

    // The first row whose key text equals the text (case of ASCII letters and accents ignored); -1 for none.
    // Item types whose keys may differ only in case (file names) look for the exact text first.
    int32_t FindItemByText(const MString& text) const
    {
        if (text.IsEmpty())
            return -1;
        if constexpr (requires { requires Traits::exactKeysFirst; }) {
            const std::u16string exact = text.ToUTF16();
            for (int32_t i = 0; i < GetItemCount(); ++i)
                if (GetItem(i)->GetText().ToUTF16() == exact)
                    return i;
        }
        for (int32_t i = 0; i < GetItemCount(); ++i)
            if (GetItem(i)->GetText() == text)
                return i;
        return -1;
    }

    // --- The control base's operations ---

    void LoadXmlAttributes(MXMLItem& item) override
    {
        MListBoxBase::LoadXmlAttributes(item);
        const auto flagFrom = [&](const char* name, int32_t flag) {
            if (item.HasAttribute(MString(name)))
                SetFlag(flag, item.GetAttribute(MString(name), 0) != 0);
        };
        flagFrom("multiselect", FlagMultiSelect);
        flagFrom("selectonmove", FlagSelectOnMove);
        flagFrom("itemmovable", FlagItemMovable);
        if (item.HasAttribute(MString("columncount")))
            columnCount_ = item.GetAttribute(MString("columncount"), 0);
        if (item.HasAttribute(MString("columnwidth")))
            columnWidth_ = item.GetAttribute(MString("columnwidth"), 0);
        if (item.HasAttribute(MString("computecolumncount")))
            SetComputeColumnCount(item.GetAttribute(MString("computecolumncount"), 0) != 0);
        if (item.HasAttribute(MString("selected")))
            SelectItem(item.GetAttribute(MString("selected"), 0), false);
    }

    MPoint GetContentSize() override
    {
        MListBoxBase::GetContentSize();
        return MPoint(MSaturatedInt(int64_t(GetCheckBoxColumnWidth()) * Columns()),
                      MSaturatedInt(int64_t(GetItemHeight()) * GetMinVisibleRows()));
    }

    void UpdateRectangles() override
    {
        MSynchronizationLocker locker = WriteLock();
        MListBoxBase::UpdateRectangles();
        Actualise();
    }

    // Clamps the current row into the rows, derives the columns and updates the scroll bar.
    void Actualise() override
    {
        MSynchronizationLocker locker = WriteLock();
        if (!items_) {
            GetScrollBar()->SetRange(0, 0, 0, 1);
            GetScrollBar()->SetEnabled(false);
            Invalidate();
            return;
        }
        const int32_t n = items_->GetCount();
        current_ = std::max(current_, 0);
        if (GetFlag(FlagSkipDisabled))
            while (current_ < n && !GetItem(current_)->IsEnabled())
                ++current_;
        current_ = std::max(std::min(current_, n - 1), 0);
        const int32_t width = GetClientRect().GetWidth();
        if (GetFlag(FlagComputeColumnCount))
            columnCount_ = std::max(1, width / ColumnWidth());
        else
            columnWidth_ = width / Columns();
        UpdateScrolling();
        if (IsMultiSelect() && GetFirstSelectedIndex() < 0)
            SetItemSelected(current_, true, false);
        Invalidate();
    }

    void Paint(MDrawer& drawer) override
    {
        if (!items_)
            return;
        const MRect client = GetClientRect();
        MDrawerClipScope clip(&drawer, client, true);
        int32_t i = firstVisible_;
        for (int32_t row = 0; row < partiallyVisible_; ++row, ++i) {
            if (i < 0 || i >= items_->GetCount())
                break;
            const MRect rect = GetItemRect(i);
            if (rect.y1 > client.y2)
                break;
            MDrawerClipScope rowClip(&drawer, rect.GetIntersection(client), true);
            if (!rowClip.IsEmpty())
                PaintItem(drawer, rect, i);
        }
    }

    int32_t OnSystemEvent(const MSystemEvent& event) override;

    // "link" over the check box of an enabled row, "no" over that of a disabled one.
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;

    void GenerateDoc(MXMLItem& item) override
    {
        MSynchronizationLocker locker = ReadLock();
        MListBoxBase::GenerateDoc(item);
        const bool multi = IsMultiSelect();
        item.SetAttribute(MString("controlname"),
                          TranslateText(MString(multi ? "Multi-selection listbox" : "Listbox")));
        const auto row = [&](const char* text) {
            (new MXMLItem(&item, MString("controlitem")))->SetText(TranslateText(MString(text)));
        };
        row("<control>Left mouse button</control> selects an item. If you click on a check-box, the item "
            "will be "
            "checked/unchecked.");
        if (GetFlag(FlagItemMovable))
            row("<control>Left mouse button drag</control> changes the order of items by moving selected "
                "item(s).");
        row("<control>Mouse-wheel</control> scrolls the view.");
        row("<control>Arrow keys</control>, <control>page-up</control> and <control>page-down</control> move "
            "the "
            "selection.");
        row("<control>Space</control> checks or unchecks selected item(s).");
        row("<control>Home</control> key selects the first item, <control>End</control> selects the last "
            "one.");
        if (multi) {
            row("<control>Click with Ctrl</control> switches items selection state.");
            row("<control>Click with Shift</control> selects all items from the clicked one to the selected "
                "one.");
        }
    }

    // The current row's key text, and per row with a check or a selection an "item" element.
    bool SaveState(MXMLItem& state) override;

    // Clears every check and selection, then restores those of the rows found by their key texts.
    void LoadState(MXMLItem& state) override;

    // --- Painting one row ---

    virtual void PaintItemContent(MDrawer& drawer, const MContent& caption, MRect rect, MDrawState state,
                                  int32_t)
    {
        rect.x1 += 2;
        rect.x2 -= 2;
        caption.Paint(drawer, rect, state);
    }

    // The style's row background (and check box), then the caption, in the
    // control's draw state without the enabled bit for a disabled row.
    virtual void PaintItem(MDrawer& drawer, MRect rect, int32_t index)
    {
        Item* item = GetItem(index);
        uint8_t features = item->GetFeatures();
        const bool current = index == current_;
        if (current && !IsMultiSelect())
            features |= MListBoxItemBaseWithFeatures::Selected;
        MDrawState state = GetDrawState();
        if (!(features & MListBoxItemBaseWithFeatures::Enabled))
            state.Set(MDrawState::Enabled, false);
        DrawStateScope scope(drawer, state);
        MRect text = rect;
        MStyle* style = GetStyle();
        style->PaintItemSelection(this, drawer, rect, features, current);
        if (ItemHasCheckBox(index)) {
            const MRect box = GetCheckBoxRect(index);
            text.x1 = box.x2 + GetItemMargin();
            style->PaintItemCheckBox(this, drawer, features, box);
        }
        PaintItemContent(drawer, item->GetContent(features), text, state, index);
    }

    // A click or key that honours Ctrl (toggle) and Shift (range from the anchor) in a multi-selection.
    virtual void SelectWithModifiers(const MSystemEvent& event, int32_t index);

    CheckEvent OnItemCheckChanged;
    NotifyEvent OnItemMoved;
    NotifyEvent OnDragEnded;

private:
    // Restores the drawer's state byte after painting a row.
    class DrawStateScope {
    public:
        DrawStateScope(MDrawer& drawer, MDrawState state) : drawer_(drawer), saved_(drawer.GetDrawState())
        {
            drawer.SetDrawState(state);
        }
        ~DrawStateScope() { drawer_.SetDrawState(saved_); }
        DrawStateScope(const DrawStateScope&) = delete;
        DrawStateScope& operator=(const DrawStateScope&) = delete;

    private:
        MDrawer& drawer_;
        MDrawState saved_;
    };

    // One placement of variable-height rows into the columns from a first row.
    struct Pass {
        int32_t next = 0; // the row after the last one placed
        int32_t partially = 0;
        int32_t fully = 0;
        int64_t y = 0; // below the last row of the last column
        bool overflows = false; // a row reaches below the bottom of the last column
    };

    int32_t Columns() const { return std::max(columnCount_, 1); }
    int32_t ColumnWidth() const { return std::max(columnWidth_, 1); }
    int32_t RowHeight() const { return std::max(GetItemHeight(), 1); }
    int32_t RowHeightAt(int32_t index) { return std::max(MeasureItem(index), 1); }
    static MRect RectOf(int64_t x, int64_t y, int64_t width, int64_t height)
    {
        return MRect(MSaturatedInt(x), MSaturatedInt(y), MSaturatedInt(x + width - 1),
                     MSaturatedInt(y + height - 1));
    }

    Pass MeasurePass(int32_t first)
    {
        const MRect client = GetClientRect();
        const int32_t n = GetItemCount(), k = Columns();
        Pass pass;
        pass.next = first;
        for (int32_t column = 0; column < k; ++column) {
            pass.y = client.y1;
            while (pass.next < n) {
                const int32_t r = RowHeightAt(pass.next);
                if (column < k - 1 && pass.y - 1 + r > client.y2)
                    break;
                pass.y += r;
                ++pass.next;
                ++pass.partially;
                if (pass.y - 1 > client.y2) {
                    pass.overflows = column == k - 1;
                    break;
                }
                ++pass.fully;
            }
        }
        return pass;
    }

    void SelectOffset(const MSystemEvent& event, int64_t index);

    int32_t OnKeyDown(const MSystemEvent& event);

    // Left or Right in a list of several columns: the neighbour row, or with
    // variable heights the row beside the current one (the first or last
    // visible row from the outer columns).
    void SelectSideways(const MSystemEvent& event, bool right);

    int32_t OnKeyUp(const MSystemEvent& event);

    void OnWheel(const MSystemEvent& event);

    void OnPress(const MSystemEvent& event);

    void OnMove(const MSystemEvent& event);

    // Moves every selected row by d, keeping their order; at either end they pile up.
    void MoveSelectedBy(int32_t d);

    int32_t OnRelease(const MSystemEvent& event);

    L* items_ = nullptr;
    int32_t columnCount_ = 1;
    int32_t columnWidth_ = 10;
    int32_t current_ = 0;
    int32_t anchor_ = 0;
    int32_t firstVisible_ = 0;
    int32_t partiallyVisible_ = 1;
    int32_t fullyVisible_ = 1;
    int32_t rowsPerPage_ = 1;
    bool dragging_ = false;
    bool moved_ = false;
};

#include "controls/lists/MListBoxTInput.h"
#include "controls/lists/MListBoxTState.h"
