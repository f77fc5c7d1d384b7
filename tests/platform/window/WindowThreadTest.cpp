// Threads and the window layer: queues that end with their thread, sends to
// another thread's window, the start of the back-end, and WM_DESTROY once.
#include "platform/Clock.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/Watchdog.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <thread>

namespace test {

namespace {

using WindowThreads = HeadlessWindows;

// A thread with one window that answers messages until it gets WM_QUIT.
class WindowThread {
public:
    // The thread registers the class, creates its window, records its id and only then sets
    // ready_. The constructor spins until that happens, so Window() and Id() are valid once it
    // returns.
    explicit WindowThread(pw::WindowProc procedure)
        : thread_([this, procedure] {
              pw::RegisterWindowClass("ThreadWindow", 0, procedure);
              window_ = pw::CreateWindow("ThreadWindow", "", 0, pw::WS_POPUP, 0, 0, 10, 10);
              id_ = std::this_thread::get_id();
              ready_ = true;
              pw::Message message;
              while (pw::GetMessage(message, nullptr, 0, 0))
                  pw::DispatchMessage(message);
              pw::DestroyWindow(window_);
          })
    {
        while (!ready_)
            std::this_thread::yield();
    }
    ~WindowThread()
    {
        // WM_USER + 99 makes AnswerOnOwner post WM_QUIT, which ends the thread's GetMessage loop;
        // the thread then destroys its window itself before join returns.
        pw::PostMessage(window_, pw::WM_USER + 99, 0, 0);
        thread_.join();
    }
    pw::WindowHandle Window() const { return window_; }
    std::thread::id Id() const { return id_; }

private:
    pw::WindowHandle window_ = nullptr;
    std::thread::id id_;
    std::atomic<bool> ready_ {false};
    // thread_ is declared last, so window_, id_ and ready_ are already initialised when the lambda
    // starts to run.
    std::thread thread_;
};

// This is atomic because the window's thread writes it while the test thread reads it.
std::atomic<std::thread::id> procedureThread;

pw::LRESULT AnswerOnOwner(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    if (message == pw::WM_USER + 99) {
        pw::PostQuitMessage(0);
        return 0;
    }
    if (message == pw::WM_USER) {
        procedureThread = std::this_thread::get_id();
        // The answer is twice wParam, so a send of 21 returns 42.
        return pw::LRESULT(wParam * 2);
    }
    // Sends on to the peer window (in the user data) while the sender still waits for this answer.
    if (message == pw::WM_USER + 1)
        return pw::SendMessage(reinterpret_cast<pw::WindowHandle>(pw::GetUserData(window)), pw::WM_USER,
                               wParam, 0)
            + 1;
    return pw::DefWindowProc(window, message, wParam, lParam);
}

int destroyMessages = 0;

pw::LRESULT DestroyAgain(pw::WindowHandle window, uint32_t message, pw::WPARAM, pw::LPARAM)
{
    if (message == pw::WM_DESTROY) {
        ++destroyMessages;
        // A DestroyWindow nested in WM_DESTROY must report success without sending a second
        // WM_DESTROY, which destroyMessages counts.
        EXPECT_TRUE(pw::DestroyWindow(window)) << "a nested destroy succeeds without sending";
        EXPECT_TRUE(pw::IsWindow(window)) << "the window lives until WM_DESTROY returns";
    }
    return 0;
}

} // namespace

TEST_F(WindowThreads, QueueOfAnEndedThreadIsNotInheritedByANewThread)
{
    Watchdog watchdog("ended threads' queues");
    // Thread ids are reused at once; none of the ended threads' messages may reach a new one.
    for (int round = 0; round < 20; ++round) {
        // This thread posts a thread message (null window) and a quit, then ends without reading
        // either of them.
        std::thread([] {
            pw::PostMessage(nullptr, pw::WM_USER, 1, 0);
            pw::PostQuitMessage(3);
        }).join();
        bool empty = false;
        // A fresh thread may get the ended thread's id; its queue must still be empty.
        std::thread([&] {
            pw::Message message;
            empty = !pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE);
        }).join();
        ASSERT_TRUE(empty) << "round " << round << ": a fresh thread found an ended thread's messages";
    }
}

TEST_F(WindowThreads, EndedThreadTakesItsWindowsAndTimersAlong)
{
    pw::WindowHandle window = nullptr;
    // The thread ends right after creating the window and its timer, so both belong to an ended
    // thread by the time of the checks.
    std::thread([&] {
        window = pw::CreateWindow("Recorder", "worker", 0, pw::WS_POPUP, 0, 0, 10, 10);
        pw::SetTimer(window, 1, 10, nullptr);
    }).join();
    EXPECT_FALSE(pw::IsWindow(window));
    EXPECT_FALSE(pw::KillTimer(window, 1)) << "the timer ended with its thread";
}

