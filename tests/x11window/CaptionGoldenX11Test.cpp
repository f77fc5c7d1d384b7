// The captioned window of the built-in style as a real X11 window (run under
// xvfb-run): the screen shows exactly its golden image, in RGB.
#include "graphics/bitmap/MBitmap.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/CaptionedWindow.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

TEST(CaptionGoldenX11, ReadBackEqualsTheGolden)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    MBitmap golden;
    golden.LoadPNG(MString(TARNWICK_TEST_DATA "/style/captioned_window_1.0.png"));
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the captioned window on X11", std::chrono::seconds(30));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        test::CaptionedWindow scene;
        scene.Show();
        ASSERT_TRUE(test::x11::PumpUntil([&] { return other.FindByTitle("captioned") != 0; }));
        test::x11::PumpUntil([] { return false; }, 100);
        const MPoint size = scene.Window()->GetSize();
        ASSERT_TRUE(size == golden.GetSize());

        EXPECT_EQ(other.CountMismatches(test::CaptionedWindow::Left, test::CaptionedWindow::Top, golden), 0);
    }
    pw::Shutdown();
}
