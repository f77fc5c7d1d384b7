#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

class MStringList;

// The static file-system service of the framework, in sections by topic.
//
// The framework's path form: "/" separates, an absolute path starts with "/"
// (the one root, where other systems put a drive) and no path ends with a
// separator except the root itself. The operations that take a path apart
// also accept "\": the last separator is the last "\" when the path has one,
// otherwise the last "/".
class MFile {
public:
    MFile() = delete;

    // --- Path text (pure string operations) -------------------------------

    // The part before the last separator; "/" for a name right below the
    // root; "" when there is no separator (and for the root itself).
    static MString GetDirectory(const MString& path);
    // The part after the last separator; the whole path when there is none.
    static MString GetFileName(const MString& path);
    // The text after the last "." of the file name, without the dot.
    static MString GetExtension(const MString& path);
    // The file name up to its last ".".
    static MString GetFileNameWithoutExtension(const MString& path);
    // The path without its extension and the dot before it; a name ending in
    // "." keeps the dot.
    static MString RemoveExtension(const MString& path);
    // The extension is given without its dot.
    static MString ChangeExtension(const MString& path, const MString& extension);
    // Joins with "/"; a leading run of ".." components in relative climbs out
    // of directory. For the framework's own paths only: names taken from data
    // go through JoinPathContained.
    static MString JoinPath(const MString& directory, const MString& relative);
    // Joins a name taken from data below directory. Every component of
    // relative (split at "/" and "\") must be a plain name: not empty, not "."
    // or "..", no NUL, and relative must not start with a separator; anything
    // else throws (code 2). The result uses "/" only.
    static MString JoinPathContained(const MString& directory, const MString& relative);
    // The path as seen from base ("/" only); the path unchanged when the two
    // share nothing, "" when they are equal. Components compare as MString does.
    static MString GetRelativePath(const MString& path, const MString& base);
    // A path not starting with a separator is taken as relative to the current
    // directory; "\" becomes "/" and one trailing "/" is removed.
    static MString MakeAbsolutePath(const MString& path);
    // The framework's form is already the native one here.
    static MString ToNativePath(const MString& path) { return path; }
    // True when the text contains "://".
    static bool IsURL(const MString& path);

    // --- Sizes -------------------------------------------------------------

    // Bytes as " B" below 10240, then " kB" below 10 MiB, " MB" below 10 GiB,
    // else " GB"; the divisions truncate.
    static MString FormatSize(int64_t bytes);
};

// The components of a "/" path, empty ones dropped.
MStringList MSplitPath(const MString& path);
