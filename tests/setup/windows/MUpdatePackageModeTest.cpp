#include "setup/update/MUpdatePackageMode.h"

#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "setup/install/MRegistration.h"
#include "setup/modes/MSetupRun.h"
#include "tests/setup/modes/RecordingDialogs.h"
#include "tests/setup/windows/WindowsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace test;

const fs::path UpdateProgram = fs::path(TARNWICK_SETUP_FIXTURES) / "update-program";
const fs::path BareInstaller = fs::path(TARNWICK_SAMPLE_BUILD) / "external" / "tarnwick-setup";

// An update program: the bare installer beside "setup.dat" whose script
// carries "updateinformation" for the sample product, installed before.
class UpdatePackageMode : public testing::Test {
protected:
    void SetUp() override
    {
        work = SandboxRoot() / "packagemode" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work / "program");
        fs::create_directories(work / "elsewhere");
        fs::copy_file(UpdateProgram / "setup.dat", work / "program" / "setup.dat");
        // A copy, not a link: the sandbox may lie on another file system than the build (a /tmp of its own).
        fs::copy_file(BareInstaller, work / "program" / "update");
        InstallSample();
        WriteBytes(SampleMainPath() / "setup.exe", "an older installer");
    }
    void TearDown() override { fs::current_path(SandboxRoot()); }

    void Run()
    {
        MMemoryStream console;
        EXPECT_EQ(MRunSetup(MStringList(), MString::FromUTF8((work / "program" / "update").string()), console,
                            dialogs),
                  0);
    }
    std::string Shown(const std::string& where) const
    {
        return "window: update package Extra presets in " + where;
    }

    fs::path work;
    RecordingDialogs dialogs;
};

TEST_F(UpdatePackageMode, TheRegisteredInstallationGetsThePackageAndTheBareInstaller)
{
    Run();
    EXPECT_EQ(dialogs.log, std::vector<std::string> {Shown(SampleMainPath().string())});
    // "setup.exe" is now the update program without its data.
    EXPECT_EQ(ReadBytes(SampleMainPath() / "setup.exe"), ReadBytes(BareInstaller));
}

TEST_F(UpdatePackageMode, WithoutARegistrationTheUserPicksTheFolderOrGivesUp)
{
    MXMLItem state;
    MRegistration::LoadState(MString::FromUTF8(SampleMainPath().string()), state);
    MRegistration::RemoveUninstallEntry(state);
    const std::string question = "question: No installation has been found on this computer. Would you like to "
                                 "select the installation directory manually?";
    const std::string directory = "directory: SelectInstallation | Select installation path";

    // A folder without "setup.state" is refused, then the right one is taken.
    dialogs.directories = {(work / "elsewhere").string(), SampleMainPath().string()};
    Run();
    EXPECT_EQ(dialogs.log, (std::vector<std::string> {question, directory,
                                                      "error: Sorry, there is no installation present in specified "
                                                      "directory.",
                                                      directory, Shown(SampleMainPath().string())}));
    EXPECT_EQ(ReadBytes(SampleMainPath() / "setup.exe"), ReadBytes(BareInstaller));

    // The dialog cancelled, or "No": the mode ends with its message and nothing changes.
    for (const bool yes : {true, false}) {
        WriteBytes(SampleMainPath() / "setup.exe", "an older installer");
        dialogs.log.clear();
        dialogs.answers = {yes};
        Run();
        std::vector<std::string> expected = {question};
        if (yes)
            expected.push_back(directory);
        expected.push_back("error: Update installation has been cancelled.");
        EXPECT_EQ(dialogs.log, expected);
        EXPECT_EQ(ReadBytes(SampleMainPath() / "setup.exe"), "an older installer");
    }
}

} // namespace

