/*
 * Exercises MWindowSystemMSWindows directly against the headless window layer, using the system
 * and window manager that the fixture provides. Geometry is checked in two conventions: MRect has
 * inclusive right and bottom edges, pw::Rect exclusive ones, so MRect(70, 80, 169, 129) matches
 * pw::Rect {70, 80, 170, 130}. The tests cover window class registration, embedded windows,
 * maximise and restore bookkeeping (including positions at the ends of the int range), building
 * and placing cursors, XOR drag frames and native parenting. They also cover MessageLoopCounter,
 * whose guard makes the window procedure refuse messages while another thread is inside a counted
 * call.
 */
#include "ui/window/MWindowSystemMSWindows.h"

#include "graphics/bitmap/MCursor.h"
#include "platform/window/WindowBackend.h"
#include "platform/window/WindowInput.h"
#include "tests/ui/window/NativeWindowTestSupport.h"

#include <gmock/gmock.h>

#include <future>
#include <thread>

namespace {

using namespace test;
using Counter = MWindowSystemMSWindows::MessageLoopCounter;

class MWindowSystemMSWindowsTest : public NativeWindowTest {};

TEST_F(MWindowSystemMSWindowsTest, EachSystemRegistersAClassOfItsOwn)
{
    // A second system registers a class name of its own. Both names are MWindow followed by eight
    // uppercase hex digits.
    MWindowSystemMSWindows second;
    second.RegisterWindowClass(windows.get());
    EXPECT_NE(system->GetClassName(), second.GetClassName());
    for (const MString* name : {&system->GetClassName(), &second.GetClassName()})
        EXPECT_THAT(name->ToUTF8(), testing::MatchesRegex("MWindow[0-9A-F]{8}"));
    EXPECT_EQ(system->GetClassType(), 3);
}

TEST_F(MWindowSystemMSWindowsTest, EmbeddedWindowIgnoresThePositionAndMovesKeepIt)
{
    MControl control(nullptr, MString("embedded"));
    // Created as embedded, the window ignores the requested (300, 200) position and sits at (0, 0)
    // with its 50 x 40 size.
    system->CreateNativeWindow(&control, MString("embedded"), true, MPoint(300, 200), MPoint(50, 40), true);
    EXPECT_EQ(pw::GetWindowRect(Handle(&control)), (pw::Rect {0, 0, 50, 40}));
    // A move to the inclusive MRect (70, 80)-(169, 129) keeps the origin at (0, 0) and takes only
    // the 100 x 50 size.
    system->SetNativeWindowRect(&control, MRect(70, 80, 169, 129));
    EXPECT_EQ(pw::GetWindowRect(Handle(&control)), (pw::Rect {0, 0, 100, 50}));

    MControl free(nullptr, MString("free"));
    system->CreateNativeWindow(&free, MString("free"), false, MPoint(300, 200), MPoint(50, 40), false);
    system->SetNativeWindowRect(&free, MRect(70, 80, 169, 129));
    // A free window takes both the position and the size: the inclusive corner (169, 129) becomes
    // the exclusive (170, 130).
    EXPECT_EQ(pw::GetWindowRect(Handle(&free)), (pw::Rect {70, 80, 170, 130}));
    system->DestroyNativeWindow(&control);
    system->DestroyNativeWindow(&free);
    // Destroying the native window clears the handle the control holds.
    EXPECT_EQ(Handle(&control), nullptr);
}

TEST_F(MWindowSystemMSWindowsTest, MaximiseThenRestoreGivesTheOldRectangle)
{
    auto window = MakeWindow("w", MPoint(300, 200), MPoint(100, 120));
    const MRect before = system->GetNativeWindowRect(window.get());
    // A 300 x 200 window at (100, 120) has the inclusive corner (399, 319).
    EXPECT_EQ(before, MRect(100, 120, 399, 319));

    system->RestoreWindow(window.get()); // never maximised: nothing happens
    EXPECT_EQ(system->GetNativeWindowRect(window.get()), before);

    system->MaximizeWindow(window.get());
    EXPECT_TRUE(system->IsWindowMaximized(window.get()));
    // Maximising fills the work area (0, 0)-(1919, 1039) and sets the maximised state.
    EXPECT_EQ(system->GetNativeWindowRect(window.get()), MRect(0, 0, 1919, 1039));
    system->SetNativeWindowRect(window.get(), MRect(5, 5, 104, 104));
    system->MaximizeWindow(window.get()); // a second maximise changes nothing
    EXPECT_EQ(system->GetNativeWindowRect(window.get()), MRect(5, 5, 104, 104));

    // Restoring returns the rectangle saved at the first maximise, not the one set while the
    // window was maximised.
    system->RestoreWindow(window.get());
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));
    EXPECT_EQ(system->GetNativeWindowRect(window.get()), before);
}

