#include "platform/UserGroups.h"
#include "tests/platform/TextFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScopedGroups.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

namespace {

using Binds = std::vector<std::pair<fs::path, fs::path>>;

// Binds each file over its target in a mount namespace of the calling
// process's own, so that every other process keeps seeing the system's files.
// Returns why it could not, or nothing.
std::string BindInOwnNamespace(const Binds& binds)
{
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("a mount namespace of its own is not permitted here: ") + std::strerror(errno);
    // Mounts that share their events with the system's would carry the binds there.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("the mounts cannot be made private here: ") + std::strerror(errno);
    for (const auto& [file, target] : binds)
        if (mount(file.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "nothing can be bound over " + target.string() + " here: " + std::strerror(errno);
    return {};
}

void WriteAll(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written <= 0)
            return;
        done += size_t(written);
    }
}

std::string ReadAll(int fd)
{
    std::string text;
    char block[512];
    for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;)
        text.append(block, size_t(got));
    return text;
}

} // namespace

// The system's own look-up of a group counts the users it lists by name as
// well as those whose primary group it is, in every entry with its id: read
// by a child whose user database is a small one bound over the system's
// files. Where the name service names a source that lists no entries in a
// walk, only a private group is its user's own, and the users that the walk
// lists still count. Where its passwd or group line names no source, on
// which the C library fails in every look-up of that database, no group is
// its owner's own, none is named where groups cannot be looked up, and no
// home folder is read where users cannot.
TEST(UserGroups, TheSystemsLookUpCountsEveryListedMember)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "binding files over the user database needs root";
    const unsigned ann = 4100001;
    const unsigned cara = 4100003;
    const unsigned eve = 4100004;
    struct Case {
        const char* label;
        unsigned group;
        unsigned owner;
        bool walked; // the name service names only sources that walk every entry
        const char* name; // "-" for none
        bool owners;
        // The name service configuration that the system's look-up and the rule both read, where
        // given (bound over the system's file, which is rewritten in place).
        const char* nameServices = nullptr;
        bool usersLookedUp = true; // root's home is read from the user database
    };
    const Case cases[] = {
        {"ann's private group, which lists bob", 4100001, ann, true, "ann", false},
        {"a group that lists ann alone", 4100010, ann, true, "ann-only", true},
        {"bob's primary group", 4100002, ann, true, "bob", false},
        {"root's group, a second entry of which lists bob", 0, 0, true, "root", false},
        {"cara's private group", cara, cara, true, "cara", true},
        {"a group that lists ann alone, the users not walked", 4100010, ann, false, "ann-only", false},
        {"cara's private group, the users not walked", cara, cara, false, "cara", true},
        {"root's group, the users not walked", 0, 0, false, "root", false},
        {"eve's private group, which fred has as primary group, the users not walked", eve, eve, false, "eve",
         false},
        {"cara's private group, a group line without a source", cara, cara, false, "-", false,
         "passwd: files\ngroup:\n"},
        {"cara's private group, a group line of its name alone", cara, cara, false, "-", false,
         "passwd: files\ngroup\n"},
        {"cara's private group, a group line with an action first", cara, cara, false, "-", false,
         "passwd: files\ngroup: [NOTFOUND=return] files\n"},
        {"cara's private group, a group line of two colons", cara, cara, false, "-", false,
         "passwd: files\ngroup::\n"},
        {"cara's private group, a group line of colons and a blank", cara, cara, false, "-", false,
         "passwd: files\ngroup: :\n"},
        {"cara's private group, a passwd line without a source", cara, cara, false, "cara", false,
         "passwd:\ngroup: files\n", false},
        {"cara's private group, a passwd line of two colons", cara, cara, false, "cara", false,
         "passwd::\ngroup: files\n", false},
    };
    test::TempDir dir;
    const fs::path root = dir.Path();
    WriteText(root / "passwd",
              "root:x:0:0:root:/root:/bin/sh\n"
              "ann:x:4100001:4100001::/nonexistent:/usr/sbin/nologin\n"
              "bob:x:4100002:4100002::/nonexistent:/usr/sbin/nologin\n"
              "cara:x:4100003:4100003::/nonexistent:/usr/sbin/nologin\n"
              "eve:x:4100004:4100004::/nonexistent:/usr/sbin/nologin\n"
              "fred:x:4100005:4100004::/nonexistent:/usr/sbin/nologin\n");
    // A second entry of gid 0, as "groupadd -o -g 0 wheel2" makes it.
    WriteText(root / "group",
              "root:x:0:\nann:x:4100001:bob\nann-only:x:4100010:ann\nbob:x:4100002:\ncara:x:4100003:\n"
              "wheel2:x:0:bob\neve:x:4100004:\n");
    // The files alone: the system's other sources (a directory service, the
    // system's own users) would add to them.
    const std::string filesAlone = "passwd: files\ngroup: files\n";
    WriteText(root / "nsswitch.conf", filesAlone);
    // What the rule reads where a directory service answers too; the system's
    // look-up itself still reads the files alone.
    WriteText(root / "directory.conf", "passwd: files sss\ngroup: files sss\n");
    fs::create_directory(root / "no-cache");
    Binds binds = {{root / "passwd", "/etc/passwd"}, {root / "group", "/etc/group"}};
    if (fs::exists("/etc/nsswitch.conf"))
        binds.push_back({root / "nsswitch.conf", "/etc/nsswitch.conf"});
    // The name service cache would answer from the system's files.
    if (fs::is_directory("/var/run/nscd"))
        binds.push_back({root / "no-cache", "/var/run/nscd"});
    const std::string systemGroups = ReadText("/etc/group");

    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const int status = test::InChild([&] {
        close(report[0]);
        const std::string refusal = BindInOwnNamespace(binds);
        std::string lines = refusal.empty() ? "" : "skip " + refusal + "\n";
        if (refusal.empty())
            for (const Case& c : cases) {
                if (c.nameServices)
                    WriteText(root / "nsswitch.conf", c.nameServices);
                platform::SetNameServiceConfigurationFile(
                    root / (c.walked || c.nameServices ? "nsswitch.conf" : "directory.conf"));
                const std::string name = platform::GroupName(c.group);
                const std::string home = platform::UserHomeDirectory();
                lines += std::to_string(int(platform::IsOwnersOwnGroup(c.group, c.owner))) + " "
                    + (name.empty() ? "-" : name) + " " + (home.empty() ? "-" : home) + "\n";
                WriteText(root / "nsswitch.conf", filesAlone);
            }
        WriteAll(report[1], lines);
    });
    close(report[1]);
    const std::string reported = ReadAll(report[0]);
    close(report[0]);
    ASSERT_EQ(status, 0) << "the child ended early";
    EXPECT_EQ(ReadText("/etc/group"), systemGroups) << "the system's group file is as it was";
    if (reported.rfind("skip ", 0) == 0)
        GTEST_SKIP() << reported.substr(5);

    std::istringstream lines(reported);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int own = -1;
        std::string name;
        std::string home;
        ASSERT_TRUE(lines >> own >> name >> home) << "the child reported nothing for it";
        EXPECT_EQ(name, c.name) << "the look-up read another group than the bound file's";
        EXPECT_EQ(own, int(c.owners)) << "whether the group is its owner's own";
        EXPECT_EQ(home, c.usersLookedUp ? "/root" : "-") << "the home folder of the user database";
    }
}

