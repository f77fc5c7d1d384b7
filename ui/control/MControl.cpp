/*
 * Implements the control tree. Construction links a control under its parent and copies the
 * parent's window pointer, while a control without a parent becomes its own window and creates the
 * window lock. Destruction, DeleteChildren and MoveChildrenTo clear the back pointers (focus,
 * hover, capture, tab ring, default buttons, layouts) that would otherwise name destroyed
 * controls. Layout runs from Relayout through LayoutWindow or UpdateRectanglesRecursive, where
 * each UpdateRectangles prepares style data, places the layouts and clips the visible rectangle by
 * the parent's. Painting walks the same tree with the window's style and renderer, and most state
 * changes first take the window's write lock.
 */
#include "ui/control/MControl.h"

#include "foundation/core/MException.h"
#include "foundation/events/MEventParams.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MStdNames.h"
#include "graphics/font/MTextLayout.h"
#include "ui/control/MCaptionButton.h"
#include "ui/layout/MLayout.h"
#include "ui/style/MStyle.h"
#include "ui/value/MContent.h"
#include "ui/window/MRenderer.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <atomic>

namespace {

// Numbers the controls created without a name.
std::atomic<int32_t> unnamedControls = 0;

// The flags a new control has on.
constexpr int32_t defaultFlags[] = {9,  10, 15, 16, 21, 22, 23, 24, 26, 31, 32, 38, 39, 41, 42,
                                    44, 45, 52, 54, 55, 58, 60, 66, 70, 72, 74, 77, 83, 85};

// Ids longer than this are cut in id paths.
constexpr int32_t IdPathPartLength = 56;

// Removes every occurrence of item; an item that is not in the list leaves the list unchanged.
template <typename T>
void Forget(std::vector<T*>& list, T* item)
{
    std::erase(list, item);
}

} // namespace

MControl::MControl(MControl* parent, const MString& name) : id_(MString("IDNotDefined"))
{
    for (int32_t flag : defaultFlags)
        SetFlag(flag, true);
    // Unnamed controls get the ids "0", "1", ... from a process-wide atomic counter, so two
    // threads never draw the same number; a given name is used as it is, even if another control
    // already has it.
    id_ = name.IsEmpty() ? MString::FromInt64(unnamedControls.fetch_add(1)) : name;
    parent_ = parent;
    // A child shares its parent's window; a control without a parent is its own window, which is
    // what IsWindow tests, and only such a control owns a lock.
    window_ = parent ? parent->window_ : this;
    if (!parent)
        windowLock_ = std::make_unique<MERWLock>();
    if (parent)
        parent->children_.push_back(this);
}

MControl::~MControl()
{
    {
        // The whole teardown runs under the window lock; the renderer and the slots are released
        // only after the locker has gone out of scope.
        MSynchronizationLocker locker = WriteLock();
        if (IsWindow()) {
            // Loops over a copy, so every owned window loses its owner link even though the list
            // itself is cleared next.
            for (MControl* owned : std::vector<MControl*>(ownedWindows_))
                owned->ownerWindow_ = nullptr;
            ownedWindows_.clear();
            if (ownerWindow_)
                Forget(ownerWindow_->ownedWindows_, this);
        }
        if (containingLayout_)
            containingLayout_->RemoveControl(this);
        for (MLayout* layout : std::exchange(layouts_, {}))
            delete layout;
        DropStyleData();
        captionContent_.reset();
        for (MCaptionButton* button : std::exchange(ownCaptionButtons_, {}))
            delete button;
        // Each child's destructor removes the child from children_, so the front changes on every
        // pass and the loop ends once all children are gone.
        while (!children_.empty())
            delete children_.front();
        if (parent_) {
            Forget(parent_->children_, this);
            // Nothing keeps pointing at a destroyed control.
            if (parent_->clientControl_ == this)
                parent_->clientControl_ = nullptr;
            if (parent_->hoveredChild_ == this)
                parent_->hoveredChild_ = nullptr;
            if (parent_->capturedChild_ == this)
                parent_->capturedChild_ = nullptr;
            if (parent_->focusChild_ == this)
                parent_->focusChild_ = nullptr;
            if (window_->focusedControl_ == this)
                window_->focusedControl_ = nullptr;
            Forget(window_->defaultButtons_, this);
            // A control in the tab ring clears the window's whole ring, because its neighbours
            // would otherwise keep pointing at it.
            if (nextInTab_ || previousInTab_)
                window_->ClearTabRing();
        }
        if (IsWindow() && GetFlag(FlagNativeWindow)) {
            if (MWindowSystem* windowSystem = GetWindowSystem())
                windowSystem->DestroyNativeWindow(this);
            if (MWindows* windows = MWindows::Get())
                windows->RemoveWindow(this);
            SetFlag(FlagNativeWindow, false);
        }
    }
    renderer_.reset();
    slots_.Clear();
}

