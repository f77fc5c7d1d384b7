/*
 * Tests of the message pump, the modal loop and the main loop of the MS Windows window system,
 * built on the native window test fixture. Each test posts messages into the queue, runs
 * ProcessPendingMessages, RunModalLoop or RunMessageLoop, and then checks either the count handled
 * or what the queue still holds. The nested-loop test reaches the fixture only through file-level
 * globals that DriverProc reads, so they must be set before the driver's first message is posted.
 */
#include "ui/window/MWindowSystemMSWindows.h"

#include "tests/ui/window/NativeWindowTestSupport.h"

#include <gmock/gmock.h>

namespace {

using namespace test;
using testing::ElementsAre;

// A private message number above WM_USER; DriverProc also uses Marker + 1, so both numbers must
// stay free of other user messages here.
constexpr uint32_t Marker = pw::WM_USER + 10;

class MMessageLoopsTest : public NativeWindowTest {
protected:
    // The window every test posts to, created afresh for each test.
    MMessageLoopsTest() : window(MakeWindow("w", MPoint(100, 100), MPoint())) {}

    // Posts count copies with zero parameters; they queue in posting order, which the pump counts
    // below rely on.
    void PostMany(uint32_t message, int count)
    {
        for (int i = 0; i < count; ++i)
            pw::PostMessage(Handle(window.get()), message, 0, 0);
    }

    std::unique_ptr<MControl> window;
};

TEST_F(MMessageLoopsTest, PumpStopsAfter1024MessagesAndAfterElevenPaintsOrTimersInARow)
{
    // 2000 markers: the first pump stops at its cap of 1024, and the second handles the remaining
    // 2000 - 1024 = 976.
    PostMany(Marker, 2000);
    EXPECT_EQ(system->ProcessPendingMessages(0), 1024);
    EXPECT_EQ(system->ProcessPendingMessages(0), 976);

    // Twelve timers in a row: the run stops after eleven, and the twelfth is left for the next
    // call.
    PostMany(pw::WM_TIMER, 12);
    EXPECT_EQ(system->ProcessPendingMessages(0), 11);
    EXPECT_EQ(system->ProcessPendingMessages(0), 1);

    // Drains the window's pending paint first; otherwise it would join the first ten paints, make
    // a run of eleven and stop the pump early.
    Pump(); // the window's own first paint
    PostMany(pw::WM_PAINT, 10);
    PostMany(Marker, 1); // any other message restarts the run (a move would ask for a leave notice)
    PostMany(pw::WM_PAINT, 10);
    // Runs of 10, 1 and 10: neither paint run reaches eleven, so one call handles all 21.
    EXPECT_EQ(system->ProcessPendingMessages(0), 21);
}

TEST_F(MMessageLoopsTest, EndingTwiceKeepsTheFirstResultAndPostsOneEndMessage)
{
    system->EndModalLoop(window.get(), 1);
    system->EndModalLoop(window.get(), 2);
    EXPECT_EQ(window->GetModalResult(), 1);
    int ends = 0;
    pw::Message message;
    // Removes every EndModalMessage for any window and counts them; the second EndModalLoop must
    // have posted nothing.
    while (pw::PeekMessage(message, nullptr, MWindowSystemMSWindows::EndModalMessage,
                           MWindowSystemMSWindows::EndModalMessage, pw::PM_REMOVE))
        ++ends;
    EXPECT_EQ(ends, 1);
}

TEST_F(MMessageLoopsTest, ModalLoopEndsOnItsOwnEndMessageOnly)
{
    auto other = MakeWindow("other", MPoint(50, 50), MPoint());
    // An end message addressed to another window, carrying that window in its parameter; it is
    // dispatched but must not end the loop on window.
    pw::PostMessage(Handle(other.get()), MWindowSystemMSWindows::EndModalMessage, 0,
                    reinterpret_cast<pw::LPARAM>(other.get()));
    pw::PostMessage(Handle(window.get()), Marker, 0, 0);
    pw::PostMessage(Handle(window.get()), MWindowSystemMSWindows::EndModalMessage, 0,
                    reinterpret_cast<pw::LPARAM>(window.get()));
    pw::PostMessage(Handle(window.get()), Marker, 0, 0);
    system->RunModalLoop(window.get());
    // The end message of this window was consumed; what follows it waits.
    pw::Message message;
    // Exactly one message is left, the marker posted after the end message.
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    EXPECT_EQ(message.message, Marker);
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
}

// A window of its own class whose messages drive nested loops.
std::vector<std::string> loopLog;
// DriverProc reads these globals because a window procedure has no other way to reach the fixture.
MWindowSystemMSWindows* loopSystem = nullptr;
MControl* modalWindow = nullptr;

// On Marker it posts a quit and enters a modal loop that the quit must end, then posts Marker + 1
// so the outer loop has to keep running. Marker + 1 logs and ends the outer loop with
// QuitMessageLoop.
pw::LRESULT DriverProc(pw::WindowHandle handle, uint32_t message, pw::WPARAM, pw::LPARAM)
{
    if (message == Marker) {
        // Posted before the modal loop starts, so the quit is waiting when that loop begins.
        pw::PostQuitMessage(0);
        loopSystem->RunModalLoop(modalWindow);
        loopLog.push_back("modal ended");
        pw::PostMessage(handle, Marker + 1, 0, 0);
    } else if (message == Marker + 1) {
        loopLog.push_back("outer goes on");
        loopSystem->QuitMessageLoop();
    }
    return 0;
}

TEST_F(MMessageLoopsTest, QuitEndsTheModalLoopAndNeverTheOuterLoop)
{
    loopLog.clear();
    loopSystem = system;
    modalWindow = window.get();
    ASSERT_TRUE(pw::RegisterWindowClass("LoopDriver", 0, &DriverProc));
    // A one-pixel window of the driver class whose procedure receives the marker.
    const pw::WindowHandle driver = pw::CreateWindow("LoopDriver", "", 0, 0, 0, 0, 1, 1);
    pw::PostMessage(driver, Marker, 0, 0);
    system->RunMessageLoop();
    // If the quit leaked into the outer loop, RunMessageLoop would end before Marker + 1 arrived
    // and the second entry would be missing.
    EXPECT_THAT(loopLog, ElementsAre("modal ended", "outer goes on"));
    pw::DestroyWindow(driver);
    pw::UnregisterWindowClass("LoopDriver");
}

TEST_F(MMessageLoopsTest, ClosingTheLastWindowWithoutAMainLoopLeavesNoQuitForTheNextModalLoop)
{
    window->Show();
    Pump();
    // Closing the only shown window while no main loop runs must not leave a quit in the queue.
    window->Close();
    EXPECT_FALSE(pw::IsWindowVisible(Handle(window.get())));

    auto modal = MakeWindow("modal", MPoint(50, 50), MPoint());
    pw::PostMessage(Handle(modal.get()), Marker, 0, 0);
    // Called before the loop starts, so its end message waits behind the marker and its result of
    // 3 is already set.
    system->EndModalLoop(modal.get(), 3);
    pw::Message message;
    system->RunModalLoop(modal.get());
    EXPECT_EQ(modal->GetModalResult(), 3);
    // The marker was dispatched: the loop ran until its end message, not ended by a quit.
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, Marker, Marker, pw::PM_NOREMOVE));
    // No quit is left over either, so the next loop will not be ended by one.
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, pw::WM_QUIT, pw::WM_QUIT, pw::PM_NOREMOVE));
}

} // namespace
