#pragma once

// The window core's state, shared by the files of the core: window records,
// the per-thread queues, timers and the input state, all behind one lock.
// Functions named ...Locked expect the lock to be held.

#include "platform/window/WindowBackend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>

namespace platform::window::core {

struct Queue;

// Work handed to the thread of another queue (a sent message, a back-end call
// that must run on the GUI thread); the caller waits until it is done.
struct CrossCall {
    std::function<void()> run; // runs on the receiving thread, without the lock
    Queue* caller = nullptr;
    bool done = false;
};

struct Queue {
    Queue() : wakeDescriptor(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Queue()
    {
        if (wakeDescriptor >= 0)
            close(wakeDescriptor);
    }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    void Wake() const
    {
        const uint64_t one = 1;
        if (wakeDescriptor >= 0)
            (void)!write(wakeDescriptor, &one, sizeof one);
    }
    void DrainWake() const
    {
        uint64_t count = 0;
        if (wakeDescriptor >= 0)
            (void)!read(wakeDescriptor, &count, sizeof count);
    }

    std::deque<Message> posted;
    std::deque<CrossCall*> calls; // handed over by other threads, answered before anything posted
    bool quit = false;
    int32_t quitCode = 0;
    bool waiting = false; // the owner blocks in Wait: a post must wake it
    int wakeDescriptor;
};

struct WindowClass {
    uint32_t style = 0;
    WindowProc procedure = nullptr;
};

struct WindowRecord : NativeWindow {
    uint64_t id = 0;
    Queue* queue = nullptr;
    uint32_t classStyle = 0;
    WindowProc procedure = nullptr;
    uintptr_t userData = 0;
    bool shownBefore = false;
    bool destroyStarted = false; // WM_DESTROY is under way: a nested DestroyWindow does nothing
    bool destroying = false;
    bool trackLeave = false;
    Rect update; // empty = nothing to paint
    // Bumped by every invalidation; a WM_PAINT remembers the value it was made at.
    uint64_t invalidSerial = 0;
    uint64_t paintSerial = ~uint64_t(0);
    Rect paintRect;
};

struct Timer {
    WindowHandle window = nullptr;
    uintptr_t id = 0;
    uint32_t interval = 0;
    uint64_t due = 0;
    TimerProc procedure = nullptr;
    Queue* queue = nullptr;
    uint64_t order = 0; // setting order breaks ties of equal due times
};

struct PendingSend {
    WindowHandle window;
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};
using Sends = std::vector<PendingSend>;

// A second press of the same button on the same window within this time and
// distance (screen pixels either way) is a double click.
constexpr uint32_t DoubleClickMilliseconds = 500;
constexpr int32_t DoubleClickDistance = 2;
// Timers shorter than this run at this interval, so a zero interval cannot spin.
constexpr uint32_t MinimumTimerInterval = 10;
// The largest width or height of a window (what an X window and the words of WM_SIZE can carry).
constexpr int32_t MaximumWindowExtent = 32767;

struct Core {
    std::mutex mutex;
    std::unique_ptr<Backend> backend;
    std::atomic<Backend*> running {nullptr}; // the back-end, readable without the lock
    std::atomic<uint64_t> erasures {0}; // windows erased so far, shutdowns included
    BackendKind kind = BackendKind::Headless;

    std::map<std::string, WindowClass> classes;
    std::map<uint64_t, std::unique_ptr<WindowRecord>> windows; // by id: creation order
    std::vector<uint64_t> zOrder; // bottom first
    std::vector<Timer> timers;
    std::vector<std::unique_ptr<Queue>> queues; // one per thread that used the layer
    std::atomic<Queue*> gui {nullptr}; // the queue of the thread that started the back-end
    std::string startError; // why the back-end could not start; empty when it did or was not tried
    uint64_t nextId = 1;
    uint64_t nextTimerOrder = 0;

    Point cursor;
    KeyState keys;
    uint64_t focus = 0;
    uint64_t capture = 0;
    struct {
        uint64_t window = 0;
        int button = 0;
        uint32_t time = 0;
        Point at;
        bool valid = false;
    } lastPress;

