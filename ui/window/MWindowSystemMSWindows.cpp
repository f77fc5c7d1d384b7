/*
 * Implements the window system on the platform window layer. Each framework top-level window gets
 * a descriptor in its slots that holds the native handle, a back buffer with its bitmap drawer
 * and, when GPU painting is on, an OpenGL drawer. The descriptor is stored before the native
 * window is made, and later calls reach it through Native, so a window whose native creation
 * failed is skipped. Painting renders the control into the back buffer or OpenGL and presents it.
 * Modal and main loops pump platform messages, and most calls hold a MessageLoopCounter that
 * tracks which threads are inside them.
 */
#include "ui/window/MWindowSystemMSWindows.h"

#include "foundation/core/MException.h"
#include "foundation/events/MEvent.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/bitmap/MCursor.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/opengl/MDrawerOpenGL.h"
#include "platform/MessageBox.h"
#include "platform/window/WindowSystem.h"
#include "ui/control/MControl.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MNativeRect.h"
#include "ui/window/MRenderer.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace pw = platform::window;

namespace {

// Packs four characters into one word with the first character in the lowest byte; the results
// serve as slot tags.
constexpr uint32_t FourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t DescriptorTag = FourCC('W', '3', 'W', 'D');
constexpr uint32_t CursorTag = FourCC('W', '3', 'C', 'D');
constexpr uint32_t PopupStyle = 0x840B0000;

// The native side of one framework window, kept in the control's slots.
class WindowDescriptor : public MObject {
public:
    MWindowSystemMSWindows* system = nullptr;
    // Paints into backBuffer; its target is set again wherever the buffer may have been resized.
    MDrawerToMBitmap drawer;
    // Set while the window paints through OpenGL.
    std::unique_ptr<MDrawerOpenGL> openGL;
    MBitmap backBuffer;
    // Null when native creation failed, and Native then treats the descriptor as absent.
    pw::WindowHandle handle = nullptr;
    // The foreign native window this one is embedded in, 0 when none; ActivateWindow brings this
    // host to the front.
    uintptr_t host = 0;
    // The window's rectangle from before MaximizeWindow filled the work area; RestoreWindow puts
    // it back.
    MRect savedRect;
    // Kept here and not asked of the platform, because maximizing only resizes the window to the
    // work area.
    bool maximized = false;
    // An embedded window is created at 0,0, and SetNativeWindowRect only resizes it.
    bool embedded = false;
};

// A native cursor made from a framework cursor, owned by its attached data.
class NativeCursor : public MObject {
public:
    explicit NativeCursor(pw::CursorHandle handle) : handle(handle) {}
    // Destroying the holder destroys the native cursor, so the handle lives as long as the
    // cursor's attached data keeps it.
    ~NativeCursor() override { pw::DestroyCursor(handle); }
    pw::CursorHandle handle;
};

WindowDescriptor* FindDescriptor(MControl* window)
{
    // Null for a null window or for slots without the descriptor tag; a descriptor found here may
    // still have a null handle.
    return window ? window->GetSlots().Get(DescriptorTag).GetPointer<WindowDescriptor>() : nullptr;
}

// The descriptor of a window that has a native window, else null.
WindowDescriptor* Native(MControl* window)
{
    WindowDescriptor* descriptor = FindDescriptor(window);
    return descriptor && descriptor->handle ? descriptor : nullptr;
}

// Shared by all instances, so each instance registers its own class name; the first one gets
// "MWindow00000001".
std::atomic<uint32_t> classSerial {0};

// Opens the window's OpenGL drawer; on failure OpenGL is off for the rest of the run.
void InitializeOpenGL(MControl* window, WindowDescriptor& descriptor)
{
    MString failure;
    try {
        auto drawer = std::make_unique<MDrawerOpenGL>();
        // Initialize binds to the native handle, so this can only run after the window exists.
        if (drawer->Initialize(descriptor.handle)) {
            window->SetRenderer(std::make_unique<MRenderer_ToWindow>());
            drawer->PrepareWindow();
            // Whole-window painting is on exactly when the drawer draws into a back buffer.
            window->SetFlag(MControl::FlagWholeWindowPaint, drawer->DrawsIntoBackBuffer());
            // The drawer is stored only on success. A failed drawer is destroyed when it leaves
            // scope, and openGL stays null.
            descriptor.openGL = std::move(drawer);
            return;
        }
        failure = drawer->GetLastError();
    } catch (const MException& e) {
        failure = e.GetMessage();
    }
    // Later CreateNativeWindow calls read this switch and no longer try OpenGL.
    MGetWindowsSwitches().openGL = false;
    const MString text = TranslateText(MString(
        "Sorry, your system is out of GPU resources. The software will switch to CPU emulated mode. Please consider "
        "buying a modern graphics card. If this occurs commonly, use software settings to disable GPU acceleration "
        "permanently.\n\nInformation: "));
    // The program goes on in software: a warning, not the error that a box without caption is titled.
    platform::ShowMessageBox((text + failure).ToUTF8(), platform::MessageBoxIcon::Exclamation,
                             TranslateText(MString("Warning")).ToUTF8());
}

} // namespace

