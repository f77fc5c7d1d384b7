// The file-system section of MFile: existence, directories, deleting, renaming,
// copying, moving and listing.
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/system/MFileFinder.h"
#include "foundation/system/MFileSystemError.h"
#include "platform/CurrentDirectory.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string Native(const MString& path) { return path.ToUTF8(); }

bool SameText(const MString& a, const MString& b) { return a.ToUTF16() == b.ToUTF16(); }

bool IsTreeDirectory(const MString& path) { return platform::IsDirectoryNoFollow(Native(path)); }

// The existing directory that holds the path (the path itself when it is
// one), with every link and ".." resolved; empty when nothing of it exists.
std::string ResolvedExistingPart(const MString& path)
{
    std::string resolved;
    for (MString p = MFile::MakeAbsolutePath(path); !p.IsEmpty(); p = MFile::GetDirectory(p))
        if (platform::ResolvePath(Native(p), resolved))
            return resolved;
    return std::string();
}

// The absolute path with every link, "." and ".." resolved as far as it
// exists; the rest follows as text, "." dropped and ".." taking the name
// before it (also where the system could not go back from that name).
std::string ResolvedPath(const MString& path)
{
    const std::string absolute = Native(MFile::MakeAbsolutePath(path));
    if (absolute.empty() || absolute[0] != '/')
        return absolute; // the current directory cannot be told
    std::string resolved;
    return platform::ResolveReachedPath(absolute, resolved) || errno == ENOENT ? resolved : absolute;
}

// A tree copied or moved into itself would grow while it is walked.
void RefuseTargetInsideSource(const MString& from, const MString& to)
{
    const std::string source = ResolvedExistingPart(from);
    const std::string target = ResolvedExistingPart(to);
    const bool inside = !source.empty() && target.compare(0, source.size(), source) == 0
        && (target.size() == source.size() || source == "/" || target[source.size()] == '/');
    if (inside)
        MThrowFileError("Could not copy \"{0}\" to \"{1}\", which lies inside it.", from, to);
}

// One entry of a tree: a link is copied as the link it is, anything else byte by byte.
void CopyTreeEntry(const MString& from, const MString& to)
{
    if (!platform::IsSymbolicLink(Native(from))) {
        MFile::CopyFile(from, to);
        return;
    }
    if (!platform::CopySymbolicLink(Native(from), Native(to)))
        MThrowFileSystemError("Could not copy file \"{0}\" to \"{1}\".", from, to);
}

// The directory step of a tree copy or move: the target made, then every
// entry (by sorted name) handed to the operation with its place in the target.
void EachEntryInto(const MString& from, const MString& to, void (*operation)(const MString&, const MString&))
{
    RefuseTargetInsideSource(from, to);
    MFile::CreatePath(to);
    MStringList names;
    MFile::GetFileList(true, true, from, from, false, names);
    for (int32_t i = 0; i < names.GetCount(); ++i)
        operation(MFile::JoinPath(from, names.GetItem(i)), MFile::JoinPath(to, names.GetItem(i)));
}

void CollectFileList(bool includeDirectories, bool includeFiles, const MString& directory,
                     const MString& prefix, bool recursive, MStringList& list, const MFileFilter* filter,
                     MFile::ListObserver* observer)
{
    if (observer && !observer->ShouldList(directory))
        return;
    MFileFinder finder(directory, includeDirectories || recursive, includeFiles, filter);
    MFileFinder::Entry entry;
    while (finder.Next(entry)) {
        const MString name = MFile::JoinPath(prefix, entry.name);
        if (!entry.isDirectory) {
            list.Add(name);
            continue;
        }
        if (includeDirectories)
            list.Add(name);
        const MString child = MFile::JoinPath(directory, entry.name);
        // A link to a folder is listed but not entered: it may lead anywhere.
        if (recursive && (directory.IsEmpty() || IsTreeDirectory(child)))
            CollectFileList(includeDirectories, includeFiles, child, name, true, list, filter, observer);
    }
}

} // namespace

bool MFile::Exists(const MString& path) { return path.IsEmpty() || platform::EntryExists(Native(path)); }

bool MFile::IsFile(const MString& path) { return Exists(path) && !DirectoryExists(path); }

bool MFile::DirectoryExists(const MString& path)
{
    return path.IsEmpty() || platform::IsDirectory(Native(path));
}

bool MFile::IsReadyDirectory(const MString& path) { return DirectoryExists(path); }

bool MFile::IsSamePath(const MString& a, const MString& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && ResolvedPath(a) == ResolvedPath(b);
}

MString MFile::GetCurrentDirectory()
{
    // Names here may hold "\", so only the trailing separator is dropped.
    MString path = MString::FromUTF8(platform::CurrentDirectory());
    if (path.GetLength() > 1 && path.GetChar(path.GetLength() - 1) == u'/')
        path.Delete(path.GetLength() - 1, 1);
    return path;
}

