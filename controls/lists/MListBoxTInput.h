/*
 * Handles the list box template's input. OnSystemEvent routes keys, the wheel and the mouse to
 * handlers, and most selection changes go through SelectWithModifiers, which updates current_ and
 * posts the selection change. The mouse handlers share dragging_ and moved_: OnPress sets
 * dragging_, OnMove reorders rows while it is set and records moved_, and OnRelease clears both
 * and posts the drag end. Navigation takes a read lock; clicks and moves take a write lock.
 */
#pragma once

// The list box template's input: keys, the wheel, clicks and checks, the
// drag that moves rows, multi-selection with Ctrl and Shift, and the cursor.
#include "controls/lists/MListBoxT.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>

template <typename L>
int32_t MListBoxT<L>::OnSystemEvent(const MSystemEvent& event)
{
    // With no items every event goes straight to the base, so the handlers below never run on an
    // empty list.
    if (GetItemCount() == 0)
        return MListBoxBase::OnSystemEvent(event);
    switch (event.kind) {
    case MSystemEvent::KeyDown:
        return OnKeyDown(event);
    case MSystemEvent::KeyUp:
        return OnKeyUp(event);
    case MSystemEvent::MouseWheel:
        OnWheel(event);
        return 1;
    case MSystemEvent::LeftDown:
        OnPress(event);
        return 1;
    case MSystemEvent::MouseMove:
        OnMove(event);
        return 1;
    case MSystemEvent::LeftUp:
        return OnRelease(event);
    default:
        return MListBoxBase::OnSystemEvent(event);
    }
}

template <typename L>
MStdCursor MListBoxT<L>::GetCursor(MPoint point, MCursor*& cursor)
{
    MSynchronizationLocker locker = ReadLock();
    const int32_t i = ItemAt(point);
    // Only the check box area changes the cursor: Link when the item is enabled, No when it is
    // disabled, and the out cursor is cleared alongside.
    if (ItemHasCheckBox(i) && GetCheckBoxRect(i).Contains(point)) {
        cursor = nullptr;
        return GetItem(i)->IsEnabled() ? MStdCursor::Link : MStdCursor::No;
    }
    return MListBoxBase::GetCursor(point, cursor);
}

template <typename L>
void MListBoxT<L>::SelectWithModifiers(const MSystemEvent& event, int32_t index)
{
    const int32_t n = GetItemCount();
    // Out-of-range indices are dropped, not clamped: with n = 5, index 7 or -1 returns here, so Up
    // at row 0 does nothing.
    if (event.kind == MSystemEvent::LeftUp || index < 0 || index >= n)
        return;
    if (!IsMultiSelect()) {
        SelectItem(index, true);
        return;
    }
    const bool control = event.modifiers.IsControl();
    const int32_t target = std::min(index, n - 1);
    // A plain click or key on a different item clears the selection first, while Ctrl keeps it so
    // items accumulate.
    if (target != current_ && !control)
        SetAllSelected(false, false);
    if (event.modifiers.IsShift()) {
        // Shift selects the inclusive range between anchor_ and target (anchor 2, target 5 selects
        // 2 to 5) and moves current_ but leaves anchor_, so further Shift moves extend from the
        // same anchor.
        for (int32_t j = std::min(target, anchor_); j <= std::max(target, anchor_); ++j)
            SetItemSelected(j, true, false);
        // Both the new and the old current item are repainted so the focus mark moves.
        InvalidateItem(target);
        InvalidateItem(current_);
        current_ = target;
    } else {
        if (control)
            SetItemSelected(target, !GetItem(target)->IsSelected(), false);
        else if (target != current_)
            SetItemSelected(target, true, false);
        InvalidateItem(target);
        SelectItem(target, false);
    }
    PostSelectionChanged();
}

template <typename L>
void MListBoxT<L>::SelectOffset(const MSystemEvent& event, int64_t index)
{
    // Offsets are computed in 64 bits so current_ plus a page cannot overflow, and MSaturatedInt
    // narrows the result before the range check.
    SelectWithModifiers(event, MSaturatedInt(index));
}