// ---- Virtual operations with simple base bodies ----

void MControl::ReleaseStyleData()
{
    // Only a control whose style data was prepared drops it, but the walk always goes on into
    // every child.
    MSynchronizationLocker locker = WriteLock();
    if (GetFlag(FlagStylePrepared))
        DropStyleData();
    for (MControl* child : children_)
        child->ReleaseStyleData();
}

void MControl::DropStyleData()
{
    SetFlag(FlagStylePrepared, false);
    if (MRenderer* renderer = GetRenderer())
        renderer->ForgetControl(this);
    if (MStyle* style = GetStyle())
        style->DetachControl(this);
}

void MControl::AdjustClientRects(MRect&, MRect&) {}
void MControl::OnNativeRectApplied(int32_t, int32_t) {}
MColor MControl::GetOwnColor(MStdColor) { return MColor(0, 0, 0, 0); }

// Hover highlights only when the control opts in, and Clicked needs both the clicked-state flag
// and the left button held; for example, an enabled, focused control under the mouse without hover
// highlighting gives Enabled|Focused.
MDrawState MControl::GetDrawState()
{
    uint8_t state = 0;
    if (IsEnabledInChain())
        state |= MDrawState::Enabled;
    if (GetFlag(FlagMouseOver) && GetFlag(FlagHighlightOnHover))
        state |= MDrawState::Highlighted;
    if (IsFocused())
        state |= MDrawState::Focused;
    if (GetFlag(FlagClickedState) && GetFlag(FlagLeftDown))
        state |= MDrawState::Clicked;
    return MDrawState(state);
}

bool MControl::PaintBackground(MDrawer& drawer)
{
    // A window with a background bitmap copies it at full opacity and reports the background
    // painted without asking the style.
    if (IsWindow() && backgroundBitmap_) {
        drawer.BitBlt(backgroundBitmap_->GetRect(), backgroundBitmap_, MPoint(), 255, MColorOp::Copy);
        return true;
    }
    return GetStyle()->PaintControl(this, drawer);
}

void MControl::Paint(MDrawer&) {}
void MControl::Actualise() { Invalidate(); }

void MControl::GenerateDoc(MXMLItem& item)
{
    if (!help_.IsEmpty())
        item.SetAttribute(MString("info"), help_);
}

bool MControl::HasUsageHelp() { return false; }
void MControl::ShowHelp(int32_t mode, MControl* control)
{
    // A child hands the request to its window, so the window's ShowHelp, overridden or not,
    // decides how help is shown.
    if (!IsWindow()) {
        window_->ShowHelp(mode, control);
        return;
    }
    if (MWindows* windows = MWindows::Get())
        windows->ShowHelpPopup(mode, control);
}
void MControl::GenerateDocCallback(void*) {}
void MControl::PostChange() { NotifyEvents[NotifyChange].Post(nullptr, MOnNotifyParams(this)); }
void MControl::FireChange() { NotifyEvents[NotifyChange].Fire(MOnNotifyParams(this)); }
void MControl::OnCollapsedChanged() {}
void MControl::PostClosedNotification() { NotifyEvents[NotifyClosed].Post(nullptr, MOnNotifyParams(this)); }

bool MControl::AcceptFiles(const std::vector<MString>& files)
{
    // Dropped files go up the parent chain until some control accepts them; the window's base
    // answer is false.
    return parent_ ? parent_->AcceptFiles(files) : false;
}

void MControl::LoadNoState() {}

// ---- Fields ----

