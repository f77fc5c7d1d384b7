// The signal generator editor's two pages as real X11 windows (run under
// xvfb-run): the screen shows exactly their golden images, in RGB.
#include "graphics/bitmap/MBitmap.h"
#include "platform/window/WindowSystem.h"
#include "tests/audio/editors/SignalGeneratorEditorScene.h"
#include "tests/support/Watchdog.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <cstdlib>

// The style's header first: it includes framework headers before the X ones.
#include "tests/x11window/BuiltInStyleOnX11.h"

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

TEST(SignalGeneratorEditorX11, PagesReadBackAsTheirGoldens)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    MBitmap normal, harmonics;
    normal.LoadPNG(MString(TARNWICK_TEST_DATA "/editors/signal_generator_normal_1.0.png"));
    harmonics.LoadPNG(MString(TARNWICK_TEST_DATA "/editors/signal_generator_harmonics_1.0.png"));
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the signal generator editor on X11", std::chrono::seconds(30));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        test::x11::BuiltInStyleOnX11 style;
        test::SignalGeneratorEditorScene scene;
        scene.window->Show();
        scene.window->Relayout();
        ASSERT_TRUE(test::x11::PumpUntil([&] { return other.FindByTitle("signalgenerator") != 0; }));
        test::x11::PumpUntil([] { return false; }, 100);
        ASSERT_TRUE(scene.window->GetSize() == normal.GetSize());
        using Scene = test::SignalGeneratorEditorScene;
        EXPECT_EQ(other.CountMismatches(Scene::Left, Scene::Top, normal), 0);

        scene.ShowHarmonicsPage();
        style.windows.OnTimer();
        test::x11::PumpUntil([] { return false; }, 100);
        EXPECT_EQ(other.CountMismatches(Scene::Left, Scene::Top, harmonics), 0);
    }
    pw::Shutdown();
}
