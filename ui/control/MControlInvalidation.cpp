// MControl: invalidation and the preparation of a repaint.
#include "ui/control/MControl.h"
#include "ui/window/MNativeRect.h"
#include "ui/window/MRenderer.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

MLock& MGetInvalidationLock()
{
    static MLock lock;
    return lock;
}

// True only when the dirty area grows; an empty rect, or one wholly inside the current dirty rect,
// changes nothing. Example: dirty (0,0,9,9) and rect (2,2,5,5) intersect to the rect itself, so
// the result is false.
bool MControl::AddToDirtyRect(const MRect& rect)
{
    if (rect.IsEmpty())
        return false;
    if (dirty_ && !dirtyRect_.IsEmpty() && rect.GetIntersection(dirtyRect_) == rect)
        return false;
    if (!dirty_)
        dirtyRect_.SetEmpty();
    dirtyRect_.Union(rect);
    dirty_ = true;
    return true;
}

void MControl::ClearDirtyRect()
{
    dirty_ = false;
    dirtyRect_.SetEmpty();
}

void MControl::Invalidate() { InvalidateRect(visibleRect_); }

void MControl::InvalidateRect(MRect rect)
{
    if (!HasNativeWindow() || !IsWindowLayoutEnabled() || !IsVisibleOnScreen())
        return;
    // No rectangle is needed here: once invalid_ is set, FlushInvalidRect invalidates the whole
    // window.
    if (window_->GetFlag(FlagWholeWindowPaint)) {
        MLocker locker(&MGetInvalidationLock());
        window_->invalid_ = true;
        return;
    }
    rect = rect.GetIntersection(visibleRect_);
    // Only a rectangle the renderer accepts reaches the window; with no renderer nothing is
    // queued.
    if (!MarkRendererDirty(rect))
        return;
    // Window coordinates, exclusive at the right and bottom, kept in the int range.
    const platform::window::Rect native = ToNativeRect(rect, originInWindow_);
    rect = MRect(native.left, native.top, native.right, native.bottom);
    MLocker locker(&MGetInvalidationLock());
    // The first rectangle after a flush replaces invalidRect_; later ones widen it until the next
    // flush.
    if (window_->invalid_)
        window_->invalidRect_.Union(rect);
    else
        window_->invalidRect_ = rect;
    window_->invalid_ = true;
}

bool MControl::MarkRendererDirty(MRect rect)
{
    MRenderer* renderer = GetRenderer();
    if (rect.IsEmpty() || window_->GetFlag(FlagWholeWindowPaint) || !renderer)
        return false;
    MLocker locker(&MGetInvalidationLock());
    return renderer->MarkDirty(this, rect);
}

// Called on the window control. invalidRect_ holds window coordinates with exclusive right and
// bottom edges, so they pass straight to the window system, as the full-window case passes width
// and height.
void MControl::FlushInvalidRect()
{
    MLocker locker(&MGetInvalidationLock());
    if (!invalid_)
        return;
    invalid_ = false;
    MWindowSystem* windowSystem = GetWindowSystem();
    if (GetFlag(FlagWholeWindowPaint)) {
        if (windowSystem)
            windowSystem->InvalidateNativeRect(this, 0, 0, GetWidth(), GetHeight());
        return;
    }
    if (windowSystem)
        windowSystem->InvalidateNativeRect(this, invalidRect_.x1, invalidRect_.y1, invalidRect_.x2,
                                           invalidRect_.y2);
    invalidRect_.SetEmpty();
}

void MControl::RedrawNow()
{
    MSynchronizationLocker locker = WriteLock();
    if (!IsWindowLayoutEnabled() || !HasNativeWindow())
        return;
    window_->FlushInvalidRect();
    if (MWindowSystem* windowSystem = GetWindowSystem())
        windowSystem->UpdateNativeWindow(window_);
}

void MControl::InvalidateAndRedraw()
{
    MSynchronizationLocker locker = WriteLock();
    if (!IsWindowLayoutEnabled())
        return;
    Invalidate();
    RedrawNow();
}

// The rect is inclusive: a 100 by 50 control marks (0,0,99,49).
void MControl::MarkAllDirty()
{
    MSynchronizationLocker locker = ReadLock();
    MarkRendererDirty(MRect(0, 0, GetWidth() - 1, GetHeight() - 1));
}

// Top down: a control paints its own dirty area plus the part of its parent's paint rectangle it
// covers, which arrives as inherited in its own coordinates. Example: parent paint (0,0,99,99) and
// a child at (10,20) with bounds (10,20,59,69) pass (0,0,49,49) to the child.
void MControl::PrepareRepaint(const MRect* inherited)
{
    if (window_->GetFlag(FlagWholeWindowPaint))
        return;
    MSynchronizationLocker locker = ReadLock();
    MLocker invalidation(&MGetInvalidationLock());
    paintFlag_ = dirty_;
    paintRect_ = dirty_ ? dirtyRect_ : MRect();
    if (inherited) {
        paintFlag_ = true;
        paintRect_.Union(*inherited);
    }
    for (MControl* child : children_) {
        if (child->IsVisibleOnScreen()) {
            const MRect overlap
                = paintFlag_ ? paintRect_.GetIntersection(child->GetBoundsInParent()) : MRect();
            if (!overlap.IsEmpty()) {
                MRect moved = overlap;
                const MPoint p = child->GetPositionInParent();
                moved.Offset(-p.x, -p.y);
                child->PrepareRepaint(&moved);
            } else {
                child->PrepareRepaint(nullptr);
            }
        } else {
            // A hidden child drops its dirty area and does not paint in this pass.
            child->ClearDirtyRect();
            child->paintFlag_ = false;
        }
    }
    // Cleared only after the children took their share, so the next frame starts from new
    // invalidations.
    ClearDirtyRect();
}
