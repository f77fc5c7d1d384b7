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

        EXPECT_EQ(other.CountMismatches(test::StyleComposite::Left, test::StyleComposite::Top, golden), 0);
    }
    pw::Shutdown();
}
