// The installer program as a whole: spawned builds of the sample product in a
// sandbox root on the headless window layer, answered from an answers file,
// under a time-out; the boxes are read from the standard-error log.
#include "foundation/xml/MXMLItem.h"
#include "platform/Directory.h"
#include "setup/headless/MHeadlessAnswers.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/Refusals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

const fs::path SampleBuild = fs::path(TARNWICK_SAMPLE_BUILD);
const fs::path Sources = fs::path(TARNWICK_SAMPLE_SOURCES);
const fs::path Repository = fs::path(TARNWICK_SOURCE_DIR);
// The installer program as a maker builds it, and the one inside the sample
// product (the same file unless a test build without a key made the sample
// one of its own that trusts the sample's key).
const fs::path DefaultInstaller = fs::path(TARNWICK_SETUP_PROGRAM);
const fs::path BareInstaller = SampleBuild / "external" / "tarnwick-setup";

// The exit codes of README.md's table by number, not by the program's names:
// scripts rely on the numbers.
constexpr int ExitUnanswered = 3;
constexpr int ExitFailed = 4;
constexpr int ExitAborted = 5;
constexpr int ExitDeclined = 255;

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Outcome {
    int code = -1;
    std::string output; // standard output and standard error
};

// Runs the shell command headless in the sandbox, the answers in the file, with a time-out of 120 s.
Outcome Spawn(const std::string& command, const fs::path& root, const fs::path& answers)
{
    const fs::path log = root.parent_path() / (root.filename().string() + ".log");
    const std::string line = "env -u DISPLAY TARNWICK_WINDOW_SYSTEM=headless TARNWICK_SYSTEM_ROOT=" + Quoted(root)
        + " " + MHeadlessAnswers::FileVariable + "=" + Quoted(answers) + " timeout 120 " + command + " >"
        + Quoted(log) + " 2>&1";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(log)};
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A copy of a built installer folder (the program linked where it can be).
void CopyFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        std::error_code error;
        fs::create_hard_link(entry.path(), target, error);
        if (error)
            fs::copy_file(entry.path(), target);
    }
}

class SetupProgram : public testing::Test {
protected:
    void SetUp() override
    {
        dir = SandboxRoot() / "program" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        root = dir / "root";
        fs::create_directories(root);
    }

    fs::path Answers(const std::string& lines)
    {
        WriteBytes(dir / "answers.txt", lines);
        return dir / "answers.txt";
    }
    // A copy of the bare installer, alone in its folder: no install data beside it.
    fs::path BareProgram()
    {
        fs::create_directories(dir / "bare");
        fs::copy_file(BareInstaller, dir / "bare" / "tarnwick-setup");
        fs::permissions(dir / "bare" / "tarnwick-setup", fs::perms::owner_all);
        return dir / "bare" / "tarnwick-setup";
    }
    static fs::path MainPath(const fs::path& sandbox) { return sandbox / "opt" / "Tarnwick Sample"; }

    fs::path dir;
    fs::path root;
};