MString MControl::GetIdPath() const
{
    // Collects the chain from this control up to the window and then joins it from the window
    // down, skipping empty ids and cutting each part to 56 characters; a window "Main" with child
    // "Box" gives "Main_Box".
    std::vector<const MControl*> chain;
    for (const MControl* c = this; c; c = c->parent_)
        chain.push_back(c);
    MString path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const MString& id = (*it)->id_;
        if (id.IsEmpty())
            continue;
        if (!path.IsEmpty())
            path.Append("_");
        path.Append(id.GetLength() > IdPathPartLength ? id.Mid(0, IdPathPartLength) : id);
    }
    return path;
}

MStyle* MControl::GetStyle() const
{
    if (window_->ownStyle_)
        return window_->ownStyle_;
    return MWindows::Get() ? MWindows::Get()->GetStyle() : nullptr;
}

MWindowSystem* MControl::GetWindowSystem() const { return MWindows::GetGlobalWindowSystem(); }

// Any control replaces its window's renderer, not one of its own, and the previous renderer is
// destroyed.
void MControl::SetRenderer(std::unique_ptr<MRenderer> renderer) { window_->renderer_ = std::move(renderer); }

int32_t MControl::GetWidth() const
{
    // A collapsed control reports its collapsed width, unless that width is zero, in which case it
    // reports its full width.
    return IsCollapsed() && collapsedSize_.x != 0 ? collapsedSize_.x : size_.x;
}

int32_t MControl::GetHeight() const
{
    return IsCollapsed() && collapsedSize_.y != 0 ? collapsedSize_.y : size_.y;
}

MColor MControl::GetStyleColor(MStdColor kind) { return GetStyle()->GetColor(kind, this, GetDrawState()); }

MRect MControl::WindowToControl(MRect r) const
{
    r.Offset(-originInWindow_.x, -originInWindow_.y);
    return r;
}

MRect MControl::ControlToWindow(MRect r) const
{
    r.Offset(originInWindow_.x, originInWindow_.y);
    return r;
}

MRect MControl::GetBoundsInParent() const
{
    const MPoint p = GetPositionInParent();
    // Bounds are inclusive: a control 10 pixels wide at x 5 spans 5 to 14.
    return MRect(p.x, p.y, p.x + GetWidth() - 1, p.y + GetHeight() - 1);
}

MRect MControl::GetBoundsInWindow() const { return ControlToWindow(GetBounds()); }

MRect MControl::GetContentRect()
{
    MRect rect = clientRect_;
    GetStyle()->OffsetPressedContent(this, rect);
    return rect;
}

MPoint MControl::GetWindowSizeLimits() const
{
    return MPoint(GetFlag(FlagResizableX) ? maximalSize_.x : minimalSize_.x,
                  GetFlag(FlagResizableY) ? maximalSize_.y : minimalSize_.y);
}

// ---- Tree ----

void MControl::PropagateWindow()
{
    // Pushes this control's window pointer down the whole subtree; each child stores the pointer,
    // so it must be refreshed after reparenting.
    for (MControl* child : children_) {
        child->window_ = window_;
        child->PropagateWindow();
    }
}

// Returns true when the window focus was on this control or on any deleted descendant.
bool MControl::DeleteChildren()
{
    MSynchronizationLocker locker = WriteLock();
    clientControl_ = nullptr;
    for (MLayout* layout : std::exchange(layouts_, {}))
        delete layout;
    DropStyleData();
    bool focusDeleted = window_->focusedControl_ == this;
    while (!children_.empty()) {
        MControl* child = children_.front();
        // The child's own clean-up forgets its ring links without unlinking
        // them, so the ring goes first: nothing may keep pointing at it.
        if (child->nextInTab_ || child->previousInTab_)
            window_->ClearTabRing();
        // True also when the child itself holds the focus.
        focusDeleted = child->DeleteChildren() || focusDeleted;
        // Capture is released before the child is deleted, so the child is not left holding the
        // mouse.
        if (child->HasCapture())
            child->ReleaseMouse();
        delete child;
    }
    // The window focus is dropped only when it lay in this control or in the deleted subtree.
    ClearFocusAndHover(focusDeleted);
    return focusDeleted;
}