// A group's members are the users whose primary group it is and every user
// that any entry with its id lists by name; the group is the owner's own only
// when that is the owner alone. Where the users cannot all be walked, only a
// private group (named as its user, that user's primary group, listing no one
// else) has members who are all known, and those that a walk lists still
// count.
TEST(UserGroups, MembersAreThePrimaryUsersAndEveryListedOne)
{
    const std::vector<platform::UserEntry> users
        = {{"ann", 1000, 1000}, {"bob", 1001, 1001}, {"carl", 1002, 100}, {"dora", 1003, 100}};
    using Entries = std::vector<platform::GroupEntry>;
    struct Case {
        const char* label;
        unsigned group;
        Entries entries;
        bool walked;
        std::vector<long> members;
        bool annsOwn;
    };
    const Case cases[] = {
        {"a user's private group", 1000, {{"ann", {}}}, true, {1000}, true},
        {"another user's primary group that lists only the owner",
         1001,
         {{"bob", {"ann"}}},
         true,
         {1001, 1000},
         false},
        {"a group that lists the owner first and another user second",
         2000,
         {{"staff", {"ann", "bob"}}},
         true,
         {1000, 1001},
         false},
        {"a group that lists a name that is no user",
         2001,
         {{"staff", {"ann", "erin"}}},
         true,
         {1000, -1},
         false},
        {"a group that lists the owner alone", 2002, {{"staff", {"ann"}}}, true, {1000}, true},
        {"the primary group of two users", 100, {{"users", {}}}, true, {1002, 1003}, false},
        {"an empty group", 2003, {{"staff", {}}}, true, {}, false},
        {"the owner's private group with a second entry that lists another user",
         1000,
         {{"ann", {}}, {"wheel2", {"bob"}}},
         true,
         {1000, 1001},
         false},
        {"a group whose second entry lists the owner alone",
         2002,
         {{"staff", {}}, {"staff2", {"ann"}}},
         true,
         {1000},
         true},
        {"the owner's private group, the users not walked", 1000, {{"ann", {}}}, false, {1000}, true},
        {"the owner's private group listing the owner, the users not walked",
         1000,
         {{"ann", {"ann"}}},
         false,
         {1000, 1000},
         true},
        {"a group that lists the owner alone, the users not walked",
         2002,
         {{"staff", {"ann"}}},
         false,
         {-1, 1000},
         false},
        {"a group named as the owner that is not the owner's primary group, the users not walked",
         2004,
         {{"ann", {}}},
         false,
         {-1},
         false},
        {"the owner's private group with a second entry that lists another user, the users not walked",
         1000,
         {{"ann", {}}, {"wheel2", {"bob"}}},
         false,
         {1000, -1, 1001},
         false},
        {"another user's private group, the users not walked", 1001, {{"bob", {}}}, false, {1001}, false},
        // The users that a walk lists count although others may be missing.
        {"a private group that another user a walk lists has as primary group, the users not walked",
         100,
         {{"carl", {}}},
         false,
         {1002, 1003},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<long> members = platform::GroupMembers(c.group, c.entries, users, c.walked);
        EXPECT_EQ(members, c.members);
        const test::ScopedGroups groups({{c.group, members}});
        EXPECT_EQ(platform::IsOwnersOwnGroup(c.group, 1000), c.annsOwn);
    }
}

// A walk lists every user and group only where the name service's passwd,
// group and initgroups lines name sources that read every entry: files, db,
// systemd, and compat where its own source for the "+" entries is one of
// those. The text is read as the C library reads it: a line ends at a newline
// and its words at a NUL byte, every blank and colon after the database's
// name is skipped, any C blank and an action in brackets part the sources, and
// only a line that starts with "#" is a comment. A line that names no source
// (nothing after its name, or an action first) cannot be walked, and where it
// is the passwd or group line, nothing can be looked up in that database.
TEST(UserGroups, OnlyTheFileSourcesWalkEveryEntry)
{
    using namespace std::string_literals;
    struct Case {
        std::string configuration;
        bool walks;
        bool usersLookedUp = true;
        bool groupsLookedUp = true;
    };
    const Case cases[] = {
        {"", true},
        {"passwd:         files systemd\ngroup:          files systemd\nhosts: files dns\nnetgroup: nis\n",
         true},
        {"passwd: compat\npasswd_compat: files\ngroup: compat\ngroup_compat: db files\n", true},
        {"passwd: files [NOTFOUND=return] db\ngroup:files\n", true},
        {"group: files [SUCCESS=merge] systemd\ninitgroups: files [!UNAVAIL=return]\n", true},
        {"# passwd: sss\n  \t# group: ldap\ngroup files\n", true},
        {"passwd: files\ngroup: files\ninitgroups: files\nshadow: sss\nsudoers: ldap\n", true},
        {"passwd: files sss\ngroup: files sss\n", false},
        {"passwd: files\ngroup: files [SUCCESS=merge] ldap\n", false},
        {"passwd:sss\n", false},
        {"  group : winbind\n", false},
        {"group\tldap\n", false},
        // A "#" inside a line is one more source, and those after it count.
        {"passwd: files\ngroup: files # sss\n", false},
        {"passwd: files #sss\n", false},
        // Carriage return, vertical tab and form feed part sources within one line.
        {"group: files\rsss\n", false},
        {"group: files\vsss\n", false},
        {"group: files\fsss\n", false},
        {"group: files[NOTFOUND=continue]sss\n", false},
        // The groups of a login come from the initgroups line.
        {"passwd: files\ngroup: files\ninitgroups: files sss\n", false},
        {"initgroups:ldap\n", false},
        // compat reads its "+" entries from nis unless its own line names another source.
        {"passwd: compat\ngroup: compat\n", false},
        {"passwd: compat\npasswd_compat: sss\ngroup: files\n", false},
        {"passwd: files\ngroup: compat\ngroup_compat: files ldap\n", false},
        {"passwd: files\ninitgroups: compat\ngroup_compat: files\npasswd_compat: sss\n", true},
        {"passwd: compat\npasswd_compat:\n", false},
        {"passwd: compat\ngroup: files\n", false},
        // The C library does not read an action whose bracket is not closed as the words say.
        {"group: files [NOTFOUND=return\n", false},
        {"group: files [NOTFOUND=return\n]\n", false},
        // A line that names no source: the C library fails on every look-up in its database.
        {"passwd: files\ngroup:\n", false, true, false},
        {"passwd: files\ngroup\n", false, true, false},
        {"passwd: files\ngroup: \t\r\n", false, true, false},
        {"passwd: files\ngroup: [NOTFOUND=return] files\n", false, true, false},
        {"group: [NOTFOUND=return files\n", false, true, false},
        {"group : \n", false, true, false},
        {"group: files\ngroup:\n", false, true, false},
        {"passwd: files\ngroup::\n", false, true, false},
        {"passwd: files\ngroup: :\n", false, true, false},
        {"passwd: files\ngroup:\0files\n"s, false, true, false},
        {"passwd::\ngroup: files\n", false, false, true},
        {"passwd: :\ngroup: files\n", false, false, true},
        // Every colon and blank after the name goes before the sources.
        {"passwd: : files\ngroup::files\n", true},
        {"passwd: files\ngroup: :sss\n", false},
        {"passwd:\ngroup: files\n", false, false, true},
        {"passwd: [SUCCESS=return] files\n", false, false, true},
        {"passwd: files\ngroup: files\ninitgroups:\n", false},
        {"initgroups: [NOTFOUND=return] files\n", false},
        {"passwd: compat\npasswd_compat: [NOTFOUND=return] files\n", false},
        // "#" and "]" are names of sources, however odd.
        {"group: #\n", false},
        {"group: ]\n", false},
    };
    for (const Case& c : cases) {
        const platform::NameServices services = platform::ReadNameServices(c.configuration);
        EXPECT_EQ(services.walksEveryEntry, c.walks) << c.configuration;
        EXPECT_EQ(services.usersLookedUp, c.usersLookedUp) << c.configuration;
        EXPECT_EQ(services.groupsLookedUp, c.groupsLookedUp) << c.configuration;
    }
}
