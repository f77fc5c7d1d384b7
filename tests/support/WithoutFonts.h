#pragma once

#include <cerrno>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

namespace test {

// Whether a mount of this namespace passes new mounts on to another one.
inline bool AnyMountShared()
{
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line))
        if (line.find(" shared:") != std::string::npos)
            return true;
    return !mounts.eof();
}

// A machine without any font file, for one process and its children: each
// folder given that exists is covered by an empty file system, in a mount
// namespace of their own whose mounts reach no other namespace (the
// system's folders stay as they are for every other process). Called in a
// forked child; false where it cannot be done: only the administrator may,
// where the system permits it.
inline bool HideFolders(const std::vector<std::string>& folders)
{
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // In a changed root, "/" is no mount point: there it is enough that no
    // mount is shared with another namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 && (errno != EINVAL || AnyMountShared()))
        return false;
    for (const std::string& folder : folders) {
        struct stat info;
        if (stat(folder.c_str(), &info) == 0 && mount("tmpfs", folder.c_str(), "tmpfs", 0, nullptr) != 0)
            return false;
    }
    return true;
}

// The shell command with the folder covered likewise: by default the
// system's font folder, so that it is empty; "/usr/share" leaves no font
// folder at all. The command does not run where the folder cannot be hidden.
inline std::string WithFolderHidden(const std::string& command, const std::string& folder = "/usr/share/fonts")
{
    return "unshare --mount --propagation unchanged sh -c '{ mount --make-rprivate / 2>/dev/null || "
           "! grep -q \" shared:\" /proc/self/mountinfo; } && mount -t tmpfs tmpfs "
        + folder + " && exec \"$0\" \"$@\"' " + command;
}

} // namespace test
