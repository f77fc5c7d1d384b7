#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The file-system calls of the framework. Paths are UTF-8 bytes as the system
// takes them. A call that fails returns false and leaves the reason in errno, so
// the caller reads the last-error text right after it.
namespace platform {

// The longest name of one entry (one component of a path) that the file
// systems take, in bytes.
constexpr size_t MaxNameBytes = 255;
// The longest path the system takes in one call, in bytes (its buffer less
// the closing NUL).
constexpr size_t MaxPathBytes = 4095;

// Something stands at the path, even a symbolic link whose target is gone.
bool EntryExists(const std::string& path);
// A directory, or a symbolic link that leads to one (ENOTDIR when something else).
bool IsDirectory(const std::string& path);
// A directory itself, not a link to one: the tree operations descend only here.
bool IsDirectoryNoFollow(const std::string& path);
bool IsSymbolicLink(const std::string& path);
// A regular file (through links) that the process may execute.
bool IsExecutableFile(const std::string& path);
// Both paths name one file: the same device and inode (links followed).
bool IsSameFile(const std::string& a, const std::string& b);

// The absolute path with every link, "." and ".." resolved; the path must exist.
bool ResolvePath(const std::string& path, std::string& resolved);
// The absolute path as the system reaches it, whether it exists or not: its
// deepest part that resolves (ResolvePath), then the rest as text, "."
// dropped and ".." taking the name before it. False with ENAMETOOLONG when a
// part that exists lies at a real path longer than the system gives
// (MaxPathBytes), so that nothing there can be named by a path; false with
// ENOENT where ".." follows a name that is missing or no folder, which the
// system cannot go back from (resolved then holds the path as the text reads).
bool ResolveReachedPath(const std::string& path, std::string& resolved);

bool SetCurrentDirectory(const std::string& path);

// A new folder with the mode given (0755 unless told), whatever the umask.
bool CreateDirectory(const std::string& path, unsigned mode = 0755);
// Unlinks a file or a symbolic link; the mode bits play no part.
bool DeleteFile(const std::string& path);
bool RemoveDirectory(const std::string& path);
// Renames without ever replacing what stands at the target (EEXIST then).
bool RenameNoReplace(const std::string& from, const std::string& to);
// The same for file systems without the no-replace flag: a file is linked under
// the new name and unlinked under the old; a directory's target is tested first.
bool RenameNoReplaceByLink(const std::string& from, const std::string& to);
// A new symbolic link at to with the same target text as the link at from;
// whatever non-directory stands at to is replaced.
bool CopySymbolicLink(const std::string& from, const std::string& to);
// Creates or truncates a regular file for reading and writing without ever
// following a symbolic link at the path (ELOOP then); anything other than a
// regular file standing there is refused (EINVAL). Null on failure.
std::FILE* CreateFileNoFollow(const std::string& path);
// The same refusals for an existing file opened for reading; a FIFO never blocks the open.
std::FILE* OpenFileNoFollow(const std::string& path);
// A regular file stands at the path (links followed); nothing is opened.
bool IsRegularFile(const std::string& path);
// The whole of a regular file for reading, links followed: mapped where its
// file system allows, else read into memory. The open never blocks, and a
// FIFO, a device, a socket or an empty file is refused (EINVAL), a file that
// reports more than 512 MiB too (EFBIG), and one that cannot be mapped for
// want of memory is not read either. Empty when it cannot be had (errno set);
// never throws.
class RegularFileBytes {
public:
    explicit RegularFileBytes(const std::string& path);
    ~RegularFileBytes();
    RegularFileBytes(const RegularFileBytes&) = delete;
    RegularFileBytes& operator=(const RegularFileBytes&) = delete;

