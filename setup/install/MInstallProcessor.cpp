#include "setup/install/MInstallProcessor.h"

#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/system/MThread.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "presets/files/MPresetMerge.h"
#include "setup/install/MInstallDataItem.h"
#include "setup/install/MInstallDisplay.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <string>

using namespace MInstallScript;

namespace {

// Shows nothing and answers No: a run without a window ends where it would have to ask.
class SilentDisplay final : public MInstallDisplay {
public:
    void SetStatusText(const MString&) override {}
    void SetFileText(const MString&) override {}
    void SetItemProgress(int64_t, int64_t) override {}
    void SetTotalProgress(int64_t, int64_t) override {}
    void ProcessPendingMessages() override {}
    RewriteAnswer AskRewriteQuestion(const MString&) override { return No; }
};

SilentDisplay silentDisplay;

const char* Flag(bool value) { return value ? "1" : "0"; }

// A link or a file on the way is no passing state: it ends the element at once.
bool IsLinkRefusal(int error) { return error == ENOTDIR || error == ELOOP; }

// What OpenPlace could not reach for a removal is not there: a part of the way
// is missing or is no folder (a link on the way is another matter).
bool IsAbsent(int error) { return error == ENOENT || error == ENOTDIR; }

// Ten attempts 100 ms apart; after the last failure the caller goes on.
template <typename Step>
bool TryTenTimes(Step step)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (step())
            return true;
        if (IsLinkRefusal(errno))
            return false;
        MThread::Sleep(100);
    }
    return false;
}

// The folder at path, made with its parents when asked; false when it is
// missing and not to be made. Its links were checked (MRefuseUntrustedFolder),
// so one at the path itself is followed as those above it are, and the folder
// is reached where the system resolves its path to (ResolveReachedPath, by
// which the directory page measures it too); the caller checks that the folder
// held is the one the path names. A folder that the rule refuses where it
// would be made in, or one that cannot be made, throws; so does one to be made
// where no path could name it (below a link to a folder deeper than a path
// can name, or after a ".." that leads nowhere), before anything is made.
bool OpenFolder(platform::Directory& folder, const MString& path, bool create)
{
    const std::string native = path.ToUTF8();
    std::string resolved;
    const bool reached = platform::ResolveReachedPath(native, resolved);
    if (!reached && create)
        MThrowFileSystemError("Could not create path \"{0}\".", path);
    const std::string& at = reached ? resolved : native;
    platform::FoundFolderRefusal refused;
    if (create ? folder.Make(at, &refused) : folder.Open(at))
        return true;
    if (refused.reason != platform::FolderRefusal::None)
        throw MException(MFolderRefusalText(refused.reason, MString::FromUTF8(refused.path)));
    if (create)
        MThrowFileSystemError("Could not create path \"{0}\".", path);
    return false;
}

// A destination must be an absolute folder with every macro expanded, and
// the runner's to write into (no other user's link on the way, nor another
// user's folder, nor one that others may write). An uninstallation also
// refuses a destination that resolves elsewhere than it did when the files
// were installed.
void CheckDestination(MXMLItem& element, bool uninstall)
{
    const MString path = GetText(element, "currentpath");
    if (path.IsEmpty() || path.GetChar(0) != u'/' || path.Find(u'{') >= 0)
        throw MException(
            MStringFormatter(TranslateText("The destination \"{0}\" of {1} is not an absolute folder."))
                .Arg(path)
                .Arg(GetText(element, "name"))
                .ToString());
    const std::string native = path.ToUTF8();
    std::string resolved;
    const bool exists = platform::ResolvePath(native, resolved);
    const MString recorded = element.GetAttribute("resolvedpath", "");
    if (uninstall)
        MRefuseUntrustedFolder(path);
    else
        MRefuseFolderToMake(path);
    if (uninstall && exists && !recorded.IsEmpty()
        && MString::FromUTF8(resolved).ToUTF16() != recorded.ToUTF16())
        MThrowFolderMoved(path);
    if (!uninstall && exists)
        element.SetAttribute("resolvedpath", MString::FromUTF8(resolved));
}

// Below the folder of the library's directory, an element names the item at
// the start and of the size given.
bool ListsItem(MXMLItem& folder, int64_t start, int64_t size)
{
    for (int32_t i = 0; i < folder.GetChildCount(); ++i) {
        MXMLItem& child = *folder.GetChild(i);
        if ((child.GetAttribute("filestart", int64_t(-1)) == start
             && child.GetAttribute("filesize", int64_t(-1)) == size)
            || ListsItem(child, start, size))
            return true;
    }
    return false;
}

