#include "platform/FileSystem.h"
#include "platform/UserGroups.h"
#include "tests/platform/TextFiles.h"
#include "tests/support/AccessList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NestedFolders.h"
#include "tests/support/ScopedGroups.h"
#include "tests/support/TempDir.h"
#include "tests/support/WithoutProc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <grp.h>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

TEST(FileSystem, EntryKindsSeeLinksAsTheyAre)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directory(root / "folder");
    WriteText(root / "file", "x");
    fs::create_directory_symlink(root / "folder", root / "folder-link");
    fs::create_symlink(root / "gone", root / "dangling");

    struct Case {
        const char* name;
        bool exists, directory, realDirectory, link;
    };
    const Case cases[] = {
        {"folder", true, true, true, false},      {"file", true, false, false, false},
        {"folder-link", true, true, false, true}, {"dangling", true, false, false, true},
        {"missing", false, false, false, false},
    };
    for (const Case& c : cases) {
        const std::string path = (root / c.name).string();
        EXPECT_EQ(platform::EntryExists(path), c.exists) << c.name;
        EXPECT_EQ(platform::IsDirectory(path), c.directory) << c.name;
        EXPECT_EQ(platform::IsDirectoryNoFollow(path), c.realDirectory) << c.name;
        EXPECT_EQ(platform::IsSymbolicLink(path), c.link) << c.name;
    }
}

// A regular file's bytes, mapped where its file system allows and read
// where it cannot (a virtual file system, whose size is only a guess);
// anything else is refused without an open that could wait or act.
TEST(FileSystem, ARegularFilesBytesAreMappedOrReadAndNothingElseIsOpened)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    WriteText(root / "file", "font bytes");
    WriteText(root / "empty", "");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);
    fs::create_symlink(root / "file", root / "link");
    const std::string virtualFile = "/sys/devices/system/cpu/possible";
    struct Case {
        std::string path;
        std::string bytes; // empty: refused
        bool mapped;
    };
    const Case cases[] = {
        {(root / "file").string(), "font bytes", true},
        {(root / "link").string(), "font bytes", true},
        {virtualFile, ReadText(virtualFile), false},
        {(root / "empty").string(), "", false},
        {(root / "fifo").string(), "", false},
        {"/dev/zero", "", false},
        {root.string(), "", false},
        {(root / "missing").string(), "", false},
    };
    for (const Case& c : cases) {
        errno = 0;
        const platform::RegularFileBytes bytes(c.path);
        const std::string read = bytes.IsEmpty()
            ? std::string()
            : std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
        EXPECT_EQ(read, c.bytes) << c.path;
        EXPECT_EQ(bytes.IsMapped(), c.mapped) << c.path;
        if (c.bytes.empty()) {
            EXPECT_NE(errno, 0) << c.path;
        }
    }
}