void MControl::ClearTabRing()
{
    // Unlinks each member while walking from this control until it comes back here or reaches an
    // unlinked control, so a broken ring ends the walk early.
    for (MControl* c = nextInTab_; c && c != this;) {
        MControl* next = c->nextInTab_;
        c->nextInTab_ = c->previousInTab_ = nullptr;
        c = next;
    }
    nextInTab_ = previousInTab_ = nullptr;
}

void MControl::ClearFocusAndHover(bool clearWindowFocus)
{
    if (clearWindowFocus)
        window_->focusedControl_ = nullptr;
    if (IsWindow())
        ClearTabRing();
    nextInTab_ = previousInTab_ = nullptr;
    scrollOffset_ = MPoint();
    hoveredChild_ = nullptr;
    capturedChild_ = nullptr;
    focusChild_ = nullptr;
    // Default buttons form one list per window, so clearing focus and hover on any control empties
    // the whole window's list.
    window_->defaultButtons_.clear();
}

void MControl::MoveChildrenTo(MControl* target)
{
    MSynchronizationLocker locker = WriteLock();
    // The target's own children are deleted first, so afterwards the target has exactly the
    // children of this control.
    target->DeleteChildren();
    MStyle* style = GetStyle();
    if (style)
        style->DetachControl(this); // the caption's own children are not moved
    for (MControl* child : children_) {
        if (style)
            style->DetachControl(child);
        child->parent_ = target;
        child->window_ = target->window_;
        child->PropagateWindow();
    }
    // Children, client control and layouts move together, and this control keeps none of them.
    target->children_ = std::exchange(children_, {});
    target->clientControl_ = std::exchange(clientControl_, nullptr);
    target->layouts_ = std::exchange(layouts_, {});
    // The window focus is cleared whenever any control of this window holds it, not only when it
    // was among the moved children.
    const bool focusHere = window_->focusedControl_ != nullptr;
    ClearFocusAndHover(focusHere);
    target->ClearFocusAndHover(true);
    // Both windows, which may be the same one, are marked for a new size pass and laid out again.
    for (MControl* window : {window_, target->window_}) {
        window->SetFlag(FlagSizesValid, false);
        window->Relayout();
    }
    for (MControl* window : {window_, target->window_}) {
        // A depth-first search of each window's tree looks for any control that accepts files; one
        // match sets the window's flag, but finding none never clears it.
        bool accepts = false;
        std::vector<MControl*> stack(window->children_);
        while (!stack.empty() && !accepts) {
            MControl* c = stack.back();
            stack.pop_back();
            accepts = c->GetFlag(FlagAcceptsFiles);
            stack.insert(stack.end(), c->children_.begin(), c->children_.end());
        }
        if (accepts)
            window->SetFlag(FlagAcceptsFiles, true);
    }
}

void MControl::SetStyle(MStyle* style)
{
    MSynchronizationLocker locker = WriteLock();
    // Setting the style already in use does nothing; otherwise this subtree's style data is
    // released before the window's style pointer changes.
    if (style == GetStyle())
        return;
    ReleaseStyleData();
    window_->ownStyle_ = style;
    // A null style falls back to the global one, and the change is applied only when some style
    // results.
    if (GetStyle())
        ApplyStyleChange();
}

void MControl::SetStyleOf(MControl* control)
{
    if (control)
        SetStyle(control->GetOwnStyle());
}

void MControl::ApplyStyleChange()
{
    MSynchronizationLocker locker = WriteLock();
    // A control flagged to grow to its minimal size forgets its size, so the new style's minimal
    // size can set it again.
    if (GetFlag(FlagGrowToMinimal))
        size_ = MPoint();
    ResetLayoutSizes();
    if (IsWindowLayoutEnabled()) {
        SetFlag(FlagSizesValid, false);
        Relayout();
    } else {
        RecomputeSizes();
    }
}

void MControl::Relayout()
{
    MSynchronizationLocker locker = WriteLock();
    if (!IsWindowLayoutEnabled())
        return;
    // A window reruns the whole window layout; a visible child only repaints and recomputes its
    // own subtree's rectangles; an invisible child does nothing.
    if (IsWindow()) {
        LayoutWindow();
    } else if (IsVisible()) {
        Invalidate();
        UpdateRectanglesRecursive();
    }
}