// The element's item is one of the library's: the element is the library's
// own, or a copy of one of its elements.
bool IsItemOf(MLargeResourceLibrary& library, MXMLItem& element)
{
    const int64_t start = element.GetAttribute("filestart", int64_t(-1));
    return start >= 0 && ListsItem(library, start, element.GetAttribute("filesize", int64_t(-1)));
}

// Permission bits written by the payload builder, in octal; never setuid,
// setgid, sticky or writable by others.
bool ReadMode(MXMLItem& element, unsigned& mode)
{
    const MString text = GetText(element, "mode");
    if (text.IsEmpty())
        return false;
    int32_t consumed = 0;
    const int64_t value = text.ParseInteger(8, &consumed);
    if (consumed != text.GetLength() || value < 0)
        return false;
    mode = unsigned(value) & 0755u;
    return true;
}

} // namespace

MInstallProcessor::MInstallProcessor() : buffer_(size_t(ChunkSize)) {}

MInstallProcessor::~MInstallProcessor()
{
    if (log_)
        std::fclose(log_);
}

MString MInstallProcessor::GetLogPath()
{
    return MFile::JoinPath(MFile::GetSystemPath(1), "InstallerLog.txt");
}

void MInstallProcessor::Log(const MString& line)
{
    if (listing_)
        return;
    // A processor that never works leaves the last run's log as it is.
    if (!logStarted_) {
        logStarted_ = true;
        try {
            const std::string path = GetLogPath().ToUTF8();
            const std::string old = MFile::JoinPath(MFile::GetSystemPath(1), "InstallerLog.old.txt").ToUTF8();
            // Only in a user data folder that passes the folder rule; opened
            // once, never through a link, and only appended to: another
            // processor starting its log meanwhile leaves no gap of zero bytes.
            MRefuseUntrustedFolder(MFile::GetSystemPath(1));
            if (platform::EntryExists(path) && !platform::IsSymbolicLink(path))
                std::rename(path.c_str(), old.c_str());
            log_ = platform::CreateAppendFileNoFollow(path);
        } catch (const MException&) {
            // Without a log the installation still works.
        }
    }
    if (!log_)
        return;
    // A log that cannot be written does not stop the installation.
    const std::string text = line.ToUTF8() + "\n";
    std::fwrite(text.data(), 1, text.size(), log_);
    std::fflush(log_);
}

void MInstallProcessor::PerformInstallation(MXMLItem& root, MLargeResourceLibrary* library,
                                            MInstallDisplay* display, bool uninstall)
{
    library_ = library;
    display_ = display ? display : &silentDisplay;
    totalBytes_ = bytesDone_ = itemSize_ = itemBytesDone_ = 0;
    totalFiles_ = filesDone_ = 0;
    undeleted_.Clear();
    leftDestinations_.Clear();
    processing_ = false;

    display_->SetStatusText(TranslateText("Checking installation..."));
    display_->ProcessPendingMessages();
    // Every destination is refused before anything is made; each is then
    // made or opened, checked again, and held for the rest of the run.
    struct DestinationsEnd {
        MInstallProcessor& processor;
        ~DestinationsEnd() { processor.destinations_.clear(); }
    } destinationsEnd {*this};
    destinations_.clear();
    EachDestination(root, uninstall, [&](MXMLItem& element) { CheckDestination(element, uninstall); });
    EachDestination(root, uninstall, [&](MXMLItem& element) {
        OpenDestination(element, uninstall, !uninstall && GetFlag(element, "createpath"));
    });
    CountFiles(root, uninstall);
    if (journal_)
        journal_();
    display_->SetStatusText(TranslateText("Copying files..."));
    display_->ProcessPendingMessages();

    processing_ = true;
    Log("Performing installation");
    for (MXMLItem* element : FilesElements(root, uninstall)) {
        MXMLItem& files = *element;
        if (uninstall && !GetFlag(files, "uninstall"))
            continue;
        // A tree that is not rewritable (the user's presets) stays with its folders.
        const bool keptOnPurpose = !GetFlag(files, "rewritable");
        for (MXMLItem* pass : Passes(files)) {
            MCopyOptions options = PassOptions(*pass, uninstall, GetText(*pass, "currentpath"));
            const MString destination = options.root;
            if (pass == &files)
                Log("Initiating install to " + destination);
            options.folder = Destination(*pass, uninstall);
            ProcessFileTree(destination, files, true, options);
            // The files of a pass are flushed together at its end, not one by
            // one: each has replaced its old version whole, and the journal
            // that follows must not describe more than the disk holds.
            if (!uninstall && options.folder)
                options.folder->SyncFileSystem();
            if (uninstall && GetFlag(*pass, "createpath") && !keptOnPurpose) {
                if (pass == &files)
                    Log("Deleting directory " + destination);
                RemoveDestination(destination, options.folder);
            }
        }
        if (journal_)
            journal_();
    }
}