// ---- Counter ----

namespace {

// The window systems the calling thread is inside a counted call of, with its depth there.
thread_local std::vector<std::pair<const MWindowSystemMSWindows*, int32_t>> counterDepths;

// Linear search over this thread's entries, one per system it is inside.
auto FindCounterDepth(const MWindowSystemMSWindows* system)
{
    return std::find_if(counterDepths.begin(), counterDepths.end(),
                        [system](const auto& entry) { return entry.first == system; });
}

} // namespace

// A counting counter registers the thread as inside this system. A check-only counter registers
// nothing and throws if any other thread is inside.
MWindowSystemMSWindows::MessageLoopCounter::MessageLoopCounter(MWindowSystemMSWindows* system, bool checkOnly)
    : system_(system),
      counting_(!checkOnly)
{
    const auto found = FindCounterDepth(system_);
    if (checkOnly) {
        const bool inside = found != counterDepths.end();
        // Example: thread A is inside at depth 2, so countingThreads_ is 1. A check by thread B
        // gives 1 - 0 = 1 and throws. A check by thread A gives 1 - 1 = 0 and passes.
        if (system_->countingThreads_.load() - (inside ? 1 : 0) > 0)
            throw MException(MString("MessageLoopCounter not available."), 0);
    } else if (found != counterDepths.end()) {
        // Re-entry on the same thread only deepens the entry, so countingThreads_ counts threads,
        // not calls.
        found->second += 1;
    } else {
        counterDepths.emplace_back(system_, 1);
        system_->countingThreads_.fetch_add(1);
    }
}

MWindowSystemMSWindows::MessageLoopCounter::~MessageLoopCounter()
{
    // A check-only counter never registered, so it has nothing to undo.
    if (!counting_)
        return;
    const auto found = FindCounterDepth(system_);
    // Only the thread's outermost exit removes its entry and takes the thread off the count.
    if (found != counterDepths.end() && --found->second == 0) {
        counterDepths.erase(found);
        system_->countingThreads_.fetch_sub(1);
    }
}

using Counter = MWindowSystemMSWindows::MessageLoopCounter;

// ---- Class and lifetime ----

MWindowSystemMSWindows::MWindowSystemMSWindows()
    : className_(MString::Format("MWindow%08X", unsigned(classSerial.fetch_add(1) + 1)))
{
}

// Unregisters the same per-instance name that RegisterWindowClass registered.
MWindowSystemMSWindows::~MWindowSystemMSWindows() { pw::UnregisterWindowClass(className_.ToUTF8()); }

void MWindowSystemMSWindows::GetClassInfo(MWindowSystemClassInfo& info)
{
    info.number = 0;
    info.description = MString("Win32 native window-system");
    info.copyright = MString("Tarnwick window system on the platform window layer");
}

void MWindowSystemMSWindows::RegisterWindowClass(MWindows* owner)
{
    // Also turns mouse and keyboard input on and records the calling thread as the GUI thread that
    // ShowNativeWindow compares against.
    owner_ = owner;
    mouseInput_ = keyboardInput_ = true;
    guiThread_ = std::this_thread::get_id();
    // Every native window of this system uses this class, so its messages go to MWindowProc;
    // GetForegroundFrameworkWindow recognises the windows by that procedure.
    pw::RegisterWindowClass(className_.ToUTF8(), pw::CS_DBLCLKS | pw::CS_PARENTDC, &MWindowProc);
}

