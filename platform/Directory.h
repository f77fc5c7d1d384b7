#pragma once

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Work inside a folder held by its descriptor. Every step below it names one
// component and never follows a symbolic link (ELOOP; ENOTDIR when a component
// is neither folder nor link), so a folder that is swapped for a link after a
// check cannot lead the work elsewhere. Calls that fail return false and leave
// the reason in errno.
namespace platform {

// A folder that Directory::OpenBelow or Directory::Make found and refused:
// why, and where (the part of the relative path that leads to it, or the
// folder's path as Make was given it).
struct FoundFolderRefusal {
    FolderRefusal reason = FolderRefusal::None;
    std::string path;
};

class Directory {
public:
    enum class Kind { Missing, File, Folder, Link, Other };

    Directory() = default;
    ~Directory() { Close(); }
    Directory(Directory&& other) noexcept;
    Directory& operator=(Directory&& other) noexcept;
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // The folder at path; a link at the path itself is refused, the folders
    // above it are followed. One that the runner may enter but not list is
    // held all the same: the work below it by name goes on, a listing of it
    // or a flush of its file system does not.
    bool Open(const std::string& path);
    // The folder at path, made with its missing parents (mode 0755) when
    // needed: the deepest folder that exists is opened as named (the links
    // above it followed, a link at path itself refused) and judged through
    // its descriptor as OpenBelow judges a folder found, before anything is
    // made in it; every folder below it is made and opened by descriptor,
    // never through a link.
    bool Make(const std::string& path, FoundFolderRefusal* refused = nullptr);
    // The folder at a relative path below this one ("a/b"), each component
    // opened without following a link; missing ones are made (mode 0755)
    // when create is set. A folder found on the way (not made) that belongs
    // to neither the effective user nor user id 0, or that others may write
    // without the sticky bit, is not entered: false with errno EACCES, and
    // refused (when given) says why and where.
    bool OpenBelow(const std::string& relative, bool create, Directory& folder,
                   FoundFolderRefusal* refused = nullptr) const;
    // The folder at the absolute path, walked from "/" one component at a
    // time by descriptor under the rule CheckFolder applies to the path: a
    // link on the way (the last component too) is followed only when it
    // belongs to the effective user or to user id 0, and the link judged is
    // the link read; nothing else is followed. The folder reached is judged
    // through its descriptor (CheckOpenFolder): a refusal is false with errno
    // EACCES, and refusal (when given) says why.
    bool OpenTrusted(const std::string& path, FolderRefusal* refusal = nullptr);
    void Close();
    bool IsOpen() const { return descriptor_ >= 0; }
    int Descriptor() const { return descriptor_; }

    // The folder that path names now (links followed) is this one.
    bool IsFolderAt(const std::string& path) const;
    // The folder held, judged by the folder rule (CheckOpenFolder).
    FolderRefusal Check(bool privateFolder) const;
    // The entry name (not a link) is the file at path (links followed): the
    // same device and inode.
    bool HoldsFile(const std::string& name, const std::string& path) const;
    // The folder held becomes the process's current directory, whatever its path names later.
    bool MakeCurrent() const;
    Kind KindOf(const std::string& name) const;
    // Flushes everything written to the file system that holds this folder.
    bool SyncFileSystem() const;
    // Unlinks a file or a link (the link itself); a folder is refused.
    bool DeleteFile(const std::string& name) const;
    // Makes the folder name (mode 0700); false with EEXIST where anything stands there.
    bool MakeFolder(const std::string& name) const;
    bool RemoveFolder(const std::string& name) const;
    // Removes the empty folder name where it is no link and passes the folder
    // rule (CheckOpenFolder), judged through its own descriptor: a refusal is
    // false with errno EACCES, and refusal (when given) says why.
    bool RemoveTrustedFolder(const std::string& name, FolderRefusal* refusal = nullptr) const;
    // Removes a file, a link or a whole folder below this one; links inside
    // are removed, never entered.
    bool DeleteTree(const std::string& name) const;
    // Renames within this folder; replace false keeps what stands at to (EEXIST).
    bool Rename(const std::string& from, const std::string& to, bool replace) const;
    // Opens a regular file for reading: no link, and a FIFO or device never
    // blocks the open (EINVAL for anything but a regular file). -1 on failure.
    int OpenRegularFile(const std::string& name) const;
    // Reads a regular file whole, with the refusals of OpenRegularFile; one
    // that holds more than limit bytes is refused (EFBIG), read no further
    // than one byte past the limit.
    bool ReadRegularFile(const std::string& name, std::string& bytes, size_t limit = SIZE_MAX) const;
    // Sets the permission bits of a regular file through its descriptor.
    bool SetFileMode(const std::string& name, unsigned mode) const;
    // The entry ("." this folder) could have been made by no other user (IsPrivateToRunner).
    bool IsPrivateToRunner(const std::string& name) const;

private:
    int descriptor_ = -1;
};

// A file that replaces its target whole: the bytes go to an unnamed (or an
// exclusively created) temporary file in the target's folder, which Commit
// (flushes,) gives its mode and renames over the target. The old file is
// touched only by that rename, so a crash or a full disk leaves the old file
// or the whole new one. Destroyed without Commit, nothing is left.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile() { Abandon(); }
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The folder must stay open until Commit or Abandon.
    bool Create(const Directory& folder, const std::string& name);
    bool Write(const void* data, size_t size);
    // Without durable the data is not flushed to the disk one file at a time
    // (a run of many files flushes once, with Directory::SyncFileSystem); a
    // crashed process still leaves the old file or the whole new one.
    bool Commit(unsigned mode, bool durable = true);
    void Abandon();
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    const Directory* folder_ = nullptr;
    std::string name_;
    std::string temporary_; // empty while the file has no name
    int descriptor_ = -1;
};

// Removes a file, a link or a whole folder at path by descriptor: the folders
// above path are followed as named, nothing from path on is, so a folder
// swapped for a link meanwhile is removed as the link it is. With sameDevice the
// walk stays on the device of the folder that holds path: a mount point, at path
// or below it, is kept with all it holds (the removal then fails with EXDEV).
bool DeleteTree(const std::string& path, bool sameDevice = false);

// An exclusive lock for the whole run of one program, on a file that is made
// when missing (never through a link). TryLock does not wait: false with
// EWOULDBLOCK while another process holds it; any other failure (the file
// cannot be made or opened, or is no regular file: EINVAL) leaves its own errno.
class RunLock {
public:
    RunLock() = default;
    ~RunLock() { Unlock(); }
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    bool TryLock(const std::string& path);
    // The lock file of that name in the folder held.
    bool TryLock(const Directory& folder, const std::string& name);
    void Unlock();

private:
    int descriptor_ = -1;
};

} // namespace platform