std::vector<MInstallProcessor::PassRemovals> MInstallProcessor::ListRemovals(MXMLItem& root)
{
    std::vector<PassRemovals> passes;
    MInstallDisplay* const display = display_;
    display_ = &silentDisplay;
    struct ListingEnd {
        MInstallProcessor& processor;
        MInstallDisplay* display;
        ~ListingEnd()
        {
            processor.listing_ = nullptr;
            processor.display_ = display;
        }
    } listingEnd {*this, display};
    for (MXMLItem* files : FilesElements(root, true)) {
        if (!GetFlag(*files, "uninstall"))
            continue;
        for (MXMLItem* pass : Passes(*files)) {
            // A destination that a removal would refuse lists nothing.
            try {
                CheckDestination(*pass, true);
            } catch (const MException&) {
                continue;
            }
            passes.emplace_back(pass, std::vector<Removal>());
            listing_ = &passes.back().second;
            MCopyOptions options = PassOptions(*pass, true, GetText(*pass, "currentpath"));
            ProcessFileTree(options.root, *files, true, options);
        }
    }
    return passes;
}

void MInstallProcessor::RemoveDestination(const MString& destination, const platform::Directory* folder)
{
    const std::string native = destination.ToUTF8();
    if (!platform::EntryExists(native))
        return; // already gone
    // The user's link that led the files elsewhere stays with its folder.
    if (platform::IsSymbolicLink(native))
        return;
    // Only the folder that was checked: not one that a link put in its place since.
    if ((folder && !folder->IsFolderAt(native)) || !platform::RemoveDirectory(native)) {
        // It may still hold the caller's own files (RetryDestinationRemovals).
        undeleted_.Add(destination);
        leftDestinations_.Add(destination);
    }
}

void MInstallProcessor::RetryDestinationRemovals()
{
    // All of them leave the list first, and the deepest is tried first: a
    // destination inside another is gone, or counted, before its parent is
    // judged, whatever the order of the files elements.
    std::vector<MString> left;
    for (int32_t i = 0; i < leftDestinations_.GetCount(); ++i) {
        const MString& destination = leftDestinations_.GetItem(i);
        for (int32_t j = undeleted_.GetCount() - 1; j >= 0; --j)
            if (undeleted_.GetItem(j) == destination)
                undeleted_.RemoveAt(j);
        left.push_back(destination);
    }
    leftDestinations_.Clear();
    std::stable_sort(left.begin(), left.end(),
                     [](const MString& a, const MString& b) { return a.GetLength() > b.GetLength(); });
    for (const MString& destination : left) {
        const std::string native = destination.ToUTF8();
        if (platform::EntryExists(native) && !platform::RemoveDirectory(native))
            KeepFolder(destination, errno);
    }
}

void MInstallProcessor::KeepFolder(const MString& folder, int error)
{
    // A folder that stays only because it holds what the installation did not
    // place is no failure; one that holds what could not be deleted is.
    const MString below = folder + "/";
    bool holdsUndeleted = false;
    for (int32_t i = 0; i < undeleted_.GetCount() && !holdsUndeleted; ++i)
        holdsUndeleted = undeleted_.GetItem(i).Mid(0, below.GetLength()).ToUTF16() == below.ToUTF16();
    if ((error == ENOTEMPTY || error == EEXIST) && !holdsUndeleted) {
        Log("Keeping directory " + folder + ": it holds what the installation did not place");
        return;
    }
    undeleted_.Add(folder);
}

std::vector<MXMLItem*> MInstallProcessor::FilesElements(MXMLItem& root, bool uninstall)
{
    // An installation writes nothing for the records kept from an earlier
    // one; a removal takes them first, so that the folders they share with
    // the current records are empty when those are removed.
    std::vector<MXMLItem*> earlier;
    std::vector<MXMLItem*> current;
    MXMLItemIterator elements(&root, "files");
    while (MXMLItem* files = elements.Next())
        (GetFlag(*files, "earlier") ? earlier : current).push_back(files);
    if (!uninstall)
        return current;
    earlier.insert(earlier.end(), current.begin(), current.end());
    return earlier;
}

std::vector<MXMLItem*> MInstallProcessor::Passes(MXMLItem& files)
{
    std::vector<MXMLItem*> passes;
    if (GetFlag(files, "enabled"))
        passes.push_back(&files);
    MXMLItemIterator copies(&files, "copy");
    while (MXMLItem* copy = copies.Next())
        if (GetFlag(*copy, "enabled") && GetFlag(*copy, "windows"))
            passes.push_back(copy);
    return passes;
}

