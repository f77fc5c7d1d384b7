#include "platform/UserGroups.h"
#include "tests/platform/TextFiles.h"
#include "tests/support/ChildProcess.h"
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