// The sample's files, "setup.exe", "setup.state", the entry and the links, as installed into the sandbox.
void ExpectSampleInstalled(const fs::path& sandbox)
{
    const fs::path main = sandbox / "opt" / "Tarnwick Sample";
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"), ReadBytes(Sources / "program" / "tarnwick-sample"));
    EXPECT_EQ(ReadBytes(main / "doc" / "guide" / "advanced" / "options.md"),
              ReadBytes(Sources / "doc" / "guide" / "advanced" / "options.md"));
    EXPECT_EQ(ReadBytes(sandbox / "var" / "lib" / "Tarnwick" / "Sample" / "text" / "readme.txt"),
              ReadBytes(Sources / "doc" / "readme.md"));
    // The installed copy is the bare installer: the program without its payload.
    EXPECT_EQ(ReadBytes(main / "setup.exe"), ReadBytes(BareInstaller));
    struct stat info = {};
    ASSERT_EQ(stat((main / "setup.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(fs::is_regular_file(main / "setup.state"));
    EXPECT_TRUE(Contains(ReadBytes(sandbox / "var" / "lib" / "Tarnwick" / "Registry.xml"), "Tarnwick Sample"));
    EXPECT_TRUE(Contains(ReadBytes(sandbox / "home" / ".local" / "share" / "Tarnwick" / "InstallerLog.txt"),
                         "tarnwick-sample"));
    const fs::path links = sandbox / "usr" / "local" / "share" / "applications" / "Tarnwick Sample";
    EXPECT_TRUE(fs::is_regular_file(links / "Tarnwick Sample.desktop"));
    EXPECT_TRUE(fs::is_regular_file(links / "Uninstall Tarnwick Sample.desktop"));
}

TEST_F(SetupProgram, TheMainCommandInstallsTheSampleHeadlessAndNamesTheNextCommands)
{
    const std::string script = Quoted((Repository / "scripts" / "run-installer.sh").string());
    const Outcome install
        = Spawn("env TARNWICK_SETUP_BUILD=" + Quoted(SampleBuild) + " bash " + script, root, dir / "unused");
    ASSERT_EQ(install.code, 0) << install.output;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(install.output, match, std::regex("^Sandbox root: (/tmp/[^\n]+)\n")))
        << install.output;
    const fs::path sandbox = match[1].str();
    ExpectSampleInstalled(sandbox);
    const std::string main = MainPath(sandbox).string();
    for (const char* control : {"Next", "Next", "licenceagree", "Next", "Exit"})
        EXPECT_TRUE(Contains(install.output, std::string("modal window \"MSetupWindow\" \"Tarnwick Sample installer\": "
                                                         "click ")
                                                 + control + "\n"))
            << install.output;
    // "Exit" on the success page ran the ticked sample program.
    EXPECT_TRUE(Contains(install.output, "Tarnwick Sample is installed and runs.\n")) << install.output;
    EXPECT_TRUE(Contains(install.output, "Main path: " + main + "\n")) << install.output;
    EXPECT_TRUE(Contains(install.output, "  bin/tarnwick-sample\n")) << install.output;
    EXPECT_TRUE(Contains(install.output, "  var/lib/Tarnwick/Registry.xml\n")) << install.output;
    EXPECT_TRUE(Contains(install.output,
                         "The desktop link was skipped: the sandbox has no desktop folder ("
                             + (sandbox / "home" / "Desktop").string() + ").\n"))
        << install.output;
    EXPECT_TRUE(Contains(install.output, "  bash scripts/run-installer.sh uninstall " + sandbox.string() + "\n"));
    EXPECT_TRUE(Contains(install.output, "  bash scripts/run-installer.sh update " + sandbox.string() + "\n"));

    fs::remove_all(sandbox);
}

TEST_F(SetupProgram, TheInstalledCopyWithoutArgumentsShowsTheUninstaller)
{
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    ExpectSampleInstalled(root);
    const Outcome uninstall
        = Spawn(Quoted(MainPath(root) / "setup.exe"), root, Answers("uninstaller click Cancel\n"));
    EXPECT_EQ(uninstall.code, 0);
    EXPECT_EQ(uninstall.output, "modal window \"uninstaller\" \"Uninstaller\": click Cancel\n");
    // Cancel removes nothing, and looking leaves the installation's log as it was.
    EXPECT_TRUE(fs::is_regular_file(MainPath(root) / "setup.state"));
    EXPECT_TRUE(fs::is_regular_file(MainPath(root) / "bin" / "tarnwick-sample"));
    EXPECT_TRUE(Contains(ReadBytes(root / "home" / ".local" / "share" / "Tarnwick" / "InstallerLog.txt"),
                         "tarnwick-sample"));
}

// Another build put at the program's path while the wizard runs (here while
// it reads the registered program folder, kept waiting on the machine
// store's lock until the swap): the installed "setup.exe" is still the bare
// program of the file that ran.
TEST_F(SetupProgram, TheInstalledCopyIsTheFileThatRanWhateverItsPathNamesMeanwhile)
{
    const fs::path program = dir / "ran" / "tarnwick-sample-setup";
    fs::create_directories(program.parent_path());
    fs::copy_file(SampleBuild / "tarnwick-sample-setup", program);
    WriteBytes(dir / "another", "another build of the installer");
    const fs::path storeLock = root / "var" / "lib" / "Tarnwick" / "Registry.xml.lock";
    WriteBytes(storeLock, "");
    const int held = open(storeLock.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, storeLock.c_str(), IN_OPEN), 0);

    Outcome install;
    std::thread run(
        [&] { install = Spawn(Quoted(program), root, Repository / "data" / "sample" / "answers.txt"); });
    pollfd opened {watch, POLLIN, 0};
    const bool waiting = poll(&opened, 1, 60000) == 1;
    if (waiting)
        fs::rename(dir / "another", program);
    close(held);
    run.join();
    close(watch);
    ASSERT_TRUE(waiting) << "the wizard never read the machine store";
    ASSERT_EQ(install.code, 0) << install.output;
    ExpectSampleInstalled(root);
}

// An installed copy whose state lacks "name" or "mainpath": the outer error
// box, then the end with the failure's exit code (not an uncaught exception).
TEST_F(SetupProgram, ADamagedStateEndsInTheOuterErrorBox)
{
    const fs::path folder = dir / "installed";
    fs::create_directories(folder);
    fs::copy_file(BareInstaller, folder / "setup.exe");
    fs::permissions(folder / "setup.exe", fs::perms::owner_all);
    for (const std::string& attributes :
         {"mainpath=\"" + folder.string() + "\"", std::string("name=\"Damaged\"")}) {
        SCOPED_TRACE(attributes);
        WriteBytes(folder / "setup.state", "<install " + attributes + " adminrights=\"0\"/>");
        const Outcome run = Spawn(Quoted(folder / "setup.exe"), root, Answers("next key Return\n"));
        EXPECT_EQ(run.code, ExitFailed);
        EXPECT_EQ(run.output,
                  "modal window \"0\" \"Error\" \"There are no installer data availble. The installer is "
                  "probably corrupt, please download it again.\": key 13\n");
        EXPECT_TRUE(fs::is_regular_file(folder / "setup.state")) << "nothing is removed";
    }
}

TEST_F(SetupProgram, ABoxLeftUnansweredEndsTheRunWithExitThreeNamingIt)
{
    const Outcome run = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root, Answers("# nothing\n"));
    EXPECT_EQ(run.code, ExitUnanswered);
    EXPECT_EQ(run.output, "modal window \"MSetupWindow\" \"Tarnwick Sample installer\" has no answer: exit 3\n");
    EXPECT_FALSE(fs::exists(MainPath(root)));
}

