// What the README's update and uninstall commands list and compare below the
// sandbox root (scripts/list-sandbox.py), and how the listing reads it.
#include "tests/setup/program/ReadmeCommands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

// What the README's uninstall and update commands list as changed: a link by
// the text it points to, never through it (a link to a folder, one to a file
// that changes, one that points nowhere, which not even root reads through),
// and every name as one entry (a newline, a quote and a backslash in the
// shell's quoting, so that no name reads as another; in a UTF-8 locale too a
// bidirectional control as its bytes, so that no line shows reversed).
TEST_F(SetupProgram, TheReadmeCommandsCompareLinksByTheirTargetsAndListEachNameOnce)
{
    const fs::path build = LinkedSampleBuild(dir);
    WriteBytes(root / "desk" / "notes", "before\n");
    fs::create_directories(root / "home");
    fs::create_directory_symlink("../desk", root / "home" / "a-folder-link");
    fs::create_symlink("../desk/notes", root / "home" / "b-file-link");
    fs::create_symlink("../nowhere", root / "home" / "c-link-to-nothing");
    StandInInstallation(
        root,
        "ln -sfn ../elsewhere home/a-folder-link\necho after >desk/notes\n"
        "rm home/c-link-to-nothing\nprintf x >'home/d-a\nname'\n"
        "printf x >\"home/e-it's\"\nprintf x >'home/f-back\\slash'\nprintf x >'home/g-say \"hi\"'\n"
        "printf x >'home/h-\u202etxt.exe'\nprintf x >'home/i-\u2067isolated'\n");
    fs::create_directories(dir / "tmp");
    const Outcome run = Spawn("env LC_ALL=C.UTF-8 TMPDIR=" + Quoted(dir / "tmp") + " "
                                  + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                              root, dir / "unused");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(
        Contains(run.output,
                 "Changed below the sandbox root:\n  changed desk/notes\n"
                 "  changed home/a-folder-link\n  removed home/c-link-to-nothing\n"
                 "  added   $'home/d-a\\nname'\n  added   home/e-it\\'s\n  added   home/f-back\\\\slash\n"
                 "  added   home/g-say\\ \\\"hi\\\"\n  added   $'home/h-\\342\\200\\256txt.exe'\n"
                 "  added   $'home/i-\\342\\201\\247isolated'\nInstalled build time: 2026-01-01 00:00:00\n"))
        << run.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
}

// What the README's uninstall and update commands compare besides files and
// links, and how they read files: a FIFO by its kind (one that became a file,
// a file that became one, a new one; never opened, which would wait for a
// writer), a file of a terabyte that takes no room by its size and time (not
// read for minutes), and a file swapped for a FIFO as it is opened, which
// the listing opens without waiting. The command ends in its time-out.
TEST_F(SetupProgram, TheReadmeCommandsCompareFifosByTheirKindAndReadNoHugeFile)
{
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path library = SlowOpenLibrary(dir);
    fs::create_directories(root / "home");
    for (const char* fifo : {"pipe", "pipe-to-file"})
        ASSERT_EQ(mkfifo((root / "home" / fifo).c_str(), 0644), 0);
    WriteBytes(root / "home" / "file-to-pipe", "a file\n");
    WriteBytes(root / "home" / "swapped", "a file, until it is opened\n");
    for (const char* huge : {"huge", "huge-written"}) {
        WriteBytes(root / "home" / huge, "");
        fs::resize_file(root / "home" / huge, std::uintmax_t(1) << 40);
    }
    StandInInstallation(root,
                        "rm home/pipe-to-file && echo a file >home/pipe-to-file\n"
                        "rm home/file-to-pipe && mkfifo home/file-to-pipe\nmkfifo home/new-pipe\n"
                        "printf x | dd of=home/huge-written bs=1 seek=1073741824 conv=notrunc status=none\n");
    fs::create_directories(dir / "tmp");
    const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " LD_PRELOAD=" + Quoted(library) + " "
                                  + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                              root, dir / "unused");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(
        Contains(run.output,
                 "Changed below the sandbox root:\n  changed home/file-to-pipe\n  changed home/huge-written\n"
                 "  added   home/new-pipe\n  changed home/pipe-to-file\nInstalled build time: "))
        << run.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(ProcessesLeftWith("TMPDIR=" + (dir / "tmp").string()), std::vector<std::string>());
}