MRect MWindowSystemMSWindows::GetWorkArea(const MPoint* point)
{
    // A null point picks the primary monitor.
    const pw::MonitorInfo monitor
        = point ? pw::GetMonitorNearest(pw::Point {point->x, point->y}) : pw::GetPrimaryMonitor();
    return FromNativeRect(monitor.work);
}

MRect MWindowSystemMSWindows::GetPrimaryScreenRect()
{
    return FromNativeRect(pw::GetPrimaryMonitor().monitor);
}

void MWindowSystemMSWindows::EnableInput(bool mouse, bool keyboard)
{
    mouseInput_ = mouse;
    keyboardInput_ = keyboard;
}

pw::WindowHandle MWindowSystemMSWindows::GetHandle(MControl* window)
{
    // Unlike Native, this returns the descriptor's handle even when that handle is null.
    WindowDescriptor* descriptor = FindDescriptor(window);
    return descriptor ? descriptor->handle : nullptr;
}

MBitmap* MWindowSystemMSWindows::GetBackBuffer(MControl* window)
{
    WindowDescriptor* descriptor = Native(window);
    return descriptor ? &descriptor->backBuffer : nullptr;
}

void MWindowSystemMSWindows::CreateNativeWindow(MControl* window, const MString& title, bool inTaskbar,
                                                MPoint position, MPoint size, bool embedded)
{
    auto* descriptor = new WindowDescriptor;
    descriptor->system = this;
    descriptor->embedded = embedded;
    descriptor->drawer.SetTarget(&descriptor->backBuffer);
    // Stored before the native window exists, so a failed creation leaves a descriptor with a null
    // handle that later calls skip.
    window->GetSlots().SetOrReplace(DescriptorTag, MTaggedHolder::Owned(descriptor));
    // An embedded window starts at 0,0 of its future host; the requested position applies only to
    // a free window.
    const MPoint origin = embedded ? MPoint() : position;
    // A window kept out of the taskbar gets the tool-window extended style.
    descriptor->handle = pw::CreateWindow(className_.ToUTF8(), title.ToUTF8(), inTaskbar ? 0 : pw::WS_EX_TOOLWINDOW,
                                          PopupStyle, origin.x, origin.y, size.x, size.y);
    if (!descriptor->handle) {
        // A notice, as the GPU one: the program goes on without this window.
        platform::ShowMessageBox(
            TranslateText(
                MString("Sorry, your system is out of resources.\n\nInformation: Could not create a window."))
                .ToUTF8(),
            platform::MessageBoxIcon::Exclamation, TranslateText(MString("Warning")).ToUTF8());
        return;
    }
    // Maps the native handle back to the control. DestroyNativeWindow clears this before the
    // handle is destroyed.
    pw::SetUserData(descriptor->handle, reinterpret_cast<uintptr_t>(window));
    if (MGetWindowsSwitches().openGL)
        InitializeOpenGL(window, *descriptor);
}

void MWindowSystemMSWindows::DestroyNativeWindow(MControl* window)
{
    WindowDescriptor* descriptor = FindDescriptor(window);
    if (!descriptor)
        return;
    // The OpenGL drawer lets go of the native window before that window is destroyed.
    if (descriptor->openGL)
        descriptor->openGL->Release();
    if (descriptor->handle) {
        // Cleared first, so messages sent during destruction find no control behind the handle.
        pw::SetUserData(descriptor->handle, 0);
        Counter counter(this, false);
        pw::DestroyWindow(descriptor->handle);
    }
    // Removing the descriptor leaves the control with no native side; a later CreateNativeWindow
    // starts from scratch.
    window->GetSlots().Remove(DescriptorTag);
}

// ---- Parents and handles ----

void MWindowSystemMSWindows::SetNativeParent(MControl* window, MControl* parent, bool apply)
{
    // With apply false the native parent is left as it is.
    if (!apply || !Native(window))
        return;
    const WindowDescriptor* parentDescriptor = Native(parent);
    // A null parent, or a parent without a native window, passes 0 and so detaches the window.
    pw::SetParentWindow(Native(window)->handle,
                        parentDescriptor ? reinterpret_cast<uintptr_t>(parentDescriptor->handle) : 0);
}