TEST_F(SetupProgram, ExitingOnTheLicencePageShowsTheAbortPageAndInstallsNothing)
{
    const Outcome run = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                              Answers("MSetupWindow click Next\nMSetupWindow click Next\nMSetupWindow click Exit\n"
                                      "next click Yes\nMSetupWindow click Exit\n"));
    EXPECT_EQ(run.code, ExitAborted) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"Question\" \"Are you sure you want to exit the installation.\": click Yes\n"))
        << run.output;
    EXPECT_FALSE(fs::exists(MainPath(root)));
    EXPECT_FALSE(fs::exists(root / "var" / "lib" / "Tarnwick" / "Registry.xml"));
}

TEST_F(SetupProgram, CorruptDataAnsweredNoEndsWith255AndYesInstalls)
{
    const fs::path program = dir / "external";
    CopyFolder(SampleBuild / "external", program);
    fs::remove(program / "setup.dat.md5");
    WriteBytes(program / "setup.dat.md5", std::string(32, '0') + "\n");
    const std::string question = "\"Question\" \"We are very sorry, but the installer is corrupt. It is strongly "
                                 "recommended to download it again.\\n\\nDo you want to try to install the "
                                 "software anyway?\"";

    const Outcome no = Spawn(Quoted(program / "tarnwick-setup"), root, Answers("next click No\n"));
    EXPECT_EQ(no.code, ExitDeclined);
    EXPECT_EQ(no.output, "modal window \"1\" " + question + ": click No\n");
    EXPECT_FALSE(fs::exists(MainPath(root)));

    const Outcome yes = Spawn(Quoted(program / "tarnwick-setup"), root,
                              Answers("next click Yes\n" + ReadBytes(Repository / "data" / "sample" / "answers.txt")));
    EXPECT_EQ(yes.code, 0) << yes.output;
    EXPECT_TRUE(Contains(yes.output, question + ": click Yes\n")) << yes.output;
    EXPECT_TRUE(fs::is_regular_file(MainPath(root) / "setup.state"));
}

