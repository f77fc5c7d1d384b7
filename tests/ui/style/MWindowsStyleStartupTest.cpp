#include "foundation/app/MModule.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"
#include "graphics/font/MSystemFontList.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutFonts.h"
#include "tests/ui/style/PaintLog.h"
#include "tests/ui/style/StyleFixture.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/style/MBaseStylePresetManager.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindows.h"
#include "ui/window/MWindowsModule.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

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
        userStyles = Path(MFile::GetSystemPath(1)) / "RErodevudAzuvuv";
    }
    ~MWindowsStyleStartupTest() override
    {
        module.DestroyWindows();
        fs::remove_all(styles);
        fs::remove_all(userStyles);
        for (bool own : {true, false})
            fs::remove(Path(MWindows::GetStyleSettingsFileName(own)));
        MBaseStylePresetManager presets;
        presets.SetStyleName(MString("Minimalistic"));
        fs::remove(Path(presets.GetPresetFilePath()));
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
    fs::path userStyles; // the per-user styles folder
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

// A start whose styles lie only in the per-user styles folder (none for all
// users, none built in) loads its style from there.
TEST_F(MWindowsStyleStartupTest, StylesOnlyInThePerUserFolderAreLoaded)
{
    fs::remove_all(styles);
    fs::create_directories(userStyles);
    fs::copy_file(test::CompleteStyleFile(), userStyles / "Minimalistic.mstyle");
    EXPECT_EQ(test::ExceptionMessage([&] { module.CreateWindows(); }), "no exception");
    ASSERT_NE(Style(), nullptr);
    EXPECT_EQ(Style()->GetCurrentStyleName().ToUTF8(), "Minimalistic");
    EXPECT_EQ(Style()->GetCaptionHeight(int32_t(MControlType::Window), 2, true), 16) << "parsed";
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

// Where both styles folders exist, the first that holds a style that loads is
// taken, the all-users one before the user's: an all-users folder left empty
// (as earlier versions made it on every start) or holding only a damaged
// style does not hide the user's styles.
TEST_F(MWindowsStyleStartupTest, TheFirstStylesFolderWithAStyleThatLoadsIsTaken)
{
    test::TempDir temporary;
    const fs::path damaged = temporary.Path() / "damaged.mstyle";
    test::WriteFile(damaged, std::string(4096, '\0'));
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, fs::path>> allUsersStyles; // none: the folder is empty
        bool userFolder;
        const char* taken;
        const char* listed; // the styles of the folder taken
    };
    const Case cases[] = {
        {"a complete style in both folders: the all-users one",
         {{"AllUsers", test::CompleteStyleFile()}},
         true,
         "AllUsers",
         "AllUsers"},
        {"an empty all-users folder: the user's", {}, true, "User", "User"},
        {"a damaged all-users style: the user's", {{"AllUsers", damaged}}, true, "User", "User"},
        {"a damaged all-users style before one that loads: that one",
         {{"A", damaged}, {"B", test::CompleteStyleFile()}},
         true,
         "B",
         "A,B"},
        {"the only folder holds a damaged style before one that loads: that one",
         {{"A", damaged}, {"B", test::CompleteStyleFile()}},
         false,
         "B",
         "A,B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& folder : {styles, userStyles})
            fs::remove_all(folder);
        fs::create_directories(styles);
        for (const auto& [name, file] : c.allUsersStyles)
            fs::copy_file(file, styles / (std::string(name) + ".mstyle"));
        if (c.userFolder) {
            fs::create_directories(userStyles);
            fs::copy_file(test::CompleteStyleFile(), userStyles / "User.mstyle");
        }
        EXPECT_EQ(test::ExceptionMessage([&] { module.CreateWindows(); }), "no exception");
        if (!MWindows::Get())
            continue;
        EXPECT_EQ(Style()->GetCurrentStyleName().ToUTF8(), c.taken);
        MStringList list;
        Style()->GetStyleList(list);
        EXPECT_EQ(list.Join(MString(",")).ToUTF8(), c.listed) << "the configuration lists the folder taken";
        if (std::string(c.taken) == "User") {
            // A style that loads put into the all-users folder meanwhile: the list still shows the folder
            // the style in use came from.
            fs::remove_all(styles);
            fs::create_directories(styles);
            fs::copy_file(test::CompleteStyleFile(), styles / "AllUsers.mstyle");
            list.Clear();
            Style()->GetStyleList(list);
            EXPECT_EQ(list.Join(MString(",")).ToUTF8(), "User")
                << "the folder in use, not the first that loads";
        }
        module.DestroyWindows();
    }
}

// A style that cannot be loaded, with no styles folder that holds one to take
// another from, ends the start with its error before anything is written: no
// data folder, no settings folder, no styles folder.
TEST_F(MWindowsStyleStartupTest, AStyleThatCannotBeLoadedWritesNothing)
{
    const fs::path root = std::getenv("TARNWICK_SYSTEM_ROOT");
    const auto entries = [&] {
        std::set<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            found.insert(entry.path());
        return found;
    };
    test::TempDir temporary;
    const fs::path damaged = temporary.Path() / "damaged.mstyle";
    test::WriteFile(damaged, std::string(4096, '\0'));
    // As in the installer, which so reads no "GPU.xml" (and makes no folder for it).
    MGetWindowsSwitches().openGL = false;
    enum Folder { Missing, Empty, DamagedStyle };
    struct Case {
        const char* what;
        bool builtIn;
        Folder allUsers;
        Folder user;
    };
    const Case cases[] = {
        {"without a built-in style", false, Missing, Missing},
        {"both styles folders empty", false, Empty, Empty},
        {"a damaged all-users style, no user's folder", false, DamagedStyle, Missing},
        {"an empty all-users folder, a damaged user's style", false, Empty, DamagedStyle},
        {"with a damaged built-in style", true, Missing, Missing}, // last: the module keeps it
    };
    for (const Case& c : cases) {
        fs::remove_all(styles);
        fs::remove_all(userStyles);
        // The program's data folders, which the settings files lie in, as before its first start.
        for (const MString& data :
             {MModule::FindDataPath_Global(module.GetName()), MModule::FindDataPath_User(module.GetName())})
            if (!data.IsEmpty())
                fs::remove_all(Path(data));
        for (const auto& [folder, content] : {std::pair(styles, c.allUsers), std::pair(userStyles, c.user)}) {
            if (content != Missing)
                fs::create_directories(folder);
            if (content == DamagedStyle)
                fs::copy_file(damaged, folder / "Minimalistic.mstyle");
        }
        if (c.builtIn)
            BuiltIn(damaged);
        const std::set<fs::path> before = entries();
        EXPECT_EQ(test::ExceptionMessage([&] { module.CreateWindows(); }),
                  "Could not load required resources. The software hasn't been installed correctly. Please "
                  "reinstall the software and contact our support if it won't help.")
            << c.what;
        std::vector<fs::path> written;
        for (const fs::path& entry : entries())
            if (!before.count(entry))
                written.push_back(entry.lexically_relative(root));
        EXPECT_TRUE(written.empty()) << c.what << ": " << testing::PrintToString(written);
    }
    MGetWindowsSwitches() = MWindowsSwitches();
}

// Headless, no text is ever seen: on a machine without any font file the
// style loads all the same, its fonts closed, so that every text measures
// empty and nothing is drawn.
TEST_F(MWindowsStyleStartupTest, HeadlessTheStyleLoadsWithoutAnyFont)
{
    if (geteuid() != 0)
        GTEST_SKIP()
            << "the font folders are hidden in a mount namespace, which only the administrator may make";
    BuiltIn(test::CompleteStyleFile());
    ASSERT_EQ(platform::window::GetBackendKind(), platform::window::BackendKind::Headless);
    if (!test::PrivateMountsPossible())
        GTEST_SKIP() << test::NoPrivateMounts;
    const int code = test::InChild([&] {
        std::vector<std::string> folders;
        const MStringList scanned = MSystemFontFolders();
        for (int32_t i = 0; i < scanned.GetCount(); ++i)
            folders.push_back(scanned.GetItem(i).ToUTF8());
        if (!test::HideFolders(folders))
            _exit(10);
        MGetSystemFontList().Clear(); // scanned again, finding nothing
        module.CreateWindows();
        MFont::EnsureSystemFontsScanned();
        if (MFont::GetSystemFontCount() != 0)
            _exit(11);
        for (const MStdFont id : {MStdFont::Normal, MStdFont::Bold, MStdFont::Large4}) {
            MFont* font = Style()->GetFont(id, nullptr, MDrawState());
            if (font->IsOpen() || font->GetTextWidth(MString("Next >")) != 0)
                _exit(12);
        }
        _exit(0);
    });
    EXPECT_EQ(code, 0) << "1: the start failed, 10: no namespace, 11: fonts found, 12: a font is open";
}

// The font folders are hidden only in a namespace whose mounts could all be
// made private: in a changed root whose "/" is no mount point the mount that
// holds it may pass a new mount on to other namespaces, whatever the mounts
// that can be seen from inside say.
TEST(WithoutFonts, NoFolderIsHiddenWhereTheRootCannotBeMadePrivate)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a changed root and a mount namespace are the administrator's";
    test::TempDir dir;
    const fs::path changed = dir.Path();
    fs::create_directories(changed / "proc" / "self");
    fs::create_directories(changed / "fonts");
    test::WriteFile(changed / "proc" / "self" / "mountinfo",
                    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n");
    const int code = test::InChild([&] {
        if (chroot(changed.c_str()) != 0 || chdir("/") != 0)
            _exit(10);
        _exit(test::HideFolders({"/fonts"}) ? 11 : 0);
    });
    EXPECT_EQ(code, 0) << "10: no changed root, 11: hidden all the same";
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

// Settings that name a colour scheme which cannot be decoded still count as
// read: the style keeps its own colours and the reason goes to standard error.
TEST_F(MWindowsStyleStartupTest, WizardRunsWithItsSwitchOnlyWhenNoSettingsCouldBeRead)
{
    ASSERT_TRUE(platform::window::Initialize(platform::window::BackendKind::Headless));
    MGetWindowsSwitches().openGL = false;
    StyleFile("Minimalistic.mstyle", test::CompleteStyleFile());
    test::WriteColorSchemes("Minimalistic",
                            "<preset name=\"Red\" MainColor0=\"FF0000FF\"/>"
                            "<preset name=\"Damaged\" MainColor0=\"00FF00FF\"/>",
                            true, 1);
    int shown = 0;
    MSetModalIdleHandler([&](MControl* window) {
        shown += window->GetId() == MString("StyleWizard");
        window->EndModal(int32_t(MModalValue::Cancel));
    });
    struct Case {
        const char* what;
        const char* sharedFile; // its attributes; none when null
        int shown;
        bool ownWritten;
        bool switchAfter;
        const char* error; // what standard error tells
    };
    const Case cases[] = {
        {"no settings: the wizard, then the own file whatever it answered", nullptr, 1, true, true, ""},
        {"settings read: no wizard, the switch cleared", R"(EditorMode="Knobs")", 0, false, false, ""},
        {"a damaged colour scheme: settings read with the style's own colours",
         R"(Style="Minimalistic" SetDefaultColors="1" ColorScheme="1")", 0, false, false,
         "Source compressed stream has invalid content."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown = 0;
        for (bool own : {true, false})
            fs::remove(Path(MWindows::GetStyleSettingsFileName(own)));
        if (c.sharedFile)
            SettingsFile(false, c.sharedFile);
        MWindows::SetStyleWizardSwitch(true);
        testing::internal::CaptureStderr();
        module.CreateWindows();
        const std::string error = testing::internal::GetCapturedStderr();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(fs::exists(Path(MWindows::GetStyleSettingsFileName(true))), c.ownWritten);
        EXPECT_EQ(MWindows::GetStyleWizardSwitch(), c.switchAfter);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        ASSERT_NE(Style(), nullptr);
        EXPECT_EQ(test::Hex(Style()->GetMainColor(0)), "5A6A7FFF") << "the definition's own colour";
        module.DestroyWindows();
    }
    MSetModalIdleHandler(nullptr);
    MGetWindowsSwitches() = MWindowsSwitches();
    platform::window::Shutdown();
}

} // namespace
