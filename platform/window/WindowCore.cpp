// The window core: window records, one message queue per thread, painting,
// messages and timers, the same for every back-end.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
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

Rect ClientRect(const WindowRecord& window) { return {0, 0, window.rect.Width(), window.rect.Height()}; }

Rect Intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

Rect Union(const Rect& a, const Rect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// What is left of the update rectangle after the given part is painted. A
// rectangle cannot hold every remainder, so only a full strip is cut off.
Rect Subtract(const Rect& update, const Rect& painted)
{
    if (update.IsEmpty() || painted.IsEmpty())
        return update;
    Rect rest = update;
    const bool fullWidth = painted.left <= update.left && painted.right >= update.right;
    const bool fullHeight = painted.top <= update.top && painted.bottom >= update.bottom;
    if (fullWidth && fullHeight)
        return {};
    if (fullWidth && painted.top <= update.top && painted.bottom > update.top)
        rest.top = painted.bottom;
    else if (fullWidth && painted.bottom >= update.bottom && painted.top < update.bottom)
        rest.bottom = painted.top;
    else if (fullHeight && painted.left <= update.left && painted.right > update.left)
        rest.left = painted.right;
    else if (fullHeight && painted.right >= update.right && painted.left < update.right)
        rest.right = painted.left;
    return rest;
}

void InvalidateLocked(WindowRecord& window, const Rect* rect)
{
    const Rect client = ClientRect(window);
    const Rect part = rect ? Intersect(*rect, client) : client;
    if (part.IsEmpty())
        return;
    window.update = Union(window.update, part);
    ++window.invalidSerial;
}

void RaiseLocked(uint64_t id)
{
    auto& order = TheCore().zOrder;
    std::erase(order, id);
    order.push_back(id);
}

// Moves the keyboard focus (and activation) and collects the two notifications.
void ChangeFocusLocked(uint64_t to, Sends& sends, bool tellSystem)
{
    Core& core = TheCore();
    const uint64_t from = core.focus;
    if (from == to)
        return;
    core.focus = to;
    WindowRecord* target = to ? FindLocked(HandleOf(to)) : nullptr;
    if (target)
        RaiseLocked(to);
    if (tellSystem)
        core.backend->FocusNative(target);
    if (from && FindLocked(HandleOf(from)))
        sends.push_back({HandleOf(from), WM_KILLFOCUS, WPARAM(to), 0});
    if (target)
        sends.push_back({HandleOf(to), WM_SETFOCUS, WPARAM(from), 0});
}

bool ShapeContains(const NativeWindow& window, Point client)
{
    if (window.shape.empty())
        return true;
    if (client.x < 0 || client.y < 0 || client.x >= window.shapeWidth || client.y >= window.shapeHeight)
        return false;
    return window.shape[size_t(client.y) * size_t(window.shapeWidth) + size_t(client.x)] != 0;
}

// The topmost visible window of ours under a screen point.
WindowRecord* WindowAtLocked(Point screen)
{
    Core& core = TheCore();
    for (auto it = core.zOrder.rbegin(); it != core.zOrder.rend(); ++it) {
        WindowRecord* window = FindLocked(HandleOf(*it));
        if (!window || !window->visible || window->iconic || !window->rect.Contains(screen))
            continue;
        if (ShapeContains(*window, {screen.x - window->rect.left, screen.y - window->rect.top}))
            return window;
    }
    return nullptr;
}

WPARAM MouseKeyFlagsLocked()
{
    const auto& keys = TheCore().keys;
    WPARAM flags = 0;
    if (keys[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (keys[VK_MBUTTON])
        flags |= MK_MBUTTON;
    if (keys[VK_SHIFT])
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

LPARAM ClientParam(const WindowRecord& window, Point screen)
{
    return MakePointParam(screen.x - window.rect.left, screen.y - window.rect.top);
}

// A window that asked for a leave notification gets it once the pointer is no
// longer over it, except while it holds the capture.
void CheckLeaveLocked()
{
    Core& core = TheCore();
    WindowRecord* under = WindowAtLocked(core.cursor);
    for (auto& [id, window] : core.windows) {
        if (!window->trackLeave || window->destroying || id == core.capture || window.get() == under)
            continue;
        window->trackLeave = false;
        PostToWindowLocked(*window, WM_MOUSELEAVE, 0, 0);
    }
}

WindowRecord* PointerTargetLocked(Point screen)
{
    Core& core = TheCore();
    if (core.capture)
        if (WindowRecord* captured = FindLocked(HandleOf(core.capture)))
            return captured;
    return WindowAtLocked(screen);
}

// Takes the next message for the calling thread's queue: posted and input
// messages in arrival order, then WM_QUIT, then WM_PAINT, then due timers.
bool TakeLocked(Queue& queue, Message& out, WindowHandle filter, uint32_t low, uint32_t high, bool remove)
{
    Core& core = TheCore();
    const bool all = low == 0 && high == 0;
    const auto inRange = [&](uint32_t id) { return all || (low <= id && id <= high); };
    const auto forWindow = [&](WindowHandle window) { return !filter || window == filter; };

    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!inRange(it->message) || !forWindow(it->window))
            continue;
        if (remove) {
            out = std::move(*it);
            if (it == queue.posted.begin())
                queue.posted.pop_front(); // the usual case, far cheaper than a general erase
            else
                queue.posted.erase(it);
        } else {
            out = *it;
        }
        return true;
    }
    if (queue.quit && queue.posted.empty() && inRange(WM_QUIT)) {
        out = MakeMessage(nullptr, WM_QUIT, WPARAM(queue.quitCode), 0);
        if (remove)
            queue.quit = false;
        return true;
    }
    if (inRange(WM_PAINT)) {
        for (auto& [id, window] : core.windows) {
            if (window->queue != &queue || window->destroying || !window->visible || window->iconic
                || window->update.IsEmpty() || !forWindow(window->handle))
                continue;
            window->paintRect = window->update;
            window->paintSerial = window->invalidSerial;
            out = MakeMessage(window->handle, WM_PAINT, 0, 0);
            return true;
        }
    }
    if (inRange(WM_TIMER)) {
        const uint64_t now = MonotonicMilliseconds();
        Timer* next = nullptr;
        for (Timer& timer : core.timers) {
            if (timer.queue != &queue || timer.due > now || !forWindow(timer.window))
                continue;
            if (!next || timer.due < next->due || (timer.due == next->due && timer.order < next->order))
                next = &timer;
        }
        if (next) {
            out = MakeMessage(next->window, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->procedure));
            if (remove)
                next->due = now + next->interval;
            return true;
        }
    }
    return false;
}

// When the next timer that the filter lets through is due; none when no such timer runs.
std::optional<uint64_t> EarliestTimerLocked(const Queue& queue, WindowHandle filter, uint32_t low,
                                            uint32_t high)
{
    std::optional<uint64_t> earliest;
    if (!(low == 0 && high == 0) && (WM_TIMER < low || WM_TIMER > high))
        return earliest;
    for (const Timer& timer : TheCore().timers)
        if (timer.queue == &queue && (!filter || timer.window == filter)
            && (!earliest || timer.due < *earliest))
            earliest = timer.due;
    return earliest;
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

// Classes and windows.

bool RegisterWindowClass(const std::string& name, uint32_t classStyle, WindowProc procedure)
{
    auto lock = Lock();
    if (name.empty() || !procedure)
        return false;
    return TheCore().classes.emplace(name, WindowClass {classStyle, procedure}).second;
}

void UnregisterWindowClass(const std::string& name)
{
    auto lock = Lock();
    TheCore().classes.erase(name);
}

WindowHandle CreateWindow(const std::string& className, const std::string& title, uint32_t exStyle,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height)
{
    WindowHandle handle = nullptr;
    {
        auto lock = Lock();
        Core& core = TheCore();
        const auto found = core.classes.find(className);
        if (found == core.classes.end() || width < 0 || height < 0)
            return nullptr;
        auto window = std::make_unique<WindowRecord>();
        window->id = core.nextId++;
        window->handle = handle = HandleOf(window->id);
        window->queue = &ThisQueueLocked();
        window->classStyle = found->second.style;
        window->procedure = found->second.procedure;
        window->exStyle = exStyle;
        (void)style; // every window is an undecorated popup
        window->rect = {x, y, x + width, y + height};
        window->title = title;
        if (!core.backend->CreateNative(*window))
            return nullptr;
        core.zOrder.push_back(window->id);
        core.windows.emplace(window->id, std::move(window));
    }
    if (SendMessage(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    return handle;
}

bool DestroyWindow(WindowHandle handle)
{
    Sends sends;
    {
        auto lock = Lock();
        Core& core = TheCore();
        WindowRecord* window = FindLocked(handle);
        // Only the thread that created a window destroys it.
        if (!window || window->queue != &ThisQueueLocked())
            return false;
        if (core.capture == window->id) {
            core.capture = 0;
            core.backend->CaptureNative(nullptr);
            sends.push_back({handle, WM_CAPTURECHANGED, 0, 0});
        }
        if (core.focus == window->id)
            ChangeFocusLocked(0, sends, true);
        sends.push_back({handle, WM_DESTROY, 0, 0});
    }
    RunSends(sends);
    auto lock = Lock();
    if (WindowRecord* window = FindLocked(handle)) {
        window->destroying = true;
        EraseWindowLocked(*window);
    }
    return true;
}

WindowHandle CreateBackgroundWindow()
{
    RegisterWindowClass("TarnwickBackground", 0, &DefWindowProc); // already there after the first call
    return CreateWindow("TarnwickBackground", "", WS_EX_TOOLWINDOW, WS_POPUP, 0, 0, 1, 1);
}

bool IsWindow(WindowHandle window)
{
    auto lock = Lock();
    return FindLocked(window) != nullptr;
}

void SetUserData(WindowHandle handle, uintptr_t data)
{
    auto lock = Lock();
    if (WindowRecord* window = FindLocked(handle))
        window->userData = data;
}

uintptr_t GetUserData(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window ? window->userData : 0;
}

WindowProc GetWindowProc(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window ? window->procedure : nullptr;
}

// Showing and placing.

bool ShowWindow(WindowHandle handle, int command)
{
    Sends sends;
    bool wasVisible = false;
    {
        auto lock = Lock();
        Core& core = TheCore();
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return false;
        wasVisible = window->visible;
        const LPARAM size = SizeParam(window->rect);
        switch (command) {
        case SW_HIDE:
            if (!window->visible)
                break;
            window->visible = false;
            core.backend->ShowNative(*window, false);
            if (core.focus == window->id)
                ChangeFocusLocked(0, sends, false);
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            if (window->iconic)
                break;
            window->iconic = true;
            window->visible = true;
            core.backend->ShowNative(*window, false);
            if (core.focus == window->id)
                ChangeFocusLocked(0, sends, false);
            sends.push_back({handle, WM_SIZE, SIZE_MINIMIZED, 0});
            break;
        default: {
            const bool wasIconic = window->iconic;
            const bool activate = command != SW_SHOWNOACTIVATE;
            window->iconic = false;
            window->visible = true;
            if (!wasVisible || wasIconic) {
                InvalidateLocked(*window, nullptr);
                core.backend->ShowNative(*window, activate);
            }
            if (!window->shownBefore) {
                window->shownBefore = true;
                sends.push_back({handle, WM_SIZE, SIZE_RESTORED, size});
                sends.push_back({handle, WM_MOVE, 0, MakePointParam(window->rect.left, window->rect.top)});
            } else if (wasIconic) {
                sends.push_back({handle, WM_SIZE, SIZE_RESTORED, size});
            }
            if (activate)
                ChangeFocusLocked(window->id, sends, false);
        }
        }
    }
    RunSends(sends);
    return wasVisible;
}

bool IsWindowVisible(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window && window->visible;
}

bool IsIconic(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window && window->iconic;
}

namespace core {

// Applies a new outer rectangle and collects WM_MOVE, then WM_SIZE, for what changed.
void PlaceLocked(WindowRecord& window, const Rect& rect, Sends& sends)
{
    const bool moved = rect.left != window.rect.left || rect.top != window.rect.top;
    const bool sized = rect.Width() != window.rect.Width() || rect.Height() != window.rect.Height();
    window.rect = rect;
    if (sized)
        InvalidateLocked(window, nullptr);
    if (moved)
        sends.push_back({window.handle, WM_MOVE, 0, MakePointParam(rect.left, rect.top)});
    if (sized)
        sends.push_back({window.handle, WM_SIZE, SIZE_RESTORED, SizeParam(rect)});
}

} // namespace core

bool SetWindowPos(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    Sends sends;
    {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return false;
        Rect rect = window->rect;
        if (!(flags & SWP_NOMOVE))
            rect = {x, y, x + rect.Width(), y + rect.Height()};
        if (!(flags & SWP_NOSIZE))
            rect.right = rect.left + std::max(width, 0), rect.bottom = rect.top + std::max(height, 0);
        if (rect == window->rect)
            return true;
        PlaceLocked(*window, rect, sends);
        TheCore().backend->PlaceNative(*window);
    }
    RunSends(sends);
    return true;
}

Rect GetWindowRect(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window ? window->rect : Rect {};
}

bool SetWindowTitle(WindowHandle handle, const std::string& title)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    window->title = title;
    TheCore().backend->TitleNative(*window);
    return true;
}

std::string GetWindowTitle(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window ? window->title : std::string();
}

std::string GetWindowTitleAt(Point screen)
{
    auto lock = Lock();
    if (auto foreign = TheCore().backend->ForeignTitleAt(screen))
        return *foreign;
    WindowRecord* window = WindowAtLocked(screen);
    return window ? window->title : std::string();
}

// Focus.

WindowHandle SetFocus(WindowHandle handle)
{
    Sends sends;
    WindowHandle previous = nullptr;
    {
        auto lock = Lock();
        Core& core = TheCore();
        previous = HandleOf(core.focus);
        WindowRecord* window = FindLocked(handle);
        if (handle && !window)
            return nullptr;
        ChangeFocusLocked(window ? window->id : 0, sends, true);
    }
    RunSends(sends);
    return previous;
}

WindowHandle GetFocus()
{
    auto lock = Lock();
    return HandleOf(TheCore().focus);
}

WindowHandle GetForegroundWindow()
{
    auto lock = Lock();
    Core& core = TheCore();
    return core.backend->ForegroundIsOurs() ? HandleOf(core.focus) : nullptr;
}

bool SetForegroundWindow(WindowHandle handle)
{
    if (!IsWindow(handle))
        return false;
    SetFocus(handle);
    return true;
}

bool SetWindowShape(WindowHandle handle, const uint8_t* alpha, int32_t width, int32_t height, int32_t stride)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window || (alpha && stride < width))
        return false;
    window->shape.clear();
    window->shapeWidth = window->shapeHeight = 0;
    if (alpha && width > 0 && height > 0) {
        window->shapeWidth = width;
        window->shapeHeight = height;
        window->shape.resize(size_t(width) * size_t(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                window->shape[size_t(y) * size_t(width) + size_t(x)]
                    = alpha[size_t(y) * size_t(stride) + size_t(x)] >= 100;
    }
    TheCore().backend->ShapeNative(*window);
    return true;
}

// Painting.

bool InvalidateRect(WindowHandle handle, const Rect* rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    InvalidateLocked(*window, rect);
    if (window->queue->waiting)
        window->queue->Wake();
    return true;
}

bool ValidateRect(WindowHandle handle, const Rect* rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    window->update = rect ? Subtract(window->update, *rect) : Rect {};
    return true;
}

bool GetUpdateRect(WindowHandle handle, Rect& rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    rect = window ? window->update : Rect {};
    return !rect.IsEmpty();
}

bool UpdateWindow(WindowHandle handle)
{
    {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return false;
        if (window->update.IsEmpty() || !window->visible || window->iconic)
            return true;
        window->paintRect = window->update;
        window->paintSerial = window->invalidSerial;
    }
    SendMessage(handle, WM_PAINT, 0, 0);
    return true;
}

Rect BeginPaint(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return {};
    const Rect rect = window->update;
    window->update = {};
    return rect;
}

void EndPaint(WindowHandle) {}

bool Present(WindowHandle handle, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
             const Rect& rect)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window || !pixels || stride < width * 4)
        return false;
    const Rect part = Intersect(Intersect(rect, ClientRect(*window)), Rect {0, 0, width, height});
    if (!part.IsEmpty())
        TheCore().backend->Present(*window, pixels, stride, part);
    return true;
}

bool GetX11Handles(WindowHandle handle, void*& display, unsigned long& id)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    return window && TheCore().backend->X11Handles(*window, display, id);
}

