/*
 * Window procedure for framework windows on the window layer. MWindowProc finds the MControl held
 * in the handle's user data and the MWindowSystemMSWindows, then takes the GUI lock and a
 * message-loop counter for the whole message. It turns each message into a call on the window or
 * an MSystemEvent dispatched to it. Mouse messages pass through WndProcMouse, which decides under
 * the window's read lock whether to drop the event or activate the window first. Key, size,
 * sizing, drop and focus-loss messages have helpers of their own. Exceptions are caught and never
 * leave the procedure.
 */
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "platform/window/WindowSystem.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"
#include "ui/window/MWindowsModule.h"

#include <algorithm>
#include <optional>

namespace pw = platform::window;

namespace {

using Counter = MWindowSystemMSWindows::MessageLoopCounter;

// The layer packs client coordinates into lParam; PointFromParam unpacks them.
MPoint ToPoint(pw::LPARAM lParam)
{
    const pw::Point point = pw::PointFromParam(lParam);
    return MPoint(point.x, point.y);
}

// The window's hover state at the current mouse position.
void UpdateMouseState(MControl* window) { window->UpdateHover(window->GetMousePositionInWindow(), nullptr); }

pw::LRESULT WndProcMouse(MWindowSystemMSWindows* system, pw::WPARAM wParam, pw::LPARAM lParam, MControl* window,
                         int32_t kind, int32_t data, bool fromCursor, bool activating)
{
    try {
        MSystemEvent event(kind, ToPoint(lParam), 0);
        bool dropped = false;
        {
            // The input test shares the activation test's hold.
            MSynchronizationLocker locker(window->GetWindowLock(), MSyncRead | MSyncNoYield);
            // Dropped when the system's mouse input is off or the window refuses input.
            if (!system->IsMouseInputEnabled() || !window->IsInputAllowed()) {
                dropped = true;
            } else if (!window->GetFlag(MControl::FlagActive)) {
                MControl* target = window->GetDeepestChildAt(event.position);
                if (!target)
                    target = window;
                if (!target->GetFlag(MControl::FlagInactiveMouse)) {
                    dropped = !activating && !window->GetFlag(MControl::FlagMouseWithoutFocus);
                    if (!dropped)
                        window->Activate();
                }
            }
            // The wheel and a repeated double-click press take the current cursor position and
            // modifier state instead of the message's own.
            if (fromCursor) {
                event.position = system->GetWindowCursorPos(window);
                event.modifiers = system->GetModifierState();
            } else {
                // Buttons, Control and Shift come from wParam; Alt is not carried there and is
                // queried from the key state.
                uint8_t bits = 0;
                bits |= (wParam & pw::MK_LBUTTON) ? MKeyModifiers::LeftButton : 0;
                bits |= (wParam & pw::MK_MBUTTON) ? MKeyModifiers::MiddleButton : 0;
                bits |= (wParam & pw::MK_RBUTTON) ? MKeyModifiers::RightButton : 0;
                bits |= (wParam & pw::MK_CONTROL) ? MKeyModifiers::Control : 0;
                bits |= (wParam & pw::MK_SHIFT) ? MKeyModifiers::Shift : 0;
                bits |= pw::IsKeyDown(pw::VK_MENU) ? MKeyModifiers::Alt : 0;
                event.modifiers.bits = bits;
            }
        }
        // A dropped event still refreshes the hover state, so hover follows the pointer.
        if (dropped) {
            UpdateMouseState(window);
            return 0;
        }
        // While MWindows refuses input, only moves are dispatched; other events are reported as
        // handled (1) without reaching the window.
        if (kind != MSystemEvent::MouseMove)
            if (MWindows* windows = system->GetOwner(); windows && !windows->IsInputAllowed())
                return 1;
        // Only the wheel passes a non-zero delta.
        event.wheelDelta = data;
        return window->DispatchSystemEvent(event);
    } catch (...) {
        return 0;
    }
}

// A double click that nothing handles comes again as a press, with the state of this moment.
pw::LRESULT DoubleClick(MWindowSystemMSWindows* system, pw::WPARAM wParam, pw::LPARAM lParam, MControl* window,
                        int32_t kind, int32_t pressKind)
{
    // A non-zero result means the double click was handled; only otherwise is the press sent, with
    // fromCursor set.
    const pw::LRESULT result = WndProcMouse(system, wParam, lParam, window, kind, 0, false, true);
    return result ? result : WndProcMouse(system, wParam, lParam, window, pressKind, 0, true, true);
}

pw::LRESULT Key(MWindowSystemMSWindows* system, pw::WindowHandle handle, uint32_t message, pw::WPARAM wParam,
                pw::LPARAM lParam, MControl* window, int32_t kind)
{
    // With keyboard input off, the key is swallowed and not even default handling runs.
    if (!system->IsKeyboardInputEnabled())
        return 0;
    try {
        MSystemEvent event(kind, system->GetWindowCursorPos(window), system->GetModifierState().bits);
        // A character event takes only the low 16 bits of wParam as one UTF-16 unit.
        if (kind == MSystemEvent::Character)
            event.character = uint16_t(wParam & 0xFFFF);
        else
            event.keyCode = int32_t(wParam);
        // An unhandled key goes on to DefWindowProc; an exception returns 0 without it.
        if (const int32_t handled = window->DispatchSystemEvent(event))
            return handled;
    } catch (...) {
        return 0;
    }
    return pw::DefWindowProc(handle, message, wParam, lParam);
}

void Resize(MWindowSystemMSWindows* system, pw::WindowHandle handle, MControl* window, pw::WPARAM kind,
            pw::LPARAM lParam)
{
    if (kind == pw::SIZE_RESTORED) {
        // lParam holds the width in its low word and the height in its high word: 0x01E00280 gives
        // 640 by 480.
        window->SetSizeAndRelayout(MPoint(int32_t(uint32_t(lParam) & 0xFFFF), int32_t(uint32_t(lParam) >> 16)));
    } else if (kind == pw::SIZE_MAXIMIZED) {
        const pw::Rect rect = pw::GetWindowRect(handle);
        const MPoint centre((rect.left + rect.right - 1) / 2, (rect.top + rect.bottom - 1) / 2);
        const MRect work = system->GetWorkArea(&centre);
        pw::ShowWindow(handle, pw::SW_SHOWNORMAL);
        pw::SetWindowPos(handle, work.x1, work.y1, work.GetWidth(), work.GetHeight(), 0);
        pw::InvalidateRect(handle, nullptr);
    }
}

// Keeps a proposed window rectangle between the minimal and maximal sizes (plus one).
void ClampSizing(MControl* window, pw::Rect& rect)
{
    const MPoint minimal = window->GetMinimalSize();
    const MPoint maximal = window->GetWindowSizeLimits();
    const auto clamp = [](int32_t from, int32_t& to, int32_t low, int32_t high) {
        // The span stays between low + 1 and high + 1, and the minimum wins when they cross. From
        // 100 to 150 with minimal 200 and maximal 800 gives span 201, so the right edge becomes
        // 301.
        const int64_t span = std::max<int64_t>(std::min<int64_t>(int64_t(to) - from, int64_t(high) + 1), int64_t(low) + 1);
        // The sum is taken in 64 bits and clamped, so a window near the end of the int range
        // cannot wrap.
        to = int32_t(std::clamp<int64_t>(from + span, INT32_MIN, INT32_MAX));
    };
    clamp(rect.left, rect.right, minimal.x, maximal.x);
    clamp(rect.top, rect.bottom, minimal.y, maximal.y);
}

pw::LRESULT DropFiles(pw::WindowHandle handle, pw::WPARAM drop, pw::LPARAM lParam, MControl* window)
{
    std::vector<MString> files;
    for (const std::string& path : pw::GetDroppedFiles(drop)) {
        // Paths are taken up to the first empty one.
        if (path.empty())
            break;
        // Collapsed before the path is made absolute, which turns backslashes into separators.
        MString file = MString::FromUTF8(path);
        // Repeated until no doubled backslash is left, so any run of backslashes ends as a single
        // one.
        while (file.Replace(MString("\\\\"), MString("\\")) > 0) {
        }
        files.push_back(MFile::MakeAbsolutePath(file));
    }
    // The drop is finished before AcceptFiles runs, because the paths are already copied into
    // files.
    pw::FinishDrop(drop);
    // Files the window does not accept get default handling of the drop.
    if (window->AcceptFiles(files))
        return 0;
    return pw::DefWindowProc(handle, pw::WM_DROPFILES, drop, lParam);
}

void KillFocus(MWindowSystemMSWindows* system, pw::WPARAM wParam, MControl* window)
{
    // wParam is the handle of the window taking the focus. It counts as the other window only if
    // it runs MWindowProc and MWindows knows it, and is null otherwise.
    auto* other = reinterpret_cast<MControl*>(pw::GetUserData(reinterpret_cast<pw::WindowHandle>(wParam)));
    MWindows* windows = system->GetOwner();
    if (!windows || !other || pw::GetWindowProc(reinterpret_cast<pw::WindowHandle>(wParam)) != &MWindowProc
        || !windows->IsWindow(other))
        other = nullptr;
    // A modal window set to cancel on focus loss is re-activated, and gets no focus-loss event,
    // when the title of the window under the mouse (its first 256 characters) contains "mixer" in
    // any case.
    if (window->GetFlag(MControl::FlagModal) && window->GetFlag(MControl::FlagCancelOnFocusLoss)) {
        const MPoint mouse = system->GetScreenCursorPos();
        const MString title = MString::FromUTF8(pw::GetWindowTitleAt(pw::Point {mouse.x, mouse.y})).Mid(0, 256);
        if (title.FindNoCase(MString("mixer")) >= 0) {
            window->Activate();
            return;
        }
    }
    MSystemEvent event(MSystemEvent::Focus);
    event.focusGained = false;
    event.otherWindow = other;
    window->DispatchSystemEvent(event);
}

} // namespace

