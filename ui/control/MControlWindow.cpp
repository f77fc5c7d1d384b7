// MControl: top-level windows (creation, showing, modal runs, popups, closing)
// and moving and resizing them by mouse.
#include "foundation/core/MException.h"
#include "foundation/events/MEvent.h"
#include "foundation/system/MStopwatch.h"
#include "ui/control/MControl.h"
#include "ui/window/MRenderer.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Whether the window system resizes windows live while their border is dragged.
bool ResizesLive(MWindowSystem* windowSystem)
{
    // A null window system counts as not resizing live.
    return windowSystem && (windowSystem->GetClassType() & MWindowSystem::ResizesLive);
}

// Bits of resizeEdges_ and of HitTestResizeBorder's result; a corner sets one horizontal and one
// vertical bit.
constexpr uint8_t EdgeLeft = 1, EdgeRight = 2, EdgeTop = 4, EdgeBottom = 8;

} // namespace

bool MControl::QueryClose() { return true; }

void MControl::InitializeWindow(MControl* owner, const MString& title, bool inTaskbar, MPoint position,
                                MPoint size)
{
    windowLock_ = std::make_unique<MERWLock>();
    // The owner is taken as the owner's window, and is dropped when that window has no native
    // window; otherwise its own style passes to this window.
    MControl* ownerWindow = owner ? owner->window_ : nullptr;
    if (ownerWindow && !ownerWindow->HasNativeWindow())
        ownerWindow = nullptr;
    if (ownerWindow && ownerWindow->ownStyle_)
        SetStyle(ownerWindow->ownStyle_);
    window_ = this;
    SetFlag(FlagMovable, true);
    SetResizable(true);
    SetFlag(FlagTabStop, false);
    SetFlag(FlagModal, false);
    // Empty and menu controls keep their type, and any other type becomes a window.
    if (controlType_ != int32_t(MControlType::Empty) && controlType_ != int32_t(MControlType::Menu))
        controlType_ = int32_t(MControlType::Window);
    if (captionType_ == int32_t(MCaptionType::None))
        captionType_ = int32_t(MCaptionType::Large);
    position_ = position;
    // The scaled size is kept at least 1 by 1, while the native window is created at least 16 by
    // 16: a scaled 10 by 300 asks for 16 by 300.
    size_ = MPoint(std::max(1, ScaleX(size.x)), std::max(1, ScaleY(size.y)));

    MSynchronizationLocker locker = WriteLock();
    caption_ = title;
    if (MWindowSystem* windowSystem = GetWindowSystem())
        windowSystem->CreateNativeWindow(this, title, inTaskbar, position,
                                         MPoint(std::max(16, size_.x), std::max(16, size_.y)), false);
    if (!renderer_)
        renderer_ = std::make_unique<MRenderer_MBitmap>();
    SetOwnerWindow(ownerWindow);
    SetFlag(FlagNativeWindow, true);
    if (MWindows* windows = MWindows::Get())
        windows->AddWindow(this);
}

void MControl::SetOwnerWindow(MControl* control)
{
    MControl* owner = control ? control->window_ : nullptr;
    if (owner == ownerWindow_)
        return;
    if (ownerWindow_)
        std::erase(ownerWindow_->ownedWindows_, this);
    ownerWindow_ = owner;
    if (owner) {
        owner->ownedWindows_.push_back(this);
        SetStyleOf(owner);
    }
}

void MControl::Show()
{
    MSynchronizationLocker locker = WriteLock();
    if (!HasNativeWindow())
        return;
    SetFlag(FlagShown, true);
    SetFlag(FlagVisible, true);
    {
        // The native position is read with window layout suspended, then the layout runs once.
        MWindowLayoutSuspender suspend(this);
        ReadNativePosition();
    }
    if (!IsWindowLayoutEnabled())
        LayoutWindow();
    else
        Relayout();
    // The first control of the tab ring that can take the focus gets it.
    if (!focusedControl_)
        FocusNext();
    if (MWindowSystem* windowSystem = GetWindowSystem())
        windowSystem->ShowNativeWindow(this);
    // The loop runs over a copy so that calls on owned windows cannot disturb the iteration. Only
    // owned windows still marked shown are shown again.
    for (MControl* owned : std::vector<MControl*>(ownedWindows_))
        if (owned->GetFlag(FlagShown))
            owned->Show();
}

