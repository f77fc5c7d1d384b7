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
    // owner alone, in a folder that no other user can write
    // (IsWritableByOtherUsers): a folder of this user that others could write
    // loses group and other write access, any other folder must be root's and
    // closed to others already (EACCES otherwise).
    bool Lock(const std::string& path, bool exclusive, bool create, int timeout);
    void Unlock();

private:
    int descriptor_ = -1;
};

} // namespace platform
