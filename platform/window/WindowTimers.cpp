// Timers: set, restarted, killed; WM_TIMER is made from them when due.
#include "platform/Clock.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>

namespace platform::window {

namespace core {

// When the next timer that the filter lets through is due; none when no such timer runs.
std::optional<uint64_t> EarliestTimerLocked(const Queue& queue, WindowHandle filter, uint32_t low,
                                            uint32_t high)
{
    // Stays empty when the message range rules out WM_TIMER or when no timer of this queue
    // matches, so the caller gets no deadline.
    std::optional<uint64_t> earliest;
    // A range of 0 to 0 lets every message through; otherwise WM_TIMER (0x113) must lie inside it,
    // so a range of WM_KEYDOWN to WM_KEYUP yields no deadline.
    if (!(low == 0 && high == 0) && (WM_TIMER < low || WM_TIMER > high))
        return earliest;
    // Only timers of this queue count, and with a filter only that window's; the smallest due time
    // wins.
    for (const Timer& timer : TheCore().timers)
        if (timer.queue == &queue && (!filter || timer.window == filter)
            && (!earliest || timer.due < *earliest))
            earliest = timer.due;
    return earliest;
}

} // namespace core

using namespace core;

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
    // A zero id is refused only after the window is found, so an unknown window also yields 0.
    if (id == 0)
        return 0;
    interval = std::max(interval, MinimumTimerInterval);
    const uint64_t due = MonotonicMilliseconds() + interval;
    // A timer is matched by window and id alone: setting it again re-arms it with a new interval
    // and procedure but keeps its first queue.
    for (Timer& timer : core.timers)
        if (timer.window == handle && timer.id == id) {
            timer.interval = interval;
            timer.due = due;
            timer.procedure = procedure;
            return id;
        }
    core.timers.push_back({handle, id, interval, due, procedure, queue, core.nextTimerOrder++});
    // A waiting queue is woken so it can shorten its wait to the new timer's due time.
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

} // namespace platform::window
