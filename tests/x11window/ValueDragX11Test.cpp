// A vertical drag on a value control on the X11 back-end (run under xvfb-run):
// the value steps by the drag and the server's pointer is held at the origin.
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/control/MControlValueVerticalDragging.h"
#include "ui/value/MValueList.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <cstdlib>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

// A fixed place on the screen: a window point plus Left and Top is its root-window point for XTest
// and for the pointer check.
constexpr int32_t Left = 220, Top = 160, Width = 200, Height = 100;
// Ten labels, the ten values of the list the control steps through.
const char* const Names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};

// One window with the dragging control, torn down in reverse: the window first, then the global
// manager and the switches.
struct Scene {
    Scene()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
        window = std::make_unique<MControl>(nullptr, MString("valuedrag"));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("valuedrag"), true, MPoint(Left, Top), MPoint(Width, Height));
        control = new MControlValueVerticalDragging(
            window.get(), MString("knob"), new MValueList(MValueBinding<int32_t>(0), Names, 10), true);
        control->SetPosition(MPoint(80, 30));
        control->SetSize(MPoint(40, 40));
    }
    ~Scene()
    {
        window.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }

    MWindows windows;
    std::unique_ptr<MControl> window;
    MControlValueVerticalDragging* control = nullptr;
};

TEST(ValueDragX11, DragStepsByThePixelsPerStepAndHoldsThePointer)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the value drag on X11", std::chrono::seconds(30));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        Scene scene;
        // Pins the pixels per step before any drag, so the step count the test expects follows
        // from it.
        ASSERT_EQ(scene.control->GetPixelsPerStep(), 9) << "10 values";
        scene.window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("valuedrag") != 0; }));
        PumpUntil([] { return false; }, 100);

        // The centre of the 40 by 40 control, and the point the pointer must return to.
        const MPoint origin = scene.control->GetOriginInWindow() + MPoint(20, 20);
        XTestFakeMotionEvent(other.display, -1, Left + origin.x, Top + origin.y, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
        XSync(other.display, False);
        // The move waits until the press has started the drag.
        ASSERT_TRUE(PumpUntil([&] { return scene.control->IsDragging(); }));

        // 30 pixels up at 9 pixels per step: 3 steps, 3 pixels left over.
        MValueList reference(MValueBinding<int32_t>(0), Names, 10);
        reference.Step(3);
        // The reference index must differ from the start, or the later equality would hold without
        // any drag.
        ASSERT_NE(reference.GetIndex(), 0);
        XTestFakeMotionEvent(other.display, -1, Left + origin.x, Top + origin.y - 30, CurrentTime);
        XSync(other.display, False);
        EXPECT_TRUE(PumpUntil([&] { return scene.control->GetValue()->GetIndex() == reference.GetIndex(); }))
            << scene.control->GetValue()->GetIndex();
        // Further pumping: the pointer moving back to the origin must not step the value again.
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(scene.control->GetValue()->GetIndex(), reference.GetIndex()) << "the warp back steps nothing";

        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        // The other client reads the pointer's place on the root window from the server.
        XQueryPointer(other.display, other.Root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
        EXPECT_EQ(rootX, Left + origin.x);
        EXPECT_EQ(rootY, Top + origin.y) << "the pointer is back at the drag origin";

        XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
        XSync(other.display, False);
        // Releasing the button ends the drag.
        EXPECT_TRUE(PumpUntil([&] { return !scene.control->IsDragging(); }));
    }
    // Shuts the back-end down after the scene is gone.
    pw::Shutdown();
}

} // namespace
