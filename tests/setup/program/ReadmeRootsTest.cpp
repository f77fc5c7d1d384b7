// Which sandbox roots and installations the README's update and uninstall
// commands take, judged by who could have written them.
#include "tests/setup/program/ReadmeCommands.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

// A user who may not write the machine's places runs the README's uninstall
// and update commands on the administrator's installation: what that user
// may not read is left out of the comparison (a file, and a folder that user
// may not list, named as one entry although its name holds a newline), and
// the installer's administrator box and exit code reach the user. Where the
// installation lies below a folder that user may not list, the script names
// that folder. On a sandbox root that user may not enter (as the README's
// main command makes it, or one that user may only read or only pass
// through), the script says so itself, and advises running the command as
// the root's owner, never as root for another user's folder.
TEST_F(SetupProgram, TheReadmeCommandsOfAnotherUserEndInTheAdministratorsBox)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can run the commands as another user";
    const fs::path build = LinkedSampleBuild(dir);
    for (fs::path above = dir; above != SandboxRoot().parent_path(); above = above.parent_path())
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    fs::create_directories(root / "home");
    fs::permissions(root, fs::perms(0755));
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    ASSERT_EQ(chown((root / "home").c_str(), 65534, 65534), 0);
    fs::create_directories(root / "private\nfolder" / "inside");
    fs::permissions(root / "private\nfolder", fs::perms(0700));
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

    for (const char* command : {"uninstall", "update"}) {
        SCOPED_TRACE(command);
        const Outcome run
            = Spawn(asNobody + SampleRunInstallerScript(build) + " " + command + " " + Quoted(root), root,
                    dir / "unused");
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        EXPECT_TRUE(Contains(run.output, "which needs administrator rights")) << run.output;
        EXPECT_TRUE(
            Contains(run.output,
                     "Changed below the sandbox root:\nNot readable by this user, so not compared:\n"
                     "  $'private\\nfolder'\n  var/lib/Tarnwick/Registry.xml.lock\nInstalled build time: "))
            << run.output;
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    }
    ExpectSampleInstalled(root);

    fs::permissions(root / "opt", fs::perms(0700));
    const Outcome unsearched
        = Spawn(asNobody + SampleRunInstallerScript(build) + " update " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(unsearched.code, 1) << unsearched.output;
    EXPECT_EQ(unsearched.output,
              "No installation below " + root.string()
                  + ".\nNot searched, as this user may not list them:\n  opt\n");
    fs::permissions(root / "opt", fs::perms(0755));

    for (const fs::perms mode : {fs::perms(0700), fs::perms(0744), fs::perms(0711)}) {
        std::ostringstream octal;
        octal << std::oct << int(mode);
        SCOPED_TRACE("mode " + octal.str());
        fs::permissions(root, mode);
        const Outcome refused = Spawn(asNobody + SampleRunInstallerScript(build) + " update " + Quoted(root),
                                      root, dir / "unused");
        EXPECT_EQ(refused.code, 1) << refused.output;
        EXPECT_EQ(refused.output,
                  "This user (nobody) may not enter the sandbox root " + root.string()
                      + ", which belongs to root (mode " + octal.str()
                      + "): run the command as that user.\n");
    }
}

