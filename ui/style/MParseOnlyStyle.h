#pragma once

#include "ui/style/MBaseStyle.h"

// A base style that is only parsed and asked for its tables, never painted
// with: the painting and element slots answer nothing, captions have no height
// and controls no border. The packer checks style files with it.
class MParseOnlyStyle : public MBaseStyle {
public:
    void GetClassInfo(MStyleClassInfo&) override {}
    bool PaintControl(MControl*, MDrawer&) override { return false; }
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
    int32_t GetCaptionHeight(int32_t, int32_t, bool) override { return 0; }
    MPoint GetControlBorders(int32_t, int32_t) override { return MPoint(); }
};
