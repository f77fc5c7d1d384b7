/*
 * Drives the native window procedure of MWindowSystemMSWindows through the headless window layer.
 * Each test sends or posts raw window messages to a shown window, then checks the procedure's
 * return value together with what its logging child records. The fixture builds the window and its
 * child, shows them, pumps once and clears the log, so each test sees only its own events. The
 * tests cover input routing by the active and mouse-without-focus flags, replayed double clicks,
 * presses refused just after another window hides, keyboard gating, maximised and sizing geometry,
 * dropped paths, degenerate paint rectangles, paints refused under the GUI lock, and closing.
 */
#include "ui/window/MWindowSystemMSWindows.h"

#include "tests/support/ui/FlatStyle.h"
#include "tests/ui/window/NativeWindowTestSupport.h"
#include "ui/window/MWindowsModule.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace {

using namespace test;
using testing::ElementsAre;

// A shown window of 200 x 100 at (100, 100) with one logging child over (10, 10)-(59, 59).
class MWindowProcTest : public NativeWindowTest {
protected:
    MWindowProcTest() : window(MakeWindow("w", MPoint(200, 100), MPoint(100, 100)))
    {
        child = AddChild(window.get(), "c", MPoint(10, 10), MPoint(50, 50), &log);
        window->Show();
        // Pumping lets the messages caused by showing arrive before the log is cleared, so no test
        // sees the events of becoming visible.
        Pump();
        log.clear();
    }

    // Sends synchronously to the fixture window, so the value returned is the procedure's own
    // answer.
    pw::LRESULT Send(uint32_t message, pw::WPARAM wParam = 0, pw::LPARAM lParam = 0)
    {
        return pw::SendMessage(Handle(window.get()), message, wParam, lParam);
    }
    // Dispatches a focus-lost system event straight to the window, then discards whatever the
    // child logged in response.
    void Deactivate()
    {
        MSystemEvent lost(MSystemEvent::Focus);
        window->DispatchSystemEvent(lost);
        log.clear();
    }

    std::vector<std::string> log;
    std::unique_ptr<MControl> window;
    EventLogControl* child = nullptr;
};

TEST_F(MWindowProcTest, MessagesWithoutAControlGoToTheDefaultProcedure)
{
    // This window uses the system's registered class but no control owns it. Its hit test falls to
    // the default procedure and answers 0, while the fixture window, which has a control, answers
    // 1.
    const pw::WindowHandle bare = pw::CreateWindow(system->GetClassName().ToUTF8(), "bare", 0, 0, 0, 0, 10, 10);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(pw::SendMessage(bare, pw::WM_NCHITTEST, 0, 0), 0);
    EXPECT_EQ(Send(pw::WM_NCHITTEST), 1);
    pw::DestroyWindow(bare);
}

// How the procedure answers and what reaches the controls, one message at a time.
TEST_F(MWindowProcTest, InputMessagesAsATable)
{
    // One row per message: the two flags set before sending, the message and its point, the
    // expected answer and the child's expected log entries.
    struct Case {
        const char* name;
        bool active;
        bool mouseWithoutFocus;
        uint32_t message;
        pw::LPARAM lParam;
        pw::LRESULT result;
        std::vector<std::string> events;
    };
    // (20, 20) in window coordinates lies inside the child's (10, 10)-(59, 59).
    const pw::LPARAM overChild = pw::MakePointParam(20, 20);
    const Case cases[] = {
        {"move, active", true, false, pw::WM_MOUSEMOVE, overChild, 1, {"c:9"}},
        {"move, inactive", false, false, pw::WM_MOUSEMOVE, overChild, 0, {}},
        {"release, inactive", false, false, pw::WM_LBUTTONUP, overChild, 0, {}},
        {"press, inactive", false, false, pw::WM_LBUTTONDOWN, overChild, 1, {"c:0"}},
        {"move, inactive popup", false, true, pw::WM_MOUSEMOVE, overChild, 1, {"c:9"}},
        {"right press", true, false, pw::WM_RBUTTONDOWN, overChild, 1, {"c:1"}},
        {"middle release", true, false, pw::WM_MBUTTONUP, overChild, 0, {}},
    };
    // Each case sets both flags before it sends. The two releases afterwards end any press the
    // case started, so the next case begins with no button down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->SetFlag(MControl::FlagMouseWithoutFocus, c.mouseWithoutFocus);
        window->SetFlag(MControl::FlagActive, c.active);
        log.clear();
        EXPECT_EQ(Send(c.message, 0, c.lParam), c.result);
        EXPECT_EQ(log, c.events);
        Send(pw::WM_LBUTTONUP, 0, overChild);
        Send(pw::WM_RBUTTONUP, 0, overChild);
    }
}

