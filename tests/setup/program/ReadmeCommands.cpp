#include "tests/setup/program/ReadmeCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace test {

fs::path LinkedSampleBuild(const fs::path& folder)
{
    fs::create_directory_symlink(SampleBuild, folder / "build");
    return folder / "build";
}

std::vector<std::string>
EndProcessesLeft(const std::function<bool(const fs::path& process, const std::string& commandLine)>& picked)
{
    std::vector<std::string> left;
    std::error_code error;
    // The error_code overload means an unreadable /proc gives an empty loop and an empty result
    // instead of an exception.
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename();
        // Only numeric names are processes; entries such as "self" are skipped.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line = ReadBytes(process.path() / "cmdline");
        // Arguments in cmdline are NUL-separated, so "a\0b\0" becomes "a b ", the form the
        // predicates search.
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (picked(process.path(), line)) {
            left.push_back(pid + ": " + line);
            // SIGKILL cannot be caught or ignored, so a matched process cannot outlive the test by
            // handling the signal; each one is still reported as "pid: command line".
            kill(std::stoi(pid), SIGKILL);
        }
    }
    return left;
}

std::vector<std::string> ServersLeftRunning(const fs::path& build)
{
    return EndProcessesLeft([&](const fs::path&, const std::string& line) {
        // Both parts must match, so update servers started for some other build's update folder
        // are left running.
        return Contains(line, "update-server.py") && Contains(line, (build / "update").string());
    });
}

fs::path CompiledPreload(const fs::path& source, const std::string& name, const std::string& options)
{
    const fs::path library = source.parent_path() / (name + ".so");
    // Options go before -o, and -ldl links dlsym for the RTLD_NEXT lookups the preload sources
    // make.
    const std::string command
        = "cc -shared -fPIC " + options + " -o " + Quoted(library) + " " + Quoted(source) + " -ldl";
    // A failed compile is recorded but does not stop the test, and the library path is returned
    // either way.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return library;
}

void UninstallEntry(const fs::path& store, const fs::path& main)
{
    std::string data;
    // The path plus a terminating NUL is written as hexadecimal UTF-16LE: each byte gives two hex
    // digits followed by "00". For example, 'A' (0x41) gives "4100" and the terminator gives
    // "0000", which holds only for ASCII paths.
    for (const unsigned char c : main.string() + '\0') {
        data += "0123456789abcdef"[c >> 4];
        data += "0123456789abcdef"[c & 15];
        data += "00";
    }
    WriteBytes(store,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Registry><Key Name=\"software\"><Key "
               "Name=\"microsoft\"><Key Name=\"windows\"><Key Name=\"currentversion\"><Key "
               "Name=\"uninstall\"><Key Name=\"Tarnwick Sample\"><Value Name=\"InstallLocation\" "
               "Type=\"1\" Data=\""
                   + data + "\"/></Key></Key></Key></Key></Key></Key></Registry>\n");
}

void StandInInstallation(const fs::path& sandbox, const std::string& script)
{
    fs::create_directories(sandbox / "var" / "lib" / "Tarnwick");
    const fs::path main = sandbox / "opt" / "Stand-in";
    WriteBytes(main / "setup.state", "<state time=\"2026-01-01 00:00:00\"/>\n");
    // The script begins by changing into TARNWICK_SYSTEM_ROOT, so the commands it runs act on
    // whatever root the caller gives there.
    WriteBytes(main / "setup.exe", "#!/bin/sh\ncd \"$TARNWICK_SYSTEM_ROOT\"\n" + script);
    // Without the executable bits the uninstall command could not start it.
    fs::permissions(main / "setup.exe", fs::perms(0755));
    UninstallEntry(sandbox / "var" / "lib" / "Tarnwick" / "Registry.xml", fs::canonical(main));
}

std::vector<std::string> ProcessesLeftWith(const std::string& entry)
{
    return EndProcessesLeft([&](const fs::path& process, const std::string&) {
        // Wrapping the whole environment and the entry in NULs matches only a complete NAME=value
        // entry. For example, "TMPDIR=/a" does not match "TMPDIR=/ab" or "XTMPDIR=/a".
        return Contains('\0' + ReadBytes(process / "environ"), '\0' + entry + '\0');
    });
}