    const unsigned char* Data() const { return data_; }
    size_t Size() const { return size_; }
    bool IsEmpty() const { return size_ == 0; }
    bool IsMapped() const { return mapped_; }

private:
    const unsigned char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};
// The same for a file created or emptied and then only appended to.
std::FILE* CreateAppendFileNoFollow(const std::string& path);
// The same for an existing file opened for reading and writing, never truncated.
std::FILE* OpenFileForWritingNoFollow(const std::string& path);
// Sets the permission bits of a regular file; a symbolic link is refused.
bool SetFileMode(const std::string& path, unsigned mode);
// Sets the permission bits of an open file through its descriptor.
bool SetFileMode(std::FILE* file, unsigned mode);

// Effective user id 0.
bool HasAdministratorRights();
// Whether the effective user may make or write the folder at path: the folder
// there may be written and entered, or, when nothing stands there, the deepest
// folder above it that exists may be. Judged by the system's own access check,
// so the runner's groups, capabilities and access lists count, not its user id.
// RightsMissing only where that check refuses the user (EACCES); any other
// reason (no folder there: ENOTDIR, an immutable folder: EPERM, a read-only
// file system: EROFS) is Refused, with the reason in errno.
enum class FolderAccess { Allowed, RightsMissing, Refused };
FolderAccess MayMakeOrWriteFolder(const std::string& path);
// Another user than the owner may write an entry of this owner, group and
// mode, as far as the mode tells: others may (sticky bit or not), or its group
// may and is not the owner's own (IsOwnersOwnGroup: its members are the owner
// alone).
bool IsWritableByOtherUsers(unsigned owner, unsigned group, unsigned mode);
// Who besides its owner may write an open entry (any descriptor, one opened
// for its path only too). Where the file system keeps an access list, the mode's
// group bits are only its mask, so the list decides: a named user other than
// the owner, or a named group that is not the owner's own, whose entry grants
// write under the mask; the owning group likewise; others. Elsewhere the mode
// decides (IsWritableByOtherUsers). An entry that cannot be read counts as
// written by others; a list that cannot be read for another reason than a
// file system without lists is UnreadableList, with the reason in errno, and
// counts as written by others wherever it is judged.
enum class OtherWriters { None, Others, Group, AccessList, UnreadableList };
OtherWriters FindOtherWriters(int descriptor);
// The group the entry at path belongs to (links followed): its number, and
// its name where the system has one (empty otherwise). False when the entry
// cannot be read.
bool GroupOf(const std::string& path, unsigned& id, std::string& name);
// The entry itself is no link, belongs to the effective user or to user id 0,
// and no other user may write it (FindOtherWriters): no other user can have
// made it.
bool IsPrivateToRunner(const std::string& path);
// The same for the entry name below an open folder (its descriptor; "." the folder itself).
bool IsPrivateToRunnerAt(int folder, const std::string& name);
// The same for a file already open: the file judged is the one read.
bool IsPrivateToRunner(std::FILE* file);
// Why a folder is not the runner's to write into.
enum class FolderRefusal {
    None,
    ForeignLink,
    ForeignOwner,
    WritableByOthers,
    WritableByGroup,
    WritableByAccessList,
    UnreadableAccessList
};
// The folder at path, its links followed: refused when a link of another user
// lies on the way (IsReachedThroughForeignLink), when it belongs to neither
// the effective user nor user id 0, or when others may write it without the
// sticky bit; a private folder when any other user may write it
// (FindOtherWriters: others, sticky or not, a group that is not the owner's
// own, or its access list) or when its access list cannot be read (errno
// then says why). A path that does not exist, or is no folder, is judged by
// its links only.
FolderRefusal CheckFolder(const std::string& path, bool privateFolder = false);
// The owner and writers part of that rule, for a folder already open (any
// descriptor); one that cannot be judged belongs to another user.
FolderRefusal CheckOpenFolder(int descriptor, bool privateFolder = false);
// A symbolic link that belongs to neither the effective user nor user id 0
// lies on the way to the absolute path (the path itself included); the links
// of those two are followed as the system follows them. The walk ends at the
// first part that is missing.
bool IsReachedThroughForeignLink(const std::string& path);

// Lists one directory without "." and "..". A link reports the kind of what it
// leads to, so a link to a folder counts as a directory.
class DirectoryReader {
public:
    DirectoryReader() = default;
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;

    bool Open(const std::string& path);
    // False at the end of the listing.
    bool Next(std::string& name, bool& isDirectory);
    void Close();

private:
    void* stream_ = nullptr;
    std::string path_;
};

} // namespace platform
