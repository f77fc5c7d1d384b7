#pragma once

#include "foundation/text/MString.h"
#include "platform/FileSystem.h"

class MFileFilter;

// Lists one directory entry by entry, or, for the empty path, the one root
// "/". "." and ".." are never reported; a link to a folder counts as a folder.
class MFileFinder {
public:
    struct Entry {
        MString name; // the bare name, no directory
        bool isDirectory = false;
    };

    // Throws "Could not access path ..." when the path is no directory; a
    // directory that cannot be read lists nothing. The filter (borrowed, may be
    // null) applies to files only.
    MFileFinder(const MString& path, bool includeDirectories, bool includeFiles, const MFileFilter* filter);
    MFileFinder(const MFileFinder&) = delete;
    MFileFinder& operator=(const MFileFinder&) = delete;

    // The next accepted entry; false when the listing is over.
    bool Next(Entry& entry);
    // False when the directory exists but could not be opened for reading.
    bool IsReadable() const { return readable_; }

private:
    MString path_;
    bool includeDirectories_;
    bool includeFiles_;
    const MFileFilter* filter_;
    platform::DirectoryReader reader_;
    bool rootPending_ = false; // the root is still to be reported
    bool readable_ = true;
};