TEST_F(WindowThreads, SendToAnotherThreadsWindowRunsOnItsOwner)
{
    Watchdog watchdog("cross-thread send");
    WindowThread owner(&AnswerOnOwner);
    // This is reset so that an id left over from an earlier test cannot make the check pass.
    procedureThread = std::thread::id();
    EXPECT_EQ(pw::SendMessage(owner.Window(), pw::WM_USER, 21, 0), 42);
    EXPECT_EQ(procedureThread.load(), owner.Id()) << "the procedure ran on the window's thread";
}

TEST_F(WindowThreads, TwoThreadsSendingToEachOtherFinish)
{
    Watchdog watchdog("threads sending to each other");
    WindowThread first(&AnswerOnOwner);
    WindowThread second(&AnswerOnOwner);
    // Two senders reach the two windows at once and each procedure sends on to
    // the other window: each window's thread waits for the other, answering
    // the send made to its own window meanwhile.
    pw::SetUserData(first.Window(), reinterpret_cast<uintptr_t>(second.Window()));
    pw::SetUserData(second.Window(), reinterpret_cast<uintptr_t>(first.Window()));
    std::atomic<pw::LRESULT> fromFirst {0}, fromSecond {0};
    // Trace: a sends WM_USER + 1 with 5 to second, whose procedure sends WM_USER with 5 to first;
    // first answers 10, and second adds 1, giving 11. b's path gives 7 * 2 + 1 = 15.
    std::thread a([&] { fromFirst = pw::SendMessage(second.Window(), pw::WM_USER + 1, 5, 0); });
    std::thread b([&] { fromSecond = pw::SendMessage(first.Window(), pw::WM_USER + 1, 7, 0); });
    a.join();
    b.join();
    EXPECT_EQ(fromFirst.load(), 11);
    EXPECT_EQ(fromSecond.load(), 15);
}

