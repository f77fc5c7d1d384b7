/*
 * Exercises the headless window message queue through the pw API: each test creates windows with
 * the fixture's MakeWindow, then drives posts, invalidations, timers and the shared virtual clock.
 * It drains the queue with PeekMessage or GetMessage and checks what DispatchMessage logged
 * through TakeLog. The first test fixes the retrieval priority: posted messages in arrival order
 * ahead of a pending quit, paints after posts, and timers after paints. Other tests cover update
 * rectangles, filtering by window and message range, posting from several threads, which thread
 * may destroy a window, and timer firing times. Tests that block in GetMessage hold a Watchdog.
 */
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/Watchdog.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <thread>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace test {

namespace {

class WindowQueue : public HeadlessWindows {};

TEST_F(WindowQueue, OrderOfPostedPaintQuitAndTimerMessages)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::WindowHandle b = MakeWindow("B", {200, 0, 300, 100});
    platform::VirtualClock& clock = pw::headless::GetClock();

    // Each case runs its setup, drains the whole queue, and compares the log with expected; cases
    // share the two windows and the clock.
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> expected; // dispatched in this order, then nothing
        bool quits; // WM_QUIT comes after the dispatched messages
    };
    const Case cases[] = {
        {"arrival order",
         [&] {
             pw::PostMessage(a, pw::WM_USER + 1, 0, 0);
             pw::PostMessage(b, pw::WM_USER + 2, 0, 0);
             pw::PostMessage(a, pw::WM_USER + 3, 0, 0);
         },
         {"A:USER+1", "B:USER+2", "A:USER+3"},
         false},
        {"quit waits for the posts",
         [&] {
             pw::PostQuitMessage(0);
             pw::PostMessage(b, pw::WM_USER + 1, 0, 0);
         },
         {"B:USER+1"},
         true},
        {"one merged paint per window after the posts",
         [&] {
             // Two disjoint rectangles on A must still yield a single A:PAINT, so invalidations
             // merge per window.
             const pw::Rect top {0, 0, 10, 10}, bottom {50, 50, 60, 60};
             pw::InvalidateRect(a, &top);
             pw::InvalidateRect(b, nullptr);
             pw::InvalidateRect(a, &bottom);
             pw::PostMessage(b, pw::WM_USER + 1, 0, 0);
         },
         {"B:USER+1", "A:PAINT", "B:PAINT"},
         false},
        {"timers last",
         [&] {
             pw::SetTimer(a, 7, 10, nullptr);
             // Advancing by exactly the 10 ms interval makes timer 7 due, so a WM_TIMER competes
             // with the paint and the post.
             clock.Advance(10);
             pw::InvalidateRect(b, nullptr);
             pw::PostMessage(a, pw::WM_USER + 1, 0, 0);
         },
         {"A:USER+1", "B:PAINT", "A:TIMER"},
         false},
        {"a posted paint is an ordinary message",
         [&] {
             // Posted with PostMessage, this WM_PAINT keeps its arrival place ahead of A's later
             // post instead of waiting behind posts like an invalidation paint.
             pw::PostMessage(b, pw::WM_PAINT, 0, 0);
             pw::PostMessage(a, pw::WM_USER + 1, 0, 0);
         },
         {"B:PAINT", "A:USER+1"},
         false},
    };
    for (const Case& c : cases) {
        c.setup();
        std::vector<std::string> dispatched;
        pw::Message message;
        bool quit = false;
        // A null window with the range 0,0 takes any message; WM_QUIT breaks the loop
        // undispatched, so it shows only in the quit flag.
        while (pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) {
            if (message.message == pw::WM_QUIT) {
                quit = true;
                break;
            }
            pw::DispatchMessage(message);
        }
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.expected)) << c.name;
        EXPECT_EQ(quit, c.quits) << c.name;
        // The timer from the timers case is periodic and the clock is shared, so it is killed
        // before the next case can see it fire.
        pw::KillTimer(a, 7);
    }
}