// Messages.

bool PostMessage(WindowHandle handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    auto lock = Lock();
    if (!handle) {
        PostLocked(ThisQueueLocked(), MakeMessage(nullptr, message, wParam, lParam));
        return true;
    }
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    PostToWindowLocked(*window, message, wParam, lParam);
    return true;
}

void PostQuitMessage(int32_t exitCode)
{
    auto lock = Lock();
    Queue& queue = ThisQueueLocked();
    queue.quit = true;
    queue.quitCode = exitCode;
}

bool PeekMessage(Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                 uint32_t remove)
{
    PumpNative();
    auto lock = Lock();
    return TakeLocked(ThisQueueLocked(), message, window, filterMin, filterMax, remove & PM_REMOVE);
}

bool GetMessage(Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax)
{
    Core& core = TheCore();
    for (;;) {
        PumpNative();
        auto lock = Lock();
        Queue& queue = ThisQueueLocked();
        if (TakeLocked(queue, message, window, filterMin, filterMax, true))
            return message.message != WM_QUIT;
        const std::optional<uint64_t> deadline = EarliestTimerLocked(queue, window, filterMin, filterMax);
        queue.waiting = true;
        lock.unlock();
        core.backend->Wait(queue.wakeDescriptor, deadline);
        lock.lock();
        queue.waiting = false;
        queue.DrainWake();
    }
}