template <typename L>
int32_t MListBoxT<L>::OnKeyDown(const MSystemEvent& event)
{
    MSynchronizationLocker locker = ReadLock();
    // In fixed-height grids Up and Down jump a whole row of k columns: with k = 3, Down from item
    // 7 goes to 10.
    const int64_t k = Columns(), step = HasFixedItemHeight() ? k : 1;
    switch (event.keyCode) {
    case platform::window::VK_RETURN:
        // Enter toggles the current item in multi-select, else toggles its check box, else posts
        // OnItemActivated and falls back to the base when the post returns false.
        if (IsMultiSelect())
            SetItemSelected(current_, !IsItemSelected(current_), true);
        else if (ItemHasCheckBox(current_))
            ToggleCheck(current_);
        else if (!OnItemActivated.Post(nullptr, MOnNotifyParams(this)))
            return MListBoxBase::OnSystemEvent(event);
        return 1;
    case platform::window::VK_PRIOR:
        // Page keys move by the count of partially visible items.
        SelectOffset(event, int64_t(current_) - partiallyVisible_);
        return 1;
    case platform::window::VK_NEXT:
        SelectOffset(event, int64_t(current_) + partiallyVisible_);
        return 1;
    case platform::window::VK_END:
        SelectWithModifiers(event, GetItemCount() - 1);
        return 1;
    case platform::window::VK_HOME:
        SelectWithModifiers(event, 0);
        return 1;
    case platform::window::VK_LEFT:
    case platform::window::VK_RIGHT:
        // Left and Right only act when there is more than one column.
        if (k > 1)
            SelectSideways(event, event.keyCode == platform::window::VK_RIGHT);
        return 1;
    case platform::window::VK_UP:
        SelectOffset(event, current_ - step);
        return 1;
    case platform::window::VK_DOWN:
        SelectOffset(event, current_ + step);
        return 1;
    case 'A':
        if (!event.modifiers.IsControl() || !IsMultiSelect())
            return MListBoxBase::OnSystemEvent(event);
        SetAllSelected(true, true);
        return 1;
    default:
        return MListBoxBase::OnSystemEvent(event);
    }
}

template <typename L>
void MListBoxT<L>::SelectSideways(const MSystemEvent& event, bool right)
{
    if (HasFixedItemHeight()) {
        SelectOffset(event, int64_t(current_) + (right ? 1 : -1));
        return;
    }
    const MRect client = GetClientRect(), row = GetItemRect(current_);
    // Without fixed heights the neighbour is found by hit-testing one column width left or right
    // of the row's centre, at its top edge; in an edge column Left goes to firstVisible_ and Right
    // to the last partially visible item.
    const int64_t width = ColumnWidth(), middle = (int64_t(row.x1) + row.x2) / 2;
    if (!right)
        SelectWithModifiers(event,
                            row.x1 < client.x1 + width ? firstVisible_
                                                       : ItemAt(MSaturatedInt(middle - width), row.y1));
    else
        SelectWithModifiers(event,
                            row.x2 > client.x2 - width
                                ? MSaturatedInt(int64_t(firstVisible_) + partiallyVisible_ - 1)
                                : ItemAt(MSaturatedInt(middle + width), row.y1));
}

template <typename L>
int32_t MListBoxT<L>::OnKeyUp(const MSystemEvent& event)
{
    // Key-ups in the virtual-key range from Page Up to Down are swallowed.
    if (event.keyCode >= platform::window::VK_PRIOR && event.keyCode <= platform::window::VK_DOWN)
        return 1;
    // Enter's key-up is consumed in the same cases key-down handled it itself: multi-select, a
    // check box, or an activation handler the policy accepts.
    if (event.keyCode == platform::window::VK_RETURN) {
        MSynchronizationLocker locker = ReadLock();
        if (IsMultiSelect() || ItemHasCheckBox(current_)
            || OnItemActivated.AnyHandlerPolicy([](const MHandlerNoAdditionals&) { return true; }))
            return 1;
    }
    return MListBoxBase::OnSystemEvent(event);
}