MInstallProcessor::MCopyOptions MInstallProcessor::PassOptions(MXMLItem& pass, bool uninstall,
                                                               const MString& root)
{
    MCopyOptions options;
    options.uninstall = uninstall;
    options.root = root;
    options.ignoreSubdirectories = GetFlag(pass, "ignoresubdirs") && options.root.Find(u'.') < 0;
    if (pass.GetName() == "copy") {
        MXMLItemIterator extensions(&pass, "extension");
        while (MXMLItem* extension = extensions.Next()) {
            options.sourceExtensions.Add(GetText(*extension, "src"));
            options.destinationExtensions.Add(GetText(*extension, "dst"));
        }
    }
    return options;
}

void MInstallProcessor::EachDestination(MXMLItem& root, bool uninstall,
                                        const std::function<void(MXMLItem&)>& visit)
{
    for (MXMLItem* files : FilesElements(root, uninstall)) {
        if (GetFlag(*files, "enabled"))
            visit(*files);
        MXMLItemIterator copies(files, "copy");
        while (MXMLItem* copy = copies.Next())
            if (GetFlag(*copy, "enabled"))
                visit(*copy);
    }
}

// The folder that holds path, opened by descriptor from the pass's
// destination (held since its check) down, and the last name of path. No
// component below the destination is followed when it is a link, and nothing
// above it is looked up again, so nothing is written, deleted or re-moded
// outside the destination however its folders are swapped meanwhile. A
// folder found on the way (not made), and for a removal a folder at path
// itself, is judged as a destination is, since another user could swap what
// it holds: the installation ends with the refusal, the uninstallation
// deletes nothing at or below it and logs why. False (errno set) when a
// component is a link (a removal logs that it leaves the target), is missing
// and not to be made, or is refused (EACCES: a removal counts the target as
// left), or path is not below the destination.
bool MInstallProcessor::OpenPlace(const MCopyOptions& options, const MString& path, bool create,
                                  platform::Directory& folder, std::string& name)
{
    const std::string base = options.root.ToUTF8();
    const std::string full = path.ToUTF8();
    const size_t start = base.size() + (base.empty() || base.back() != '/' ? 1 : 0);
    if (base.empty() || full.size() <= start || full.compare(0, base.size(), base) != 0
        || full[start - 1] != '/') {
        errno = EXDEV;
        return false;
    }
    if (!options.folder) {
        errno = ENOENT;
        return false;
    }
    const size_t slash = full.rfind('/');
    name = full.substr(slash + 1);
    const std::string relative = slash > start ? full.substr(start, slash - start) : std::string();
    platform::FoundFolderRefusal refused;
    bool opened = options.folder->OpenBelow(relative, create, folder, &refused);
    // A removal of the folder at path would take all it holds.
    if (opened && !create && folder.KindOf(name) == platform::Directory::Kind::Folder) {
        platform::Directory itself;
        if (!folder.OpenBelow(name, false, itself, &refused)
            && refused.reason != platform::FolderRefusal::None) {
            refused.path = relative.empty() ? name : relative + "/" + name;
            opened = false;
        }
    }
    if (opened || refused.reason == platform::FolderRefusal::None) {
        if (!opened && options.uninstall && errno == ELOOP) {
            const int error = errno;
            Log("Leaving " + path + ": it lies behind a link");
            errno = error;
        }
        return opened;
    }
    const MString reason
        = MFolderRefusalText(refused.reason, MFile::JoinPath(options.root, MString::FromUTF8(refused.path)));
    if (!options.uninstall)
        throw MException(reason);
    Log("Leaving " + path + ": " + reason);
    errno = EACCES;
    return false;
}

void MInstallProcessor::OpenDestination(MXMLItem& element, bool uninstall, bool create)
{
    const MString path = GetText(element, "currentpath");
    platform::Directory folder;
    if (!OpenFolder(folder, path, create))
        return; // missing: its pass finds nothing to reach
    // Checked again now that it exists, and the folder held is the one checked.
    CheckDestination(element, uninstall);
    if (!folder.IsFolderAt(path.ToUTF8()))
        MThrowFolderMoved(path);
    destinations_.emplace_back(&element, std::move(folder));
}

const platform::Directory* MInstallProcessor::Destination(MXMLItem& element, bool uninstall)
{
    const auto held = [&]() -> const platform::Directory* {
        for (const auto& [pass, folder] : destinations_)
            if (pass == &element)
                return &folder;
        return nullptr;
    };
    if (const platform::Directory* folder = held())
        return folder;
    // Missing at the start (made by an earlier pass, or never): opened now.
    OpenDestination(element, uninstall, false);
    return held();
}