    std::map<uint64_t, std::unique_ptr<NativeCursor>> cursors;
    uint64_t currentCursor = 0;
    std::map<uint64_t, std::vector<std::string>> drops;
    std::map<std::string, uint32_t> formats;
    uint32_t nextFormat = 0xC000;
    // Bumped by Shutdown, so that threads drop the queue they remember.
    uint64_t generation = 1;
};

Core& TheCore();
// Takes the core's lock. The process's main thread starts the configured
// back-end on its first use, as if it had called Initialize; no other thread does.
std::unique_lock<std::mutex> Lock();
// The back-end for a call on this thread: the running one where this thread may
// use it, else one that refuses everything with the reason.
Backend& NativeLocked();
// Runs back-end work where the back-end allows it: at once on the GUI thread
// (or for a back-end any thread may use), else on the GUI thread while this
// thread waits with the lock released.
void CallNativeLocked(const std::function<void(Backend&)>& call);
template <class Call>
auto WithNativeLocked(Call&& call)
{
    using Result = decltype(call(std::declval<Backend&>()));
    if constexpr (std::is_void_v<Result>) {
        CallNativeLocked(call);
    } else {
        std::optional<Result> result;
        CallNativeLocked([&](Backend& backend) { result.emplace(call(backend)); });
        return std::move(*result);
    }
}
// Hands the call to the queue's thread and waits, answering calls made to this
// thread meanwhile; the lock is released while waiting. A call whose thread
// ends unanswered is dropped.
void CallOnLocked(Queue& queue, CrossCall& call);
// Runs the calls other threads handed to this thread's queue (releasing the lock for each).
void AnswerCallsLocked(Queue& queue);

inline WindowHandle HandleOf(uint64_t id) { return reinterpret_cast<WindowHandle>(uintptr_t(id)); }
inline uint64_t IdOf(WindowHandle window) { return uint64_t(reinterpret_cast<uintptr_t>(window)); }

WindowRecord* FindLocked(WindowHandle window);
// This thread's queue, made on first use and removed with its windows and
// timers when the thread ends.
Queue& ThisQueueLocked();
uint32_t Now32();
Message MakeMessage(WindowHandle window, uint32_t id, WPARAM wParam, LPARAM lParam);
// The key state of the input message that this thread's window procedure is
// handling; null while it handles anything else.
const KeyState*& HandledKeys();
void PostLocked(Queue& queue, Message message);
void PostToWindowLocked(WindowRecord& window, uint32_t id, WPARAM wParam, LPARAM lParam);
// Sends the collected messages in order, after the lock was released.
void RunSends(const Sends& sends);
void InvalidateLocked(WindowRecord& window, const Rect* rect);
// Applies a new outer rectangle and collects WM_MOVE, then WM_SIZE, for what changed.
void PlaceLocked(WindowRecord& window, const Rect& rect, Sends& sends);
// Moves the keyboard focus (and activation) and collects the two notifications.
void ChangeFocusLocked(uint64_t to, Sends& sends, bool tellSystem);
// The topmost visible window of ours under a screen point.
WindowRecord* WindowAtLocked(Point screen);
// The capture window, else the window under the point.
WindowRecord* PointerTargetLocked(Point screen);
// A window that asked for a leave notification gets it once the pointer is no
// longer over it, except while it holds the capture.
void CheckLeaveLocked();
std::vector<NativeWindow*> AllNativeLocked();
// The button and modifier flags of mouse messages, from the key state.
WPARAM MouseKeyFlagsLocked();
// A screen point in the window's client coordinates, packed for a mouse message.
LPARAM ClientParam(const WindowRecord& window, Point screen);
// Native events become input before the queue is looked at.
void PumpNative();
void EraseWindowLocked(WindowRecord& window);
bool TakeLocked(Queue& queue, Message& out, WindowHandle filter, uint32_t low, uint32_t high, bool remove);
std::optional<uint64_t> EarliestTimerLocked(const Queue& queue, WindowHandle filter, uint32_t low,
                                            uint32_t high);

// Rectangles (exclusive at right and bottom), reckoned in 64 bits and clamped
// to the int range, with width and height at most MaximumWindowExtent.
Rect MakeWindowRect(int64_t x, int64_t y, int64_t width, int64_t height);
int32_t ClampToInt(int64_t value);
Rect ClientRect(const WindowRecord& window);
Rect Intersect(const Rect& a, const Rect& b);
Rect Union(const Rect& a, const Rect& b);
// What is left of the update rectangle after the given part is painted.
Rect Subtract(const Rect& update, const Rect& painted);

} // namespace platform::window::core
