#include "foundation/app/MModule.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "tests/foundation/app/AppTestSupport.h"
#include "tests/support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path SandboxRoot() { return fs::path(std::getenv("TARNWICK_SYSTEM_ROOT")); }
fs::path GlobalFolder() { return SandboxRoot() / "var/lib/Tarnwick"; }
fs::path UserFolder() { return fs::path(MFile::GetSystemPath(1).ToUTF8()); }

std::string Utf8(const MString& s) { return s.ToUTF8(); }

// The module of the tests: a main run chosen by the test, services of its own.
class TestModule : public MModule {
public:
    int32_t PerformMain() override
    {
        if (behaviour == 1)
            throw MException("failed run");
        if (behaviour == 2)
            throw std::runtime_error("not a framework exception");
        return 7;
    }
    void RegisterAllPlugins(const char* text) override { registered = text; }

    int behaviour = 0;
    std::string registered;
};

// Makes a module the global one for a test's lifetime.
struct GlobalModuleScope {
    explicit GlobalModuleScope(MModule& module) { MSetGlobalModule(&module); }
    ~GlobalModuleScope() { MSetGlobalModule(nullptr); }
};

intptr_t AddOne(MModule*, intptr_t argument) { return argument + 1; }
intptr_t Negate(MModule*, intptr_t argument) { return -argument; }