platform::Directory MInstallProcessor::MakeFolder(const MString& folder, bool privateFolder)
{
    MRefuseFolderToMake(folder);
    const MString absolute = MFile::MakeAbsolutePath(folder);
    platform::Directory made;
    OpenFolder(made, absolute, true);
    MRefuseUntrustedFolder(folder, privateFolder);
    if (!made.IsFolderAt(absolute.ToUTF8()))
        MThrowFolderMoved(folder);
    // The folder held is judged itself: it is the one written into.
    const platform::FolderRefusal refusal = made.Check(privateFolder);
    if (refusal != platform::FolderRefusal::None)
        throw MException(MFolderRefusalText(refusal, folder));
    return made;
}

void MInstallProcessor::CountFiles(MXMLItem& root, bool uninstall)
{
    for (MXMLItem* element : FilesElements(root, uninstall)) {
        MXMLItem& files = *element;
        MXMLItem::ItemList collected;
        files.CollectSubItems("file", collected);
        int32_t count = 0;
        uint64_t bytes = 0;
        for (int32_t j = 0; j < collected.GetCount(); ++j) {
            MXMLItem& file = *collected.GetItem(j);
            if (uninstall) {
                ++count;
                continue;
            }
            const MString op = GetText(file, "op");
            if (op != "leave")
                ++count;
            if (op == "create" || op == "update")
                bytes += uint64_t(GetText(file, "filesize").ToInt64());
        }
        const size_t passes = Passes(files).size();
        totalFiles_ += count * int32_t(passes);
        totalBytes_ += bytes * passes;
    }
}

MString MInstallProcessor::TargetName(MXMLItem& tree, MXMLItem& child, const MCopyOptions& options)
{
    MString name = GetText(child, "name");
    if (name.IsEmpty())
        name = MFile::GetFileName(GetText(tree, "path"));
    const MString extension = MFile::GetExtension(name);
    for (int32_t k = 0; k < options.sourceExtensions.GetCount(); ++k)
        if (options.sourceExtensions.GetItem(k) == extension)
            return MFile::ChangeExtension(name, options.destinationExtensions.GetItem(k));
    return name;
}

bool MInstallProcessor::IsFlattened(const MCopyOptions& options, const MString& name)
{
    // A folder with a '.' (a bundle) keeps its place and its inner structure.
    return options.ignoreSubdirectories && name.Find(u'.') < 0;
}

MString MInstallProcessor::BundledPath(const MString& target)
{
    if (MFile::GetExtension(target) != "aaxplugin")
        return target;
    const char* architecture = MIsWindows64Bit() && target.FindNoCase("(x86)") < 0 ? "x64" : "Win32";
    return MFile::JoinPath(MFile::JoinPath(MFile::JoinPath(target, "Contents"), architecture),
                           MFile::GetFileName(target));
}

size_t MInstallProcessor::LongestPathWritten(MXMLItem& files, MXMLItem& pass, const MString& destination)
{
    MCopyOptions options = PassOptions(pass, false, destination);
    return LongestPathBelow(destination, files, options);
}

void MInstallProcessor::ForEachEntry(const MString& destination, MXMLItem& tree, const MCopyOptions& options,
                                     const EntryVisit& visit)
{
    for (int32_t i = 0; i < tree.GetChildCount(); ++i) {
        MXMLItem& child = *tree.GetChild(i);
        const bool isDirectory = child.GetName() == "dir";
        if (!isDirectory && child.GetName() != "file")
            continue;
        const MString name = TargetName(tree, child, options);
        // Names come from the script: they must stay below the destination.
        visit(child, isDirectory, name, MFile::JoinPathContained(destination, name));
    }
}

size_t MInstallProcessor::LongestPathBelow(const MString& destination, MXMLItem& tree, MCopyOptions& options)
{
    // The walk's names and places (ProcessFileTree), without its work.
    size_t longest = destination.ToUTF8().size();
    ForEachEntry(destination, tree, options,
                 [&](MXMLItem& child, bool isDirectory, const MString& name, const MString& target) {
                     if (!isDirectory) {
                         longest = std::max(longest, BundledPath(target).ToUTF8().size());
                     } else if (IsFlattened(options, name)) {
                         longest = std::max(longest, LongestPathBelow(destination, child, options));
                     } else {
                         const bool flattening = options.ignoreSubdirectories;
                         options.ignoreSubdirectories = false;
                         longest = std::max(longest, LongestPathBelow(target, child, options));
                         options.ignoreSubdirectories = flattening;
                     }
                 });
    return longest;
}