TEST_F(MWindowProcTest, UnhandledDoubleClickComesAgainAsAPressWithTheStateOfThatMoment)
{
    window->SetFlag(MControl::FlagActive, true);
    child->answer = 0;
    pw::headless::MovePointer({100 + 30, 100 + 40});
    Pump();
    log.clear();
    child->positions.clear();
    child->modifiers.clear();
    // The pointer is at screen (130, 140), which is window (30, 40), while the double click says
    // (20, 20).
    Send(pw::WM_LBUTTONDBLCLK, pw::MK_LBUTTON, pw::MakePointParam(20, 20));
    EXPECT_THAT(log, ElementsAre("c:6", "c:0"));
    ASSERT_EQ(child->positions.size(), 2u);
    // The replayed press lies (10, 20) from the double click, so it uses the pointer's current
    // position rather than the message's point.
    EXPECT_EQ(child->positions[1] - child->positions[0], MPoint(10, 20));
    EXPECT_EQ(child->modifiers[0], MKeyModifiers::LeftButton);
    EXPECT_EQ(child->modifiers[1], 0); // no button is down now
}

TEST_F(MWindowProcTest, PressesWithinAHundredMillisecondsOfAHideAreRefused)
{
    window->SetFlag(MControl::FlagActive, true);
    auto other = MakeWindow("other", MPoint(50, 50), MPoint(500, 500));
    other->Show();
    Pump();
    platform::VirtualClock& clock = pw::headless::GetClock();
    // The window is hidden through the system so the system can note the time of the hide. At 99
    // ms after the hide the refusal still holds; at 100 ms it no longer does.
    system->HideNativeWindow(other.get());
    const uint64_t hidden = clock.Milliseconds();
    clock.SetMilliseconds(hidden + 99);
    log.clear();
    // A refused press still answers 1, yet no press entry is logged for the child.
    EXPECT_EQ(Send(pw::WM_LBUTTONDOWN, 0, pw::MakePointParam(20, 20)), 1);
    EXPECT_EQ(Send(pw::WM_MOUSEMOVE, 0, pw::MakePointParam(21, 20)), 1);
    // The refused press still activates the window, whose focused control hears that it has the focus again.
    EXPECT_THAT(log, ElementsAre("c:16", "c:9"));
    clock.SetMilliseconds(hidden + 100);
    EXPECT_EQ(Send(pw::WM_LBUTTONDOWN, 0, pw::MakePointParam(20, 20)), 1);
    EXPECT_THAT(log, ElementsAre("c:16", "c:9", "c:0"));
}

TEST_F(MWindowProcTest, KeysWithKeyboardInputOffAnswerZeroWithoutTheDefaultProcedure)
{
    // The second argument turns keyboard input off, as the later call with true turns it back on.
    system->EnableInput(true, false);
    // Alt+F4 would close the window through the default procedure.
    EXPECT_EQ(Send(pw::WM_SYSKEYDOWN, pw::VK_F4, 1 << 29), 0);
    // The window still being visible shows that the default procedure never saw the Alt+F4.
    EXPECT_TRUE(pw::IsWindowVisible(Handle(window.get())));
    EXPECT_TRUE(log.empty());
    system->EnableInput(true, true);
    child->SetFocus();
    log.clear();
    EXPECT_EQ(Send(pw::WM_CHAR, u'x'), 1);
    EXPECT_THAT(log, ElementsAre("c:15"));
}

TEST_F(MWindowProcTest, MaximisedSizeUsesTheWorkAreaOfTheWindowsOwnMonitor)
{
    // Two monitors: the primary one first, then one to its right whose work area starts 30 pixels
    // down and ends at 1000.
    pw::headless::SetMonitors({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
                               {{1920, 0, 3200, 1024}, {1920, 30, 3200, 1000}, false}});
    // MRect corners are inclusive, so (2000, 100)-(2199, 199) is a 200 x 100 window lying wholly
    // on the second monitor. Maximising must therefore use that monitor's work area, not the
    // primary's.
    system->SetNativeWindowRect(window.get(), MRect(2000, 100, 2199, 199));
    Send(pw::WM_SIZE, pw::SIZE_MAXIMIZED, 0);
    EXPECT_EQ(pw::GetWindowRect(Handle(window.get())), (pw::Rect {1920, 30, 3200, 1000}));
}

