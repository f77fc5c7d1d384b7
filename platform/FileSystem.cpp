#include "platform/FileSystem.h"

#include "platform/PathComponents.h"
#include "platform/UserGroups.h"

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/acl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace platform {

static_assert(MaxNameBytes == NAME_MAX);
static_assert(MaxPathBytes + 1 == PATH_MAX);

namespace {

bool StatFollow(const std::string& path, struct stat& info) { return stat(path.c_str(), &info) == 0; }
bool StatLink(const std::string& path, struct stat& info) { return lstat(path.c_str(), &info) == 0; }

} // namespace

bool EntryExists(const std::string& path)
{
    struct stat info;
    return StatLink(path, info);
}

bool IsDirectory(const std::string& path)
{
    struct stat info;
    if (!StatFollow(path, info))
        return false;
    if (S_ISDIR(info.st_mode))
        return true;
    errno = ENOTDIR;
    return false;
}

bool IsDirectoryNoFollow(const std::string& path)
{
    struct stat info;
    return StatLink(path, info) && S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat info;
    return StatLink(path, info) && S_ISLNK(info.st_mode);
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info;
    return StatFollow(path, info) && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool IsSameFile(const std::string& a, const std::string& b)
{
    struct stat first;
    struct stat second;
    return StatFollow(a, first) && StatFollow(b, second) && first.st_dev == second.st_dev
        && first.st_ino == second.st_ino;
}

bool ResolvePath(const std::string& path, std::string& resolved)
{
    char* text = realpath(path.c_str(), nullptr);
    if (!text)
        return false;
    resolved = text;
    std::free(text);
    return true;
}

bool ResolveReachedPath(const std::string& path, std::string& resolved)
{
    std::vector<std::string> names;
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string reached = "/";
    size_t known = names.size();
    for (; known > 0; --known) {
        std::string leading;
        for (size_t i = 0; i < known; ++i)
            leading += "/" + names[i];
        if (ResolvePath(leading, reached))
            break;
        // A part that exists but cannot be named; a missing part below a long
        // real path fails alike, and the walk goes on above it.
        if (errno == ENAMETOOLONG && EntryExists(leading)) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    bool goesBack = false;
    for (size_t i = known; i < names.size(); ++i) {
        if (names[i] == "..") {
            goesBack = true;
            reached.erase(std::max<size_t>(reached.rfind('/'), 1));
        } else if (names[i] != ".") {
            reached += (reached == "/" ? "" : "/") + names[i];
        }
    }
    resolved = std::move(reached);
    if (goesBack)
        errno = ENOENT;
    return !goesBack;
}

bool SetCurrentDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool CreateDirectory(const std::string& path, unsigned mode)
{
    if (mkdir(path.c_str(), 0700) != 0)
        return false;
    // The mode is set on the new folder itself, so the umask plays no part.
    const int descriptor = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool set = fchmod(descriptor, mode) == 0;
    const int code = errno;
    close(descriptor);
    errno = code;
    return set;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool RemoveDirectory(const std::string& path) { return rmdir(path.c_str()) == 0; }

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    return RenameNoReplaceByLink(from, to);
}

bool RenameNoReplaceByLink(const std::string& from, const std::string& to)
{
    struct stat info;
    if (!StatLink(from, info))
        return false;
    // A link fails when the new name is taken, which a plain rename would replace.
    if (!S_ISDIR(info.st_mode)) {
        if (link(from.c_str(), to.c_str()) == 0)
            return unlink(from.c_str()) == 0;
        if (errno != EPERM && errno != ENOTSUP)
            return false;
    }
    if (StatLink(to, info)) {
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

bool CopySymbolicLink(const std::string& from, const std::string& to)
{
    std::vector<char> target(256);
    for (;;) {
        const ssize_t n = readlink(from.c_str(), target.data(), target.size());
        if (n < 0)
            return false;
        if (size_t(n) < target.size()) {
            target[size_t(n)] = '\0';
            break;
        }
        target.resize(target.size() * 2);
    }
    struct stat info;
    if (StatLink(to, info) && !S_ISDIR(info.st_mode) && unlink(to.c_str()) != 0)
        return false;
    return symlink(target.data(), to.c_str()) == 0;
}

namespace {

// Opens without blocking on a FIFO or a device; anything but a regular file
// is refused (EINVAL). Truncated when asked.
std::FILE* OpenRegular(const std::string& path, int flags, bool truncate, const char* mode)
{
    const int descriptor = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return nullptr;
    struct stat info;
    const bool regular = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular || (truncate && ftruncate(descriptor, 0) != 0)
        || fcntl(descriptor, F_SETFL, flags & O_APPEND) != 0) {
        const int code = regular ? errno : EINVAL;
        close(descriptor);
        errno = code;
        return nullptr;
    }
    std::FILE* file = fdopen(descriptor, mode);
    if (!file) {
        const int code = errno;
        close(descriptor);
        errno = code;
    }
    return file;
}

// The same without following a link at the path (ELOOP then).
std::FILE* OpenRegularNoFollow(const std::string& path, int flags, bool truncate, const char* mode)
{
    return OpenRegular(path, flags | O_NOFOLLOW, truncate, mode);
}

} // namespace

std::FILE* CreateFileNoFollow(const std::string& path)
{
    return OpenRegularNoFollow(path, O_RDWR | O_CREAT, true, "w+b");
}

std::FILE* OpenFileNoFollow(const std::string& path)
{
    return OpenRegularNoFollow(path, O_RDONLY, false, "rb");
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode))
        errno = EINVAL;
    return S_ISREG(info.st_mode);
}

namespace {

// No font or data file of the framework comes near this size: a file that
// reports more is refused before anything is mapped, reserved or read.
constexpr size_t MaxFileBytesSize = size_t(512) << 20;

// The descriptor's file read into one buffer where its file system cannot
// map it; the size it reports is only a first guess (a virtual file may hold
// less). Null (errno set) where it cannot be had, also when memory runs out.
unsigned char* ReadWhole(int descriptor, size_t guess, size_t& size)
{
    size_t capacity = guess;
    auto* bytes = static_cast<unsigned char*>(std::malloc(capacity));
    const auto fail = [&](int code) {
        std::free(bytes);
        errno = code;
        return nullptr;
    };
    if (!bytes)
        return fail(ENOMEM);
    size_t filled = 0;
    for (;;) {
        unsigned char* into = bytes + filled;
        size_t room = capacity - filled;
        unsigned char probe;
        if (room == 0) {
            // Full at the size reported: more room only if it grew meanwhile.
            into = &probe;
            room = 1;
        }
        const ssize_t got = read(descriptor, into, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail(errno);
        if (got == 0)
            break;
        if (into == &probe) {
            if (capacity == MaxFileBytesSize)
                return fail(EFBIG);
            capacity = std::min(capacity * 2, MaxFileBytesSize);
            auto* grown = static_cast<unsigned char*>(std::realloc(bytes, capacity));
            if (!grown)
                return fail(ENOMEM);
            bytes = grown;
            bytes[filled] = probe;
        }
        filled += size_t(got);
    }
    if (filled == 0)
        return fail(EINVAL);
    size = filled;
    return bytes;
}

} // namespace

RegularFileBytes::RegularFileBytes(const std::string& path)
{
    // Judged before the open as well: opening a FIFO or a device can act on it.
    if (!IsRegularFile(path))
        return;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat info;
    if (fstat(descriptor, &info) != 0) {
        // errno says why
    } else if (!S_ISREG(info.st_mode) || info.st_size <= 0) {
        errno = EINVAL;
    } else if (uint64_t(info.st_size) > MaxFileBytesSize) {
        errno = EFBIG;
    } else if (void* view = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0);
               view != MAP_FAILED) {
        data_ = static_cast<const unsigned char*>(view);
        size_ = size_t(info.st_size);
        mapped_ = true;
    } else if (errno == ENODEV) {
        // Only a file system that cannot map is read; a mapping refused for
        // want of memory would fare no better read.
        data_ = ReadWhole(descriptor, size_t(info.st_size), size_);
    }
    const int code = errno;
    close(descriptor);
    errno = code;
}

RegularFileBytes::~RegularFileBytes()
{
    if (mapped_)
        munmap(const_cast<unsigned char*>(data_), size_);
    else
        std::free(const_cast<unsigned char*>(data_));
}

std::FILE* CreateAppendFileNoFollow(const std::string& path)
{
    return OpenRegularNoFollow(path, O_WRONLY | O_CREAT | O_APPEND, true, "ab");
}

std::FILE* OpenFileForWritingNoFollow(const std::string& path)
{
    return OpenRegularNoFollow(path, O_RDWR, false, "r+b");
}

bool IsWritableByOtherUsers(unsigned owner, unsigned group, unsigned mode)
{
    return (mode & S_IWOTH) != 0 || ((mode & S_IWGRP) != 0 && !IsOwnersOwnGroup(group, owner));
}

namespace {

struct AccessListDeleter {
    void operator()(void* list) const { acl_free(list); }
};
using AccessList = std::unique_ptr<std::remove_pointer_t<acl_t>, AccessListDeleter>;

// The entry's access list, also through a descriptor opened for its path
// only, which the system reads no attribute of; null (errno set) when none
// can be read.
AccessList ReadAccessList(int descriptor)
{
    AccessList list(acl_get_fd(descriptor));
    if (!list && errno == EBADF)
        list.reset(acl_get_file(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), ACL_TYPE_ACCESS));
    return list;
}

bool GrantsWrite(acl_entry_t entry)
{
    acl_permset_t permissions;
    return acl_get_permset(entry, &permissions) == 0 && acl_get_perm(permissions, ACL_WRITE) == 1;
}

// The user or group id that a named entry stands for.
template <typename Id>
std::optional<unsigned> Qualifier(acl_entry_t entry)
{
    void* qualifier = acl_get_qualifier(entry);
    if (!qualifier)
        return std::nullopt;
    const unsigned id = unsigned(*static_cast<Id*>(qualifier));
    acl_free(qualifier);
    return id;
}

// The mode's group bits are the list's mask: the named entries and the owning
// group write only where the mask lets them.
OtherWriters OtherWritersByAccessList(acl_t list, unsigned owner, unsigned group)
{
    std::vector<std::pair<acl_tag_t, acl_entry_t>> writing;
    bool maskWrites = true;
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        if (acl_get_tag_type(entry, &tag) != 0)
            return OtherWriters::AccessList;
        if (tag == ACL_MASK)
            maskWrites = GrantsWrite(entry);
        else if (GrantsWrite(entry))
            writing.emplace_back(tag, entry);
    }
    if (!maskWrites)
        return OtherWriters::None;
    bool groupWrites = false;
    for (const auto& [tag, writer] : writing) {
        if (tag == ACL_USER) {
            const std::optional<unsigned> user = Qualifier<uid_t>(writer);
            if (!user || *user != owner)
                return OtherWriters::AccessList;
        } else if (tag == ACL_GROUP) {
            const std::optional<unsigned> named = Qualifier<gid_t>(writer);
            if (!named || !IsOwnersOwnGroup(*named, owner))
                return OtherWriters::AccessList;
        } else if (tag == ACL_GROUP_OBJ) {
            groupWrites = !IsOwnersOwnGroup(group, owner);
        }
    }
    return groupWrites ? OtherWriters::Group : OtherWriters::None;
}

OtherWriters FindOtherWriters(int descriptor, const struct stat& info)
{
    // Others' bits are the same in the mode and the list (a link's grant everything).
    if ((info.st_mode & S_IWOTH) != 0)
        return OtherWriters::Others;
    if (const AccessList list = ReadAccessList(descriptor))
        return OtherWritersByAccessList(list.get(), info.st_uid, info.st_gid);
    // Only a file system without access lists leaves the mode to tell all.
    if (errno != ENOTSUP)
        return OtherWriters::UnreadableList;
    return IsWritableByOtherUsers(info.st_uid, info.st_gid, info.st_mode) ? OtherWriters::Group
                                                                          : OtherWriters::None;
}

bool IsPrivate(int descriptor, const struct stat& info)
{
    return !S_ISLNK(info.st_mode) && (info.st_uid == geteuid() || info.st_uid == 0)
        && FindOtherWriters(descriptor, info) == OtherWriters::None;
}

} // namespace

