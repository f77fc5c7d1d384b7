// Which sandbox roots and installations the README's update and uninstall
// commands take, judged by who could have written them.
#include "tests/setup/program/ReadmeCommands.h"
#include "tests/support/AccessList.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

// The advice that follows a refusal for what another user could have written.
std::string RunAsTheOwner(const fs::path& written)
{
    return "Run the command as the user who owns " + written.string()
        + ", or give a sandbox root of your own (the main command makes one).\n";
}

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
                         + ": others may write it (mode 777).\n" + RunAsTheOwner(open) + thePrintedRoot});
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
         main, "its access list lets the user nobody write it (mode 775, with an access list)"},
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
                      + ".\nThe installation's setup.exe is not run: " + (main / "setup.exe").string() + "\n"
                      + RunAsTheOwner(c.written));
        EXPECT_FALSE(fs::exists(ran));
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// A group file of the test's own over /etc/group, in a mount namespace of
// the command's own, for the groups that a folder's group write is judged
// by: the system's groups and those given ("name:x:gid:members").
std::string WithGroups(const fs::path& folder, const std::string& lines)
{
    WriteBytes(folder / "group", ReadBytes("/etc/group") + lines);
    return "unshare -m sh -c "
        + Quoted("mount --bind " + Quoted(folder / "group") + " /etc/group && exec \"$@\"") + " sh ";
}

// Group ids that name no group and are no user's primary group, from the
// one given up.
std::vector<unsigned> UnusedGroupIds(unsigned from, size_t count)
{
    std::vector<unsigned> ids;
    for (unsigned id = from; ids.size() < count; ++id) {
        bool used = getgrgid(id) != nullptr;
        setpwent();
        while (const passwd* user = getpwent())
            used = used || user->pw_gid == id;
        endpwent();
        if (!used)
            ids.push_back(id);
    }
    return ids;
}