void MControl::LayoutWindow()
{
    MSynchronizationLocker locker = WriteLock();
    // Layout is off during the window pass, so nested Relayout calls return at once; it is
    // switched back on before the rectangles are updated.
    SetFlag(FlagLayoutEnabled, false);
    // Any control type other than Menu or Window becomes Window and takes the style's default
    // size.
    if (controlType_ != int32_t(MControlType::Menu) && controlType_ != int32_t(MControlType::Window)) {
        controlType_ = int32_t(MControlType::Window);
        ApplyStyleDefaultSize();
    }
    // True only on the first layout of an auto-saving window; on every later pass it is false.
    const bool stateLoaded = GetFlag(FlagAutoSaveState) && !GetFlag(FlagStateLoaded);
    if (stateLoaded) {
        LoadWindowState();
        SetFlag(FlagStateLoaded, true);
    }
    if (IsCollapsed())
        collapsedSize_ = GetStyle()->GetCollapsedSize(this);
    BuildTabRing();
    if (!GetFlag(FlagSizesAdapted)) {
        AdaptSizes();
        SetFlag(FlagSizesAdapted, true);
    }
    // Minimal sizes are recomputed only while they are marked invalid; the grow axes then set
    // resizability, bit 0 for X and bit 1 for Y, so 2 makes the window resizable only vertically.
    if (GetFlag(FlagAutoDetectMinimalSize) && !GetFlag(FlagSizesValid)) {
        ResetLayoutSizes();
        RecomputeSizes();
        SetFlag(FlagSizesValid, true);
        const uint8_t axes = GetGrowAxes();
        SetFlag(FlagResizableX, axes & 1);
        SetFlag(FlagResizableY, axes & 2);
    }
    SetFlag(FlagLayoutEnabled, true);
    MWindowSystem* windowSystem = GetWindowSystem();
    // The style's window shape is applied only when there is no background bitmap, the shape is
    // non-empty, and both a native window and a window system exist.
    if (!backgroundBitmap_) {
        MAlphaMask shape;
        GetStyle()->GetWindowShape(this, shape);
        if (shape.GetWidth() > 0 && shape.GetHeight() > 0 && HasNativeWindow() && windowSystem)
            windowSystem->SetWindowShape(this, shape);
    }
    UpdateRectanglesRecursive();
    if (GetFlag(FlagMoveToScreenCenter)) {
        // A window whose position was restored from its state file is not moved to the centre;
        // either way, centring is attempted only once.
        if (!(stateLoaded && GetFlag(FlagPositionRestored)))
            CenterOnScreen();
        SetFlag(FlagMoveToScreenCenter, false);
    }
    if (HasNativeWindow() && windowSystem)
        windowSystem->OnWindowInitialized(this);
    Invalidate();
    if (HasNativeWindow())
        ApplyNativeWindowRect();
    UpdateCursor();
}

void MControl::UpdateRectangles()
{
    PrepareSizes();
    if (captionType_ != 0 && IsHelpButtonShown())
        HideHelpButtonWithoutHelp();
    if (MStyle* style = GetStyle())
        style->AttachControl(this);
    if (MRenderer* renderer = GetRenderer())
        renderer->BeginPaint(this);
    SetFlag(FlagStylePrepared, true);

    UpdateClientRects();
    UpdateOriginInWindow();
    for (MControl* child : children_)
        if (child->IsCollapsed())
            child->collapsedSize_ = GetStyle()->GetCollapsedSize(child);
    // Each layout, in the order it was added, takes its part of the remaining area and returns
    // what is left; the client control then fills the final remainder.
    MRect rest = layoutArea_;
    for (MLayout* layout : layouts_)
        rest = layout->Place(this, rest);
    layoutArea_ = rest;
    clientRect_ = clientRect_.GetIntersection(rest);
    if (clientControl_)
        clientControl_->PlaceInCell(rest);

    // A child's visible rectangle is its bounds clipped by the parent's visible rectangle and,
    // unless it is an overlay, by the parent's layout area (the full one for a control in the
    // layout), then moved into the child's own coordinates; bounds 5..14 clipped to 0..9 give
    // 5..9, which become 0..4.
    if (parent_) {
        MRect visible = GetBoundsInParent();
        if (GetFlag(FlagOverlay)) {
            visible = visible.GetIntersection(parent_->visibleRect_);
        } else {
            visible = visible.GetIntersection(GetFlag(FlagInLayout) ? parent_->fullLayoutArea_
                                                                    : parent_->layoutArea_);
            visible = visible.GetIntersection(parent_->visibleRect_);
        }
        const MPoint p = GetPositionInParent();
        visible.Offset(-p.x, -p.y);
        visibleRect_ = visible;
    } else {
        visibleRect_ = MRect(0, 0, GetWidth() - 1, GetHeight() - 1);
    }
}

