#pragma once

// The pixel work of a full repaint through the software renderer, recorded
// once from the control tree and replayed straight on the same bitmaps: per
// control the copy of the parent's layer under it, the fill of its layer in
// its type's colour (the flat test style's paint) and the copy to the back buffer.
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/support/ui/FlatStyle.h"
#include "ui/control/MControl.h"
#include "ui/window/MRenderer.h"

#include <vector>

namespace bench {

// One control's share of a full repaint.
struct RepaintStep {
    MBitmap* layer;
    const MBitmap* below; // null for the root
    MRect area;
    MPoint offset;
    MColor color;
    MPoint origin;
};

inline void RecordRepaint(MControl* control, std::vector<RepaintStep>& steps)
{
    const uint32_t tag = MRenderer_MBitmap::LayerTag;
    MControl* parent = control->GetParent();
    steps.push_back({control->GetSlots().Get(tag).GetPointer<MBitmap>(),
                     parent ? parent->GetSlots().Get(tag).GetPointer<MBitmap>() : nullptr,
                     control->GetVisibleRect(), control->GetPositionInParent(),
                     test::FlatStyle::TypeColor(control->GetControlType()), control->GetOriginInWindow()});
    for (MControl* child : control->GetChildren())
        RecordRepaint(child, steps);
}

// between(step) paints what a control draws over its background, before its layer goes to the back buffer.
template <typename Between>
void ReplayRepaint(const std::vector<RepaintStep>& steps, MDrawerToMBitmap& layerDrawer,
                   MDrawerToMBitmap& backDrawer, Between between)
{
    for (const RepaintStep& step : steps) {
        if (!step.layer)
            continue; // a control without a layer (of no size) paints nothing
        if (step.below)
            MBitmapRegionCopy(*step.layer, *step.below, step.area, step.area.GetTopLeft() + step.offset);
        layerDrawer.SetTarget(step.layer);
        layerDrawer.SetClipRect(step.area);
        layerDrawer.FillRectangle(MRect(0, 0, step.layer->GetWidth() - 1, step.layer->GetHeight() - 1),
                                  step.color, MColorOp::Copy);
        between(step);
        MRect destination = step.area;
        destination.Offset(step.origin.x, step.origin.y);
        backDrawer.BitBlt(destination, step.layer, step.area.GetTopLeft(), 255, MColorOp::Copy);
    }
}

} // namespace bench
