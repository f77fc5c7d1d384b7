// The window core: the state behind one lock, the back-end's start and
// shutdown, one message queue per thread and posting into it.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform::window {

BackendKind GetConfiguredBackendKind()
{
    const char* chosen = std::getenv("TARNWICK_WINDOW_SYSTEM");
    if (chosen && std::string(chosen) == "headless")
        return BackendKind::Headless;
    if (chosen && std::string(chosen) == "x11")
        return BackendKind::X11;
    const char* display = std::getenv("DISPLAY");
    return display && *display ? BackendKind::X11 : BackendKind::Headless;
}

namespace core {

Core& TheCore()
{
    static Core* core = new Core; // never destroyed: windows may be touched from static destructors
    return *core;
}

bool StartBackendLocked(Core& core, BackendKind kind)
{
    core.backend = kind == BackendKind::X11 ? MakeX11Backend() : MakeHeadlessBackend();
    core.kind = kind;
    core.running = core.backend.get();
    return core.backend != nullptr;
}

// Takes the core's lock, starting the back-end on first use (headless when
// the chosen X display cannot be opened).
std::unique_lock<std::mutex> Lock()
{
    Core& core = TheCore();
    std::unique_lock lock(core.mutex);
    if (!core.backend && !StartBackendLocked(core, GetConfiguredBackendKind()))
        StartBackendLocked(core, BackendKind::Headless);
    return lock;
}

// Native events become input before the queue is looked at; the back-end is
// called unlocked because its input calls take the lock themselves.
void PumpNative()
{
    Backend* backend = TheCore().running.load(std::memory_order_acquire);
    if (!backend) {
        auto lock = Lock();
        backend = TheCore().backend.get();
    }
    backend->Pump();
}

WindowRecord* FindLocked(WindowHandle window)
{
    Core& core = TheCore();
    const auto found = core.windows.find(IdOf(window));
    return found == core.windows.end() || found->second->destroying ? nullptr : found->second.get();
}

Queue& ThisQueueLocked()
{
    // Each thread remembers its queue until the next shutdown.
    thread_local Queue* remembered = nullptr;
    thread_local uint64_t rememberedGeneration = 0;
    Core& core = TheCore();
    if (remembered && rememberedGeneration == core.generation)
        return *remembered;
    auto& slot = core.queues[std::this_thread::get_id()];
    if (!slot)
        slot = std::make_unique<Queue>();
    remembered = slot.get();
    rememberedGeneration = core.generation;
    return *slot;
}

uint32_t Now32() { return Milliseconds32(); }

void PostLocked(Queue& queue, Message message)
{
    queue.posted.push_back(std::move(message));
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
    std::erase_if(core.timers, [&](const Timer& timer) { return timer.window == window.handle; });
    for (auto& [thread, queue] : core.queues)
        std::erase_if(queue->posted, [&](const Message& message) { return message.window == window.handle; });
    std::erase(core.zOrder, id);
    if (core.focus == id)
        core.focus = 0;
    if (core.capture == id)
        core.capture = 0;
    if (core.lastPress.window == id)
        core.lastPress.valid = false;
    core.backend->DestroyNative(window);
    core.windows.erase(id);
    core.erasures.fetch_add(1, std::memory_order_release);
}

std::vector<NativeWindow*> AllNativeLocked()
{
    std::vector<NativeWindow*> all;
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
    if (core.backend && core.kind == kind)
        return true;
    if (core.backend) {
        lock.unlock();
        Shutdown();
        lock.lock();
    }
    return StartBackendLocked(core, kind);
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
    core.queues.clear();
    core.drops.clear();
    core.formats.clear();
    core.nextFormat = 0xC000;
    core.cursor = {};
    core.keys = {};
    core.focus = core.capture = core.currentCursor = 0;
    core.lastPress = {};
    core.running = nullptr;
    core.backend.reset();
    ++core.generation;
}

} // namespace platform::window