template <typename L>
void MListBoxT<L>::OnWheel(const MSystemEvent& event)
{
    MSynchronizationLocker locker = ReadLock();
    if (GetFlag(FlagSelectOnMove))
        return;
    // A visible scroll bar takes the wheel; otherwise the wheel moves the selection, e.g. 2 steps
    // with k = 3 take item 10 to 4.
    if (GetScrollBar()->IsVisibleOnScreen()) {
        GetScrollBar()->OnSystemEvent(event);
        return;
    }
    const int64_t step = HasFixedItemHeight() ? Columns() : 1;
    SelectOffset(event, current_ - int64_t(event.GetWheelSteps()) * step);
}

template <typename L>
void MListBoxT<L>::OnPress(const MSystemEvent& event)
{
    // Reset on each press so only a move after this press counts as a drag.
    moved_ = false;
    const MPoint point = WindowToControl(event.position);
    if (!GetClientRect().Contains(point))
        return;
    MSynchronizationLocker locker = WriteLock();
    dragging_ = true;
    const int32_t i = ItemAt(point);
    if (!IsValidIndex(i))
        return;
    // Only a real LeftDown toggles a check box, so presses forwarded from OnMove never do; the
    // toggle leaves the selection alone.
    if (event.kind == MSystemEvent::LeftDown && ItemHasCheckBox(i) && GetCheckBoxRect(i).Contains(point)) {
        ToggleCheck(i);
        return;
    }
    if (GetFlag(FlagSkipDisabled) && !GetItem(i)->IsEnabled())
        return;
    SelectWithModifiers(event, i);
}

template <typename L>
void MListBoxT<L>::OnMove(const MSystemEvent& event)
{
    // In select-on-move mode motion is treated as a press, so the selection follows the pointer.
    if (GetFlag(FlagSelectOnMove)) {
        OnPress(event);
        return;
    }
    if (!dragging_ || !GetFlag(FlagItemMovable))
        return;
    MSynchronizationLocker locker = WriteLock();
    const int32_t i = ItemAt(WindowToControl(event.position));
    if (!IsValidIndex(i) || i == current_)
        return;
    // Multi-select shifts every selected item by the pointer's distance; otherwise the current
    // item alone moves, and current_ and anchor_ follow it.
    if (IsMultiSelect())
        MoveSelectedBy(i - current_);
    else
        items_->Move(current_, i);
    current_ = anchor_ = i;
    EnsureVisible(i);
    Invalidate();
    OnItemMoved.Post(nullptr, MOnNotifyParams(this));
    moved_ = true;
}

template <typename L>
void MListBoxT<L>::MoveSelectedBy(int32_t d)
{
    const int32_t n = items_->GetCount();
    // Moving up scans from the top and bound stops items passing each other: selected 1 and 2 with
    // d = -3 land at 0 and 1, still in order.
    if (d < 0) {
        int32_t bound = 0;
        for (int32_t j = 0; j < n; ++j)
            if (GetItem(j)->IsSelected()) {
                const int32_t t = std::max(bound, j + d);
                items_->Move(j, std::clamp(t, 0, n - 1));
                bound = t + 1;
            }
    } else {
        // The downward case mirrors this from the bottom, with bound falling after each placed
        // item.
        int32_t bound = n - 1;
        for (int32_t j = n - 1; j >= 0; --j)
            if (GetItem(j)->IsSelected()) {
                const int32_t t = std::min(bound, j + d);
                items_->Move(j, std::clamp(t, 0, n - 1));
                bound = t - 1;
            }
    }
}

template <typename L>
int32_t MListBoxT<L>::OnRelease(const MSystemEvent& event)
{
    // Each release ends the drag and posts OnDragEnded once, only if rows moved.
    dragging_ = false;
    if (moved_) {
        OnDragEnded.Post(nullptr, MOnNotifyParams(this));
        moved_ = false;
    }
    const MPoint point = WindowToControl(event.position);
    // Releases outside the client area go to the base.
    if (!GetClientRect().Contains(point))
        return MListBoxBase::OnSystemEvent(event);
    MSynchronizationLocker locker = WriteLock();
    const int32_t i = ItemAt(point);
    if (IsValidIndex(i) && i == current_)
        SelectWithModifiers(event, i);
    return 1;
}
