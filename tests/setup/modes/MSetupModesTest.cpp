/*
 * Tests how the setup program picks its mode and the mode helpers it relies on. The helpers
 * covered are choosing a mode from arguments, program name, payload and installed state; writing
 * MD5 digests; checking install data against a digest file or part by part; and replacing a
 * running setup program. Each fixture test gets a fresh sandbox folder named after the test and a
 * RecordingDialogs that logs every box as "kind: text" and returns queued answers. Expected
 * digests come from the system md5sum tool, so the digest mode is checked against a separate
 * implementation.
 */
#include "setup/modes/MSetupModes.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MMultiFileStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MClipboard.h"
#include "foundation/text/MTranslation.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/modes/ModesTestSupport.h"
#include "tests/setup/modes/RecordingDialogs.h"
#include <algorithm>
#include <deque>
#include <optional>

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared so posix_spawn can hand the test's own environment to the spawned copy.
extern char** environ;

namespace {

using namespace test;

// Runs md5sum on the file through a pipe and keeps the hex digest from the start of its output. If
// popen fails the result is empty, which the caller's 32-character check catches.
std::string Md5sum(const fs::path& file)
{
    std::string output;
    if (std::FILE* pipe = popen(("md5sum '" + file.string() + "'").c_str(), "r")) {
        char chunk[256];
        while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe))
            output.append(chunk, n);
        pclose(pipe);
    }
    // md5sum prints the digest before the file name; the first 32 characters are the digest, and
    // shorter output is kept whole.
    output = output.substr(0, 32);
    // Upper-cased because the digest mode's file, clipboard and dialog texts are compared against
    // this value in upper case.
    for (char& c : output)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return output;
}

class SetupModes : public testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test, emptied first, so files left by another test or an earlier run
        // cannot change the outcome.
        work = SandboxRoot() / "modes" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
    }

    fs::path work;
    RecordingDialogs dialogs;
};

TEST(SetupModeTable, ArgumentsNameAndInstalledCopyChooseTheMode)
{
    using Mode = MSetupMode;
    struct Case {
        std::initializer_list<const char*> arguments;
        const char* program;
        bool payload;
        bool installed;
        Mode mode;
    };
    // Reading the rows: "md5" in any case wins even over a payload, and a payload wins over
    // "update". Without a payload, the uninstaller and update modes need an installed copy; with
    // none the installer runs. Words must match whole, so "updates" falls back to the uninstaller.
    // The name UpdateSetup.exe selects ReplaceSetup only when some argument is given.
    const Case cases[] = {
        {{"md5"}, "/p/setup.exe", true, true, Mode::Digest},
        {{"MD5", "x.dat"}, "/p/setup.exe", false, false, Mode::Digest},
        {{}, "/p/setup.exe", false, true, Mode::Uninstaller},
        {{"update"}, "/p/setup.exe", false, true, Mode::UpdateManager},
        {{"Update"}, "/p/setup.exe", false, true, Mode::UpdateManager},
        {{"UPDATE"}, "/p/setup.exe", false, true, Mode::UpdateManager},
        {{"updatesetup"}, "/p/setup.exe", false, true, Mode::ReplaceSetup},
        {{"anything"}, "/p/UpdateSetup.exe", false, true, Mode::ReplaceSetup},
        {{}, "/p/UpdateSetup.exe", false, true, Mode::Uninstaller},
        {{"updates"}, "/p/setup.exe", false, true, Mode::Uninstaller},
        {{"uninstall"}, "/p/setup.exe", false, true, Mode::Uninstaller},
        {{"update"}, "/p/setup.exe", true, true, Mode::Installer},
        {{"update"}, "/p/setup.exe", false, false, Mode::Installer},
        {{}, "/p/setup", true, false, Mode::Installer},
    };
    int row = 0;
    for (const Case& c : cases) {
        // The row index in the trace tells which table row failed.
        SCOPED_TRACE(row++);
        EXPECT_EQ(
            MChooseSetupMode(Arguments(c.arguments), MString::FromUTF8(c.program), c.payload, c.installed),
            c.mode);
    }
}