void MControl::Hide()
{
    MSynchronizationLocker locker = WriteLock();
    if (!HasNativeWindow())
        return;
    SetFlag(FlagModal, false);
    // With FlagSaveOnlyOnOk, the state is saved only when the modal result is None or Ok, so a
    // cancelled dialog keeps the previously saved state.
    if (IsWindow() && GetFlag(FlagAutoSaveState)
        && (!GetFlag(FlagSaveOnlyOnOk) || modalResult_ == int32_t(MModalValue::None)
            || modalResult_ == int32_t(MModalValue::Ok)))
        SaveWindowState();
    for (MControl* owned : std::vector<MControl*>(ownedWindows_))
        owned->Hide();
    ReleaseCapturedChild();
    if (MWindowSystem* windowSystem = GetWindowSystem()) {
        windowSystem->SetMouseCapture(this, false);
        windowSystem->HideNativeWindow(this);
    }
    if (MWindows* windows = MWindows::Get())
        windows->BlockInput();
    // Hidden is sent depth first to this window and to each descendant still visible, skipping the
    // subtree below an invisible one. This window is exempt because its flag was just cleared.
    const bool wasVisible = IsVisible();
    SetFlag(FlagVisible, false);
    if (wasVisible) {
        std::vector<MControl*> stack {this};
        while (!stack.empty()) {
            MControl* c = stack.back();
            stack.pop_back();
            if (c != this && !c->IsVisible())
                continue;
            c->DispatchKind(MSystemEvent::Hidden);
            // Pushed in reverse, so children pop in their own order.
            stack.insert(stack.end(), c->children_.rbegin(), c->children_.rend());
        }
    }
}

void MControl::Activate()
{
    MSynchronizationLocker locker = ReadLock();
    if (!HasNativeWindow())
        return;
    MWindowSystem* windowSystem = GetWindowSystem();
    if (!windowSystem)
        return;
    // When a modal window blocks input, the blocker's window is activated instead.
    if (IsInputAllowed())
        windowSystem->ActivateWindow(window_);
    else if (MControl* blocker = GetInputBlocker())
        windowSystem->ActivateWindow(blocker->window_);
}

void MControl::BeginModalShow(MControl* owner, bool popup)
{
    // FlagCancelOnFocusLoss is saved and kept off while Show and Activate run, then set again
    // after them.
    const bool cancelOnFocusLoss = GetFlag(FlagCancelOnFocusLoss);
    {
        MSynchronizationLocker locker = WriteLock();
        if (owner != OwnerKeep)
            SetOwnerWindow(owner);
        SetFlag(FlagModal, true);
        SetFlag(FlagPopup, popup);
        SetFlag(FlagCancelOnFocusLoss, false);
        modalResult_ = int32_t(MModalValue::None);
    }
    MSynchronizationLocker locker = ReadLock();
    Show();
    Activate();
    if (cancelOnFocusLoss)
        SetFlag(FlagCancelOnFocusLoss, true);
}

int32_t MControl::ShowModal(MControl* owner)
{
    if (!HasNativeWindow())
        return int32_t(MModalValue::Cancel);
    BeginModalShow(owner, false);
    // Once the window system's modal loop returns, the window is unmarked and hidden, the owner is
    // activated, and modalResult_ is returned.
    if (MWindowSystem* windowSystem = GetWindowSystem())
        windowSystem->RunModalLoop(this);
    {
        MSynchronizationLocker locker = WriteLock();
        SetFlag(FlagShown, false);
        SetFlag(FlagModal, false);
    }
    MSynchronizationLocker locker = ReadLock();
    Hide();
    // The owner's own modal result stays: a run ended meanwhile (from a
    // handler inside this loop) ends once this window is gone.
    if (ownerWindow_)
        ownerWindow_->Activate();
    return modalResult_;
}

void MControl::ShowPopup(MControl* owner)
{
    if (HasNativeWindow())
        BeginModalShow(owner, true);
}

