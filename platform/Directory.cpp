#include "platform/Directory.h"

#include "platform/FileSystem.h"
#include "platform/PathComponents.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Closes a descriptor without disturbing the errno of the step that failed.
void CloseKeepingError(int descriptor)
{
    const int code = errno;
    close(descriptor);
    errno = code;
}

// A folder that was found, not made, is judged as CheckFolder judges one:
// another user's, or one that others may write, is closed again (EACCES).
int Trusted(int descriptor, FolderRefusal& refusal)
{
    refusal = CheckOpenFolder(descriptor);
    if (refusal == FolderRefusal::None)
        return descriptor;
    close(descriptor);
    errno = EACCES;
    return -1;
}

// The next folder below at, made with mode 0755 when missing and asked for.
// The mode is set on the descriptor, so the umask plays no part.
int OpenFolderAt(int at, const std::string& name, bool create, FolderRefusal& refusal)
{
    int descriptor = openat(at, name.c_str(), FolderFlags);
    if (descriptor < 0 && errno == ENOTDIR) {
        // The system says ENOTDIR for a link as for a file: a link is told apart.
        struct stat info;
        if (fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            errno = ELOOP;
        else
            errno = ENOTDIR;
        return -1;
    }
    if (descriptor >= 0)
        return Trusted(descriptor, refusal);
    if (errno != ENOENT || !create)
        return -1;
    if (mkdirat(at, name.c_str(), 0700) != 0) {
        // Made by someone else meanwhile: found, not made.
        if (errno != EEXIST)
            return -1;
        descriptor = openat(at, name.c_str(), FolderFlags);
        return descriptor < 0 ? -1 : Trusted(descriptor, refusal);
    }
    descriptor = openat(at, name.c_str(), FolderFlags);
    if (descriptor >= 0 && fchmod(descriptor, 0755) != 0) {
        CloseKeepingError(descriptor);
        return -1;
    }
    return descriptor;
}

// With a device, a folder of another device (a mount point) is neither entered
// nor removed: the walk fails there with EXDEV.
bool DeleteTreeAt(int at, const std::string& name, const dev_t* device = nullptr)
{
    if (unlinkat(at, name.c_str(), 0) == 0)
        return true;
    if (errno != EISDIR && errno != EPERM)
        return false;
    const int folder = openat(at, name.c_str(), FolderFlags);
    if (folder < 0)
        return false;
    struct stat info;
    if (device && (fstat(folder, &info) != 0 || info.st_dev != *device)) {
        close(folder);
        errno = EXDEV;
        return false;
    }
    DIR* listing = fdopendir(folder);
    if (!listing) {
        CloseKeepingError(folder);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(listing)) {
        const std::string entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.push_back(entryName);
    }
    bool removed = true;
    for (const std::string& entryName : names)
        removed = DeleteTreeAt(dirfd(listing), entryName, device) && removed;
    const int code = errno;
    closedir(listing);
    errno = code;
    return removed && unlinkat(at, name.c_str(), AT_REMOVEDIR) == 0;
}

// The run lock's file at name below at, made when missing and locked
// without waiting; -1 (errno set) on failure.
int LockRunFile(int at, const std::string& name)
{
    const int descriptor
        = openat(at, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return -1;
    struct stat info;
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(descriptor);
        errno = EINVAL;
        return -1;
    }
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        CloseKeepingError(descriptor);
        return -1;
    }
    return descriptor;
}