TEST_F(WindowQueue, PaintRectangleIsTheUnionAndBeginPaintValidatesIt)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    const pw::Rect first {5, 5, 10, 10}, second {20, 30, 40, 50}, outside {90, 90, 200, 200};
    pw::InvalidateRect(a, &first);
    pw::InvalidateRect(a, &second);
    pw::InvalidateRect(a, &outside);
    pw::Rect update;
    ASSERT_TRUE(pw::GetUpdateRect(a, update));
    // The union of the three rectangles is {5, 5, 200, 200}; clipping it to the 100 by 100 client
    // area gives {5, 5, 100, 100}.
    EXPECT_EQ(update, (pw::Rect {5, 5, 100, 100})) << "clipped to the client area";
    // BeginPaint returns the update rectangle and validates it, so afterwards GetUpdateRect is
    // false and no WM_PAINT is generated.
    EXPECT_EQ(pw::BeginPaint(a), update);
    EXPECT_FALSE(pw::GetUpdateRect(a, update));
    pw::Message message;
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) << "nothing left to paint";
}

// The default procedure validates only what the WM_PAINT was made for: a
// window invalidated again meanwhile is painted later.
TEST_F(WindowQueue, DefaultPaintKeepsAnInvalidationMadeDuringThePaint)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::SetUserData(a, 1); // WM_PAINT goes to the default procedure
    pw::InvalidateRect(a, nullptr);
    pw::Message message;
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    ASSERT_EQ(message.message, pw::WM_PAINT);
    pw::InvalidateRect(a, nullptr); // the failure path of a paint
    // The second invalidation happened after this WM_PAINT was retrieved, so the default paint
    // leaves it pending.
    pw::DispatchMessage(message);
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) << "painted later";
    EXPECT_EQ(message.message, pw::WM_PAINT);
    pw::DispatchMessage(message);
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) << "validated by the second paint";

    const pw::Rect strip {0, 0, 100, 10};
    pw::InvalidateRect(a, nullptr);
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    // Only the top ten rows are validated before dispatch; the default paint then validates the
    // full rectangle it was made for, leaving nothing.
    pw::ValidateRect(a, &strip);
    pw::DispatchMessage(message);
    pw::Rect update;
    EXPECT_FALSE(pw::GetUpdateRect(a, update)) << "the rectangle the paint was made for is validated";
}

TEST_F(WindowQueue, UpdateWindowSendsThePaintAtOnce)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::UpdateWindow(a);
    EXPECT_TRUE(TakeLog().empty()) << "nothing to paint";
    pw::InvalidateRect(a, nullptr);
    // The paint is sent directly, so it reaches the log without pumping the queue.
    pw::UpdateWindow(a);
    EXPECT_THAT(TakeLog(), ElementsAre("A:PAINT"));
    pw::ShowWindow(a, pw::SW_HIDE);
    pw::InvalidateRect(a, nullptr);
    pw::UpdateWindow(a);
    // Pumping confirms that no paint was queued for the hidden window either.
    PumpReady();
    EXPECT_TRUE(TakeLog().empty()) << "hidden windows are not painted";
}

TEST_F(WindowQueue, MessageFilterTakesOnlyTheRangeAndWindow)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::WindowHandle b = MakeWindow("B", {200, 0, 300, 100});
    pw::PostMessage(a, pw::WM_MOUSEMOVE, 0, 1);
    pw::PostMessage(a, pw::WM_USER, 0, 0);
    pw::PostMessage(b, pw::WM_MOUSEMOVE, 0, 2);
    pw::Message message;
    int removed = 0;
    // The range WM_MOUSEMOVE to WM_MOUSEMOVE takes the mouse moves of both windows and skips A's
    // WM_USER post.
    while (pw::PeekMessage(message, nullptr, pw::WM_MOUSEMOVE, pw::WM_MOUSEMOVE, pw::PM_REMOVE))
        ++removed;
    EXPECT_EQ(removed, 2);
    EXPECT_FALSE(pw::PeekMessage(message, b, 0, 0, pw::PM_REMOVE)) << "nothing left for B";
    // PM_NOREMOVE copies the message out and leaves it queued, as the next removal shows.
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_NOREMOVE));
    EXPECT_EQ(message.message, pw::WM_USER);
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) << "peek without removal kept it";
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
}

