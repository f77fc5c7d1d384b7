#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Nobody but the owner (this user or root) may replace the lock file, or
// anyone could take the lock away from the store.
bool SecureFolder(int folder)
{
    struct stat info;
    if (fstat(folder, &info) != 0)
        return false;
    const bool mine = info.st_uid == geteuid();
    if (mine && (info.st_mode & 022) != 0 && fchmod(folder, info.st_mode & 07755) != 0)
        return false;
    if (!mine && (info.st_uid != 0 || (info.st_mode & 022) != 0)) {
        errno = EACCES;
        return false;
    }
    return true;
}

// The file is opened relative to its folder, so the folder checked is the folder used.
int OpenLockFile(const std::string& path, bool create)
{
    const size_t slash = path.rfind('/');
    const std::string folderPath
        = slash == std::string::npos ? "." : path.substr(0, std::max<size_t>(slash, 1));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return -1;
    int descriptor = -1;
    if (!create || SecureFolder(folder)) {
        descriptor = openat(folder, name.c_str(),
                            (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat info;
        // A lock file of an older version may still be readable by others.
        if (descriptor >= 0 && create && fstat(descriptor, &info) == 0 && info.st_uid == geteuid()
            && (info.st_mode & 077) != 0)
            fchmod(descriptor, 0600);
    }
    const int error = errno;
    close(folder);
    errno = error;
    return descriptor;
}

} // namespace

bool FileLock::Lock(const std::string& path, bool exclusive, bool create, int timeout)
{
    Unlock();
    descriptor_ = OpenLockFile(path, create);
    if (descriptor_ < 0)
        return false;
    // Polled, so the wait has an end; the pause grows to 10 ms.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout, 0));
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (flock(descriptor_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
            return true;
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(10));
    }
    const int code = errno == EINTR ? EWOULDBLOCK : errno;
    Unlock();
    errno = code;
    return false;
}

void FileLock::Unlock()
{
    if (descriptor_ >= 0)
        close(descriptor_);
    descriptor_ = -1;
}

} // namespace platform