TEST_F(WindowThreads, SendToAWindowWhoseThreadEndsReturnsZero)
{
    Watchdog watchdog("send to an ending thread");
    pw::WindowHandle window = nullptr;
    std::atomic<bool> created {false}, release {false};
    std::thread owner([&] {
        window = pw::CreateWindow("Recorder", "worker", 0, pw::WS_POPUP, 0, 0, 10, 10);
        created = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!created)
        std::this_thread::yield();
    // The sender blocks, because the owner thread only spins and never pumps its queue.
    std::thread sender([&] { EXPECT_EQ(pw::SendMessage(window, pw::WM_USER, 1, 0), 0); });
    // The owner never pumps; its end must free the waiting sender.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The 20 ms sleep lets the sender start waiting first; ending the owner thread must then end
    // that send with 0.
    release = true;
    owner.join();
    sender.join();
}

TEST_F(WindowThreads, DestroyWindowFromItsOwnDestroyMessageSendsItOnce)
{
    pw::RegisterWindowClass("DestroyAgain", 0, &DestroyAgain);
    destroyMessages = 0;
    // Creation goes through DestroyAgain, which returns 0 for every message, including creation
    // messages.
    pw::WindowHandle window = pw::CreateWindow("DestroyAgain", "", 0, pw::WS_POPUP, 0, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pw::DestroyWindow(window));
    EXPECT_EQ(destroyMessages, 1);
    EXPECT_FALSE(pw::IsWindow(window));
}

TEST_F(WindowThreads, OnlyTheMainThreadStartsTheBackendOnFirstUse)
{
    // Shutdown leaves no back-end, so the next use decides which thread starts it.
    pw::Shutdown();
    // The handle starts out non-null, so the check below sees the null that CreateWindow itself
    // returned.
    pw::WindowHandle early = reinterpret_cast<pw::WindowHandle>(1);
    bool posted = false;
    std::thread([&] {
        posted = pw::PostMessage(nullptr, pw::WM_USER, 0, 0);
        pw::RegisterWindowClass("Early", 0, &pw::DefWindowProc);
        early = pw::CreateWindow("Early", "", 0, pw::WS_POPUP, 0, 0, 10, 10);
    }).join();
    EXPECT_TRUE(posted) << "a thread's own queue needs no back-end";
    EXPECT_EQ(early, nullptr) << "a helper thread does not start the back-end";
    // The main thread's first use starts it, and helper threads may then use it.
    pw::RegisterWindowClass("Later", 0, &pw::DefWindowProc);
    pw::WindowHandle later = pw::CreateWindow("Later", "", 0, pw::WS_POPUP, 0, 0, 10, 10);
    EXPECT_NE(later, nullptr);
    // An empty start error text means the main thread's start succeeded.
    EXPECT_EQ(pw::GetStartErrorText(), "");
    pw::DestroyWindow(later);
}

TEST_F(WindowThreads, X11WithADisplayThatCannotOpenIsAnErrorNotHeadless)
{
    pw::Shutdown();
    EnvironmentScope display("DISPLAY", ":77");
    // With DISPLAY set to a display that the test expects cannot open, asking for X11 must fail
    // and must not fall back to headless.
    EXPECT_FALSE(pw::Initialize(pw::BackendKind::X11));
    EXPECT_EQ(pw::GetStartErrorText(), "Cannot open the X display \":77\".");

    // Chosen by the environment on first use: the same error, and no windows.
    pw::Shutdown();
    EnvironmentScope chosen("TARNWICK_WINDOW_SYSTEM", "x11");
    // Stderr is captured because the start on first use is expected to print the same error text
    // there.
    testing::internal::CaptureStderr();
    pw::RegisterWindowClass("Lost", 0, &pw::DefWindowProc);
    EXPECT_EQ(pw::CreateWindow("Lost", "", 0, pw::WS_POPUP, 0, 0, 10, 10), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("Cannot open the X display \":77\"."));
    EXPECT_EQ(pw::GetStartErrorText(), "Cannot open the X display \":77\".");
    pw::Shutdown();
}

TEST_F(WindowThreads, HeadlessOutsideTestsKeepsTheRealClock)
{
    pw::Shutdown();
    // The virtual clock is switched off only for this start and switched back on before the
    // checks, so a failed check does not leave later tests on the real clock.
    pw::headless::UseVirtualClock(false);
    ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The timespec is converted to milliseconds: seconds times 1000 plus nanoseconds divided by
    // 1e6.
    const uint64_t real = uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
    const uint64_t read = platform::MonotonicMilliseconds();
    pw::headless::UseVirtualClock(true);
    // In unsigned arithmetic, read - real + 1000 <= 2000 holds only when read lies within 1000 ms
    // of real; a read more than 1000 ms below real wraps around and fails.
    EXPECT_LE(read - real + 1000, 2000u) << "the monotonic clock is the system's";
    EXPECT_GE(platform::UniversalTime().year, 2024) << "the wall clock is not the virtual 1970";
}

// Geometry at the edges of the int range: computed without overflow, clamped.
TEST_F(WindowThreads, GeometryAtTheEdgesOfTheIntRangeIsClamped)
{
    struct Case {
        int32_t x, y, width, height;
        pw::Rect expected;
    };
    // Worked cases: INT32_MAX - 10 plus 100 would overflow, so right and bottom clamp to
    // INT32_MAX; a width of INT32_MAX clamps to 32767; the ordinary case gives -5 + 20 = 15 and 7
    // + 30 = 37.
    const Case cases[] = {
        {INT32_MAX - 10, INT32_MAX - 10, 100, 100, {INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX}},
        {INT32_MIN, INT32_MIN, 100, 100, {INT32_MIN, INT32_MIN, INT32_MIN + 100, INT32_MIN + 100}},
        {0, 0, INT32_MAX, INT32_MAX, {0, 0, 32767, 32767}},
        {-5, 7, 20, 30, {-5, 7, 15, 37}},
    };
    pw::WindowHandle window = MakeWindow("edge", {0, 0, 10, 10});
    for (const Case& c : cases) {
        pw::WindowHandle made
            = pw::CreateWindow("Recorder", "", 0, pw::WS_POPUP, c.x, c.y, c.width, c.height);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(pw::GetWindowRect(made), c.expected) << "created at " << c.x << ", " << c.y;
        pw::DestroyWindow(made);
        // The same rectangles go through SetWindowPos, so both placing a window and creating one
        // must clamp alike.
        EXPECT_TRUE(pw::SetWindowPos(window, c.x, c.y, c.width, c.height, 0));
        EXPECT_EQ(pw::GetWindowRect(window), c.expected) << "placed at " << c.x << ", " << c.y;
    }
    // The window now ends at x = 15: a move to the far right keeps its size within the range.
    EXPECT_TRUE(pw::SetWindowPos(window, INT32_MAX, 0, 0, 0, pw::SWP_NOSIZE));
    EXPECT_EQ(pw::GetWindowRect(window).right, INT32_MAX);
    const pw::Point far = pw::ClientToScreen(window, {INT32_MAX, INT32_MAX});
    EXPECT_EQ(far.x, INT32_MAX);
    EXPECT_EQ(pw::ScreenToClient(window, {INT32_MIN, 0}).x, INT32_MIN);
    uint32_t pixel = 0;
    // A width of INT32_MAX pixels needs far more than 4 bytes per row, so the call must refuse the
    // stride rather than overflow the size.
    EXPECT_FALSE(pw::Present(window, &pixel, INT32_MAX, 1, 4, {0, 0, 1, 1})) << "the stride is too small";
    const pw::Rect whole {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // The true width, INT32_MAX - INT32_MIN, does not fit in int32_t, so Width is expected to
    // clamp it to INT32_MAX.
    EXPECT_EQ(whole.Width(), INT32_MAX);
    EXPECT_TRUE(pw::InvalidateRect(window, &whole));
    // The result is not checked; the call only has to return for a point at the corner of the
    // range.
    pw::GetMonitorNearest({INT32_MIN, INT32_MAX});
}

} // namespace test
