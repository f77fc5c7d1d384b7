#pragma once

#include "foundation/containers/MStringList.h"
#include "platform/Directory.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class MInstallDisplay;
class MLargeResourceLibrary;
class MXMLItem;

// The file work of every installer mode: walks the script's files elements
// and their copies, writes each file's payload item in 1 MiB chunks, merges
// preset files, deletes what the script marks, and in uninstall mode removes
// what it installed. Every step goes to "InstallerLog.txt" in the user data
// folder, started afresh by the processor's first line; the log before it is
// kept as "InstallerLog.old.txt". Each pass's destination is opened once,
// when it has been checked, and its files are reached by descriptor from
// there and replaced whole, never through a link; a folder found below it is
// judged as the destination was.
class MInstallProcessor {
public:
    // Built once for each pass over a files or copy element.
    struct MCopyOptions {
        bool uninstall = false;
        bool ignoreSubdirectories = false;
        MStringList sourceExtensions;
        MStringList destinationExtensions; // pairs up with the source list by index
        // The pass's destination: nothing is written or deleted through a
        // symbolic link below it.
        MString root;
        // The destination as opened once after its check (null when it is
        // missing): every file of the pass is reached from it.
        const platform::Directory* folder = nullptr;
    };

    // One entry that an uninstallation would delete, in the order it would.
    struct Removal {
        MString target;
        bool folder = false;
    };
    // The entries of one pass: a files element or one of its copies.
    using PassRemovals = std::pair<MXMLItem*, std::vector<Removal>>;

    static constexpr int32_t ChunkSize = 1048576;

    MInstallProcessor();
    ~MInstallProcessor();
    MInstallProcessor(const MInstallProcessor&) = delete;
    MInstallProcessor& operator=(const MInstallProcessor&) = delete;

    // One line of the log; nothing when the log could not be created.
    void Log(const MString& line);
    static MString GetLogPath();
    // This processor has written its log (the first line started it afresh).
    bool HasLog() const { return log_ != nullptr; }
    // Counts, then processes every enabled files element and copy of the
    // root; files elements marked "earlier" (records kept from an earlier
    // installation) only in uninstall mode, and before the others. The
    // library is not used in uninstall mode; the display may be null.
    // Throws when the work has to stop; files written stay.
    void PerformInstallation(MXMLItem& root, MLargeResourceLibrary* library, MInstallDisplay* display,
                             bool uninstall);
    void ProcessFileTree(MString destination, MXMLItem& tree, bool rewritable, MCopyOptions& options);
    // What an uninstallation of the root would delete, pass by pass, without
    // touching the disk or the log; a pass whose destination it would refuse
    // lists nothing.
    std::vector<PassRemovals> ListRemovals(MXMLItem& root);
    // Called once the destinations are checked and made, before the first
    // file, and after each files element, so the caller can record the run.
    void SetJournal(std::function<void()> journal) { journal_ = std::move(journal); }

    // The last run got past its checks and started on the files; an
    // uninstallation that threw before that has removed nothing.
    bool HasBegunProcessing() const { return processing_; }
    // What could not be deleted in the last run, in the order met (and what
    // the caller added). What is not there counts as deleted, and a folder
    // that stays only because it holds what the installation did not place
    // is not counted (its log line says so).
    const MStringList& GetUndeleted() const { return undeleted_; }
    int32_t GetErrorCount() const { return undeleted_.GetCount(); }
    void AddError(const MString& what) { undeleted_.Add(what); }
    // Tries again to remove the destinations that still held something when
    // their trees were removed, once the caller has taken its own files out
    // of them; those that are gone now no longer count.
    void RetryDestinationRemovals();

    // The passes an installation makes over a files element: the element
    // itself when enabled, then its enabled copies for this system.
    static std::vector<MXMLItem*> Passes(MXMLItem& files);
    // The longest path, in bytes of UTF-8, that a pass over the files element
    // writes into the destination given (a file, or a folder made; the
    // destination itself when it writes nothing): its names as the walk makes
    // them, with the pass's extension mapping, flattening and bundle folders.
    static size_t LongestPathWritten(MXMLItem& files, MXMLItem& pass, const MString& destination);

