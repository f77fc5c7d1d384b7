// The built-in style's composite at factor 1.0 as a real X11 window (run under
// xvfb-run): the screen shows exactly the golden image, in RGB.
#include "graphics/bitmap/MBitmap.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/StyleComposite.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

TEST(BuiltInStyleX11, CompositeReadBackEqualsTheGolden)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    MBitmap golden;
    golden.LoadPNG(MString(TARNWICK_TEST_DATA "/style/composite_1.0.png"));
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the style composite on X11", std::chrono::seconds(30));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        test::StyleComposite composite(1.0);
        ASSERT_TRUE(composite.Size() == golden.GetSize());
        composite.Show();
        ASSERT_TRUE(test::x11::PumpUntil([&] { return other.FindByTitle("composite") != 0; }));
        test::x11::PumpUntil([] { return false; }, 100);

        XSync(other.display, False);
        const MPoint size = composite.Size();
        XImage* image
            = XGetImage(other.display, other.Root(), test::StyleComposite::Left, test::StyleComposite::Top,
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
