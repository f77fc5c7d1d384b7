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

        XSync(other.display, False);
        XImage* image
            = XGetImage(other.display, other.Root(), test::CaptionedWindow::Left, test::CaptionedWindow::Top,
                        uint32_t(size.x), uint32_t(size.y), AllPlanes, ZPixmap);
        ASSERT_NE(image, nullptr);
        int32_t mismatches = 0;
        std::string first;
        for (int32_t y = 0; y < size.y; ++y)
            for (int32_t x = 0; x < size.x; ++x) {
                const MColor g = golden.GetPixel(x, y);
                const unsigned long expected = (unsigned long)g.r << 16 | (unsigned long)g.g << 8 | g.b;
                if ((XGetPixel(image, x, y) & 0xFFFFFF) != expected && mismatches++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
            }
        XDestroyImage(image);
        EXPECT_EQ(mismatches, 0) << "first differing pixel at " << first;
    }
    pw::Shutdown();
}