TEST_F(WindowQueue, PostsFromFourThreadsWakeABlockedWait)
{
    Watchdog watchdog("posts from four threads");
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    constexpr int perThread = 500;
    // The flag holds all four posters until every thread exists, so their posts interleave.
    std::atomic<bool> go {false};
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < perThread; ++i)
                pw::PostMessage(a, pw::WM_USER + 1 + uint32_t(t), pw::WPARAM(i), 0);
        });
    go = true;
    // Starting at -1 makes the first expected wParam from each thread 0.
    int last[4] = {-1, -1, -1, -1};
    bool inOrder = true;
    pw::Message message;
    for (int received = 0; received < 4 * perThread; ++received) {
        // When the queue runs empty while posters are still running, GetMessage blocks and must be
        // woken by a post from another thread; the watchdog bounds that wait.
        ASSERT_TRUE(pw::GetMessage(message, nullptr, 0, 0));
        const int t = int(message.message - pw::WM_USER - 1);
        ASSERT_TRUE(t >= 0 && t < 4);
        // Only per-thread order is checked; messages from different threads may interleave in any
        // way.
        inOrder = inOrder && int(message.wParam) == last[t] + 1;
        last[t] = int(message.wParam);
    }
    for (std::thread& poster : posters)
        poster.join();
    EXPECT_TRUE(inOrder) << "each thread's posts arrive in their order";
    // All 2000 posts were received and the threads joined, so nothing may remain.
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
}

TEST_F(WindowQueue, OnlyTheCreatingThreadDestroysAWindow)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    bool destroyed = true;
    // DestroyWindow called from a thread other than the creator returns false and leaves the
    // window alive.
    std::thread([&] { destroyed = pw::DestroyWindow(a); }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(pw::IsWindow(a));
    EXPECT_TRUE(pw::DestroyWindow(a));
}

TEST_F(WindowQueue, FilteredWaitSkipsTheTimersItCannotTake)
{
    test::Watchdog watchdog("filtered wait");
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::WindowHandle b = MakeWindow("B", {200, 0, 300, 100});
    pw::SetTimer(a, 1, 10, nullptr);
    pw::SetTimer(b, 2, 50, nullptr);
    pw::Message message;
    // A's timer falls due at 10, but this wait is filtered to B and cannot take it, so the virtual
    // clock moves on to B's timer at 50.
    ASSERT_TRUE(pw::GetMessage(message, b, 0, 0));
    EXPECT_EQ(message.window, b);
    EXPECT_EQ(message.message, pw::WM_TIMER);
    EXPECT_EQ(pw::headless::GetClock().Milliseconds(), 50u) << "the clock went straight to B's timer";
}

