#include "platform/FileLock.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Nobody but the owner (this user or root) may replace the lock file, or
// anyone could take the lock away from the store. A folder that another user
// may write is refused as it is: its mode and access list are its owner's to
// change.
bool SecureFolder(int folder)
{
    struct stat info;
    if (fstat(folder, &info) != 0)
        return false;
    if ((info.st_uid != geteuid() && info.st_uid != 0) || FindOtherWriters(folder) != OtherWriters::None) {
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

// A blocking wait on a second descriptor of the same open file, in a thread
// of its own: the kernel hands the lock over when it is released (a polling
// waiter could miss every release of a busy holder), and the caller can stop
// waiting. A lock granted after the caller gave up is let go at once.
struct LockWait {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool acquired = false;
    bool abandoned = false;
};

bool WaitForLock(int descriptor, int operation, int timeout)
{
    const int waiting = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (waiting < 0)
        return false;
    auto wait = std::make_shared<LockWait>();
    try {
        std::thread([wait, waiting, operation] {
            int result;
            do
                result = flock(waiting, operation);
            while (result != 0 && errno == EINTR);
            std::lock_guard lock(wait->mutex);
            // Closing the last descriptor of an abandoned wait releases its lock.
            close(waiting);
            wait->finished = true;
            wait->acquired = result == 0 && !wait->abandoned;
            wait->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        close(waiting);
        return false;
    }
    std::unique_lock lock(wait->mutex);
    if (!wait->changed.wait_for(lock, std::chrono::milliseconds(std::max(timeout, 0)),
                                [&] { return wait->finished; }))
        wait->abandoned = true;
    if (wait->acquired)
        return true;
    errno = EWOULDBLOCK;
    return false;
}

} // namespace

bool FileLock::Lock(const std::string& path, bool exclusive, bool create, int timeout)
{
    Unlock();
    descriptor_ = OpenLockFile(path, create);
    if (descriptor_ < 0)
        return false;
    const int operation = exclusive ? LOCK_EX : LOCK_SH;
    if (flock(descriptor_, operation | LOCK_NB) == 0
        || (errno == EWOULDBLOCK && WaitForLock(descriptor_, operation, timeout)))
        return true;
    const int code = errno;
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
