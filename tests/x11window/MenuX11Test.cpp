// A popup menu on the X11 back-end (run under xvfb-run): an XTest click on a
// row chooses it; a click into another window of ours cancels the run.
#include "controls/lists/MMenu.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
// Its environment keeps the font engine up, which measuring the rows needs.
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <cstdlib>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

// The owner window's screen position; the pointer is put 20 pixels inside it before each popup,
// and the cancelling click lands at Left + 280, Top + 180, still inside the 300 by 200 owner.
constexpr int32_t Left = 100, Top = 100;

// The window manager with the flat style on the started back-end, an owner window at a fixed place
// that is not moved to the screen centre, and a menu of three rows with the ids 1, 2 and 3.
struct Scene {
    Scene()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
        owner = std::make_unique<MControl>(nullptr, MString("menuowner"));
        owner->SetAutoSaveState(false);
        owner->SetMoveToScreenCenter(false);
        owner->SetFlag(MControl::FlagGrowToMinimal, false);
        owner->InitializeWindow(nullptr, MString("menuowner"), true, MPoint(Left, Top), MPoint(300, 200));
        menu = std::make_unique<MMenu>(nullptr, MString("menu"));
        for (int32_t id : {1, 2, 3})
            menu->AddItem(new MMenuItem(MContent(("row" + std::to_string(id)).c_str(), 0x18), id));
    }
    // The menu goes before its owner window, then the global manager is cleared and the switches
    // are reset, so a later test starts from the defaults.
    ~Scene()
    {
        menu.reset();
        owner.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }

    MWindows windows;
    std::unique_ptr<MControl> owner;
    std::unique_ptr<MMenu> menu;
};

// Move, press and release with no pause between them; XSync makes the server take all three before
// the call returns.
void ClickAt(test::x11::Connection& other, MPoint screen)
{
    XTestFakeMotionEvent(other.display, -1, screen.x, screen.y, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XSync(other.display, False);
}

TEST(MenuX11, AClickChoosesARowAndAClickIntoAnotherWindowCancels)
{
    if (!std::getenv("DISPLAY") || !pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the popup menu on X11", std::chrono::seconds(30));
    // Allocated once and never destroyed, so the connection outlives the scene and the back-end's
    // shutdown.
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        Scene scene;
        scene.owner->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("menuowner") != 0; }));
        // The menu opens at the pointer.
        XTestFakeMotionEvent(other.display, -1, Left + 20, Top + 20, CurrentTime);
        XSync(other.display, False);
        // Gives the back-end 100 ms to take in the pointer motion before Popup places the menu at
        // the pointer.
        PumpUntil([] { return false; }, 100);
        scene.menu->Popup(scene.owner.get());
        // Time for the menu's window to map and lay out before its row rectangle is read.
        PumpUntil([] { return false; }, 200);
        const MRect row = scene.menu->GetItemRect(1);
        // Clicks 5 pixels in from the left edge of the row at index 1, at its vertical middle.
        ClickAt(other, scene.menu->ControlToScreen(MPoint(row.x1 + 5, (row.y1 + row.y2) / 2)));
        EXPECT_TRUE(PumpUntil([&] { return !scene.menu->IsVisible(); }));
        EXPECT_EQ(scene.menu->GetChosenIndex(), 2);

        // The second run starts from the same pointer position as the first.
        XTestFakeMotionEvent(other.display, -1, Left + 20, Top + 20, CurrentTime);
        XSync(other.display, False);
        PumpUntil([] { return false; }, 100);
        scene.menu->Popup(scene.owner.get());
        PumpUntil([] { return false; }, 200);
        // Without this, the cancel checks below could pass on a menu that never opened.
        ASSERT_TRUE(scene.menu->IsVisible());
        ClickAt(other, MPoint(Left + 280, Top + 180));
        EXPECT_TRUE(PumpUntil([&] { return !scene.menu->IsVisible(); }));
        EXPECT_EQ(scene.menu->GetChosenIndex(), -1);
        EXPECT_EQ(scene.menu->GetModalResult(), int32_t(MModalValue::Cancel));
    }
    // The scene has already been destroyed at the closing brace, before the back-end shuts down.
    pw::Shutdown();
}

} // namespace