TEST_F(WindowQueue, GetMessageEndsWithQuitAndItsCode)
{
    pw::PostQuitMessage(3);
    pw::Message message;
    // GetMessage returns false for WM_QUIT but still fills message, carrying the exit code in
    // wParam.
    EXPECT_FALSE(pw::GetMessage(message, nullptr, 0, 0));
    EXPECT_EQ(message.message, pw::WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(WindowQueue, DestroyedWindowTakesItsMessagesAndTimersAlong)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::PostMessage(a, pw::WM_USER, 0, 0);
    pw::SetTimer(a, 1, 10, nullptr);
    // Destroying A logs DESTROY and discards its queued post and its timer.
    pw::DestroyWindow(a);
    EXPECT_THAT(TakeLog(), ElementsAre("A:DESTROY"));
    EXPECT_FALSE(pw::IsWindow(a));
    EXPECT_FALSE(pw::PostMessage(a, pw::WM_USER, 0, 0));
    // Advancing well past the 10 ms interval would make the timer due if it still existed.
    pw::headless::GetClock().Advance(100);
    pw::Message message;
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
}

// One timer callback: the timer id and the virtual clock time at which it ran.
struct Firing {
    uintptr_t id;
    uint64_t time;
    bool operator==(const Firing&) const = default;
};
// A TimerProc is a plain function pointer without context, so the callback reaches the current
// case through these globals, set before each case's loop.
std::vector<Firing>* fired = nullptr;
std::function<void(uintptr_t)>* onFire = nullptr;

void RecordFiring(pw::WindowHandle, uint32_t, uintptr_t id, uint32_t)
{
    // The window and the other two arguments are ignored; the firing is recorded before the
    // reaction, so the reaction sees a count that includes it.
    fired->push_back({id, pw::headless::GetClock().Milliseconds()});
    (*onFire)(id);
}

// Timers on the virtual clock: the times at which each timer called back.
TEST_F(WindowQueue, TimerFiringTimes)
{
    const pw::TimerProc procedure = &RecordFiring;
    struct Case {
        const char* name;
        uint64_t start;
        std::vector<std::pair<uintptr_t, uint32_t>> timers; // id, interval
        // The third argument is the number of firings so far, counting the current one.
        std::function<void(pw::WindowHandle, uintptr_t, size_t)> react; // after each firing
        size_t firings;
        std::vector<Firing> expected;
    };
    const Case cases[] = {
        {"a period", 0, {{1, 25}}, nullptr, 3, {{1, 25}, {1, 50}, {1, 75}}},
        {"the idle wait jumps the clock", 1000, {{1, 100}}, nullptr, 2, {{1, 1100}, {1, 1200}}},
        {"two timers interleave", 0, {{1, 30}, {2, 50}}, nullptr, 4, {{1, 30}, {2, 50}, {1, 60}, {1, 90}}},
        {"restart replaces the period",
         0,
         {{1, 25}},
         [](pw::WindowHandle w, uintptr_t id, size_t n) {
             // After the first firing at 25 the timer is set again with 40, so it next fires at 65
             // and 105.
             if (n == 1)
                 pw::SetTimer(w, id, 40, &RecordFiring);
         },
         3,
         {{1, 25}, {1, 65}, {1, 105}}},
        {"kill",
         0,
         {{1, 30}, {2, 50}},
         [](pw::WindowHandle w, uintptr_t id, size_t) {
             // Timer 2's first firing at 50 kills timer 1 before its second firing at 60, so only
             // timer 2 fires afterwards, at 100 and 150.
             if (id == 2)
                 pw::KillTimer(w, 1);
         },
         4,
         {{1, 30}, {2, 50}, {2, 100}, {2, 150}}},
        {"a zero interval runs at the minimum", 0, {{1, 0}}, nullptr, 2, {{1, 10}, {1, 20}}},
    };
    for (const Case& c : cases) {
        pw::WindowHandle window = MakeWindow("T", {0, 0, 10, 10});
        // Each case starts at its own time; starting at 1000 shows that an idle GetMessage jumps
        // the clock to 1100 rather than waiting.
        pw::headless::GetClock().SetMilliseconds(c.start);
        std::vector<Firing> times;
        std::function<void(uintptr_t)> react = [&](uintptr_t id) {
            if (c.react)
                c.react(window, id, times.size());
        };
        fired = &times;
        onFire = &react;
        for (auto [id, interval] : c.timers)
            pw::SetTimer(window, id, interval, procedure);
        pw::Message message;
        // The loop stops once the expected number of firings is reached; GetMessage would end it
        // only on a quit.
        while (times.size() < c.firings && pw::GetMessage(message, nullptr, 0, 0))
            pw::DispatchMessage(message);
        EXPECT_THAT(times, ElementsAreArray(c.expected)) << c.name;
        // Destroying the window removes its timers before the next case runs.
        pw::DestroyWindow(window);
    }
}

TEST_F(WindowQueue, KilledTimerNeverCallsBackEvenWhenAlreadyQueued)
{
    // The lambda must capture nothing to convert to a TimerProc, so the counter is static.
    static int calls = 0;
    pw::WindowHandle a = MakeWindow("A", {0, 0, 10, 10});
    pw::SetTimer(a, 5, 10, [](pw::WindowHandle, uint32_t, uintptr_t, uint32_t) { ++calls; });
    pw::headless::GetClock().Advance(10);
    pw::Message message;
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    ASSERT_EQ(message.message, pw::WM_TIMER);
    // The WM_TIMER has already been removed from the queue; killing the timer must still stop the
    // dispatch from calling the procedure.
    pw::KillTimer(a, 5);
    pw::DispatchMessage(message);
    EXPECT_EQ(calls, 0);
}

} // namespace

} // namespace test
