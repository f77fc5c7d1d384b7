#pragma once

#include "foundation/events/MEvent.h"
#include "ui/control/MControl.h"

#include <cstdint>

class MScrollBar;

// The feature byte that every list, menu and tree item carries first: the
// check state in bits 0 and 1 (0 unchecked, 1 checked, 2 grayed), then
// enabled, selected, open (trees) and has-check-box.
class MListBoxItemBaseWithFeatures {
public:
    enum : uint8_t { CheckMask = 0x03, Enabled = 0x04, Selected = 0x08, Open = 0x10, HasCheck = 0x20 };

    uint8_t GetFeatures() const { return features_; }
    int8_t GetCheckState() const { return int8_t(features_ & CheckMask); }
    void SetCheckState(int32_t state) { features_ = uint8_t((features_ & ~CheckMask) | (state & CheckMask)); }
    bool IsEnabled() const { return features_ & Enabled; }
    void SetEnabled(bool on) { Set(Enabled, on); }
    bool IsSelected() const { return features_ & Selected; }
    void SetSelected(bool on) { Set(Selected, on); }
    bool IsOpen() const { return features_ & Open; }
    void SetOpen(bool on) { Set(Open, on); }
    bool HasCheckBox() const { return features_ & HasCheck; }
    void SetHasCheckBox(bool on) { Set(HasCheck, on); }

protected:
    explicit MListBoxItemBaseWithFeatures(uint8_t features = Enabled | HasCheck) : features_(features) {}

private:
    void Set(uint8_t mask, bool on)
    {
        features_ = on ? uint8_t(features_ | mask) : uint8_t(features_ & ~mask);
    }

    uint8_t features_;
};

// What every row-oriented control shares: the row height (fixed, or measured
// per item when the setting is 0 or less), the check-box column, the rows the
// content size asks room for, a vertical scroll bar along the right edge and
// three posted notifications.
class MListBoxBase : public MControl {
public:
    enum Flag : int32_t { FlagItemChecks = 87, FlagUnscaledHeight = 88 };

    using NotifyEvent = MEvent<MOnNotifyParams, MHandlerNoAdditionals>;

    MListBoxBase(MControl* parent, const MString& name, bool isTree);
    ~MListBoxBase() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    // Refreshes the font line height of a fixed-height list; writes no size.
    MPoint GetContentSize() override;
    uint8_t GetGrowAxes() override { return 3; }
    bool HasUsageHelp() override { return true; }

    // The fixed row height: the setting raised to the font's line height, scaled unless flag 88 is set.
    int32_t GetItemHeight() const;
    bool HasFixedItemHeight() const { return itemHeight_ > 0; }
    int32_t GetItemHeightSetting() const { return itemHeight_; }
    void SetItemHeight(int32_t height);
    int32_t GetCheckBoxSize() const;
    int32_t GetCheckBoxColumnWidth() const { return GetCheckBoxSize() + 2 * itemMargin_; }
    int32_t GetItemMargin() const { return itemMargin_; }
    int32_t GetMinVisibleRows() const { return minVisibleRows_; }
    void SetMinVisibleRows(int32_t rows) { minVisibleRows_ = rows; }
    MScrollBar* GetScrollBar() const { return scrollBar_; }

    // Whether a notification was queued (not when the event has no handler).
    bool PostSelectionChanged() { return OnSelectionChanged.Post(nullptr, MOnNotifyParams(this)); }
    bool PostScrolled() { return OnScrolled.Post(nullptr, MOnNotifyParams(this)); }

    NotifyEvent OnSelectionChanged;
    NotifyEvent OnScrolled;
    NotifyEvent OnItemActivated;

protected:
    int32_t fontLineHeight_ = 0;

private:
    int32_t itemHeight_;
    int32_t itemMargin_ = 4;
    int32_t minVisibleRows_ = 2;
    MScrollBar* scrollBar_; // a child: the control base deletes it
};