TEST_F(MWindowProcTest, SizingNeverGoesBelowTheMinimalSizePlusOne)
{
    window->SetMinimalSize(MPoint(120, 60));
    window->SetMaximalSize(MPoint(150, 80));
    struct Case {
        pw::Rect proposed;
        pw::Rect clamped;
    };
    // With a minimum of 120 x 60, the rectangle (10, 10, 20, 20) grows to 121 x 61, ending at
    // (131, 71). (10, 10, 140, 80) is 130 x 70, within range, and stays unchanged. (10, 10, 400,
    // 400) shrinks to 151 x 81, ending at (161, 91), so the maximum also gets one pixel more.
    for (const Case& c : {Case {{10, 10, 20, 20}, {10, 10, 131, 71}}, Case {{10, 10, 140, 80}, {10, 10, 140, 80}},
                          Case {{10, 10, 400, 400}, {10, 10, 161, 91}}}) {
        pw::Rect rect = c.proposed;
        // The procedure edits the rectangle in place through the pointer in lParam and answers 0.
        EXPECT_EQ(Send(pw::WM_SIZING, 0, reinterpret_cast<pw::LPARAM>(&rect)), 0);
        EXPECT_EQ(rect, c.clamped);
    }
}

TEST_F(MWindowProcTest, DroppedPathsLoseDoubledBackslashesAndAreNotCut)
{
    // A separate top-level logging window receives the drop.
    auto target = MakeWindow<EventLogControl>("d", MPoint(100, 100), MPoint(600, 600), &log);
    // The path has 1505 characters, far past the classic 260-character path limit, and must still
    // arrive whole.
    const std::string longName = "/tmp/" + std::string(1500, 'n');
    pw::DragAcceptFiles(Handle(target.get()), true);
    // The C++ literal holds a doubled backslash between a and b, which must arrive as a single
    // forward slash.
    pw::headless::DropFiles(Handle(target.get()), {"/tmp/a\\\\b", longName});
    Pump();
    ASSERT_EQ(target->dropped.size(), 2u);
    EXPECT_EQ(target->dropped[0].ToUTF8(), "/tmp/a/b");
    EXPECT_EQ(target->dropped[1].ToUTF8(), longName);
}

TEST_F(MWindowProcTest, DegeneratePaintRectanglesPaintNothingUnlessDocumenting)
{
    auto* style = static_cast<FlatStyle*>(windows->GetStyle());
    Pump();
    // The whole window is marked dirty before each paint, so a count of zero can only come from
    // the rectangle.
    const auto paints = [&](pw::Rect rect) {
        style->paints.clear();
        window->MarkAllDirty();
        system->PaintWindow(window.get(), rect);
        return style->paints.size();
    };
    // Nothing is painted only when the rectangle is empty in both axes, or inverted as in (5, 5,
    // 4, 2). A rectangle of zero height but width 25, or zero width but height 25, still paints.
    EXPECT_EQ(paints({5, 5, 5, 5}), 0u);
    EXPECT_EQ(paints({5, 5, 4, 2}), 0u);
    EXPECT_GT(paints({5, 5, 30, 5}), 0u);
    EXPECT_GT(paints({5, 5, 5, 30}), 0u);
    // With the documentation switch on, even the empty rectangle paints.
    MGetWindowsSwitches().documentation = true;
    EXPECT_GT(paints({5, 5, 5, 5}), 0u);
}

TEST_F(MWindowProcTest, APaintRefusedForTheGuiLockIsPaintedOnTheNextPass)
{
    Pump();
    const pw::WindowHandle handle = Handle(window.get());
    // While the holder keeps the GUI lock, the paint messages for this window are refused.
    GuiLockHolder holder;
    pw::InvalidateRect(handle, nullptr);
    // Each refused paint invalidates again; the pump stops after eleven in a row.
    EXPECT_EQ(system->ProcessPendingMessages(0), 11);
    pw::Rect update;
    // The update region survives all the refused passes.
    EXPECT_TRUE(pw::GetUpdateRect(handle, update));
    holder.Release();
    // Once the lock is released, one pump paints the window and empties the region.
    Pump();
    EXPECT_FALSE(pw::GetUpdateRect(handle, update));
}

TEST_F(MWindowProcTest, CloseOutsideAModalLoopClosesAtOnce)
{
    // The close request goes through the headless layer. With no modal loop running, pumping alone
    // hides the window.
    pw::headless::RequestClose(Handle(window.get()));
    Pump();
    EXPECT_FALSE(pw::IsWindowVisible(Handle(window.get())));
}

} // namespace