void MControl::EndModal(int32_t result)
{
    if (!HasNativeWindow())
        return;
    MSynchronizationLocker locker = WriteLock();
    // A modal window with its own loop ends the loop with the result. A modal popup records the
    // result and closes. A window that is not modal just closes.
    if (GetFlag(FlagModal) && !GetFlag(FlagPopup)) {
        if (MWindowSystem* windowSystem = GetWindowSystem())
            windowSystem->EndModalLoop(this, result);
    } else if (GetFlag(FlagModal)) {
        modalResult_ = result;
        CloseWindow();
    } else {
        CloseWindow();
    }
}

void MControl::Close()
{
    for (MControl* owned : std::vector<MControl*>(ownedWindows_))
        owned->Close();
    if (GetFlag(FlagModal))
        EndModal(int32_t(MModalValue::Cancel));
    else
        CloseWindow();
}

void MControl::CloseWindow()
{
    MSynchronizationLocker locker = WriteLock();
    for (MControl* owned : std::vector<MControl*>(ownedWindows_))
        owned->CloseWindow();
    // Only a visible window is hidden and unmarked, and the message loop quits when no window is
    // left visible. The closed notification is posted either way.
    if (IsVisible()) {
        Hide();
        SetFlag(FlagShown, false);
        if (ownerWindow_)
            ownerWindow_->Activate();
        MWindows* windows = MWindows::Get();
        if (windows && !windows->IsAnyWindowVisible() && windows->GetWindowSystem())
            windows->GetWindowSystem()->QuitMessageLoop();
    }
    PostClosedNotification();
}

bool MControl::HasVisibleModalOwned() const
{
    for (MControl* owned : ownedWindows_)
        if ((owned->GetFlag(FlagModal) && owned->IsVisible()) || owned->HasVisibleModalOwned())
            return true;
    return false;
}

MControl* MControl::GetInputBlocker() const
{
    MSynchronizationLocker locker = ReadLock();
    // An exclusive input window on MWindows takes precedence over any modal window.
    if (MWindows* windows = MWindows::Get(); windows && windows->GetExclusiveInputWindow())
        return windows->GetExclusiveInputWindow();
    const MControl* top = window_;
    // The search starts at the nearest modal window up the owner chain, or at the root owner when
    // none of them is modal.
    while (!top->GetFlag(FlagModal) && top->ownerWindow_)
        top = top->ownerWindow_;
    if (top->ownedWindows_.empty())
        return nullptr;
    // Depth first through the owned windows: the deepest visible modal one blocks.
    MControl* blocker = nullptr;
    std::vector<const MControl*> stack {top};
    while (!stack.empty()) {
        const MControl* c = stack.back();
        stack.pop_back();
        for (auto it = c->ownedWindows_.rbegin(); it != c->ownedWindows_.rend(); ++it)
            stack.push_back(*it);
        if (c != top && c->GetFlag(FlagModal) && c->IsVisibleOnScreen()) {
            blocker = const_cast<MControl*>(c);
            // At a visible modal window, the stack restarts with that window's owned windows only,
            // so the deepest one along the chain wins: with modal A owning modal B, both visible,
            // B blocks.
            stack.assign(c->ownedWindows_.rbegin(), c->ownedWindows_.rend());
        }
    }
    return blocker;
}

bool MControl::IsInputAllowed() const
{
    MWindows* windows = MWindows::Get();
    if (windows && windows->GetExclusiveInputWindow())
        return windows->GetExclusiveInputWindow() == window_;
    return GetInputBlocker() == nullptr;
}

void MControl::ProcessPendingMessages()
{
    MSynchronizationLocker locker = ReadLock();
    if (HasNativeWindow())
        if (MWindowSystem* windowSystem = GetWindowSystem())
            windowSystem->ProcessPendingMessages(0);
}

void MControl::FlushMessagesOfThisWindow()
{
    MWindows* windows = MWindows::Get();
    if (!windows)
        return;
    MSynchronizationLocker locker = ReadLock();
    MControl* previous = windows->GetExclusiveInputWindow();
    // This window holds exclusive input while pending messages run. An MException is swallowed so
    // that the previous exclusive window is restored.
    windows->SetExclusiveInputWindow(this);
    try {
        if (MWindowSystem* windowSystem = windows->GetWindowSystem())
            windowSystem->ProcessPendingMessages(0);
    } catch (const MException&) {
    }
    windows->SetExclusiveInputWindow(previous);
}

