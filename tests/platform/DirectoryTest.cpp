#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "tests/platform/TextFiles.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

namespace {

fs::perms ModeOf(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

// A user other than the runner, to give folders and links to: the test may
// run as any user, nobody too.
uid_t AnotherUser() { return geteuid() == 65534 ? 65533 : 65534; }

// A user id that no account has.
uid_t UnusedUser()
{
    uid_t user = 54321;
    while (getpwuid(user))
        ++user;
    return user;
}

} // namespace

TEST(Directory, EveryComponentBelowTheFolderIsOpenedWithoutFollowingALink)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directories(root / "a/b");
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "outside", root / "a/link");
    fs::create_directory_symlink(root / "a", root / "root-link");
    WriteText(root / "a/file", "not a folder");
    // Folders found below that others may write, or that are another user's.
    for (const auto& [name, mode] :
         {std::pair("b/open", 0777), {"b/sticky", 01777}, {"b/theirs", 0755}, {"b/theirs-sticky", 01777}}) {
        fs::create_directories(root / "a" / name);
        fs::permissions(root / "a" / name, fs::perms(mode));
    }
    const bool theirs = chown((root / "a/b/theirs").c_str(), AnotherUser(), gid_t(-1)) == 0
        && chown((root / "a/b/theirs-sticky").c_str(), AnotherUser(), gid_t(-1)) == 0;

    platform::Directory top;
    ASSERT_TRUE(top.Open((root / "a").string()));
    using R = platform::FolderRefusal;
    struct Case {
        const char* relative;
        bool create;
        bool opens;
        int error;
        R refusal = R::None;
        const char* refused = ""; // the part of the path that leads to the refused folder
        bool anotherUser = false; // needs folders of another user
    };
    // A link says ELOOP and a file ENOTDIR: a removal takes what stands behind a file as absent.
    const Case cases[] = {
        {"b", false, true, 0},
        {"link", false, false, ELOOP},
        {"link/x", true, false, ELOOP},
        {"file", false, false, ENOTDIR},
        {"file/x", true, false, ENOTDIR},
        {"new/deeper", true, true, 0},
        {"missing", false, false, ENOENT},
        {"../a", false, false, EINVAL},
        {"b/sticky", false, true, 0},
        {"b/open", false, false, EACCES, R::WritableByOthers, "b/open"},
        {"b/open/x", true, false, EACCES, R::WritableByOthers, "b/open"},
        {"b/theirs", false, false, EACCES, R::ForeignOwner, "b/theirs", true},
        {"b/theirs-sticky/x", true, false, EACCES, R::ForeignOwner, "b/theirs-sticky", true},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        if (c.anotherUser && !theirs) {
            skipped = true;
            continue;
        }
        platform::Directory folder;
        platform::FoundFolderRefusal refused;
        errno = 0;
        EXPECT_EQ(top.OpenBelow(c.relative, c.create, folder, &refused), c.opens) << c.relative;
        if (!c.opens) {
            EXPECT_EQ(errno, c.error) << c.relative;
        }
        EXPECT_EQ(refused.reason, c.refusal) << c.relative;
        EXPECT_EQ(refused.path, c.refused) << c.relative;
    }
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    EXPECT_EQ(ModeOf(root / "a/new/deeper"), fs::perms(0755));
    EXPECT_TRUE(fs::is_empty(root / "a/b/open")) << "nothing is made in a refused folder";
    EXPECT_EQ(ModeOf(root / "a/b/open"), fs::perms(0777)) << "a folder found keeps its mode";
    platform::Directory linked;
    EXPECT_FALSE(linked.Open((root / "root-link").string())) << "a link as the folder itself";
    if (skipped)
        GTEST_SKIP() << "folders cannot be given to another user here: their rows did not run";
}

