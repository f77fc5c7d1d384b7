// The window manager's style start-up on X11 (run under xvfb-run), where the
// style's texts are seen and a start without any font says so.
#include "foundation/app/MModule.h"
#include "foundation/system/MSynchronizer.h"
#include "graphics/font/MFontEngine.h"
#include "graphics/font/MSystemFontList.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/window/MWindows.h"
#include "ui/window/MWindowsModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
namespace pw = platform::window;

// With fonts on the machine, a style that cannot be loaded is the program's
// own files' fault, also where the font list was never scanned because the
// cache file answered every font the style looked up.
TEST(StyleStartupX11, ADamagedStyleWithFontsPresentIsNotAMachineWithoutFonts)
{
    if (!std::getenv("DISPLAY") || !pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    MInitFontEngine();
    MGetWindowsSwitches() = MWindowsSwitches();
    MGetWindowsSwitches().openGL = false;
    MWindowsModule module;
    module.SetName(MString("Startup"));
    MSetGlobalModule(&module);
    MWindows::SetGlobal(nullptr);
    const fs::path styles = MModule::GetDataPath_Global(MString("RErodevudAzuvuv")).ToUTF8();
    const fs::path style = styles / "Minimalistic.mstyle";

    // A complete style loaded once leaves every font it looks up in the cache file.
    fs::copy_file(test::CompleteStyleFile(), style, fs::copy_options::overwrite_existing);
    module.CreateWindows();
    ASSERT_TRUE(module.HasWindows());
    module.DestroyWindows();

    // The definition parses in the base style but misses every textured element.
    fs::copy_file(test::TexturedStyleFile(), style, fs::copy_options::overwrite_existing);
    {
        MLocker locker(&MFontEngineLock());
        MGetSystemFontList().Clear(); // no lookup scans it again
    }
    EXPECT_EQ(
        test::ExceptionMessage([&] { module.CreateWindows(); }),
        "Could not load required resources. The software hasn't been installed correctly. Please reinstall "
        "the software and contact our support if it won't help.");
    EXPECT_FALSE(module.HasWindows());

    fs::remove_all(styles);
    MSetGlobalModule(nullptr);
    MGetWindowsSwitches() = MWindowsSwitches();
    pw::Shutdown();
}