void MWindowSystemMSWindows::EmbedInNativeWindow(MControl* window, uintptr_t host, uintptr_t)
{
    Counter counter(this, false);
    WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    pw::SetParentWindow(descriptor->handle, host);
    // Remembered so that ActivateWindow can bring the host forward.
    descriptor->host = host;
}

uintptr_t MWindowSystemMSWindows::GetNativeHandle(MControl* window)
{
    // 0 for a window without a descriptor or whose native creation failed.
    return reinterpret_cast<uintptr_t>(GetHandle(window));
}

// ---- Placement ----

bool MWindowSystemMSWindows::IsNativeWindowVisible(MControl* window)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    return descriptor && pw::IsWindowVisible(descriptor->handle);
}

void MWindowSystemMSWindows::SetWindowTitle(MControl* window)
{
    Counter counter(this, false);
    if (const WindowDescriptor* descriptor = Native(window))
        pw::SetWindowTitle(descriptor->handle, window->GetCaption().ToUTF8());
}

void MWindowSystemMSWindows::MoveNativeWindow(MControl* window, MPoint point)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    // Only the position changes; the control's own position is then set to match.
    pw::SetWindowPos(descriptor->handle, point.x, point.y, 0, 0, pw::SWP_NOSIZE);
    window->SetPosition(point);
}

void MWindowSystemMSWindows::SetNativeWindowRect(MControl* window, MRect rect)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    // An embedded window keeps its place in the host and only takes the new size.
    pw::SetWindowPos(descriptor->handle, rect.x1, rect.y1, rect.GetWidth(), rect.GetHeight(),
                     descriptor->embedded ? pw::SWP_NOMOVE : 0);
}

void MWindowSystemMSWindows::SetWindowShape(MControl* window, const MAlphaMask& shape)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    // An empty mask leaves the current shape in place.
    if (!descriptor || shape.GetWidth() < 1 || shape.GetHeight() < 1)
        return;
    // The row stride is the address distance from row 0 to row 1, or the width for a one-row mask.
    // Example: 10 wide, 3 high, rows 12 bytes apart gives 12.
    pw::SetWindowShape(descriptor->handle, shape.GetAddress(0, 0), shape.GetWidth(), shape.GetHeight(),
                       int32_t(shape.GetAddress(0, shape.GetHeight() > 1 ? 1 : 0) - shape.GetAddress(0, 0))
                           ?: shape.GetWidth());
}

MRect MWindowSystemMSWindows::GetNativeWindowRect(MControl* window)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    return descriptor ? FromNativeRect(pw::GetWindowRect(descriptor->handle)) : MRect();
}

void MWindowSystemMSWindows::MaximizeWindow(MControl* window)
{
    Counter counter(this, false);
    WindowDescriptor* descriptor = Native(window);
    // A second maximize would overwrite savedRect with the maximized rectangle, so it is ignored.
    if (!descriptor || descriptor->maximized)
        return;
    descriptor->maximized = true;
    // Saved before resizing, so RestoreWindow can return to it.
    descriptor->savedRect = FromNativeRect(pw::GetWindowRect(descriptor->handle));
    FillWorkAreaAtCentre(descriptor->handle, descriptor->savedRect);
}

void MWindowSystemMSWindows::FillWorkAreaAtCentre(pw::WindowHandle handle, const MRect& rect)
{
    // Halved in 64 bits: the middle of two ints is an int, their sum need not be.
    const MPoint centre(int32_t((int64_t(rect.x1) + rect.x2) / 2), int32_t((int64_t(rect.y1) + rect.y2) / 2));
    // Uses the monitor nearest the window's middle, so a window spanning two monitors fills the
    // one that holds its centre.
    const MRect work = GetWorkArea(&centre);
    pw::SetWindowPos(handle, work.x1, work.y1, work.GetWidth(), work.GetHeight(), 0);
    // A null rectangle invalidates the whole window, so it repaints at the new size.
    pw::InvalidateRect(handle, nullptr);
}

