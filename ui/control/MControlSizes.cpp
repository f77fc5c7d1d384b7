// MControl: sizes, plastic sizing, positions, hit tests and window placement.
#include "foundation/core/MException.h"
#include "foundation/core/MNumeric.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "ui/control/MControl.h"
#include "ui/layout/MLayout.h"
#include "ui/style/MStyle.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cmath>

namespace {

// Component-wise maximum, used to merge size candidates.
MPoint Max(MPoint a, MPoint b) { return MPoint(std::max(a.x, b.x), std::max(a.y, b.y)); }

// The centre of a window's rectangle in its parent, or no point for the primary monitor.
MRect WorkAreaOf(MWindowSystem* windowSystem, const MControl* window)
{
    if (!windowSystem)
        return MRect();
    if (!window)
        return windowSystem->GetWorkArea(nullptr);
    const MRect r = window->GetBoundsInParent();
    // Halved in 64 bits: the middle of two ints is an int, their sum need not be.
    const MPoint centre(int32_t((int64_t(r.x1) + r.x2) / 2), int32_t((int64_t(r.y1) + r.y2) / 2));
    return windowSystem->GetWorkArea(&centre);
}

} // namespace

// Hook run before every size pass and by GetGrowAxes; the default content size is zero.
void MControl::PrepareSizes() {}
MPoint MControl::GetContentSize() { return MPoint(); }

MPoint MControl::ComputeMinimalSize() { return GetContentSize(); }

// Controls that can become plastic must override this, since SizePass, GetPlasticSize and
// ComputePlasticAdaptSize call it; the default throws an MException with code 1.
int32_t MControl::ComputePlasticSize(bool, int32_t)
{
    throw MException(MStringFormatter(TranslateText("Service \"{0}\" is not implemented."))
                         .Arg(MString("compute plastic control size"))
                         .ToString(),
                     1);
}

void MControl::ApplyStyleDefaultSize()
{
    MStyle* style = GetStyle();
    size_ = style->GetDefaultSize(this);
    layoutBorder_ = style->GetDefaultLayoutBorder(this);
    minimalSize_ = MPoint();
}

void MControl::RecomputeSizes()
{
    MSynchronizationLocker locker = WriteLock();
    SizePass(true);
}

void MControl::FitToContent()
{
    MSynchronizationLocker locker = WriteLock();
    SizePass(false);
}

