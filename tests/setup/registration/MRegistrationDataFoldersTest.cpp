// The installer's own places beside the destinations (the data folders of
// the product's lock and the machine store, the desktop) and what it believes
// of the machine store: another user's link, another user's folder or one
// that others may write takes nothing, and a store that another user could
// have written names no installation.
#include "tests/setup/registration/RegistrationFixture.h"

#include "platform/Directory.h"
#include "tests/support/AccessList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScopedGroups.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace test;

// The folder that holds the product's lock (the data folder of the run's
// rights) follows the rule of every folder the installer writes into: a
// refused one stops the installation and the uninstallation before anything
// is made or changed there.
TEST_F(Registration, TheDataFolderIsRefusedLikeADestination)
{
    const fs::path data = MFile::GetSystemPath(0).ToUTF8();
    const fs::path above = data.parent_path();
    const fs::path aside = above.string() + ".real";
    const fs::path theirs = SandboxRoot() / "their-folder";
    struct Case {
        const char* label;
        const Answers& answers;
        std::function<bool()> plant; // false when it cannot be done here
        fs::path refused; // the folder named
        const char* reason;
    };
    const auto give = [](const fs::path& path) { return lchown(path.c_str(), 65534, 65534) == 0; };
    const Case cases[] = {
        {"another user's link above the data folder", Cases[0],
         [&] {
             fs::rename(above, aside);
             fs::create_directories(theirs);
             fs::create_directory_symlink(theirs, above);
             return give(theirs) && give(above);
         },
         data, "\" is reached through another user's link."},
        {"a data folder of another user", Cases[0], [&] { return give(data); }, data,
         "\" belongs to another user."},
        {"a data folder others may write", Cases[0],
         [&] {
             fs::permissions(data, fs::perms(0777));
             return true;
         },
         data, "\" may be written by other users."},
        {"a user data folder others may write, for the user", Cases[1],
         [&] {
             fs::permissions(UserData(), fs::perms(0777));
             return true;
         },
         UserData(), "\" may be written by other users."},
    };
    const auto restore = [&] {
        if (fs::is_symlink(above)) {
            fs::remove(above);
            fs::rename(aside, above);
        }
        fs::remove_all(theirs);
        for (const fs::path& folder : {data, UserData()}) {
            ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
            fs::permissions(folder, fs::perms(0755));
        }
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        Answer(c.answers);
        // The shared directory lies in the data folder, as the sample's default does.
        library.FindSubItem("directory", "id", "shared")
            ->SetAttribute("path", MString::FromUTF8((data / "Sample").string()));
        fs::remove_all(data / "Sample");
        fs::create_directories(data);
        const std::string refusal = "The destination folder \"" + c.refused.string() + c.reason;
        const bool planted = c.plant();
        if (planted) {
            EXPECT_EQ(ExceptionMessage([&] { Install(); }), refusal);
            EXPECT_FALSE(fs::exists(work / "Sample"));
            EXPECT_FALSE(fs::exists(data / "Sample")) << "a chosen directory was made first";
            EXPECT_FALSE(fs::exists(theirs) && !fs::is_empty(theirs)) << "made in their folder";
        }
        restore();
        if (!planted) {
            skipped = true;
            continue;
        }
        // Installed before, refused for the removal.
        Install();
        ASSERT_TRUE(c.plant());
        EXPECT_EQ(ExceptionMessage([&] { Uninstall(); }), refusal);
        EXPECT_TRUE(fs::exists(work / "Sample/bin/tarnwick-sample"));
        restore();
        EXPECT_EQ(Uninstall(), 0);
    }
    if (skipped)
        GTEST_SKIP() << "folders cannot be given to another user here: their rows did not run";
}

// A lock that the runner may not make in a sound data folder (the
// administrator's, for another user) is no other run: the failure names the
// lock file and the system's reason.
TEST_F(Registration, ALockThatMayNotBeMadeIsNoOtherInstallation)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can take the lock as another user";
    const fs::path data = MFile::GetSystemPath(0).ToUTF8();
    fs::create_directories(data);
    fs::permissions(data, fs::perms(0755));
    fs::remove(data / "Tarnwick Sample.lock");
    // The other user may pass through the sandbox to the data folder.
    const fs::perms sandbox = fs::status(SandboxRoot()).permissions();
    fs::permissions(SandboxRoot(), fs::perms(0755));
    const fs::path said = work / "said.txt";
    const int ended = InChild([&] {
        const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || setgid(65534) != 0 || setuid(65534) != 0)
            _exit(7);
        platform::RunLock lock;
        const std::string message = ExceptionMessage([&] { MRegistration::LockProduct(lock, library, 1); });
        _exit(write(out, message.data(), message.size()) == ssize_t(message.size()) ? 0 : 8);
    });
    fs::permissions(SandboxRoot(), sandbox);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(ReadBytes(said),
              "Could not lock file \"" + (data / "Tarnwick Sample.lock").string() + "\". "
                  + std::strerror(EACCES));
    EXPECT_FALSE(fs::exists(data / "Tarnwick Sample.lock"));
}