// Install data that is missing or cannot be read: the fixed text (with the
// reason after it where there is one) and a failed run.
TEST_F(SetupProgram, WithoutInstallerDataTheErrorBoxSaysSo)
{
    const std::string box
        = "modal window \"0\" \"Error\" \"There are no installer data availble. The installer is "
          "probably corrupt, please download it again.";
    // One byte of the sample installer's install script flipped.
    const fs::path flipped = dir / "flipped" / "tarnwick-sample-setup";
    std::string bytes = ReadBytes(SampleBuild / "tarnwick-sample-setup");
    bytes[bytes.size() - 400] = char(~bytes[bytes.size() - 400]);
    WriteBytes(flipped, bytes);
    fs::permissions(flipped, fs::perms::owner_all);
    struct Case {
        const char* name;
        fs::path program;
        std::string start;
    };
    const Case cases[] = {
        {"no data", BareProgram(), box + "\": key 13\n"},
        {"a byte of the install script flipped", flipped, box + "\\n\\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Spawn(Quoted(c.program), root, Answers("next key Return\n"));
        EXPECT_EQ(run.code, ExitFailed);
        EXPECT_TRUE(run.output.starts_with(c.start)) << run.output;
        EXPECT_TRUE(run.output.ends_with("\": key 13\n")) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_FALSE(fs::exists(MainPath(root)));
}

// An update check that ends in its error box is a failed run, which a script
// can tell from one that found nothing to do.
TEST_F(SetupProgram, AnUpdateCheckThatEndsInItsErrorBoxExitsFour)
{
    const fs::path folder = dir / "installed";
    fs::create_directories(folder);
    fs::copy_file(BareInstaller, folder / "setup.exe");
    fs::permissions(folder / "setup.exe", fs::perms::owner_all);
    struct Case {
        const char* name;
        const char* id;
        const char* shown;
    };
    const Case cases[] = {
        {"no server to connect to", " id=\"checked-1\"",
         "\"Error\" \"Could not connect to the update server."},
        {"no product id to ask for", "",
         "\"Error\" \"Sorry. This software does not support automatic updates.\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "setup.state",
                   std::string("<install name=\"Checked\"") + c.id + " mainpath=\"" + folder.string()
                       + "\" adminrights=\"0\" time=\"2026-12-01 12:00:00\"/>");
        // Nothing listens on port 1 of the loopback.
        const Outcome run
            = Spawn("env TARNWICK_WEB_SERVER=127.0.0.1:1 " + Quoted(folder / "setup.exe") + " update", root,
                    Answers("next key Return\n"));
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        EXPECT_TRUE(Contains(run.output, c.shown)) << run.output;
    }
}

// An answer naming a button the box does not have ends the run at once,
// naming the line, the box and its buttons, rather than in another box.
TEST_F(SetupProgram, AnAnswerThatDoesNotFitItsBoxEndsTheRunWithExitThreeNamingBoth)
{
    const Outcome run = Spawn(Quoted(BareProgram()), root, Answers("# the box\nnext click Yes\n"));
    EXPECT_EQ(run.code, ExitUnanswered);
    EXPECT_EQ(run.output,
              "Headless answers, line 2: \"next click Yes\" does not fit modal window \"0\" \"Error\" "
              "\"There are no installer data availble. The installer is probably corrupt, please "
              "download it again.\", which offers \"Close\" (Button0): exit 3\n");
}

// An answers file that cannot be read ends the run before any window, saying
// why: the line it cannot read, or the file, the variable and the system's reason.
TEST_F(SetupProgram, AnUnreadableAnswersFileEndsTheRunWithExitThree)
{
    const auto cannotRead = [](const fs::path& file) {
        return "Headless answers: the file \"" + file.string()
            + "\" that TARNWICK_HEADLESS_ANSWERS names could not be read.";
    };
    struct Case {
        const char* name;
        fs::path file;
        std::string start;
        std::string reason;
    };
    const Case cases[] = {
        {"a line it cannot read", Answers("next click Next\nnext press Next\n"),
         "Headless answers, line 2: cannot read \"next press Next\".\n", ""},
        {"missing", dir / "missing.txt", cannotRead(dir / "missing.txt"), std::strerror(ENOENT)},
        {"a folder", dir, cannotRead(dir), std::strerror(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root, c.file);
        EXPECT_EQ(run.code, ExitUnanswered);
        EXPECT_TRUE(run.output.starts_with(c.start)) << run.output;
        EXPECT_TRUE(Contains(run.output, c.reason)) << run.output;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
    EXPECT_FALSE(fs::exists(MainPath(root)));
}

// Without a display: x11 asked for cannot start, a failed run; nothing asked
// for runs headless, and without answers its first window ends it, saying so.
// Headless asked for, or an answers file named, the run is meant to be
// headless: its window is only unanswered.
TEST_F(SetupProgram, WithoutADisplayTheRunSaysWhy)
{
    const std::string unanswered
        = "modal window \"MSetupWindow\" \"Tarnwick Sample installer\" has no answer: exit 3\n";
    struct Case {
        const char* name;
        const char* environment;
        int code;
        std::string output;
    };
    const Case cases[] = {
        {"x11 asked for", "TARNWICK_WINDOW_SYSTEM=x11", ExitFailed, "Cannot open the X display \"\".\n"},
        {"nothing asked for, no answers", "-u TARNWICK_WINDOW_SYSTEM -u TARNWICK_HEADLESS_ANSWERS",
         ExitUnanswered,
         "No display was found (DISPLAY is not set): the run is headless without answers "
         "(TARNWICK_HEADLESS_ANSWERS names no file), and "
             + unanswered},
        {"headless asked for, no answers", "-u TARNWICK_HEADLESS_ANSWERS TARNWICK_WINDOW_SYSTEM=headless",
         ExitUnanswered, unanswered},
        {"nothing asked for, no answer for the first window", "-u TARNWICK_WINDOW_SYSTEM", ExitUnanswered,
         unanswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run
            = Spawn(std::string("env ") + c.environment + " " + Quoted(SampleBuild / "tarnwick-sample-setup"),
                    root, Answers(""));
        EXPECT_EQ(run.code, c.code);
        EXPECT_EQ(run.output, c.output);
    }
    EXPECT_FALSE(fs::exists(MainPath(root)));
}

TEST_F(SetupProgram, DigestModeWritesTheDigestFileAndShowsTheDigest)
{
    WriteBytes(dir / "data.bin", "The quick brown fox jumps over the lazy dog");
    const Outcome run = Spawn("sh -c " + Quoted("cd " + Quoted(dir) + " && " + Quoted(BareInstaller) + " md5 data.bin"),
                              root, Answers("next key Return\n"));
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ReadBytes(dir / "data.bin.md5"), "9E107D9D372BB6826BD81D3542A419D6\n");
    EXPECT_TRUE(Contains(run.output, "modal window \"EditDialog\" \"\" \"Resulting MD5 hash is\" "
                                     "\"9E107D9D372BB6826BD81D3542A419D6\": key 13\n"))
        << run.output;
}

// The sample installed with its answers; then again with the quick
// configuration, which passes over the component page and leaves the
// documentation out, into a folder typed over the proposed one, merging the
// presets the user changed; then once more with the first answers, which
// install into the folder registered last.
TEST_F(SetupProgram, ASecondAnswersFileChoosesTheQuickConfigurationAndTypesTheFolder)
{
    const fs::path sampleAnswers = Repository / "data" / "sample" / "answers.txt";
    const fs::path userData = root / "home" / ".local" / "share" / "Tarnwick";
    const fs::path typed = root / "opt" / "Tarnwick Quick";
    const auto remembered = [&] {
        MXMLItem paths;
        paths.LoadFromFile(MString::FromUTF8((userData / "DefaultPaths.xml").string()));
        std::string entries;
        for (int32_t i = 0; i < paths.GetChildCount(); ++i)
            entries += paths.GetChild(i)->GetAttribute("id").ToUTF8() + "="
                + paths.GetChild(i)->GetText().ToUTF8() + "\n";
        return entries;
    };
    const Outcome first = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root, sampleAnswers);
    ASSERT_EQ(first.code, 0) << first.output;
    ExpectSampleInstalled(root);
    EXPECT_EQ(remembered(), "destination=" + MainPath(root).string() + "\n");

    // The user's presets: one changed, one of their own; and a file of their own beside them.
    const std::string users = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MSamplepresets>\n"
                              "\t<preset name=\"Default\" gain=\"0.9\"/>\n"
                              "\t<preset name=\"Mine\" gain=\"0.3\"/>\n"
                              "</MSamplepresets>\n";
    WriteBytes(userData / "MSamplepresets.xml", users);
    WriteBytes(userData / "notes.txt", "mine");

    // "Sample" at the end of the proposed folder replaced by "Quick".
    std::string answers = "MSetupWindow click Next\nMSetupWindow click Next\n"
                          "MSetupWindow click licenceagree\nMSetupWindow click Next\n"
                          "MSetupWindow click quick\nMSetupWindow click Next\n"
                          "MSetupWindow click destination\nMSetupWindow key End\n";
    for (int i = 0; i < 6; ++i)
        answers += "MSetupWindow key Back\n";
    answers += "MSetupWindow type destination Quick\nMSetupWindow click Next\nMSetupWindow click Exit\n";
    const Outcome second = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root, Answers(answers));
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_TRUE(Contains(second.output, ": type destination Quick\n")) << second.output;
    EXPECT_TRUE(Contains(second.output, "Tarnwick Sample is installed and runs.\n")) << second.output;
    // The program and "setup.state" in the typed folder, the documentation left out.
    EXPECT_EQ(ReadBytes(typed / "bin" / "tarnwick-sample"),
              ReadBytes(Sources / "program" / "tarnwick-sample"));
    EXPECT_EQ(ReadBytes(typed / "setup.exe"), ReadBytes(BareInstaller));
    EXPECT_FALSE(fs::exists(typed / "doc"));
    const std::string state = ReadBytes(typed / "setup.state");
    const auto component = [](const std::string& name, const char* enabled) {
        return std::regex("<files [^>]*enabled=\"" + std::string(enabled) + "\"[^>]*name=\"" + name + "\"");
    };
    EXPECT_TRUE(std::regex_search(state, component("Documentation", "0"))) << state;
    EXPECT_TRUE(std::regex_search(state, component("Program", "1"))) << state;
    EXPECT_TRUE(std::regex_search(state, component("Presets", "1"))) << state;
    EXPECT_EQ(remembered(), "destination=" + typed.string() + "\n");
    // The presets merged: the sample's set again, the user's own kept, the user's file in the backup.
    EXPECT_EQ(ReadBytes(userData / "MSamplepresets.xmlbackup"), users);
    const std::string merged = ReadBytes(userData / "MSamplepresets.xml");
    for (const char* preset :
         {"gain=\"0.5\" name=\"Default\"", "gain=\"0.3\" name=\"Mine\"", "name=\"Bright\"", "name=\"Quiet\""})
        EXPECT_TRUE(Contains(merged, preset)) << preset << "\n" << merged;
    EXPECT_EQ(ReadBytes(userData / "notes.txt"), "mine");

    // Installing again proposes the folder registered last: the first answers install there in full.
    const Outcome third = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root, sampleAnswers);
    ASSERT_EQ(third.code, 0) << third.output;
    EXPECT_EQ(ReadBytes(typed / "doc" / "guide" / "advanced" / "options.md"),
              ReadBytes(Sources / "doc" / "guide" / "advanced" / "options.md"));
    EXPECT_TRUE(std::regex_search(ReadBytes(typed / "setup.state"), component("Documentation", "1")));
    EXPECT_EQ(remembered(), "destination=" + typed.string() + "\n");
    EXPECT_EQ(ReadBytes(userData / "notes.txt"), "mine");
}

// The README's main command run on the sample's build of this test tree.
std::string SampleRunInstallerScript()
{
    return "env TARNWICK_SETUP_BUILD=" + Quoted(SampleBuild) + " bash "
        + Quoted((Repository / "scripts" / "run-installer.sh").string());
}

// The README's main command on the sample's build, headless: its sandbox root (empty when it failed).
fs::path InstallWithTheReadmeCommand(const std::string& script, const fs::path& root, const fs::path& unused)
{
    const Outcome install = Spawn(script, root, unused);
    EXPECT_EQ(install.code, 0) << install.output;
    std::smatch match;
    if (install.code != 0
        || !std::regex_search(install.output, match, std::regex("^Sandbox root: (/tmp/[^\n]+)\n")))
        return {};
    return match[1].str();
}

// The README's three commands in one sandbox, headless: the install, the
// update from the sample's update server, then the uninstallation.
TEST_F(SetupProgram, TheReadmeCommandsInstallUpdateAndUninstall)
{
    const std::string script = SampleRunInstallerScript();
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);

    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(update.code, 0) << update.output;
    EXPECT_TRUE(std::regex_search(update.output, std::regex("\nUpdate server: http://127\\.0\\.0\\.1:[0-9]+\n")))
        << update.output;
    EXPECT_TRUE(Contains(update.output, "  added   opt/Tarnwick Sample/changes.txt\n")) << update.output;
    EXPECT_TRUE(Contains(update.output, "  changed opt/Tarnwick Sample/bin/tarnwick-sample\n")) << update.output;
    EXPECT_TRUE(Contains(update.output, "Installed build time: 2026-12-10 12:00:00\n")) << update.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
              ReadBytes(Sources / "update" / "program" / "tarnwick-sample"));
    EXPECT_EQ(ReadBytes(main / "changes.txt"), ReadBytes(Sources / "update" / "changes.txt"));
    const std::string state = ReadBytes(main / "setup.state");
    EXPECT_TRUE(Contains(state, "name=\"changes.txt\"")) << state;
    EXPECT_TRUE(Contains(state, "time=\"2026-12-10 12:00:00\"")) << state;

    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(Contains(uninstall.output, "Feedback note received:\n    subject: UNINSTALLATION - Tarnwick Sample\n"
                                           "    text: I like it, I will install it again.\n"))
        << uninstall.output;
    EXPECT_TRUE(Contains(uninstall.output, "Tried the sample.\n")) << uninstall.output;
    // What the installation recorded is gone, the running "setup.exe" and its folder as well,
    // and nothing is reported as left behind.
    EXPECT_FALSE(fs::exists(main));
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(sandbox / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    EXPECT_FALSE(fs::exists(sandbox / "usr" / "local" / "share" / "applications" / "Tarnwick Sample"));
    EXPECT_FALSE(Contains(ReadBytes(sandbox / "var" / "lib" / "Tarnwick" / "Registry.xml"), "UninstallString"));
    fs::remove_all(sandbox);
}