// A file that reports more than any font or data file comes near is
// refused before anything is mapped, reserved or read; a mapping refused for
// want of memory is not read instead (under a limit of address space, as
// "ulimit -v" sets it, that read would end the process).
TEST(FileSystem, AFileTooLargeOrWithoutMemoryToMapIsRefusedUnread)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    const auto sparse = [&](const char* name, off_t size) {
        const fs::path path = root / name;
        WriteText(path, "");
        EXPECT_EQ(truncate(path.c_str(), size), 0) << name;
        return path.string();
    };
    constexpr off_t bound = off_t(512) << 20;
    struct Case {
        off_t size;
        bool mapped;
    };
    const Case cases[] = {{bound, true}, {bound + 1, false}, {off_t(1) << 30, false}};
    for (const Case& c : cases) {
        errno = 0;
        const platform::RegularFileBytes bytes(sparse("large", c.size));
        EXPECT_EQ(bytes.IsMapped(), c.mapped) << c.size;
        EXPECT_EQ(bytes.IsEmpty(), !c.mapped) << c.size;
        if (!c.mapped) {
            EXPECT_EQ(errno, EFBIG) << c.size;
        }
    }

    const std::string path = sparse("unmappable", off_t(256) << 20);
    const pid_t pid = fork();
    if (pid == 0) {
        // Room for a little more than the process holds: too little for the file.
        if (!test::LimitAddressSpace(size_t(64) << 20))
            _exit(10);
        errno = 0;
        const platform::RegularFileBytes bytes(path);
        _exit(!bytes.IsEmpty() ? 11 : errno != ENOMEM ? 12 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (10: no limit, 11: had the bytes, 12: not refused for memory)";
}

// A path as the system reaches it, whether it exists or not: the deepest part
// that exists resolved (links followed, "." and ".." taken), the rest
// appended without its "."; a ".." after a name that is missing or no folder
// leads nowhere the system could go back from, and a part at a real path
// longer than the system gives can be named by no path.
TEST(FileSystem, AReachedPathResolvesWhatExistsAndAppendsTheRest)
{
    test::TempDir dir;
    const fs::path root = fs::canonical(dir.Path());
    fs::create_directories(root / "here");
    fs::create_directories(root / "target");
    WriteText(root / "file", "x");
    fs::create_directory_symlink(root / "target", root / "link");
    // Nested folders: the fifteenth lies within what a path may name, the seventeenth beyond it; "far" links
    // to the fifteenth, "farther" (through a link in it) to the seventeenth.
    test::MakeNestedFolders(root, 17);
    const std::string& d = test::NestedFolderName();
    std::string fifteenth = root.string();
    for (int level = 0; level < 15; ++level)
        fifteenth += "/" + d;
    ASSERT_LT(fifteenth.size() + 1 + 4, size_t(platform::MaxPathBytes));
    ASSERT_GT(fifteenth.size() + 2 * (d.size() + 1), size_t(platform::MaxPathBytes));
    fs::create_directory_symlink(fifteenth, root / "far");
    fs::create_directory_symlink(d + "/" + d, fs::path(fifteenth) / "down");
    fs::create_directory_symlink(fs::path(fifteenth) / "down", root / "farther");
    struct Case {
        fs::path path;
        std::string reached; // empty: not reached, with the error
        int error = 0;
    };
    const Case cases[] = {
        {root / "here" / "new" / "x", (root / "here" / "new" / "x").string()},
        {root / "new" / "." / "x" / ".", (root / "new" / "x").string()},
        {root / "here" / ".." / "x", (root / "x").string()},
        {root / "link" / "x", (root / "target" / "x").string()},
        {root / "far" / "new", fifteenth + "/new"},
        {root / "new" / ".." / "x", "", ENOENT},
        {root / "file" / ".." / "x", "", ENOENT},
        {root / "far" / d / d / "new", "", ENAMETOOLONG},
        {root / "farther" / "new", "", ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string().substr(root.string().size()));
        std::string reached;
        errno = 0;
        EXPECT_EQ(platform::ResolveReachedPath(c.path.string(), reached), !c.reached.empty());
        if (c.reached.empty())
            EXPECT_EQ(errno, c.error);
        else
            EXPECT_EQ(reached, c.reached);
    }
    test::RemoveNestedFolders(root);
}

TEST(FileSystem, RenameNeverReplacesTheTarget)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    for (auto rename : {platform::RenameNoReplace, platform::RenameNoReplaceByLink}) {
        WriteText(root / "a", "source");
        WriteText(root / "b", "target");
        errno = 0;
        EXPECT_FALSE(rename((root / "a").string(), (root / "b").string()));
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(ReadText(root / "b"), "target") << "the target is intact";
        EXPECT_FALSE(rename((root / "a").string(), (root / "." / "a").string())) << "the same file";
        EXPECT_EQ(ReadText(root / "a"), "source");

        EXPECT_TRUE(rename((root / "a").string(), (root / "c").string()));
        EXPECT_EQ(ReadText(root / "c"), "source");
        EXPECT_FALSE(fs::exists(root / "a"));

        fs::create_directory(root / "d1");
        fs::create_directory(root / "d2");
        EXPECT_FALSE(rename((root / "d1").string(), (root / "d2").string())) << "an empty folder is kept too";
        EXPECT_TRUE(rename((root / "d1").string(), (root / "d3").string()));
        EXPECT_TRUE(fs::is_directory(root / "d3"));
        fs::remove_all(root);
        fs::create_directory(root);
    }
}