// A library preloaded into the listing of the sandbox, for entries that
// change kind between two of its looks, each once: once looked at, a folder
// named "folder-to-link" becomes a link to the folder that OUTSIDE names, one
// named "folder-to-file-link" a link to the file "file" in it; as it is
// opened, a file named "file-to-link" becomes a link to that file; as its
// text is read, a link named "link-to-folder" becomes a folder.
fs::path SwappingLibrary(const fs::path& folder)
{
    WriteBytes(folder / "swap.c", R"(#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#define NEXT(name, ...) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))(__VA_ARGS__)
// The entry's kind as it is, without the hooks; 0 when it is missing.
static mode_t kind(int folder, const char* path)
{
    struct stat64 info;
    return NEXT(fstatat64, folder, path, &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_mode & S_IFMT : 0;
}
static int named(const char* path, const char* name)
{
    const char* base = strrchr(path, '/');
    return strcmp(base ? base + 1 : path, name) == 0;
}
static void linked(int folder, const char* path, int removal, const char* below)
{
    char target[4096];
    snprintf(target, sizeof target, "%s%s", getenv("OUTSIDE"), below);
    unlinkat(folder, path, removal);
    symlinkat(target, folder, path);
}
static void looked(int folder, const char* path)
{
    if (named(path, "folder-to-link") && kind(folder, path) == S_IFDIR)
        linked(folder, path, AT_REMOVEDIR, "");
    if (named(path, "folder-to-file-link") && kind(folder, path) == S_IFDIR)
        linked(folder, path, AT_REMOVEDIR, "/file");
}
static void opening(int folder, const char* path)
{
    if (named(path, "file-to-link") && kind(folder, path) == S_IFREG)
        linked(folder, path, 0, "/file");
}
static void reading(int folder, const char* path)
{
    if (named(path, "link-to-folder") && kind(folder, path) == S_IFLNK) {
        unlinkat(folder, path, 0);
        mkdirat(folder, path, 0755);
    }
}
#define LOOK(name, folder, path, ...)                                                               \
    const int result = NEXT(name, __VA_ARGS__);                                                     \
    looked(folder, path);                                                                           \
    return result;
int lstat(const char* path, struct stat* info) { LOOK(lstat, AT_FDCWD, path, path, info) }
int lstat64(const char* path, struct stat64* info) { LOOK(lstat64, AT_FDCWD, path, path, info) }
int fstatat(int folder, const char* path, struct stat* info, int flags)
{
    LOOK(fstatat, folder, path, folder, path, info, flags)
}
int fstatat64(int folder, const char* path, struct stat64* info, int flags)
{
    LOOK(fstatat64, folder, path, folder, path, info, flags)
}
ssize_t readlink(const char* path, char* text, size_t size)
{
    reading(AT_FDCWD, path);
    return NEXT(readlink, path, text, size);
}
ssize_t readlinkat(int folder, const char* path, char* text, size_t size)
{
    reading(folder, path);
    return NEXT(readlinkat, folder, path, text, size);
}
#define OPEN(name, folder, path, ...)                                                               \
    va_list more;                                                                                   \
    va_start(more, flags);                                                                          \
    const mode_t mode = (flags & O_CREAT) ? va_arg(more, mode_t) : 0;                               \
    va_end(more);                                                                                   \
    opening(folder, path);                                                                          \
    return NEXT(name, __VA_ARGS__, flags, mode);
int open(const char* path, int flags, ...) { OPEN(open, AT_FDCWD, path, path) }
int open64(const char* path, int flags, ...) { OPEN(open64, AT_FDCWD, path, path) }
int openat(int folder, const char* path, int flags, ...) { OPEN(openat, folder, path, folder, path) }
int openat64(int folder, const char* path, int flags, ...) { OPEN(openat64, folder, path, folder, path) }
)");
    return CompiledPreload(folder / "swap.c", "swap");
}

// A file "deep" below folders nested too deep for a path to name them
// (beyond PATH_MAX), made step by step from the folder given; `rm -rf`
// removes it, std::filesystem cannot.
void MakeDeepFile(const fs::path& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string name(250, 'd');
    for (int i = 0; i < 17; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    close(openat(fd, "deep", O_WRONLY | O_CREAT, 0644));
    close(fd);
}

// The names that the inotify instance saw opened since the last call, "."
// for the watched folder itself.
std::vector<std::string> OpenedSince(int watch)
{
    std::vector<std::string> opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opened.push_back(event->len ? event->name : ".");
            at += sizeof(inotify_event) + event->len;
        }
    return opened;
}

// The listing that the README's update and uninstall commands compare,
// made while entries change kind under it (each as the listing looks at it):
// nothing outside the sandbox root is opened or named, a file that became a
// link is listed as that link, an entry that changed kind between two looks
// is named as not read, and the listing goes on to its end. A file deeper
// than a path can name is listed too.
TEST_F(SetupProgram, TheReadmeCommandsListingStaysBelowTheRootAndGoesOnPastAnEntry)
{
    const fs::path library = SwappingLibrary(dir);
    const fs::path outside = dir / "outside";
    WriteBytes(outside / "file", "outside\n");
    // Executable, so that a test of whether a folder may be entered passes on it too.
    fs::permissions(outside / "file", fs::perms(0755));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, outside.c_str(), IN_OPEN), 0);
    const fs::path home = root / "home";
    const std::string empty = "file e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    std::string deep = "home/";
    for (int i = 0; i < 17; ++i)
        deep += std::string(250, 'd') + "/";
    deep += "deep";
    struct Case {
        std::string label;
        std::function<void()> made; // in "home", beside the empty file "plain"
        std::map<std::string, std::string> listed;
        std::string notRead; // the entry named as not read, if any
    };
    const Case cases[] = {
        {"a file swapped for a link to a file outside as it is opened",
         [&] { WriteBytes(home / "file-to-link", "inside\n"); },
         {{"home/file-to-link", "link to " + (outside / "file").string()}, {"home/plain", empty}},
         ""},
        {"a folder swapped for a link to a folder outside once looked at",
         [&] { fs::create_directory(home / "folder-to-link"); },
         {{"home/plain", empty}},
         "home/folder-to-link"},
        {"a folder swapped for a link to a file outside once looked at",
         [&] { fs::create_directory(home / "folder-to-file-link"); },
         {{"home/plain", empty}},
         "home/folder-to-file-link"},
        {"a link that is a folder when its text is read",
         [&] { fs::create_symlink("plain", home / "link-to-folder"); },
         {{"home/plain", empty}},
         "home/link-to-folder"},
        {"a file deeper than a path can name",
         [&] { MakeDeepFile(home); },
         {{deep, empty}, {"home/plain", empty}},
         ""},
    };
    const std::string removeHome = "rm -rf " + Quoted(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(std::system(removeHome.c_str()), 0);
        WriteBytes(home / "plain", "");
        c.made();
        const Outcome run = Spawn(
            "sh -c "
                + Quoted("exec env LD_PRELOAD=" + Quoted(library) + " OUTSIDE=" + Quoted(outside)
                         + " python3 " + Quoted(Repository / "scripts" / "list-sandbox.py") + " "
                         + Quoted(root) + " " + Quoted(dir / "not-read") + " >" + Quoted(dir / "listed")),
            root, dir / "unused");
        EXPECT_EQ(run.code, 0) << run.output;
        std::map<std::string, std::string> listed;
        std::istringstream output(ReadBytes(dir / "listed"));
        for (std::string name, text; std::getline(output, name, '\0') && std::getline(output, text, '\0');)
            listed[name] = text;
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(ReadBytes(dir / "not-read"), c.notRead.empty() ? "" : c.notRead + '\0');
        EXPECT_EQ(OpenedSince(watch), std::vector<std::string>()) << "opened outside the sandbox root";
    }
    close(watch);
    EXPECT_EQ(std::system(removeHome.c_str()), 0);
}

} // namespace