TEST_F(SetupModes, DigestModeWritesTheDigestFileClipboardAndDialog)
{
    // Over 3 MiB and not a whole number of MiB, so the final position check shows every byte was
    // read, including a short last piece.
    std::string data(3 * 1048576 + 17, '\0');
    // A varying byte pattern, so a reader that skipped or repeated a block would produce a
    // different digest.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7919 >> 3);
    WriteBytes(work / "setup.dat", data);
    WriteBytes(work / "other.bin", "other bytes");
    const std::string expected = Md5sum(work / "setup.dat");
    ASSERT_EQ(expected.size(), 32u);

    // Without a second argument "setup.dat" of the working directory is hashed.
    const fs::path previous = fs::current_path();
    // With only "md5" the mode hashes "setup.dat" in the working directory, so the test switches
    // into the sandbox and back.
    fs::current_path(work);
    MMemoryStream console;
    EXPECT_EQ(MRunDigestMode(Arguments({"md5"}), console, dialogs), 0);
    fs::current_path(previous);
    // The .md5 file holds the digest plus a newline; the clipboard holds it without one.
    EXPECT_EQ(ReadBytes(work / "setup.dat.md5"), expected + "\n");
    EXPECT_EQ(MClipboard::GetText().ToUTF8(), expected);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(console.GetData()), size_t(console.GetSize())),
              "Generate MD5\nsetup.dat\nProcessing...\nResulting hash: " + expected + "\n");
    EXPECT_EQ(dialogs.log.back(), "text: Resulting MD5 hash is " + expected);
    // The progress position reached the full file size.
    EXPECT_EQ(dialogs.position, int64_t(data.size()));

    const std::string other = (work / "other.bin").string();
    EXPECT_EQ(MRunDigestMode(Arguments({"md5", other.c_str()}), console, dialogs), 0);
    EXPECT_EQ(ReadBytes(other + ".md5"), Md5sum(other) + "\n");

    dialogs.log.clear();
    const std::string missing = (work / "missing.dat").string();
    // A missing file still returns 0. The failure shows as one error box, and no .md5 file is
    // written.
    EXPECT_EQ(MRunDigestMode(Arguments({"md5", missing.c_str()}), console, dialogs), 0);
    ASSERT_EQ(dialogs.log.size(), 1u);
    EXPECT_EQ(dialogs.log[0].rfind("error: ", 0), 0u);
    EXPECT_FALSE(fs::exists(missing + ".md5"));
}