// The minimal-size pass (minimal) or the fitting pass over current sizes.
void MControl::SizePass(bool minimal)
{
    MStyle* style = GetStyle();
    PrepareSizes();
    // Children are recomputed first, so the layouts below read their fresh minimal sizes.
    if (minimal) {
        style->AttachControl(this);
        for (MControl* child : children_)
            child->RecomputeSizes();
    }
    MLayoutSizes sizes;
    MPoint bound;
    bool nothing = true;
    if (GetFlag(FlagLayoutsCount))
        for (MLayout* layout : layouts_) {
            if (minimal)
                layout->ComputeMinimalSize(this, sizes);
            else
                layout->ComputeCurrentSize(this, sizes);
        }
    MPoint m(sizes.clientMinX, sizes.clientMinY);
    // A zero component means no minimum; a set one is scaled by the style.
    if (minClientSize_.x != 0)
        m.x = std::max(m.x, ScaleX(minClientSize_.x));
    if (minClientSize_.y != 0)
        m.y = std::max(m.y, ScaleY(minClientSize_.y));
    MControl* client = clientControl_;
    if (GetFlag(FlagLayoutsCount) && client && client->IsVisible()) {
        // A plastic client trades width for height: candidate A fixes the height and asks for the
        // width, B fixes the width and asks for the height, and the one that enlarges m less wins,
        // B on a tie. Example: m (100,50), A (300,50) grows by 200, B (120,200) by 170, so B.
        if (client->GetFlag(FlagPlastic)) {
            const int32_t hA = std::max(m.y, client->minimalSize_.y);
            const int32_t wA = std::max(m.x, client->GetPlasticSize(true, hA));
            const int32_t wB = std::max(m.x, client->minimalSize_.x);
            const int32_t hB = std::max(m.y, client->GetPlasticSize(false, wB));
            const auto growth
                = [&](int32_t w, int32_t h) { return std::max(0, w - m.x) + std::max(0, h - m.y); };
            m = growth(wA, hA) < growth(wB, hB) ? MPoint(wA, hA) : MPoint(wB, hB);
        } else if (minimal) {
            m = Max(m, client->IsCollapsed() ? client->collapsedSize_ : client->minimalSize_);
        } else {
            m = Max(m, client->GetSize());
        }
        // The client's border counts on both sides: border (4,2) adds (8,4).
        m = m + MPoint(2 * client->layoutBorder_.x, 2 * client->layoutBorder_.y);
        nothing = false;
    }
    if (GetFlag(FlagFreeChildrenExtend))
        for (MControl* child : children_) {
            if (!child->IsVisible())
                continue;
            // The last visible caption control's minimal size becomes a lower bound, applied only
            // in the minimal pass.
            if (minimal && child->GetFlag(FlagCaptionControl))
                bound = child->minimalSize_;
            // Children outside the layouts that are not overlays extend the size to their far
            // corner.
            if (!child->GetFlag(FlagInLayout) && !child->GetFlag(FlagOverlay)) {
                m = Max(m, child->position_ + child->GetSize());
                nothing = false;
            }
        }
    if (GetFlag(FlagPlasticAdaptSize)) {
        MPoint q = m;
        ComputePlasticAdaptSize(q.x, q.y);
        m = Max(m, q);
    } else {
        // Both passes reach GetContentSize by default; a content size with both components nonzero
        // counts as content only in the minimal pass.
        const MPoint q = minimal ? GetContentSize() : ComputeMinimalSize();
        m = Max(m, q);
        if (minimal && q.x != 0 && q.y != 0)
            nothing = false;
    }
    // With nothing inside, the layouts' margins are taken out of the extent. Example: extentX 20
    // with left 5 and right 5 leaves 10.
    if (nothing) {
        sizes.extentX -= sizes.left + sizes.right;
        sizes.extentY -= sizes.top + sizes.bottom;
    }
    MPoint e = MPoint(sizes.extentX, sizes.extentY) + m;
    e = Max(e, style->GetMinimalClientSize(this));
    MPoint s = style->ComputeOuterSize(this, e.x, e.y, 0);
    // The fitting pass never shrinks the control, and it stores the outer size as minimal whatever
    // FlagAutoDetectMinimalSize says.
    if (!minimal) {
        SetSize(Max(s, GetSize()));
        minimalSize_ = s;
        return;
    }
    if (IsCollapsed()) {
        collapsedSize_ = style->GetCollapsedSize(this);
        s = Max(s, collapsedSize_);
    }
    s = Max(s, bound);
    // Only with this flag does the minimal pass store its result.
    if (GetFlag(FlagAutoDetectMinimalSize))
        minimalSize_ = s;
    if (GetFlag(FlagGrowToMinimal)) {
        MPoint size(std::max(s.x, size_.x), GetFlag(FlagExactMinimalHeight) ? s.y : std::max(s.y, size_.y));
        // For a window, an axis that GetGrowAxes does not report takes the minimal size exactly,
        // shrinking as well as growing; bit 1 is x, bit 2 is y.
        if (IsWindow()) {
            const uint8_t axes = GetGrowAxes();
            if (!(axes & 1))
                size.x = s.x;
            if (!(axes & 2))
                size.y = s.y;
        }
        SetSize(size);
    }
}

