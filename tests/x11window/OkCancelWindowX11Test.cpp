// An OK/Cancel dialog on the X11 back-end (run under xvfb-run): Return and a
// click on Cancel end its modal run; the screen shows what the headless
// back-end presents for the same dialog.
#include "controls/basic/MButton.h"
#include "platform/window/Headless.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
// Its environment keeps the font engine up, which measuring the buttons needs.
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

constexpr int32_t Left = 200, Top = 150, Width = 200, Height = 100;

// The window manager with the flat style on the started back-end, and the dialog.
struct Dialog {
    Dialog()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
        window = std::make_unique<MControl>(nullptr, MString("okcancel"));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("okcancel"), true, MPoint(Left, Top),
                                 MPoint(Width, Height));
        window->AddOkCancelRow();
        cancel = window->GetDefaultButtons()[1];
    }
    ~Dialog()
    {
        window.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }

    MWindows windows;
    std::unique_ptr<MControl> window;
    MControl* cancel = nullptr;
};

// What the headless back-end presents for the dialog, BGRA per pixel, row by row.
std::vector<uint32_t> HeadlessPixels()
{
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    std::vector<uint32_t> pixels;
    {
        Dialog dialog;
        dialog.window->Show();
        while (dialog.windows.GetWindowSystem()->ProcessPendingMessages(0) > 0) {}
        const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(dialog.window.get());
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x)
                pixels.push_back(pw::headless::GetPresentedPixel(handle, pw::Point {x, y}));
    }
    pw::Shutdown();
    return pixels;
}

TEST(OkCancelWindowX11, ReturnEndsWithOkAClickOnCancelWithCancelAndTheScreenMatchesHeadless)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const std::vector<uint32_t> headless = HeadlessPixels();
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the OK/Cancel dialog on X11", std::chrono::seconds(30));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        Dialog dialog;
        dialog.window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("okcancel") != 0; }));
        PumpUntil([] { return false; }, 100);

        EXPECT_EQ(other.CountMismatches(Left, Top, Width, Height, headless), 0)
            << "the read-back differs from the headless rendering";

        // Keys go to the window under the pointer (no window manager sets a focus).
        XTestFakeMotionEvent(other.display, -1, Left + Width / 2, Top + 10, CurrentTime);
        const KeyCode enter = XKeysymToKeycode(other.display, XK_Return);
        XTestFakeKeyEvent(other.display, enter, True, CurrentTime);
        XTestFakeKeyEvent(other.display, enter, False, CurrentTime);
        XSync(other.display, False);
        EXPECT_EQ(dialog.window->ShowModal(nullptr), int32_t(MModalValue::Ok));
    }
    {
        // A fresh dialog: the first click on a window shown again after its run would only activate it.
        Dialog dialog;
        dialog.window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("okcancel") != 0; }));
        PumpUntil([] { return false; }, 100);
        const MPoint centre = dialog.cancel->GetOriginInWindow()
            + MPoint(dialog.cancel->GetWidth() / 2, dialog.cancel->GetHeight() / 2);
        XTestFakeMotionEvent(other.display, -1, Left + centre.x, Top + centre.y, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
        XSync(other.display, False);
        EXPECT_EQ(dialog.window->ShowModal(nullptr), int32_t(MModalValue::Cancel));
    }
    pw::Shutdown();
}

} // namespace