bool WriteAll(int descriptor, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(descriptor, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

Directory::Directory(Directory&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }

Directory& Directory::operator=(Directory&& other) noexcept
{
    if (this != &other) {
        Close();
        descriptor_ = other.descriptor_;
        other.descriptor_ = -1;
    }
    return *this;
}

bool Directory::Open(const std::string& path)
{
    Close();
    descriptor_ = open(path.c_str(), FolderFlags);
    // A folder that may be entered but not listed is held for its path alone.
    if (descriptor_ < 0 && errno == EACCES)
        descriptor_ = open(path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return descriptor_ >= 0;
}

bool Directory::Make(const std::string& path, FoundFolderRefusal* refused)
{
    // The longest part of path that exists; what follows it is made below.
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    struct stat info;
    size_t existing = end;
    while (existing > 0 && lstat(path.substr(0, existing).c_str(), &info) != 0) {
        if (errno != ENOENT)
            return false;
        const size_t slash = path.rfind('/', existing - 1);
        existing = slash == std::string::npos ? 0 : slash;
    }
    if (existing == end)
        return Open(path.substr(0, end));
    const std::string base = existing == 0 ? (path[0] == '/' ? "/" : ".") : path.substr(0, existing);
    Directory above;
    above.descriptor_ = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (above.descriptor_ < 0)
        return false;
    // What is made there could be replaced by whoever may write the folder.
    const FolderRefusal refusal = CheckOpenFolder(above.descriptor_);
    if (refusal != FolderRefusal::None) {
        if (refused)
            *refused = {refusal, base};
        errno = EACCES;
        return false;
    }
    const size_t start = existing + (path[existing] == '/' ? 1 : 0);
    if (above.OpenBelow(path.substr(start, end - start), true, *this, refused))
        return true;
    // A folder found on the way (made by someone else meanwhile) is named by its whole path.
    if (refused && refused->reason != FolderRefusal::None)
        refused->path = (base == "/" ? "" : base) + "/" + refused->path;
    return false;
}

bool Directory::OpenBelow(const std::string& relative, bool create, Directory& folder,
                          FoundFolderRefusal* refused) const
{
    int current = dup(descriptor_);
    if (current < 0)
        return false;
    fcntl(current, F_SETFD, FD_CLOEXEC);
    for (size_t start = 0; start < relative.size();) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string name = relative.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            CloseKeepingError(current);
            errno = EINVAL;
            return false;
        }
        FolderRefusal refusal = FolderRefusal::None;
        const int next = OpenFolderAt(current, name, create, refusal);
        CloseKeepingError(current);
        if (next < 0) {
            if (refused && refusal != FolderRefusal::None)
                *refused = {refusal, relative.substr(0, end)};
            return false;
        }
        current = next;
    }
    folder.Close();
    folder.descriptor_ = current;
    return true;
}

bool Directory::OpenTrusted(const std::string& path, FolderRefusal* refusal)
{
    Close();
    if (path.empty() || path[0] != '/') {
        errno = EINVAL;
        return false;
    }
    // The folders walked, "/" first, each held for its path only (no listing
    // needed on the way): ".." goes back to the one before, as the system
    // takes ".." after a link. All are closed but the one handed out.
    std::vector<int> walked;
    struct CloseWalked {
        std::vector<int>& walked;
        ~CloseWalked()
        {
            for (const int descriptor : walked)
                CloseKeepingError(descriptor);
        }
    } closeWalked {walked};
    const int root = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return false;
    walked.push_back(root);
    const auto back = [&walked] {
        CloseKeepingError(walked.back());
        walked.pop_back();
    };
    std::vector<std::string> pending; // the components still to walk, the next one last
    PushPathComponents(pending, path);
    // As many links as the system follows before it gives up.
    for (int links = 0; !pending.empty();) {
        const std::string name = pending.back();
        pending.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            if (walked.size() > 1)
                back();
            continue;
        }
        const int entry = openat(walked.back(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (entry < 0)
            return false;
        struct stat info;
        if (fstat(entry, &info) != 0) {
            CloseKeepingError(entry);
            return false;
        }
        if (S_ISDIR(info.st_mode)) {
            walked.push_back(entry);
            continue;
        }
        if (!S_ISLNK(info.st_mode)) {
            close(entry);
            errno = ENOTDIR;
            return false;
        }
        if (info.st_uid != geteuid() && info.st_uid != 0) {
            close(entry);
            if (refusal)
                *refusal = FolderRefusal::ForeignLink;
            errno = EACCES;
            return false;
        }
        if (++links > 40) {
            close(entry);
            errno = ELOOP;
            return false;
        }
        // Read through the descriptor judged: a link swapped in since is not the one read.
        char target[PATH_MAX];
        const ssize_t size = readlinkat(entry, "", target, sizeof target);
        const int code = errno;
        close(entry);
        if (size <= 0 || size_t(size) >= sizeof target) {
            errno = size < 0 ? code : size == 0 ? ENOENT : ENAMETOOLONG;
            return false;
        }
        if (target[0] == '/')
            while (walked.size() > 1)
                back();
        PushPathComponents(pending, std::string(target, size_t(size)));
    }
    const FolderRefusal found = CheckOpenFolder(walked.back());
    if (refusal)
        *refusal = found;
    if (found != FolderRefusal::None) {
        errno = EACCES;
        return false;
    }
    // The folder reached opened for listing as well, where the runner may list it.
    descriptor_ = openat(walked.back(), ".", FolderFlags);
    if (descriptor_ < 0 && errno != EACCES)
        return false;
    if (descriptor_ < 0) {
        descriptor_ = walked.back();
        walked.pop_back();
    }
    return true;
}

void Directory::Close()
{
    if (descriptor_ >= 0)
        close(descriptor_);
    descriptor_ = -1;
}

bool Directory::IsFolderAt(const std::string& path) const
{
    struct stat named;
    struct stat held;
    return stat(path.c_str(), &named) == 0 && fstat(descriptor_, &held) == 0 && named.st_dev == held.st_dev
        && named.st_ino == held.st_ino;
}

FolderRefusal Directory::Check(bool privateFolder) const
{
    return CheckOpenFolder(descriptor_, privateFolder);
}

bool Directory::HoldsFile(const std::string& name, const std::string& path) const
{
    struct stat entry;
    struct stat named;
    return fstatat(descriptor_, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0
        && stat(path.c_str(), &named) == 0 && entry.st_dev == named.st_dev && entry.st_ino == named.st_ino;
}

bool Directory::MakeCurrent() const { return fchdir(descriptor_) == 0; }

Directory::Kind Directory::KindOf(const std::string& name) const
{
    struct stat info;
    if (fstatat(descriptor_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Missing;
    if (S_ISREG(info.st_mode))
        return Kind::File;
    if (S_ISDIR(info.st_mode))
        return Kind::Folder;
    return S_ISLNK(info.st_mode) ? Kind::Link : Kind::Other;
}

bool Directory::SyncFileSystem() const { return syncfs(descriptor_) == 0; }

bool Directory::DeleteFile(const std::string& name) const
{
    return unlinkat(descriptor_, name.c_str(), 0) == 0;
}

bool Directory::MakeFolder(const std::string& name) const
{
    return mkdirat(descriptor_, name.c_str(), 0700) == 0;
}

bool Directory::RemoveFolder(const std::string& name) const
{
    return unlinkat(descriptor_, name.c_str(), AT_REMOVEDIR) == 0;
}

bool Directory::RemoveTrustedFolder(const std::string& name, FolderRefusal* refusal) const
{
    const int folder = openat(descriptor_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    const FolderRefusal found = CheckOpenFolder(folder);
    close(folder);
    if (refusal)
        *refusal = found;
    if (found != FolderRefusal::None) {
        errno = EACCES;
        return false;
    }
    // The name is removed from the folder held and never followed: whatever
    // stands there meanwhile, nothing outside this folder goes.
    return RemoveFolder(name);
}

bool Directory::DeleteTree(const std::string& name) const { return DeleteTreeAt(descriptor_, name); }

bool Directory::Rename(const std::string& from, const std::string& to, bool replace) const
{
    if (replace)
        return renameat(descriptor_, from.c_str(), descriptor_, to.c_str()) == 0;
    if (renameat2(descriptor_, from.c_str(), descriptor_, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // Without the flag: a link fails when the new name is taken.
    if (linkat(descriptor_, from.c_str(), descriptor_, to.c_str(), 0) != 0)
        return false;
    return unlinkat(descriptor_, from.c_str(), 0) == 0;
}

int Directory::OpenRegularFile(const std::string& name) const
{
    const int descriptor = openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat info;
    const bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || fcntl(descriptor, F_SETFL, 0) != 0) {
        const int code = regular ? errno : EINVAL;
        close(descriptor);
        errno = code;
        return -1;
    }
    return descriptor;
}

bool Directory::ReadRegularFile(const std::string& name, std::string& bytes, size_t limit) const
{
    const int descriptor = OpenRegularFile(name);
    if (descriptor < 0)
        return false;
    bytes.clear();
    // The size is only a first answer: a file may grow while it is read, so the
    // reads stop one byte past the limit as well.
    struct stat info;
    if (fstat(descriptor, &info) != 0) {
        CloseKeepingError(descriptor);
        return false;
    }
    if (uintmax_t(info.st_size) > limit) {
        close(descriptor);
        errno = EFBIG;
        return false;
    }
    char chunk[65536];
    for (;;) {
        const size_t room = limit - bytes.size();
        const ssize_t n = read(descriptor, chunk, room < sizeof chunk ? room + 1 : sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            CloseKeepingError(descriptor);
            return n == 0;
        }
        bytes.append(chunk, size_t(n));
        if (bytes.size() > limit) {
            close(descriptor);
            bytes.clear();
            errno = EFBIG;
            return false;
        }
    }
}

bool Directory::IsPrivateToRunner(const std::string& name) const
{
    return platform::IsPrivateToRunnerAt(descriptor_, name);
}

bool Directory::SetFileMode(const std::string& name, unsigned mode) const
{
    const int descriptor = OpenRegularFile(name);
    if (descriptor < 0)
        return false;
    const bool set = fchmod(descriptor, mode_t(mode)) == 0;
    CloseKeepingError(descriptor);
    return set;
}

bool ReplacementFile::Create(const Directory& folder, const std::string& name)
{
    Abandon();
    folder_ = &folder;
    name_ = name;
    descriptor_ = openat(folder.Descriptor(), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (descriptor_ >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return descriptor_ >= 0;
    // A file system without unnamed files: an exclusively made name beside the target.
    static std::atomic<unsigned> counter {0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", int(getpid()), counter.fetch_add(1));
        temporary_ = name + suffix;
        descriptor_ = openat(folder.Descriptor(), temporary_.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor_ >= 0 || errno != EEXIST)
            break;
    }
    if (descriptor_ < 0)
        temporary_.clear();
    return descriptor_ >= 0;
}

bool ReplacementFile::Write(const void* data, size_t size)
{
    return WriteAll(descriptor_, static_cast<const char*>(data), size);
}

bool ReplacementFile::Commit(unsigned mode, bool durable)
{
    if (descriptor_ < 0) {
        errno = EBADF;
        return false;
    }
    if ((durable && fsync(descriptor_) != 0) || fchmod(descriptor_, mode_t(mode)) != 0)
        return false;
    const int folder = folder_->Descriptor();
    if (temporary_.empty()) {
        // The unnamed file gets an exclusive name first, then takes the target's.
        static std::atomic<unsigned> counter {0};
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
            char suffix[64];
            std::snprintf(suffix, sizeof suffix, ".%d.%u.tmp", int(getpid()), counter.fetch_add(1));
            const std::string name = name_ + suffix;
            if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temporary_ = name;
            else if (errno != EEXIST)
                return false;
        }
        if (temporary_.empty())
            return false;
    }
    if (renameat(folder, temporary_.c_str(), folder, name_.c_str()) != 0)
        return false;
    temporary_.clear();
    close(descriptor_);
    descriptor_ = -1;
    // The rename is done; a folder that cannot be flushed changes nothing for readers.
    if (durable)
        fsync(folder);
    return true;
}

void ReplacementFile::Abandon()
{
    const int code = errno;
    if (!temporary_.empty() && folder_)
        unlinkat(folder_->Descriptor(), temporary_.c_str(), 0);
    temporary_.clear();
    if (descriptor_ >= 0)
        close(descriptor_);
    descriptor_ = -1;
    errno = code;
}

bool DeleteTree(const std::string& path, bool sameDevice)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : trimmed.substr(0, slash);
    const int folder = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    struct stat info;
    if (sameDevice && fstat(folder, &info) != 0) {
        CloseKeepingError(folder);
        return false;
    }
    const bool removed = DeleteTreeAt(folder, name, sameDevice ? &info.st_dev : nullptr);
    CloseKeepingError(folder);
    return removed;
}

bool RunLock::TryLock(const std::string& path)
{
    Unlock();
    descriptor_ = LockRunFile(AT_FDCWD, path);
    return descriptor_ >= 0;
}

bool RunLock::TryLock(const Directory& folder, const std::string& name)
{
    Unlock();
    descriptor_ = LockRunFile(folder.Descriptor(), name);
    return descriptor_ >= 0;
}

void RunLock::Unlock()
{
    if (descriptor_ >= 0)
        close(descriptor_);
    descriptor_ = -1;
}

} // namespace platform
