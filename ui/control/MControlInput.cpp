// MControl: input routing, mouse tracking, capture, cursor and focus.
#include "ui/control/MControl.h"
#include "ui/style/MStyle.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>

namespace {

// Key codes compared against event.keyCode; the arrow range from KeyLeft to KeyDown is tested as a
// block in OnSystemEvent.
enum Key : int32_t { KeyTab = 9, KeyEscape = 27, KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40 };
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeyF1 = 112;
constexpr int32_t KeyH = 'H';

// These checks need the up kinds, and the down kinds, to be contiguous from left to middle.
bool IsRelease(int32_t kind) { return kind >= MSystemEvent::LeftUp && kind <= MSystemEvent::MiddleUp; }
bool IsPress(int32_t kind) { return kind >= MSystemEvent::LeftDown && kind <= MSystemEvent::MiddleDown; }

// The pressed-button flag of a button event (left, right, middle order of the kinds).
int32_t ButtonFlag(int32_t kind)
{
    // The remainder picks left, right or middle. Each press, release or double-click group must
    // therefore lie in that order, with its left kind at a remainder of 0.
    static constexpr int32_t flags[]
        = {MControl::FlagLeftDown, MControl::FlagRightDown, MControl::FlagMiddleDown};
    return flags[kind % 3];
}

// Null when no MWindows instance exists; every caller checks for that.
MWindowSystem* WindowSystem() { return MWindows::Get() ? MWindows::Get()->GetWindowSystem() : nullptr; }

} // namespace

// Returns nonzero once the event is handled. Pointer events go to the captured child or the
// eligible child under the pointer, then to this control's own handling. Key events follow the
// focus path, and other events are handled here. Unhandled results then pass through shortcuts,
// default buttons and the window's fallback.
int32_t MControl::DispatchSystemEvent(const MSystemEvent& event)
{
    MStyle* style = GetStyle();
    int32_t r = 0;
    const int32_t kind = event.kind;
    // Worked out before any dispatch: on a window, Enter goes to the default buttons first, unless
    // the focused control takes Enter itself.
    const bool enterForDefaultButtons = IsWindow()
        && (kind == MSystemEvent::KeyDown || kind == MSystemEvent::KeyUp) && event.keyCode == KeyEnter
        && !(window_->focusedControl_ && window_->focusedControl_->TakesEnterKey());
    if (event.IsPointer()) {
        MControl* target = nullptr;
        bool eligible = false;
        {
            // One hold for the hit test and the hover update.
            const uint32_t mode = kind < MSystemEvent::MouseEnter ? MSyncWrite : MSyncRead;
            // Kinds before MouseEnter take the write lock because UpdateHover changes hover state;
            // later kinds only read.
            MSynchronizationLocker locker(GetWindowLock(), mode | MSyncNoYield);
            target = FindChildAt(event.position);
            // A child must be enabled up its whole chain and accept input before it can receive
            // pointer events.
            eligible = target && target->IsEnabledInChain() && target->GetFlag(FlagReceivesInput);
            if (kind < MSystemEvent::MouseEnter)
                UpdateHover(event.position, target);
        }
        // A nonzero style result returns at once, skipping shortcuts, default buttons and the help
        // key.
        if (int32_t styled = style->PreviewSystemEvent(this, event))
            return styled;
        bool childTook = false;
        // A nonzero preview, such as a drag step, skips routing. r stays 0, so the shortcut and
        // fallback stages below still run.
        if (PreviewSystemEvent(target, event) == 0) {
            bool done = false;
            // A captured child receives every pointer event. If it returns 0, this control's own
            // handling is skipped as well.
            if (capturedChild_) {
                r = capturedChild_->DispatchSystemEvent(event);
                if (r)
                    return r;
                done = true;
            }
            if (!done) {
                // The child under the pointer is skipped while this control holds the capture
                // itself.
                if (eligible && target->IsVisibleOnScreen() && !HasCapture()) {
                    childTook = true;
                    r = target->DispatchSystemEvent(event);
                    if (r)
                        return r;
                }
                // Own handling also runs when the child returned 0.
                r = OwnHandling(event);
                // A child that took the event has already set the cursor during its own dispatch.
                if (!childTook)
                    ApplyCursor(WindowToControl(event.position));
            }
        }
    } else if (event.IsKey()) {
        if (int32_t styled = style->PreviewSystemEvent(this, event))
            return styled;
        if (int32_t previewed = PreviewSystemEvent(focusChild_, event))
            return previewed;
        // Enter belongs to the window's default buttons before the focused control sees it.
        if (enterForDefaultButtons && (r = OfferToDefaultButtons(event)) != 0)
            return r;
        // Keys go down the focus path only while the window has a focused control; otherwise this
        // control handles them itself.
        if (window_->focusedControl_ && focusChild_)
            r = focusChild_->DispatchSystemEvent(event);
        else
            r = OwnHandling(event);
    } else {
        if (int32_t styled = style->PreviewSystemEvent(this, event))
            return styled;
        r = OwnHandling(event);
    }

    // An unhandled KeyDown fires normal shortcuts; a KeyUp counts as handled when a normal
    // shortcut exists for its key, so release matches press.
    if (r == 0) {
        if (kind == MSystemEvent::KeyDown)
            r = KeyboardShortcuts.FireFromEvent(this, 0, event);
        else if (kind == MSystemEvent::KeyUp)
            r = KeyboardShortcuts.HasNormalShortcut(event.keyCode, event.modifiers.bits);
    }
    if (IsWindow() && r == 0) {
        // Enter that was already offered above is not offered to the default buttons a second
        // time.
        if (!enterForDefaultButtons)
            r = OfferToDefaultButtons(event);
        if (r == 0)
            r = OnUnhandledSystemEvent(event);
    }
    // F1, or Ctrl+H, shows help for the deepest control at the event position, whatever r is.
    if (IsWindow() && GetFlag(FlagHelpKey) && kind == MSystemEvent::KeyDown
        && (event.keyCode == KeyF1 || (event.keyCode == KeyH && event.modifiers.IsControl())))
        {
        MControl* target = GetDeepestChildAt(event.position);
        target->ShowHelp(0, target);
    }
    // In a window with FlagPressHandled, a press on a non-caption control reports handled even
    // when nothing handled it.
    if (!GetFlag(FlagCaptionControl) && window_->GetFlag(FlagPressHandled) && IsPress(kind))
        return 1;
    return r;
}

