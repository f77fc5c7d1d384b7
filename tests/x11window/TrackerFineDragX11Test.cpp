// A Ctrl fine drag on a tracker on the X11 back-end (run under xvfb-run): the
// value steps by the vertical distance and the server's pointer is held at the anchor.
#include "controls/basic/MTracker.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
#include "ui/value/MValueNumber.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;
using Number = MValueNumber<int, int, 1, 0>;

// A fixed place on the screen: a window point plus Left and Top is its root-window point, which
// every XTest motion and the pointer check below rely on.
constexpr int32_t Left = 240, Top = 180, Width = 240, Height = 100;

// One case's window manager, window and tracker. The destructor destroys the window before
// clearing the global manager and resetting the switches, so each case starts alike.
struct TrackerScene {
    TrackerScene()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
        window = std::make_unique<MControl>(nullptr, MString("trackerdrag"));
        window->SetAutoSaveState(false);
        // Neither centring nor growing may move or resize the window, or Left and Top would no
        // longer map its points.
        window->SetMoveToScreenCenter(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("trackerdrag"), true, MPoint(Left, Top),
                                 MPoint(Width, Height));
        // The value runs from 0 to 1000 and starts at 500; the tracker's parent is the window, and
        // the scene never deletes it.
        tracker = new MTracker(window.get(), MString("tracker"), new Number(MValueBinding<int>(500), 0, 1000),
                               true);
        tracker->SetPosition(MPoint(20, 40));
        tracker->SetSize(MPoint(200, 20));
    }
    ~TrackerScene()
    {
        window.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }

    MWindows windows;
    std::unique_ptr<MControl> window;
    MTracker* tracker = nullptr;
};

// Ctrl goes down before the press, while the window has the keyboard or while
// another client has it: then only the press itself says that Ctrl is held.
TEST(TrackerFineDragX11, CtrlDragStepsByTheDistanceAndHoldsThePointer)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the tracker's fine drag on X11", std::chrono::seconds(30));
    // A second client, made once and kept for the process, sends the XTest input and reads the
    // server's state.
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    struct Case {
        const char* keyboard;
        bool elsewhere;
    };
    // The same drag runs once with the keyboard focus on the framework window and once with it on
    // another client's window.
    for (const Case& c :
         {Case {"the keyboard with the window", false}, Case {"the keyboard with another client", true}}) {
        SCOPED_TRACE(c.keyboard);
        TrackerScene scene;
        scene.window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("trackerdrag") != 0; }));
        PumpUntil([] { return false; }, 100);
        Window away = 0;
        if (c.elsewhere) {
            away = XCreateSimpleWindow(other.display, other.Root(), 0, 0, 50, 50, 0, 0, 0);
            XMapWindow(other.display, away);
            XSync(other.display, False);
            // The other client's window takes the input focus; the wait holds until the framework
            // window is no longer active.
            XSetInputFocus(other.display, away, RevertToParent, CurrentTime);
            XSync(other.display, False);
            ASSERT_TRUE(PumpUntil([&] { return !scene.window->GetFlag(MControl::FlagActive); }));
        }

        // A point 60 by 10 into the tracker, which is 200 by 20, so the press lands on it.
        const MPoint anchor = scene.tracker->GetOriginInWindow() + MPoint(60, 10);
        const KeyCode ctrl = XKeysymToKeycode(other.display, XK_Control_L);
        XTestFakeMotionEvent(other.display, -1, Left + anchor.x, Top + anchor.y, CurrentTime);
        XTestFakeKeyEvent(other.display, ctrl, True, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
        XSync(other.display, False);
        // Not asserted: the row goes on, so that Ctrl and the button are released for the cases after it.
        EXPECT_TRUE(PumpUntil([&] { return scene.tracker->GetFlag(MTracker::FlagFineDrag); }))
            << "the press saw Ctrl";

        // 25 pixels up: 25 steps of the value.
        Number reference(MValueBinding<int>(500), 0, 1000);
        // The same value type stepped by 25 gives the expected text, so the check does not depend
        // on how a step maps to text; the assertion rules out a zero step.
        reference.Step(25);
        ASSERT_NE(reference.GetText(), MString("500"));
        XTestFakeMotionEvent(other.display, -1, Left + anchor.x, Top + anchor.y - 25, CurrentTime);
        XSync(other.display, False);
        EXPECT_TRUE(PumpUntil([&] { return scene.tracker->GetValue()->GetText() == reference.GetText(); }))
            << scene.tracker->GetValue()->GetText().ToUTF8();
        // More pumping after the value arrived: the pointer moved back to the anchor must not step
        // the value again.
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(scene.tracker->GetValue()->GetText(), reference.GetText()) << "the warp back steps nothing";

        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        // The other client asks the server where the pointer is on the root window.
        XQueryPointer(other.display, other.Root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
        EXPECT_EQ(rootX, Left + anchor.x);
        EXPECT_EQ(rootY, Top + anchor.y) << "the pointer is back at the anchor";

        // The button goes up before Ctrl, and both reach the server before the fine drag is
        // expected to end.
        XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
        XTestFakeKeyEvent(other.display, ctrl, False, CurrentTime);
        XSync(other.display, False);
        EXPECT_TRUE(PumpUntil([&] { return !scene.tracker->GetFlag(MTracker::FlagFineDrag); }));
        if (away)
            XDestroyWindow(other.display, away);
        XSync(other.display, False);
    }
    pw::Shutdown();
}

} // namespace