void MControl::PumpMessagesBriefly()
{
    const uint64_t start = MGetMilliseconds();
    // Messages and global events are processed every 10 ms for 2.5 s, about 250 rounds.
    do {
        window_->ProcessPendingMessages();
        MEventProcessor::GetGlobal()->ProcessEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (MGetMilliseconds() - start < 2500);
}

// ---- Moving and resizing by mouse ----

bool MControl::CanResize(bool bothAxes) const
{
    // bothAxes requires X and Y to be resizable together; otherwise either one suffices.
    if (IsCollapsed() || backgroundBitmap_)
        return false;
    return bothAxes ? GetFlag(FlagResizableX) && GetFlag(FlagResizableY)
                    : GetFlag(FlagResizableX) || GetFlag(FlagResizableY);
}

bool MControl::IsMaximized() const
{
    MSynchronizationLocker locker = ReadLock();
    MWindowSystem* windowSystem = GetWindowSystem();
    return HasNativeWindow() && windowSystem && windowSystem->IsWindowMaximized(window_);
}

uint8_t MControl::HitTestResizeBorder(MPoint p)
{
    MSynchronizationLocker locker = ReadLock();
    if (!CanResize(false) || IsMaximized())
        return 0;
    const int32_t width = GetWidth(), height = GetHeight();
    const int32_t b = resizeBorderSize_;
    const int32_t dx = std::min(p.x, width - p.x), dy = std::min(p.y, height - p.y);
    // The grab zone is b pixels wide along an edge and 4b near a corner. With b 4, a point 10
    // pixels from both the left and top edges hits both, while one 10 from the left but 100 from
    // the top hits nothing.
    const int32_t e = dx <= 4 * b && dy <= 4 * b ? 4 * b : b;
    uint8_t edges = 0;
    if (GetFlag(FlagResizableX))
        edges |= p.x > width - e ? EdgeRight : p.x < e ? EdgeLeft : 0;
    if (GetFlag(FlagResizableY))
        edges |= p.y > height - e ? EdgeBottom : p.y < e ? EdgeTop : 0;
    // A border hit that lies over a child control returns 0.
    if (edges && GetChildAt(p))
        return 0;
    return edges;
}

void MControl::ComputeResizeRect(MPoint p)
{
    dragPosition_ = position_;
    // On each axis, a leading edge moves the position by the pointer offset and shrinks the size,
    // pushing back when the minimum is hit; a trailing edge sets the size to the offset. The size
    // is then clamped to a range whose top is never below min. For example, with width 300 and min
    // 290, a left-edge pointer at x 20 gives +20 and 280, then -10 and 290.
    const auto axis = [](uint8_t edges, uint8_t lead, uint8_t trail, int32_t offset, int32_t size,
                         int32_t min, int32_t max, int32_t& position, int32_t& dragSize) {
        if (edges & lead) {
            position += offset;
            dragSize = size - offset;
            if (dragSize < min) {
                position -= min - dragSize;
                dragSize = min;
            }
        } else if (edges & trail) {
            dragSize = offset;
        } else {
            dragSize = size;
        }
        dragSize = std::clamp(dragSize, min, std::max(min, max));
    };
    axis(resizeEdges_, EdgeLeft, EdgeRight, p.x, GetWidth(), minimalSize_.x, maximalSize_.x, dragPosition_.x,
         dragSize_.x);
    axis(resizeEdges_, EdgeTop, EdgeBottom, p.y, GetHeight(), minimalSize_.y, maximalSize_.y, dragPosition_.y,
         dragSize_.y);
}

void MControl::DrawDragFrame()
{
    if (MWindowSystem* windowSystem = GetWindowSystem())
        windowSystem->DrawDragFrame(this, dragPosition_.x, dragPosition_.y, dragSize_.x, dragSize_.y, 0);
}

void MControl::BeginResize(MPoint point, uint8_t edges)
{
    MSynchronizationLocker locker = WriteLock();
    if (IsMaximized())
        return;
    ReadNativePosition();
    resizeEdges_ = edges;
    ComputeResizeRect(point);
    // Without live resizing, a frame shows the rectangle during the drag; with it, DragTo resizes
    // the window itself.
    if (!ResizesLive(GetWindowSystem()))
        DrawDragFrame();
    SetFlag(FlagDragging, true);
    CaptureWindowMouse(true);
}

void MControl::BeginMove(MPoint point)
{
    MSynchronizationLocker locker = WriteLock();
    if (IsMaximized())
        return;
    ReadNativePosition();
    // For a move, dragPosition_ holds the grab point inside the window.
    dragPosition_ = point;
    SetFlag(FlagMoving, true);
    SetFlag(FlagDragging, true);
    CaptureWindowMouse(true);
}

void MControl::CaptureWindowMouse(bool capture)
{
    if (HasNativeWindow())
        if (MWindowSystem* windowSystem = GetWindowSystem())
            windowSystem->SetMouseCapture(window_, capture);
}

bool MControl::DragTo(MPoint p)
{
    MSynchronizationLocker locker = ReadLock();
    if (GetFlag(FlagMoving)) {
        // Grabbed at (30, 10) and dragged to (50, 15), the window moves by (20, 5).
        SetWindowPosition(p - dragPosition_ + position_);
        return true;
    }
    if (resizeEdges_) {
        MSynchronizationLocker write = WriteLock();
        if (ResizesLive(GetWindowSystem())) {
            ComputeResizeRect(p);
            // The rectangle's corners are inclusive, hence the - 1: position 100 with size 50 ends
            // at 149.
            SetWindowRect(MRect(dragPosition_.x, dragPosition_.y, dragPosition_.x + dragSize_.x - 1,
                                dragPosition_.y + dragSize_.y - 1));
        } else {
            // The frame is drawn once at the old rectangle and once at the recomputed one.
            DrawDragFrame();
            ComputeResizeRect(p);
            DrawDragFrame();
        }
        return true;
    }
    return false;
}

bool MControl::EndDrag(MPoint p)
{
    MSynchronizationLocker locker = WriteLock();
    if (GetFlag(FlagMoving)) {
        SetFlag(FlagMoving, false);
        SetFlag(FlagDragging, false);
        CaptureWindowMouse(false);
        return true;
    }
    if (resizeEdges_) {
        if (!ResizesLive(GetWindowSystem()))
            DrawDragFrame();
        // The final rectangle is applied and painted at once, and clearing resizeEdges_ stops
        // DragTo from resizing further.
        ComputeResizeRect(p);
        SetWindowRect(MRect(dragPosition_.x, dragPosition_.y, dragPosition_.x + dragSize_.x - 1,
                            dragPosition_.y + dragSize_.y - 1));
        Invalidate();
        RedrawNow();
        resizeEdges_ = 0;
        SetFlag(FlagDragging, false);
        CaptureWindowMouse(false);
        return true;
    }
    return false;
}

void MControl::ClearDragState()
{
    resizeEdges_ = 0;
    SetFlag(FlagMoving, false);
}

void MControl::MaximizeWindow()
{
    MSynchronizationLocker locker = WriteLock();
    MWindowSystem* windowSystem = GetWindowSystem();
    if (!HasNativeWindow() || !windowSystem || !CanResize(false))
        return;
    windowSystem->SetMouseCapture(window_, false);
    windowSystem->MaximizeWindow(window_);
    ClearDragState();
}

void MControl::RestoreWindow()
{
    MSynchronizationLocker locker = WriteLock();
    MWindowSystem* windowSystem = GetWindowSystem();
    if (!HasNativeWindow() || !windowSystem || !CanResize(false))
        return;
    windowSystem->SetMouseCapture(window_, false);
    windowSystem->RestoreWindow(window_);
    ClearDragState();
}

void MControl::MinimizeWindow()
{
    MSynchronizationLocker locker = WriteLock();
    MWindowSystem* windowSystem = GetWindowSystem();
    if (!HasNativeWindow() || !windowSystem)
        return;
    // Walks up the owner chain while each window is modal: a modal dialog and the non-modal window
    // owning it are both minimized, and then the walk stops.
    for (MControl* w = window_; w; w = w->GetFlag(FlagModal) ? w->ownerWindow_ : nullptr) {
        windowSystem->SetMouseCapture(w, false);
        windowSystem->MinimizeWindow(w);
    }
    ClearDragState();
}