// Make opens the deepest folder that exists as named (a link above it
// followed, one at the path refused) and makes the rest by descriptor; the
// folder it holds stays the one made when the path is swapped for a link.
TEST(Directory, MakeFollowsOnlyWhatExistsAboveAndHoldsWhatItMade)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directories(root / "real");
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "real", root / "above");
    fs::create_directory_symlink(root / "outside", root / "at");
    std::ofstream(root / "file") << "x";
    // Nothing is made where another user could replace it.
    fs::create_directories(root / "everyone");
    fs::permissions(root / "everyone", fs::perms(0777));
    fs::create_directories(root / "sticky");
    fs::permissions(root / "sticky", fs::perms(01777));
    fs::create_directories(root / "theirs");
    const bool theirs = chown((root / "theirs").c_str(), AnotherUser(), gid_t(-1)) == 0;
    using R = platform::FolderRefusal;
    struct Case {
        const char* path;
        bool made;
        int error;
        R refusal = R::None;
        const char* refused = "";
    };
    const Case cases[] = {
        {"real", true, 0},       {"above/new/deeper", true, 0},
        {"at", false, ENOTDIR},  {"file/below", false, ENOTDIR},
        {"new/one", true, 0},    {"everyone/new/deeper", false, EACCES, R::WritableByOthers, "everyone"},
        {"sticky/new", true, 0}, {"theirs/new", false, EACCES, R::ForeignOwner, "theirs"},
    };
    for (const Case& c : cases) {
        if (!theirs && c.refusal == R::ForeignOwner)
            continue;
        platform::Directory folder;
        platform::FoundFolderRefusal refused;
        errno = 0;
        EXPECT_EQ(folder.Make((root / c.path).string(), &refused), c.made) << c.path;
        if (c.made)
            EXPECT_TRUE(folder.IsFolderAt((root / c.path).string())) << c.path;
        else
            EXPECT_EQ(errno, c.error) << c.path;
        EXPECT_EQ(refused.reason, c.refusal) << c.path;
        EXPECT_EQ(refused.path, *c.refused ? (root / c.refused).string() : "") << c.path;
    }
    EXPECT_EQ(ModeOf(root / "real/new/deeper"), fs::perms(0755));
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    EXPECT_TRUE(fs::is_empty(root / "everyone"));
    EXPECT_TRUE(fs::is_empty(root / "theirs"));

    platform::Directory held;
    ASSERT_TRUE(held.Make((root / "held/place").string()));
    fs::rename(root / "held", root / "held-moved");
    fs::create_directory_symlink(root / "outside", root / "held");
    fs::create_directories(root / "outside/place");
    EXPECT_FALSE(held.IsFolderAt((root / "held/place").string()));
    platform::Directory below;
    ASSERT_TRUE(held.OpenBelow("sub", true, below));
    EXPECT_TRUE(fs::is_directory(root / "held-moved/place/sub"));
    EXPECT_TRUE(fs::is_empty(root / "outside/place"));
}