void MInstallProcessor::ProcessFileTree(MString destination, MXMLItem& tree, bool rewritable,
                                        MCopyOptions& options)
{
    rewritable = rewritable && GetFlag(tree, "rewritable");
    if (options.uninstall && (!GetFlag(tree, "uninstall") || !rewritable))
        return;
    ForEachEntry(destination, tree, options,
                 [&](MXMLItem& child, bool isDirectory, const MString& name, const MString& target) {
                     const MString userData = MFile::GetSystemPath(1);
                     if (destination == userData && !listing_)
                         MigrateUserData(userData);
                     const MString op = GetText(child, "op");
                     itemSize_ = itemBytesDone_ = 0;
                     if (isDirectory)
                         ProcessDirectory(destination, target, name, op, child, rewritable, options);
                     else
                         ProcessFile(target, op, child, rewritable, options);
                 });
}

void MInstallProcessor::ProcessDirectory(const MString& destination, const MString& target,
                                         const MString& name, const MString& op, MXMLItem& child,
                                         bool rewritable, MCopyOptions& options)
{
    Log("Processing directory \"" + target + "\" operation " + op);
    if (IsFlattened(options, name)) {
        ProcessFileTree(destination, child, rewritable, options);
        return;
    }
    // A folder with a '.' (a bundle) keeps its inner structure.
    const bool flattening = options.ignoreSubdirectories;
    options.ignoreSubdirectories = false;
    if (!options.uninstall && op == "create") {
        ShowFileLine("creating directory {0} ({1} of {2})", target);
        Log("Creating directory " + target);
        TryTenTimes([&] {
            platform::Directory folder;
            std::string name;
            return OpenPlace(options, target + "/.", true, folder, name);
        });
    }
    ProcessFileTree(target, child, rewritable, options);
    options.ignoreSubdirectories = flattening;
    if (options.uninstall || op == "delete") {
        if (options.uninstall)
            ShowTotalStep();
        else
            ShowFileLine("deleting directory {0} ({1} of {2})", target);
        if (listing_) {
            listing_->push_back({target, true});
            return;
        }
        using Kind = platform::Directory::Kind;
        platform::Directory folder;
        std::string entry;
        const bool reached = OpenPlace(options, target, false, folder, entry);
        if (!reached && !IsAbsent(errno)) {
            undeleted_.Add(target); // refused or behind a link: left, and logged so
            return;
        }
        const Kind kind = reached ? folder.KindOf(entry) : Kind::Missing;
        if (kind == Kind::Missing) {
            Log("No directory to delete at " + target);
        } else if (kind != Kind::Folder) {
            // A file or a link at its name was not made as this folder.
            Log("Leaving " + target + " alone: it is not a directory");
        } else {
            Log("Deleting directory " + target);
            if (!folder.RemoveFolder(entry))
                KeepFolder(target, errno);
        }
    }
}

void MInstallProcessor::ProcessFile(const MString& target, const MString& op, MXMLItem& child,
                                    bool rewritable, const MCopyOptions& options)
{
    Log("Processing file \"" + target + "\" operation " + op);
    if (options.uninstall || op == "delete") {
        DeleteFile(target, rewritable, options);
        return;
    }
    if (op != "create" && op != "update")
        return; // "leave"
    ShowFileLine("creating file {0} ({1} of {2})", target);
    const MString path = BundledPath(target);
    Log("Creating directory " + MFile::GetDirectory(path));
    Place place;
    place.reached = TryTenTimes([&] { return OpenPlace(options, path, true, place.folder, place.name); });
    const bool preset = !rewritable && path.FindNoCase("presets.") >= 0;
    if (preset && place.reached)
        RecoverPresetFile(path, place);
    const bool exists = place.reached ? place.folder.KindOf(place.name) != platform::Directory::Kind::Missing
                                      : MFile::Exists(path);
    Log(MString("File exists = ") + Flag(exists) + "  rewritable = " + Flag(rewritable));
    if (!rewritable) {
        if (!exists)
            WriteFile(path, exists, child, options, place);
        else if (preset && place.reached)
            MergePresetFile(path, child, place);
        return;
    }
    // The old file goes only when the rename puts the whole new one in its place.
    if (exists)
        Log("Pre-deleting file " + path);
    WriteFile(path, exists, child, options, place);
}

void MInstallProcessor::DeleteFile(const MString& target, bool rewritable, const MCopyOptions& options)
{
    if (options.uninstall)
        ShowTotalStep();
    else
        ShowFileLine("deleting file {0} ({1} of {2})", target);
    ++filesDone_;
    if (!rewritable)
        return;
    if (listing_) {
        listing_->push_back({target, false});
        return;
    }
    platform::Directory folder;
    std::string name;
    if (!OpenPlace(options, target, false, folder, name)) {
        // What lies behind a link below the destination, or in a folder
        // refused, was not installed here: left, and logged so.
        if (!IsAbsent(errno))
            undeleted_.Add(target);
        return;
    }
    if (folder.KindOf(name) == platform::Directory::Kind::Missing)
        return;
    Log("Deleting file " + target);
    const bool deleted
        = MFile::GetExtension(target) == "aaxplugin" ? folder.DeleteTree(name) : folder.DeleteFile(name);
    if (!deleted)
        undeleted_.Add(target);
}

