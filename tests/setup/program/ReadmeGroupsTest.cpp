// Who could have written an installation, as the README's update and
// uninstall commands judge it by groups, access lists and the name service's
// configuration.
#include "platform/UserGroups.h"
#include "tests/setup/program/ReadmeCommands.h"
#include "tests/support/AccessList.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <random>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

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
// group's entry is judged as the mode's group is without a list (the
// runner named beside it changes nothing).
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
        std::string advice = {};
        bool theirGroup = false; // the folder's group "nogroup", the primary group of "nobody"
    };
    std::vector<Case> cases = {
        {"the runner and root named", "u::rwx,u:" + runner + ":rwx,u:0:rwx,g::r-x,m::rwx,o::r-x", ""},
        {"another user named under a mask without write", "u::rwx,u:65534:rwx,g::r-x,m::r-x,o::r-x", ""},
        {"a group the system does not know named", "u::rwx,g::r-x,g:" + unknownGroup + ":rwx,m::rwx,o::r-x",
         "its access list lets the group " + unknownGroup
             + ", which the system does not know, write it (mode 775, with an access list)",
         TakeAway("the access-list entry of " + unknownGroup + " from " + main.string())},
    };
    if (geteuid() == 0)
        cases.push_back({"the owning group holds another user",
                         "u::rwx,u:" + runner + ":rwx,g::rwx,m::rwx,o::r-x",
                         "its group nogroup, which holds other users, may write it (mode 775)",
                         TakeAway("the group's write to " + main.string()), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::remove(ran);
        StandInInstallation(root, "echo ran >" + Quoted(ran) + "\n");
        if (c.theirGroup) {
            ASSERT_EQ(lchown(main.c_str(), 0, 65534), 0);
        }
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
                          + "\n" + c.advice);
            EXPECT_FALSE(fs::exists(ran));
        }
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// The README's commands judge a group that may write a folder on the way to
// the installation as the product does, against the runner and root: it is
// theirs only where the system knows it and it has members, each the runner
// or root, in every entry with its id. A group that lists another user (whose
// primary group it is not), one that holds no user, one the system does not
// know and root's group with a second entry that lists another user count as
// another user's write; a group of root's folder that holds the runner alone
// does not. Where the name service, read as the C library reads it, has a
// source that lists no users in a walk (also after a "#" or a carriage return
// within a line, on the initgroups line, or for the "+" entries of compat),
// only root's and the runner's private groups are theirs, and the users that
// the walk lists still count. A line that names no source counts as such a
// source, and where it is the passwd or group line, which the C library
// fails on in every look-up, that database is never asked: no group is
// theirs, named by its number where groups cannot be looked up. The group's
// name is quoted as a path is. Each run has a user database of its own.
TEST_F(SetupProgram, TheReadmeCommandsJudgeGroupsAgainstTheRunnerAndRoot)
{
    using namespace std::string_literals;
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can give a folder to a group and run as another user";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    if (!fs::exists("/etc/nsswitch.conf"))
        GTEST_SKIP() << "there is no name service configuration to bind over";
    const fs::path build = LinkedSampleBuild(dir);
    for (fs::path above = dir; above != SandboxRoot().parent_path(); above = above.parent_path())
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    // Ids that the test's own user database leaves free but for the groups named here.
    const unsigned listed = 61000, empty = 61001, rootsOwn = 61002, nobodysOwn = 61003, unknown = 61004,
                   bidirectional = 61005, namedNobody = 61006;
    const std::string groups = "tarnwick-listed:x:" + std::to_string(listed) + ":nobody\ntarnwick-empty:x:"
        + std::to_string(empty) + ":\ntarnwick-root:x:" + std::to_string(rootsOwn)
        + ":root\ntarnwick-nobody:x:" + std::to_string(nobodysOwn)
        + ":nobody\ntarnwick-\u202edlrow:x:" + std::to_string(bidirectional) + ":nobody\n";
    // As "groupadd -o -g 0 wheel2; usermod -aG wheel2 nobody" leaves it.
    const std::string secondRootGroup = "wheel2:x:0:nobody\n";
    // A directory service beside the files, which lists no users in a walk.
    const std::string directory = "passwd: files sss\ngroup: files sss\n";
    const fs::path main = root / "opt" / "Stand-in";
    const fs::path ran = dir / "marks" / "ran";
    fs::create_directories(dir / "marks");
    fs::create_directories(dir / "tmp");
    for (const fs::path& theirs : {dir / "marks", dir / "tmp"})
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const std::string unlisted
        = "its group tarnwick-root, whose members the system cannot list, may write it (mode 775)";
    const std::string unnamed = "its group " + std::to_string(rootsOwn)
        + ", whose members the system cannot list, may write it (mode 775)";
    struct Case {
        std::string label;
        unsigned group; // of the folder "opt", which it may write
        std::string runner; // what the command runs through
        std::string why; // empty where the installation runs
        std::string moreGroups = {};
        std::string nameServices = {}; // the files alone where empty
        std::string users = {};
        unsigned owner = 0; // of the folder "opt"
    };
    const Case cases[] = {
        {"a group that lists another user", listed, "",
         "its group tarnwick-listed, which holds other users, may write it (mode 775)"},
        {"a group that holds no user", empty, "",
         "its group tarnwick-empty, which holds no user, may write it (mode 775)"},
        {"a group the system does not know", unknown, "",
         "its group " + std::to_string(unknown)
             + ", which the system does not know, may write it (mode 775)"},
        {"a group that holds root alone, run by root", rootsOwn, "", ""},
        {"a group that holds the runner alone", nobodysOwn, asNobody, ""},
        {"a group whose name holds a bidirectional control", bidirectional, "",
         "its group $'tarnwick-\\342\\200\\256dlrow', which holds other users, may write it (mode 775)"},
        {"root's group, a second entry of which lists another user", 0, "",
         "its group root, which holds other users, may write it (mode 775)", secondRootGroup},
        {"root's group, the primary group of another user", 0, "",
         "its group root, which holds other users, may write it (mode 775)", "", "",
         "tarnwick-zero:x:61010:0::/nonexistent:/usr/sbin/nologin\n"},
        {"root's private group, the users not walked", 0, "", "", "", directory},
        {"root's group, the primary group of another user the walk lists, the users not walked", 0, "",
         "its group root, which holds other users, may write it (mode 775)", "", directory,
         "tarnwick-zero:x:61010:0::/nonexistent:/usr/sbin/nologin\n"},
        {"a group that holds root alone, the users not walked", rootsOwn, "", unlisted, "", directory},
        {"a group that holds the runner alone, the users not walked", nobodysOwn, asNobody,
         "its group tarnwick-nobody, whose members the system cannot list, may write it (mode 775)", "",
         directory},
        {"a group named as the runner that is not the runner's primary group, the users not walked",
         namedNobody, asNobody,
         "its group nobody, whose members the system cannot list, may write it (mode 775)",
         "nobody:x:" + std::to_string(namedNobody) + ":\n", directory},
        {"a group that holds the runner alone, the groups not walked", nobodysOwn, asNobody,
         "its group tarnwick-nobody, whose members the system cannot list, may write it (mode 775)", "",
         "passwd: files\ngroup: files sss\n"},
        {"a group that holds the runner alone, the groups merged with the system's own", nobodysOwn, asNobody,
         "", "", "passwd: files\ngroup: files [SUCCESS=merge] systemd\n"},
        // The configuration read as the C library reads it.
        {"a group that holds root alone, a \"#\" inside the group line", rootsOwn, "", unlisted, "",
         "passwd: files\ngroup: files # sss\n"},
        {"a group that holds root alone, a carriage return inside the group line", rootsOwn, "", unlisted, "",
         "passwd: files\ngroup: files\rsss\n"},
        {"a group that holds root alone, a vertical tab inside the group line", rootsOwn, "", unlisted, "",
         "passwd: files\ngroup: files\vsss\n"},
        {"a group that holds root alone, the groups of a login from a directory service", rootsOwn, "",
         unlisted, "", "passwd: files\ngroup: files\ninitgroups: files sss\n"},
        {"a group that holds root alone, the \"+\" entries of the users from a directory service", rootsOwn,
         "", unlisted, "", "passwd: compat\npasswd_compat: sss\ngroup: files\n", "+\n"},
        {"a group that holds root alone, the \"+\" entries from the files", rootsOwn, "", "", "",
         "passwd: compat\npasswd_compat: files\ngroup: compat\ngroup_compat: files\n"},
        {"a group that holds root alone, commented out lines that name a directory service", rootsOwn, "", "",
         "", "  # passwd: sss\n\t#group: sss\npasswd: files\ngroup: files\n"},
        {"a group that holds root alone, the \"+\" entries of the users from nis, named by no line", rootsOwn,
         "", unlisted, "", "passwd: compat\ngroup: files\n"},
        // A line that names no source.
        {"a group that holds root alone, a group line without a source", rootsOwn, "", unnamed, "",
         "passwd: files\ngroup:\n"},
        {"a group that holds root alone, a group line of its name alone", rootsOwn, "", unnamed, "",
         "passwd: files\ngroup\n"},
        {"a group that holds root alone, a group line with an action first", rootsOwn, "", unnamed, "",
         "passwd: files\ngroup: [NOTFOUND=return] files\n"},
        {"a group that holds root alone, a passwd line without a source", rootsOwn, "", unlisted, "",
         "passwd:\ngroup: files\n"},
        // Every blank and colon after the name is skipped, and a NUL byte ends the line's words.
        {"a group that holds root alone, a group line of two colons", rootsOwn, "", unnamed, "",
         "passwd: files\ngroup::\n"},
        {"a group that holds root alone, a group line of colons and a blank", rootsOwn, "", unnamed, "",
         "passwd: files\ngroup: :\n"},
        {"a group that holds root alone, a group line ended by a NUL byte", rootsOwn, "", unnamed, "",
         "passwd: files\ngroup:\0files\n"s},
        {"a group that holds root alone, a passwd line of two colons", rootsOwn, "", unlisted, "",
         "passwd::\ngroup: files\n"},
        {"a group that holds root alone, a passwd line of colons and a blank", rootsOwn, "", unlisted, "",
         "passwd: :\ngroup: files\n"},
        // The owner of "opt" is named by its number where users cannot be looked up.
        {"another user's folder, a passwd line without a source", 0, "", "it belongs to 65534", "",
         "passwd:\ngroup: files\n", "", 65534},
        // The update server never asks the name service for a host's name.
        {"a group that holds root alone, run by root, a hosts line without a source", rootsOwn, "", "", "",
         "passwd: files\ngroup: files\nhosts:\n"},
        {"a group that holds root alone, an initgroups line with an action first", rootsOwn, "", unlisted, "",
         "passwd: files\ngroup: files\ninitgroups: [NOTFOUND=return] files\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::remove(ran);
        StandInInstallation(root, "echo ran >" + Quoted(ran) + "\n");
        fs::permissions(root / "opt", fs::perms(0775));
        ASSERT_EQ(lchown((root / "opt").c_str(), c.owner, c.group), 0);
        const std::string users
            = WithUserDatabase(dir / "users", c.users, groups + c.moreGroups, c.nameServices);
        const Outcome run = Spawn(users + c.runner + "env LC_ALL=C.UTF-8 TMPDIR=" + Quoted(dir / "tmp") + " "
                                      + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        if (c.why.empty()) {
            EXPECT_EQ(run.code, 0) << run.output;
            EXPECT_TRUE(fs::exists(ran)) << run.output;
        } else {
            const fs::path opt = root / "opt";
            EXPECT_EQ(run.code, 1) << run.output;
            EXPECT_EQ(
                run.output,
                "Another user could have written " + opt.string() + ": " + c.why
                    + ".\nThe installation's setup.exe is not run: " + (main / "setup.exe").string() + "\n"
                    + (c.runner.empty() && c.owner == 0 ? TakeAway("the group's write to " + opt.string())
                                                        : RunAsTheOwner(opt)));
            EXPECT_FALSE(fs::exists(ran));
        }
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// A name service configuration drawn at random from the words, blanks and
// line ends that the C library tells apart.
std::string RandomNameServices(std::mt19937& random)
{
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const std::vector<std::string> databases
        = {"passwd", "group", "initgroups", "passwd_compat", "group_compat", "hosts", "#", "#group"};
    const std::vector<std::string> words = {"files",
                                            "db",
                                            "systemd",
                                            "compat",
                                            "sss",
                                            "ldap",
                                            "nis",
                                            "#",
                                            "]",
                                            "[NOTFOUND=return]",
                                            "[",
                                            "[SUCCESS=merge]",
                                            "[!UNAVAIL=return]",
                                            "[NOTFOUND=return"};
    const std::vector<std::string> blanks = {" ", "\t", "\r", "\v", "\f", "", "  "};
    std::string text;
    for (unsigned lines = random() % 6; lines > 0; --lines) {
        text += pick({"", " ", "\t"}) + pick(databases) + pick({":", " :", "", "\t", ": "});
        for (unsigned count = random() % 5; count > 0; --count)
            text += pick(blanks) + pick(words);
        text += pick({"\n", "\r\n", " \n"});
    }
    return text;
}

// The README's commands read the name service configuration by the same rule
// as the product: on configurations drawn at random, the judge
// (scripts/sandbox-owners.py) and the product tell alike whether a walk lists
// every entry and whether users and groups can be looked up at all.
TEST_F(SetupProgram, TheReadmeCommandsReadTheNameServicesAsTheProductDoes)
{
    std::mt19937 random(20240611);
    std::vector<std::string> configurations;
    std::string joined;
    for (int i = 0; i < 4000; ++i) {
        configurations.push_back(RandomNameServices(random));
        joined += configurations.back() + '\0';
    }
    WriteBytes(dir / "configurations", joined);
    const std::string judge
        = "import importlib.util, sys\n"
          "spec = importlib.util.spec_from_file_location('judge', sys.argv[1])\n"
          "judge = importlib.util.module_from_spec(spec)\n"
          "spec.loader.exec_module(judge)\n"
          "for text in open(sys.argv[2], 'rb').read().split(b'\\0')[:-1]:\n"
          "    s = judge.read_name_services(text)\n"
          "    print(int(s.walks_every_entry), int(s.users_looked_up), int(s.groups_looked_up))\n";
    const std::string command = "python3 -c " + Quoted(judge) + " "
        + Quoted(Repository / "scripts" / "sandbox-owners.py") + " " + Quoted(dir / "configurations") + " >"
        + Quoted(dir / "judged");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream judged(ReadBytes(dir / "judged"));
    int differing = 0;
    for (const std::string& configuration : configurations) {
        const platform::NameServices services = platform::ReadNameServices(configuration);
        const std::string product = std::to_string(int(services.walksEveryEntry)) + " "
            + std::to_string(int(services.usersLookedUp)) + " "
            + std::to_string(int(services.groupsLookedUp));
        std::string line;
        ASSERT_TRUE(std::getline(judged, line)) << "the judge read fewer configurations";
        if (line != product && ++differing <= 5)
            ADD_FAILURE() << "the judge reads " << line << ", the product " << product << ": "
                          << testing::PrintToString(configuration);
    }
    EXPECT_EQ(differing, 0);
}

// The README's update and uninstall commands read the uninstall entry only
// from a store that no other user could have written and that is no link
// (named, not followed), and run only the
// installation it names below the sandbox root: never one outside that a
// folder inside mirrors or that a link of the runner's leads to (named, not
// followed), never for ever on a location whose first folder is missing, nor
// one that is gone; a damaged entry and a store larger than any the sample
// writes (a sparse one of 4 GiB, read under a memory limit) end in one
// sentence that names the store.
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
        {"an entry that names a folder below the root that is gone", "uninstall",
         [&] { UninstallEntry(store, root / "opt" / "Gone"); }, noInstallation},
        {"an entry through a link of the runner's to a folder outside", "uninstall",
         [&] {
             StandInInstallation(outside, "id -u >" + Quoted(ranBy) + "\n");
             fs::create_directory_symlink(outside / "opt", root / "linked");
             UninstallEntry(store, root / "linked" / "Stand-in");
         },
         "The location of the sample's uninstall entry goes through a link, which is not followed: "
             + (root / "linked").string() + "\n" + noInstallation},
        {"a store that is a link of the runner's", "uninstall",
         [&] {
             fs::create_directories(outside);
             fs::rename(store, outside / "Registry.xml");
             fs::create_symlink(outside / "Registry.xml", store);
         },
         "The way to the machine store goes through a link, which is not followed: " + store.string()
             + "\nThe machine store is not read: " + store.string() + "\n"},
        {"a sparse store of 4 GiB", "update", [&] { fs::resize_file(store, uintmax_t(4) << 30); },
         "The machine store " + store.string()
             + " cannot be read: it holds more than 4 MiB, far more than the sample's installation "
               "writes.\n"},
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
             + "The machine store is not read: " + store.string() + "\n"
             + TakeAway("others' write to " + store.string())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + ", " + c.command);
        fs::remove_all(root);
        fs::remove(ranBy);
        StandInInstallation(root, "id -u >" + Quoted(ranBy) + "\n");
        c.made();
        // Far less memory than the largest store would take.
        const Outcome run = Spawn("sh -c " + Quoted("ulimit -v 1000000 && exec \"$@\"") + " sh env TMPDIR="
                                      + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build) + " "
                                      + c.command + " " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output, c.output);
        EXPECT_FALSE(fs::exists(ranBy)) << "an installation ran";
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// An uninstallation ended after it removed its uninstall entry, before the
// program folder's "setup.state" went: the README's uninstall command runs
// the "setup.exe" left in the sample's program folder again (not that of
// another program folder, one that sorts before it), where no other user
// could have written it and it is no link (named, not followed), and the
// update command finds no installation.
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
        bool second = false; // another program folder, which sorts first, holds an installation
        bool linked = false; // the program folder a link of the runner's to a folder outside the root
    };
    std::vector<Case> cases = {
        {"uninstall", "uninstall", false, 0, "  added   ran\n"},
        {"update", "update", false, 1, "No installation below " + root.string() + ".\n"},
        {"uninstall beside a program folder that sorts first", "uninstall", false, 0, "  added   ran\n",
         true},
        {"uninstall through a link of the runner's as the program folder", "uninstall", false, 1,
         "The sample's program folder goes through a link, which is not followed: " + main.string() + "\n"
             + "No installation below " + root.string() + ".\n",
         false, true},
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
        if (c.linked) {
            const fs::path outside = dir / "outside";
            fs::remove_all(outside);
            fs::create_directories(outside);
            fs::rename(main, outside / main.filename());
            fs::create_directory_symlink(outside / main.filename(), main);
        }
        if (c.second) {
            const fs::path first = root / "opt" / "A Sample";
            WriteBytes(first / "setup.state", "<state time=\"2026-01-01 00:00:00\"/>\n");
            WriteBytes(first / "setup.exe", "#!/bin/sh\ncd \"$TARNWICK_SYSTEM_ROOT\"\necho ran >ran-first\n");
            fs::permissions(first / "setup.exe", fs::perms(0755));
        }
        const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                      + " " + c.command + " " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, c.code) << run.output;
        if (c.code == 0)
            EXPECT_TRUE(Contains(run.output, c.output)) << run.output;
        else
            EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(fs::exists(root / "ran"), c.code == 0);
        EXPECT_FALSE(fs::exists(root / "ran-first")) << "another program folder's installation ran";
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

} // namespace
