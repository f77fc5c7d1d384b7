// The window manager's style settings file and its fitting of a window to the screen.
#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"
#include "tests/support/ExternalTool.h"
#include "tests/ui/style/StyleFixture.h"
#include "tests/ui/window/NativeWindowTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace pw = platform::window;

// A style that logs the size and style name of every settings item it loads.
class SettingsLogStyle : public test::BaseStyleUnderTest {
public:
    // One entry per LoadSettings call: the ResizeX value or -, followed by the style name and the
    // SetDefaultColors value when a Style attribute is present.
    std::vector<std::string> loads;

    void LoadSettings(MXMLItem& settings) override
    {
        std::string entry = settings.GetAttribute(MString("ResizeX"), MString("-")).ToUTF8();
        if (settings.HasAttribute(MString("Style"))) {
            entry += " " + settings.GetAttribute().ToUTF8();
            entry += " " + settings.GetAttribute(MString("SetDefaultColors"), MString()).ToUTF8();
        }
        loads.push_back(entry);
        // The item is passed on, so the logged settings also take effect on the style.
        MBaseStyle::LoadSettings(settings);
    }
};

class MWindowsStyleSettingsTest : public test::NativeWindowTest {
protected:
    // A named global module is installed before the style loads. SetStyle takes ownership of the
    // style, while style keeps a raw pointer to it for the tests.
    MWindowsStyleSettingsTest()
    {
        MInitFontEngine();
        module.SetName(MString("SettingsTest"));
        MSetGlobalModule(&module);
        auto owned = std::make_unique<SettingsLogStyle>();
        style = owned.get();
        test::LoadStyleFile(*style, test::PackedStyle());
        windows->SetStyle(std::move(owned));
        style->ParseStyle(windows.get());
    }
    ~MWindowsStyleSettingsTest() override
    {
        // Removes both settings files, clears the monitors and the global module, so no state
        // reaches the next test.
        for (bool own : {true, false})
            fs::remove(Path(own));
        pw::headless::SetMonitors({});
        MSetGlobalModule(nullptr);
    }

    // true selects the own settings file, false the shared one.
    static fs::path Path(bool own) { return fs::path(MWindows::GetStyleSettingsFileName(own).ToUTF8()); }
    // Scale factors for both axes, applied to the style.
    void Scale(const char* factor)
    {
        MXMLItem settings;
        settings.SetAttribute(MString("ResizeX"), MString(factor));
        settings.SetAttribute(MString("ResizeY"), MString(factor));
        style->LoadSettings(settings);
        style->ParseStyle(windows.get());
        // The loads caused by Scale are cleared, so the fitting test sees only the loads that
        // fitting itself makes.
        style->loads.clear();
    }
    static void Monitor(int32_t width, int32_t height)
    {
        // A single primary monitor whose work area is the whole screen.
        pw::headless::SetMonitors({{{0, 0, width, height}, {0, 0, width, height}, true}});
    }

    MModule module;
    SettingsLogStyle* style = nullptr;
};

TEST_F(MWindowsStyleSettingsTest, SaveWritesTheOwnOrTheSharedFileWithTheEditorMode)
{
    MGetWindowsSwitches().editorMode = 1;
    struct Case {
        int32_t target;
        bool own;
    };
    // Targets -1 and 1 write the own file, 0 and 256 the shared one. Both files are removed first,
    // so only the written one can exist.
    for (const Case& c : {Case {-1, true}, Case {0, false}, Case {256, false}, Case {1, true}}) {
        SCOPED_TRACE(c.target);
        fs::remove(Path(true));
        fs::remove(Path(false));
        windows->SaveStyleSettings(c.target);
        ASSERT_TRUE(fs::exists(Path(c.own)));
        EXPECT_FALSE(fs::exists(Path(!c.own)));
        MXMLItem read;
        read.LoadFromFile(MString::FromUTF8(Path(c.own).string()));
        EXPECT_EQ(read.GetName().ToUTF8(), "StyleConfiguration");
        EXPECT_EQ(read.GetAttribute(MString("EditorMode"), MString()).ToUTF8(), "Knobs");
        EXPECT_EQ(read.GetAttribute(MString("MainColor0"), MString()).ToUTF8(), "5A6A7FFF");
        // The settings are stored as attributes of one StyleConfiguration root with no child
        // items.
        EXPECT_EQ(read.GetChildCount(), 0);
    }
}

TEST_F(MWindowsStyleSettingsTest, FailedSaveKeepsTheOldFile)
{
    fs::create_directories(Path(true).parent_path());
    test::WriteFile(Path(true), "<?xml version=\"1.0\"?><StyleConfiguration ResizeX=\"1.2\"/>");
    const std::string before = test::ReadFile(Path(true));
    // A file-size limit far below the settings makes every write fail, as a full disk does.
    rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process. The limit and the handler are both restored right after the save.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(windows->SaveStyleSettings(-1), MException);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);
    // The old contents remain, and no other file is left beside StyleSettings.cfg.
    EXPECT_EQ(test::ReadFile(Path(true)), before);
    EXPECT_EQ(test::NamesIn(Path(true).parent_path()), std::vector<std::string> {"StyleSettings.cfg"});
}

TEST_F(MWindowsStyleSettingsTest, FittingTriesSmallerFactorsThenMinimalistic)
{
    struct Case {
        const char* scale;
        MPoint screen;
        std::vector<std::string> loads;
        bool fits;
    };
    // The window needs 600 x 500 pixels at factor 1.0, more at larger ones.
    const std::vector<Case> cases = {
        {"2.0", {200, 200}, {"1.8", "1.4", "-", "- Minimalistic 1"}, false},
        {"1.6", {200, 200}, {"1.4", "-", "- Minimalistic 1"}, false},
        {"1.2", {200, 200}, {"1.2 Minimalistic 1"}, false},
        {"2.0", {900, 800}, {"1.8", "1.4"}, true},
        {"2.0", {1300, 1100}, {}, true},
    };
    // At 1.8 the 600 x 500 content needs 1080 x 900, too wide for 900 x 800, while 1.4 gives 840 x
    // 700 and fits, so fitting stops there. At 2.0, 1200 x 1000 fits within 1300 x 1100 with no
    // reload. On 200 x 200 nothing fits, and every case ends by loading Minimalistic with
    // SetDefaultColors 1; "-" marks a load without ResizeX.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scale) + " on " + std::to_string(c.screen.x));
        Monitor(c.screen.x, c.screen.y);
        Scale(c.scale);
        auto window = MakeWindow("fit", MPoint(100, 100), MPoint());
        // Auto-detection lets the window's minimal size follow the 600 x 500 minimum of its
        // content.
        window->SetAutoDetectMinimalSize(true);
        auto* content = new MControl(window.get(), MString("content"));
        content->SetMinClientSizeX(600);
        content->SetMinClientSizeY(500);
        window->SetLayout(content);
        EXPECT_EQ(windows->EnsureWindowFitsTheScreen(window.get(), MPoint(0, 0)), c.fits);
        EXPECT_EQ(style->loads, c.loads);
    }
}

} // namespace