// A program folder that the user made beforehand, writable by the user's own
// group (as under umask 002 on a system of private groups): the sample is
// installed, updated, installed again and uninstalled, each run ending with 0.
// The runner's group holds the runner alone, read straight from the user
// database's files: no other user has it as primary group, and it lists
// nobody else.
bool RunnersGroupIsTheRunnersAlone()
{
    const auto fieldsOf = [](const std::string& line) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, ':');)
            fields.push_back(field);
        return fields;
    };
    const std::string group = std::to_string(getegid());
    std::string runner;
    std::stringstream users(ReadBytes("/etc/passwd"));
    for (std::string line; std::getline(users, line);) {
        const std::vector<std::string> user = fieldsOf(line);
        if (user.size() < 4)
            continue;
        if (user[2] == std::to_string(geteuid()))
            runner = user[0];
        else if (user[3] == group)
            return false;
    }
    std::stringstream groups(ReadBytes("/etc/group"));
    for (std::string line; std::getline(groups, line);) {
        const std::vector<std::string> entry = fieldsOf(line + ":");
        if (entry.size() < 3 || entry[2] != group)
            continue;
        std::stringstream listed(entry.size() > 3 ? entry[3] : "");
        for (std::string name; std::getline(listed, name, ',');)
            if (name != runner)
                return false;
        return !runner.empty();
    }
    return false;
}

