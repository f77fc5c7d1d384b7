#pragma once

#include <string>

namespace platform {

// An advisory lock on a file, held until Unlock or destruction. Shared locks
// exclude only an exclusive one.
class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Unlock(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Opens the lock file (never through a link) and waits at most timeout
    // milliseconds for the lock; a wait that ends without it fails with errno
    // EWOULDBLOCK. With create the file is made readable and writable by its
    // owner alone, in a folder of this user or root that no other user can
    // write (FindOtherWriters: others, a group that is not the owner's own, or
    // its access list); any other folder is refused (EACCES) and left as it is.
    bool Lock(const std::string& path, bool exclusive, bool create, int timeout);
    void Unlock();

private:
    int descriptor_ = -1;
};

} // namespace platform
