// Messages: posting, taking them from the queue in order, dispatching and sending.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

#include <deque>
#include <optional>
#include <utility>

namespace platform::window {

namespace core {

const KeyState*& HandledKeys()
{
    // Points at the key state of the message being dispatched on this thread; DispatchMessage sets
    // and restores it, and it is null outside a dispatch or for messages without keys.
    thread_local const KeyState* keys = nullptr;
    return keys;
}

// Takes the next message for the calling thread's queue: posted and input
// messages in arrival order, then WM_QUIT, then WM_PAINT, then due timers.
bool TakeLocked(Queue& queue, Message& out, WindowHandle filter, uint32_t low, uint32_t high, bool remove)
{
    Core& core = TheCore();
    // A filter of 0, 0 takes everything; otherwise both bounds are inclusive, so low = high =
    // WM_TIMER takes only timers.
    const bool all = low == 0 && high == 0;
    const auto inRange = [&](uint32_t id) { return all || (low <= id && id <= high); };
    // A null filter matches every window, including thread messages posted with a null window.
    const auto forWindow = [&](WindowHandle window) { return !filter || window == filter; };

    // The first matching posted message wins even when non-matching ones precede it, so a filtered
    // take can pull messages out of arrival order.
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
            // Without removal a copy is returned and the queue is left as it was.
            out = *it;
        }
        return true;
    }
    // WM_QUIT waits until no posted message at all is left, even ones outside the filter; a peek
    // leaves the flag set so a later GetMessage still returns it.
    if (queue.quit && queue.posted.empty() && inRange(WM_QUIT)) {
        out = MakeMessage(nullptr, WM_QUIT, WPARAM(queue.quitCode), 0);
        if (remove)
            queue.quit = false;
        return true;
    }
    // WM_PAINT is never queued: it is made for the first dirty visible window found. The update
    // stays; paintRect and paintSerial record what this message covers, so DefWindowProc validates
    // exactly that part.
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
        // The earliest due timer wins, ties going to the lower order. With timers due at 1000 and
        // 1005 and now 1010, the first is taken and rescheduled to 1010 + interval, so missed
        // periods do not pile up.
        const uint64_t now = MonotonicMilliseconds();
        Timer* next = nullptr;
        for (Timer& timer : core.timers) {
            if (timer.queue != &queue || timer.due > now || !forWindow(timer.window))
                continue;
            if (!next || timer.due < next->due || (timer.due == next->due && timer.order < next->order))
                next = &timer;
        }
        if (next) {
            // lParam carries the timer's procedure so DispatchMessage can call it instead of the
            // window procedure.
            out = MakeMessage(next->window, WM_TIMER, next->id, reinterpret_cast<LPARAM>(next->procedure));
            if (remove)
                next->due = now + next->interval;
            return true;
        }
    }
    return false;
}
} // namespace core

using namespace core;

// Messages.

bool PostMessage(WindowHandle handle, uint32_t message, WPARAM wParam, LPARAM lParam)
{
    auto lock = Lock();
    // A null handle posts a thread message to the caller's own queue and always succeeds; an
    // unknown window fails.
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
    // A flag rather than a queued message: a second call only overwrites the code, and TakeLocked
    // reports it once the posted messages are gone.
    queue.quit = true;
    queue.quitCode = exitCode;
}

bool PeekMessage(Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                 uint32_t remove)
{
    PumpNative();
    auto lock = Lock();
    Queue& queue = ThisQueueLocked();
    AnswerCallsLocked(queue);
    // Only the PM_REMOVE bit of remove is tested.
    return TakeLocked(queue, message, window, filterMin, filterMax, remove & PM_REMOVE);
}

bool GetMessage(Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax)
{
    for (;;) {
        PumpNative();
        auto lock = Lock();
        Queue& queue = ThisQueueLocked();
        AnswerCallsLocked(queue);
        if (TakeLocked(queue, message, window, filterMin, filterMax, true))
            return message.message != WM_QUIT;
        // The wait is bounded by the earliest timer under the same filter, so a timer falling due
        // ends the wait.
        const std::optional<uint64_t> deadline = EarliestTimerLocked(queue, window, filterMin, filterMax);
        // Set while still locked so that another thread's InvalidateRect, which only calls Wake
        // when it sees this flag, cannot miss the sleeper; the wake descriptor is drained after
        // waking and the loop tries again.
        queue.waiting = true;
        Backend& native = NativeLocked();
        lock.unlock();
        native.Wait(queue.wakeDescriptor, deadline);
        lock.lock();
        queue.waiting = false;
        queue.DrainWake();
    }
}