TEST(FileSystem, DirectoryReaderReportsWhatLinksLeadTo)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directory(root / "sub");
    WriteText(root / "file", "");
    fs::create_directory_symlink(root / "sub", root / "to-sub");
    fs::create_symlink(root / "file", root / "to-file");

    platform::DirectoryReader reader;
    ASSERT_TRUE(reader.Open(root.string()));
    std::map<std::string, bool> seen;
    std::string name;
    bool isDirectory = false;
    while (reader.Next(name, isDirectory))
        seen[name] = isDirectory;
    const std::map<std::string, bool> expected {
        {"file", false}, {"sub", true}, {"to-file", false}, {"to-sub", true}};
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(reader.Open((root / "missing").string()));
}

TEST(FileSystem, CopySymbolicLinkKeepsTheTargetText)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_symlink("../somewhere/else", root / "link");
    WriteText(root / "copy", "replaced");
    ASSERT_TRUE(platform::CopySymbolicLink((root / "link").string(), (root / "copy").string()));
    EXPECT_EQ(fs::read_symlink(root / "copy"), "../somewhere/else");
}

TEST(FileSystem, OnlyAnotherUsersLinkOnTheWayCounts)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::create_directories(root / "real" / "dest");
    fs::create_directory_symlink(root / "real", root / "own");
    fs::create_directory_symlink("real", root / "relative");
    fs::create_directory_symlink(root / "real", root / "foreign");
    fs::create_directory_symlink(root / "foreign", root / "own-to-foreign");
    if (lchown((root / "foreign").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "links cannot be given to another user here";
    struct Case {
        const char* path;
        bool foreign;
    };
    const Case cases[] = {
        {"real/dest", false},           {"own/dest", false},        {"relative/dest", false},
        {"foreign/dest", true},         {"foreign", true},          {"own-to-foreign/dest", true},
        {"real/../foreign/dest", true}, {"missing/foreign", false}, {"real/dest/missing", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsReachedThroughForeignLink((root / c.path).string()), c.foreign) << c.path;
}

// The folder a link leads to is judged, whoever's link it is; another user's
// link on the way is refused before that.
TEST(FileSystem, AFolderToWriteIntoIsTheRunnersOrRootsAndOthersMayNotWriteIt)
{
    test::TempDir dir;
    const fs::path root = dir.Path();
    // No group can be looked up: group write counts as another user's.
    const test::ScopedGroups groups({});
    struct Folder {
        const char* name;
        fs::perms mode;
        bool theirs;
    };
    const Folder folders[] = {
        {"own", fs::perms(0755), false},      {"group", fs::perms(0775), false},
        {"everyone", fs::perms(0777), false}, {"sticky", fs::perms(01777), false},
        {"theirs", fs::perms(0755), true},    {"theirs-sticky", fs::perms(01777), true},
        {"theirs-sticky-closed", fs::perms(01755), true},
    };
    for (const Folder& f : folders) {
        fs::create_directory(root / f.name);
        fs::permissions(root / f.name, f.mode);
        if (f.theirs && chown((root / f.name).c_str(), 65534, 65534) != 0)
            GTEST_SKIP() << "folders cannot be given to another user here";
    }
    fs::create_directory_symlink(root / "own", root / "own-link");
    fs::create_directory_symlink(root / "everyone", root / "link-to-everyone");
    fs::create_directory_symlink(root / "theirs", root / "link-to-theirs");
    fs::create_directory_symlink(root / "own", root / "their-link");
    ASSERT_EQ(lchown((root / "their-link").c_str(), 65534, 65534), 0);
    WriteText(root / "file", "x");

    using R = platform::FolderRefusal;
    struct Case {
        const char* path;
        R shared; // a folder the installer writes into
        R privateFolder; // the runner's own folder
    };
    const Case cases[] = {
        {"own", R::None, R::None},
        {"group", R::None, R::WritableByGroup},
        {"everyone", R::WritableByOthers, R::WritableByOthers},
        {"sticky", R::None, R::WritableByOthers},
        {"theirs", R::ForeignOwner, R::ForeignOwner},
        // The sticky bit keeps others' names apart, not the folder's owner out.
        {"theirs-sticky", R::ForeignOwner, R::ForeignOwner},
        {"theirs-sticky-closed", R::ForeignOwner, R::ForeignOwner},
        {"own-link", R::None, R::None},
        {"own-link/missing/deeper", R::None, R::None},
        {"link-to-everyone", R::WritableByOthers, R::WritableByOthers},
        {"link-to-theirs", R::ForeignOwner, R::ForeignOwner},
        {"their-link", R::ForeignLink, R::ForeignLink},
        {"their-link/missing", R::ForeignLink, R::ForeignLink},
        {"missing", R::None, R::None},
        {"file", R::None, R::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::CheckFolder((root / c.path).string()), c.shared) << c.path;
        EXPECT_EQ(platform::CheckFolder((root / c.path).string(), true), c.privateFolder)
            << c.path << " (private)";
    }
}

namespace {

// What MayMakeOrWriteFolder answered for one path, with errno after it.
struct FolderAnswer {
    platform::FolderAccess access;
    int error;
};

// The answers for the paths, asked in a child that became user 65534: all its
// ids, or only its effective ones (its real user stays the administrator).
// Empty when the child could not become that user.
std::vector<FolderAnswer> FolderAnswersOfTheOtherUser(const std::vector<fs::path>& paths, bool effectiveOnly)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const unsigned real = effectiveOnly ? unsigned(-1) : 65534; // -1 keeps the id
        if (setgroups(0, nullptr) != 0 || setresgid(real, 65534, real) != 0
            || setresuid(real, 65534, real) != 0)
            _exit(1);
        for (const fs::path& path : paths) {
            errno = 0;
            const FolderAnswer answer {platform::MayMakeOrWriteFolder(path.string()), errno};
            if (write(channel[1], &answer, sizeof answer) != ssize_t(sizeof answer))
                _exit(1);
        }
        _exit(0);
    }
    close(channel[1]);
    std::vector<FolderAnswer> answers;
    FolderAnswer answer;
    while (read(channel[0], &answer, sizeof answer) == ssize_t(sizeof answer))
        answers.push_back(answer);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        answers.clear();
    return answers;
}

} // namespace

