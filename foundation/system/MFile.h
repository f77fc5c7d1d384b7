#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

class MBitmap;
class MFileFilter;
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

    // --- Files and directories ---------------------------------------------
    //
    // Failures throw the path's message followed by the system's text for the
    // error. The tree operations never descend through a symbolic link: a link
    // is deleted, copied or moved as the link it is.

    // Called by WalkTree for every entry, each directory after its contents.
    using WalkCallback = void (*)(const MString& path, void* context, bool isDirectory);

    // Asked by GetFileList before it lists a directory; false skips it.
    class ListObserver {
    public:
        virtual bool ShouldList(const MString& directory) = 0;

    protected:
        ~ListObserver() = default;
    };

    // True for the empty path; an entry counts even when it is a dangling link.
    static bool Exists(const MString& path);
    // Exists and is no directory.
    static bool IsFile(const MString& path);
    // True for the empty path; links are followed.
    static bool DirectoryExists(const MString& path);
    // Both paths lead to one place, whether it exists or not: compared as
    // absolute paths (MakeAbsolutePath) with every link, "." and ".."
    // resolved as far as the path exists and the rest taken as text, so a
    // file already deleted still compares; names compare exactly. The empty
    // path leads nowhere.
    static bool IsSamePath(const MString& a, const MString& b);
    // There are no drives without a medium here: a directory is ready.
    static bool IsReadyDirectory(const MString& path);
    // Empty when the system cannot tell it.
    static MString GetCurrentDirectory();
    // A failure is not reported.
    static void SetCurrentDirectory(const MString& path);

    static void CreateDirectory(const MString& path);
    // Creates every missing directory of the path; those made before a failure stay.
    static void CreatePath(const MString& path);
    static void Delete(const MString& path);
    // The directory must be empty.
    static void RemoveDirectory(const MString& path);
    // Post-order walk of a file or a directory tree; the root is reported last
    // unless skipRoot. A callback may delete the entry it is given.
    static void WalkTree(WalkCallback callback, void* context, const MString& path, bool skipRoot);
    // With sameDevice the walk stays on the device of the directory that holds
    // path: a mount point, at path or below it, is kept with its contents, and
    // the deletion then fails.
    static void DeleteTree(const MString& path, bool sameDevice = false);
    static void DeleteTreeEntry(const MString& path, void* context, bool isDirectory);

    // Never replaces an existing target; identical paths do nothing.
    static void Rename(const MString& from, const MString& to);
    // The bytes only; the target is created or truncated. A target that is the
    // source itself is refused.
    static void CopyFile(const MString& from, const MString& to);
    // A file, or a directory with everything in it; a target inside the source
    // is refused before anything is copied.
    static void CopyTree(const MString& from, const MString& to);
    // A file (renamed, or else copied and deleted, silently giving up when
    // neither works), or a directory with everything in it.
    static void Move(const MString& from, const MString& to);

    // Appends the entries of a directory, or the path itself when it is a
    // file, relative to base (absolute when base is empty). A listing that is
    // not recursive sorts the whole list.
    static void GetFileList(bool includeDirectories, bool includeFiles, const MString& base,
                            const MString& path, bool recursive, MStringList& list,
                            const MFileFilter* filter = nullptr, ListObserver* observer = nullptr);
    // The one root, "/".
    static void GetDrives(MStringList& list);

    // --- System folders and installed software ------------------------------
    //
    // With TARNWICK_SYSTEM_ROOT set, every folder lies below that directory and
    // nothing outside it is read.

    // The folder of a kind 0 to 20 (see MSystemFolders.cpp); kind 20 is
    // created when missing.
    static MString GetSystemPath(int kind);
    // The directory holds the installer's "setup.state".
    static bool IsInstalledAt(const MString& directory);
    static MString GetSoftwareInstallationPath(const MString& product);

    // --- Programs and shortcuts --------------------------------------------

    // Starts a program (with its parameters, no shell) or opens a document or
    // address; a directory given becomes the child's current one (a relative
    // file is found from there), the caller's stays. Waiting gives the exit
    // code, otherwise 0.
    static int Execute(const MString& file, const MStringList* parameters, const MString& directory,
                       bool wait);
    // Never fails; the empty address does nothing.
    static void ExecuteWWW(const MString& address);
    // A desktop entry at link + ".desktop": a launcher of the target program,
    // one that opens any other target (a document, a folder) with the
    // desktop's opener, or a link to the target address. Its folder must pass
    // MRefuseUntrustedFolder, for this and for the removal below; it is
    // opened and judged once, and the entry written through what was opened.
    // An entry larger than a shortcut holds (64 KiB, as it is read back) is
    // refused before anything is written.
    static void CreateShortcut(const MString& arguments, const MString& description, const MString& target,
                               const MString& link);
    // Removes the desktop entry at link + ".desktop" (a link at it is removed
    // itself, never followed).
    static void DeleteShortcut(const MString& link);
    // Removes the empty folder of shortcuts at path by its name in the folder
    // above, which is opened and judged once as a shortcut's folder is; the
    // folder itself must pass the same rule (a link at its place is no folder).
    // It is never reached through its path resolved again. A folder that still
    // holds something stays, and so does one refused (both throw).
    static void RemoveShortcutFolder(const MString& folder);
    // Removes the internet-shortcut file link + ".url" that older
    // installations wrote beside a web link, where it is such a file: a
    // regular file that no other user could have written (IsPrivateToRunner),
    // no larger than a shortcut holds (64 KiB), that holds an
    // "[InternetShortcut]" section. Anything else at that name (a link, a
    // folder, another user's file, other text, a larger file) stays, and so
    // does what a link leads to; nothing there is nothing to remove. Its
    // folder must pass MRefuseUntrustedFolder as well.
    static void DeleteWebLinkFile(const MString& link);
    // The program that the desktop entry at link + ".desktop" starts (for an
    // opener's entry, the document it opens); empty for a web link and for an
    // entry that is missing, no regular file (a link is not followed), larger
    // than a shortcut holds (64 KiB) or cannot be read.
    static MString GetShortcutProgram(const MString& link);
    // The address of the web link at link + ".desktop", with the same
    // refusals; empty for any other entry.
    static MString GetShortcutAddress(const MString& link);

    // --- Icons (defined by the graphics library, which reads the images) --

    // A directory shows the ".directoryicon" image of itself or of its nearest
    // parent that has one. Otherwise the icon theme's folder or document icon
    // at 16 pixels (size up to 24) or 32; without one the bitmap stays as it was.
    static void GetIcon(MBitmap& bitmap, int32_t size, const MString& path);
};

// The components of a "/" path, empty ones dropped.
MStringList MSplitPath(const MString& path);
