/*
 * Tests the window manager through the UI test fixture: which controls count as windows and
 * whether any is visible, how style notifications and reapplying a style reach windows, the 100 ms
 * input block timed on a virtual clock, and how the GPU switch file sets the global switches. The
 * last test uses no fixture, so it saves and restores those switches and removes the file it
 * wrote.
 */
#include "tests/support/ui/UiTestSupport.h"

#include "foundation/app/MModule.h"
#include "platform/Clock.h"
#include "ui/window/MRenderer.h"

#include <cstdio>
#include <fstream>

using namespace test;

namespace {

class MWindowsTest : public UiTest {};

} // namespace

TEST_F(MWindowsTest, WindowListAndVisibility)
{
    auto a = MakeWindow("a", MPoint(100, 100));
    auto b = MakeWindow("b", MPoint(100, 100));
    MControl loose(nullptr, MString("loose"));
    EXPECT_TRUE(windows.IsWindow(a.get()) && windows.IsWindow(b.get()));
    EXPECT_FALSE(windows.IsWindow(&loose)) << "only windows with a native window are listed";
    EXPECT_FALSE(windows.IsAnyWindowVisible());
    b->Show();
    EXPECT_TRUE(windows.IsAnyWindowVisible());
    // Destroying a window takes it off the list.
    b.reset();
    EXPECT_EQ(windows.GetWindows(), (std::vector<MControl*> {a.get()}));
}

TEST_F(MWindowsTest, StyleNotificationsReachWindowsOfThatStyle)
{
    auto global = MakeWindow("global", MPoint(100, 100));
    auto own = MakeWindow("own", MPoint(100, 100));
    FlatStyle other;
    own->SetStyle(&other);
    windows.NotifyStyleChanging();
    EXPECT_EQ(windowSystem->log.back(), "StyleChanging");
    // One notification is logged, not one per window.
    EXPECT_EQ(std::count(windowSystem->log.begin(), windowSystem->log.end(), "StyleChanging"), 1);

    global->Show();
    // The timer tick and paint give the shown window its bitmap layer slot, which reapplying the
    // style then drops.
    windows.OnTimer();
    global->PerformPaintDispatch();
    ASSERT_TRUE(global->GetSlots().Contains(MRenderer_MBitmap::LayerTag));
    windows.ReapplyStyle(nullptr);
    EXPECT_FALSE(global->GetSlots().Contains(MRenderer_MBitmap::LayerTag)) << "re-initialised with the style";
    // `other` is destroyed before `own`, so the window must let go of it first.
    own->SetStyle(nullptr);
}

TEST_F(MWindowsTest, InputIsBlockedFor100MillisecondsAfterAHide)
{
    platform::VirtualClock clock(5000);
    // Swapped back at the end so later tests keep the previous clock.
    platform::ClockSource* previous = platform::SetClockSource(&clock);
    EXPECT_TRUE(windows.IsInputAllowed());
    windows.BlockInput();
    EXPECT_FALSE(windows.IsInputAllowed());
    // The block starts at 5000, so it holds through 5099 and ends at 5100.
    clock.SetMilliseconds(5099);
    EXPECT_FALSE(windows.IsInputAllowed());
    clock.SetMilliseconds(5100);
    EXPECT_TRUE(windows.IsInputAllowed());
    windows.BlockInput();
    // 4000 is earlier than the block's start.
    clock.SetMilliseconds(4000);
    EXPECT_TRUE(windows.IsInputAllowed()) << "a clock that went back ends the block";
    windows.BlockInput();
    windows.ResetInputBlock();
    EXPECT_TRUE(windows.IsInputAllowed());
    platform::SetClockSource(previous);
}

TEST(MWindowsSwitchFile, ReadOnlyWhileOpenGLIsOn)
{
    MModule module;
    const std::string path = MModule::GetDataPath_File_User(MString("GPU.xml")).ToUTF8();
    // The MWindows constructed below reads this file.
    std::ofstream(path) << "<GPU Enable=\"0\" Doc=\"1\" GenerateScreenshots=\"1\"/>";
    MWindowsSwitches& switches = MGetWindowsSwitches();
    const MWindowsSwitches saved = switches;
    {
        MWindows windows;
        EXPECT_FALSE(switches.openGL);
        EXPECT_TRUE(switches.documentation);
        EXPECT_TRUE(switches.screenshots);
        EXPECT_FALSE(switches.generateDocumentation);
    }
    // With openGL already false, the file is not read, so documentation keeps its default.
    switches = MWindowsSwitches();
    switches.openGL = false;
    {
        MWindows windows;
        EXPECT_FALSE(switches.documentation) << "the installer's way: OpenGL off, no switch file read";
    }
    switches = saved;
    std::remove(path.c_str());
}