// Subclasses that return true keep Enter away from the window's default buttons.
bool MControl::TakesEnterKey() { return false; }

int32_t MControl::OfferToDefaultButtons(const MSystemEvent& event)
{
    // Iterates over a copy, so a handler that changes the list cannot break the loop; the first
    // nonzero result wins.
    for (MControl* button : std::vector<MControl*>(defaultButtons_))
        if (int32_t r = button->OnUnhandledSystemEvent(event))
            return r;
    return 0;
}

int32_t MControl::OwnHandling(const MSystemEvent& event)
{
    // A release whose pressed flag is not set is ignored, so a press made elsewhere cannot end in
    // a click here.
    if (IsRelease(event.kind) && !GetFlag(ButtonFlag(event.kind)))
        return 0;
    BeforeSystemEvent(event);
    const int32_t r = OnSystemEvent(event);
    return r | AfterSystemEvent(event, r);
}

void MControl::RepaintOnInput()
{
    // Only hover-highlighting controls repaint, and not those that pass the mouse to their parent.
    if (!GetFlag(FlagPassMouseToParent) && GetFlag(FlagHighlightOnHover))
        Invalidate();
}

void MControl::BeforeSystemEvent(const MSystemEvent& event)
{
    switch (event.kind) {
    case MSystemEvent::LeftDown:
    case MSystemEvent::RightDown:
    case MSystemEvent::MiddleDown: {
        // A press focuses the control, captures the mouse and sets the pressed flag. That flag
        // lets the later release pass OwnHandling and post a click.
        MSynchronizationLocker locker = WriteLock();
        SetFocus();
        CaptureMouse();
        SetFlag(ButtonFlag(event.kind), true);
        RepaintOnInput();
        break;
    }
    case MSystemEvent::LeftDoubleClick:
    case MSystemEvent::RightDoubleClick:
    case MSystemEvent::MiddleDoubleClick:
        // A double click captures and sets the flag like a press but does not take focus.
        CaptureMouse();
        SetFlag(ButtonFlag(event.kind), true);
        RepaintOnInput();
        break;
    case MSystemEvent::MouseEnter: {
        MSynchronizationLocker locker = ReadLock();
        RepaintOnInput();
        break;
    }
    case MSystemEvent::FocusGained:
    case MSystemEvent::FocusLost:
        // Repaints so that the control's focused look changes.
        if (!GetFlag(FlagPassMouseToParent))
            Invalidate();
        break;
    // Window activation change: the focused control is told directly through OnSystemEvent, and
    // FlagActive, which ApplyCursor reads, is updated.
    case MSystemEvent::Focus:
        if (!event.focusGained) {
            if (MControl* focused = window_->focusedControl_)
                focused->OnSystemEvent(MSystemEvent(MSystemEvent::FocusLost));
            window_->SetFlag(FlagActive, false);
        } else {
            // The focused control gets the focus back as it lost it, so that its caret blinks again.
            if (MControl* focused = window_->focusedControl_)
                focused->OnSystemEvent(MSystemEvent(MSystemEvent::FocusGained));
            window_->SetFlag(FlagActive, true);
            UpdateCursor();
        }
        break;
    default:
        break;
    }
}

