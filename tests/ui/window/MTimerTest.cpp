/*
 * Tests of MTimer on the headless back-end and its virtual clock. SetUp starts a fresh window
 * system for each test, and RunUntil pumps the GUI thread until a stopper timer fires at a given
 * clock value, with idle waits making the clock jump, so firing times come out as exact numbers.
 * All timers share one hidden window that exists only while at least one timer exists.
 */
#include "ui/window/MTimer.h"

#include "foundation/core/MException.h"
#include "foundation/system/MStopwatch.h"
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ExceptionMessage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace pw = platform::window;
using testing::ElementsAre;

namespace {

class MTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless)); }
    void TearDown() override { pw::Shutdown(); }

    // Counts every window of the back-end; outside RunUntil, only the timers' shared window exists
    // in these tests.
    static size_t WindowCount() { return pw::input::WindowsInOrder().size(); }

    // Runs the GUI thread's loop until the clock reaches the time (idle waits jump it).
    static void RunUntil(uint64_t milliseconds)
    {
        platform::VirtualClock& clock = pw::headless::GetClock();
        const pw::WindowHandle stopper = pw::CreateBackgroundWindow();
        // The stopper's delay is the time left to the target, so the target must not lie behind
        // the clock, or the unsigned subtraction wraps.
        pw::SetTimer(stopper, 1, uint32_t(milliseconds - clock.Milliseconds()), nullptr);
        pw::Message message;
        while (pw::GetMessage(message, nullptr, 0, 0)) {
            // Breaks on the stopper's own expiry without dispatching it. Every other message,
            // including the expiries of the timers under test, is dispatched.
            if (message.window == stopper && message.message == pw::WM_TIMER)
                break;
            pw::DispatchMessage(message);
        }
        pw::DestroyWindow(stopper);
    }
};

// Records the clock at each call back.
class RecordingTimer : public MObject, public MTimer {
public:
    void OnTimer() override { times.push_back(pw::headless::GetClock().Milliseconds()); }
    std::vector<uint64_t> times;
};

TEST_F(MTimerTest, RefusedTimerIsReportedAndStaysStopped)
{
    MTimer timer;
    // The window system ends under the timer, taking its window along.
    pw::Shutdown();
    ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    EXPECT_EQ(test::ExceptionMessage([&] { timer.Start(10); }), "Could not set the timer.");
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(MTimerTest, TimersShareOneHiddenWindowWhileAnyExists)
{
    auto first = std::make_unique<MTimer>();
    EXPECT_EQ(WindowCount(), 1u);
    auto second = std::make_unique<MTimer>();
    EXPECT_EQ(WindowCount(), 1u) << "the second timer shares the window";
    const pw::WindowHandle window = pw::input::WindowsInOrder().front();
    EXPECT_FALSE(pw::IsWindowVisible(window));
    // Hidden and one pixel in size.
    EXPECT_EQ(pw::GetWindowRect(window), (pw::Rect {0, 0, 1, 1}));
    first.reset();
    EXPECT_EQ(WindowCount(), 1u);
    second.reset();
    EXPECT_EQ(WindowCount(), 0u) << "the last timer takes the window along";
    MTimer third;
    ASSERT_EQ(WindowCount(), 1u);
    EXPECT_NE(pw::input::WindowsInOrder().front(), window) << "a new window";
}

TEST_F(MTimerTest, FiringTimesOnTheVirtualClock)
{
    struct Case {
        const char* name;
        void (*run)(RecordingTimer& timer);
        std::vector<uint64_t> expected;
    };
    // Expected times are absolute from zero. In "restart replaces the period", the first expiry is
    // at 25, the restart at 30 sets 40, and the next expiries follow at 70 and 110. In "stop",
    // expiries at 10 and 20 come before the stop at 25.
    const Case cases[] = {
        {"a period",
         [](RecordingTimer& t) {
             t.Start(25);
             RunUntil(80);
             EXPECT_EQ(MGetMilliseconds(), 80u) << "the millisecond clock follows the idle jumps";
         },
         {25, 50, 75}},
        {"restart replaces the period",
         [](RecordingTimer& t) {
             t.Start(25);
             RunUntil(30);
             t.Start(40);
             RunUntil(120);
         },
         {25, 70, 110}},
        {"stop",
         [](RecordingTimer& t) {
             t.Start(10);
             RunUntil(25);
             t.Stop();
             EXPECT_FALSE(t.IsRunning());
             t.Stop(); // stopping a stopped timer does nothing
             RunUntil(100);
         },
         {10, 20}},
        {"stopped timers never start by themselves", [](RecordingTimer&) { RunUntil(100); }, {}},
    };
    for (const Case& c : cases) {
        // Reset for each case so the expected times count from zero.
        pw::headless::GetClock().SetMilliseconds(0);
        RecordingTimer timer;
        c.run(timer);
        EXPECT_EQ(timer.times, c.expected) << c.name;
    }
}

TEST_F(MTimerTest, TimerDestroyedWhileDueNeverCallsBack)
{
    // Keeps the shared window alive after the timer is gone, so the expiry is still dispatched to
    // a live window.
    MTimer keepsTheWindow;
    auto timer = std::make_unique<RecordingTimer>();
    timer->Start(10);
    // Makes the 10 ms timer due, which queues its WM_TIMER.
    pw::headless::GetClock().Advance(10);
    pw::Message message;
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    ASSERT_EQ(message.message, pw::WM_TIMER) << "the expiry is on its way";
    timer.reset();
    pw::DispatchMessage(message); // would reach freed memory if it called back
    SUCCEED();
}

TEST_F(MTimerTest, DefaultOnTimerFiresTheEventWithTheOwningObject)
{
    struct Owner : MObject, MTimer {};
    struct Listener : MEventTarget {
        bool Heard(MOnNotifyParams* params)
        {
            senders.push_back(params->sender);
            return true;
        }
        std::vector<MObject*> senders;
    };
    Owner owner;
    MTimer bare;
    Listener listener;
    owner.TimerEvent.AddHandler(&listener, &Listener::Heard);
    bare.TimerEvent.AddHandler(&listener, &Listener::Heard);
    owner.Start(10);
    bare.Start(15);
    RunUntil(16);
    // The owner fires at 10 ms and the bare timer at 15 ms, so the order is fixed. An Owner sends
    // itself as an MObject, while a bare MTimer sends nullptr.
    EXPECT_THAT(listener.senders, ElementsAre(static_cast<MObject*>(&owner), nullptr));
}

TEST_F(MTimerTest, DerivedTimerDeletedThroughTheBaseIsDestroyedWhole)
{
    struct Holder : MTimer {
        std::vector<int> data = std::vector<int>(100); // leaks unless the whole object is destroyed
    };
    // Deleted through an MTimer pointer; the window count of zero shows the timer's shared window
    // is released as well.
    std::unique_ptr<MTimer> timer = std::make_unique<Holder>();
    timer->Start(10);
    timer.reset();
    EXPECT_EQ(WindowCount(), 0u);
}

} // namespace