// Sets or clears the immutable flag of a folder; false where the file system
// or the system does not allow it.
bool SetImmutable(const fs::path& folder, bool on)
{
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return false;
    int flags = 0;
    bool set = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(descriptor);
    return set;
}

// An installation for all users asks for the administrator only where the
// system refuses its runner (the effective user) the making or writing of one
// of the machine's places: the store's folder (here also the shared data
// folder) and the all-users menu folder. A place refused for another reason
// is left to the step that writes there, which names it, even for the
// administrator.
TEST_F(Registration, OnlyMissingRightsToTheMachinesPlacesAskForTheAdministrator)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can ask as another user";
    const fs::path store = Hive().parent_path();
    const fs::path menu = MFile::GetSystemPath(9).ToUTF8();
    const auto give = [](const fs::path& place) { return chown(place.c_str(), 65534, 65534) == 0; };
    // Each row's plant runs in the child, as the administrator: empty when
    // planted, else why it cannot be here.
    struct Case {
        const char* label;
        bool asOtherUser; // the child's effective user 65534, its real user still the administrator
        std::function<std::string()> plant;
        std::optional<fs::path> named; // the place the refusal names; none: nothing is refused
    };
    const Case cases[] = {
        {"the places the runner's", true,
         [&] { return give(store) && give(menu) ? "" : "cannot give the places away"; }, std::nullopt},
        {"the menu folder the administrator's, the store's folder the runner's", true,
         [&] { return give(store) ? "" : "cannot give the store's folder away"; }, menu},
        {"the store's folder the administrator's", true, [] { return ""; }, store},
        {"a menu folder the runner may write but not enter", true,
         [&] {
             fs::permissions(menu, fs::perms(0772));
             return give(store) ? "" : "cannot give the store's folder away";
         },
         menu},
        {"a file where the store's folder goes, for the administrator", false,
         [&] {
             fs::remove_all(store);
             WriteBytes(store, "not a folder");
             return "";
         },
         std::nullopt},
        {"an immutable store's folder, for the administrator", false,
         [&] { return SetImmutable(store, true) ? "" : "the file system keeps no immutable folders here"; },
         std::nullopt},
        {"the store's folder on a read-only file system, for the administrator", false,
         [&]() -> std::string {
             // In a mount namespace of the child's own: nothing is passed on to the system's.
             if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                 || mount(store.c_str(), store.c_str(), nullptr, MS_BIND, nullptr) != 0
                 || mount(nullptr, store.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
                 return "the system allows no read-only mount here";
             return "";
         },
         std::nullopt},
    };
    const auto restore = [&] {
        SetImmutable(store, false);
        if (!fs::is_directory(store))
            fs::remove(store);
        for (const fs::path& place : {store, menu}) {
            fs::create_directories(place);
            ASSERT_EQ(chown(place.c_str(), 0, 0), 0);
            fs::permissions(place, fs::perms(0755));
        }
    };
    // The other user may pass through the sandbox to the places.
    const fs::perms sandbox = fs::status(SandboxRoot()).permissions();
    fs::permissions(SandboxRoot(), fs::perms(0755));
    const fs::path said = work / "said.txt";
    std::vector<std::string> skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        restore();
        const int ended = InChild([&] {
            try { // nothing may leave the child but its end
                const int out = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (out < 0)
                    _exit(7);
                std::string text = c.plant();
                const int code = text.empty() ? 0 : 3;
                if (text.empty()) {
                    if (c.asOtherUser
                        && (setgroups(0, nullptr) != 0 || setresgid(-1, 65534, -1) != 0
                            || setresuid(-1, 65534, -1) != 0))
                        _exit(7);
                    text = ExceptionMessage([&] { MRegistration::CheckAdministratorRights(library, 1); });
                }
                _exit(write(out, text.data(), text.size()) == ssize_t(text.size()) ? code : 8);
            } catch (...) {
                _exit(9);
            }
        });
        restore();
        if (ended == 3) {
            skipped.push_back(std::string(c.label) + ": " + ReadBytes(said));
            continue;
        }
        ASSERT_EQ(ended, 0);
        EXPECT_EQ(ReadBytes(said),
                  c.named ? "Tarnwick Sample is installed for all users of this computer, which needs "
                            "administrator rights: you may not make or write the folder \""
                          + c.named->string()
                          + "\". Nothing has been changed. Please start this program again as the "
                            "administrator (root), for example with sudo."
                          : "no exception");
    }
    fs::permissions(SandboxRoot(), sandbox);
    if (!skipped.empty())
        GTEST_SKIP() << testing::PrintToString(skipped);
}