void MControl::UpdateRectanglesRecursive()
{
    MSynchronizationLocker locker = WriteLock();
    if (!IsWindowLayoutEnabled())
        return;
    UpdateRectangles();
    for (MControl* child : children_)
        if (child->IsVisible())
            child->UpdateRectanglesRecursive();
    // Set only after the children, so a control counts as laid out only once its whole visible
    // subtree has been.
    SetFlag(FlagLaidOut, true);
}

bool MControl::IsVisibleOnScreen() const
{
    for (const MControl* c = this; c; c = c->parent_)
        if (!c->IsVisible())
            return false;
    // On screen means this control and every ancestor are visible and the control is at least one
    // pixel wide and high.
    return GetWidth() >= 1 && GetHeight() >= 1;
}

void MControl::SetVisible(bool visible)
{
    MSynchronizationLocker locker = WriteLock();
    if (visible == IsVisible())
        return;
    // Read before the flag changes, because hiding would make this check false.
    const bool wasOnScreen = IsVisibleOnScreen();
    SetFlag(FlagVisible, visible);
    if (linkedControl_)
        linkedControl_->SetVisible(visible);
    if (wasOnScreen && !visible) {
        // Walks the hidden subtree, skipping descendants that are already hidden along with their
        // subtrees; each control is released from the renderer and sent Hidden, and children are
        // pushed in reverse so they are handled in their stored order.
        std::vector<MControl*> stack {this};
        while (!stack.empty()) {
            MControl* c = stack.back();
            stack.pop_back();
            if (c != this && !c->IsVisible())
                continue;
            if (MRenderer* renderer = GetRenderer())
                renderer->ReleaseControl(c);
            c->DispatchKind(MSystemEvent::Hidden);
            stack.insert(stack.end(), c->children_.rbegin(), c->children_.rend());
        }
    }
    // Without window layout, the focus move and the parent update are skipped.
    if (!IsWindowLayoutEnabled())
        return;
    if (!visible && IsOnFocusPath())
        MoveFocusAwayFrom();
    if (parent_) {
        if (parent_->IsVisibleOnScreen()) {
            // A child in its parent's layout makes the parent lay out again, because the space it
            // needs changes; a free child only repaints its area in the parent.
            if (GetFlag(FlagInLayout))
                parent_->Relayout();
            else
                parent_->InvalidateRect(GetBoundsInParent());
        }
    } else {
        Invalidate();
    }
}

void MControl::SetEnabled(bool enabled)
{
    MSynchronizationLocker locker = WriteLock();
    if (enabled == IsEnabled())
        return;
    SetFlag(FlagEnabled, enabled);
    Invalidate();
    if (linkedControl_)
        linkedControl_->SetEnabled(enabled);
    if (!enabled && IsOnFocusPath())
        MoveFocusAwayFrom();
}

void MControl::SetLayout(MControl* client)
{
    MSynchronizationLocker locker = WriteLock();
    // Through this call, a parent has one client control at a time carrying FlagInLayout; the
    // previous one loses the flag.
    if (client == clientControl_)
        return;
    if (clientControl_)
        clientControl_->SetFlag(FlagInLayout, false);
    if (client)
        client->SetFlag(FlagInLayout, true);
    clientControl_ = client;
}

void MControl::AddLayout(MLayout* layout) { layouts_.push_back(layout); }

void MControl::ClearLayouts()
{
    MSynchronizationLocker locker = WriteLock();
    for (MLayout* layout : std::exchange(layouts_, {}))
        delete layout;
}

void MControl::RemoveFromLayout()
{
    if (containingLayout_)
        containingLayout_->RemoveControl(this);
}

// ---- Properties ----

