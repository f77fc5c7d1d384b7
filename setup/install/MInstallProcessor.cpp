#include "setup/install/MInstallProcessor.h"

#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/system/MThread.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "platform/FileSystem.h"
#include "presets/files/MPresetMerge.h"
#include "setup/install/MInstallDisplay.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"

#include <exception>
#include <memory>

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

// Ten attempts 100 ms apart; after the last failure the caller goes on.
template <typename Step>
void TryTenTimes(Step step)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            step();
            return;
        } catch (const MException&) {
            MThread::Sleep(100);
        }
    }
}

// A directory component between the root (excluded) and the path (included)
// is a symbolic link: whatever lies there may be outside the installation.
bool PassesThroughLink(const MString& root, const MString& path)
{
    const int32_t n = root.GetLength();
    if (n == 0 || path.GetLength() <= n || path.Mid(0, n).ToUTF16() != root.ToUTF16())
        return false;
    for (MString p = path; p.GetLength() > n; p = MFile::GetDirectory(p))
        if (platform::IsSymbolicLink(p.ToUTF8()))
            return true;
    return false;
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

struct ItemCloser {
    void operator()(MLargeResourceLibraryStream* item) const { MLargeResourceLibrary::CloseItem(item); }
};
using ItemHolder = std::unique_ptr<MLargeResourceLibraryStream, ItemCloser>;

} // namespace

MInstallProcessor::MInstallProcessor() : buffer_(size_t(ChunkSize))
{
    try {
        const MString path = MFile::JoinPath(MFile::GetSystemPath(1), "InstallerLog.txt");
        MStdFileStream log;
        log.OpenCreate(path);
        log.Close();
        logPath_ = path;
    } catch (const MException&) {
        // Without a log the installation still works.
    }
}

void MInstallProcessor::Log(const MString& line)
{
    if (logPath_.IsEmpty())
        return;
    // Each line is appended at the file's current end, so another processor
    // emptying the log in between leaves no gap of zero bytes.
    try {
        MStdFileStream log;
        log.OpenAppend(logPath_);
        log.WriteLine(line);
        log.Close();
    } catch (const MException&) {
        // A log that cannot be written does not stop the installation.
    }
}

void MInstallProcessor::PerformInstallation(MXMLItem& root, MLargeResourceLibrary* library,
                                            MInstallDisplay* display, bool uninstall)
{
    library_ = library;
    display_ = display ? display : &silentDisplay;
    totalBytes_ = bytesDone_ = itemSize_ = itemBytesDone_ = 0;
    totalFiles_ = filesDone_ = 0;
    errorCount_ = 0;

    display_->SetStatusText(TranslateText("Checking installation..."));
    display_->ProcessPendingMessages();
    CountFiles(root, uninstall);
    display_->SetStatusText(TranslateText("Copying files..."));
    display_->ProcessPendingMessages();

    Log("Performing installation");
    MXMLItemIterator elements(&root, "files");
    while (MXMLItem* element = elements.Next()) {
        MXMLItem& files = *element;
        if (uninstall && !GetFlag(files, "uninstall"))
            continue;
        if (GetFlag(files, "enabled")) {
            const MString destination = GetText(files, "currentpath");
            Log("Initiating install to " + destination);
            MCopyOptions options;
            options.uninstall = uninstall;
            options.ignoreSubdirectories = GetFlag(files, "ignoresubdirs") && destination.Find(u'.') < 0;
            options.root = destination;
            ProcessFileTree(destination, files, true, options);
            if (uninstall && GetFlag(files, "createpath")) {
                Log("Deleting directory " + destination);
                try {
                    MFile::RemoveDirectory(destination);
                } catch (const MException&) {
                    ++errorCount_;
                }
            }
        }
        MXMLItemIterator copies(&files, "copy");
        while (MXMLItem* item = copies.Next()) {
            MXMLItem& copy = *item;
            if (!GetFlag(copy, "enabled") || !GetFlag(copy, "windows"))
                continue;
            const MString destination = GetText(copy, "currentpath");
            MCopyOptions options;
            options.uninstall = uninstall;
            options.ignoreSubdirectories = GetFlag(copy, "ignoresubdirs") && destination.Find(u'.') < 0;
            options.root = destination;
            MXMLItemIterator extensions(&copy, "extension");
            while (MXMLItem* extension = extensions.Next()) {
                options.sourceExtensions.Add(GetText(*extension, "src"));
                options.destinationExtensions.Add(GetText(*extension, "dst"));
            }
            ProcessFileTree(destination, files, true, options);
            if (uninstall && GetFlag(copy, "createpath")) {
                try {
                    MFile::RemoveDirectory(destination);
                } catch (const MException&) {
                    ++errorCount_;
                }
            }
        }
    }
}

