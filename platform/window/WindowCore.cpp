// The window core: the state behind one lock, the back-end's start and
// shutdown, one message queue per thread and posting into it.
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/X11MessageBox.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform::window {

namespace {

// The back-end that TARNWICK_WINDOW_SYSTEM names, if it names one.
std::optional<BackendKind> ChosenBackendKind()
{
    const char* chosen = std::getenv("TARNWICK_WINDOW_SYSTEM");
    // Only the exact values "headless" and "x11" count; any other value is treated as if the
    // variable were unset.
    if (chosen && std::string(chosen) == "headless")
        return BackendKind::Headless;
    if (chosen && std::string(chosen) == "x11")
        return BackendKind::X11;
    return std::nullopt;
}

bool HasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    // A DISPLAY that is set but empty counts as no display.
    return display && *display;
}

} // namespace

BackendKind GetConfiguredBackendKind()
{
    return ChosenBackendKind().value_or(HasDisplay() ? BackendKind::X11 : BackendKind::Headless);
}

// True only when nothing named a back-end and the headless one was picked because DISPLAY is
// missing.
bool IsHeadlessForWantOfDisplay() { return !ChosenBackendKind() && !HasDisplay(); }

namespace core {

Core& TheCore()
{
    static Core* core = new Core; // never destroyed: windows may be touched from static destructors
    return *core;
}

namespace {

// On Linux the main thread's thread id equals the process id.
bool IsMainThread() { return gettid() == getpid(); }

// Stands in for the back-end where the calling thread may not use it (or none
// could start): every native call fails and says why.
class RefusingBackend final : public Backend {
public:
    explicit RefusingBackend(std::string reason) : reason_(std::move(reason)) {}

    bool CreateNative(NativeWindow&) override { return false; }
    void DestroyNative(NativeWindow&) override {}
    void ShowNative(NativeWindow&, bool) override {}
    void PlaceNative(NativeWindow&) override {}
    void TitleNative(NativeWindow&) override {}
    void ShapeNative(NativeWindow&) override {}
    void FocusNative(NativeWindow*) override {}
    void CaptureNative(NativeWindow*) override {}
    void AcceptFilesNative(NativeWindow&) override {}
    void ParentNative(NativeWindow&) override {}
    void OwnerNative(NativeWindow&) override {}
    void XorFrameNative(const Rect&, int32_t) override {}
    void Present(NativeWindow&, const uint32_t*, int32_t, const Rect&) override {}
    bool CreateCursorNative(NativeCursor&) override { return false; }
    void DestroyCursorNative(NativeCursor&) override {}
    void SetCursorNative(NativeCursor*, const std::vector<NativeWindow*>&) override {}
    void WarpPointer(Point) override {}
    std::optional<Point> QueryPointer() override { return std::nullopt; }
    std::vector<MonitorInfo> Monitors() override { return {}; }
    std::optional<std::string> ForeignTitleAt(Point) override { return std::nullopt; }
    bool ForegroundIsOurs() override { return false; }
    bool SetClipboard(uint32_t, const std::string&, std::vector<uint8_t>, std::string& error) override
    {
        error = reason_;
        return false;
    }
    ClipboardResult GetClipboard(uint32_t, const std::string&, std::vector<uint8_t>&,
                                 std::string& error) override
    {
        error = reason_;
        return ClipboardResult::Failed;
    }
    void Pump() override {}
    void Wait(int wakeDescriptor, std::optional<uint64_t> deadline) override
    {
        int timeout = -1;
        if (deadline) {
            const uint64_t now = MonotonicMilliseconds();
            // A deadline already passed polls without waiting; a distant one is capped at 2^30 ms
            // so that the timeout fits in an int.
            timeout = *deadline <= now ? 0 : int(std::min<uint64_t>(*deadline - now, 1u << 30));
        }
        pollfd wake {wakeDescriptor, POLLIN, 0};
        // Only the wake descriptor is watched, and it is not drained here.
        poll(&wake, 1, timeout);
    }

private:
    std::string reason_;
};

// Removes the queue of a thread that ends, with its windows, timers and the
// calls it did not answer.
struct QueueOwner {
    Queue* queue = nullptr;
    // Ties the queue to one life of the core: once Shutdown bumps the core's generation, the
    // pointer is stale and the destructor leaves it alone.
    uint64_t generation = 0;

