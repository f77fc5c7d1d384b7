#include "setup/modes/MSetupRun.h"

#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "setup/modes/MSetupModes.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/modes/ModesTestSupport.h"
#include "tests/setup/modes/RecordingDialogs.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/window/MModalAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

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
    };
    const Case cases[] = {
        {{}, "window: uninstaller"},
        {{"uninstall"}, "window: uninstaller"},
        {{"UPDATE"}, "window: update manager"},
    };
    for (const Case& c : cases) {
        dialogs.log.clear();
        EXPECT_EQ(Run(installed, c.arguments), 0);
        EXPECT_EQ(dialogs.log, std::vector<std::string> {c.shown});
    }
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

TEST_F(SetupRun, WithoutDataTheFixedTextAndADefinitionGoesToTheDownloader)
{
    const fs::path program = work / "setup";
    WriteBytes(program, StubBytes());
    EXPECT_EQ(Run(program), MSetupExitFailed);
    EXPECT_EQ(dialogs.log, std::vector<std::string> {"error: " + MNoInstallerDataText().ToUTF8()});

    // "setup.dat" that is no library is a downloader definition.
    WriteBytes(work / "setup.dat", "<Downloader ID=\"PROD\"/>");
    dialogs.log.clear();
    EXPECT_EQ(Run(program), 0);
    EXPECT_EQ(dialogs.log.back(), "error: No mirrors are available. Please check your internet connection.");
}

} // namespace