void MFile::SetCurrentDirectory(const MString& path) { platform::SetCurrentDirectory(Native(path)); }

void MFile::CreateDirectory(const MString& path)
{
    if (!DirectoryExists(path) && !platform::CreateDirectory(Native(path)))
        MThrowFileSystemError("Could not create path \"{0}\".", path);
}

void MFile::CreatePath(const MString& path)
{
    if (DirectoryExists(path))
        return;
    const int32_t length = path.GetLength();
    for (int32_t i = 0; i < length;) {
        int32_t j = path.Find(u'/', i);
        if (j < 0)
            j = length;
        CreateDirectory(path.Mid(0, j));
        i = j + 1;
    }
    if (!DirectoryExists(path))
        MThrowFileSystemError("Could not create path \"{0}\".", path);
}

void MFile::Delete(const MString& path)
{
    if (!platform::DeleteFile(Native(path)))
        MThrowFileSystemError("Could not delete file \"{0}\".", path);
}

void MFile::RemoveDirectory(const MString& path)
{
    if (!platform::RemoveDirectory(Native(path)))
        MThrowFileSystemError("Could not remove directory \"{0}\".", path);
}

void MFile::WalkTree(WalkCallback callback, void* context, const MString& path, bool skipRoot)
{
    if (!IsTreeDirectory(path)) {
        callback(path, context, false);
        return;
    }
    MFileFinder finder(path, true, true, nullptr);
    MFileFinder::Entry entry;
    while (finder.Next(entry)) {
        const MString child = JoinPath(path, entry.name);
        if (entry.isDirectory)
            WalkTree(callback, context, child, false);
        else
            callback(child, context, false);
    }
    if (!skipRoot)
        callback(path, context, true);
}

void MFile::DeleteTree(const MString& path, bool sameDevice)
{
    if (platform::DeleteTree(Native(path), sameDevice))
        return;
    if (IsTreeDirectory(path))
        MThrowFileSystemError("Could not remove directory \"{0}\".", path);
    MThrowFileSystemError("Could not delete file \"{0}\".", path);
}

void MFile::DeleteTreeEntry(const MString& path, void*, bool isDirectory)
{
    if (isDirectory)
        RemoveDirectory(path);
    else
        Delete(path);
}

void MFile::Rename(const MString& from, const MString& to)
{
    // Exact text: names that differ only in case or accents are different names here.
    if (SameText(from, to))
        return;
    if (!platform::RenameNoReplace(Native(from), Native(to)))
        MThrowFileSystemError("Could not rename file \"{0}\" to \"{1}\".", from, to);
}

void MFile::CopyFile(const MString& from, const MString& to)
{
    // Opening the target truncates it, which would empty a source that is the same file.
    if (platform::IsSameFile(Native(from), Native(to)))
        MThrowFileError("Could not copy file \"{0}\" to \"{1}\", which is the same file.", from, to);
    // Only a regular file is read, and a FIFO cannot hold the copy up.
    MStdFileStream source(from, MStdFileStream::ModeRead | MStdFileStream::ModeNoFollow);
    MStdFileStream target(to, MStdFileStream::ModeWrite | MStdFileStream::ModeCreate);
    source.CopyTo(target);
    target.Close();
}

void MFile::CopyTree(const MString& from, const MString& to)
{
    if (!IsTreeDirectory(from)) {
        CopyTreeEntry(from, to);
        return;
    }
    EachEntryInto(from, to, CopyTree);
}

void MFile::Move(const MString& from, const MString& to)
{
    if (!IsTreeDirectory(from)) {
        try {
            Rename(from, to);
        } catch (const MException&) {
            // Across file systems a rename cannot work; a copy can. When that
            // fails too the move gives up silently, and callers test the target.
            try {
                CopyTreeEntry(from, to);
                Delete(from);
            } catch (const MException&) {
            }
        }
        return;
    }
    EachEntryInto(from, to, Move);
    try {
        RemoveDirectory(from);
    } catch (const MException&) {
        // What could not be moved stays, and so does its directory.
    }
}

void MFile::GetFileList(bool includeDirectories, bool includeFiles, const MString& base, const MString& path,
                        bool recursive, MStringList& list, const MFileFilter* filter, ListObserver* observer)
{
    const MString absolute = MakeAbsolutePath(path);
    const MString prefix = base.IsEmpty() ? absolute : GetRelativePath(absolute, MakeAbsolutePath(base));
    if (DirectoryExists(absolute)) {
        CollectFileList(includeDirectories, includeFiles, absolute, prefix, recursive, list, filter,
                        observer);
        if (!recursive)
            list.Sort();
    } else if (Exists(absolute) && includeFiles && (!filter || filter->Matches(absolute))) {
        list.Add(prefix);
    }
}

void MFile::GetDrives(MStringList& list) { list.Add(MakeAbsolutePath("/")); }