void MWindowSystemMSWindows::RestoreWindow(MControl* window)
{
    Counter counter(this, false);
    WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    // A minimized window is restored by the system and its maximized flag cleared; savedRect is
    // not applied here.
    if (pw::IsIconic(descriptor->handle)) {
        pw::ShowWindow(descriptor->handle, pw::SW_RESTORE);
        descriptor->maximized = false;
    } else if (descriptor->maximized) {
        descriptor->maximized = false;
        const MRect saved = descriptor->savedRect;
        // An empty saved rectangle leaves the window where it is, although it no longer counts as
        // maximized.
        if (!saved.IsEmpty()) {
            pw::SetWindowPos(descriptor->handle, saved.x1, saved.y1, saved.GetWidth(), saved.GetHeight(), 0);
            pw::InvalidateRect(descriptor->handle, nullptr);
        }
    }
}

void MWindowSystemMSWindows::MinimizeWindow(MControl* window)
{
    Counter counter(this, false);
    if (const WindowDescriptor* descriptor = Native(window))
        pw::ShowWindow(descriptor->handle, pw::SW_MINIMIZE);
}

bool MWindowSystemMSWindows::IsWindowMaximized(MControl* window)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    return descriptor && descriptor->maximized;
}

bool MWindowSystemMSWindows::IsWindowMinimized(MControl* window)
{
    const WindowDescriptor* descriptor = Native(window);
    return descriptor && pw::IsIconic(descriptor->handle);
}

// ---- Showing and activation ----

void MWindowSystemMSWindows::ShowNativeWindow(MControl* window)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    // The window manager learns which window a dialog belongs to as it appears.
    const WindowDescriptor* owner = window->GetOwnerWindow() ? Native(window->GetOwnerWindow()) : nullptr;
    // With no owner, or an owner without a native window, the owner link is cleared.
    pw::SetWindowOwner(descriptor->handle, owner ? owner->handle : nullptr);
    // Only the GUI thread shows the window directly; other threads post ShowMessage so that the
    // window procedure shows it.
    if (std::this_thread::get_id() == guiThread_)
        pw::ShowWindow(descriptor->handle, pw::SW_SHOWNORMAL);
    else
        pw::PostMessage(descriptor->handle, ShowMessage, 0, 0);
}

void MWindowSystemMSWindows::HideNativeWindow(MControl* window)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    pw::ShowWindow(descriptor->handle, pw::SW_HIDE);
    // owner_ stays null until RegisterWindowClass has run.
    if (owner_)
        owner_->BlockInput();
}

void MWindowSystemMSWindows::ActivateWindow(MControl* window)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    // Any mouse capture is released before activation.
    pw::ReleaseCapture();
    // An embedded window brings its host to the front, while keyboard focus still goes to the
    // embedded window itself.
    pw::SetForegroundWindow(descriptor->host ? pw::WindowHandle(descriptor->host) : descriptor->handle);
    pw::SetFocus(descriptor->handle);
}

MControl* MWindowSystemMSWindows::GetForegroundFrameworkWindow()
{
    const pw::WindowHandle foreground = pw::GetForegroundWindow();
    // User data is read only from windows that use this system's procedure, so no other window's
    // data is cast to a control.
    if (!foreground || pw::GetWindowProc(foreground) != &MWindowProc)
        return nullptr;
    return reinterpret_cast<MControl*>(pw::GetUserData(foreground));
}

// ---- Message loops ----

namespace {

// The next message of a modal loop; false on WM_QUIT. Headless, a loop that
// would wait delivers the posted notifications (a click's handlers, which
// the GUI tick would run before the user's next input), takes the window's
// scripted answers, then runs the idle handler once, and only then waits.
bool NextModalMessage(MWindowSystem& system, MControl* window, pw::Message& message)
{
    // A handler run here may end the loop, and a nested pump take its end message: the result ends it.
    auto ended = [&] {
        // Clearing the message keeps a stale end message from matching in RunModalLoop.
        message = pw::Message {};
        return window->GetModalResult() != 0;
    };
    if (pw::GetBackendKind() == pw::BackendKind::Headless) {
        bool idled = false;
        for (;;) {
            if (pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE))
                return message.message != pw::WM_QUIT;
            if (ended())
                return true;
            // In place of the GUI tick, and as safe: a failing handler does not end the loop.
            MRunGuiTickStep([] { MEventProcessor::GetGlobal()->ProcessEvents(); });
            if (pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE))
                return message.message != pw::WM_QUIT;
            if (ended())
                return true;
            // An applied answer may queue new work, so the loop looks for messages again before
            // idling.
            if (MApplyNextModalAnswer(system, window))
                continue;
            // The idle handler runs at most once per wait. When it reports nothing, or has already
            // run, the loop falls through to the blocking wait.
            if (idled || !MRunModalIdleHandler(window))
                break;
            idled = true;
        }
    }
    // Returns false on WM_QUIT, which ends the modal loop.
    return pw::GetMessage(message, nullptr, 0, 0);
}

} // namespace