// The main path holds "setup.state", which the uninstaller and the update
// manager believe only when no other user could have written it or its
// folder: the installation applies their rule before it writes anything. A
// group that holds the owner alone is the owner's (a folder made under umask
// 002 on a system of private groups), so such a folder installs, installs
// again and uninstalls.
TEST_F(Registration, TheMainPathPassesTheUninstallersRuleBeforeAnythingIsWritten)
{
    const fs::path main = work / "Sample";
    const long runner = long(geteuid());
    const test::ScopedGroups groups({{getegid(), {runner}}, {4242, {runner, runner + 1}}});
    struct Case {
        const char* label;
        std::function<void()> plant;
        fs::path named; // empty: installs
        std::string reason;
        const char* mainPath = nullptr; // below work, instead of "Sample"
    };
    const auto folder = [&](const fs::path& path, unsigned mode, gid_t group) {
        return [=] {
            fs::create_directories(path);
            ASSERT_EQ(chown(path.c_str(), geteuid(), group), 0);
            fs::permissions(path, fs::perms(mode));
        };
    };
    bool accessListKept = true; // false where the file system keeps none
    const auto withAccessList = [&](const fs::path& path) {
        return [=, &accessListKept] {
            fs::create_directories(path);
            accessListKept = test::SetAccessList(path, "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x");
        };
    };
    const Case cases[] = {
        {"in the owner's own group", folder(main, 0775, getegid()), {}, ""},
        // A group the system has no name for is shown by its number.
        {"in a group that holds another user", folder(main, 0775, 4242), main,
         "\" may be written by its group 4242, which is not its owner's alone. "
             + test::UntrustedFolderAdvice},
        {"another user may write it through its access list", withAccessList(main), main,
         "\" may be written by other users through its access list. " + test::UntrustedFolderAdvice},
        {"others may write it, sticky", folder(main, 01777, getegid()), main,
         "\" may be written by other users."},
        {"made in a folder others may write", folder(work / "open", 0777, getegid()), work / "open",
         "\" may be written by other users.", "open/Sample"},
        {"made two levels below a folder others may write", folder(work / "open", 0777, getegid()),
         work / "open", "\" may be written by other users.", "open/vendor/Sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        Answer(Cases[0]);
        if (c.mainPath)
            library.FindSubItem("directory", "id", "destination")
                ->SetAttribute("path", MString::FromUTF8((work / c.mainPath).string()));
        c.plant();
        if (!std::exchange(accessListKept, true))
            continue;
        WriteBytes(UserData() / "InstallerLog.txt", "the last run's log");
        if (!c.named.empty()) {
            EXPECT_EQ(ExceptionMessage([&] { Install(); }),
                      "The destination folder \"" + c.named.string() + c.reason);
            EXPECT_TRUE(!fs::exists(main) || fs::is_empty(main));
            EXPECT_TRUE(!fs::exists(work / "open") || fs::is_empty(work / "open"));
            EXPECT_FALSE(fs::exists(work / "Shared"));
            EXPECT_FALSE(fs::exists(Hive()));
            EXPECT_EQ(ReadBytes(UserData() / "InstallerLog.txt"), "the last run's log");
            continue;
        }
        Install();
        Install();
        EXPECT_TRUE(fs::exists(main / "bin/tarnwick-sample"));
        EXPECT_EQ(Uninstall(), 0);
        EXPECT_FALSE(fs::exists(main));
    }
}

// An uninstall entry in a machine store that another user could have
// written is not believed, and such a store could never take this
// installation's entry: the installation ends at its start with the store's
// reason, before anything is written. Whoever may write the store's folder
// chooses what stands at its name, so the folder is judged as the file is;
// it is left as it was. A store in the owner's own group is the owner's. An
// uninstallation that cannot remove its entry from such a store gives the
// store's reason, without a key's path, among what stays.
TEST_F(Registration, AMachineStoreAnotherUserCouldHaveWrittenEndsTheInstallationAtItsStart)
{
    const long runner = long(geteuid());
    const test::ScopedGroups groups({{getegid(), {runner}}, {4242, {runner, runner + 1}}});
    const fs::path main = work / "Sample";
    const fs::path folder = Hive().parent_path();
    const std::string untrusted = "Registry store " + Hive().string()
        + " could have been changed by another user. " + test::UntrustedFileAdvice;
    // The folder is named where it is the cause.
    const std::string folderUntrusted = "Registry store " + Hive().string() + " cannot be believed: its folder "
        + folder.string() + " may be written by other users. " + test::UntrustedFileAdvice;
    struct Case {
        const char* label;
        unsigned mode;
        gid_t group;
        bool believed;
        unsigned folderMode = 0755; // the store's folder
        gid_t folderGroup = getegid();
        const char* folderList = nullptr;
    };
    const Case cases[] = {
        {"others may write it", 0666, getegid(), false},
        {"its group holds another user", 0664, 4242, false},
        {"its group is the owner's own", 0664, getegid(), true},
        {"its folder's group holds another user", 0644, getegid(), false, 0775, 4242},
        {"another user may write its folder through the folder's access list", 0644, getegid(), false, 0755,
         getegid(), "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x"},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        Answer(Cases[0]);
        {
            MRegistryKey key;
            key.Create(HKEY_LOCAL_MACHINE, "Other");
        }
        ASSERT_EQ(chown(Hive().c_str(), geteuid(), c.group), 0);
        fs::permissions(Hive(), fs::perms(c.mode));
        ASSERT_EQ(chown(folder.c_str(), geteuid(), c.folderGroup), 0);
        fs::permissions(folder, fs::perms(c.folderMode));
        if (c.folderList && !test::SetAccessList(folder, c.folderList)) {
            skipped = true;
            continue;
        }
        const std::string store = ReadBytes(Hive());
        const fs::perms folderMode = fs::status(folder).permissions();
        const std::string folderList = test::AccessListText(folder);
        WriteBytes(UserData() / "InstallerLog.txt", "the last run's log");
        if (!c.believed) {
            const bool folderCause = c.folderGroup != getegid() || c.folderList;
            EXPECT_EQ(ExceptionMessage([&] { Install(); }), folderCause ? folderUntrusted : untrusted);
            EXPECT_FALSE(fs::exists(main));
            EXPECT_FALSE(fs::exists(work / "Shared"));
            EXPECT_EQ(ReadBytes(Hive()), store);
            EXPECT_EQ(ReadBytes(UserData() / "InstallerLog.txt"), "the last run's log");
            EXPECT_EQ(fs::status(folder).permissions(), folderMode) << "the store's folder changed";
            EXPECT_EQ(test::AccessListText(folder), folderList) << "the store's folder changed";
            ASSERT_TRUE(!c.folderList || test::SetAccessList(folder, "u::rwx,g::r-x,o::r-x"));
            ASSERT_EQ(chown(folder.c_str(), geteuid(), getegid()), 0);
            fs::permissions(folder, fs::perms(0755));
            continue;
        }
        Install();
        EXPECT_TRUE(fs::exists(main / "bin/tarnwick-sample"));

        // The store turns untrusted before the removal.
        fs::permissions(Hive(), fs::perms(0666));
        std::vector<std::string> errors;
        MString entryLeft;
        EXPECT_EQ(Uninstall(&errors, {}, nullptr, &entryLeft), 0);
        EXPECT_EQ(errors, std::vector<std::string> {}) << "said once, by the closing box";
        EXPECT_EQ(entryLeft.ToUTF8(), untrusted);
        EXPECT_FALSE(fs::exists(main));
    }
    if (skipped)
        GTEST_SKIP() << "the file system keeps no access lists here: the access list's row did not run";
}

// goes on, and its log says why.
TEST_F(Registration, ADesktopRefusedForAnotherUsersLinkIsNamedInTheLog)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links are given to another user by the administrator only";
    Answer(Cases[0]);
    const fs::path kept = work / "dotfiles/Desktop";
    fs::create_directories(kept);
    fs::remove_all(Desktop());
    fs::create_directory_symlink(kept, Desktop());
    ASSERT_EQ(lchown(Desktop().c_str(), 65534, 65534), 0);
    EXPECT_EQ(ExceptionMessage([&] { Install(); }), "no exception");
    EXPECT_TRUE(fs::is_empty(kept));
    EXPECT_NE(ReadBytes(UserData() / "InstallerLog.txt")
                  .find("Not creating link " + (Desktop() / "Tarnwick Sample").string()
                        + ": The destination folder \"" + Desktop().string()
                        + "\" is reached through another user's link.\n"),
              std::string::npos);
    fs::remove(Desktop());
    fs::create_directories(Desktop());
    EXPECT_EQ(Uninstall(), 0);
}

} // namespace
