#pragma once

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFont.h"
#include "ui/style/MStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

// A style of fixed numbers for the control framework's tests: every metric 2
// (window borders 3), a border of 4 around windows and 2 around panels and
// none elsewhere, caption heights 10, 16 and 20, a default size of 20 x 10
// for plain controls, a colour per control type, and a paint that fills the
// control in its type's colour. Fonts are the box fonts of the font tests.
class FlatStyle : public MStyle {
public:
    FlatStyle();
    ~FlatStyle() override;

    // The scale factors of ScaleX and ScaleY.
    double resizeX = 1.0;
    double resizeY = 1.0;
    MPoint defaultSizes[22];
    MPoint minimalSizes[22];
    int32_t borders[22] = {};
    // Ids of the controls painted, in order, while recordPaints is on.
    std::vector<std::string> paints;
    bool recordPaints = true;
    int32_t attached = 0;
    int32_t detached = 0;

    static MColor TypeColor(int32_t type);
    int32_t GetCaptionHeight(int32_t captionType) const;
    MPoint GetBorder(MControl* control) const;

    void GetClassInfo(MStyleClassInfo& info) override;
    void LoadResources(MStream&) override {}
    void SetResources(MResourceLibrary*) override {}
    void SaveResources(MStream&) override {}
    MAlphaMask* GetIcon(MStdIcon, MControl*, MDrawState) override { return &icon_; }
    MBitmap* GetBitmap(MStdBitmap, MControl*, MDrawState) override { return &bitmap_; }
    MFont* GetFont(MStdFont id, MControl* control, MDrawState state) override;
    MCursor* GetCursor(MStdCursor, MControl*, MDrawState) override { return nullptr; }
    MColor GetColor(MStdColor kind, MControl* control, MDrawState state) override;
    int32_t GetMetric(int32_t index) override { return index >= 24 ? 3 : 2; }
    void ApplyCaptionToRect(MControl* control, MRect& rect) override;
    int32_t ClientToOuterSize(MControl* control, bool vertical, int32_t size) override;
    int32_t OuterToClientSize(MControl* control, bool vertical, int32_t size) override;
    void ComputeControlRects(MControl* control, MRect& clientRect, MRect& layoutArea) override;
    bool IsSmallerThanCaption(MControl* control, MPoint size) override;
    MPoint GetMinimalClientSize(MControl* control) override;
    MPoint GetDefaultSize(MControl* control) override;
    MPoint GetCollapsedSize(MControl* control) override;
    void CollapseControl(MControl* control) override;
    MControl* GetCaptionButtonControl(MControl*, MCaptionButton*) override { return nullptr; }
    int32_t ScaleX(int32_t value) override;
    int32_t ScaleY(int32_t value) override;
    MPoint ComputeOuterSize(MControl* control, int32_t clientX, int32_t clientY, int32_t borderKind) override;
    void AttachControl(MControl*) override { ++attached; }
    int32_t PreviewSystemEvent(MControl*, const MSystemEvent&) override { return 0; }
    bool PaintControl(MControl* control, MDrawer& drawer) override;
    void DetachControl(MControl*) override { ++detached; }
    void OffsetPressedContent(MControl*, MRect&) override {}
    double GetTrackerPosition(MControl*, int32_t) override { return 0; }
    MRect GetTrackerValueButtonRect(MControl*) override { return MRect(); }
    void HandleScrollBarEvent(MControl*, const MSystemEvent&) override {}
    MStdCursor GetScrollBarCursor(MControl*, MPoint, MCursor*&) override { return MStdCursor::Arrow; }
    void PaintItemCheckBox(MControl*, MDrawer&, int32_t, MRect) override {}
    void PaintItemSelection(MControl*, MDrawer&, MRect, int32_t, bool) override {}
    void PaintTreeExpander(MControl*, MDrawer&, MRect, int32_t, int32_t, bool) override {}
    void PaintTreeLine(MControl*, MDrawer&, int32_t, int32_t, int32_t, int32_t) override {}
    void PaintTabItem(MControl*, MDrawer&, MRect, bool) override {}
    void PaintMenuBarItem(MControl*, MDrawer&, MRect, bool, bool) override {}
    void PaintSplitterBar(MControl*, MDrawer&, MRect, int32_t, bool) override {}

private:
    MAlphaMask icon_;
    MBitmap bitmap_;
    std::unique_ptr<MFont> fonts_[8];
};

} // namespace test
