#pragma once

#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace test {

// A machine without any font file, for one process and its children: each
// folder given that exists is covered by an empty file system, in a mount
// namespace of their own whose mounts are all made private before anything
// is mounted, so that nothing mounted there reaches another namespace
// whatever the machine's mounts (the system's folders stay as they are for
// every other process). Called in a forked child; false where it cannot be
// done: only the administrator may, where the system permits it, and not in
// a changed root whose "/" is no mount point, since the mount that holds it
// cannot be made private from inside.
inline bool HideFolders(const std::vector<std::string>& folders)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const std::string& folder : folders) {
        struct stat info;
        if (stat(folder.c_str(), &info) == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr) != 0)
            return false;
    }
    return true;
}

// Whether such a namespace can be made here, tried in a child so that this
// process keeps its own: a test that mounts anything skips where it cannot.
inline bool PrivateMountsPossible()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(HideFolders({}) ? 0 : 1);
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline constexpr const char* NoPrivateMounts
    = "no mount namespace with only private mounts can be made here (a changed root whose / is no mount point)";

// The shell command with the folder covered likewise: by default the
// system's font folder, so that it is empty; "/usr/share" leaves no font
// folder at all. unshare makes every mount of the new namespace private
// first and fails where it cannot: the command does not run where the
// folder cannot be hidden.
inline std::string WithFolderHidden(const std::string& command, const std::string& folder = "/usr/share/fonts")
{
    return "unshare --mount --propagation private sh -c 'mount -t tmpfs tmpfs " + folder
        + " && exec \"$0\" \"$@\"' " + command;
}

} // namespace test
