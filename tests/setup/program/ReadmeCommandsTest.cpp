// The README's commands (scripts/run-installer.sh) on the sample product:
// its install, update and uninstall, the main command's build and root, and
// the script's work folder. The roots they take, what they list and how a
// signal ends them, and how they judge groups and access lists, have files of
// their own (ReadmeRootsTest.cpp, ReadmeGroupsTest.cpp,
// ReadmeListingTest.cpp, ReadmeSignalsTest.cpp).
#include "tests/setup/program/ReadmeCommands.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

// The README's three commands in one sandbox, headless: the install, the
// update from the sample's update server, then the uninstallation; also in a
// sandbox root made in a folder whose name is not UTF-8, which the commands
// find by the bytes of its name, as the installation records it.
TEST_F(SetupProgram, TheReadmeCommandsInstallUpdateAndUninstall)
{
    const fs::path build = LinkedSampleBuild(dir);
    struct Case {
        std::string label;
        fs::path tmp; // the main command's TMPDIR, the system's where empty
    };
    const Case cases[] = {
        {"a sandbox root in the system's temporary folder", {}},
        {"a sandbox root in a folder whose name is not UTF-8", dir / "caf\xe9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string script = SampleRunInstallerScript(build);
        fs::path sandbox;
        if (c.tmp.empty()) {
            sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
        } else {
            fs::create_directories(c.tmp);
            script = "env TMPDIR=" + Quoted(c.tmp) + " " + script;
            const Outcome install = Spawn(script, root, dir / "unused");
            EXPECT_EQ(install.code, 0) << install.output;
            EXPECT_TRUE(Contains(install.output, "\nMain path: ")) << install.output;
            for (const fs::directory_entry& entry : fs::directory_iterator(c.tmp))
                sandbox = entry.path();
        }
        ASSERT_FALSE(sandbox.empty());
        const fs::path main = MainPath(sandbox);

        const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
        ASSERT_EQ(update.code, 0) << update.output;
        EXPECT_TRUE(
            std::regex_search(update.output, std::regex("\nUpdate server: http://127\\.0\\.0\\.1:[0-9]+\n")))
            << update.output;
        EXPECT_TRUE(Contains(update.output, "  added   opt/Tarnwick Sample/changes.txt\n")) << update.output;
        EXPECT_TRUE(Contains(update.output, "  changed opt/Tarnwick Sample/bin/tarnwick-sample\n"))
            << update.output;
        EXPECT_TRUE(Contains(update.output, "Installed build time: 2026-12-10 12:00:00\n")) << update.output;
        EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
                  ReadBytes(Sources / "update" / "program" / "tarnwick-sample"));
        EXPECT_EQ(ReadBytes(main / "changes.txt"), ReadBytes(Sources / "update" / "changes.txt"));
        const std::string state = ReadBytes(main / "setup.state");
        EXPECT_TRUE(Contains(state, "name=\"changes.txt\"")) << state;
        EXPECT_TRUE(Contains(state, "time=\"2026-12-10 12:00:00\"")) << state;

        const Outcome uninstall = Spawn(script + " uninstall " + Quoted(sandbox), root, dir / "unused");
        ASSERT_EQ(uninstall.code, 0) << uninstall.output;
        EXPECT_TRUE(Contains(uninstall.output,
                             "Feedback note received:\n    subject: UNINSTALLATION - Tarnwick Sample\n"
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
        EXPECT_FALSE(
            Contains(ReadBytes(sandbox / "var" / "lib" / "Tarnwick" / "Registry.xml"), "UninstallString"));
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
        fs::remove_all(sandbox);
    }
}

// The README's main command takes TARNWICK_SETUP_BUILD as a path from the
// folder it runs in, and refuses one that holds no sample installer before
// it makes anything, saying what is missing. It names the sandbox root in the
// shell's quoting, so that the next command it prints can be pasted as it is
// where the root's name holds a quote and a space.
TEST_F(SetupProgram, TheReadmeMainCommandTakesItsBuildFromItsFolderAndQuotesTheRoot)
{
    LinkedSampleBuild(dir);
    fs::create_directories(dir / "empty");
    const fs::path tmp = dir / "it's a tmp";
    fs::create_directories(tmp);
    const std::string script = Quoted((Repository / "scripts" / "run-installer.sh").string());
    const auto runIn = [&](const fs::path& folder, const std::string& command) {
        return Spawn(
            "sh -c " + Quoted("cd " + Quoted(folder) + " && exec env TMPDIR=" + Quoted(tmp) + " " + command),
            root, dir / "unused");
    };
    const std::string give = "Give the folder of a build of the sample installer, the one that holds "
                             "tarnwick-sample-setup (such as build/test/data/sample), as a path from the "
                             "folder the command runs in.\n";
    struct Case {
        std::string build;
        std::string output;
    };
    const Case cases[] = {
        {"missing", "TARNWICK_SETUP_BUILD names missing, which is no folder.\n" + give},
        {"empty", "TARNWICK_SETUP_BUILD names empty, which holds no program tarnwick-sample-setup.\n" + give},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        const Outcome refused = runIn(dir, "env TARNWICK_SETUP_BUILD=" + c.build + " bash " + script);
        EXPECT_EQ(refused.code, 1) << refused.output;
        EXPECT_EQ(refused.output, c.output);
        EXPECT_TRUE(fs::is_empty(tmp));
    }

    const Outcome install = runIn(dir, "env TARNWICK_SETUP_BUILD=build bash " + script);
    ASSERT_EQ(install.code, 0) << install.output;
    std::vector<fs::path> made;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
        made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    std::string quoted;
    for (const char c : made[0].string())
        quoted += c == '\'' || c == ' ' ? std::string("\\") + c : std::string(1, c);
    EXPECT_TRUE(Contains(install.output, "Sandbox root: " + quoted + "\n")) << install.output;
    const std::string next = "  bash scripts/run-installer.sh uninstall " + quoted + "\n";
    ASSERT_TRUE(Contains(install.output, next)) << install.output;
    const Outcome uninstall
        = runIn(Repository,
                "env TARNWICK_SETUP_BUILD=" + Quoted(dir / "build") + " " + next.substr(2, next.size() - 3));
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_FALSE(fs::exists(MainPath(made[0])));
    fs::remove_all(made[0]);
}

// A TMPDIR that cannot hold the sandbox root is refused before anything is
// built or made: one whose path holds a backslash (the installer would take
// it for a folder separator and write beside the root), or a line break, or
// one that is no folder.
TEST_F(SetupProgram, TheReadmeCommandsRefuseATmpdirThatCannotHoldTheRoot)
{
    const fs::path build = LinkedSampleBuild(dir);
    StandInInstallation(root, "true\n");
    const fs::path parent = dir / "tmps";
    struct Case {
        std::string folder; // below parent
        std::string shown; // as the line names it, after parent
        std::string why;
    };
    const Case cases[] = {
        {"back\\slash", "/back\\\\slash",
         "its path holds a backslash, which the installer takes for a folder separator"},
        {"line\nbreak", "/line\\nbreak", "its path holds a line break"},
        {"missing", "/missing", "it is no folder this user may write into"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        fs::remove_all(parent);
        fs::create_directories(parent);
        if (c.folder != "missing")
            fs::create_directories(parent / c.folder);
        const std::string shown
            = c.folder == "line\nbreak" ? "$'" + parent.string() + c.shown + "'" : parent.string() + c.shown;
        for (const std::string& command : {std::string(), " uninstall " + Quoted(root)}) {
            SCOPED_TRACE(command);
            const Outcome run = Spawn("env TMPDIR=" + Quoted(parent / c.folder) + " "
                                          + SampleRunInstallerScript(build) + command,
                                      root, dir / "unused");
            EXPECT_EQ(run.code, 2) << run.output;
            EXPECT_EQ(run.output,
                      "TMPDIR names " + shown + ", which cannot hold the sandbox root: " + c.why + ".\n");
            std::vector<std::string> made;
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(parent))
                made.push_back(fs::relative(entry.path(), parent));
            EXPECT_EQ(made,
                      c.folder == "missing" ? std::vector<std::string> {}
                                            : std::vector<std::string> {c.folder});
        }
    }
}

// The README's update and uninstall commands make their work folder in one
// step (mktemp -d), so that a name that another user has taken first stops
// nothing (a stand-in "mktemp" names a taken folder to whoever asks for a
// name alone), and a signal that comes as the folder is made (the stand-in
// sends TERM to the command once it has made it) leaves no folder behind.
TEST_F(SetupProgram, TheReadmeCommandsMakeTheirWorkFolderInOneStep)
{
    const fs::path build = LinkedSampleBuild(dir);
    StandInInstallation(root, "true\n");
    const fs::path tmp = dir / "tmp";
    const fs::path taken = tmp / "taken";
    struct Case {
        std::string label;
        std::string standIn; // the stand-in "mktemp"
        int code;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a name taken by another user",
         "case \"$1\" in -u) echo " + Quoted(taken) + "; exit ;; esac\nPATH=${PATH#*:} exec mktemp \"$@\"\n",
         0,
         {"taken"}},
        {"TERM as the folder is made",
         "PATH=${PATH#*:} mktemp \"$@\"\nkill -TERM $PPID\nexec sleep 10\n",
         128 + SIGTERM,
         {"taken"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(tmp);
        fs::create_directories(taken);
        // Another user's where the test may give it away; taken either way.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
        }
        WriteBytes(dir / "stand-ins" / "mktemp", "#!/bin/sh\n" + c.standIn);
        fs::permissions(dir / "stand-ins" / "mktemp", fs::perms(0755));
        const Outcome run = Spawn("env PATH=" + Quoted(dir / "stand-ins") + ":\"$PATH\" TMPDIR=" + Quoted(tmp)
                                      + " " + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, c.code) << run.output;
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, c.left);
    }
}

// A sandbox on a file system mounted noexec (in a mount namespace of the
// test's own): the installed "setup.exe" cannot be started, and the README's
// uninstall command says so, not that the installer ended, with the exit
// code of the step that failed.
TEST_F(SetupProgram, TheReadmeCommandSaysWhenTheInstallationCannotBeStarted)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can mount a file system";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    const fs::path build = LinkedSampleBuild(dir);
    fs::create_directories(dir / "tmp");
    const fs::path mounted = fs::canonical(dir) / "noexec";
    const fs::path sandbox = mounted / "root";
    const fs::path main = sandbox / "opt" / "Stand-in";
    fs::create_directories(mounted);
    UninstallEntry(dir / "Registry.xml", main);
    WriteBytes(dir / "setup.exe", "#!/bin/sh\necho ran >" + Quoted(dir / "ran") + "\n");
    const std::string made = "mount -t tmpfs -o noexec tmpfs " + Quoted(mounted) + " && mkdir -p "
        + Quoted(sandbox / "var" / "lib" / "Tarnwick") + " " + Quoted(main) + " && cp "
        + Quoted(dir / "Registry.xml") + " " + Quoted(sandbox / "var" / "lib" / "Tarnwick")
        + " && install -m 755 " + Quoted(dir / "setup.exe") + " " + Quoted(main) + " && : >"
        + Quoted(main / "setup.state");
    const Outcome run = Spawn("unshare -m sh -c " + Quoted(made + " && exec \"$@\"")
                                  + " sh env TMPDIR=" + Quoted(dir / "tmp") + " "
                                  + SampleRunInstallerScript(build) + " uninstall " + Quoted(sandbox),
                              root, dir / "unused");
    EXPECT_EQ(run.code, 126) << run.output;
    EXPECT_TRUE(Contains(run.output, "\nsetup.exe could not be started (exit code 126).\n")) << run.output;
    EXPECT_FALSE(Contains(run.output, "The installer ended")) << run.output;
    EXPECT_FALSE(fs::exists(dir / "ran"));
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

} // namespace