// The README's commands read an access list's entries: a named user or group
// writes only where the mask lets it, and counts as another user's write
// unless it is the runner, root, or a group of theirs alone; the owning
// group's entry is judged as the mode's group is without a list.
TEST_F(SetupProgram, TheReadmeCommandsJudgeTheNamedEntriesOfAnAccessList)
{
    const fs::path build = LinkedSampleBuild(dir);
    fs::create_directories(dir / "tmp");
    const fs::path main = root / "opt" / "Stand-in";
    const fs::path ran = dir / "ran";
    const std::string runner = std::to_string(geteuid());
    const std::string unknownGroup = std::to_string(UnusedGroupIds(61000, 1)[0]);
    struct Case {
        std::string label;
        std::string list;
        std::string why; // empty where the installation runs
    };
    const Case cases[] = {
        {"the runner and root named", "u::rwx,u:" + runner + ":rwx,u:0:rwx,g::r-x,m::rwx,o::r-x", ""},
        {"another user named under a mask without write", "u::rwx,u:65534:rwx,g::r-x,m::r-x,o::r-x", ""},
        {"a group the system does not know named", "u::rwx,g::r-x,g:" + unknownGroup + ":rwx,m::rwx,o::r-x",
         "its access list lets the group " + unknownGroup
             + ", which the system does not know, write it (mode 775, with an access list)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::remove(ran);
        StandInInstallation(root, "echo ran >" + Quoted(ran) + "\n");
        if (!SetAccessList(main, c.list.c_str()))
            GTEST_SKIP() << "the file system keeps no access lists";
        const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                      + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        if (c.why.empty()) {
            EXPECT_EQ(run.code, 0) << run.output;
            EXPECT_TRUE(fs::exists(ran)) << run.output;
        } else {
            EXPECT_EQ(run.code, 1) << run.output;
            EXPECT_EQ(run.output,
                      "Another user could have written " + main.string() + ": " + c.why
                          + ".\nThe installation's setup.exe is not run: " + (main / "setup.exe").string()
                          + "\n" + RunAsTheOwner(main));
            EXPECT_FALSE(fs::exists(ran));
        }
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// The README's commands judge a group that may write a folder on the way to
// the installation as the product does, against the runner and root: it is
// theirs only where the system knows it and it has members, each the runner
// or root. A group that lists another user (whose primary group it is not),
// one that holds no user and one the system does not know count as another
// user's write; a group of root's folder that holds the runner alone does not.
TEST_F(SetupProgram, TheReadmeCommandsJudgeGroupsAgainstTheRunnerAndRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can give a folder to a group and run as another user";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    const fs::path build = LinkedSampleBuild(dir);
    for (fs::path above = dir; above != SandboxRoot().parent_path(); above = above.parent_path())
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    const std::vector<unsigned> ids = UnusedGroupIds(61000, 5);
    const std::string withGroups
        = WithGroups(dir,
                     "tarnwick-listed:x:" + std::to_string(ids[0]) + ":nobody\ntarnwick-empty:x:"
                         + std::to_string(ids[1]) + ":\ntarnwick-root:x:" + std::to_string(ids[2])
                         + ":root\ntarnwick-nobody:x:" + std::to_string(ids[3]) + ":nobody\n");
    const fs::path main = root / "opt" / "Stand-in";
    const fs::path ran = dir / "marks" / "ran";
    fs::create_directories(dir / "marks");
    fs::create_directories(dir / "tmp");
    for (const fs::path& theirs : {dir / "marks", dir / "tmp"})
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    struct Case {
        std::string label;
        unsigned group; // of the folder "opt", which it may write
        std::string runner; // what the command runs through
        std::string why; // empty where the installation runs
    };
    const Case cases[] = {
        {"a group that lists another user", ids[0], "",
         "its group tarnwick-listed, which holds other users, may write it (mode 775)"},
        {"a group that holds no user", ids[1], "",
         "its group tarnwick-empty, which holds no user, may write it (mode 775)"},
        {"a group the system does not know", ids[4], "",
         "its group " + std::to_string(ids[4]) + ", which the system does not know, may write it (mode 775)"},
        {"a group that holds root alone, run by root", ids[2], "", ""},
        {"a group that holds the runner alone", ids[3], asNobody, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::remove(ran);
        StandInInstallation(root, "echo ran >" + Quoted(ran) + "\n");
        fs::permissions(root / "opt", fs::perms(0775));
        ASSERT_EQ(lchown((root / "opt").c_str(), 0, c.group), 0);
        const Outcome run = Spawn(withGroups + c.runner + "env TMPDIR=" + Quoted(dir / "tmp") + " "
                                      + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        if (c.why.empty()) {
            EXPECT_EQ(run.code, 0) << run.output;
            EXPECT_TRUE(fs::exists(ran)) << run.output;
        } else {
            EXPECT_EQ(run.code, 1) << run.output;
            EXPECT_EQ(run.output,
                      "Another user could have written " + (root / "opt").string() + ": " + c.why
                          + ".\nThe installation's setup.exe is not run: " + (main / "setup.exe").string()
                          + "\n" + RunAsTheOwner(root / "opt"));
            EXPECT_FALSE(fs::exists(ran));
        }
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// The README's update and uninstall commands read the uninstall entry only
// from a store that no other user could have written, and run only the
// installation it names below the sandbox root: never one outside that a
// folder inside mirrors, never for ever on a location whose first folder
// is missing, and a damaged entry ends in one sentence that names the store.
TEST_F(SetupProgram, TheReadmeCommandsRunOnlyTheInstallationTheirEntryNamesBelowTheRoot)
{
    const fs::path build = LinkedSampleBuild(dir);
    fs::create_directories(dir / "tmp");
    const fs::path ranBy = dir / "ran-by";
    const fs::path store = root / "var" / "lib" / "Tarnwick" / "Registry.xml";
    const fs::path outside = fs::canonical(dir) / "outside";
    const std::string noInstallation = "No installation below " + root.string() + ".\n";
    struct Case {
        std::string label;
        std::string command;
        std::function<void()> made; // after a stand-in installation below the root
        std::string output;
    };
    const Case cases[] = {
        {"an entry that names a folder outside, mirrored below the root", "uninstall",
         [&] {
             StandInInstallation(outside, "id -u >" + Quoted(ranBy) + "\n");
             StandInInstallation(root / outside.relative_path(), "id -u >" + Quoted(ranBy) + "\n");
             UninstallEntry(store, outside / "opt" / "Stand-in");
         },
         noInstallation},
        {"an entry whose first folder is missing", "uninstall",
         [&] { UninstallEntry(store, "/tarnwick-nowhere/opt/Stand-in"); }, noInstallation},
        {"an entry whose first folder is missing", "update",
         [&] { UninstallEntry(store, "/tarnwick-nowhere/opt/Stand-in"); }, noInstallation},
        {"a damaged entry", "uninstall",
         [&] {
             WriteBytes(store,
                        std::regex_replace(ReadBytes(store), std::regex("Data=\"[0-9a-f]*\""),
                                           "Data=\"not hexadecimal\""));
         },
         "The machine store " + store.string()
             + " cannot be read: the location of the sample's uninstall entry is not hexadecimal.\n"},
        {"a store that others may write", "uninstall", [&] { fs::permissions(store, fs::perms(0666)); },
         "Another user could have written " + store.string() + ": others may write it (mode 666).\n"
             + "The machine store is not read: " + store.string() + "\n" + RunAsTheOwner(store)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + ", " + c.command);
        fs::remove_all(root);
        fs::remove(ranBy);
        StandInInstallation(root, "id -u >" + Quoted(ranBy) + "\n");
        c.made();
        const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                      + " " + c.command + " " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output, c.output);
        EXPECT_FALSE(fs::exists(ranBy)) << "an installation ran";
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// An uninstallation ended after it removed its uninstall entry, before the
// program folder's "setup.state" went: the README's uninstall command runs
// the "setup.exe" left in the sample's program folder again, where no other
// user could have written it, and the update command finds no installation.
TEST_F(SetupProgram, TheReadmeUninstallCommandCompletesAnUninstallationEndedAfterItsEntry)
{
    const fs::path build = LinkedSampleBuild(dir);
    fs::create_directories(dir / "tmp");
    const fs::path main = MainPath(root);
    struct Case {
        std::string label;
        std::string command;
        bool theirs; // the program folder another user's
        int code;
        std::string output;
    };
    std::vector<Case> cases = {
        {"uninstall", "uninstall", false, 0, "  added   ran\n"},
        {"update", "update", false, 1, "No installation below " + root.string() + ".\n"},
    };
    if (geteuid() == 0)
        cases.push_back({"uninstall of another user's program folder", "uninstall", true, 1,
                         "Another user could have written " + main.string() + ": it belongs to nobody.\n"
                             + "The installation's setup.exe is not run: " + (main / "setup.exe").string()
                             + "\n" + RunAsTheOwner(main)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::create_directories(root / "var" / "lib" / "Tarnwick");
        // The store without the sample's entry.
        WriteBytes(
            root / "var" / "lib" / "Tarnwick" / "Registry.xml",
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Registry><Key Name=\"software\"/></Registry>\n");
        WriteBytes(main / "setup.state", "<state time=\"2026-01-01 00:00:00\"/>\n");
        WriteBytes(main / "setup.exe", "#!/bin/sh\ncd \"$TARNWICK_SYSTEM_ROOT\"\necho ran >ran\n");
        fs::permissions(main / "setup.exe", fs::perms(0755));
        if (c.theirs)
            GiveAway(main);
        const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                      + " " + c.command + " " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, c.code) << run.output;
        if (c.code == 0)
            EXPECT_TRUE(Contains(run.output, c.output)) << run.output;
        else
            EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(fs::exists(root / "ran"), c.code == 0);
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

} // namespace