namespace {

// The folders, files and links that OpenTrusted walks, below root; those of
// another user only where they can be given away (false otherwise).
bool MakeTrustedWalkTree(const fs::path& root)
{
    fs::create_directories(root / "real/sub");
    fs::create_directories(root / "outside");
    fs::create_directory_symlink(root / "real", root / "own");
    fs::create_directory_symlink("real/sub/..", root / "relative");
    fs::create_directory_symlink(root / "own", root / "chain");
    fs::create_directory_symlink("../../real", root / "real/sub/back");
    fs::create_directory_symlink(root / "real", root / "theirs-link");
    fs::create_directory_symlink(root / "missing", root / "dangling");
    fs::create_directory_symlink(root / "loop", root / "loop");
    WriteText(root / "file", "not a folder");
    fs::create_directories(root / "open");
    fs::permissions(root / "open", fs::perms(0777));
    fs::create_directories(root / "sticky");
    fs::permissions(root / "sticky", fs::perms(01777));
    fs::create_directories(root / "theirs");
    return lchown((root / "theirs-link").c_str(), AnotherUser(), gid_t(-1)) == 0
        && chown((root / "theirs").c_str(), AnotherUser(), gid_t(-1)) == 0;
}

struct TrustedWalkCase {
    std::string path;
    const char* reached; // the folder held, below the root; empty: none
    int error;
    platform::FolderRefusal refusal = platform::FolderRefusal::None;
    bool anotherUser = false; // needs a link and a folder of another user
    bool runnersLink = false; // follows the runner's own links
};

std::vector<TrustedWalkCase> TrustedWalkCases(const fs::path& root)
{
    using R = platform::FolderRefusal;
    return {
        {(root / "real").string(), "real", 0},
        {(root / "own").string(), "real", 0, R::None, false, true},
        {(root / "own/sub").string(), "real/sub", 0, R::None, false, true},
        {(root / "relative").string(), "real", 0, R::None, false, true},
        {(root / "chain/sub").string(), "real/sub", 0, R::None, false, true},
        {(root / "real/sub/back/sub").string(), "real/sub", 0, R::None, false, true},
        {(root / "real/./sub/../sub").string(), "real/sub", 0},
        {"/../" + (root / "real").string(), "real", 0},
        {(root / "sticky").string(), "sticky", 0},
        {(root / "file").string(), "", ENOTDIR},
        {(root / "missing").string(), "", ENOENT},
        {(root / "dangling").string(), "", ENOENT},
        {(root / "loop").string(), "", ELOOP},
        {"real", "", EINVAL},
        {(root / "open").string(), "", EACCES, R::WritableByOthers},
        {(root / "theirs-link").string(), "", EACCES, R::ForeignLink, true},
        {(root / "theirs-link/sub").string(), "", EACCES, R::ForeignLink, true},
        {(root / "theirs").string(), "", EACCES, R::ForeignOwner, true},
    };
}

} // namespace

// OpenTrusted walks an absolute path from "/" as the folder rule judges it:
// the runner's or root's links are followed, also at the path itself and
// with ".." in their targets; another user's link is refused, and so is the
// folder reached when another user's or open to others. The folder held stays
// the one judged when the path is swapped for a link afterwards.
TEST(Directory, OpenTrustedFollowsOnlyTrustedLinksAndHoldsTheFolderJudged)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    const bool theirs = MakeTrustedWalkTree(root);
    bool skipped = false;
    for (const TrustedWalkCase& c : TrustedWalkCases(root)) {
        if (c.anotherUser && !theirs) {
            skipped = true;
            continue;
        }
        platform::Directory folder;
        platform::FolderRefusal refusal = platform::FolderRefusal::None;
        errno = 0;
        EXPECT_EQ(folder.OpenTrusted(c.path, &refusal), *c.reached != 0) << c.path;
        if (*c.reached)
            EXPECT_TRUE(folder.IsFolderAt((root / c.reached).string())) << c.path;
        else
            EXPECT_EQ(errno, c.error) << c.path;
        EXPECT_EQ(refusal, c.refusal) << c.path;
        EXPECT_EQ(folder.IsOpen(), *c.reached != 0) << c.path;
    }

    platform::Directory held;
    ASSERT_TRUE(held.OpenTrusted((root / "own/sub").string()));
    fs::rename(root / "real", root / "moved");
    fs::create_directory_symlink(root / "outside", root / "real");
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(held, "entry"));
    ASSERT_TRUE(file.Write("bytes", 5));
    ASSERT_TRUE(file.Commit(0644, false));
    EXPECT_EQ(ReadText(root / "moved/sub/entry"), "bytes");
    EXPECT_TRUE(fs::is_empty(root / "outside"));
    if (skipped)
        GTEST_SKIP() << "links and folders cannot be given to another user here: their rows did not run";
}

