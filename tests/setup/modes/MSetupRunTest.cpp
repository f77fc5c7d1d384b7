#include "setup/modes/MSetupRun.h"

#include "foundation/crypto/MSignature.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "setup/modes/MSetupModes.h"
#include "setup/update/MWebServer.h"
#include "tests/setup/download/MirrorServer.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/modes/ModesTestSupport.h"
#include "tests/setup/modes/RecordingDialogs.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/window/MModalAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace test;

const fs::path Sources = fs::path(TARNWICK_SAMPLE_SOURCES);

std::string StubBytes()
{
    MSfx sfx(MString::FromUTF8((SampleBuild / "tarnwick-sample-setup").string()));
    std::unique_ptr<MStream> stub(sfx.OpenStub());
    MMemoryStream bytes;
    stub->CopyTo(bytes);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

class SetupRun : public testing::Test {
protected:
    void SetUp() override
    {
        work = SandboxRoot() / "run" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove_all(MainPath());
        fs::remove_all(UserData());
        fs::create_directories(UserData());
        fs::remove(fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Registry.xml");
    }
    void TearDown() override { fs::current_path(SandboxRoot()); }

    static fs::path MainPath() { return fs::path(MFile::GetSystemPath(5).ToUTF8()) / "Tarnwick Sample"; }

    // The sample's wizard walked as data/sample/answers.txt walks it.
    static void QueueWizardAnswers()
    {
        for (const char* control : {"Next", "Next", "licenceagree", "Next", "full", "Next", "Next", "Next", "Exit"})
            MQueueModalAnswer(
                MModalAnswer {MModalAnswer::Kind::Click, MString("MSetupWindow"), MString(control), 0, MString()});
    }

    int32_t Run(const fs::path& program, std::initializer_list<const char*> arguments = {})
    {
        MMemoryStream console;
        return MRunSetup(Arguments(arguments), MString::FromUTF8(program.string()), console, dialogs);
    }

    void ExpectInstalled()
    {
        EXPECT_EQ(MCountModalAnswers(), 0);
        EXPECT_EQ(ReadBytes(MainPath() / "bin" / "tarnwick-sample"),
                  ReadBytes(Sources / "program" / "tarnwick-sample"));
        EXPECT_EQ(ReadBytes(MainPath() / "doc" / "readme.md"), ReadBytes(Sources / "doc" / "readme.md"));
        EXPECT_EQ(ReadBytes(MainPath() / "setup.exe"), StubBytes());
        struct stat info {};
        ASSERT_EQ(stat((MainPath() / "setup.exe").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0755u);
        EXPECT_TRUE(fs::is_regular_file(MainPath() / "setup.state"));
    }

    fs::path work;
    RecordingDialogs dialogs;
    test::BuiltInStyleScene scene;
};

TEST_F(SetupRun, ThePayloadInstallsThroughTheWizardAndTheInstalledCopyChoosesItsMode)
{
    fs::copy_file(SampleBuild / "tarnwick-sample-setup", work / "setup");
    QueueWizardAnswers();
    EXPECT_EQ(Run(work / "setup"), 0);
    ExpectInstalled();
    EXPECT_EQ(std::count_if(dialogs.log.begin(), dialogs.log.end(),
                            [](const std::string& line) { return line.starts_with("error"); }),
              0);

    const fs::path installed = MainPath() / "setup.exe";
    struct Case {
        std::initializer_list<const char*> arguments;
        const char* shown;
        bool failed = false; // the window ended in its error box
    };
    const Case cases[] = {
        {{}, "window: uninstaller"},
        {{"uninstall"}, "window: uninstaller"},
        {{"UPDATE"}, "window: update manager"},
        {{"update"}, "window: update manager", true},
    };
    for (const Case& c : cases) {
        dialogs.log.clear();
        dialogs.updateManagerSucceeds = !c.failed;
        EXPECT_EQ(Run(installed, c.arguments), c.failed ? MSetupExitFailed : 0);
        EXPECT_EQ(dialogs.log, std::vector<std::string> {c.shown});
    }
    dialogs.updateManagerSucceeds = true;
    // "updatesetup" writes the program over "setup.exe" beside it.
    const std::string newer = StubBytes() + "newer";
    WriteBytes(MainPath() / "UpdateSetup.exe", newer);
    dialogs.log.clear();
    EXPECT_EQ(Run(MainPath() / "UpdateSetup.exe", {"now"}), 0);
    EXPECT_EQ(dialogs.log, std::vector<std::string> {});
    EXPECT_EQ(ReadBytes(installed), newer);
}

TEST_F(SetupRun, ExternalDataIsCheckedBeforeItInstalls)
{
    fs::copy_file(SampleBuild / "external" / "tarnwick-setup", work / "setup");
    fs::copy_file(SampleBuild / "external" / "setup.dat", work / "setup.dat");
    const fs::path program = work / "setup";
    WriteBytes(work / "setup.dat.md5", std::string(32, 'A') + "\n");
    dialogs.answers = {false};
    EXPECT_EQ(Run(program), -1);
    EXPECT_EQ(dialogs.log.back(), "question: " + MCorruptDataQuestion().ToUTF8());
    EXPECT_FALSE(fs::exists(MainPath()));

    dialogs.answers = {true};
    QueueWizardAnswers();
    EXPECT_EQ(Run(program), 0);
    ExpectInstalled();
}

// The sample installer with one byte flipped that many bytes before its end:
// 400 lies in the install script, 8 in the trailer's payload size.
std::string FlippedSampleInstaller(size_t fromEnd = 400)
{
    std::string bytes = ReadBytes(SampleBuild / "tarnwick-sample-setup");
    bytes[bytes.size() - fromEnd] = char(~bytes[bytes.size() - fromEnd]);
    return bytes;
}

// A run that cannot open its own file says so; install data that cannot be
// read gets the fixed text with the reason after it, also where the wizard
// reads an item (a payload size that does not fit the payload shifts every
// item). Either is a failed run; nothing is downloaded or installed.
TEST_F(SetupRun, AProgramFileThatCannotBeOpenedOrReadSaysWhy)
{
    const fs::path program = work / "setup";
    const std::string corrupt = MNoInstallerDataText().ToUTF8() + "\n\n";
    // A trailer whose payload would begin before the file does.
    const std::string reaching = StubBytes() + "MSFXMSFX" + std::string(7, '\xff') + '\x7f';
    struct Case {
        const char* name;
        fs::path path;
        std::string bytes; // of the program
        std::string data; // of "setup.dat" beside it (none when empty)
        std::string start; // of the error box
        std::string detail; // in it
    };
    const Case cases[] = {
        {"no path: the file was replaced or removed", "", "", "", MOwnFileReplacedText().ToUTF8(), ""},
        {"a path where no file is any more", work / "missing", "", "", MOwnFileReplacedText().ToUTF8(), ""},
        {"a file that cannot be opened", work / "folder", "", "", MOwnFileText(MString()).ToUTF8(),
         (work / "folder").string()},
        {"a trailer reaching before the file", program, reaching, "", corrupt,
         "Could not perform file seek."},
        {"a byte of the install script flipped", program, FlippedSampleInstaller(), "", corrupt, ""},
        {"a byte of the licence item flipped", program,
         WithDamagedItem(SampleBuild / "tarnwick-sample-setup", "licence"), "", corrupt,
         "Source compressed stream has invalid content."},
        {"a byte of the trailer's payload size flipped", program, FlippedSampleInstaller(8), "", corrupt,
         "Source compressed stream has invalid content."},
        {"data beside it that is no definition", program, StubBytes(), "MSFX but no library", corrupt, ""},
    };
    fs::create_directories(work / "folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(program);
        fs::remove(work / "setup.dat");
        if (!c.bytes.empty())
            WriteBytes(program, c.bytes);
        if (!c.data.empty())
            WriteBytes(work / "setup.dat", c.data);
        dialogs.log.clear();
        EXPECT_EQ(Run(c.path), MSetupExitFailed);
        ASSERT_EQ(dialogs.log.size(), 1u);
        EXPECT_TRUE(dialogs.log[0].starts_with("error: " + c.start)) << dialogs.log[0];
        EXPECT_NE(dialogs.log[0].find(c.detail), std::string::npos) << dialogs.log[0];
        EXPECT_FALSE(fs::exists(work / "setup.download"));
        EXPECT_FALSE(fs::exists(MainPath()));
    }
}

// The program's folder is the one that holds the running program: an
// uninstaller whose path names another installation's folder by the time it
// starts (its folder exchanged meanwhile), or a folder whose entry under the
// program's name is only a link to it, removes nothing, and the bytes of
// the installed "setup.exe" come from the running file, whatever is put at
// its path while the wizard runs.
TEST_F(SetupRun, TheProgramsFolderAndBytesAreThoseOfTheRunningFile)
{
    fs::copy_file(SampleBuild / "tarnwick-sample-setup", work / "setup");
    const int running = open((work / "setup").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(running, 0);
    MSetupSources sources;
    sources.RunningProgram = MString::FromUTF8("/proc/self/fd/" + std::to_string(running));
    bool swapped = false;
    MSetModalAnswerObserver([&](MControl*, const MModalAnswer&) {
        if (!std::exchange(swapped, true)) {
            WriteBytes(work / "another", "another program");
            fs::rename(work / "another", work / "setup");
        }
    });
    QueueWizardAnswers();
    MMemoryStream console;
    EXPECT_EQ(
        MRunSetup(Arguments({}), MString::FromUTF8((work / "setup").string()), console, dialogs, sources), 0);
    MSetModalAnswerObserver(nullptr);
    close(running);
    ExpectInstalled();

    // A program folder that does not hold the running program under its name.
    const fs::path moved = work / "moved";
    fs::create_directories(moved);
    fs::copy_file(MainPath() / "setup.exe", moved / "setup.exe");
    const fs::path linked = work / "linked";
    fs::create_directories(linked);
    fs::create_symlink(MainPath() / "setup.exe", linked / "setup.exe");
    struct Case {
        const char* name;
        fs::path running;
        fs::path path; // of the program
    };
    const Case cases[] = {
        {"the uninstaller that runs stands in another folder than its path now names", moved / "setup.exe",
         MainPath() / "setup.exe"},
        {"the folder's program entry is a link to the running file", MainPath() / "setup.exe",
         linked / "setup.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sources.RunningProgram = MString::FromUTF8(c.running.string());
        dialogs.log.clear();
        EXPECT_EQ(MRunSetup(Arguments({}), MString::FromUTF8(c.path.string()), console, dialogs, sources),
                  MSetupExitFailed);
        EXPECT_EQ(dialogs.log, std::vector<std::string> {"error: " + MOwnFileReplacedText().ToUTF8()});
    }
    sources.RunningProgram = MString();
    dialogs.log.clear();
    EXPECT_EQ(Run(MainPath() / "setup.exe"), 0);
    EXPECT_EQ(dialogs.log, std::vector<std::string> {"window: uninstaller"});
}

// Another user's program folder that its runner may enter but not list
// (0711) still holds the running program: the run goes on to its data, here
// none, instead of ending because it could not open its own folder.
TEST_F(SetupRun, AProgramInAFolderItsRunnerMayEnterButNotListStarts)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can run the program as another user";
    const fs::path folder = work / "enter-only";
    fs::create_directories(folder);
    WriteBytes(folder / "setup", StubBytes());
    fs::permissions(folder / "setup", fs::perms(0755));
    fs::permissions(folder, fs::perms(0711));
    for (fs::path above = work; above != SandboxRoot().parent_path(); above = above.parent_path())
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    const std::vector<std::string> expected {"error: " + MNoInstallerDataText().ToUTF8()};
    const int code = InChild([&] {
        if (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0
            || setresuid(65534, 65534, 65534) != 0)
            _exit(3);
        const int32_t result = Run(folder / "setup");
        for (const std::string& line : dialogs.log)
            std::fprintf(stderr, "%s\n", line.c_str());
        _exit(result == MSetupExitFailed && dialogs.log == expected ? 0 : 2);
    });
    EXPECT_EQ(code, 0) << "the other user's run showed something else (above)";
}

TEST_F(SetupRun, WithoutDataTheFixedTextAndADefinitionGoesToTheDownloader)
{
    const fs::path program = work / "setup";
    WriteBytes(program, StubBytes());
    EXPECT_EQ(Run(program), MSetupExitFailed);
    EXPECT_EQ(dialogs.log, std::vector<std::string> {"error: " + MNoInstallerDataText().ToUTF8()});

    // "setup.dat" that is no library is a downloader definition: a download
    // that ends in its error box is a failed run, a cancelled or finished one is not.
    MirrorServer server([](const std::string& path) {
        return path == "/m/PROD/INDEX.ZIP" ? MirrorServer::Ok("<Index Product=\"PROD\"/>")
                                           : MirrorServer::NotFound();
    });
    MSignature::PublicKey otherKey;
    MSignature::SecretKey otherSecret;
    MSignature::GenerateKeyPair(otherKey, otherSecret);
    const MString programKey = MWebServer::GetUpdatePublicKey();
    const fs::path folder = work / "setup.download";
    struct Case {
        const char* name;
        const char* mirror; // none without a name
        std::function<void()> prepare;
        int32_t code;
        std::string last;
    };
    const Case cases[] = {
        {"no mirror", "", [] {}, MSetupExitFailed,
         "error: No mirrors are available. Please check your internet connection."},
        {"no mirror left", "none", [] {}, MSetupExitFailed,
         "error: Could not connect to any download server. Please check your internet connection."},
        {"a folder others may write", "m",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms(0777));
         },
         MSetupExitFailed, "error: "},
        {"an index that cannot be verified", "m",
         [&] { MWebServer::SetUpdatePublicKey(MSignature::ToHex(otherKey.data(), otherKey.size())); },
         MSetupExitFailed, "error: The download index could not be verified. Nothing was downloaded."},
        {"cancelled", "m", [&] { dialogs.cancelNow = true; }, 0, "progress hidden"},
        {"finished", "m", [] {}, 0, "information: The software has successfully been downloaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        dialogs.log.clear();
        dialogs.cancelNow = false;
        c.prepare();
        WriteBytes(work / "setup.dat",
                   std::string("<Downloader ID=\"PROD\">")
                       + (*c.mirror ? "<Mirror>" + server.Address(c.mirror) + "</Mirror>" : "")
                       + "</Downloader>");
        EXPECT_EQ(Run(program), c.code);
        MWebServer::SetUpdatePublicKey(programKey);
        EXPECT_EQ(dialogs.log.back().substr(0, c.last.size()), c.last) << dialogs.log.back();
    }
}

} // namespace