void MControl::SetCaption(const MString& text, int32_t captionType)
{
    MSynchronizationLocker locker = WriteLock();
    // Any caption content is dropped even when the text and type are unchanged and the call
    // returns early.
    captionContent_.reset();
    if (captionType == captionType_ && text.CompareKeepCase(caption_) == 0)
        return;
    caption_ = text;
    captionType_ = captionType;
    if (IsWindow() && HasNativeWindow())
        if (MWindowSystem* windowSystem = GetWindowSystem())
            windowSystem->SetWindowTitle(this);
    Relayout();
}

MString MControl::GetCaption() const
{
    MSynchronizationLocker locker = ReadLock();
    return caption_;
}

void MControl::SetCaptionContent(const MContent& content)
{
    MSynchronizationLocker locker = WriteLock();
    captionContent_ = std::make_unique<MContent>(content);
    captionContent_->SetSingleLine(true);
}

MContent MControl::GetCaptionContent() const
{
    MSynchronizationLocker locker = ReadLock();
    if (captionContent_)
        return *captionContent_;
    return MContent(caption_, MTextLayoutSingleLine | MTextLayoutVCenter);
}

void MControl::AddCaptionButton(MCaptionButton* button)
{
    MSynchronizationLocker locker = WriteLock();
    ownCaptionButtons_.push_back(button);
    // The control becomes the button's owner and deletes the button in its destructor.
    button->owner_ = this;
}

void MControl::SetCaptionType(int32_t type)
{
    MSynchronizationLocker locker = WriteLock();
    captionType_ = type;
    Relayout();
}

void MControl::SetShowHelp(uint8_t buttons)
{
    MSynchronizationLocker locker = WriteLock();
    if (buttons == captionButtons_)
        return;
    captionButtons_ = buttons;
    Relayout();
}

void MControl::SetHelp(const MString& text)
{
    MSynchronizationLocker locker = WriteLock();
    help_ = text;
}

void MControl::SetControlType(int32_t type)
{
    MSynchronizationLocker locker = WriteLock();
    controlType_ = type;
    Invalidate();
}

MFont* MControl::GetFont() { return GetStyle()->GetFont(MStdFont(font_), this, GetDrawState()); }

void MControl::LoadXmlAttributes(MXMLItem& item)
{
    // flagFrom changes a flag only when the attribute exists and reads its low byte, so 256 reads
    // as off; intFrom keeps the field's current value as the default.
    const auto flagFrom = [&](const char* name, int32_t flag) {
        if (item.HasAttribute(MString(name)))
            SetFlag(flag, (item.GetAttribute(MString(name), 0) & 0xFF) != 0);
    };
    const auto intFrom
        = [&](const char* name, int32_t& field) { field = item.GetAttribute(MString(name), field); };
    const auto on = [&](const char* name) { return (item.GetAttribute(MString(name), 0) & 0xFF) != 0; };

    if (item.HasAttribute(MString("id")))
        id_ = item.GetAttribute();
    if (item.HasAttribute(MString("visible")))
        SetVisible(on("visible"));
    if (item.HasAttribute(MString("controltype")))
        SetControlType(MParseControlType(item.GetAttribute()));
    if (item.HasAttribute(MString("enabled")))
        SetEnabled(on("enabled"));
    flagFrom("tabstop", FlagTabStop);
    if (item.HasAttribute(MString("font")))
        SetFont(std::max(0, MStdFontTable.Find(item.GetAttribute())));

    intFrom("posx", position_.x);
    intFrom("posy", position_.y);
    intFrom("sizex", size_.x);
    intFrom("sizey", size_.y);
    intFrom("minclientsizex", minClientSize_.x);
    intFrom("minclientsizey", minClientSize_.y);

    flagFrom("autodetectminimalsize", FlagAutoDetectMinimalSize);
    flagFrom("overlaycontrol", FlagOverlay);
    flagFrom("adaptsize", FlagAdaptSize);
    flagFrom("plastic", FlagPlastic);
    flagFrom("plasticadaptsize", FlagPlasticAdaptSize);
    flagFrom("collapsable", FlagCollapsable);
    if (item.HasAttribute(MString("collapsed")))
        SetCollapsed(on("collapsed"));

    intFrom("layoutratiox", layoutRatio_.x);
    intFrom("layoutratioy", layoutRatio_.y);
    intFrom("layoutborderx", layoutBorder_.x);
    intFrom("layoutbordery", layoutBorder_.y);

    // A non-zero clientlayout makes this control its parent's client control; without a parent the
    // attribute is ignored.
    if (item.GetAttribute(MString("clientlayout"), 0) != 0 && parent_)
        parent_->SetLayout(this);

    if (item.HasAttribute(MString("layoutplacement")))
        layoutPlacement_ = MParseAlignment(item.GetAttribute());
    flagFrom("layoutsaveratio", FlagLayoutSaveRatio);

    if (item.HasAttribute(MString("caption")))
        SetCaption(item.GetAttribute(), int32_t(MCaptionType::Normal));
    if (item.HasAttribute(MString("captiontype")))
        SetCaptionType(MParseCaptionType(item.GetAttribute()));

    // Unlike the other attributes, a missing showhelp counts as 1, so the Help button is added
    // unless the item sets showhelp to 0.
    if (item.GetAttribute(MString("showhelp"), 1) != 0)
        SetShowHelp(captionButtons_ | ButtonHelp);

    if (item.HasAttribute(MString("help")))
        SetHelp(item.GetAttribute());
    flagFrom("useparenthelp", FlagUseParentHelp);
    flagFrom("closeonescape", FlagCloseOnEscape);
    flagFrom("movetoscreencenter", FlagMoveToScreenCenter);
    flagFrom("autosavestate", FlagAutoSaveState);
    flagFrom("savewindowpos", FlagSaveWindowPos);
    flagFrom("savewindowsize", FlagSaveWindowSize);
    flagFrom("enablesavestate", FlagEnableSaveState);
    flagFrom("savesubcontrolstate", FlagSaveSubControlState);

    // Children are created after all attributes are applied, and none of them is added to a
    // layout.
    LoadXmlChildren(item, false);
}

