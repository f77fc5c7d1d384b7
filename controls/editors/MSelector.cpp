/*
 * Selects one of a list of owned content items, drawn in cells that share the client area evenly:
 * in a single row or, in grid mode, in rows of columns_ cells. The selection is a binding that may
 * point at an owner's variable. Every change goes through SetSelectedIndex, which clamps it,
 * writes the tied value's index, repaints and may post a change. Clicks and Left/Right reach it
 * through SelectWithNotify, while mouse moves track the hovered cell for the plain look. With a
 * value attached, Actualise runs at each rectangle update and pulls the value's index back in
 * without notifying. Item list changes take the write lock; geometry, sizing and painting take the
 * read lock.
 */
#include "controls/editors/MSelector.h"

#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "platform/window/VirtualKeys.h"
#include "ui/control/MControlScopes.h"
#include "ui/value/MValue.h"

#include <algorithm>

namespace {

namespace vk = platform::window;

// Alphas for WithScaledAlpha in the focus background, the hover and selected fills and the pressed
// edge; the last constant shifts the pressed middle's brightness.
constexpr uint8_t FocusAlpha = 15;
constexpr uint8_t HoverAlpha = 30;
constexpr uint8_t SelectedAlpha = 90;
constexpr uint8_t PressedEdgeAlpha = 180;
constexpr uint8_t PressedMiddleShift = 40;

} // namespace

MSelector::MSelector(MControl* parent, const MString& name, MValue* value)
    : MControlValue(parent, name, value, false)
{
    SetControlType(int32_t(MControlType::Switcher));
    SetHighlightOnHover(true);
    if (value)
        SetItemsFromValue(value);
    // The control starts as one row with the button look; SetColumnCount switches it to the grid.
    SetFlag(FlagGrid, false);
    SetFlag(FlagButtonLook, true);
    SetFlag(FlagAlwaysFilled, false);
    SetFlag(FlagUnclamped, false);
    ApplyStyleDefaultSize();
}

MSelector::~MSelector() = default;

void MSelector::AddItem(const MContent& content)
{
    MSynchronizationLocker locker = WriteLock();
    auto item = std::make_unique<MContent>(content);
    item->SetAlignment(0);
    items_.push_back(std::move(item));
}

void MSelector::RemoveAllItems()
{
    MSynchronizationLocker locker = WriteLock();
    items_.clear();
    // The selection returns to 0, the first item of any list added later.
    selected_.Set(0);
}

void MSelector::SetItemsFromValue(MValue* value)
{
    // Appends without clearing, so SetValue empties the list first; the index is taken as it is,
    // unclamped.
    for (int32_t i = 0; i < value->GetCount(); ++i)
        AddItem(value->GetContentAtIndex(i));
    selected_.Set(value->GetIndex());
}

int32_t MSelector::GetItemCount() const { return int32_t(items_.size()); }

void MSelector::SetSelectedIndex(const MValueBinding<int32_t>& link, bool notify)
{
    // When Assign reports no change nothing else runs, so picking the already selected item posts
    // no change.
    if (!selected_.Assign(link))
        return;
    if (!GetFlag(FlagUnclamped))
        selected_.Set(std::max(0, std::min(selected_.GetValue(), GetItemCount() - 1)));
    if (MValue* value = GetValue())
        value->SetIndex(selected_.GetValue());
    Invalidate();
    if (notify)
        PostChange();
}

void MSelector::SetColumnCount(int32_t columns)
{
    MSynchronizationLocker locker = WriteLock();
    // A count below 1 becomes 1, which keeps GetItemRect from dividing by zero.
    columns_ = std::max(1, columns);
    SetFlag(FlagGrid, true);
    Relayout();
}

MRect MSelector::GetItemRect(int32_t index)
{
    MSynchronizationLocker locker = ReadLock();
    const int32_t n = GetItemCount();
    // The inverted rectangle contains no point; returning early also avoids dividing by a zero
    // item count.
    if (index < 0 || index >= n)
        return MRect(0, 0, -1, -1);
    const MRect c = GetClientRect();
    const int32_t w = c.GetWidth(), h = c.GetHeight();
    // Outside grid mode every item sits in one row. Example: a client from 0,0 that is 300 by 60
    // holds 7 items in 3 columns as 3 rows, and item 4 is row 1, column 1, spanning 100..199 by
    // 20..39. Multiplying before dividing spreads the remainders, so the cells tile without gaps.
    const int32_t m = GetFlag(FlagGrid) ? columns_ : n;
    const int32_t rows = (n + m - 1) / m;
    const int32_t row = index / m, column = index % m;
    return MRect(c.x1 + column * w / m, c.y1 + row * h / rows, c.x1 + (column + 1) * w / m - 1,
                 c.y1 + (row + 1) * h / rows - 1);
}

int32_t MSelector::GetItemAt(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = ReadLock();
    // Cells do not overlap, so the first hit is the only one.
    for (int32_t i = 0; i < GetItemCount(); ++i)
        if (GetItemRect(i).Contains(x, y))
            return i;
    return -1;
}

MPoint MSelector::GetContentSize()
{
    MSynchronizationLocker locker = ReadLock();
    MControlDrawerScope scope(this);
    int32_t w = 0, h = 0;
    // Every cell is sized to the widest and tallest item plus 2. Three items of at most 40 by 14
    // in a row need 126 by 16; in grid mode, 7 items in 3 columns need 3 cells across and 3 rows
    // down.
    for (const auto& item : items_) {
        const MPoint size = item->GetSize(scope.GetDrawer());
        w = std::max(w, size.x);
        h = std::max(h, size.y);
    }
    const int32_t n = GetItemCount();
    if (!GetFlag(FlagGrid))
        return MPoint(n * (w + 2), h + 2);
    return MPoint(columns_ * (w + 2), (n + columns_ - 1) / columns_ * (h + 2));
}