// Whether a folder could be made or written is the system's answer for the
// runner's effective user, here another user: the folder itself, or where it
// is missing the deepest folder above it that exists. Only the system's
// refusal of that user is missing rights; no folder there is another refusal.
TEST(FileSystem, AFolderMayBeMadeOrWrittenWhereTheRunnerMayWriteItOrTheDeepestFolderAboveIt)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can ask as another user";
    test::TempDir dir;
    const fs::path root = dir.Path();
    fs::permissions(root, fs::perms(0755));
    fs::create_directories(root / "closed" / "open");
    fs::permissions(root / "closed", fs::perms(0755));
    fs::permissions(root / "closed" / "open", fs::perms(0777));
    fs::create_directory(root / "writable-not-enterable");
    fs::permissions(root / "writable-not-enterable", fs::perms(0772));
    fs::create_directory(root / "theirs");
    ASSERT_EQ(chown((root / "theirs").c_str(), 65534, 65534), 0);
    WriteText(root / "theirs" / "file", "x");
    ASSERT_EQ(chown((root / "theirs" / "file").c_str(), 65534, 65534), 0);
    // A missing folder right below the root, asked from a current folder the
    // other user may write: judged by "/", which only the administrator may
    // write. Its name is as random as the temporary folder's.
    const std::string belowRoot = "/tarnwick-missing-" + root.filename().string();
    ASSERT_FALSE(fs::exists(belowRoot));
    struct Case {
        const char* path; // below root, or absolute
        int error; // 0: may be made or written
    };
    const Case cases[] = {
        {"theirs", 0},
        {"theirs/missing/deeper", 0},
        {"closed", EACCES},
        {"closed/missing/deeper", EACCES},
        {"closed/open/missing/deeper", 0},
        {"writable-not-enterable", EACCES},
        {"writable-not-enterable/missing", EACCES},
        {"theirs/file", ENOTDIR},
        {"theirs/file/missing", ENOTDIR},
        {belowRoot.c_str(), EACCES},
    };
    std::vector<fs::path> paths;
    for (const Case& c : cases)
        paths.push_back(root / c.path);
    for (const bool effectiveOnly : {false, true}) {
        SCOPED_TRACE(effectiveOnly ? "only the effective user changed" : "every id changed");
        const fs::path before = fs::current_path();
        fs::current_path(root / "closed" / "open");
        const std::vector<FolderAnswer> answers = FolderAnswersOfTheOtherUser(paths, effectiveOnly);
        fs::current_path(before);
        ASSERT_EQ(answers.size(), std::size(cases)) << "the child could not become the other user";
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(cases[i].path);
            const platform::FolderAccess expected = cases[i].error == 0 ? platform::FolderAccess::Allowed
                : cases[i].error == EACCES ? platform::FolderAccess::RightsMissing
                                           : platform::FolderAccess::Refused;
            EXPECT_EQ(answers[i].access, expected);
            if (expected != platform::FolderAccess::Allowed) {
                EXPECT_EQ(answers[i].error, cases[i].error);
            }
        }
    }
    // The administrator may write where the other user may not.
    EXPECT_EQ(platform::MayMakeOrWriteFolder((root / "closed" / "missing").string()),
              platform::FolderAccess::Allowed);
    EXPECT_EQ(platform::MayMakeOrWriteFolder(belowRoot), platform::MayMakeOrWriteFolder("/"));
    EXPECT_FALSE(fs::exists(belowRoot)) << "asking makes nothing";
}