// ---- Paint pass ----

void MControl::PerformPaintDispatch()
{
    try {
        if (!GetFlag(FlagWholeWindowPaint))
            PrepareRepaint(nullptr);
        MStyle* style = GetStyle();
        MRenderer* renderer = GetRenderer();
        // Nothing is drawn without a style, a renderer, or a window that is on screen.
        if (style && renderer && IsVisibleOnScreen())
            PaintTree(style, renderer);
    } catch (const MException&) {
        // A failed pass leaves the rest for the next paint.
    }
}

// Called on visible parents only: the control's own visibility decides.
void MControl::PaintTree(MStyle* style, MRenderer* renderer)
{
    if (!IsVisible() || GetWidth() < 1 || GetHeight() < 1)
        return;
    style->PrepareControlColors(this);
    // The inverted flag is saved before the renderer paints and restored afterwards, so a change
    // made during painting does not carry over to the next pass.
    SetFlag(FlagSavedPaintInverted, GetFlag(FlagPaintInverted));
    // Whole-window paint draws each visible rectangle; otherwise only the part of the pending
    // paint rectangle inside the visible rectangle is drawn, and a control without one is skipped
    // while its children are still walked.
    if (window_->GetFlag(FlagWholeWindowPaint)) {
        renderer->PaintControl(this, visibleRect_);
    } else if (paintFlag_) {
        const MRect area = paintRect_.GetIntersection(visibleRect_);
        if (!area.IsEmpty())
            renderer->PaintControl(this, area);
    }
    SetFlag(FlagPaintInverted, GetFlag(FlagSavedPaintInverted));
    // Uses an index rather than iterators, so a child appended during painting is also visited.
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->PaintTree(style, renderer);
}

MWindowLayoutSuspender::MWindowLayoutSuspender(MControl* window) : window_(window)
{
    // A null window turns both the save here and the restore in the destructor into no-ops.
    if (window_)
        saved_ = window_->GetFlag(MControl::FlagLayoutEnabled);
    if (window_)
        window_->SetFlag(MControl::FlagLayoutEnabled, false);
}

MWindowLayoutSuspender::~MWindowLayoutSuspender()
{
    if (window_)
        window_->SetFlag(MControl::FlagLayoutEnabled, saved_);
}
