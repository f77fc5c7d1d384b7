/*
 * Reports the entries of one directory through platform::DirectoryReader, or the single root "/"
 * for the empty path, keeping only those the constructor's flags and filter accept; Next is called
 * until it returns false.
 */
#include "foundation/system/MFileFinder.h"

#include "foundation/system/MFile.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/system/MFileSystemError.h"

MFileFinder::MFileFinder(const MString& path, bool includeDirectories, bool includeFiles,
                         const MFileFilter* filter)
    : path_(path),
      includeDirectories_(includeDirectories),
      includeFiles_(includeFiles),
      filter_(filter)
{
    // The empty path opens no reader; the root is reported once, and only when directories are
    // wanted.
    if (path.IsEmpty()) {
        rootPending_ = includeDirectories;
        return;
    }
    if (!MFile::IsReadyDirectory(path))
        MThrowFileSystemError("Could not access path \"{0}\" to get file list.", path);
    readable_ = reader_.Open(path.ToUTF8());
}

bool MFileFinder::Next(Entry& entry)
{
    if (path_.IsEmpty()) {
        if (!rootPending_)
            return false;
        rootPending_ = false;
        entry.name = MString("/");
        entry.isDirectory = true;
        return true;
    }
    std::string name;
    bool isDirectory = false;
    while (reader_.Next(name, isDirectory)) {
        MString text = MString::FromUTF8(name);
        // The conditional binds looser than &&, so the filter is tested for files only and a
        // directory needs only includeDirectories_.
        const bool accepted
            = isDirectory ? includeDirectories_ : includeFiles_ && (!filter_ || filter_->Matches(text));
        if (accepted) {
            entry.name = text;
            entry.isDirectory = isDirectory;
            return true;
        }
    }
    return false;
}