TEST(MModuleTest, ResourceFileCandidateReplacesTheFileNamesExtension)
{
    struct Case {
        const char* path;
        const char* candidate;
    };
    const Case cases[] = {
        {"/opt/app/tool.exe", "/opt/app/tool.mrf"},  {"/opt/app/tool", "/opt/app/tool.mrf"},
        {"/opt/app.d/tool", "/opt/app.d/tool.mrf"},  {"/opt/app/tool.", "/opt/app/tool.mrf"},
        {"/opt/app/x.tar.gz", "/opt/app/x.tar.mrf"}, {"tool.bin", "tool.mrf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(MModule::GetResourceFileCandidate(c.path)), c.candidate) << c.path;
}

TEST(MModuleTest, InitializeTakesTheProgramFileAndItsName)
{
    TestModule module;
    EXPECT_EQ(module.GetName(), "");
    EXPECT_EQ(module.GetDocumentationFolderName(), "Doc");
    module.Initialize();
    const fs::path self = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(Utf8(module.GetFilePath()), self.string());
    EXPECT_EQ(Utf8(module.GetName()), self.stem().string());
    EXPECT_TRUE(module.GetResources().IsEmpty())
        << "this program links no resources and has no resource file";

    TestModule named;
    named.SetName("Chosen");
    named.Initialize();
    EXPECT_EQ(named.GetName(), "Chosen") << "a name set before Initialize is kept";
}

TEST(MModuleTest, LinkedResourcesAndDocumentationAreLoadedAndDamageIsSwallowed)
{
    const std::string block = test::SmallLibraryWithOneResource();
    MRegisterGlobalResources(block.data(), int32_t(block.size()));
    MRegisterDocumentation("Linked documentation.");
    TestModule module;
    MLoadGlobalResources(module);
    EXPECT_EQ(module.GetResources().GetResourceCount(), 1);
    EXPECT_EQ(Utf8(module.GetDocumentation().ReadAllText(true)), "Linked documentation.");

    const std::string damaged = block.substr(0, block.size() - 1);
    MRegisterGlobalResources(damaged.data(), int32_t(damaged.size()));
    MRegisterDocumentation(nullptr);
    TestModule other;
    MLoadGlobalResources(other);
    EXPECT_TRUE(other.GetResources().IsEmpty()) << "a damaged block leaves no resources and throws nothing";
    MRegisterGlobalResources(nullptr, 0);
}

// The run ends outside any window, so its reason goes to standard error.
TEST(MModuleTest, PerformMainTurnsEveryExceptionIntoMinusOneAndNamesIt)
{
    struct Case {
        int behaviour;
        int32_t result;
        std::string written;
    };
    const Case cases[] = {
        {0, 7, ""},
        {1, -1, "failed run\n"},
        {2, -1, "SYSTEM EXCEPTION! MModule::PerformMain_: not a framework exception\n"},
    };
    TestModule module;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        module.behaviour = c.behaviour;
        testing::internal::CaptureStderr();
        EXPECT_EQ(module.PerformMain_(), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
    }
    EXPECT_EQ(module.PerformMainGuarded(), -1);
}

TEST(MModuleTest, ServicesAreCalledByExactName)
{
    TestModule module;
    EXPECT_EQ(module.CallService("AddOne", 1), -1) << "no service yet";
    module.AddService("AddOne", AddOne);
    module.AddService("Negate", Negate);
    module.AddService("AddOne", Negate);
    EXPECT_EQ(module.CallService("AddOne", 41), 42) << "the first of two services of one name";
    EXPECT_EQ(module.CallService("Negate", 5), -5);
    EXPECT_EQ(module.CallService("addone", 41), -1) << "names compare byte for byte";

    EXPECT_EQ(module.CallService("MRegisterAllPlugins", reinterpret_cast<intptr_t>("plug-ins")), 0);
    EXPECT_EQ(module.registered, "plug-ins");
}

TEST(MModuleTest, SixtyFifthServiceIsRefused)
{
    TestModule module;
    for (int i = 0; i < MModule::MaxServices; ++i)
        module.AddService("AddOne", AddOne);
    EXPECT_THROW(module.AddService("Negate", Negate), MException);
    EXPECT_EQ(module.CallService("Negate", 1), -1);
}

TEST(MModuleTest, DataPathsLiveBelowTheSystemFolders)
{
    const MString global = MModule::GetDataPath_Global("GlobalOnly");
    EXPECT_EQ(Utf8(global), (GlobalFolder() / "GlobalOnly").string());
    EXPECT_TRUE(fs::is_directory(GlobalFolder() / "GlobalOnly"));

    // No user folder: with fall-back the global one (created), without it the user one (created).
    EXPECT_EQ(Utf8(MModule::GetDataPath_User("FallBack", true)), (GlobalFolder() / "FallBack").string());
    EXPECT_TRUE(fs::is_directory(GlobalFolder() / "FallBack"));
    EXPECT_FALSE(fs::exists(UserFolder() / "FallBack"));
    EXPECT_EQ(Utf8(MModule::GetDataPath_User("Own", false)), (UserFolder() / "Own").string());
    EXPECT_TRUE(fs::is_directory(UserFolder() / "Own"));
    EXPECT_EQ(Utf8(MModule::GetDataPath_User("Own", true)), (UserFolder() / "Own").string())
        << "an existing user folder is taken even with fall-back";
}

// The data folders follow the rule of every folder the installer writes
// into, and so does the folder asked for below one: nothing is made in one
// that another user's link leads to, that belongs to another user or that
// others may write.
TEST(MModuleTest, DataPathsRefuseFoldersOfOtherUsers)
{
    struct Case {
        const char* label;
        fs::path folder; // the data folder
        MString (*path)(); // asks for "Refused" below it
        const char* planted; // the folder refused below the data folder ("" for the data folder)
        bool theirs; // given to another user, else writable by others
    };
    const auto global = [] { return MModule::GetDataPath_Global("Refused"); };
    const auto user = [] { return MModule::GetDataPath_User("Refused", false); };
    const Case cases[] = {
        {"the global folder", GlobalFolder(), global, "", false},
        {"the user folder", UserFolder(), user, "", false},
        {"a folder below the global one that others may write", GlobalFolder(), global, "Refused", false},
        {"a folder below the user one that others may write", UserFolder(), user, "Refused", false},
        {"another user's folder below the global one", GlobalFolder(), global, "Refused", true},
        {"another user's folder below the user one", UserFolder(), user, "Refused", true},
    };
    const auto listing = [](const fs::path& folder) {
        std::vector<fs::path> entries;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            entries.push_back(entry.path());
        return entries;
    };
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path refused = *c.planted ? c.folder / c.planted : c.folder;
        fs::create_directories(refused);
        if (c.theirs && chown(refused.c_str(), 65534, 65534) != 0) {
            skipped.push_back(c.label);
            fs::remove_all(refused);
            continue;
        }
        if (!c.theirs)
            fs::permissions(refused, fs::perms(0777));
        const std::vector<fs::path> before = listing(c.folder);
        std::string message;
        try {
            c.path();
        } catch (const MException& e) {
            message = e.GetMessage().ToUTF8();
        }
        EXPECT_EQ(message,
                  "The destination folder \"" + refused.string()
                      + (c.theirs ? "\" belongs to another user." : "\" may be written by other users."));
        EXPECT_EQ(listing(c.folder), before) << "made in a refused folder";
        fs::permissions(c.folder, fs::perms(0755));
        if (*c.planted)
            fs::remove_all(refused);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "folders are given to another user by the administrator only: the rows "
                     << testing::PrintToString(skipped) << " did not run";
}

TEST(MModuleTest, UserFileIsCopiedFromTheGlobalFolderOnce)
{
    TestModule module;
    module.SetName("Copier");
    GlobalModuleScope scope(module);
    fs::create_directories(GlobalFolder() / "Copier");
    test::WriteFile(GlobalFolder() / "Copier/settings.xml", "global copy");

    const MString path = MModule::GetDataPath_File_User("settings.xml");
    EXPECT_EQ(Utf8(path), (UserFolder() / "Copier/settings.xml").string());
    EXPECT_EQ(test::ReadFile(UserFolder() / "Copier/settings.xml"), "global copy");

    test::WriteFile(UserFolder() / "Copier/settings.xml", "edited by the user");
    MModule::GetDataPath_File_User("settings.xml");
    EXPECT_EQ(test::ReadFile(UserFolder() / "Copier/settings.xml"), "edited by the user");

    EXPECT_EQ(Utf8(MModule::GetDataPath_File_User("missing.xml")),
              (UserFolder() / "Copier/missing.xml").string());
    EXPECT_FALSE(fs::exists(UserFolder() / "Copier/missing.xml")) << "nothing to copy";
    EXPECT_EQ(Utf8(MModule::GetDataPath_File_Global("x.cfg", false)), (GlobalFolder() / "x.cfg").string());
}

// A user's copy is believed as the user's own by later runs: an all-users
// file that another user could have written is not copied.
TEST(MModuleTest, AGlobalFileThatAnotherUserCouldHaveWrittenIsNotCopied)
{
    TestModule module;
    module.SetName("Careful");
    GlobalModuleScope scope(module);
    fs::create_directories(GlobalFolder() / "Careful");
    struct Case {
        const char* what;
        fs::perms mode;
        uid_t owner; // -1: the runner
        gid_t group; // -1: the runner's
        bool copied;
    };
    const Case cases[] = {
        {"the administrator's or the runner's", fs::perms(0644), uid_t(-1), gid_t(-1), true},
        {"writable by everyone", fs::perms(0666), uid_t(-1), gid_t(-1), false},
        {"writable by a group of another user", fs::perms(0664), uid_t(-1), 65534, false},
        {"another user's", fs::perms(0644), 65534, gid_t(-1), false},
    };
    for (const Case& c : cases) {
        if ((c.owner != uid_t(-1) || c.group != gid_t(-1)) && geteuid() != 0)
            continue; // only the administrator can give a file away
        const fs::path global = GlobalFolder() / "Careful/shared.cfg";
        const fs::path user = UserFolder() / "Careful/shared.cfg";
        fs::remove(user);
        test::WriteFile(global, "all users");
        fs::permissions(global, c.mode);
        ASSERT_EQ(chown(global.c_str(), c.owner, c.group), 0) << c.what;
        EXPECT_EQ(Utf8(MModule::GetDataPath_File_User("shared.cfg")), user.string()) << c.what;
        EXPECT_EQ(fs::exists(user), c.copied) << c.what;
        fs::remove(global);
    }
}

// Neither a link (the administrator's own, to the administrator's own file)
// nor anything but a regular file is such an all-users file: it is passed
// over, and the user's path is still given.
TEST(MModuleTest, AGlobalLinkOrFifoIsPassedOverAndTheUserPathStillGiven)
{
    TestModule module;
    module.SetName("Passed");
    GlobalModuleScope scope(module);
    const fs::path folder = GlobalFolder() / "Passed";
    fs::create_directories(folder);
    test::WriteFile(folder / "target.cfg", "all users");
    fs::create_symlink(folder / "target.cfg", folder / "link.cfg");
    ASSERT_EQ(mkfifo((folder / "fifo.cfg").c_str(), 0644), 0);
    for (const char* name : {"link.cfg", "fifo.cfg"}) {
        const fs::path user = UserFolder() / "Passed" / name;
        MString path;
        EXPECT_NO_THROW(path = MModule::GetDataPath_File_User(name)) << name;
        EXPECT_EQ(Utf8(path), user.string()) << name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(user))) << name << " copied";
    }
}