// Bit mask of the axes that can grow, 1 for x and 2 for y. A visible client's axes are combined
// with every layout's; a client result of 3 returns at once, since nothing can be added.
uint8_t MControl::GetGrowAxes()
{
    PrepareSizes();
    uint8_t axes = 0;
    if (clientControl_ && clientControl_->IsVisible()) {
        axes = clientControl_->GetGrowAxes();
        if (axes == 3)
            return 3;
    }
    for (MLayout* layout : layouts_)
        axes |= layout->GetGrowthAxes();
    return axes;
}

void MControl::ResetSizes()
{
    MSynchronizationLocker locker = WriteLock();
    // Zeroed so that the recompute's maximum with the current size yields the minimal size itself.
    if (GetFlag(FlagGrowToMinimal))
        size_ = MPoint();
    SetFlag(FlagSizesValid, false);
    MWindowLayoutSuspender suspend(window_);
    RecomputeSizes();
}

// Recurses through the tree; layout-managed controls that grow to minimal go back to the style's
// default size.
void MControl::ResetLayoutSizes()
{
    MSynchronizationLocker locker = WriteLock();
    if (GetFlag(FlagInLayout) && GetFlag(FlagGrowToMinimal))
        size_ = GetStyle()->GetDefaultSize(this);
    for (MControl* child : children_)
        child->ResetLayoutSizes();
}

void MControl::AdaptSizes()
{
    MSynchronizationLocker locker = WriteLock();
    // Children first, so a parent fitting its content sees their adapted sizes.
    for (MControl* child : children_)
        child->AdaptSizes();
    if (GetFlag(FlagAdaptSize))
        FitToContent();
}

// Converts the given outer dimension to client terms, computes the other client dimension and
// converts it back to outer; with givenIsHeight true, a height yields a width.
int32_t MControl::GetPlasticSize(bool givenIsHeight, int32_t given)
{
    MStyle* style = GetStyle();
    const int32_t client = style->OuterToClientSize(this, givenIsHeight, given);
    return style->ClientToOuterSize(this, !givenIsHeight, ComputePlasticSize(givenIsHeight, client));
}

// Searches for a size whose shape matches the work area's scaled by plasticRatio_; width and
// height are in-out and only ever raised. FlagPlastic is set during the search and cleared on both
// return paths.
void MControl::ComputePlasticAdaptSize(int32_t& width, int32_t& height)
{
    MSynchronizationLocker locker = WriteLock();
    SetFlag(FlagPlastic, true);
    // lo is the narrow end: at least the content width, with the height that width needs.
    MPoint lo(width, 0);
    const MPoint content = GetContentSize();
    lo.x = std::max(lo.x, content.x);
    lo.y = ComputePlasticSize(false, lo.x);
    const MRect area = GetWorkArea();
    const double aspect = double(area.GetWidth()) / double(area.GetHeight()) * double(plasticRatio_);
    // With no work area (no window system) or no finite aspect there is no
    // shape to seek: the size stays at the height for the given width.
    if (area.IsEmpty() || !std::isfinite(aspect)) {
        SetFlag(FlagPlastic, false);
        width = std::max(width, lo.x);
        height = std::max(height, lo.y);
        return;
    }
    MPoint hi;
    // hi is the wide end: the height for the full work area width, then the width that height
    // needs.
    hi.y = ComputePlasticSize(false, GetStyle()->OuterToClientSize(this, false, area.GetWidth()));
    hi.x = ComputePlasticSize(true, hi.y);
    for (int pass = 0; pass < 4; ++pass) {
        // Four bisection passes. The target width is the aspect times the mean of the two heights,
        // snapped to a size the control can take; if it lands on an end, the mean width is tried.
        // Example: aspect 1.5, lo (200,600), hi (1000,100) give round(900 + 150) / 2 = 525.
        int32_t wm = MRoundToInt(aspect * lo.y + aspect * hi.y) / 2;
        int32_t hm = ComputePlasticSize(false, wm);
        wm = ComputePlasticSize(true, hm);
        if (wm == lo.x || wm == hi.x) {
            wm = (lo.x + hi.x) / 2;
            hm = ComputePlasticSize(false, wm);
            wm = ComputePlasticSize(true, hm);
        }
        // How far a shape is from the aspect, as a factor of at least 1. With the example ends, lo
        // gives 4.5 and hi gives 1 / 0.15, about 6.67, so hi is replaced.
        const auto ratio = [aspect](MPoint p) {
            const double r = p.y * aspect / std::max(p.x, 1);
            return r < 1.0 ? 1.0 / r : r;
        };
        if (ratio(lo) > ratio(hi))
            lo = MPoint(wm, hm);
        else
            hi = MPoint(wm, hm);
    }
    SetFlag(FlagPlastic, false);
    width = std::max(width, hi.x);
    height = std::max(height, hi.y);
}