int32_t MWindowSystemMSWindows::ProcessPendingMessages(uintptr_t)
{
    Counter counter(this, false);
    int32_t dispatched = 0;
    int32_t run = 0;
    pw::Message message;
    // At most 1024 messages are dispatched per call; the count is returned.
    while (dispatched < 1024 && pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) {
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
        ++dispatched;
        // Runs of paint and timer messages are capped. An eleventh in a row stops the pump after
        // it is dispatched, and any other message resets the run.
        if (message.message == pw::WM_PAINT || message.message == pw::WM_TIMER) {
            if (++run > 10)
                break;
        } else {
            run = 0;
        }
    }
    return dispatched;
}

void MWindowSystemMSWindows::RunModalLoop(MControl* window)
{
    pw::Message message;
    if (!NextModalMessage(*this, window, message))
        return;
    for (;;) {
        // Checked before dispatching as well, so a result set while the message was fetched ends
        // the loop without dispatching it.
        if (window->GetModalResult() != 0)
            return;
        // End messages for another window's modal loop are dispatched like any other, and this
        // loop keeps running.
        if (message.message == EndModalMessage && message.lParam == reinterpret_cast<pw::LPARAM>(window))
            return;
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
        if (window->GetModalResult() != 0)
            return;
        if (!NextModalMessage(*this, window, message))
            return;
    }
}

void MWindowSystemMSWindows::EndModalLoop(MControl* window, int32_t result)
{
    // The first result wins; a later call changes nothing and posts nothing.
    if (window->GetModalResult() != 0)
        return;
    window->SetModalResult(result);
    // The posted message wakes a loop blocked in GetMessage. Without a native window only the
    // result is set.
    if (const WindowDescriptor* descriptor = Native(window))
        pw::PostMessage(descriptor->handle, EndModalMessage, 0, reinterpret_cast<pw::LPARAM>(window));
}

void MWindowSystemMSWindows::RunMessageLoop()
{
    Counter counter(this, false);
    const std::thread::id self = std::this_thread::get_id();
    {
        MLocker locker(&mainLoopLock_);
        // Depth is kept per thread, so QuitMessageLoop can tell whether the calling thread has a
        // main loop to end.
        ++mainLoopDepths_[self];
    }
    struct Leave {
        MWindowSystemMSWindows* system;
        std::thread::id self;
        // The guard's destructor removes the entry on any exit, including an exception thrown by a
        // dispatched handler.
        ~Leave()
        {
            MLocker locker(&system->mainLoopLock_);
            if (--system->mainLoopDepths_[self] <= 0)
                system->mainLoopDepths_.erase(self);
        }
    } leave {this, self};
    pw::Message message;
    // Ends when GetMessage returns false on WM_QUIT, which QuitMessageLoop posts.
    while (pw::GetMessage(message, nullptr, 0, 0)) {
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
    }
}

void MWindowSystemMSWindows::QuitMessageLoop()
{
    // A quit with no main loop on this thread would end the next modal loop instead.
    MLocker locker(&mainLoopLock_);
    if (mainLoopDepths_.contains(std::this_thread::get_id()))
        pw::PostQuitMessage(0);
}

// ---- Painting ----

void MWindowSystemMSWindows::DrawDragFrame(MControl*, int32_t x, int32_t y, int32_t width, int32_t height,
                                           uintptr_t)
{
    // The frame is built at the origin and shifted to x,y.
    pw::DrawXorFrame(ToNativeRect(MRect(0, 0, width, height), MPoint(x, y)), 4);
}

