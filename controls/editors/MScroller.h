#pragma once

#include "ui/control/MControl.h"

#include <cstdint>

class MContainer;
class MContent;
class MLayoutCorner;
class MScrollBar;

// A panel that shows a container larger than itself through a horizontal
// and/or a vertical scroll bar; the owner puts the scrolled controls into the
// container.
class MScroller : public MControl {
public:
    enum ScrollBars : uint8_t { Horizontal = 1, Vertical = 2 };

    MScroller(MControl* parent, const MString& name, uint8_t scrollBars);

    // "hscrollbar" and "vscrollbar": a non-zero low byte shows that bar.
    void LoadXmlAttributes(MXMLItem& item) override;
    // An axis without a visible bar is as large as the container's minimal size.
    MPoint GetContentSize() override;
    uint8_t GetGrowAxes() override { return 3; }
    // Sets the bars' ranges from the container's minimal size and scrolls the container.
    void UpdateRectangles() override;
    void Actualise() override;
    // The wheel goes to the vertical bar.
    int32_t OnSystemEvent(const MSystemEvent& event) override;

    MContainer* GetContainer() const { return container_; }
    MScrollBar* GetHorizontalScrollBar() const { return horizontal_; }
    MScrollBar* GetVerticalScrollBar() const { return vertical_; }
    int32_t GetHorizontalPosition() const;
    int32_t GetVerticalPosition() const;

private:
    bool OnScrolled(MOnNotifyParams* params);
    // One axis of the rectangle update: the bar's range, the offset and the container's extent.
    int32_t FitAxis(MScrollBar* bar, int32_t view, int32_t content, int32_t& offset);

    MScrollBar* vertical_ = nullptr;
    MScrollBar* horizontal_ = nullptr;
    MContainer* container_ = nullptr;
};

// A scroller with a vertical bar over one word-wrapped text, able to size
// itself to the text in a roughly screen-shaped box.
class MViewer : public MScroller {
public:
    MViewer(MControl* parent, const MString& name, const MContent& content, bool autoSize);

    MControl* GetStatic() const { return static_; }
    // The minimal client size of the text and the viewer: the natural size,
    // within half the work area and near its aspect.
    void AutoSize();

private:
    MControl* static_ = nullptr;
};