void MInstallProcessor::WriteFile(const MString& target, bool existed, MXMLItem& element,
                                  const MCopyOptions& options, Place& place)
{
    Log("Rewriting file " + target);
    platform::ReplacementFile file;
    for (;;) {
        try {
            // Never through a link: neither one on the way to the target nor
            // one at it, which the rename replaces instead.
            if (!place.reached)
                place.reached = OpenPlace(options, target, true, place.folder, place.name);
            using Kind = platform::Directory::Kind;
            const Kind kind = place.reached ? place.folder.KindOf(place.name) : Kind::Missing;
            // A folder or a device at the target cannot be replaced by a file.
            const bool replaceable = kind != Kind::Folder && kind != Kind::Other;
            if (!place.reached || !replaceable || !file.Create(place.folder, place.name)) {
                place.reached = false;
                MThrowFileNotCreated(target);
            }
            Log("File successfuly created");
            break;
        } catch (const MException&) {
            if (existed && MFile::GetExtension(target) == "ttf")
                break;
            const MString question
                = MStringFormatter(TranslateText("Could not rewrite file\n\n{0}\n\n Do you want to try "
                                                 "again? If you select \"No\", the installation "
                                                 "will abort. If you select ignore, the installation will "
                                                 "continue without creating the file."))
                      .Arg(target)
                      .ToString();
            const MInstallDisplay::RewriteAnswer answer = display_->AskRewriteQuestion(question);
            if (answer == MInstallDisplay::Yes)
                continue;
            if (answer == MInstallDisplay::No) {
                Log("File could NOT been created. Terminating.");
                throw;
            }
            Log("File could NOT been created. Ignoring.");
            break;
        }
    }
    if (!file.IsOpen()) {
        Log("File not open!");
        return;
    }
    if (!library_)
        throw MException(TranslateText("There is no payload to install from."));
    MInstallDataItem item(*library_, element);
    itemSize_ = uint64_t(item.GetSize());
    Log("Writing file " + MString(int64_t(itemSize_)));
    // The payload carries no permissions of its own: the builder records them.
    unsigned mode = 0644;
    ReadMode(element, mode);
    try {
        for (;;) {
            display_->SetTotalProgress(int64_t(totalBytes_), int64_t(bytesDone_));
            display_->SetItemProgress(int64_t(itemSize_), int64_t(itemBytesDone_));
            display_->ProcessPendingMessages();
            const int32_t n = item.Read(buffer_.data(), ChunkSize);
            if (n <= 0)
                break;
            if (!file.Write(buffer_.data(), size_t(n)))
                MThrowFileSystemError("Error writing to file \"{0}\". Probably disk full.", target);
            bytesDone_ += uint64_t(n);
            itemBytesDone_ += uint64_t(n);
        }
        ++filesDone_;
        Log("Success, closing the file");
        if (!file.Commit(mode, false))
            MThrowFileSystemError("Error writing to file \"{0}\". Probably disk full.", target);
    } catch (const MException&) {
        // The old file, if any, stays whole; the new bytes go with the temporary file.
        Log("Error writing the file");
        throw;
    }
}

void MInstallProcessor::RecoverPresetFile(const MString& target, Place& place)
{
    // A merge cut short between its two renames left the user's presets only
    // in the merged file or the backup: one of them takes the name back first.
    using Kind = platform::Directory::Kind;
    const std::string merged = place.name + ".merged";
    const std::string backup = place.name + "backup";
    if (place.folder.KindOf(place.name) == Kind::Missing) {
        for (const std::string& left : {merged, backup})
            if (place.folder.KindOf(left) == Kind::File && place.folder.Rename(left, place.name, false)) {
                Log("Recovered preset file " + target + " from " + MString::FromUTF8(left));
                return;
            }
    } else if (place.folder.KindOf(merged) == Kind::File) {
        place.folder.DeleteFile(merged); // never committed: the file itself is the user's
    }
}