OtherWriters FindOtherWriters(int descriptor)
{
    struct stat info;
    return fstat(descriptor, &info) == 0 ? FindOtherWriters(descriptor, info) : OtherWriters::Others;
}

bool GroupOf(const std::string& path, unsigned& id, std::string& name)
{
    struct stat info;
    if (!StatFollow(path, info))
        return false;
    id = unsigned(info.st_gid);
    name = GroupName(id);
    return true;
}

bool IsPrivateToRunner(const std::string& path) { return IsPrivateToRunnerAt(AT_FDCWD, path); }

bool IsPrivateToRunnerAt(int folder, const std::string& name)
{
    const int entry = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (entry < 0)
        return false;
    struct stat info;
    const bool judged = fstat(entry, &info) == 0 && IsPrivate(entry, info);
    close(entry);
    return judged;
}

bool IsPrivateToRunner(std::FILE* file)
{
    struct stat info;
    return file && fstat(fileno(file), &info) == 0 && IsPrivate(fileno(file), info);
}

FolderRefusal CheckFolder(const std::string& path, bool privateFolder)
{
    if (IsReachedThroughForeignLink(path))
        return FolderRefusal::ForeignLink;
    // A path that is missing, or no folder, is judged by its links only.
    const int folder = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return FolderRefusal::None;
    const FolderRefusal refusal = CheckOpenFolder(folder, privateFolder);
    const int code = errno;
    close(folder);
    errno = code;
    return refusal;
}