TEST(MModuleTest, DocumentationIsReadFromTheDataFolder)
{
    EXPECT_EQ(MModule::LoadDocumentation("Missing"), "");
    fs::create_directories(GlobalFolder() / "Data");
    test::WriteFile(GlobalFolder() / "Data/Help.txt", "Line one\nLine two\n");
    EXPECT_EQ(Utf8(MModule::LoadDocumentation("Help")), "Line one\nLine two\n");
}

TEST(MModuleTest, GlobalFolderThatCannotBeMadeMeansNoGlobalFile)
{
    // A file where the global data folder belongs, as for a user who may not create it.
    fs::remove_all(GlobalFolder());
    fs::create_directories(GlobalFolder().parent_path());
    test::WriteFile(GlobalFolder(), "in the way");

    EXPECT_THROW(MModule::GetDataPath_Global("Any"), MException);
    EXPECT_EQ(Utf8(MModule::GetDataPath_File_User("a.cfg", false)), (UserFolder() / "a.cfg").string());
    EXPECT_EQ(MModule::LoadDocumentation("Help"), "");
    fs::remove(GlobalFolder());
}

} // namespace

namespace {

std::string engineLog;
void StartTestEngine() { engineLog += "start;"; }
void StopTestEngine() { engineLog += "stop;"; }

} // namespace

TEST(MModuleTest, RegisteredEnginesLiveWithEachModule)
{
    engineLog.clear();
    {
        MModule first;
        MRegisterModuleEngine(StartTestEngine, StopTestEngine);
        EXPECT_EQ(engineLog, "start;") << "registered while a module exists: started at once";
    }
    EXPECT_EQ(engineLog, "start;stop;");
    {
        MModule second;
        EXPECT_EQ(engineLog, "start;stop;start;");
        {
            MModule plugin;
        }
        EXPECT_EQ(engineLog, "start;stop;start;") << "a plug-in's module neither restarts nor stops them";
    }
    EXPECT_EQ(engineLog, "start;stop;start;stop;");
}