    ~QueueOwner()
    {
        Core& core = TheCore();
        std::lock_guard lock(core.mutex);
        if (!queue || generation != core.generation)
            return;
        // The ids are collected first because EraseWindowLocked erases from core.windows.
        std::vector<uint64_t> owned;
        for (auto& [id, window] : core.windows)
            if (window->queue == queue)
                owned.push_back(id);
        for (uint64_t id : owned) {
            WindowRecord& window = *core.windows.at(id);
            // Marked first so that FindLocked hides the window while it is being erased.
            window.destroying = true;
            EraseWindowLocked(window);
        }
        std::erase_if(core.timers, [&](const Timer& timer) { return timer.queue == queue; });
        // Waiting callers are released as done although their calls never ran; CallNativeLocked
        // sees that through its flag.
        for (CrossCall* call : queue->calls) {
            call->done = true;
            call->caller->Wake();
        }
        if (core.gui == queue)
            core.gui = nullptr;
        std::erase_if(core.queues, [&](const std::unique_ptr<Queue>& q) { return q.get() == queue; });
    }
};

thread_local QueueOwner thisQueue;

} // namespace

bool StartBackendLocked(Core& core, BackendKind kind)
{
    core.kind = kind;
    core.backend = kind == BackendKind::X11 ? MakeX11Backend() : MakeHeadlessBackend();
    // A raw copy of the back-end pointer that PumpNative reads without the lock.
    core.running = core.backend.get();
    if (!core.backend) {
        const char* display = std::getenv("DISPLAY");
        core.startError = "Cannot open the X display \"" + std::string(display ? display : "") + "\".";
        return false;
    }
    core.startError.clear();
    // The starting thread's queue becomes the GUI queue, the only one that pumps native events.
    core.gui = &ThisQueueLocked();
    // Installs the X11 box only where no other is set; Shutdown removes only this one.
    if (kind == BackendKind::X11 && !GetMessageBoxWindow())
        SetMessageBoxWindow(&ShowX11MessageBox);
    return true;
}

std::unique_lock<std::mutex> Lock()
{
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    // The back-end starts lazily on the first Lock taken on the main thread. A recorded start
    // error stops retries until Shutdown clears it, and other threads never start it.
    if (!core.backend && core.startError.empty() && IsMainThread()
        && !StartBackendLocked(core, GetConfiguredBackendKind()))
        std::fprintf(stderr, "%s\n", core.startError.c_str());
    return lock;
}

Backend& NativeLocked()
{
    Core& core = TheCore();
    if (core.backend)
        return *core.backend;
    static RefusingBackend notStarted("The window system was not started on the GUI thread.");
    static RefusingBackend failed("The window system could not start.");
    // A recorded error means a start was tried and failed; no error means none was tried.
    return core.startError.empty() ? notStarted : failed;
}

void CallNativeLocked(const std::function<void(Backend&)>& call)
{
    Core& core = TheCore();
    Queue& queue = ThisQueueLocked();
    // The call runs here when there is no back-end (a refusing one answers), when the back-end
    // works on any thread, or when this is the GUI thread.
    if (!core.backend || !core.backend->BoundToThread() || &queue == core.gui) {
        call(NativeLocked());
        return;
    }
    if (!core.gui) {
        static RefusingBackend guiEnded("The GUI thread of the window system has ended.");
        call(guiEnded);
        return;
    }
    bool ran = false;
    CrossCall cross;
    // Runs on the GUI thread, which calls it unlocked, so it takes the lock itself. The cross call
    // lives on this stack, which stays alive because the caller waits until it is done.
    cross.run = [&] {
        auto lock = Lock();
        if (core.backend) {
            call(*core.backend);
            ran = true;
        }
    };
    CallOnLocked(*core.gui, cross);
    // The back-end went away before the call ran, so the call goes to whatever NativeLocked gives
    // now.
    if (!ran)
        call(NativeLocked());
}

void CallOnLocked(Queue& queue, CrossCall& call)
{
    Core& core = TheCore();
    Queue& caller = ThisQueueLocked();
    call.caller = &caller;
    queue.calls.push_back(&call);
    queue.Wake();
    const uint64_t generation = core.generation;
    for (;;) {
        // While it waits, the caller answers calls made to it, so two threads that call each other
        // do not block forever.
        AnswerCallsLocked(caller);
        // A changed generation means Shutdown has run and the call will never be answered.
        if (call.done || core.generation != generation)
            return;
        // The lock is released while waiting so that the target thread can take it to run the
        // call.
        core.mutex.unlock();
        pollfd wake {caller.wakeDescriptor, POLLIN, 0};
        poll(&wake, 1, -1);
        caller.DrainWake();
        core.mutex.lock();
    }
}

void AnswerCallsLocked(Queue& queue)
{
    Core& core = TheCore();
    const uint64_t generation = core.generation;
    while (!queue.calls.empty() && core.generation == generation) {
        CrossCall* call = queue.calls.front();
        queue.calls.pop_front();
        core.mutex.unlock();
        // The call runs unlocked, because it takes the lock itself.
        call->run();
        core.mutex.lock();
        call->done = true;
        // done is set under the lock before the wake, so the caller, on rechecking under the lock,
        // sees it.
        call->caller->Wake();
    }
}

// Native events become input before the queue is looked at; the back-end is
// called unlocked because its input calls take the lock themselves. Only the
// GUI thread reads native events.
void PumpNative()
{
    Core& core = TheCore();
    Backend* backend = core.running.load(std::memory_order_acquire);
    Queue* gui = core.gui.load(std::memory_order_acquire);
    // Only the GUI thread reads native events; the loads are lock-free and pair with the atomic
    // stores of the back-end and the GUI queue.
    if (backend && gui && gui == thisQueue.queue)
        backend->Pump();
}

WindowRecord* FindLocked(WindowHandle window)
{
    Core& core = TheCore();
    const auto found = core.windows.find(IdOf(window));
    // Windows being destroyed are hidden from every lookup.
    return found == core.windows.end() || found->second->destroying ? nullptr : found->second.get();
}

Queue& ThisQueueLocked()
{
    Core& core = TheCore();
    // A queue left from before Shutdown is stale, so a new one is made, owned by core.queues.
    if (thisQueue.queue && thisQueue.generation == core.generation)
        return *thisQueue.queue;
    thisQueue.queue = core.queues.emplace_back(std::make_unique<Queue>()).get();
    thisQueue.generation = core.generation;
    return *thisQueue.queue;
}

uint32_t Now32() { return Milliseconds32(); }

void PostLocked(Queue& queue, Message message)
{
    queue.posted.push_back(std::move(message));
    // The descriptor is woken only when the thread is blocked waiting; otherwise it finds the
    // message on its next look.
    if (queue.waiting)
        queue.Wake();
}

void FillMessage(Message& message, WindowHandle window, uint32_t id, WPARAM wParam, LPARAM lParam)
{
    message.window = window;
    message.message = id;
    message.wParam = wParam;
    message.lParam = lParam;
    message.time = Now32();
    // The time comes from a 32-bit millisecond clock that wraps; the point is the last known
    // cursor position.
    message.point = TheCore().cursor;
}

Message MakeMessage(WindowHandle window, uint32_t id, WPARAM wParam, LPARAM lParam)
{
    Message message;
    FillMessage(message, window, id, wParam, lParam);
    return message;
}

// Built in place at the end of the queue: posting is the layer's hot path.
void PostToWindowLocked(WindowRecord& window, uint32_t id, WPARAM wParam, LPARAM lParam)
{
    Queue& queue = *window.queue;
    FillMessage(queue.posted.emplace_back(), window.handle, id, wParam, lParam);
    if (queue.waiting)
        queue.Wake();
}

void RunSends(const Sends& sends)
{
    for (const PendingSend& send : sends)
        SendMessage(send.window, send.message, send.wParam, send.lParam);
}

// Removes a window's record after WM_DESTROY; nothing is sent from here on.
void EraseWindowLocked(WindowRecord& window)
{
    Core& core = TheCore();
    const uint64_t id = window.id;
    // Timers and posted messages of the window go first, so none of them arrives after it is gone.
    std::erase_if(core.timers, [&](const Timer& timer) { return timer.window == window.handle; });
    std::erase_if(window.queue->posted,
                  [&](const Message& message) { return message.window == window.handle; });
    std::erase(core.zOrder, id);
    if (core.focus == id)
        core.focus = 0;
    if (core.capture == id)
        core.capture = 0;
    // A press on this window can no longer pair with a later one.
    if (core.lastPress.window == id)
        core.lastPress.valid = false;
    // Children become top-level again, so the native destroy takes only this window; owned windows lose their
    // owner.
    for (auto& [childId, child] : core.windows) {
        if (child->parentWindow == &window) {
            child->parentWindow = nullptr;
            WithNativeLocked([&](Backend& native) { native.ParentNative(*child); });
        }
        if (child->owner == &window) {
            child->owner = nullptr;
            WithNativeLocked([&](Backend& native) { native.OwnerNative(*child); });
        }
    }
    // The native side is destroyed before the erase, because the erase frees the record that the
    // back-end is handed.
    WithNativeLocked([&](Backend& native) { native.DestroyNative(window); });
    core.windows.erase(id);
    // The counter moves on every erasure, including Shutdown's clearing of all windows.
    core.erasures.fetch_add(1, std::memory_order_release);
}

std::vector<NativeWindow*> AllNativeLocked()
{
    std::vector<NativeWindow*> all;
    // The pointers stay valid only while the lock is held and the windows remain.
    for (auto& [id, window] : TheCore().windows)
        all.push_back(window.get());
    return all;
}

} // namespace core

