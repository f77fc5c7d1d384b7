// Which sandbox roots and installations the README's update and uninstall
// commands take, judged by who could have written them.
#include "tests/setup/program/ReadmeCommands.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <functional>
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

// Gives the entry and everything below it to the user "nobody".
void GiveAway(const fs::path& entry)
{
    ASSERT_EQ(lchown(entry.c_str(), 65534, 65534), 0);
    if (!fs::is_directory(fs::symlink_status(entry)))
        return;
    for (const fs::directory_entry& below : fs::recursive_directory_iterator(entry))
        ASSERT_EQ(lchown(below.path().c_str(), 65534, 65534), 0);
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
// never another user's below the root.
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
        const std::string belongs
            = "Another user could have written " + theirs.string() + ": it belongs to nobody.\n";
        cases.push_back({"uninstall", theirs, belongs + thePrintedRoot});
        cases.push_back({"update", dir / "link-to-theirs", belongs + thePrintedRoot, theirs});
        cases.push_back({"uninstall", theirs / "opt" / "Stand-in", thePrintedRoot});
    }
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
    struct Taken {
        std::string label;
        std::string folder; // from the test's folder
        fs::path sandbox;
        std::string environment = {};
    };
    std::vector<Taken> taken = {
        {"a path from the folder the command runs in", "root", root},
        {"a link", (dir / "link-to-root").string(), root},
        {"a link from the folder the command runs in", "link-to-root", root},
        {"a folder named -, the folder before elsewhere", "-", dir / "-", "OLDPWD=" + Quoted(root)},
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
        const Outcome run = Spawn("sh -c "
                                      + Quoted("cd " + Quoted(dir) + " && exec env " + t.environment + " "
                                               + script + " uninstall " + Quoted(t.folder)),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_TRUE(Contains(run.output, "Sandbox root: " + t.sandbox.string() + "\n")) << run.output;
        EXPECT_TRUE(Contains(run.output, "  added   ran\n")) << run.output;
        EXPECT_EQ(fs::exists(root / "ran"), t.sandbox == root);
        EXPECT_FALSE(fs::exists(ranBy)) << "another user's program ran";
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// The README's update and uninstall commands run an installation only where
// no other user than the runner and root could have written its
// "setup.exe" or a folder on the way to it from the sandbox root: others'
// write, another user's file, a group that holds another user, an access
// list (its entries unread: group write under it counts). Nothing is run or
// changed, and the command ends with 1.
TEST_F(SetupProgram, TheReadmeCommandsRunNoInstallationAnotherUserCouldHaveWritten)
{
    const fs::path build = LinkedSampleBuild(dir);
    fs::create_directories(dir / "tmp");
    const fs::path main = root / "opt" / "Stand-in";
    const fs::path ran = dir / "ran";
    struct Case {
        std::string label;
        std::function<bool()> open; // false where the test cannot make the case
        fs::path written;
        std::string why;
    };
    const Case cases[] = {
        {"others may write the program",
         [&] {
             fs::permissions(main / "setup.exe", fs::perms(0757));
             return true;
         },
         main / "setup.exe", "others may write it (mode 757)"},
        {"the program belongs to another user",
         [&] { return geteuid() == 0 && lchown((main / "setup.exe").c_str(), 65534, 65534) == 0; },
         main / "setup.exe", "it belongs to nobody"},
        {"a group that holds another user may write the program files",
         // "nogroup" is the primary group of "nobody".
         [&] {
             fs::permissions(root / "opt", fs::perms(0775));
             return geteuid() == 0 && lchown((root / "opt").c_str(), 0, 65534) == 0;
         },
         root / "opt", "its group nogroup, which holds other users, may write it (mode 775)"},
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
         main, "its access list may let other users write it (mode 775, with an access list)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        StandInInstallation(root, "echo ran >" + Quoted(ran) + "\n");
        if (!c.open())
            continue;
        const std::map<std::string, std::string> before = Snapshot(root);
        const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                      + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output,
                  "Another user could have written " + c.written.string() + ": " + c.why
                      + ".\nThe installation's setup.exe is not run: " + (main / "setup.exe").string()
                      + "\n");
        EXPECT_FALSE(fs::exists(ran));
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

} // namespace