void MSelector::UpdateRectangles()
{
    // Actualise runs first, so the selection is re-read from the value before the layout uses it.
    Actualise();
    MControlValue::UpdateRectangles();
}

void MSelector::Actualise()
{
    MControlValue::Actualise();
    // The value's index is taken without notifying, so a change made to the value elsewhere shows
    // without echoing back; a clamped index is written back to the value.
    if (MValue* value = GetValue())
        SetSelectedIndex(value->GetIndex(), false);
}

void MSelector::Paint(MDrawer& drawer)
{
    MSynchronizationLocker locker = ReadLock();
    const MColor shape = GetShapeColor();
    if (IsFocused() || GetFlag(FlagAlwaysFilled))
        drawer.FillRectangle(GetClientRect(), shape.WithScaledAlpha(FocusAlpha), MColorOp::Overlay);
    for (int32_t i = 0; i < GetItemCount(); ++i) {
        const MRect r = GetItemRect(i);
        const bool selected = i == GetSelectedIndex();
        if (GetFlag(FlagButtonLook)) {
            if (selected) {
                // The paint-state flag is on only while the selected item's content paints, and it
                // is cleared after every item in this look.
                SetFlag(FlagPaintState, true);
                const MColor edge = shape.WithScaledAlpha(PressedEdgeAlpha);
                MColor middle = edge;
                middle.ShiftBrightnessToContrast(PressedMiddleShift);
                drawer.FillRectangleMirrorGradient(r, edge, middle, 2, MColorOp::Overlay);
            }
            items_[size_t(i)]->Paint(drawer, r);
            SetFlag(FlagPaintState, false);
            continue;
        }
        // In the plain look the selected fill wins over the hover fill; hover shows nothing in the
        // button look.
        if (selected)
            drawer.FillRectangle(r, shape.WithScaledAlpha(SelectedAlpha), MColorOp::Overlay);
        else if (i == hovered_)
            drawer.FillRectangle(r, shape.WithScaledAlpha(HoverAlpha), MColorOp::Overlay);
        items_[size_t(i)]->Paint(drawer, r);
    }
}

void MSelector::SelectWithNotify(int32_t index) { SetSelectedIndex(index, true); }

void MSelector::UpdateHover(MPoint point)
{
    MSynchronizationLocker locker = WriteLock();
    const int32_t hovered = GetItemAt(point.x, point.y);
    // Only a move into another cell repaints.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    Invalidate();
}

int32_t MSelector::OnSystemEvent(const MSystemEvent& event)
{
    const MPoint p = WindowToControl(event.position);
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        int32_t index = -1;
        {
            MSynchronizationLocker locker = ReadLock();
            // A press outside the client area selects nothing, but it is still consumed and still
            // updates the hover.
            if (GetClientRect().Contains(p))
                index = GetItemAt(p.x, p.y);
        }
        if (index >= 0)
            SelectWithNotify(index);
        UpdateHover(p);
        return 1;
    }
    case MSystemEvent::MouseMove:
        UpdateHover(p);
        return 1;
    case MSystemEvent::MouseLeave: {
        MSynchronizationLocker locker = WriteLock();
        if (hovered_ >= 0) {
            hovered_ = -1;
            Invalidate();
        }
        return 1;
    }
    case MSystemEvent::KeyDown:
        // Left and Right step by one and stop at the ends without wrapping. Both are consumed even
        // at an end, as are their releases below, so the base never sees these keys.
        if (event.keyCode == vk::VK_LEFT) {
            if (GetSelectedIndex() > 0)
                SelectWithNotify(GetSelectedIndex() - 1);
            return 1;
        }
        if (event.keyCode == vk::VK_RIGHT) {
            if (GetSelectedIndex() < GetItemCount() - 1)
                SelectWithNotify(GetSelectedIndex() + 1);
            return 1;
        }
        break;
    case MSystemEvent::KeyUp:
        if (event.keyCode == vk::VK_LEFT || event.keyCode == vk::VK_RIGHT)
            return 1;
        break;
    default:
        break;
    }
    return MControlValue::OnSystemEvent(event);
}

MStdCursor MSelector::GetCursor(MPoint, MCursor*& cursor)
{
    // The link cursor shows over the whole control, and no custom cursor is given.
    cursor = nullptr;
    return MStdCursor::Link;
}

bool MSelector::SaveState(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::SaveState(item);
    item.SetAttribute(MString("selected"), GetSelectedIndex());
    return true;
}

void MSelector::LoadState(MXMLItem& item)
{
    // Without a saved selection the base state load decides; a saved one is clamped to the items
    // (0 with none) and set without notifying.
    if (!item.HasAttribute(MString("selected"))) {
        MControlValue::LoadState(item);
        return;
    }
    MControl::LoadState(item);
    MSynchronizationLocker locker = WriteLock();
    const int32_t saved = item.GetAttribute(MString("selected"), 0);
    SetSelectedIndex(std::max(0, std::min(saved, GetItemCount() - 1)), false);
}

// The items follow the value; the selection is the value's index already, so
// the base's actualise that follows changes nothing.
void MSelector::SetValue(MValue* value, bool owns)
{
    {
        MSynchronizationLocker locker = WriteLock();
        items_.clear();
        if (value)
            SetItemsFromValue(value);
    }
    MControlValue::SetValue(value, owns);
    // The new items may change the content size, hence the relayout.
    Relayout();
}