bool TranslateMessage(const Message& message)
{
    if ((message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) || message.text.empty())
        return false;
    const uint32_t character = message.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    auto lock = Lock();
    WindowRecord* window = FindLocked(message.window);
    if (!window)
        return false;
    // The characters come before anything queued after their key press.
    std::deque<Message>& posted = window->queue->posted;
    auto at = posted.begin();
    for (char16_t unit : message.text)
        at = std::next(
            posted.insert(at, MakeMessage(window->handle, character, WPARAM(unit), message.lParam)));
    return true;
}

LRESULT DispatchMessage(const Message& message)
{
    if (message.message == WM_TIMER && message.lParam) {
        TimerProc procedure = nullptr;
        {
            // Only a timer that still exists calls back.
            auto lock = Lock();
            for (const Timer& timer : TheCore().timers)
                if (timer.window == message.window && timer.id == message.wParam
                    && reinterpret_cast<LPARAM>(timer.procedure) == message.lParam)
                    procedure = timer.procedure;
        }
        if (procedure)
            procedure(message.window, WM_TIMER, message.wParam, message.time);
        return 0;
    }
    if (!message.window)
        return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

LRESULT SendMessage(WindowHandle handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // The last window this thread sent to, valid while no window was erased:
    // only the owning thread erases a window, so a remembered own window stays.
    thread_local WindowHandle lastWindow = nullptr;
    thread_local WindowProc lastProcedure = nullptr;
    thread_local uint64_t lastErasures = 0;
    Core& core = TheCore();
    WindowProc procedure = nullptr;
    if (handle && handle == lastWindow && lastErasures == core.erasures.load(std::memory_order_acquire)) {
        procedure = lastProcedure;
    } else {
        auto lock = Lock();
        const auto found = core.windows.find(IdOf(handle));
        if (found == core.windows.end())
            return 0;
        procedure = found->second->procedure;
        if (found->second->queue == &ThisQueueLocked()) {
            lastWindow = handle;
            lastProcedure = procedure;
            lastErasures = core.erasures.load(std::memory_order_relaxed);
        }
    }
    return procedure(handle, message, wParam, lParam);
}

LRESULT DefWindowProc(WindowHandle handle, uint32_t message, WPARAM wParam, LPARAM)
{
    if (message == WM_PAINT) {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        if (window && window->paintSerial == window->invalidSerial)
            window->update = Subtract(window->update, window->paintRect);
    } else if (message == WM_SYSKEYDOWN && wParam == WPARAM(VK_F4)) {
        SendMessage(handle, WM_CLOSE, 0, 0);
    }
    return 0;
}

// Timers.

uintptr_t SetTimer(WindowHandle handle, uintptr_t id, uint32_t interval, TimerProc procedure)
{
    auto lock = Lock();
    Core& core = TheCore();
    Queue* queue = nullptr;
    if (handle) {
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return 0;
        queue = window->queue;
    } else {
        queue = &ThisQueueLocked();
    }
    if (id == 0)
        return 0;
    interval = std::max(interval, MinimumTimerInterval);
    const uint64_t due = MonotonicMilliseconds() + interval;
    for (Timer& timer : core.timers)
        if (timer.window == handle && timer.id == id) {
            timer.interval = interval;
            timer.due = due;
            timer.procedure = procedure;
            return id;
        }
    core.timers.push_back({handle, id, interval, due, procedure, queue, core.nextTimerOrder++});
    if (queue->waiting)
        queue->Wake();
    return id;
}

bool KillTimer(WindowHandle handle, uintptr_t id)
{
    auto lock = Lock();
    return std::erase_if(TheCore().timers,
                         [&](const Timer& timer) { return timer.window == handle && timer.id == id; })
        > 0;
}

// Screen and monitors.

MonitorInfo GetPrimaryMonitor()
{
    auto lock = Lock();
    const std::vector<MonitorInfo> monitors = TheCore().backend->Monitors();
    for (const MonitorInfo& monitor : monitors)
        if (monitor.primary)
            return monitor;
    return monitors.empty() ? MonitorInfo {} : monitors.front();
}

MonitorInfo GetMonitorNearest(Point screen)
{
    auto lock = Lock();
    const std::vector<MonitorInfo> monitors = TheCore().backend->Monitors();
    const MonitorInfo* nearest = nullptr;
    int64_t best = INT64_MAX;
    for (const MonitorInfo& monitor : monitors) {
        const Rect& r = monitor.monitor;
        const int64_t dx = screen.x < r.left ? r.left - screen.x
            : screen.x >= r.right            ? screen.x - r.right + 1
                                             : 0;
        const int64_t dy = screen.y < r.top ? r.top - screen.y
            : screen.y >= r.bottom          ? screen.y - r.bottom + 1
                                            : 0;
        const int64_t distance = dx * dx + dy * dy;
        if (distance < best)
            best = distance, nearest = &monitor;
    }
    return nearest ? *nearest : MonitorInfo {};
}

Rect GetScreenRect()
{
    auto lock = Lock();
    Rect all;
    for (const MonitorInfo& monitor : TheCore().backend->Monitors())
        all = Union(all, monitor.monitor);
    return all;
}

} // namespace platform::window