void MWindowSystemMSWindows::InvalidateNativeRect(MControl* window, int32_t left, int32_t top, int32_t right,
                                                  int32_t bottom)
{
    // Any control may be passed; the invalidation goes to its top-level window's native handle.
    if (const WindowDescriptor* descriptor = Native(window ? window->GetWindow() : nullptr)) {
        const pw::Rect rect {left, top, right, bottom};
        pw::InvalidateRect(descriptor->handle, &rect);
    }
}

void MWindowSystemMSWindows::UpdateNativeWindow(MControl* window)
{
    Counter counter(this, false);
    // Any control may be passed; its top-level window is the one updated.
    if (const WindowDescriptor* descriptor = Native(window ? window->GetWindow() : nullptr))
        pw::UpdateWindow(descriptor->handle);
}

MDrawer* MWindowSystemMSWindows::GetWindowDrawer(MControl* window)
{
    WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return nullptr;
    if (descriptor->openGL) {
        // The clip is reset on every request, so no clipping from an earlier paint carries over.
        descriptor->openGL->ResetClipRect();
        return descriptor->openGL.get();
    }
    // The target is set again because PaintWindow may have resized the back buffer.
    descriptor->drawer.SetTarget(&descriptor->backBuffer);
    descriptor->drawer.ResetClipRect();
    return &descriptor->drawer;
}

void MWindowSystemMSWindows::PaintWindow(MControl* window, pw::Rect rect)
{
    WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    const pw::Rect client = pw::GetWindowRect(descriptor->handle);
    const MPoint size(client.Width(), client.Height());
    // A rectangle that is empty in both directions paints nothing, except under the documentation
    // switch, which repaints the whole window.
    if (rect.right <= rect.left && rect.bottom <= rect.top) {
        if (!MGetWindowsSwitches().documentation)
            return;
        rect = pw::Rect {0, 0, size.x, size.y};
    }
    // OpenGL paints into its own context and presents in EndPaint, so the back buffer is not used.
    if (MDrawerOpenGL* openGL = descriptor->openGL.get()) {
        openGL->BeginPaint(size);
        window->SetFlag(MControl::FlagWholeWindowPaint, openGL->DrawsIntoBackBuffer());
        window->PerformPaintDispatch();
        openGL->EndPaint();
        return;
    }
    // A size change reallocates the buffer, so every control is marked dirty and the whole window
    // is presented. Example: a resize to 400x200 presents 0,0 to 400,200.
    if (descriptor->backBuffer.GetSize() != size) {
        descriptor->backBuffer.SetSize(size);
        descriptor->drawer.SetTarget(&descriptor->backBuffer);
        window->MarkAllDirty();
        rect = pw::Rect {0, 0, size.x, size.y};
    }
    window->PerformPaintDispatch();
    const MBitmap& buffer = descriptor->backBuffer;
    if (buffer.GetWidth() < 1 || buffer.GetHeight() < 1)
        return;
    // Pixels are 32-bit, so each row is width times 4 bytes: 1200 for a buffer 300 pixels wide.
    pw::Present(descriptor->handle, reinterpret_cast<const uint32_t*>(buffer.GetData()), buffer.GetWidth(),
                buffer.GetHeight(), buffer.GetWidth() * 4, rect);
}

bool MWindowSystemMSWindows::GetWindowScreenShot(MControl* window, MBitmap& bitmap)
{
    for (int pass = 0; pass < 2; ++pass)
        window->InvalidateAndRedraw();
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return true;
    if (descriptor->openGL) {
        descriptor->openGL->GetScreenShot(&bitmap);
        return true;
    }
    bitmap.CopyFrom(descriptor->backBuffer);
    // Alpha is forced to 255, so the copy is opaque whatever the back buffer's alpha held. In
    // palette mode only the palette entries at the start of the data are touched.
    if (bitmap.IsPaletteMode()) {
        for (int32_t i = 0; i < MBitmap::PaletteSize; ++i)
            reinterpret_cast<MColor*>(bitmap.GetData())[i].a = 255;
    } else {
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                bitmap.GetPixelAddress(x, y)->a = 255;
    }
    // Marks the bitmap changed after its pixels were written directly.
    bitmap.SetChanged(1);
    return true;
}

// ---- Mouse and keyboard ----

