#pragma once

#include "ui/control/MControl.h"
#include "ui/style/MStyledControls.h"

#include <cstdint>

// The horizontal or vertical scroll bar: an integer range, a page (the part
// visible at once), a position (the first visible value) and a step. The
// owner describes its content with SetRange, which never notifies; every
// move the user makes posts the change notification. The bar paints nothing
// itself: the style paints it by its control type and supplies the length of
// the arrow zones, and calls back for the thumb, the mouse and the cursor.
class MScrollBar : public MControl, public MStyledScrollBar {
public:
    enum Orientation : int32_t { Vertical = 0, Horizontal = 1 };

    MScrollBar(MControl* parent, const MString& name, int32_t orientation);
    ~MScrollBar() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    // Owners keep their bars as they set them, enabled state included.
    void ResetState() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;

    // 1 horizontal, any other value vertical.
    void SetOrientation(int32_t orientation);
    bool IsHorizontal() const { return GetControlType() == int32_t(MControlType::HScrollBar); }

    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize);
    // The scroll position; MControl::SetPosition(MPoint) still places the bar.
    using MControl::SetPosition;
    void SetPosition(int32_t position, bool notify);
    // Nothing to scroll: range 0 to 100 in one page, disabled.
    void ResetAndDisable();
    void SetIncrease(int32_t increase) { increase_ = increase; }

    // User moves: they notify.
    void StepBackward();
    void StepForward();
    void PageBackward();
    void PageForward();
    void GoToStart();
    void GoToEnd();

    int32_t GetPosition() const { return position_; }
    int32_t GetPageSize() const { return pageSize_; }
    int32_t GetMinimum() const { return minimum_; }
    int32_t GetMaximum() const { return maximum_; }
    int32_t GetIncrease() const { return increase_; }
    int32_t GetThumbStart() const override { return thumbStart_; }
    int32_t GetThumbEnd() const override { return thumbEnd_; }
    bool IsDragging() const { return dragging_; }

    // Called by the style with its arrow-zone length per orientation.
    // Places the thumb (first and last pixel along the axis) between the arrow zones.
    void ComputeThumb(int32_t arrowLength, int32_t minimumThumbLength) override;
    void HandleStyleMouse(int32_t arrowLength, const MSystemEvent& event) override;
    MStdCursor GetStyleCursor(int32_t arrowLength, MPoint point) const override;

private:
    // Clamps a position computed in 64 bits and stores it.
    void MoveTo(int64_t position, bool notify);
    void PageTowards(int32_t p);
    int32_t GetExtent() const { return IsHorizontal() ? GetWidth() : GetHeight(); }
    int32_t AlongAxis(MPoint point) const { return IsHorizontal() ? point.x : point.y; }

    int32_t position_ = 0;
    int32_t pageSize_ = 10;
    int32_t minimum_ = 0;
    int32_t maximum_ = 100;
    int32_t increase_ = 1;
    int32_t thumbStart_ = 0;
    int32_t thumbEnd_ = 0;
    int32_t dragOffset_ = -1;
    bool dragging_ = false;
};