bool TranslateMessage(const Message& message)
{
    // Only key-down messages carrying text produce characters; WM_KEYDOWN gives WM_CHAR and
    // WM_SYSKEYDOWN gives WM_SYSCHAR.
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
    for (char16_t unit : message.text) {
        Message typed = MakeMessage(window->handle, character, WPARAM(unit), message.lParam);
        typed.keys = message.keys;
        // Each insert goes after the previous one, so text "ab" queues 'a' then 'b' at the front;
        // a character outside the basic plane yields two messages, one per UTF-16 unit.
        at = std::next(posted.insert(at, std::move(typed)));
    }
    return true;
}

LRESULT DispatchMessage(const Message& message)
{
    // Nested dispatches (a modal loop inside a handler) restore the outer state.
    struct Handling {
        const KeyState* outer;
        explicit Handling(const Message& message)
            : outer(std::exchange(HandledKeys(), message.keys ? &*message.keys : nullptr))
        {
        }
        ~Handling() { HandledKeys() = outer; }
    } handling(message);
    // Timer messages with a procedure go to that procedure instead of the window procedure; timers
    // without one (lParam 0) fall through to SendMessage.
    if (message.message == WM_TIMER && message.lParam) {
        TimerProc procedure = nullptr;
        {
            // Only a timer that still exists calls back.
            auto lock = Lock();
            // The timer is matched by window, id and procedure; the call is made after the lock is
            // released so the callback may use these functions.
            for (const Timer& timer : TheCore().timers)
                if (timer.window == message.window && timer.id == message.wParam
                    && reinterpret_cast<LPARAM>(timer.procedure) == message.lParam)
                    procedure = timer.procedure;
        }
        if (procedure)
            procedure(message.window, WM_TIMER, message.wParam, message.time);
        return 0;
    }
    // A thread message without a timer procedure has no window procedure to go to and answers 0.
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
    // The cache is only filled after the own-thread check below, so the fast path never skips
    // routing to another thread.
    if (handle && handle == lastWindow && lastErasures == core.erasures.load(std::memory_order_acquire)) {
        procedure = lastProcedure;
    } else {
        auto lock = Lock();
        const auto found = core.windows.find(IdOf(handle));
        // An unknown handle answers 0, the same as a procedure returning 0.
        if (found == core.windows.end())
            return 0;
        procedure = found->second->procedure;
        if (found->second->queue != &ThisQueueLocked()) {
            // Another thread's window: its owner runs the procedure while this thread waits.
            LRESULT result = 0;
            CrossCall call;
            // The owning thread calls SendMessage with the same arguments; there the window is its
            // own, so it takes the direct path and writes result through the reference.
            call.run = [&] { result = SendMessage(handle, message, wParam, lParam); };
            CallOnLocked(*found->second->queue, call);
            return result;
        }
        lastWindow = handle;
        lastProcedure = procedure;
        lastErasures = core.erasures.load(std::memory_order_relaxed);
    }
    // The procedure runs without the lock held.
    return procedure(handle, message, wParam, lParam);
}

LRESULT DefWindowProc(WindowHandle handle, uint32_t message, WPARAM wParam, LPARAM)
{
    if (message == WM_PAINT) {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        // Validates only if nothing was invalidated since the WM_PAINT was made: with paintSerial
        // 4 and invalidSerial 5 the update stays and another WM_PAINT follows.
        if (window && window->paintSerial == window->invalidSerial)
            window->update = Subtract(window->update, window->paintRect);
    } else if (message == WM_SYSKEYDOWN && wParam == WPARAM(VK_F4)) {
        // Alt+F4 sends WM_CLOSE synchronously; what the window does with it is up to its
        // procedure.
        SendMessage(handle, WM_CLOSE, 0, 0);
    }
    return 0;
}

} // namespace platform::window