void MInstallProcessor::MergePresetFile(const MString& target, MXMLItem& element, Place& place)
{
    Log("Processing preset file " + target);
    // Only a regular file is read: a link or a FIFO is not ours to merge into.
    if (place.folder.KindOf(place.name) != platform::Directory::Kind::File) {
        Log("Skipping " + target + ": not a regular file");
        return;
    }
    // An update walks the installed files elements that its package does not
    // replace, whose items lie in another library: those are not read.
    if (!library_ || !IsItemOf(*library_, element)) {
        Log("Skipping " + target + ": its item is not in the data being installed");
        return;
    }
    // The installer's own item is read whole first, so its checksums are
    // compared: its damage ends the run, and the user's file stays as it is.
    MMemoryStream itemBytes;
    try {
        MInstallDataItem item(*library_, element);
        item.CopyTo(itemBytes);
    } catch (const MException&) {
        Log("Error reading the preset file's item");
        throw;
    }
    itemBytes.Rewind();
    try {
        MXMLItem existing;
        {
            MStdFileStream stream;
            stream.Open(target, MStdFileStream::ModeRead | MStdFileStream::ModeNoFollow);
            existing.LoadFromStream(stream);
        }
        MXMLItem incoming;
        incoming.LoadFromStream(itemBytes);
        if (MergePresets(existing, incoming, 0, true) <= 0)
            return;
        // The merged tree is whole on disk before the old file moves to the
        // backup, and the backup is replaced only by that move: at every
        // moment the user's presets are in the file, the backup or the merged file.
        const std::string merged = place.name + ".merged";
        const std::string backup = place.name + "backup";
        MMemoryStream bytes;
        existing.SaveToStream(bytes, false, "utf-8");
        platform::ReplacementFile file;
        if (!file.Create(place.folder, merged) || !file.Write(bytes.GetData(), size_t(bytes.GetSize()))
            || !file.Commit(0644))
            return;
        if (place.folder.KindOf(backup) == platform::Directory::Kind::Folder)
            place.folder.DeleteTree(backup);
        if (!place.folder.Rename(place.name, backup, true)) {
            place.folder.DeleteFile(merged);
            return;
        }
        place.folder.Rename(merged, place.name, true);
    } catch (const MException&) {
        // The user's file (unreadable, or no preset file) stays as it was, or in its backup.
    } catch (const std::exception&) {
    }
}

void MInstallProcessor::MigrateUserData(const MString& userData)
{
    // A file or folder already in the user data folder is the user's newer
    // one: it is kept, and the old one stays where it was.
    auto kept = [&](const MString& from, const MString& to) {
        if (!MFile::Exists(to))
            return false;
        Log("Keeping " + to + "; " + from + " stays where it was");
        return true;
    };
    const MString parent = MFile::GetDirectory(userData);
    MStringList names;
    try {
        MFile::GetFileList(false, true, parent, parent, false, names);
    } catch (const MException&) {
        return;
    }
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        const MString& name = names.GetItem(i);
        MString moved;
        const MString rest = name.Mid(1);
        if (!name.IsEmpty() && (name.GetChar(0) == u'm' || name.GetChar(0) == u'M')
            && (rest.FindNoCase("presets.xml") >= 0 || rest.FindNoCase("presets.active") >= 0))
            moved = name;
        else if (name == "StepSequencepresets.xml")
            moved = "MStepSequencepresets.xml";
        else
            continue;
        const MString from = MFile::JoinPath(parent, name);
        const MString to = MFile::JoinPath(userData, moved);
        if (kept(from, to))
            continue;
        try {
            MFile::Move(from, to);
        } catch (const MException&) {
            // Stays where it was.
        } catch (const std::exception&) {
        }
    }
    for (const char* folder : {"RErodevudAzuvuv", "Tarnwick IR"}) {
        const MString source = MFile::JoinPath(parent, folder);
        const MString target = MFile::JoinPath(userData, folder);
        if (!MFile::Exists(source) || kept(source, target))
            continue;
        // The source goes only once its copy is complete; a copy that fails
        // (an entry that is no regular file) is taken back and the source stays.
        try {
            MFile::CopyTree(source, target);
            MFile::DeleteTree(source);
        } catch (const MException& error) {
            Log("Not moved " + source + ": " + error.GetMessage());
            try {
                MFile::DeleteTree(target);
            } catch (const MException&) {
            }
        } catch (const std::exception&) {
        }
    }
}

void MInstallProcessor::ShowFileLine(const char* pattern, const MString& target)
{
    // The number of the file being worked on: the last one reads "n of n".
    const int32_t current = std::min(filesDone_ + 1, totalFiles_);
    display_->SetFileText(
        MStringFormatter(TranslateText(pattern)).Arg(target).Arg(current).Arg(totalFiles_).ToString());
    display_->ProcessPendingMessages();
}

void MInstallProcessor::ShowTotalStep()
{
    display_->SetTotalProgress(totalFiles_, filesDone_);
    display_->ProcessPendingMessages();
}