    // Every folder the installation writes into follows one rule
    // (MRefuseUntrustedFolder): its links are followed while they are the
    // runner's or root's, and it is refused when another user's link leads
    // there, when it is another user's, or when others may write it (a
    // private folder: when any other user may, its group included). A
    // missing one is refused when the deepest folder above it that exists
    // would be, before anything is made (MRefuseFolderToMake); it is made with
    // its missing parents by descriptor below that folder, judged again
    // through it, and the folder held is judged itself. "Could not create
    // path \"{0}\"." when it cannot be made.
    static platform::Directory MakeFolder(const MString& folder, bool privateFolder = false);

private:
    // The folder of one target, opened by descriptor, and the target's name in it.
    struct Place {
        platform::Directory folder;
        std::string name;
        bool reached = false;
    };

    // The files elements a run walks, in its order.
    static std::vector<MXMLItem*> FilesElements(MXMLItem& root, bool uninstall);
    static MCopyOptions PassOptions(MXMLItem& pass, bool uninstall, const MString& root);
    // The name a file or dir child of the tree takes in its folder: its
    // "name", else the file name of the tree's "path", with the extension
    // mapped by the pass.
    static MString TargetName(MXMLItem& tree, MXMLItem& child, const MCopyOptions& options);
    // A dir child so named leaves its files in the folder above it.
    static bool IsFlattened(const MCopyOptions& options, const MString& name);
    // Where a file is written: a plug-in bundle's file goes into the
    // bundle's folder for the architecture.
    static MString BundledPath(const MString& target);
    // Each file and dir child of the tree, in document order, with the name
    // the walk gives it and its place below the destination.
    using EntryVisit
        = std::function<void(MXMLItem& child, bool isDirectory, const MString& name, const MString& target)>;
    static void ForEachEntry(const MString& destination, MXMLItem& tree, const MCopyOptions& options,
                             const EntryVisit& visit);
    static size_t LongestPathBelow(const MString& destination, MXMLItem& tree, MCopyOptions& options);
    static void EachDestination(MXMLItem& root, bool uninstall, const std::function<void(MXMLItem&)>& visit);
    // The folder of a target below the pass's destination, by descriptor; a
    // folder found there that a destination would be refused for ends an
    // installation and is left by an uninstallation.
    bool OpenPlace(const MCopyOptions& options, const MString& path, bool create, platform::Directory& folder,
                   std::string& name);
    void OpenDestination(MXMLItem& element, bool uninstall, bool create);
    const platform::Directory* Destination(MXMLItem& element, bool uninstall);
    void CountFiles(MXMLItem& root, bool uninstall);
    void ProcessDirectory(const MString& destination, const MString& target, const MString& name,
                          const MString& op, MXMLItem& child, bool rewritable, MCopyOptions& options);
    void ProcessFile(const MString& target, const MString& op, MXMLItem& child, bool rewritable,
                     const MCopyOptions& options);
    void DeleteFile(const MString& target, bool rewritable, const MCopyOptions& options);
    void WriteFile(const MString& target, bool existed, MXMLItem& element, const MCopyOptions& options,
                   Place& place);
    void RecoverPresetFile(const MString& target, Place& place);
    void MergePresetFile(const MString& target, MXMLItem& element, Place& place);
    void MigrateUserData(const MString& userData);
    void RemoveDestination(const MString& destination, const platform::Directory* folder);
    // Counts a folder whose removal failed with error, unless it stays only
    // for what the installation did not place.
    void KeepFolder(const MString& folder, int error);
    void ShowFileLine(const char* pattern, const MString& target);
    void ShowTotalStep();

    MLargeResourceLibrary* library_ = nullptr;
    std::vector<uint8_t> buffer_; // one chunk, reused for every file
    uint64_t totalBytes_ = 0;
    uint64_t bytesDone_ = 0;
    uint64_t itemSize_ = 0;
    uint64_t itemBytesDone_ = 0;
    int32_t totalFiles_ = 0;
    int32_t filesDone_ = 0;
    MInstallDisplay* display_ = nullptr;
    std::FILE* log_ = nullptr; // null when the log could not be created
    bool logStarted_ = false;
    bool processing_ = false;
    std::function<void()> journal_;
    MStringList undeleted_;
    MStringList leftDestinations_; // destinations in undeleted_ that may empty later
    std::vector<std::pair<const MXMLItem*, platform::Directory>> destinations_; // of the run
    std::vector<Removal>* listing_ = nullptr; // set while ListRemovals walks
};