// The runner's own links are followed for every user, not for root alone: an
// ordinary user whose menu folder lies behind a link of their own keeps it.
// Run as root, the rows run again in a child that became a user no account
// has, on a tree of that user's own.
TEST(Directory, OpenTrustedFollowsTheLinksOfAUserWhoIsNotRoot)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the runner is no administrator: the test above ran these rows as this user";
    test::TempDir dir;
    const uid_t user = UnusedUser();
    ASSERT_EQ(chown(dir.Path().c_str(), user, user), 0);
    const fs::path root = dir.Path() / "tree";
    const std::vector<TrustedWalkCase> cases = TrustedWalkCases(root);
    // 0: every row passed; 1 + i: row i failed; 100: no such user; 101: no tree.
    const int code = test::InChild([&] {
        if (setgroups(0, nullptr) != 0 || setresgid(user, user, user) != 0
            || setresuid(user, user, user) != 0)
            _exit(100);
        try {
            MakeTrustedWalkTree(root);
        } catch (const fs::filesystem_error&) {
            _exit(101);
        }
        for (size_t i = 0; i < cases.size(); ++i) {
            const TrustedWalkCase& c = cases[i];
            platform::Directory folder;
            if (c.runnersLink
                && !(folder.OpenTrusted(c.path) && folder.IsFolderAt((root / c.reached).string())))
                _exit(int(1 + i));
        }
        _exit(0);
    });
    ASSERT_NE(code, 100) << "the child could not become user " << user;
    ASSERT_NE(code, 101) << "user " << user << " could not make the tree";
    EXPECT_EQ(code, 0) << "as user " << user << ", refused: "
                       << (code > 0 && size_t(code) <= cases.size() ? cases[size_t(code - 1)].path : "?");
}

// A file is read no further than one byte past the limit, also where its
// size says nothing of what a read gives (a file of the process file system
// reports 0 bytes).
TEST(Directory, AFileAboveTheLimitIsRefusedUnreadPastIt)
{
    test::TempDir dir;
    WriteText(dir.Path() / "ten", "0123456789");
    struct Case {
        std::string folder;
        const char* name;
        size_t limit;
        bool read;
    };
    const Case cases[] = {
        {dir.Path().string(), "ten", SIZE_MAX, true},
        {dir.Path().string(), "ten", 10, true},
        {dir.Path().string(), "ten", 9, false},
        {dir.Path().string(), "ten", 0, false},
        {"/proc/" + std::to_string(getpid()), "status", 16, false},
    };
    for (const Case& c : cases) {
        platform::Directory folder;
        ASSERT_TRUE(folder.Open(c.folder)) << c.folder;
        std::string bytes = "before";
        errno = 0;
        EXPECT_EQ(folder.ReadRegularFile(c.name, bytes, c.limit), c.read) << c.name << " " << c.limit;
        if (c.read) {
            EXPECT_EQ(bytes, "0123456789") << c.limit;
        } else {
            EXPECT_EQ(errno, EFBIG) << c.name << " " << c.limit;
            EXPECT_EQ(bytes, "") << c.name << " " << c.limit;
        }
    }
}

TEST(Directory, AReplacementFileTouchesTheOldFileOnlyByItsRename)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    WriteText(root / "target", "old");
    fs::permissions(root / "target", fs::perms(0600));
    platform::Directory folder;
    ASSERT_TRUE(folder.Open(root.string()));
    {
        platform::ReplacementFile file;
        ASSERT_TRUE(file.Create(folder, "target"));
        ASSERT_TRUE(file.Write("new bytes", 9));
        EXPECT_EQ(ReadText(root / "target"), "old") << "before the commit";
        // Abandoned: nothing of it stays.
    }
    EXPECT_EQ(ReadText(root / "target"), "old");
    EXPECT_EQ(test::NamesIn(root), std::vector<std::string> {"target"});

    const mode_t saved = umask(0);
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(folder, "target"));
    ASSERT_TRUE(file.Write("new bytes", 9));
    ASSERT_TRUE(file.Commit(0755, false));
    umask(saved);
    EXPECT_EQ(ReadText(root / "target"), "new bytes");
    EXPECT_EQ(ModeOf(root / "target"), fs::perms(0755));
    EXPECT_EQ(test::NamesIn(root), std::vector<std::string> {"target"});

    // A link at the name is replaced, its target untouched.
    WriteText(root / "outside", "outside");
    fs::remove(root / "target");
    fs::create_symlink(root / "outside", root / "target");
    platform::ReplacementFile entry;
    ASSERT_TRUE(entry.Create(folder, "target"));
    ASSERT_TRUE(entry.Write("entry", 5));
    ASSERT_TRUE(entry.Commit(0644));
    EXPECT_FALSE(fs::is_symlink(root / "target"));
    EXPECT_EQ(ReadText(root / "target"), "entry");
    EXPECT_EQ(ReadText(root / "outside"), "outside");
}