using namespace core;

// Back-end choice and shutdown.

bool Initialize(BackendKind kind)
{
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    // The same kind already running is kept. Another kind is shut down first, with the lock
    // released because Shutdown takes it.
    if (core.backend && core.kind == kind)
        return true;
    if (core.backend) {
        lock.unlock();
        Shutdown();
        lock.lock();
    }
    return StartBackendLocked(core, kind);
}

bool IsGuiThread()
{
    auto lock = Lock();
    // Also creates a queue for the calling thread if it has none.
    return TheCore().gui == &ThisQueueLocked();
}

std::string GetStartErrorText()
{
    Core& core = TheCore();
    // A plain lock rather than Lock(), so asking for the error never tries to start the back-end;
    // Shutdown uses one for the same reason.
    std::lock_guard lock(core.mutex);
    return core.startError;
}

BackendKind GetBackendKind()
{
    auto lock = Lock();
    return TheCore().kind;
}

void Shutdown()
{
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    if (core.backend) {
        // Native windows and cursors are destroyed while their records still exist.
        for (auto& [id, window] : core.windows)
            core.backend->DestroyNative(*window);
        for (auto& [id, cursor] : core.cursors)
            core.backend->DestroyCursorNative(*cursor);
    }
    core.windows.clear();
    core.erasures.fetch_add(1, std::memory_order_release);
    core.cursors.clear();
    core.classes.clear();
    core.zOrder.clear();
    core.timers.clear();
    core.drops.clear();
    core.formats.clear();
    core.nextFormat = 0xC000;
    core.cursor = {};
    core.keys = {};
    core.focus = core.capture = core.currentCursor = 0;
    core.lastPress = {};
    // Every caller waiting on a cross-thread call is released before the queues are freed; its
    // call counts as done without having run.
    for (auto& queue : core.queues)
        for (CrossCall* call : queue->calls) {
            call->done = true;
            call->caller->Wake();
        }
    core.queues.clear();
    core.gui = nullptr;
    core.startError.clear();
    // Cleared before the back-end is freed, so that PumpNative finds no back-end.
    core.running = nullptr;
    core.backend.reset();
    if (GetMessageBoxWindow() == &ShowX11MessageBox)
        SetMessageBoxWindow(nullptr);
    // The new generation makes every thread's queue stale and ends the waits in CallOnLocked and
    // AnswerCallsLocked.
    ++core.generation;
}

} // namespace platform::window
