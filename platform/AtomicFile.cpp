#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// fsync of a path opened read-only: Linux flushes the file's data whichever
// descriptor asks.
bool SyncPath(const std::string& path, int flags)
{
    const int fd = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    const int error = errno;
    close(fd);
    errno = error;
    return synced;
}

} // namespace

std::string CreateTemporaryFileBeside(const std::string& target)
{
    static std::atomic<unsigned> counter {0};
    struct stat existing;
    const bool hasTarget = stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", int(getpid()), counter.fetch_add(1));
        const std::string name = target + suffix;
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::string();
        }
        // Set on the descriptor, so the umask plays no part. The old file
        // lends its mode only as far as the new one stays the writer's: no
        // group or other write, no set-id or sticky bit.
        fchmod(fd, hasTarget ? existing.st_mode & 0755 : 0644);
        close(fd);
        return name;
    }
    errno = EEXIST;
    return std::string();
}

bool ReplaceFileAtomically(const std::string& temporary, const std::string& target)
{
    if (!SyncPath(temporary, 0))
        return false;
    if (rename(temporary.c_str(), target.c_str()) != 0)
        return false;
    // The rename is done; a folder that cannot be flushed changes nothing for readers.
    SyncPath(FolderOf(target), O_DIRECTORY);
    return true;
}

void RemoveTemporaryFile(const std::string& temporary)
{
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
}

void RemoveStaleTemporaryFiles(const std::string& target)
{
    const std::string folder = FolderOf(target);
    const std::string prefix = target.substr(target.rfind('/') + 1) + ".";
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    const int error = errno;
    while (const dirent* entry = readdir(listing)) {
        // Named "<target>.<pid>.<n>.tmp" by CreateTemporaryFileBeside.
        const std::string name = entry->d_name;
        int pid = 0;
        unsigned number = 0;
        int end = 0;
        if (name.compare(0, prefix.size(), prefix) != 0
            || std::sscanf(name.c_str() + prefix.size(), "%d.%u.tmp%n", &pid, &number, &end) != 2
            || prefix.size() + size_t(end) != name.size() || pid <= 0 || pid == getpid())
            continue;
        if (kill(pid, 0) != 0 && errno == ESRCH)
            unlinkat(dirfd(listing), name.c_str(), 0);
    }
    closedir(listing);
    errno = error;
}

} // namespace platform