void MInstallProcessor::CountFiles(MXMLItem& root, bool uninstall)
{
    MXMLItemIterator elements(&root, "files");
    while (MXMLItem* element = elements.Next()) {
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
        if (GetFlag(files, "enabled")) {
            if (!uninstall && GetFlag(files, "createpath"))
                MFile::CreatePath(GetText(files, "currentpath"));
            totalFiles_ += count;
            totalBytes_ += bytes;
        }
        MXMLItemIterator copies(&files, "copy");
        while (MXMLItem* item = copies.Next()) {
            MXMLItem& copy = *item;
            if (!GetFlag(copy, "enabled"))
                continue;
            if (!uninstall && GetFlag(copy, "createpath"))
                MFile::CreatePath(GetText(copy, "currentpath"));
            if (GetFlag(copy, "windows")) {
                totalFiles_ += count;
                totalBytes_ += bytes;
            }
        }
    }
}

void MInstallProcessor::ProcessFileTree(MString destination, MXMLItem& tree, bool rewritable,
                                        MCopyOptions& options)
{
    rewritable = rewritable && GetFlag(tree, "rewritable");
    if (options.uninstall && (!GetFlag(tree, "uninstall") || !rewritable))
        return;
    for (int32_t i = 0; i < tree.GetChildCount(); ++i) {
        MXMLItem& child = *tree.GetChild(i);
        const bool isDirectory = child.GetName() == "dir";
        if (!isDirectory && child.GetName() != "file")
            continue;
        MString name = GetText(child, "name");
        if (name.IsEmpty())
            name = MFile::GetFileName(GetText(tree, "path"));
        if (options.sourceExtensions.GetCount() > 0) {
            const MString extension = MFile::GetExtension(name);
            for (int32_t k = 0; k < options.sourceExtensions.GetCount(); ++k) {
                if (options.sourceExtensions.GetItem(k) == extension) {
                    name = MFile::ChangeExtension(name, options.destinationExtensions.GetItem(k));
                    break;
                }
            }
        }
        // Names come from the script: they must stay below the destination.
        const MString target = MFile::JoinPathContained(destination, name);
        const MString userData = MFile::GetSystemPath(1);
        if (destination == userData)
            MigrateUserData(userData);
        const MString op = GetText(child, "op");
        itemSize_ = itemBytesDone_ = 0;
        if (isDirectory)
            ProcessDirectory(destination, target, name, op, child, rewritable, options);
        else
            ProcessFile(target, op, child, rewritable, options);
    }
}