// A window dragged to the ends of the int range still maximises onto the
// nearest monitor's work area and comes back where it was.
TEST_F(MWindowSystemMSWindowsTest, MaximisingAtTheEndsOfTheIntRange)
{
    // The first corner pushes the window's far edge past INT32_MAX; the other two start at
    // INT32_MIN in one or both axes.
    const MPoint corners[]
        = {{INT32_MAX - 10, INT32_MAX - 10}, {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MAX - 1}};
    for (const MPoint corner : corners) {
        auto window = MakeWindow("w", MPoint(300, 200), MPoint(100, 120));
        // SWP_NOSIZE moves the window and keeps its 300 x 200 size.
        pw::SetWindowPos(Handle(window.get()), corner.x, corner.y, 0, 0, pw::SWP_NOSIZE);
        const MRect before = system->GetNativeWindowRect(window.get());
        system->MaximizeWindow(window.get());
        EXPECT_EQ(system->GetNativeWindowRect(window.get()), MRect(0, 0, 1919, 1039))
            << corner.x << "," << corner.y;
        system->RestoreWindow(window.get());
        EXPECT_EQ(system->GetNativeWindowRect(window.get()), before) << corner.x << "," << corner.y;
    }
}

TEST_F(MWindowSystemMSWindowsTest, RestoringAMinimisedWindowClearsMaximised)
{
    auto window = MakeWindow("w", MPoint(300, 200), MPoint(100, 120));
    system->MaximizeWindow(window.get());
    system->MinimizeWindow(window.get());
    EXPECT_TRUE(system->IsWindowMinimized(window.get()));
    // A window that was maximised and then minimised comes back from restoring as neither.
    system->RestoreWindow(window.get());
    EXPECT_FALSE(system->IsWindowMinimized(window.get()));
    EXPECT_FALSE(system->IsWindowMaximized(window.get()));
}

TEST_F(MWindowSystemMSWindowsTest, CursorPixelsAtTheThresholdAreOpaque)
{
    auto window = MakeWindow("w", MPoint(100, 100), MPoint());
    MCursor cursor;
    // A two-pixel image whose alphas, 127 and 128, straddle the threshold 128 passed as the last
    // argument of Set.
    auto* image = new MBitmap(2, 1);
    *image->GetPixelAddress(0, 0) = MColor(10, 20, 30, 127);
    *image->GetPixelAddress(1, 0) = MColor(10, 20, 30, 128);
    cursor.Set(image, 1, 0, 128);
    system->SetMouseCursor(window.get(), &cursor, 0);
    // SetCursor returns the cursor that was shown before, which is the one SetMouseCursor just
    // installed.
    const pw::CursorHandle native = pw::SetCursor(nullptr);
    ASSERT_NE(native, nullptr);
    std::vector<uint32_t> shown;
    pw::input::InspectCursor(native, [&](pw::NativeCursor& record) {
        EXPECT_EQ(record.hotX, 1);
        for (uint32_t pixel : record.argb)
            shown.push_back(pw::CursorPixel(pixel, record.alphaThreshold));
    });
    // The pixel with alpha 127 becomes fully transparent 0. The pixel with alpha 128 becomes
    // opaque with its colour kept: 0x0A, 0x14 and 0x1E are 10, 20 and 30.
    EXPECT_THAT(shown, testing::ElementsAre(0u, 0xFF0A141Eu));

    // The native cursor is made once per framework cursor.
    system->SetMouseCursor(window.get(), &cursor, 0);
    // The second SetMouseCursor shows the same native handle, so no new native cursor was built.
    EXPECT_EQ(pw::SetCursor(nullptr), native);
}

TEST_F(MWindowSystemMSWindowsTest, SettingTheCursorWhereItIsLeavesPendingMovesAlone)
{
    auto window = MakeWindow("w", MPoint(100, 100), MPoint(10, 10));
    // The pointer is at screen (30, 40), which is window (20, 30) for a window at (10, 10).
    pw::headless::MovePointer({30, 40});
    Pump();
    const auto pendingMoves = [&] {
        pw::Message message;
        return pw::PeekMessage(message, nullptr, pw::WM_MOUSEMOVE, pw::WM_MOUSEMOVE, pw::PM_NOREMOVE);
    };
    // A posted move that waits in the queue.
    pw::PostMessage(Handle(window.get()), pw::WM_MOUSEMOVE, 0, pw::MakePointParam(1, 1));
    // Setting the position the pointer already has leaves the queued move alone. Moving the
    // pointer to (25, 30), which is screen (35, 40), removes it.
    EXPECT_TRUE(system->SetWindowCursorPos(window.get(), MPoint(20, 30)));
    EXPECT_TRUE(pendingMoves());
    EXPECT_TRUE(system->SetWindowCursorPos(window.get(), MPoint(25, 30)));
    EXPECT_FALSE(pendingMoves());
    EXPECT_EQ(system->GetScreenCursorPos(), MPoint(35, 40));
    EXPECT_EQ(system->GetWindowCursorPos(window.get()), MPoint(25, 30));
}