TEST_F(SetupModes, SetupDataIsCheckedAgainstItsDigestFile)
{
    const fs::path external = SampleBuild / "external";
    const std::string digest = ReadBytes(external / "setup.dat.md5");
    std::string lower = digest;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // digestFile nullopt means no .md5 file; answers feed the corrupt-data question; cancelAfter
    // -1 means the check is never cancelled.
    struct Case {
        const char* name;
        std::optional<std::string> digestFile;
        std::deque<bool> answers;
        int64_t cancelAfter;
        bool asked;
        bool chosen;
    };
    // A matching digest in either case passes silently, and an absent or empty digest file skips
    // the check. A wrong digest asks the question: No gives null, Yes keeps the data. Cancelling
    // the check (cancelAfter 0) asks nothing and keeps the data despite the wrong digest.
    const Case cases[] = {
        {"equal", digest, {}, -1, false, true},
        {"lower case", lower, {}, -1, false, true},
        {"wrong, No", std::string(32, 'A') + "\n", {false}, -1, true, false},
        {"wrong, Yes", std::string(32, 'A') + "\n", {true}, -1, true, true},
        {"absent", std::nullopt, {}, -1, false, true},
        {"empty", std::string(), {}, -1, false, true},
        {"cancelled", std::string(32, 'A') + "\n", {false}, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt per row so a digest file from the previous row cannot remain.
        fs::remove_all(work);
        fs::create_directories(work);
        fs::copy_file(external / "setup.dat", work / "setup.dat");
        if (c.digestFile)
            WriteBytes(work / "setup.dat.md5", *c.digestFile);
        RecordingDialogs recorded;
        recorded.answers = c.answers;
        recorded.cancelAfter = c.cancelAfter;
        MStdFileStream dataFile;
        MMultiFileStream multiFile;
        // The result points at whichever caller-owned stream was opened, or is null when the user
        // declines corrupt data.
        MStream* chosen = MOpenInstallData(MString::FromUTF8(work.string()), dataFile, multiFile, recorded);
        EXPECT_EQ(chosen, c.chosen ? &dataFile : nullptr);
        // The question must appear exactly once, not merely at least once.
        const bool asked = std::count(recorded.log.begin(), recorded.log.end(),
                                      "question: " + MCorruptDataQuestion().ToUTF8())
            == 1;
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(SetupModes, MultiPartSetsAreCheckedPartByPart)
{
    const fs::path multi = SampleBuild / "multi";
    fs::copy(multi, work, fs::copy_options::recursive);
    const MString directory = MString::FromUTF8(work.string());
    {
        MStdFileStream dataFile;
        MMultiFileStream multiFile;
        EXPECT_EQ(MOpenInstallData(directory, dataFile, multiFile, dialogs), &multiFile);
        EXPECT_TRUE(dialogs.log.end() == std::find_if(dialogs.log.begin(), dialogs.log.end(), [](auto& line) {
                        return line.rfind("question", 0) == 0;
                    }));
        // An intact set opens as the multi-file stream without any question; the check's progress
        // range is 3 for this sample set.
        EXPECT_EQ(dialogs.range, 3);
    }
    // One corrupt part is listed; No declines.
    std::string part = ReadBytes(work / "setup2.cab");
    // Flipping bits in one middle byte keeps the part's size but breaks its check.
    part[part.size() / 2] ^= 0x55;
    WriteBytes(work / "setup2.cab", part);
    // No gives null and Yes keeps the multi-file stream; either way the question names only the
    // damaged part.
    for (const bool yes : {false, true}) {
        RecordingDialogs recorded;
        recorded.answers = {yes};
        MStdFileStream dataFile;
        MMultiFileStream multiFile;
        MStream* chosen = MOpenInstallData(directory, dataFile, multiFile, recorded);
        EXPECT_EQ(chosen, yes ? &multiFile : nullptr);
        MStringList names;
        names.Add("setup2.cab");
        EXPECT_EQ(recorded.log.back(), "question: " + MCorruptPartsQuestion(names).ToUTF8());
        EXPECT_NE(recorded.log.back().find("following files are corrupt:\n setup2.cab\nPlease check"),
                  std::string::npos);
    }
    // A missing part, or no data at all, is the fixed failure.
    fs::remove(work / "setup3.cab");
    // Round 0 has setup3.cab missing, and round 1 has an empty folder because round 0 clears it at
    // its end. Both throw the same message.
    for (int round = 0; round < 2; ++round) {
        MStdFileStream dataFile;
        MMultiFileStream multiFile;
        try {
            MOpenInstallData(directory, dataFile, multiFile, dialogs);
            ADD_FAILURE() << "no failure";
        } catch (const MException& error) {
            EXPECT_EQ(error.GetMessage().ToUTF8(),
                      "Setup data file is corrupt. Please download it again or contact support.");
        }
        fs::remove_all(work);
        fs::create_directories(work);
    }
    EXPECT_EQ(
        MNoInstallerDataText().ToUTF8(),
        "There are no installer data availble. The installer is probably corrupt, please download it again.");
}

TEST_F(SetupModes, ReplacingSetupWritesOverARunningCopyAtOnce)
{
    const fs::path program = work / "updatesetup";
    WriteBytes(program, std::string("#!/bin/sh\n# the new installer\n") + std::string(100000, 'x'));
    // The old copy runs, blocked on a pipe.
    fs::copy_file("/bin/cat", work / "setup.exe");
    int pipe[2];
    // O_CLOEXEC keeps the write end out of the child; otherwise cat would never see end of input
    // and the final waitpid would hang.
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[0], 0);
    const std::string running = (work / "setup.exe").string();
    char* argv[] = {const_cast<char*>(running.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, running.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end, so cat blocks until that end is closed.
    close(pipe[0]);

    // Replacing an executing file succeeds here without showing any box.
    EXPECT_EQ(MReplaceSetupProgram(MString::FromUTF8(program.string()), MString::FromUTF8(running), dialogs,
                                   10, 1000),
              0);
    EXPECT_TRUE(dialogs.log.empty());
    EXPECT_EQ(ReadBytes(work / "setup.exe"), ReadBytes(program));
    struct stat info {};
    ASSERT_EQ(stat(running.c_str(), &info), 0);
    // The replaced file ends up with mode 0755.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    // WNOHANG returns 0 while the child lives: replacing neither ended nor waited for the running
    // copy.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0); // still running
    // Closing the write end gives cat end of input, so it exits and is reaped.
    close(pipe[1]);
    waitpid(pid, nullptr, 0);
}

TEST_F(SetupModes, ReplacingSetupGivesUpAfterTheBoundedAttempts)
{
    const fs::path program = work / "setup-new";
    WriteBytes(program, "new installer");
    // "setup.exe" is a folder with something in it: nothing can take its place.
    WriteBytes(work / "setup.exe" / "keep", "kept");
    // Even after the last attempt fails the result is 0. The failure shows as one error box naming
    // the path, and the folder's contents stay as they were.
    EXPECT_EQ(MReplaceSetupProgram(MString::FromUTF8(program.string()),
                                   MString::FromUTF8((work / "setup.exe").string()), dialogs, 3, 1),
              0);
    ASSERT_EQ(dialogs.log.size(), 1u);
    EXPECT_EQ(dialogs.log[0].rfind("error: ", 0), 0u);
    EXPECT_NE(dialogs.log[0].find("setup.exe"), std::string::npos) << dialogs.log[0];
    EXPECT_EQ(ReadBytes(work / "setup.exe" / "keep"), "kept");
}

} // namespace