void MControl::SetSize(MPoint size)
{
    MSynchronizationLocker locker = WriteLock();
    // Equal sizes return early, so nothing is relaid out or invalidated.
    if (size == size_)
        return;
    size_ = size;
    if (IsWindow()) {
        // A window relays out first; then it is clamped to its work area before its native
        // rectangle is set.
        if (IsWindowLayoutEnabled())
            Relayout();
        if (HasNativeWindow()) {
            const MRect area = GetWorkArea();
            size_ = MPoint(std::min(size_.x, area.GetWidth()), std::min(size_.y, area.GetHeight()));
            if (IsWindowLayoutEnabled())
                ApplyNativeWindowRect();
        }
    } else if (IsWindowLayoutEnabled()) {
        // A control in a layout can move its siblings, so the parent recomputes its rectangles and
        // repaints.
        if (GetFlag(FlagInLayout) && parent_) {
            parent_->UpdateRectanglesRecursive();
            parent_->Invalidate();
        } else {
            Invalidate();
        }
    }
}

void MControl::SetSizeAndRelayout(MPoint size)
{
    MSynchronizationLocker locker = WriteLock();
    // A zero or negative component resets the size to minimalSize_; positive sizes are raised to
    // at least minimalSize_, and a collapsed control ignores them. Example: (0,300) gives
    // minimalSize_.
    if (size.x > 0 && size.y > 0) {
        if (size == size_)
            return;
        if (!IsCollapsed()) {
            MWindowLayoutSuspender suspend(window_);
            SetSize(Max(size, minimalSize_));
        }
    } else {
        MWindowLayoutSuspender suspend(window_);
        SetSize(minimalSize_);
    }
    if (IsWindowLayoutEnabled())
        Relayout();
}

void MControl::SetCollapsed(bool collapsed)
{
    MSynchronizationLocker locker = WriteLock();
    if (collapsed == IsCollapsed())
        return;
    SetFlag(FlagCollapsed, collapsed);
    OnCollapsedChanged();
    // Partners form a chain, followed until it ends or comes back here; they get the flag only,
    // not OnCollapsedChanged.
    for (MControl* c = collapsePartner_; c && c != this; c = c->collapsePartner_)
        c->SetFlag(FlagCollapsed, collapsed);
    if (!IsWindowLayoutEnabled())
        return;
    DispatchKind(MSystemEvent::CollapsedChanged);
    if (parent_) {
        const MPoint before = window_->size_;
        // Example: size_ (200,300) and collapsedSize_ (200,20) shrink the window by (0,280).
        if (collapsed && GetFlag(FlagGrewWindow)) {
            // Give back exactly what expanding this control added to the window.
            const MPoint shrink(std::max(0, size_.x - collapsedSize_.x),
                                std::max(0, size_.y - collapsedSize_.y));
            window_->size_ = window_->size_ - shrink;
        }
        window_->SetFlag(FlagSizesValid, false);
        window_->Relayout();
        if (!collapsed)
            SetFlag(FlagGrewWindow, window_->size_.x > before.x || window_->size_.y > before.y);
    } else {
        SetFlag(FlagSizesValid, false);
        Relayout();
        if (HasNativeWindow())
            ApplyNativeWindowRect();
    }
}