// Group write is another user's write only when the group can hold a user
// other than the owner: the users whose primary group it is and those it lists.
TEST(FileSystem, GroupWriteCountsOnlyWhenTheGroupHoldsAnotherUser)
{
    const long owner = long(geteuid());
    const long other = owner + 1;
    enum : unsigned { Own = 4100, Shared, OthersPrimary, Empty, Unknown, UnknownMember };
    const test::ScopedGroups groups({
        {Own, {owner}},
        {Shared, {owner, other}},
        {OthersPrimary, {other}},
        {Empty, {}},
        {UnknownMember, {owner, -1}},
    });
    struct Case {
        unsigned group;
        unsigned mode;
        bool othersMayWrite;
    };
    const Case cases[] = {
        {Own, 0775, false},  {Own, 0755, false},    {Own, 0777, true},      {Own, 01777, true},
        {Own, 0664, false},  {Shared, 0775, true},  {Shared, 0755, false},  {OthersPrimary, 0775, true},
        {Empty, 0775, true}, {Unknown, 0775, true}, {Unknown, 0755, false}, {UnknownMember, 0775, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsWritableByOtherUsers(unsigned(owner), c.group, c.mode), c.othersMayWrite)
            << "group " << c.group << " mode " << std::oct << c.mode;

    // Every private judgement follows it: by path, below a folder, of an open file.
    test::TempDir dir;
    const fs::path root = dir.Path();
    for (const auto& [name, group] : {std::pair {"own", Own}, std::pair {"shared", Shared}}) {
        fs::create_directory(root / name);
        WriteText(root / name / "file", "x");
        if (chown((root / name).c_str(), uid_t(owner), gid_t(group)) != 0
            || chown((root / name / "file").c_str(), uid_t(owner), gid_t(group)) != 0)
            GTEST_SKIP() << "entries cannot be given to another group here";
        fs::permissions(root / name, fs::perms(0775));
        fs::permissions(root / name / "file", fs::perms(0664));
        const bool own = group == Own;
        const std::string file = (root / name / "file").string();
        EXPECT_EQ(platform::IsPrivateToRunner(file), own) << name;
        EXPECT_EQ(platform::IsPrivateToRunner((root / name).string()), own) << name;
        std::FILE* open = std::fopen(file.c_str(), "rb");
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(platform::IsPrivateToRunner(open), own) << name << " (open)";
        std::fclose(open);
        EXPECT_EQ(platform::CheckFolder((root / name).string(), true),
                  own ? platform::FolderRefusal::None : platform::FolderRefusal::WritableByGroup)
            << name;
        // Folders the installer only writes into never counted their group.
        EXPECT_EQ(platform::CheckFolder((root / name).string()), platform::FolderRefusal::None) << name;
    }
}

// Where the file system keeps access lists, the mode's group bits are only
// the list's mask: a named user or group, and the owning group, may write
// where its entry and the mask let it, and that is another user's write
// unless it is the owner or the owner's own group. Where it keeps none (the
// list "not supported"), the mode decides.
TEST(FileSystem, AnAccessListThatLetsAnotherUserWriteIsAnotherUsersWrite)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can give entries to a group the runner is not in";
    const long owner = long(geteuid());
    enum : unsigned { Own = 4100, Shared };
    const test::ScopedGroups groups({{Own, {owner}}, {Shared, {owner, owner + 1}}});
    const std::string me = std::to_string(owner);
    using W = platform::OtherWriters;
    struct Case {
        const char* label;
        std::string list;
        unsigned group; // the entry's own
        W writers;
        bool defaultList = false; // the folder's default list, not its own
        const char* standing = nullptr; // a folder judged as it stands, with its file "status"
    };
    const Case cases[] = {
        {"a named other user with write", "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", Own, W::AccessList},
        {"a named shared group with write", "u::rwx,g::r-x,g:4101:rwx,m::rwx,o::r-x", Own, W::AccessList},
        {"the owner named, and the owner's own group",
         "u::rwx,u:" + me + ":rwx,g::rwx,g:4100:rwx,m::rwx,o::r-x", Own, W::None},
        {"a mask that removes write", "u::rwx,u:65534:rwx,g::rwx,g:4101:rwx,m::r-x,o::r-x", Shared, W::None},
        {"the owning group under the mask", "u::rwx,u:65534:r-x,g::rwx,m::rwx,o::r-x", Shared, W::Group},
        {"a mask with write over a group without", "u::rwx,u:" + me + ":rwx,g::r-x,m::rwx,o::r-x", Shared,
         W::None},
        {"others", "u::rwx,u:65534:r-x,g::r-x,m::r-x,o::rwx", Own, W::Others},
        {"a default list only", "u::rwx,u:65534:rwx,g::rwx,m::rwx,o::r-x", Own, W::None, true},
        // The runner's process folder (0555, its files 0444) on a file system without lists.
        {"a file system without access lists", "", 0, W::None, false, "/proc/self"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path folder = dir.Path() / c.label;
        fs::path file = folder / "file";
        if (c.standing) {
            folder = fs::canonical(c.standing);
            file = folder / "status";
        } else {
            fs::create_directory(folder);
            WriteText(file, "x");
            for (const fs::path& entry : {folder, file})
                ASSERT_EQ(chown(entry.c_str(), uid_t(owner), gid_t(c.group)), 0);
            fs::permissions(folder, fs::perms(0755));
            fs::permissions(file, fs::perms(0644));
            if (!test::SetAccessList(folder, c.list.c_str(), c.defaultList)
                || (!c.defaultList && !test::SetAccessList(file, c.list.c_str())))
                GTEST_SKIP() << "the file system keeps no access lists here";
        }
        const bool mine = c.writers == W::None;
        for (const fs::path& entry : {folder, file}) {
            std::FILE* open = std::fopen(entry.c_str(), "rb");
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(platform::FindOtherWriters(fileno(open)), c.writers) << entry;
            EXPECT_EQ(platform::IsPrivateToRunner(open), mine) << entry;
            std::fclose(open);
            EXPECT_EQ(platform::IsPrivateToRunner(entry.string()), mine) << entry;
        }
        using R = platform::FolderRefusal;
        const R refusal = c.writers == W::None ? R::None
            : c.writers == W::Group            ? R::WritableByGroup
            : c.writers == W::AccessList       ? R::WritableByAccessList
                                               : R::WritableByOthers;
        EXPECT_EQ(platform::CheckFolder(folder.string(), true), refusal);
        EXPECT_EQ(platform::CheckFolder(folder.string()),
                  c.writers == W::Others ? R::WritableByOthers : R::None);
    }
}

// Where the list cannot be read (a descriptor held for its path only, with no
// /proc mounted to read it through, as in a minimal container), nothing says
// that no other user writes the entry: it is not private, whatever its mode,
// and the private folder rule refuses its folder with the system's reason. A
// file opened is judged through its own descriptor, which reads the list.
TEST(FileSystem, AnAccessListThatCannotBeReadIsAnotherUsersWrite)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can unmount /proc in a mount namespace of its own";
    test::TempDir dir;
    const fs::path folder = dir.Path() / "folder";
    const fs::path file = folder / "file";
    fs::create_directory(folder);
    WriteText(file, "x");
    fs::permissions(folder, fs::perms(0755));
    fs::permissions(file, fs::perms(0644));
    using R = platform::FolderRefusal;
    const auto said = [](bool byPath, bool opened, R privateRule, int error, R sharedRule) {
        return "file by path private " + std::to_string(byPath) + ", opened private " + std::to_string(opened)
            + ", private folder rule " + std::to_string(int(privateRule)) + " errno " + std::to_string(error)
            + ", shared folder rule " + std::to_string(int(sharedRule));
    };
    const auto seen = test::InChildWithoutProc([&] {
        std::FILE* open = std::fopen(file.c_str(), "rb");
        const bool opened = open && platform::IsPrivateToRunner(open);
        if (open)
            std::fclose(open);
        errno = 0;
        const R refusal = platform::CheckFolder(folder.string(), true);
        const int error = errno;
        return said(platform::IsPrivateToRunner(file.string()), opened, refusal, error,
                    platform::CheckFolder(folder.string()));
    });
    if (!seen)
        GTEST_SKIP() << "a mount namespace of its own is not permitted here";
    EXPECT_EQ(*seen, said(false, true, R::UnreadableAccessList, ENOENT, R::None));
    EXPECT_TRUE(platform::IsPrivateToRunner(file.string())) << "the system's /proc was touched";
}

TEST(FileSystem, AGroupTheSystemDoesNotKnowIsNoOwnersOwn)
{
    unsigned unknown = 4000000;
    while (getgrgid(gid_t(unknown)))
        ++unknown;
    EXPECT_FALSE(platform::IsOwnersOwnGroup(unknown, unsigned(geteuid())));
    EXPECT_TRUE(platform::IsWritableByOtherUsers(unsigned(geteuid()), unknown, 0775));
}
