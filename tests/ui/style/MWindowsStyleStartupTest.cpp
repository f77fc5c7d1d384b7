#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "platform/window/WindowSystem.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindows.h"
#include "ui/window/MWindowsModule.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

fs::path Path(const MString& path) { return fs::path(path.ToUTF8()); }

// The window manager's style start-up with a module whose resources may hold
// the built-in style, and the style settings files and styles folder of the
// test's system root.
class MWindowsStyleStartupTest : public testing::Test {
protected:
    MWindowsStyleStartupTest()
    {
        MInitFontEngine();
        // The own settings file lies below the program's name.
        module.SetName(MString("Startup"));
        MSetGlobalModule(&module);
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches().editorMode = 2;
        styles = Path(MModule::GetDataPath_Global(MString("RErodevudAzuvuv")));
    }
    ~MWindowsStyleStartupTest() override
    {
        module.DestroyWindows();
        fs::remove_all(styles);
        for (bool own : {true, false})
            fs::remove(Path(MWindows::GetStyleSettingsFileName(own)));
        MSetGlobalModule(nullptr);
    }

    // The style file as the module's built-in "mstyle" resource.
    void BuiltIn(const fs::path& file)
    {
        const std::string bytes = test::ReadFile(file);
        MXMLItem index(MString("library"));
        MXMLItem* item = index.GetOrAddSubItem(MString("resources"))->GetOrAddSubItem(MString("resourcemstyle"));
        item->SetAttribute(MString("id"), MString("mstyle"));
        item->SetAttribute(MString("offset"), MString("0"));
        item->SetAttribute(MString("size"), MString::FromInt64(int64_t(bytes.size())));
        MMemoryStream stream;
        MResourceLibrary::Write(stream, index, bytes.data(), int32_t(bytes.size()));
        stream.Rewind();
        module.GetResources().Load(stream);
    }
    void SettingsFile(bool own, const std::string& attributes)
    {
        const fs::path path = Path(MWindows::GetStyleSettingsFileName(own));
        fs::create_directories(path.parent_path());
        test::WriteFile(path, "<?xml version=\"1.0\"?><StyleConfiguration " + attributes + "/>");
    }
    void StyleFile(const char* name, const fs::path& file)
    {
        fs::create_directories(styles);
        fs::copy_file(file, styles / name, fs::copy_options::overwrite_existing);
    }
    MTexturedStyle* Style() { return dynamic_cast<MTexturedStyle*>(MWindows::Get()->GetStyle()); }

    MWindowsModule module;
    fs::path styles;
};

TEST_F(MWindowsStyleStartupTest, BuiltInStyleReadsNoSettings)
{
    BuiltIn(test::CompleteStyleFile());
    SettingsFile(true, R"(EditorMode="Sliders" Style="Other")");
    SettingsFile(false, R"(EditorMode="Knobs")");
    module.CreateWindows();
    ASSERT_NE(MWindows::Get(), nullptr);
    ASSERT_NE(Style(), nullptr);
    EXPECT_EQ(MGetWindowsSwitches().editorMode, 2);
    EXPECT_EQ(MWindows::Get()->GetStyleSettingsSource(), -1);
    EXPECT_TRUE(Style()->GetCurrentStyleName().IsEmpty()) << "no settings were applied";
    EXPECT_EQ(Style()->GetCaptionHeight(int32_t(MControlType::Window), 2, true), 16) << "parsed";
    EXPECT_FALSE(MWindows::Get()->GetStyleWizardSwitch());
}

