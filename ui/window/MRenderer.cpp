/*
 * Two renderers turn dirty rectangles of controls into pixels. MRenderer_MBitmap gives each
 * painting control a layer bitmap kept in its slot cache under LayerTag. Each pass seeds the
 * requested area from the nearest painting ancestor's layer, paints the control over it and copies
 * the area into the window drawer. MRenderer_ToWindow paints each control straight into the window
 * drawer, offset to the control's origin. Both skip controls of type "empty", and both make
 * MarkDirty also dirty an ancestor or the window, so such controls are painted there.
 */
#include "ui/window/MRenderer.h"

#include "graphics/bitmap/MBitmap.h"
#include "ui/control/MControl.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

namespace {

bool IsEmptyType(const MControl* control)
{
    return control->GetControlType() == int32_t(MControlType::Empty);
}

// The nearest ancestor that paints (type not "empty"), and the offset of the
// control's coordinates in that ancestor's; null when there is none.
MControl* PaintingAncestor(MControl* control, MPoint& offset)
{
    // Positions are summed through every empty ancestor: a control at (4, 6) in an empty parent at
    // (10, 20) gets offset (14, 26) in the grandparent.
    offset = control->GetPositionInParent();
    MControl* ancestor = control->GetParent();
    while (ancestor && IsEmptyType(ancestor)) {
        offset = offset + ancestor->GetPositionInParent();
        ancestor = ancestor->GetParent();
    }
    return ancestor;
}

MRect Moved(MRect rect, MPoint by)
{
    rect.Offset(by.x, by.y);
    return rect;
}

void PaintThrough(MControl* control, MDrawer& drawer)
{
    // Paint runs only when PaintBackground returns true and the control is not collapsed.
    if (control->PaintBackground(drawer) && !control->IsCollapsed())
        control->Paint(drawer);
}

} // namespace

// Drawers from CreateDrawer in both renderers are made with new, so delete releases them.
void MRenderer::DeleteDrawer(MControl*, MDrawer* drawer) { delete drawer; }

bool MRenderer_MBitmap::MarkDirty(MControl* control, const MRect& rect)
{
    // A rectangle that adds nothing to the dirty area is not forwarded to any ancestor.
    if (!control->AddToDirtyRect(rect))
        return false;
    if (IsEmptyType(control)) {
        // A control without a look of its own is painted by its nearest painting ancestor.
        MPoint offset;
        // Moved into the ancestor's coordinates and cut to its visible rectangle before it is
        // added there.
        if (MControl* ancestor = PaintingAncestor(control, offset))
            ancestor->AddToDirtyRect(Moved(rect, offset).GetIntersection(ancestor->GetVisibleRect()));
    }
    return true;
}

void MRenderer_MBitmap::PaintControl(MControl* control, const MRect& rect)
{
    if (IsEmptyType(control))
        return;
    MSlotCache16& slots = control->GetSlots();
    if (!slots.Contains(LayerTag)) {
        slots.Set(LayerTag, MTaggedHolder::Owned(new MBitmap()));
    }
    MBitmap* layer = slots.Get(LayerTag).GetPointer<MBitmap>();
    const MPoint size = control->GetSize();
    // A layer is resized and filled with opaque black only when the control's size changes;
    // otherwise it keeps its pixels and only the area is repainted.
    if (layer->GetWidth() != size.x || layer->GetHeight() != size.y) {
        layer->SetSize(size);
        layer->Fill(MColor(0, 0, 0, 255));
    }
    layer->ResetClipRect();
    // An area outside the layer paints nothing and copies nothing to the window.
    const MRect area = rect.GetIntersection(layer->GetRect());
    if (area.IsEmpty())
        return;

    if (control->GetParent()) {
        MPoint offset;
        if (MControl* ancestor = PaintingAncestor(control, offset)) {
            if (ancestor->GetSlots().Contains(LayerTag)) {
                const MBitmap* below = ancestor->GetSlots().Get(LayerTag).GetPointer<MBitmap>();
                // The ancestor's pixels under the area become the background, so transparent parts
                // of this control show what the ancestor painted; with offset (14, 26), area (0,
                // 0)-(9, 9) is read from the ancestor's (14, 26) on.
                MBitmapRegionCopy(*layer, *below, area, area.GetTopLeft() + offset);
            }
        }
    } else if (control->GetControlType() != int32_t(MControlType::Window) && clearRoot_) {
        MBitmapRegionFill(*layer, MColor(0, 0, 0, 255), area);
    }

    MDrawerUsingStyle<MDrawerToMBitmap> drawer(control, control->GetStyle());
    drawer.SetTarget(layer);
    drawer.SetUseGDIShapes(layerGDIShortcut_);
    drawer.SetClipRect(area);
    PaintThrough(control, drawer);
    layer->ResetClipRect();

    MWindowSystem* windowSystem = MWindows::GetGlobalWindowSystem();
    if (!windowSystem)
        return;
    // The area is moved from control to window coordinates for the copy; nothing is copied without
    // a global window system or a window drawer.
    if (MDrawer* target = windowSystem->GetWindowDrawer(control->GetWindow()))
        target->BitBlt(Moved(area, control->GetOriginInWindow()), layer, area.GetTopLeft(), 255,
                       MColorOp::Copy);
}

MDrawer* MRenderer_MBitmap::CreateDrawer(MControl* control)
{
    return new MDrawerUsingStyle<MDrawerToMBitmap>(control, control->GetStyle());
}

// Dropping the layer makes the next PaintControl create a new one and fill it black.
void MRenderer_MBitmap::ReleaseControl(MControl* control) { control->GetSlots().Remove(LayerTag); }
void MRenderer_MBitmap::ForgetControl(MControl* control) { control->GetSlots().Remove(LayerTag); }

bool MRenderer_ToWindow::MarkDirty(MControl* control, const MRect& rect)
{
    if (!control->AddToDirtyRect(rect))
        return false;
    if (passToWindow_) {
        // The window gets the same rectangle in its own coordinates, cut to its visible rectangle.
        MControl* window = control->GetWindow();
        window->AddToDirtyRect(
            Moved(rect, control->GetOriginInWindow()).GetIntersection(window->GetVisibleRect()));
    }
    return true;
}

void MRenderer_ToWindow::PaintControl(MControl* control, const MRect& rect)
{
    if (IsEmptyType(control))
        return;
    MWindowSystem* windowSystem = MWindows::GetGlobalWindowSystem();
    MDrawer* target = windowSystem ? windowSystem->GetWindowDrawer(control->GetWindow()) : nullptr;
    if (!target)
        return;
    MDrawerUsingStyle<MDrawer> drawer(control, control->GetStyle());
    // The style drawer forwards to the window drawer, offset to the control's origin and sized to
    // the control, with the clip rectangle in control coordinates.
    drawer.SetInner(target);
    const MPoint origin = control->GetOriginInWindow();
    drawer.SetOrigin(origin.x, origin.y);
    drawer.SetSize(control->GetWidth(), control->GetHeight());
    drawer.SetClipRect(rect);
    PaintThrough(control, drawer);
}

MDrawer* MRenderer_ToWindow::CreateDrawer(MControl* control)
{
    return new MDrawerUsingStyle<MDrawer>(control, control->GetStyle());
}
