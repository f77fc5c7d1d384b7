#pragma once

#include "foundation/containers/MStringList.h"
#include "platform/Directory.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class MInstallDisplay;
class MLargeResourceLibrary;
class MXMLItem;

// The file work of every installer mode: walks the script's files elements
// and their copies, writes each file's payload item in 1 MiB chunks, merges
// preset files, deletes what the script marks, and in uninstall mode removes
// what it installed. Every step goes to "InstallerLog.txt" in the user data
// folder, started afresh by the processor's first line; the log before it is
// kept as "InstallerLog.old.txt". Files are reached by descriptor from each
// pass's destination and replaced whole, never through a link.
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
    };

    static constexpr int32_t ChunkSize = 1048576;

    MInstallProcessor();
    ~MInstallProcessor();
    MInstallProcessor(const MInstallProcessor&) = delete;
    MInstallProcessor& operator=(const MInstallProcessor&) = delete;

    // One line of the log; nothing when the log could not be created.
    void Log(const MString& line);
    static MString GetLogPath();
    // Counts, then processes every enabled files element and copy of the
    // root. The library is not used in uninstall mode; the display may be
    // null. Throws when the work has to stop; files written stay.
    void PerformInstallation(MXMLItem& root, MLargeResourceLibrary* library, MInstallDisplay* display,
                             bool uninstall);
    void ProcessFileTree(MString destination, MXMLItem& tree, bool rewritable, MCopyOptions& options);
    // Called once the destinations are checked and made, before the first
    // file, and after each files element, so the caller can record the run.
    void SetJournal(std::function<void()> journal) { journal_ = std::move(journal); }

    // What could not be deleted in the last run, in the order met (and what the caller added).
    const MStringList& GetUndeleted() const { return undeleted_; }
    int32_t GetErrorCount() const { return undeleted_.GetCount(); }
    void AddError(const MString& what) { undeleted_.Add(what); }
    // Tries again to remove the destinations that still held something when
    // their trees were removed, once the caller has taken its own files out
    // of them; those that are gone now no longer count.
    void RetryDestinationRemovals();

private:
    // The folder of one target, opened by descriptor, and the target's name in it.
    struct Place {
        platform::Directory folder;
        std::string name;
        bool reached = false;
    };

    static void EachDestination(MXMLItem& root, const std::function<void(MXMLItem&)>& visit);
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
    void RemoveDestination(const MString& destination);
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
    std::function<void()> journal_;
    MStringList undeleted_;
    MStringList leftDestinations_; // destinations in undeleted_ that may empty later
};