int32_t MControl::GetXInParent() const
{
    if (GetFlag(FlagOverlay))
        return position_.x;
    // A free child is offset by the parent's layout area origin as well as the scroll; an overlay
    // uses its position alone.
    if (!GetFlag(FlagInLayout))
        return position_.x + scrollOffset_.x + (parent_ ? parent_->layoutArea_.x1 : 0);
    return position_.x + (GetFlag(FlagFixedOnScroll) ? 0 : scrollOffset_.x);
}

int32_t MControl::GetYInParent() const
{
    if (GetFlag(FlagOverlay))
        return position_.y;
    if (!GetFlag(FlagInLayout))
        return position_.y + scrollOffset_.y + (parent_ ? parent_->layoutArea_.y1 : 0);
    return position_.y + (GetFlag(FlagFixedOnScroll) ? 0 : scrollOffset_.y);
}

// Reads the parent's stored origin, so the parent must be updated first; a control without a
// parent sits at (0,0).
void MControl::UpdateOriginInWindow()
{
    originInWindow_ = parent_ ? parent_->originInWindow_ + GetPositionInParent() : MPoint();
}

void MControl::UpdateClientRects()
{
    GetStyle()->ComputeControlRects(this, clientRect_, layoutArea_);
    AdjustClientRects(clientRect_, layoutArea_);
    fullLayoutArea_ = layoutArea_;
}

bool MControl::ContainsWindowPoint(MPoint point) const
{
    return visibleRect_.Contains(WindowToControl(point));
}

MControl* MControl::GetChildAt(MPoint point) const
{
    MSynchronizationLocker locker = ReadLock();
    return FindChildAt(point);
}

MControl* MControl::FindChildAt(MPoint point) const
{
    // The first visible child in children_ order that contains the point wins; no lock is taken
    // here, so callers hold one.
    for (MControl* child : children_)
        if (child->IsVisible() && child->ContainsWindowPoint(point))
            return child;
    return nullptr;
}

MControl* MControl::GetDeepestChildAt(MPoint point)
{
    MControl* found = this;
    // Each step takes the read lock of the control being searched.
    while (MControl* child = found->GetChildAt(point))
        found = child;
    return found;
}

bool MControl::StyleHitTest(MPoint point)
{
    MSynchronizationLocker locker = ReadLock();
    return GetStyle()->IsSmallerThanCaption(this, point);
}

int32_t MControl::ScaleX(int32_t value) const { return GetStyle()->ScaleX(value); }
int32_t MControl::ScaleY(int32_t value) const { return GetStyle()->ScaleY(value); }

void MControl::PlaceInCell(MRect cell)
{
    const MPoint border = layoutBorder_;
    // Placement 16 fills the cell minus the border on every side.
    if (layoutPlacement_ == 16) {
        position_ = MPoint(cell.x1 + border.x, cell.y1 + border.y);
        size_ = MPoint(cell.GetWidth() - 2 * border.x, cell.GetHeight() - 2 * border.y);
        UpdateOriginInWindow();
        return;
    }
    const bool plastic = GetFlag(FlagPlastic);
    // Per axis, a nonzero ratio or plastic stretches across the cell; otherwise leading aligns to
    // the start, trailing to the end, and neither centres, with leading winning if both are set.
    // Example: cell 10..109, border 5, size 40 places it at 15 leading, 65 trailing and 40
    // centred.
    const auto place = [&](int32_t lo, int32_t hi, int32_t ratio, int32_t b, int32_t size, bool leading,
                           bool trailing, int32_t& position, int32_t& newSize) {
        newSize = size;
        if (ratio != 0 || plastic) {
            newSize = hi - lo + 1 - 2 * b;
            position = lo + b;
        } else if (leading) {
            position = lo + b;
        } else if (trailing) {
            position = hi - size - b + 1;
        } else {
            position = lo + (hi - lo + 1 - size) / 2;
        }
    };
    int32_t width = 0, height = 0;
    place(cell.x1, cell.x2, layoutRatio_.x, border.x, GetWidth(), layoutPlacement_ & AlignLeft,
          layoutPlacement_ & AlignRight, position_.x, width);
    place(cell.y1, cell.y2, layoutRatio_.y, border.y, GetHeight(), layoutPlacement_ & AlignTop,
          layoutPlacement_ & AlignBottom, position_.y, height);
    size_.x = width;
    // A collapsed control keeps its height.
    if (!IsCollapsed())
        size_.y = height;
    UpdateOriginInWindow();
}