fs::path SlowOpenLibrary(const fs::path& folder)
{
    // The source wraps open, open64, openat and openat64. A mode argument is read only when
    // O_CREAT is set, and the call is then forwarded to the next definition through RTLD_NEXT. The
    // pid goes to "<marker>.new" and is renamed onto the marker, so a reader never sees a partly
    // written file before the process pauses forever.
    WriteBytes(folder / "open.c", R"(#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static void opening(int folder, const char* path)
{
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    struct stat info;
    const char* slow = getenv("SLOW_OPEN_NAME");
    if (strcmp(base, slow ? slow : "slow") == 0) {
        const char* marker = getenv("SLOW_OPEN_MARKER");
        char name[4096];
        FILE* file = NULL;
        if (marker && snprintf(name, sizeof name, "%s.new", marker) < (int)sizeof name)
            file = fopen(name, "w");
        if (file) {
            fprintf(file, "%d\n", (int)getpid());
            fclose(file);
            rename(name, marker);
        }
        for (;;)
            pause();
    }
    if (strcmp(base, "swapped") == 0 && fstatat(folder, path, &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(info.st_mode)) {
        unlinkat(folder, path, 0);
        mkfifoat(folder, path, 0644);
    }
}
#define OPEN(...)                                                                                   \
    va_list more;                                                                                   \
    va_start(more, flags);                                                                          \
    const mode_t mode = (flags & O_CREAT) ? va_arg(more, mode_t) : 0;                               \
    va_end(more);                                                                                   \
    opening(__VA_ARGS__);
int open(const char* path, int flags, ...)
{
    OPEN(AT_FDCWD, path)
    return ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open"))(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    OPEN(AT_FDCWD, path)
    return ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64"))(path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...)
{
    OPEN(folder, path)
    return ((int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat"))(folder, path, flags, mode);
}
int openat64(int folder, const char* path, int flags, ...)
{
    OPEN(folder, path)
    return ((int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat64"))(folder, path, flags, mode);
}
)");
    return CompiledPreload(folder / "open.c", "open");
}

fs::path UnreadableAccessListLibrary(const fs::path& folder)
{
    // Only reads of system.posix_acl_access are refused, with -1 and EIO. A /proc/self/fd path is
    // resolved with readlink first, so the base name compared is the opened file's name.
    WriteBytes(folder / "acl.c", R"(#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>
static int unreadable(const char* path, const char* attribute)
{
    const char* name = getenv("UNREADABLE_LIST_NAME");
    char target[PATH_MAX];
    if (!name || strcmp(attribute, "system.posix_acl_access") != 0)
        return 0;
    if (strncmp(path, "/proc/self/fd/", 14) == 0) {
        const ssize_t length = readlink(path, target, sizeof target - 1);
        if (length < 0)
            return 0;
        target[length] = 0;
        path = target;
    }
    const char* base = strrchr(path, '/');
    if (strcmp(base ? base + 1 : path, name) != 0)
        return 0;
    errno = EIO;
    return 1;
}
#define READ(call)                                                                                  \
    ssize_t call(const char* path, const char* attribute, void* value, size_t size)                \
    {                                                                                               \
        if (unreadable(path, attribute))                                                            \
            return -1;                                                                              \
        return ((ssize_t(*)(const char*, const char*, void*, size_t))dlsym(RTLD_NEXT, #call))(      \
            path, attribute, value, size);                                                          \
    }
READ(getxattr)
READ(lgetxattr)
)");
    return CompiledPreload(folder / "acl.c", "acl");
}

std::string RunAsTheOwner(const fs::path& written)
{
    return "Run the command as the user who owns " + written.string()
        + ", or give a sandbox root of your own (the main command makes one).\n";
}

std::string TakeAway(const std::string& what)
{
    return "Take away " + what + ", or give a sandbox root of your own (the main command makes one).\n";
}

void GiveAway(const fs::path& entry)
{
    // lchown changes a symlink itself rather than its target; an ASSERT failure returns from this
    // function at once.
    ASSERT_EQ(lchown(entry.c_str(), 65534, 65534), 0);
    // symlink_status keeps a link to a directory from being descended into.
    if (!fs::is_directory(fs::symlink_status(entry)))
        return;
    // The recursive iterator does not follow directory symlinks by default, so only entries really
    // below the folder change owner.
    for (const fs::directory_entry& below : fs::recursive_directory_iterator(entry))
        ASSERT_EQ(lchown(below.path().c_str(), 65534, 65534), 0);
}

} // namespace test