void MControl::PostClick(int32_t index, MPoint point)
{
    // A click is posted only when the release point lies in the client rectangle, so dragging out
    // before releasing cancels it.
    if (clientRect_.Contains(WindowToControl(point)))
        ClickEvents[index].Post(nullptr, MOnClickParams(this, point.x, point.y));
}

int32_t MControl::AfterSystemEvent(const MSystemEvent& event, int32_t handled)
{
    // Releases, double clicks and the mouse leaving have an after step; the
    // rest (moves above all) need not take the lock.
    const int32_t kind = event.kind;
    // The range LeftUp to MiddleDoubleClick must cover exactly the release and double-click kinds.
    if ((kind < MSystemEvent::LeftUp || kind > MSystemEvent::MiddleDoubleClick)
        && kind != MSystemEvent::MouseLeave)
        return handled;
    MSynchronizationLocker locker = WriteLock();
    switch (event.kind) {
    case MSystemEvent::LeftUp:
    case MSystemEvent::RightUp:
    case MSystemEvent::MiddleUp:
        SetFlag(ButtonFlag(event.kind), false);
        ReleaseMouse();
        RepaintOnInput();
        // The click index is the offset from LeftUp: RightUp gives 1 when the up kinds are in
        // left, right, middle order.
        PostClick(event.kind - MSystemEvent::LeftUp, event.position);
        break;
    case MSystemEvent::LeftDoubleClick:
    case MSystemEvent::RightDoubleClick:
    case MSystemEvent::MiddleDoubleClick:
        // Double clicks map to the indexes from DoubleLeft onward in the same order.
        PostClick(DoubleLeft + event.kind - MSystemEvent::LeftDoubleClick, event.position);
        break;
    case MSystemEvent::MouseLeave:
        // Leaving clears every pressed flag, so a release after leaving posts no click.
        SetFlag(FlagLeftDown, false);
        SetFlag(FlagMiddleDown, false);
        SetFlag(FlagRightDown, false);
        RepaintOnInput();
        break;
    default:
        break;
    }
    return handled;
}