// The README's update and uninstall commands take only a sandbox root that
// no other user could have made. A folder below one (the program folder, one
// on the way to it, the machine folder) or in none, another user's root (also
// through a link), their program folder below it, and / by any path where
// / holds var/lib/Tarnwick are refused as a usage error that names the folder
// to give, never one that another user could have made nor /, with nothing
// run or changed. The sandbox root itself is taken, also as a path from the
// folder the command runs in, through a link (named without it) and as a
// folder named "-", and the installation that its uninstall entry names runs,
// never another user's below the root. The line that names the sandbox root
// can be pasted: a name with a space is in the shell's quoting.
TEST_F(SetupProgram, TheReadmeCommandsTakeOnlyASandboxRoot)
{
    const fs::path build = LinkedSampleBuild(dir);
    StandInInstallation(root, "echo ran >ran\n");
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "tmp");
    fs::create_directory_symlink("root", dir / "link-to-root");
    const fs::path ranBy = dir / "ran-by"; // written by another user's program, should it run
    const std::string theirProgram = "id -u >" + Quoted(ranBy) + "\n";
    const std::string script = "env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build);
    const std::string theRootAbove
        = "Give the sandbox root above it, the folder that holds var/lib/Tarnwick:\n  " + root.string()
        + "\n";
    const std::string thePrintedRoot
        = "Give the sandbox root that the main command printed, the folder that holds var/lib/Tarnwick.\n";
    struct Case {
        std::string command;
        fs::path folder;
        std::string advice;
        fs::path named = {}; // the folder the refusal names, where not the one given
        std::string within = {}; // what the command runs in
    };
    std::vector<Case> cases = {
        {"uninstall", root / "opt" / "Stand-in", theRootAbove},
        {"update", root / "opt" / "Stand-in", theRootAbove},
        {"uninstall", root / "opt", theRootAbove},
        {"uninstall", root / "var" / "lib" / "Tarnwick", theRootAbove},
        {"uninstall", dir / "elsewhere", thePrintedRoot},
    };
    if (geteuid() == 0) {
        const fs::path theirs = dir / "theirs";
        StandInInstallation(theirs, theirProgram);
        GiveAway(theirs);
        fs::create_directory_symlink(theirs, dir / "link-to-theirs");
        const std::string belongs = "Another user could have written " + theirs.string()
            + ": it belongs to nobody.\n" + RunAsTheOwner(theirs);
        cases.push_back({"uninstall", theirs, belongs + thePrintedRoot});
        cases.push_back({"update", dir / "link-to-theirs", belongs + thePrintedRoot, theirs});
        cases.push_back({"uninstall", theirs / "opt" / "Stand-in", thePrintedRoot});
        // The runner's own root in another user's folder, plain or sticky
        // (only its owner may rename what is in it, and that owner is another).
        for (const fs::perms mode : {fs::perms(0755), fs::perms(01777)}) {
            const fs::path folder = dir / ("their-folder-" + std::to_string(int(mode)));
            StandInInstallation(folder / "root", theirProgram);
            ASSERT_EQ(lchown(folder.c_str(), 65534, 65534), 0);
            fs::permissions(folder, mode);
            cases.push_back({"uninstall", folder / "root",
                             "Another user could have written " + folder.string()
                                 + ": it belongs to nobody.\n" + RunAsTheOwner(folder) + thePrintedRoot});
        }
    }
    // The runner's own root in a folder that others may write (not sticky).
    const fs::path open = dir / "open-folder";
    StandInInstallation(open / "root", theirProgram);
    fs::permissions(open, fs::perms(0777));
    cases.push_back({"uninstall", open / "root",
                     "Another user could have written " + open.string()
                         + ": others may write it (mode 777).\n"
                         + TakeAway("others' write to " + open.string()) + thePrintedRoot});
    // The runner's own root that others may write, sticky: the sticky bit
    // counts only above the root.
    const fs::path sticky = dir / "sticky-root";
    StandInInstallation(sticky, theirProgram);
    fs::permissions(sticky, fs::perms(01777));
    cases.push_back({"uninstall", sticky,
                     "Another user could have written " + sticky.string()
                         + ": others may write it (mode 1777).\n"
                         + TakeAway("others' write to " + sticky.string()) + thePrintedRoot});
    // A mount namespace of the test's own where / holds a machine
    // installation, on a file system in memory over /var/lib.
    if (geteuid() == 0 && PrivateMountsPossible()) {
        const fs::path machine = dir / "machine";
        UninstallEntry(machine / "Registry.xml", "/var/lib/installed");
        WriteBytes(machine / "setup.exe", "#!/bin/sh\n" + theirProgram);
        fs::permissions(machine / "setup.exe", fs::perms(0755));
        const std::string withAMachineInstallation = "unshare -m sh -c "
            + Quoted("mount -t tmpfs tmpfs /var/lib && mkdir -p /var/lib/Tarnwick /var/lib/installed && cp "
                     + Quoted(machine / "Registry.xml") + " /var/lib/Tarnwick/ && cp "
                     + Quoted(machine / "setup.exe")
                     + " /var/lib/installed/ && : >/var/lib/installed/setup.state" + " && exec \"$@\"")
            + " sh ";
        for (const char* slash : {"/", "//", "/."})
            cases.push_back({"update", slash, thePrintedRoot, "/", withAMachineInstallation});
        cases.push_back({"uninstall", "/var/lib/installed", thePrintedRoot, "", withAMachineInstallation});
    }
    const std::map<std::string, std::string> before = Snapshot(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.folder.string());
        const Outcome run
            = Spawn(c.within + script + " " + c.command + " " + Quoted(c.folder), root, dir / "unused");
        EXPECT_EQ(run.code, 2) << run.output;
        EXPECT_EQ(run.output,
                  "Not a sandbox root: " + (c.named.empty() ? c.folder : c.named).string() + "\n" + c.advice);
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        EXPECT_FALSE(fs::exists(ranBy)) << "another user's program ran";
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    }

    StandInInstallation(dir / "-", "echo ran >ran\n");
    StandInInstallation(dir / "a root", "echo ran >ran\n");
    struct Taken {
        std::string label;
        std::string folder; // from the test's folder
        fs::path sandbox;
        std::string environment = {};
        std::string shown = {}; // the sandbox root as its line shows it, where not as it is
    };
    std::vector<Taken> taken = {
        {"a path from the folder the command runs in", "root", root},
        {"a link", (dir / "link-to-root").string(), root},
        {"a link from the folder the command runs in", "link-to-root", root},
        {"a folder named -, the folder before elsewhere", "-", dir / "-", "OLDPWD=" + Quoted(root)},
        {"a folder whose name holds a space", "a root", dir / "a root", "", (dir / "a\\ root").string()},
    };
    if (geteuid() == 0) {
        // Other users' folders in the root and in its program files, each
        // holding an installation of their own, which a search could meet
        // before the one that the uninstall entry names.
        for (int i = 0; i < 20; ++i) {
            for (const fs::path& planted :
                 {root / ("planted-" + std::to_string(i)), root / "opt" / ("planted-" + std::to_string(i))}) {
                WriteBytes(planted / "setup.state", "<state/>\n");
                WriteBytes(planted / "setup.exe", "#!/bin/sh\n" + theirProgram);
                fs::permissions(planted / "setup.exe", fs::perms(0755));
                GiveAway(planted);
            }
        }
        taken.push_back({"with other users' installations below it", root.string(), root});
    }
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.label);
        fs::remove(root / "ran");
        fs::remove(dir / "-" / "ran");
        fs::remove(dir / "a root" / "ran");
        const Outcome run = Spawn("sh -c "
                                      + Quoted("cd " + Quoted(dir) + " && exec env " + t.environment + " "
                                               + script + " uninstall " + Quoted(t.folder)),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_TRUE(
            Contains(run.output, "Sandbox root: " + (t.shown.empty() ? t.sandbox.string() : t.shown) + "\n"))
            << run.output;
        EXPECT_TRUE(Contains(run.output, "  added   ran\n")) << run.output;
        EXPECT_EQ(fs::exists(root / "ran"), t.sandbox == root);
        EXPECT_FALSE(fs::exists(ranBy)) << "another user's program ran";
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// The README's update and uninstall commands end in one line that names the
// folder given, with nothing run or made, where it is no folder (missing, or
// a file: exit 2), and where their judge of who could have written it
// (scripts/sandbox-owners.py, here a stand-in) fails, by a fault or an error
// of its own: it has judged nothing, and the command ends as a refusal of
// what it was to judge does, with 2 for the sandbox root and 1 for the
// installation.
TEST_F(SetupProgram, TheReadmeCommandsEndInOneLineWithoutAFolderOrAJudge)
{
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path ranBy = dir / "ran-by";
    StandInInstallation(root, "id -u >" + Quoted(ranBy) + "\n");
    fs::create_directories(dir / "tmp");
    WriteBytes(dir / "a file", "");
    const std::string giveTheRoot = ": give the sandbox root that the main command printed.\n";
    const std::string judgeEnded = " could not be judged: scripts/sandbox-owners.py ended with exit code ";
    struct Case {
        std::string label;
        std::string command;
        fs::path folder;
        std::string judge; // what the stand-in judge does on the verdict it is asked for, before the real one
        int code;
        std::string output;
    };
    const Case cases[] = {
        {"a folder that does not exist", "update", dir / "missing", "", 2,
         "There is no folder " + (dir / "missing").string() + giveTheRoot},
        {"a file", "uninstall", dir / "a file", "", 2,
         "There is no folder " + (dir / "a file").string() + giveTheRoot},
        {"a fault as the sandbox root is judged", "uninstall", root, "root) kill -SEGV $$", 2,
         "The sandbox root " + root.string() + judgeEnded + "139.\n"},
        {"a fault as the installation is judged", "update", root, "installation) kill -SEGV $$", 1,
         "The installation below " + root.string() + judgeEnded + "139.\n"},
        {"an error of the judge's own as the installation is judged", "uninstall", root,
         "installation) echo 'Traceback (most recent call last):' >&2; exit 1", 1,
         "The installation below " + root.string() + judgeEnded + "1.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(dir / "stand-ins" / "python3",
                   "#!/bin/sh\ncase \"$1:$2\" in\n*/sandbox-owners.py:" + c.judge
                       + " ;;\nesac\nPATH=${PATH#*:} exec python3 \"$@\"\n");
        fs::permissions(dir / "stand-ins" / "python3", fs::perms(0755));
        const std::map<std::string, std::string> before = Snapshot(root);
        const Outcome run
            = Spawn("env PATH=" + Quoted(dir / "stand-ins") + ":\"$PATH\" TMPDIR=" + Quoted(dir / "tmp") + " "
                        + SampleRunInstallerScript(build) + " " + c.command + " " + Quoted(c.folder),
                    root, dir / "unused");
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_FALSE(fs::exists(ranBy)) << "an installation ran";
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    }
}

// The README's update and uninstall commands run an installation only where
// no other user than the runner and root could have written its
// "setup.exe" or a folder on the way to it from the sandbox root: others'
// write, another user's file, a group that holds another user, an access
// list that lets another user write or that cannot be read. Nothing is run
// or changed, and the command ends with 1, telling the runner to run it as
// the owner, or what to take away from an entry of the runner's own.
TEST_F(SetupProgram, TheReadmeCommandsRunNoInstallationAnotherUserCouldHaveWritten)
{
    const fs::path build = LinkedSampleBuild(dir);
    fs::create_directories(dir / "tmp");
    const fs::path main = root / "opt" / "Stand-in";
    const fs::path ran = dir / "ran";
    const std::string unreadableList
        = "LD_PRELOAD=" + Quoted(UnreadableAccessListLibrary(dir)) + " UNREADABLE_LIST_NAME=Stand-in ";
    struct Case {
        std::string label;
        std::function<bool()> open; // false where the test cannot make the case
        fs::path written;
        std::string why;
        std::string advice;
        std::string environment = {}; // of the command
    };
    const Case cases[] = {
        {"others may write the program",
         [&] {
             fs::permissions(main / "setup.exe", fs::perms(0757));
             return true;
         },
         main / "setup.exe", "others may write it (mode 757)",
         TakeAway("others' write to " + (main / "setup.exe").string())},
        {"the program belongs to another user",
         [&] { return geteuid() == 0 && lchown((main / "setup.exe").c_str(), 65534, 65534) == 0; },
         main / "setup.exe", "it belongs to nobody", RunAsTheOwner(main / "setup.exe")},
        {"a group that holds another user may write the program files",
         // "nogroup" is the primary group of "nobody".
         [&] {
             fs::permissions(root / "opt", fs::perms(0775));
             return geteuid() == 0 && lchown((root / "opt").c_str(), 0, 65534) == 0;
         },
         root / "opt", "its group nogroup, which holds other users, may write it (mode 775)",
         TakeAway("the group's write to " + (root / "opt").string())},
        {"an access list that cannot be read",
         [&] {
             fs::permissions(main, fs::perms(0755));
             return true;
         },
         main, "its access list cannot be read (mode 755)", TakeAway("the access list of " + main.string()),
         unreadableList},
        {"an access list that may let another user write the program folder",
         [&] {
             fs::permissions(main, fs::perms(0775));
             // user::rwx user:nobody:rwx group::r-x mask::rwx other::r-x, as the kernel keeps it.
             const std::string set
                 = "import os, struct, sys\n"
                   "e = lambda tag, perm, id=0xFFFFFFFF: struct.pack('<HHI', tag, perm, id)\n"
                   "os.setxattr(sys.argv[1], 'system.posix_acl_access', struct.pack('<I', 2)"
                   " + e(1, 7) + e(2, 7, 65534) + e(4, 5) + e(16, 7) + e(32, 5))\n";
             return std::system(("python3 -c " + Quoted(set) + " " + Quoted(main) + " 2>/dev/null").c_str())
                 == 0;
         },
         main, "its access list lets the user nobody write it (mode 775, with an access list)",
         TakeAway("the access-list entry of nobody from " + main.string())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::remove(ran);
        StandInInstallation(root, "echo ran >" + Quoted(ran) + "\n");
        if (!c.open())
            continue;
        const std::map<std::string, std::string> before = Snapshot(root);
        const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + c.environment
                                      + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output,
                  "Another user could have written " + c.written.string() + ": " + c.why
                      + ".\nThe installation's setup.exe is not run: " + (main / "setup.exe").string() + "\n"
                      + c.advice);
        EXPECT_FALSE(fs::exists(ran));
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

} // namespace