TEST_F(MWindowSystemMSWindowsTest, DragFrameAndNativeParentReachTheLayer)
{
    auto host = MakeWindow("host", MPoint(100, 100), MPoint());
    auto window = MakeWindow("w", MPoint(50, 50), MPoint());
    // The arguments 10, 20, 30 and 40 draw the frame (10, 20)-(41, 61), one past 10 + 30 and 20 +
    // 40.
    system->DrawDragFrame(window.get(), 10, 20, 30, 40, 0);
    EXPECT_THAT(pw::headless::TakeXorFrames(), testing::ElementsAre(pw::headless::XorFrame {{10, 20, 41, 61}, 4}));
    // INT32_MAX - 10 plus 31 would overflow an int, so the right edge is held at INT32_MAX, while
    // the top uses INT32_MIN + 41.
    system->DrawDragFrame(window.get(), INT32_MAX - 10, INT32_MIN, 30, 40, 0);
    EXPECT_THAT(pw::headless::TakeXorFrames(),
                testing::ElementsAre(
                    pw::headless::XorFrame {{INT32_MAX - 10, INT32_MIN, INT32_MAX, INT32_MIN + 41}, 4}))
        << "kept in the int range";

    // With the last argument false, no native parent is set.
    system->SetNativeParent(window.get(), host.get(), false);
    EXPECT_EQ(pw::headless::GetParentWindow(Handle(window.get())), nullptr);
    system->SetNativeParent(window.get(), host.get(), true);
    EXPECT_EQ(pw::headless::GetParentWindow(Handle(window.get())), Handle(host.get()));
    host.reset(); // the child becomes top-level again
    EXPECT_EQ(pw::headless::GetParentWindow(Handle(window.get())), nullptr);
    // Embedding makes the foreign handle the parent, exactly as given.
    system->EmbedInNativeWindow(window.get(), 0x1234, 0);
    EXPECT_EQ(pw::headless::GetParentWindow(Handle(window.get())), reinterpret_cast<pw::WindowHandle>(0x1234));
}

TEST_F(MWindowSystemMSWindowsTest, CountedAndCheckOnlyGuardsNestOnOneThread)
{
    // Counted guards nest on one thread, and a guard built with true, inside them or after them,
    // does not throw.
    Counter outer(system, false);
    {
        Counter inner(system, false);
        EXPECT_NO_THROW(Counter(system, true));
    }
    EXPECT_NO_THROW(Counter(system, true));
}

TEST_F(MWindowSystemMSWindowsTest, WorkerInsideACountedCallMakesTheProcedureRefuseUntilItLeaves)
{
    std::vector<std::string> log;
    auto window = MakeWindow("w", MPoint(100, 100), MPoint());
    AddChild(window.get(), "c", MPoint(0, 0), MPoint(100, 100), &log);
    window->SetFlag(MControl::FlagMouseWithoutFocus, true);
    window->Show();
    Pump();
    log.clear();
    const pw::WindowHandle handle = Handle(window.get());
    // Counted calls of the GUI thread itself never block it.
    system->ProcessPendingMessages(0);

    std::promise<void> entered, leave;
    // The worker enters a counted call and stays inside until the test releases it. The entered
    // promise makes sure the guard exists before any message is sent.
    std::thread worker([&] {
        Counter counter(system, false);
        entered.set_value();
        leave.get_future().wait();
    });
    entered.get_future().wait();
    // Refused: the default procedure answers (0 for a press, 0 for hit testing).
    EXPECT_EQ(pw::SendMessage(handle, pw::WM_NCHITTEST, 0, 0), 0);
    EXPECT_EQ(pw::SendMessage(handle, pw::WM_LBUTTONDOWN, 0, pw::MakePointParam(5, 5)), 0);
    // The refused press reached no control.
    EXPECT_TRUE(log.empty());
    leave.set_value();
    worker.join();
    // Once the worker has left, hit testing answers 1 and the press reaches the child.
    EXPECT_EQ(pw::SendMessage(handle, pw::WM_NCHITTEST, 0, 0), 1);
    EXPECT_EQ(pw::SendMessage(handle, pw::WM_LBUTTONDOWN, 0, pw::MakePointParam(5, 5)), 1);
    EXPECT_THAT(log, testing::ElementsAre("c:0"));
}

} // namespace