FolderRefusal CheckOpenFolder(int descriptor, bool privateFolder)
{
    struct stat info;
    if (fstat(descriptor, &info) != 0 || (info.st_uid != geteuid() && info.st_uid != 0))
        return FolderRefusal::ForeignOwner;
    if (!privateFolder) {
        // The sticky bit keeps others from replacing what they did not make (as in /tmp).
        const bool othersReplace = (info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0;
        return othersReplace ? FolderRefusal::WritableByOthers : FolderRefusal::None;
    }
    switch (FindOtherWriters(descriptor, info)) {
    case OtherWriters::None:
        return FolderRefusal::None;
    case OtherWriters::Group:
        return FolderRefusal::WritableByGroup;
    case OtherWriters::AccessList:
        return FolderRefusal::WritableByAccessList;
    case OtherWriters::UnreadableList:
        return FolderRefusal::UnreadableAccessList;
    case OtherWriters::Others:
        break;
    }
    return FolderRefusal::WritableByOthers;
}

bool IsReachedThroughForeignLink(const std::string& path)
{
    std::vector<std::string> pending; // the components still to walk, the next one last
    PushPathComponents(pending, path);
    std::string current;
    // As many links as the system follows before it gives up (ELOOP).
    for (int links = 0; !pending.empty();) {
        const std::string name = pending.back();
        pending.pop_back();
        if (name == ".")
            continue;
        if (name == "..") {
            current.resize(current.empty() ? 0 : current.rfind('/'));
            continue;
        }
        const std::string next = current + "/" + name;
        struct stat info;
        if (!StatLink(next, info))
            return false;
        if (!S_ISLNK(info.st_mode)) {
            current = next;
            continue;
        }
        if ((info.st_uid != geteuid() && info.st_uid != 0) || ++links > 40)
            return true;
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = readlink(next.c_str(), target.data(), target.size() - 1);
        if (n <= 0)
            return true;
        const std::string text(target.data(), size_t(n));
        if (text[0] == '/')
            current.clear();
        PushPathComponents(pending, text);
    }
    return false;
}

bool SetFileMode(const std::string& path, unsigned mode)
{
    // Through the descriptor of what was opened: a link swapped in after a
    // check cannot have its target's mode changed.
    std::FILE* file = OpenRegularNoFollow(path, O_RDONLY, false, "rb");
    if (!file)
        return false;
    const bool set = fchmod(fileno(file), mode_t(mode)) == 0;
    const int code = errno;
    std::fclose(file);
    errno = code;
    return set;
}

bool SetFileMode(std::FILE* file, unsigned mode) { return fchmod(fileno(file), mode_t(mode)) == 0; }

bool HasAdministratorRights() { return geteuid() == 0; }

FolderAccess MayMakeOrWriteFolder(const std::string& path)
{
    // By errno of the call that failed: EACCES is missing rights, anything else another refusal.
    const auto refusal = [] { return errno == EACCES ? FolderAccess::RightsMissing : FolderAccess::Refused; };
    std::string at = path;
    struct stat info;
    while (!StatLink(at, info)) {
        if (errno != ENOENT)
            return refusal();
        const size_t slash = at.find_last_of('/');
        // Up one folder: the root keeps its slash, a relative name ends at ".".
        at = slash == std::string::npos ? std::string(".") : at.substr(0, slash == 0 ? 1 : slash);
    }
    if (!IsDirectory(at) || faccessat(AT_FDCWD, at.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return refusal();
    return FolderAccess::Allowed;
}

DirectoryReader::~DirectoryReader() { Close(); }

bool DirectoryReader::Open(const std::string& path)
{
    Close();
    stream_ = opendir(path.c_str());
    path_ = path;
    return stream_ != nullptr;
}

bool DirectoryReader::Next(std::string& name, bool& isDirectory)
{
    while (stream_) {
        errno = 0;
        const dirent* entry = readdir(static_cast<DIR*>(stream_));
        if (!entry) {
            Close();
            return false;
        }
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        name = entryName;
        if (entry->d_type == DT_DIR)
            isDirectory = true;
        else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            isDirectory = IsDirectory(path_ + "/" + entryName);
        else
            isDirectory = false;
        return true;
    }
    return false;
}

void DirectoryReader::Close()
{
    if (stream_)
        closedir(static_cast<DIR*>(stream_));
    stream_ = nullptr;
}

} // namespace platform