void MWindowSystemMSWindows::SetMouseCapture(MControl* window, bool capture)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return;
    // Releasing only when this window holds the capture leaves another window's capture alone.
    if (capture)
        pw::SetCapture(descriptor->handle);
    else if (pw::GetCapture() == descriptor->handle)
        pw::ReleaseCapture();
}

void MWindowSystemMSWindows::SetMouseCursor(MControl*, MCursor* cursor, int32_t)
{
    Counter counter(this, false);
    // Without a cursor or its image, the cursor is hidden.
    if (!cursor || !cursor->GetImage()) {
        pw::SetCursor(nullptr);
        return;
    }
    MSlotCache8& data = cursor->GetAttachedData();
    // The native cursor is built once per framework cursor and cached in the cursor's attached
    // data.
    if (!data.Contains(CursorTag)) {
        const MBitmap& image = *cursor->GetImage();
        // Pixels are copied row-major into a packed buffer at index y*width+x. size_t arithmetic
        // keeps the product from overflowing int.
        std::vector<uint32_t> argb(size_t(image.GetWidth()) * size_t(image.GetHeight()));
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetWidth(); ++x)
                argb[size_t(y) * size_t(image.GetWidth()) + size_t(x)] = image.GetPixel(x, y).GetWord();
        const pw::CursorHandle handle = pw::CreateCursor(argb.data(), image.GetWidth(), image.GetHeight(),
                                                         cursor->GetHotX(), cursor->GetHotY(), cursor->GetMinAlpha());
        // The exception is thrown before anything is cached, so a later call tries again.
        if (!handle)
            throw MException(TranslateText(MString("Could not create system cursor.")), 0);
        data.Set(CursorTag, MTaggedHolder::Owned(new NativeCursor(handle)));
    }
    pw::SetCursor(data.Get(CursorTag).GetPointer<NativeCursor>()->handle);
}

MPoint MWindowSystemMSWindows::GetScreenCursorPos()
{
    Counter counter(this, false);
    const pw::Point point = pw::GetCursorPos();
    return MPoint(point.x, point.y);
}

MPoint MWindowSystemMSWindows::GetWindowCursorPos(MControl* window)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return MPoint();
    const pw::Point point = pw::ScreenToClient(descriptor->handle, pw::GetCursorPos());
    return MPoint(point.x, point.y);
}

bool MWindowSystemMSWindows::SetWindowCursorPos(MControl* window, MPoint point)
{
    Counter counter(this, false);
    const WindowDescriptor* descriptor = Native(window);
    if (!descriptor)
        return false;
    const pw::Point screen = pw::ClientToScreen(descriptor->handle, pw::Point {point.x, point.y});
    // If the cursor is already at the point, nothing moves and no mouse-move message is produced.
    if (pw::GetCursorPos() == screen)
        return true;
    pw::SetCursorPos(screen);
    pw::Message message;
    // Pending mouse-move messages are discarded so that the jump is not handled as mouse motion.
    while (pw::PeekMessage(message, nullptr, pw::WM_MOUSEMOVE, pw::WM_MOUSEMOVE, pw::PM_REMOVE)) {
    }
    return true;
}

void MWindowSystemMSWindows::TrackMouseLeave(MControl* window, bool track)
{
    // Only a request to track reaches the platform; false changes nothing.
    if (!track)
        return;
    if (const WindowDescriptor* descriptor = Native(window))
        pw::TrackMouseLeave(descriptor->handle);
}

MKeyModifiers MWindowSystemMSWindows::GetModifierState()
{
    MKeyModifiers modifiers;
    // Each key found down sets its bit. Mouse buttons are read through the same key-state query.
    const auto add = [&](int32_t key, uint8_t bit) {
        if (pw::IsKeyDown(key))
            modifiers.bits |= bit;
    };
    add(pw::VK_LBUTTON, MKeyModifiers::LeftButton);
    add(pw::VK_MBUTTON, MKeyModifiers::MiddleButton);
    add(pw::VK_RBUTTON, MKeyModifiers::RightButton);
    add(pw::VK_CONTROL, MKeyModifiers::Control);
    add(pw::VK_SHIFT, MKeyModifiers::Shift);
    add(pw::VK_MENU, MKeyModifiers::Alt);
    return modifiers;
}