void MWindowSystemMSWindows::PaintMessage(MControl* window, pw::WindowHandle handle)
{
    pw::Rect update;
    // Without an update region, BeginPaint is not called and nothing is painted.
    if (!pw::GetUpdateRect(handle, update))
        return;
    // paintLock_ lets only one PaintWindow run at a time.
    MLocker locker(&paintLock_);
    const pw::Rect rect = pw::BeginPaint(handle);
    try {
        PaintWindow(window, rect);
    } catch (...) {
        // EndPaint and the drag-acceptance refresh happen on the failing path too, before the
        // exception is passed on; acceptance follows FlagAcceptsFiles after every paint.
        pw::EndPaint(handle);
        pw::DragAcceptFiles(handle, window->GetFlag(MControl::FlagAcceptsFiles));
        throw;
    }
    pw::EndPaint(handle);
    pw::DragAcceptFiles(handle, window->GetFlag(MControl::FlagAcceptsFiles));
}

pw::LRESULT MWindowProc(pw::WindowHandle handle, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    auto* window = reinterpret_cast<MControl*>(pw::GetUserData(handle));
    MWindows* windows = MWindows::Get();
    auto* system = windows ? dynamic_cast<MWindowSystemMSWindows*>(windows->GetWindowSystem()) : nullptr;
    // Handles without a framework window, or a window system of another kind, get default handling
    // only.
    if (!window || !system)
        return pw::DefWindowProc(handle, message, wParam, lParam);

    std::optional<MLocker> guiLock;
    std::optional<Counter> counter;
    try {
        // If the GUI lock or the counter throws MException, both are released counter first. A
        // paint message then invalidates the whole window so it is painted again later, and the
        // message gets default handling.
        guiLock.emplace(&MGetGuiLock(), 10);
        counter.emplace(system, true);
    } catch (const MException&) {
        counter.reset();
        guiLock.reset();
        if (message == pw::WM_PAINT)
            pw::InvalidateRect(handle, nullptr);
        return pw::DefWindowProc(handle, message, wParam, lParam);
    }

    pw::LRESULT result = 0;
    try {
        switch (message) {
        case pw::WM_CREATE:
        case pw::WM_HELP:
            break;
        case pw::WM_DESTROY:
        case pw::WM_ERASEBKGND:
        case pw::WM_SETCURSOR:
        case pw::WM_NCHITTEST:
            // These return 1 with no default handling.
            result = 1;
            break;
        case pw::WM_MOVE:
            window->SetPosition(ToPoint(lParam));
            result = pw::DefWindowProc(handle, message, wParam, lParam);
            break;
        case pw::WM_SIZE:
            Resize(system, handle, window, wParam, lParam);
            result = pw::DefWindowProc(handle, message, wParam, lParam);
            break;
        case pw::WM_SETFOCUS:
            window->Activate();
            // The window is activated even when it refuses input; only the focus event then
            // depends on input being allowed.
            if (window->IsInputAllowed()) {
                MSystemEvent event(MSystemEvent::Focus);
                event.focusGained = true;
                window->DispatchSystemEvent(event);
            }
            break;
        case pw::WM_KILLFOCUS:
            KillFocus(system, wParam, window);
            break;
        case pw::WM_PAINT:
            system->PaintMessage(window, handle);
            break;
        case pw::WM_CLOSE:
            // The close request goes the way of the window's own close: a window that a modal
            // window blocks brings that one forward instead, and a window that confirms its
            // closing decides itself (QueryClose).
            if (!window->IsInputAllowed()) {
                window->Activate();
                break;
            }
            if (!window->QueryClose())
                break;
            // A modal window ends through a posted EndModalMessage carrying the window, so its
            // modal loop ends after this message returns rather than inside it.
            if (window->GetFlag(MControl::FlagModal))
                pw::PostMessage(handle, MWindowSystemMSWindows::EndModalMessage, 0,
                                reinterpret_cast<pw::LPARAM>(window));
            else
                window->Close();
            break;
        case pw::WM_KEYDOWN:
        case pw::WM_SYSKEYDOWN:
            result = Key(system, handle, message, wParam, lParam, window, MSystemEvent::KeyDown);
            break;
        case pw::WM_KEYUP:
        case pw::WM_SYSKEYUP:
            result = Key(system, handle, message, wParam, lParam, window, MSystemEvent::KeyUp);
            break;
        case pw::WM_CHAR:
            result = Key(system, handle, message, wParam, lParam, window, MSystemEvent::Character);
            break;
        case pw::WM_MOUSEMOVE:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::MouseMove, 0, false, false);
            break;
        case pw::WM_LBUTTONDOWN:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::LeftDown, 0, false, true);
            break;
        case pw::WM_LBUTTONUP:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::LeftUp, 0, false, false);
            break;
        case pw::WM_LBUTTONDBLCLK:
            result = DoubleClick(system, wParam, lParam, window, MSystemEvent::LeftDoubleClick, MSystemEvent::LeftDown);
            break;
        case pw::WM_RBUTTONDOWN:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::RightDown, 0, false, true);
            break;
        case pw::WM_RBUTTONUP:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::RightUp, 0, false, false);
            break;
        case pw::WM_RBUTTONDBLCLK:
            result = DoubleClick(system, wParam, lParam, window, MSystemEvent::RightDoubleClick,
                                 MSystemEvent::RightDown);
            break;
        case pw::WM_MBUTTONDOWN:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::MiddleDown, 0, false, true);
            break;
        case pw::WM_MBUTTONUP:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::MiddleUp, 0, false, false);
            break;
        case pw::WM_MBUTTONDBLCLK:
            result = DoubleClick(system, wParam, lParam, window, MSystemEvent::MiddleDoubleClick,
                                 MSystemEvent::MiddleDown);
            break;
        case pw::WM_MOUSEWHEEL:
            result = WndProcMouse(system, wParam, lParam, window, MSystemEvent::MouseWheel,
                                  int16_t(uint16_t(wParam >> 16)), true, false);
            break;
        case pw::WM_SIZING:
            // lParam points at the proposed rectangle, which is changed in place; a null pointer
            // is skipped.
            if (lParam)
                ClampSizing(window, *reinterpret_cast<pw::Rect*>(lParam));
            break;
        case pw::WM_CAPTURECHANGED:
            window->CancelMouse();
            break;
        case pw::WM_DROPFILES:
            result = DropFiles(handle, wParam, lParam, window);
            break;
        case pw::WM_MOUSELEAVE:
            if (system->IsMouseInputEnabled())
                window->OnMouseLeave();
            break;
        // The system's own show and hide messages are carried out on the handle.
        case MWindowSystemMSWindows::ShowMessage:
            pw::ShowWindow(handle, pw::SW_SHOWNORMAL);
            break;
        case MWindowSystemMSWindows::HideMessage:
            pw::ShowWindow(handle, pw::SW_HIDE);
            break;
        default:
            result = pw::DefWindowProc(handle, message, wParam, lParam);
            break;
        }
    } catch (...) {
        // Handling failed: the result stands as it was.
    }
    // After a caught exception, the result keeps whatever value it had before the throw, which is
    // 0 unless a case had set it.
    return result;
}