void MInstallProcessor::ProcessDirectory(const MString& destination, const MString& target,
                                         const MString& name, const MString& op, MXMLItem& child,
                                         bool rewritable, MCopyOptions& options)
{
    Log("Processing directory \"" + target + "\" operation " + op);
    const bool hasDot = name.Find(u'.') >= 0;
    if (options.ignoreSubdirectories && !hasDot) {
        ProcessFileTree(destination, child, rewritable, options);
        return;
    }
    // A folder with a '.' (a bundle) keeps its inner structure.
    const bool flattening = options.ignoreSubdirectories;
    options.ignoreSubdirectories = false;
    if (!options.uninstall && op == "create") {
        ShowFileLine("creating directory {0} ({1} of {2})", target);
        Log("Creating directory " + target);
        if (!PassesThroughLink(options.root, target))
            TryTenTimes([&] { MFile::CreatePath(target); });
    }
    ProcessFileTree(target, child, rewritable, options);
    options.ignoreSubdirectories = flattening;
    if (options.uninstall || op == "delete") {
        if (options.uninstall)
            ShowTotalStep();
        else
            ShowFileLine("deleting directory {0} ({1} of {2})", target);
        Log("Deleting directory " + target);
        if (MFile::Exists(target)) {
            try {
                if (PassesThroughLink(options.root, MFile::GetDirectory(target)))
                    ++errorCount_;
                else
                    MFile::RemoveDirectory(target);
            } catch (const MException&) {
                ++errorCount_;
            }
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
    MString path = target;
    if (MFile::GetExtension(path) == "aaxplugin") {
        const char* architecture = MIsWindows64Bit() && path.FindNoCase("(x86)") < 0 ? "x64" : "Win32";
        path = MFile::JoinPath(MFile::JoinPath(MFile::JoinPath(path, "Contents"), architecture),
                               MFile::GetFileName(target));
    }
    const MString directory = MFile::GetDirectory(path);
    Log("Creating directory " + directory);
    if (!PassesThroughLink(options.root, directory))
        TryTenTimes([&] { MFile::CreatePath(directory); });
    const bool exists = MFile::Exists(path);
    Log(MString("File exists = ") + Flag(exists) + "  rewritable = " + Flag(rewritable));
    if (!rewritable) {
        if (!exists)
            WriteFile(path, exists, child, options);
        else if (path.FindNoCase("presets.") >= 0)
            MergePresetFile(path, child, options);
        return;
    }
    if (exists) {
        Log("Pre-deleting file " + path);
        if (!PassesThroughLink(options.root, directory))
            TryTenTimes([&] { MFile::Delete(path); });
    }
    WriteFile(path, exists, child, options);
}

void MInstallProcessor::DeleteFile(const MString& target, bool rewritable, const MCopyOptions& options)
{
    if (options.uninstall)
        ShowTotalStep();
    else
        ShowFileLine("deleting file {0} ({1} of {2})", target);
    ++filesDone_;
    if (!rewritable || !MFile::Exists(target))
        return;
    Log("Deleting file " + target);
    // What lies behind a link below the destination was not installed here.
    if (PassesThroughLink(options.root, MFile::GetDirectory(target))) {
        ++errorCount_;
        return;
    }
    try {
        if (MFile::GetExtension(target) == "aaxplugin")
            MFile::DeleteTree(target);
        else
            MFile::Delete(target);
    } catch (const MException&) {
        ++errorCount_;
    }
}

void MInstallProcessor::WriteFile(const MString& target, bool existed, MXMLItem& element,
                                  const MCopyOptions& options)
{
    Log("Rewriting file " + target);
    MStdFileStream file;
    for (;;) {
        try {
            // Never through a link: neither one at the target nor one on the way to it.
            if (PassesThroughLink(options.root, MFile::GetDirectory(target)))
                MThrowFileNotCreated(target);
            file.Open(target,
                      MStdFileStream::ModeWrite | MStdFileStream::ModeCreate | MStdFileStream::ModeNoFollow);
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
    ItemHolder item(library_->OpenItem(element));
    itemSize_ = uint64_t(item->GetSize());
    Log("Writing file " + MString(int64_t(itemSize_)));
    try {
        for (;;) {
            display_->SetTotalProgress(int64_t(totalBytes_), int64_t(bytesDone_));
            display_->SetItemProgress(int64_t(itemSize_), int64_t(itemBytesDone_));
            display_->ProcessPendingMessages();
            const int32_t n = item->Read(buffer_.data(), ChunkSize);
            if (n <= 0)
                break;
            file.Write(buffer_.data(), n);
            bytesDone_ += uint64_t(n);
            itemBytesDone_ += uint64_t(n);
        }
        ++filesDone_;
        Log("Success, closing the file");
        file.Close();
    } catch (const MException&) {
        Log("Error writing the file");
        try {
            file.Close();
        } catch (const MException&) {
            // The write error is the one to report.
        }
        throw;
    }
    // The payload carries no permissions of its own: the builder records them.
    unsigned mode = 0;
    if (ReadMode(element, mode) && !platform::SetFileMode(target.ToUTF8(), mode))
        MThrowFileSystemError("Could not set the permissions of \"{0}\".", target);
}

void MInstallProcessor::MergePresetFile(const MString& target, MXMLItem& element, const MCopyOptions& options)
{
    Log("Processing preset file " + target);
    try {
        if (platform::IsSymbolicLink(target.ToUTF8())
            || PassesThroughLink(options.root, MFile::GetDirectory(target)))
            return; // a file that is not ours to merge into
        MXMLItem existing;
        existing.LoadFromFile(target);
        MXMLItem incoming;
        {
            ItemHolder item(library_ ? library_->OpenItem(element) : nullptr);
            if (!item)
                return;
            incoming.LoadFromStream(*item);
        }
        if (MergePresets(existing, incoming, 0, true) <= 0)
            return;
        // The merged tree is complete on disk before the old file moves, so a
        // failure leaves the old file or its backup, never neither.
        const MString merged = target + ".merged";
        existing.SaveToFile(merged, false, "utf-8");
        const MString backup = target + "backup";
        if (MFile::Exists(backup))
            MFile::DeleteTree(backup);
        try {
            MFile::Rename(target, backup);
        } catch (const MException&) {
            MFile::Delete(merged);
            return;
        }
        MFile::Rename(merged, target);
    } catch (const MException&) {
        // The file stays as it was, or in its backup.
    } catch (const std::exception&) {
    }
}

void MInstallProcessor::MigrateUserData(const MString& userData)
{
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
        try {
            MFile::Move(MFile::JoinPath(parent, name), MFile::JoinPath(userData, moved));
        } catch (const MException&) {
            // Stays where it was.
        } catch (const std::exception&) {
        }
    }
    for (const char* folder : {"RErodevudAzuvuv", "Tarnwick IR"}) {
        const MString source = MFile::JoinPath(parent, folder);
        if (!MFile::Exists(source))
            continue;
        // The source goes only once its copy is complete.
        try {
            MFile::CopyTree(source, MFile::JoinPath(userData, folder));
            MFile::DeleteTree(source);
        } catch (const MException&) {
        } catch (const std::exception&) {
        }
    }
}

void MInstallProcessor::ShowFileLine(const char* pattern, const MString& target)
{
    display_->SetFileText(
        MStringFormatter(TranslateText(pattern)).Arg(target).Arg(filesDone_).Arg(totalFiles_).ToString());
    display_->ProcessPendingMessages();
}

void MInstallProcessor::ShowTotalStep()
{
    display_->SetTotalProgress(totalFiles_, filesDone_);
    display_->ProcessPendingMessages();
}