TEST_F(MWindowsStyleStartupTest, SharedSettingsFileChoosesTheStyle)
{
    StyleFile("Chosen.mstyle", test::CompleteStyleFile());
    StyleFile("Minimalistic.mstyle", test::CompleteStyleFile());
    SettingsFile(false, R"(EditorMode="Knobs" Style="Chosen")");
    module.CreateWindows();
    ASSERT_NE(Style(), nullptr);
    EXPECT_EQ(MWindows::Get()->GetStyleSettingsSource(), 0);
    EXPECT_EQ(MGetWindowsSwitches().editorMode, 1);
    EXPECT_EQ(Style()->GetCurrentStyleName().ToUTF8(), "Chosen");

    MXMLItem item;
    EXPECT_TRUE(MWindows::Get()->LoadStyleSettings(item));
    SettingsFile(true, R"(Style="Own")");
    EXPECT_FALSE(MWindows::Get()->LoadStyleSettings(item));
    EXPECT_EQ(MWindows::Get()->GetStyleSettingsSource(), 1);
}

TEST_F(MWindowsStyleStartupTest, WithoutSettingsTheStyleLoadsFromEmptySettings)
{
    StyleFile("Minimalistic.mstyle", test::CompleteStyleFile());
    module.CreateWindows();
    ASSERT_NE(Style(), nullptr);
    EXPECT_EQ(MWindows::Get()->GetStyleSettingsSource(), -1);
    EXPECT_EQ(Style()->GetCurrentStyleName().ToUTF8(), "Minimalistic");
    EXPECT_EQ(MGetWindowsSwitches().editorMode, 2);
}

TEST_F(MWindowsStyleStartupTest, BrokenStyleLeavesNoWindowManager)
{
    // The definition parses in the base style but misses every textured element.
    StyleFile("Minimalistic.mstyle", test::TexturedStyleFile());
    EXPECT_EQ(test::ExceptionMessage([&] { module.CreateWindows(); }),
              "Could not load required resources. The software hasn't been installed correctly. Please reinstall "
              "the software and contact our support if it won't help.");
    EXPECT_EQ(MWindows::Get(), nullptr);
    EXPECT_FALSE(module.HasWindows());
}

TEST_F(MWindowsStyleStartupTest, CreateTwiceMakesOneManagerAndDestroyAloneDoesNothing)
{
    module.DestroyWindows();
    EXPECT_EQ(MWindows::Get(), nullptr);
    BuiltIn(test::CompleteStyleFile());
    module.CreateWindows();
    MWindows* created = MWindows::Get();
    ASSERT_NE(created, nullptr);
    module.CreateWindows();
    EXPECT_EQ(MWindows::Get(), created);
    module.DestroyWindows();
    EXPECT_EQ(MWindows::Get(), nullptr);
}

TEST_F(MWindowsStyleStartupTest, WizardRunsWithItsSwitchOnlyWhenNoSettingsCouldBeRead)
{
    ASSERT_TRUE(platform::window::Initialize(platform::window::BackendKind::Headless));
    MGetWindowsSwitches().openGL = false;
    StyleFile("Minimalistic.mstyle", test::CompleteStyleFile());
    int shown = 0;
    MSetModalIdleHandler([&](MControl* window) {
        shown += window->GetId() == MString("StyleWizard");
        window->EndModal(int32_t(MModalValue::Cancel));
    });
    struct Case {
        const char* what;
        bool sharedFile;
        int shown;
        bool ownWritten;
        bool switchAfter;
    };
    const Case cases[] = {
        {"no settings: the wizard, then the own file whatever it answered", false, 1, true, true},
        {"settings read: no wizard, the switch cleared", true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown = 0;
        for (bool own : {true, false})
            fs::remove(Path(MWindows::GetStyleSettingsFileName(own)));
        if (c.sharedFile)
            SettingsFile(false, R"(EditorMode="Knobs")");
        MWindows::SetStyleWizardSwitch(true);
        module.CreateWindows();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(fs::exists(Path(MWindows::GetStyleSettingsFileName(true))), c.ownWritten);
        EXPECT_EQ(MWindows::GetStyleWizardSwitch(), c.switchAfter);
        module.DestroyWindows();
    }
    MSetModalIdleHandler(nullptr);
    MGetWindowsSwitches() = MWindowsSwitches();
    platform::window::Shutdown();
}

} // namespace
