#pragma once

#include "foundation/core/MValueLink.h"
#include "ui/control/MControlValue.h"

#include <memory>
#include <vector>

// Picks exactly one of a fixed set of items shown side by side, or in a grid
// of rows: a click or Left and Right select. Tied to a value, the items are
// the value's own texts and a selection writes the value.
class MSelector : public MControlValue {
public:
    enum Flag : int32_t {
        FlagGrid = 91,
        // The selected item looks pressed; otherwise items are marked by translucent fills.
        FlagButtonLook = 92,
        // The faint background shows always, not only with the focus.
        FlagAlwaysFilled = 93,
        FlagUnclamped = 94,
    };

    MSelector(MControl* parent, const MString& name, MValue* value = nullptr);
    ~MSelector() override;

    // Appends a copy centred in its cell; neither re-lays out nor repaints.
    void AddItem(const MContent& content);
    void RemoveAllItems();
    // Appends the value's contents and takes its index as the selection.
    void SetItemsFromValue(MValue* value);
    int32_t GetItemCount() const;
    // Sets the selection (or binds it to the link's variable); when that
    // changed, clamps it unless unclamped, writes the value, repaints and, if
    // asked, notifies.
    void SetSelectedIndex(const MValueBinding<int32_t>& link, bool notify);
    void SetSelectedIndex(int32_t index, bool notify)
    {
        SetSelectedIndex(MValueBinding<int32_t>(index), notify);
    }
    int32_t GetSelectedIndex() const { return selected_.GetValue(); }
    int32_t GetHoveredIndex() const { return hovered_; }
    // Grid mode with rows of that many items.
    void SetColumnCount(int32_t columns);
    // The first item whose cell holds the point (control coordinates), or -1.
    int32_t GetItemAt(int32_t x, int32_t y);
    // The cell of an item: the client area shared evenly; empty for no item.
    MRect GetItemRect(int32_t index);

    MPoint GetContentSize() override;
    void UpdateRectangles() override;
    void Paint(MDrawer& drawer) override;
    void Actualise() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;
    void SetValue(MValue* value, bool owns) override;

private:
    void SelectWithNotify(int32_t index);
    void UpdateHover(MPoint point);

    std::vector<std::unique_ptr<MContent>> items_;
    MValueBinding<int32_t> selected_ {int32_t(0)};
    int32_t hovered_ = -1;
    int32_t columns_ = 1;
};
