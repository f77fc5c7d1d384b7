// The installer program's start: its modes, its boxes, its answers file and
// its own file, each run spawned as a user starts it.
#include "foundation/xml/MXMLItem.h"
#include "tests/setup/program/SetupProgramFixture.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <sys/file.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace test;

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
    // In the shell's quoting, as every line that names a path to paste.
    EXPECT_TRUE(Contains(install.output, "Main path: " + (sandbox / "opt").string() + "/Tarnwick\\ Sample\n"))
        << install.output;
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

// The sandbox root is named in the shell's quoting in the lines to be pasted,
// the sandbox root's, the main path's and the next commands', where its name holds a space as
// where it holds a bidirectional control; that one by its bytes, so that no
// line shows reversed in a UTF-8 terminal.
TEST_F(SetupProgram, TheMainCommandQuotesTheRootInEveryLineToBePasted)
{
    const std::string script = Quoted((Repository / "scripts" / "run-installer.sh").string());
    struct Case {
        std::string folder; // the main command's TMPDIR, in the test's folder
        std::string quoted; // the sandbox root as the lines show it, up to its last "/"
    };
    const Case cases[] = {
        {"tmp-\u202eexe.txt", "$'" + (dir / "tmp-").string() + "\\342\\200\\256exe.txt/"},
        {"a tmp", (dir / "a\\ tmp/").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path temporary = dir / c.folder;
        fs::create_directories(temporary);
        const Outcome install
            = Spawn("env LC_ALL=C.UTF-8 TMPDIR=" + Quoted(temporary)
                        + " TARNWICK_SETUP_BUILD=" + Quoted(SampleBuild) + " bash " + script,
                    root, dir / "unused");
        ASSERT_EQ(install.code, 0) << install.output;
        for (const std::string line :
             {"Sandbox root: ", "Main path: ", "  bash scripts/run-installer.sh uninstall ",
              "  bash scripts/run-installer.sh update "})
            EXPECT_TRUE(Contains("\n" + install.output, "\n" + line + c.quoted)) << line << "\n"
                                                                                 << install.output;
        EXPECT_FALSE(Contains(install.output, "\u202e")) << install.output;
    }
}

TEST_F(SetupProgram, TheInstalledCopyWithoutArgumentsShowsTheUninstaller)
{
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    ExpectSampleInstalled(root);
    // The fonts the accepted run looked up are kept for the next run, which then scans nothing.
    const fs::path fontCache = root / "home" / ".local" / "share" / "Tarnwick" / "SystemFonts.cache";
    ASSERT_TRUE(fs::is_regular_file(fontCache)) << "no per-user font cache after the run";
    MXMLItem fonts;
    fonts.LoadFromFile(MString::FromUTF8(fontCache.string()));
    EXPECT_EQ(fonts.GetName().ToUTF8(), "MSystemFontCache");
    EXPECT_GT(fonts.GetAttributeCount(), 0) << "the per-user font cache holds the run's answers";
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

// A program whose folder lies at a longer path than the system gives (below
// the runner's own link to a deep folder) says so and ends as a failed run,
// rather than claiming that its file was replaced or removed.
TEST_F(SetupProgram, AProgramAtALongerPathThanTheSystemGivesSaysSo)
{
    // 4,000 bytes: the program's path below it is longer than 4,095.
    std::string far = (dir / "far").string();
    while (far.size() + 201 < 4000)
        far += "/" + std::string(200, 'f');
    far += "/" + std::string(4000 - far.size() - 1, 'f');
    fs::create_directories(far);
    fs::create_directory_symlink(far, dir / "link");
    const fs::path program = dir / "link" / std::string(200, 'b') / "tarnwick-sample-setup";
    fs::create_directories(program.parent_path());
    // Removed through the link: the sandbox's own removal cannot name it.
    struct Removal {
        fs::path folder;
        ~Removal() { fs::remove_all(folder); }
    } removal {program.parent_path()};
    fs::copy_file(SampleBuild / "tarnwick-sample-setup", program);
    const Outcome run = Spawn(Quoted(program), root, Answers("next key Return\n"));
    EXPECT_EQ(run.code, ExitFailed) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         "\"Error\" \"The installer could not open its own file.\\n\\nThe system "
                         "cannot give its path, which is longer than the 4,095 bytes a path may "
                         "have.\": key 13\n"))
        << run.output;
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

// A headless run shows no text: on a machine without any font file it
// installs all the same, with the font folders empty or with none at all.
TEST_F(SetupProgram, AHeadlessRunInstallsOnAMachineWithoutAnyFont)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the fonts are hidden in a mount namespace, which only the administrator may make";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    for (const char* hidden : {"/usr/share/fonts", "/usr/share"}) {
        SCOPED_TRACE(hidden);
        fs::remove_all(root);
        fs::create_directories(root);
        const Outcome install = Spawn(WithFolderHidden(Quoted(SampleBuild / "tarnwick-sample-setup"), hidden),
                                      root, Repository / "data" / "sample" / "answers.txt");
        ASSERT_EQ(install.code, 0) << install.output;
        EXPECT_TRUE(Contains(install.output, "Tarnwick Sample is installed and runs.\n")) << install.output;
        ExpectSampleInstalled(root);
    }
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

// The sample installed with its answers and uninstalled; then again with the quick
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
    // One installation at a time: the first is uninstalled before the second goes elsewhere.
    const Outcome uninstall = Spawn(Quoted(MainPath(root) / "setup.exe"), root,
                                    Answers("uninstaller click Uninstall\nnext key Return\n"));
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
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

} // namespace