int32_t MControl::OnSystemEvent(const MSystemEvent& event)
{
    const int32_t key = event.keyCode;
    switch (event.kind) {
    case MSystemEvent::Focus:
        if (!event.focusGained) {
            MSynchronizationLocker locker = WriteLock();
            // A modal window set to cancel on focus loss ends with Cancel, unless the focus went
            // to a visible modal window it owns.
            if (IsWindow() && GetFlag(FlagCancelOnFocusLoss) && GetFlag(FlagModal) && !HasVisibleModalOwned())
                EndModal(int32_t(MModalValue::Cancel));
        }
        return 0;
    case MSystemEvent::KeyDown: {
        MSynchronizationLocker locker = ReadLock();
        // Tab and Shift+Tab, like the arrow keys below, move focus along the ring built by
        // BuildTabRing.
        if (key == KeyTab) {
            if (event.modifiers.IsShift())
                FocusPrevious();
            else
                FocusNext();
            return 1;
        }
        if (key == KeyEscape) {
            if (!window_->GetFlag(FlagCloseOnEscape))
                return 0;
            // Close ends a modal run with "cancel"; only hiding it would leave its loop waiting.
            if (window_->QueryClose())
                window_->Close();
            return 1;
        }
        if (key == KeyLeft || key == KeyUp) {
            FocusPrevious();
            return 1;
        }
        if (key == KeyRight || key == KeyDown) {
            FocusNext();
            return 1;
        }
        return 0;
    }
    case MSystemEvent::KeyUp:
        // KeyUp is consumed for the same keys that KeyDown handled: Tab, codes 37 to 40, and
        // Escape when the window closes on it.
        if (key == KeyTab || (key >= KeyLeft && key <= KeyDown))
            return 1;
        return key == KeyEscape && window_->GetFlag(FlagCloseOnEscape) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t MControl::PreviewSystemEvent(MControl*, const MSystemEvent& event)
{
    switch (event.kind) {
    case MSystemEvent::LeftUp:
        // While a window drag or resize is running, it takes the release and the moves before any
        // child sees them.
        if (IsWindow() && EndDrag(event.position)) {
            OnSystemEvent(event);
            return 1;
        }
        return 0;
    case MSystemEvent::MouseMove:
        if (IsWindow() && DragTo(event.position)) {
            OnSystemEvent(event);
            return 1;
        }
        return 0;
    case MSystemEvent::KeyDown:
        UpdateCursor();
        // Preview shortcuts fire on KeyDown before the focused control gets the key.
        return KeyboardShortcuts.FireFromEvent(this, 1, event);
    case MSystemEvent::KeyUp:
        UpdateCursor();
        return KeyboardShortcuts.HasPreviewShortcut(event.keyCode, event.modifiers.bits);
    default:
        return 0;
    }
}

int32_t MControl::OnUnhandledSystemEvent(const MSystemEvent& event)
{
    if (!IsWindow() || event.kind != MSystemEvent::LeftDown)
        return 0;
    MSynchronizationLocker locker = ReadLock();
    // A press on the resize border wins over moving by the caption.
    if (CanResize(false)) {
        if (const uint8_t edges = HitTestResizeBorder(event.position)) {
            // The capture chain is released first, so the child that held it gets no further
            // events during the resize or move.
            ReleaseCapturedChild();
            BeginResize(event.position, edges);
            return 1;
        }
    }
    // In a window with FlagPressHandled, a move starts only where StyleHitTest accepts the point.
    if (CanMoveByCaption() && (!GetFlag(FlagPressHandled) || StyleHitTest(event.position))) {
        ReleaseCapturedChild();
        BeginMove(event.position);
        return 1;
    }
    return 0;
}

// ---- Mouse over and capture ----

void MControl::UpdateHover(MPoint point, MControl* target)
{
    MSynchronizationLocker locker = WriteLock();
    // Hover does not change while any capture or drag is active.
    if (capturedChild_ || GetFlag(FlagDragging) || HasCapture())
        return;
    if (!target)
        target = FindChildAt(point);
    ReplaceHoveredChild(target);
    MWindowSystem* windowSystem = WindowSystem();
    const bool reportsLeave
        = windowSystem && (windowSystem->GetClassType() & MWindowSystem::ReportsMouseLeave);
    // When the window system reports mouse leave, any point counts as inside, because leaving
    // arrives as its own event; otherwise the visible rectangle decides.
    if (reportsLeave || visibleRect_.Contains(WindowToControl(point))) {
        if (!GetFlag(FlagMouseOver))
            OnMouseEnter();
    } else if (GetFlag(FlagMouseOver)) {
        OnMouseLeave();
    }
}

void MControl::SetHoveredChild(MControl* child)
{
    MSynchronizationLocker locker = WriteLock();
    ReplaceHoveredChild(child);
}

void MControl::ReplaceHoveredChild(MControl* child)
{
    if (child == hoveredChild_)
        return;
    // The previous child hears it lost the mouse before it is replaced.
    if (hoveredChild_)
        hoveredChild_->OnMouseLeave();
    hoveredChild_ = child;
}

void MControl::SetCapturedChild(MControl* child)
{
    capturedChild_ = child;
    // A captured child is also made the hovered child.
    if (child && hoveredChild_ != child)
        SetHoveredChild(child);
}

void MControl::DispatchKind(int32_t kind)
{
    // Builds a synthetic event from the current mouse position and modifier state.
    MSystemEvent event(kind, GetMousePositionInWindow(), GetMouseButtons().bits);
    DispatchSystemEvent(event);
}

void MControl::OnMouseEnter()
{
    MSynchronizationLocker locker = WriteLock();
    SetFlag(FlagMouseOver, true);
    // Registers itself with the parent before the MouseEnter event is dispatched.
    if (parent_)
        parent_->hoveredChild_ = this;
    DispatchKind(MSystemEvent::MouseEnter);
    if (IsWindow() && HasNativeWindow())
        if (MWindowSystem* windowSystem = WindowSystem())
            windowSystem->TrackMouseLeave(this, true);
}

void MControl::OnMouseLeave()
{
    MSynchronizationLocker locker = WriteLock();
    if (IsWindow() && HasNativeWindow())
        if (MWindowSystem* windowSystem = WindowSystem())
            windowSystem->TrackMouseLeave(this, false);
    // Clears the hovered child first, so the leave event passes down the hover chain before this
    // control's own.
    SetHoveredChild(nullptr);
    SetFlag(FlagMouseOver, false);
    capturedChild_ = nullptr;
    if (parent_ && parent_->hoveredChild_ == this)
        parent_->hoveredChild_ = nullptr;
    DispatchKind(MSystemEvent::MouseLeave);
}

void MControl::CancelMouse()
{
    MSynchronizationLocker locker = WriteLock();
    // Cancels down the capture chain first, then clears the hover chain from this control
    // downward, then recomputes hover from the current position.
    if (capturedChild_)
        capturedChild_->CancelMouse();
    SetFlag(FlagMouseOver, false);
    capturedChild_ = nullptr;
    for (MControl* c = this; c;) {
        MControl* next = c->hoveredChild_;
        c->hoveredChild_ = nullptr;
        c->SetFlag(FlagMouseOver, false);
        c = next;
    }
    const MPoint point = GetMousePositionInWindow();
    DispatchSystemEvent(MSystemEvent(MSystemEvent::MouseLeave, point, GetMouseButtons().bits));
    UpdateHover(point, nullptr);
}

void MControl::CaptureMouse()
{
    MSynchronizationLocker locker = WriteLock();
    // With its own captured child cleared, HasCapture becomes true for this control once the
    // parents are set.
    capturedChild_ = nullptr;
    MControl* c = this;
    // Each ancestor records the child on the path. For a button in a panel in a window: the panel
    // records the button, and the window records the panel.
    for (; c->parent_; c = c->parent_)
        c->parent_->SetCapturedChild(c);
    // Only the root of the chain takes the system capture.
    if (c->HasNativeWindow())
        if (MWindowSystem* windowSystem = WindowSystem())
            windowSystem->SetMouseCapture(c, true);
}

void MControl::ReleaseMouse()
{
    MSynchronizationLocker locker = WriteLock();
    MControl* c = this;
    // Clears every ancestor's captured child on the way up to the root.
    for (; c->parent_; c = c->parent_)
        c->parent_->capturedChild_ = nullptr;
    if (c->HasNativeWindow())
        if (MWindowSystem* windowSystem = WindowSystem())
            windowSystem->SetMouseCapture(c, false);
}

// True only for the last control on the capture path.
bool MControl::HasCapture() const { return parent_ && parent_->capturedChild_ == this && !capturedChild_; }

void MControl::ReleaseCapturedChild()
{
    MControl* c = this;
    // Follows the capture chain to its end and releases from there, which clears the whole path.
    while (c->capturedChild_)
        c = c->capturedChild_;
    if (c != this)
        c->ReleaseMouse();
}

MPoint MControl::GetMousePositionInWindow() const
{
    MWindowSystem* windowSystem = WindowSystem();
    // Gives a zero point when there is no native window or no window system.
    return HasNativeWindow() && windowSystem ? windowSystem->GetWindowCursorPos(window_) : MPoint();
}

MPoint MControl::SetMousePosition(MPoint point)
{
    if (MWindowSystem* windowSystem = WindowSystem(); windowSystem && HasNativeWindow())
        windowSystem->SetWindowCursorPos(window_, ControlToWindow(point));
    // Reads the position back after setting it.
    return GetMousePosition();
}

MKeyModifiers MControl::GetMouseButtons() const
{
    MWindowSystem* windowSystem = WindowSystem();
    return HasNativeWindow() && windowSystem ? windowSystem->GetModifierState() : MKeyModifiers();
}

// ---- Cursor ----

MStdCursor MControl::GetCursor(MPoint point, MCursor*& cursor)
{
    MSynchronizationLocker locker = ReadLock();
    if (IsWindow()) {
        const uint8_t edges = HitTestResizeBorder(point);
        // The low two edge bits are horizontal and the next two vertical: edges 6 gives 6&3=2 and
        // 6&12=4, so the Size cursor.
        const bool horizontal = edges & 3, vertical = edges & 12;
        if (horizontal && vertical)
            return MStdCursor::Size;
        if (horizontal)
            return MStdCursor::ArrowLR;
        if (vertical)
            return MStdCursor::ArrowUD;
        return MStdCursor::Arrow;
    }
    if (GetFlag(FlagPassMouseToParent) && parent_)
        return parent_->GetCursor(point + GetPositionInParent(), cursor);
    return MStdCursor::Arrow;
}

void MControl::SetCursorFor(MStdCursor id, MCursor* cursor)
{
    MWindowSystem* windowSystem = WindowSystem();
    if (!windowSystem || !HasNativeWindow())
        return;
    if (!cursor)
        cursor = GetStyle()->GetCursor(id, this, GetDrawState());
    windowSystem->SetMouseCursor(window_, cursor, int32_t(id));
}

void MControl::ApplyCursor(MPoint point)
{
    MSynchronizationLocker locker = ReadLock();
    const int32_t override = MWindows::Get() ? MWindows::Get()->GetCursorOverride() : -1;
    // A global cursor override, where -1 means none, beats every other choice.
    if (override != -1) {
        SetCursorFor(MStdCursor(override), nullptr);
        return;
    }
    // An inactive window always shows the arrow.
    if (!window_->GetFlag(FlagActive)) {
        SetCursorFor(MStdCursor::Arrow, nullptr);
        return;
    }
    MCursor* cursor = nullptr;
    const MStdCursor id = GetCursor(point, cursor);
    SetCursorFor(id, cursor);
}

void MControl::UpdateCursor()
{
    MSynchronizationLocker locker = ReadLock();
    const MPoint mouse = GetMousePositionInWindow();
    // Inside the control, the deepest control under the mouse picks the cursor; outside, a resize
    // drag keeps its edge cursor, and otherwise the default cursor is restored.
    if (ContainsWindowPoint(mouse)) {
        MControl* deepest = GetDeepestChildAt(mouse);
        deepest->ApplyCursor(deepest->WindowToControl(mouse));
        return;
    }
    const uint8_t edges = window_->resizeEdges_;
    if (window_->GetFlag(FlagDragging) && edges) {
        const bool horizontal = edges & 3, vertical = edges & 12;
        SetCursorFor(horizontal && vertical ? MStdCursor::Size
                         : horizontal       ? MStdCursor::ArrowLR
                                            : MStdCursor::ArrowUD,
                     nullptr);
        return;
    }
    if (MWindowSystem* windowSystem = WindowSystem())
        windowSystem->RestoreDefaultCursor(0);
}

// ---- Focus ----

bool MControl::IsEnabledInChain() const
{
    MSynchronizationLocker locker = ReadLock();
    const MControl* c = this;
    // Each control up the chain must be enabled, and each parent must have children enabled unless
    // the child is a caption control. Reaching the root gives true.
    while (c->GetFlag(FlagEnabled)) {
        const bool captionControl = c->GetFlag(FlagCaptionControl);
        c = c->parent_;
        if (!c)
            return true;
        if (!captionControl && !c->GetFlag(FlagChildrenEnabled))
            return false;
    }
    return false;
}

bool MControl::CanTakeFocus() const
{
    MSynchronizationLocker locker = ReadLock();
    if (!GetFlag(FlagTabStop) || !IsEnabledInChain() || !GetFlag(FlagReceivesInput))
        return false;
    // Visibility is checked only after the window has been shown, so focus can be set up before
    // showing.
    return IsVisibleOnScreen() || !window_->GetFlag(FlagShown);
}

void MControl::SetFocus()
{
    MSynchronizationLocker locker = WriteLock();
    // The native window is activated even when this control already has focus.
    if (IsWindow() && HasNativeWindow())
        if (MWindowSystem* windowSystem = WindowSystem())
            windowSystem->ActivateWindow(this);
    if (IsFocused() || !CanTakeFocus())
        return;
    MControl* old = window_->focusedControl_;
    window_->focusedControl_ = this;
    // A null focusChild_ marks the end of the focus path, and each ancestor points at the child on
    // it.
    focusChild_ = nullptr;
    for (MControl* c = this; c->parent_; c = c->parent_)
        c->parent_->focusChild_ = c;
    // The old control hears FocusLost before this one hears FocusGained.
    if (old)
        old->DispatchSystemEvent(MSystemEvent(MSystemEvent::FocusLost));
    DispatchSystemEvent(MSystemEvent(MSystemEvent::FocusGained));
}

bool MControl::IsOnFocusPath() const
{
    MSynchronizationLocker locker = ReadLock();
    if (!window_->focusedControl_)
        return false;
    // True only when every ancestor's focusChild_ leads back to this control.
    for (const MControl* c = this; c->parent_; c = c->parent_)
        if (c->parent_->focusChild_ != c)
            return false;
    return true;
}

void MControl::CollectTabRing(std::vector<MControl*>& ring)
{
    // Parent before children, so the tab order follows the tree depth first.
    ring.push_back(this);
    for (MControl* child : children_)
        child->CollectTabRing(ring);
}

void MControl::BuildTabRing()
{
    MSynchronizationLocker locker = WriteLock();
    std::vector<MControl*> ring;
    window_->CollectTabRing(ring);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // Links the list into a circle: with three controls the last one's next is the first; a
        // single control links to itself.
        ring[i]->nextInTab_ = ring[(i + 1) % ring.size()];
        ring[(i + 1) % ring.size()]->previousInTab_ = ring[i];
    }
}

void MControl::FocusAlongRing(bool forward)
{
    MSynchronizationLocker locker = WriteLock();
    MControl* c = forward ? nextInTab_ : previousInTab_;
    // The walk stops on returning to this control; SetFocus on it then does nothing if it is
    // already focused or cannot take focus.
    while (c && c != this && !c->CanTakeFocus())
        c = forward ? c->nextInTab_ : c->previousInTab_;
    if (c)
        c->SetFocus();
}

void MControl::FocusNext() { FocusAlongRing(true); }
void MControl::FocusPrevious() { FocusAlongRing(false); }

void MControl::MoveFocusAwayFrom()
{
    MControl* focused = window_->focusedControl_;
    // Tries to move focus on from the focused control before it is hidden or disabled.
    if (focused)
        focused->FocusNext();
    // Nothing else can take it: the hidden or disabled control gives it up.
    if (window_->focusedControl_ == focused && focused && !focused->CanTakeFocus())
        window_->focusedControl_ = nullptr;
}

void MControl::AddDefaultButton(MControl* control)
{
    MSynchronizationLocker locker = WriteLock();
    window_->defaultButtons_.push_back(control);
}

void MControl::RouteDroppedFiles(const std::vector<MString>& files)
{
    if (!GetFlag(FlagAcceptsFiles))
        return;
    // Starts at the deepest control under the mouse and hands the files to the nearest ancestor
    // that accepts them.
    for (MControl* c = GetDeepestChildAt(GetMousePositionInWindow()); c; c = c->parent_)
        if (c->GetFlag(FlagAcceptsFiles)) {
            c->AcceptFiles(files);
            return;
        }
}

void MControl::MarkAcceptsFiles()
{
    SetFlag(FlagAcceptsFiles, true);
    // Also marks the window, so the check at the start of RouteDroppedFiles passes when the window
    // receives the drop.
    window_->SetFlag(FlagAcceptsFiles, true);
}