TEST(Directory, RegularFilesOnlyAndNoBlockingOnAFifo)
{
    test::Watchdog watchdog("FIFO open", std::chrono::seconds(30));
    test::TempDir dir;
    const fs::path root = dir.Path();
    ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0644), 0);
    WriteText(root / "file", "x");
    fs::create_symlink(root / "file", root / "link");
    platform::Directory folder;
    ASSERT_TRUE(folder.Open(root.string()));
    EXPECT_EQ(folder.OpenRegularFile("pipe"), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(folder.OpenRegularFile("link"), -1);
    EXPECT_EQ(platform::OpenFileNoFollow((root / "pipe").string()), nullptr);
    const int descriptor = folder.OpenRegularFile("file");
    EXPECT_GE(descriptor, 0);
    close(descriptor);
    EXPECT_EQ(folder.KindOf("pipe"), platform::Directory::Kind::Other);
    EXPECT_EQ(folder.KindOf("link"), platform::Directory::Kind::Link);
}

TEST(Directory, ARunLockExcludesASecondRun)
{
    test::TempDir dir;
    const std::string path = (dir.Path() / "product.lock").string();
    platform::RunLock first;
    platform::RunLock second;
    ASSERT_TRUE(first.TryLock(path));
    EXPECT_FALSE(second.TryLock(path));
    EXPECT_EQ(errno, EWOULDBLOCK);
    first.Unlock();
    EXPECT_TRUE(second.TryLock(path));
    fs::remove(path);
    fs::create_symlink(dir.Path() / "elsewhere", path);
    EXPECT_FALSE(first.TryLock(path)) << "never through a link";
    EXPECT_FALSE(fs::exists(dir.Path() / "elsewhere"));
}

// A file swapped for a link to an outside file as fast as possible while its
// mode is set: the outside file keeps its mode.
TEST(Directory, SettingAModeNeverReachesThroughASwappedLink)
{
    test::Watchdog watchdog("mode race", std::chrono::seconds(60));
    test::TempDir dir;
    const fs::path root = dir.Path();
    WriteText(root / "secret", "outside");
    fs::permissions(root / "secret", fs::perms(0600));
    WriteText(root / "file", "ours");
    fs::create_symlink(root / "secret", root / "swap");
    std::atomic<bool> stop {false};
    std::atomic<int> swaps {0};
    std::thread swapper([&] {
        while (!stop) {
            if (renameat2(AT_FDCWD, (root / "file").c_str(), AT_FDCWD, (root / "swap").c_str(),
                          RENAME_EXCHANGE)
                == 0)
                ++swaps;
            std::this_thread::yield();
        }
    });
    platform::Directory folder;
    ASSERT_TRUE(folder.Open(root.string()));
    for (int i = 0; i < 2000; ++i) {
        platform::SetFileMode((root / "file").string(), 0755);
        folder.SetFileMode("file", 0755);
    }
    stop = true;
    swapper.join();
    EXPECT_GT(swaps.load(), 0);
    EXPECT_EQ(ModeOf(root / "secret"), fs::perms(0600));
}

TEST(Directory, DeleteTreeRemovesALinkSwappedInAsTheLinkItIs)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directories(root / "outside/inner");
    WriteText(root / "outside/inner/keep", "keep");
    fs::create_directories(root / "tree/sub");
    fs::create_directory_symlink(root / "outside", root / "tree/sub/link");
    WriteText(root / "tree/sub/file", "x");
    EXPECT_TRUE(platform::DeleteTree((root / "tree").string()));
    EXPECT_FALSE(fs::exists(root / "tree"));
    EXPECT_EQ(ReadText(root / "outside/inner/keep"), "keep");
}