TEST_F(SetupProgram, AProgramFolderInTheOwnersOwnGroupInstallsUpdatesAndUninstalls)
{
    if (!RunnersGroupIsTheRunnersAlone())
        GTEST_SKIP() << "the runner's group, as /etc/passwd and /etc/group give it, holds other users here";
    const fs::path main = MainPath(root);
    fs::create_directories(main);
    fs::permissions(main, fs::perms(0775));
    const fs::path answers = Repository / "data" / "sample" / "answers.txt";
    const std::string installer = Quoted(SampleBuild / "tarnwick-sample-setup");
    const std::string script = SampleRunInstallerScript();
    const Outcome install = Spawn(installer, root, answers);
    ASSERT_EQ(install.code, 0) << install.output;
    const Outcome update = Spawn(script + " update " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(update.code, 0) << update.output;
    EXPECT_TRUE(fs::exists(main / "changes.txt"));
    const Outcome again = Spawn(installer, root, answers);
    EXPECT_EQ(again.code, 0) << again.output;
    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_FALSE(fs::exists(main));
}

// The README's install and update, then the sample installed again with its
// answers (the same version over the update), then the uninstallation: the
// update's files are removed as well, and nothing is reported as left behind.
TEST_F(SetupProgram, AnInstallationOverAnUpdatedOneLeavesNothingToTheUninstallation)
{
    const std::string script = SampleRunInstallerScript();
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);
    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(update.code, 0) << update.output;
    ASSERT_TRUE(fs::exists(main / "changes.txt"));

    const Outcome again = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), sandbox,
                                Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
              ReadBytes(Sources / "program" / "tarnwick-sample"));

    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(main));
    EXPECT_FALSE(fs::exists(sandbox / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    fs::remove_all(sandbox);
}

// The sample's answers up to the processing page, then the given ones.
std::string AnswersUpToTheInstallation(const std::string& then)
{
    std::string answers = ReadBytes(Repository / "data" / "sample" / "answers.txt");
    answers.erase(answers.rfind("MSetupWindow click Exit\n"));
    return answers + then;
}

// A run that fails on the processing page leaves the bare installer beside
// its state, and that uninstalls what the run wrote and nothing else: after a
// file where the sample's program folder goes and "No" to the rewrite
// question, or after a payload item that cannot be read, which the box names
// as a damaged installer.
TEST_F(SetupProgram, AFailedRunLeavesTheUninstallerOfWhatItWrote)
{
    const fs::path main = MainPath(root);
    const std::string usersFile = "a file where the folder goes";
    const fs::path damaged = dir / "damaged" / "tarnwick-sample-setup";
    WriteBytes(damaged, WithDamagedItem(SampleBuild / "tarnwick-sample-setup", "file", "tarnwick-sample"));
    fs::permissions(damaged, fs::perms::owner_all);
    struct Case {
        const char* name;
        fs::path program;
        bool usersFolder; // the user's file where "bin" goes
        const char* answers; // before the error box's
        std::string shown;
    };
    const Case cases[] = {
        {"the user's file where a folder goes", SampleBuild / "tarnwick-sample-setup", true,
         "next click No\n", "\"Question\" \"Could not rewrite file"},
        {"a payload item that cannot be read", damaged, false, "",
         "modal window \"1\" \"Error\" \"There are no installer data availble. The installer is probably "
         "corrupt, please download it again.\\n\\nSource compressed stream has invalid content.\": key 13\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        if (c.usersFolder)
            WriteBytes(main / "bin", usersFile);
        const Outcome run
            = Spawn(Quoted(c.program), root,
                    Answers(AnswersUpToTheInstallation(std::string(c.answers)
                                                       + "next key Return\nMSetupWindow click Exit\n")));
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        EXPECT_TRUE(Contains(run.output, c.shown)) << run.output;
        EXPECT_TRUE(fs::exists(main / "doc" / "readme.md"));
        EXPECT_TRUE(fs::exists(root / "var" / "lib" / "Tarnwick" / "Sample" / "text" / "readme.txt"));
        EXPECT_EQ(ReadBytes(main / "setup.exe"), ReadBytes(BareInstaller));

        // The run wrote no uninstall entry, so none is missed; the user's file
        // (and the folder that holds it) is no failure, nor what was never written.
        const Outcome uninstall = Spawn(Quoted(main / "setup.exe"), root,
                                        Answers("uninstaller click Uninstall\nnext key Return\n"));
        EXPECT_EQ(uninstall.code, 0) << uninstall.output;
        EXPECT_EQ(uninstall.output,
                  "modal window \"uninstaller\" \"Uninstaller\": click Uninstall\n"
                  "modal window \"0\" \"Information\" \"Uninstallation has been completed.\": key 13\n");
        std::vector<std::string> left;
        if (fs::exists(main))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(main))
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.usersFolder ? std::vector<std::string> {"bin"} : std::vector<std::string> {});
        if (c.usersFolder) {
            EXPECT_EQ(ReadBytes(main / "bin"), usersFile);
        }
        EXPECT_FALSE(fs::exists(root / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    }
}

// The product's run lock, as another installer or uninstaller of it holds it.
bool HoldTheProductLock(platform::RunLock& lock, const fs::path& sandbox)
{
    fs::create_directories(sandbox / "var" / "lib" / "Tarnwick");
    return lock.TryLock((sandbox / "var" / "lib" / "Tarnwick" / "Tarnwick Sample.lock").string());
}

// An uninstaller that can remove nothing (another run holds the product, or
// its state is refused) says why in an error box, changes nothing, the log
// included, and ends as a failed run.
TEST_F(SetupProgram, AnUninstallerThatCanRemoveNothingSaysWhyAndExitsFour)
{
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    const fs::path main = MainPath(root);
    const fs::path log = root / "home" / ".local" / "share" / "Tarnwick" / "InstallerLog.txt";
    platform::RunLock lock;
    const std::string refused = "\"Error\" \"The software definition file \""
        + (main / "setup.state").string()
        + "\" could have been changed by another user. Nothing has been removed. " + test::UntrustedFileAdvice
        + "\": key 13\n";
    struct Case {
        const char* label;
        std::function<void()> before;
        const char* answers;
        std::string shown;
    };
    const Case cases[] = {
        {"another run holds the product", [&] { ASSERT_TRUE(HoldTheProductLock(lock, root)); },
         "uninstaller click Uninstall\nnext key Return\n",
         "\"Error\" \"Another installation of Tarnwick Sample is running.\": key 13\n"},
        {"a state others may write", [&] { fs::permissions(main / "setup.state", fs::perms(0666)); },
         "next key Return\n", refused},
        {"a main path others may write", [&] { fs::permissions(main, fs::perms(0777)); }, "next key Return\n",
         refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        const std::string logBefore = ReadBytes(log);
        const Outcome uninstall = Spawn(Quoted(main / "setup.exe"), root, Answers(c.answers));
        EXPECT_EQ(uninstall.code, ExitFailed) << uninstall.output;
        EXPECT_TRUE(Contains(uninstall.output, c.shown)) << uninstall.output;
        EXPECT_FALSE(Contains(uninstall.output, "Uninstallation has been completed.")) << uninstall.output;
        ExpectSampleInstalled(root);
        EXPECT_EQ(ReadBytes(log), logBefore);
        lock.Unlock();
        fs::permissions(main / "setup.state", fs::perms(0644));
        fs::permissions(main, fs::perms(0755));
    }
}

// A second installer of the product, refused while the first one runs,
// leaves that one's log and the log before it as they are.
TEST_F(SetupProgram, ARefusedSecondInstallationLeavesTheLogsOfTheRunningOne)
{
    const fs::path logs = root / "home" / ".local" / "share" / "Tarnwick";
    WriteBytes(logs / "InstallerLog.txt", "the running installation's lines\n");
    WriteBytes(logs / "InstallerLog.old.txt", "the run before\n");
    platform::RunLock lock;
    ASSERT_TRUE(HoldTheProductLock(lock, root));
    const Outcome run
        = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                Answers(AnswersUpToTheInstallation("next key Return\nMSetupWindow click Exit\n")));
    EXPECT_EQ(run.code, ExitFailed) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"Error\" \"Another installation of Tarnwick Sample is running.\""))
        << run.output;
    EXPECT_EQ(ReadBytes(logs / "InstallerLog.txt"), "the running installation's lines\n");
    EXPECT_EQ(ReadBytes(logs / "InstallerLog.old.txt"), "the run before\n");
    EXPECT_FALSE(fs::exists(MainPath(root) / "bin"));
}