MRect MControl::GetWorkArea() const { return WorkAreaOf(GetWindowSystem(), window_); }

void MControl::ApplyNativeWindowRect()
{
    if (!HasNativeWindow())
        return;
    MWindowSystem* windowSystem = GetWindowSystem();
    if (!windowSystem)
        return;
    MControl* window = window_;
    // Inclusive rectangle. It is fitted to the work area only when it is wider or taller than the
    // area, and size_ then takes the fitted size.
    MRect r(window->position_.x, window->position_.y, window->position_.x + window->GetWidth() - 1,
            window->position_.y + window->GetHeight() - 1);
    const MRect area = window->GetWorkArea();
    if (r.GetWidth() > area.GetWidth() || r.GetHeight() > area.GetHeight()) {
        r.FitInside(area);
        window->size_ = r.GetSize();
    }
    windowSystem->SetNativeWindowRect(window, r);
    window->OnNativeRectApplied(r.GetWidth(), r.GetHeight());
}

void MControl::CenterOnScreen()
{
    MSynchronizationLocker locker = ReadLock();
    // Centres on the owner window's work area, or the primary monitor's when there is no owner,
    // never left of or above 0. Example: area (0,0,1919,1079) and width 800 give x 559.
    const MRect a = WorkAreaOf(GetWindowSystem(), window_->ownerWindow_);
    SetWindowPosition(MPoint(std::max(0, (a.x1 + a.x2) / 2 - GetWidth() / 2),
                             std::max(0, (a.y1 + a.y2) / 2 - GetHeight() / 2)));
}

void MControl::SetWindowPosition(MPoint point)
{
    MSynchronizationLocker locker = ReadLock();
    MWindowSystem* windowSystem = GetWindowSystem();
    // Moves only the native window; position_ is read back by ReadNativePosition.
    if (HasNativeWindow() && windowSystem)
        windowSystem->MoveNativeWindow(window_, point);
}

void MControl::SetWindowRect(MRect rect)
{
    // Acts on window_, whichever control it is called on.
    MSynchronizationLocker locker = ReadLock();
    window_->position_ = rect.GetTopLeft();
    window_->SetSizeAndRelayout(rect.GetSize());
    ApplyNativeWindowRect();
}

void MControl::ReadNativePosition()
{
    MSynchronizationLocker locker = ReadLock();
    MWindowSystem* windowSystem = GetWindowSystem();
    if (HasNativeWindow() && windowSystem)
        window_->position_ = windowSystem->GetNativeWindowRect(window_).GetTopLeft();
}

void MControl::MoveWindowInsideScreen(MPoint point)
{
    MSynchronizationLocker locker = WriteLock();
    // Uses the work area at the requested point; MoveInside shifts the rect into it.
    MRect r(point.x, point.y, point.x + GetWidth() - 1, point.y + GetHeight() - 1);
    MWindowSystem* windowSystem = GetWindowSystem();
    if (windowSystem)
        r.MoveInside(windowSystem->GetWorkArea(&point));
    SetWindowPosition(r.GetTopLeft());
}