// The user's own links at the start menu and the desktop (folders kept
// elsewhere) take the shortcuts, and the uninstallation takes them back.
TEST_F(SetupProgram, TheUsersOwnLinksAtTheStartMenuAndTheDesktopAreFollowed)
{
    const fs::path menu = root / "usr" / "local" / "share" / "applications";
    const fs::path desktop = root / "home" / "Desktop";
    fs::create_directories(root / "apps");
    fs::create_directories(root / "desk");
    fs::create_directories(menu.parent_path());
    fs::create_directories(desktop.parent_path());
    fs::create_directory_symlink(root / "apps", menu);
    fs::create_directory_symlink(root / "desk", desktop);
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    ExpectSampleInstalled(root);
    EXPECT_TRUE(fs::is_regular_file(root / "apps" / "Tarnwick Sample" / "Tarnwick Sample.desktop"));
    EXPECT_TRUE(fs::is_regular_file(root / "desk" / "Tarnwick Sample.desktop"));

    const Outcome uninstall = Spawn(Quoted(MainPath(root) / "setup.exe"), root,
                                    Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_TRUE(fs::is_empty(root / "apps"));
    EXPECT_TRUE(fs::is_empty(root / "desk"));
    EXPECT_TRUE(fs::is_symlink(menu));
    EXPECT_TRUE(fs::is_symlink(desktop));
}

// Another user's link on the way to a folder the installer makes: the
// installation stops with the destinations' refusal (the program folder
// already on the directory page, which stays until the user leaves), and
// nothing lands where the link points.
TEST_F(SetupProgram, AnotherUsersLinkAboveAFolderOfTheInstallationTakesNothing)
{
    struct Case {
        const char* label;
        const char* linked; // below the sandbox root
        const char* refused; // the folder the box names
        const char* then; // the answers after the box
        int code;
    };
    const Case cases[] = {
        {"the shortcut folders", "usr/local/share", "usr/local/share/applications",
         "MSetupWindow click Exit\n", ExitFailed},
        {"the program folder", "opt", "opt/Tarnwick Sample",
         "MSetupWindow click Exit\nnext click Yes\nMSetupWindow click Exit\n", ExitAborted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::create_directories((root / c.linked).parent_path());
        fs::create_directories(root / "elsewhere");
        fs::create_directory_symlink(root / "elsewhere", root / c.linked);
        ASSERT_EQ(lchown((root / c.linked).c_str(), 65534, 65534), 0);
        const Outcome run
            = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                    Answers(AnswersUpToTheInstallation(std::string("next key Return\n") + c.then)));
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_TRUE(Contains(run.output,
                             "\"Error\" \"The destination folder \"" + (root / c.refused).string()
                                 + "\" is reached through another user's link.\": key 13\n"))
            << run.output;
        EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    }
}

// The installer that a test build configures by default trusts no committed
// key: an update signed with the sample's public secret is refused.
TEST_F(SetupProgram, TheDefaultInstallerRefusesAnUpdateSignedWithTheSampleKey)
{
    const std::string script = SampleRunInstallerScript();
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);
    fs::remove(main / "setup.exe");
    fs::copy_file(DefaultInstaller, main / "setup.exe");
    fs::permissions(main / "setup.exe", fs::perms(0755));
    const std::string program = ReadBytes(main / "bin" / "tarnwick-sample");

    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    EXPECT_TRUE(
        Contains(update.output, "\"Error\" \"The update could not be verified. Nothing was installed.\""))
        << update.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"), program);
    EXPECT_FALSE(fs::exists(main / "changes.txt"));
    EXPECT_FALSE(Contains(ReadBytes(main / "setup.state"), "2026-12-10")) << "the update was recorded";
    fs::remove_all(sandbox);
}

} // namespace
