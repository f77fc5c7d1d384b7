#include "setup/install/MInstallChoices.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

using namespace MInstallScript;

namespace MInstallChoices {

namespace {

// The elements of the root with the name, in document order.
template <typename Visit>
void ForEachChild(MXMLItem& parent, const char* name, const Visit& visit)
{
    for (int32_t i = 0; i < parent.GetChildCount(); ++i)
        if (parent.GetChild(i)->GetName() == name)
            visit(*parent.GetChild(i));
}

MString Absolute(const MPathMacros& macros, const MString& path)
{
    return MFile::MakeAbsolutePath(macros.Expand(path));
}

bool ParentExists(const MString& path) { return MFile::Exists(MFile::GetDirectory(path)); }

MString DefaultPath(MXMLItem& directory, const MPathMacros& macros)
{
    const MString first = Absolute(macros, GetText(directory, "default"));
    MStringList others;
    ForEachChild(directory, "default", [&](MXMLItem& item) { others.Add(Absolute(macros, item.GetText())); });
    if (MFile::Exists(first))
        return first;
    for (int32_t i = 0; i < others.GetCount(); ++i)
        if (MFile::Exists(others.GetItem(i)))
            return others.GetItem(i);
    if (ParentExists(first))
        return first;
    for (int32_t i = 0; i < others.GetCount(); ++i)
        if (ParentExists(others.GetItem(i)))
            return others.GetItem(i);
    return first;
}

MString RememberedId(MXMLItem& directory, bool x64) { return GetText(directory, "id") + (x64 ? "64" : ""); }

// What the system measures a path by.
size_t Bytes(const MString& text) { return text.ToUTF8().size(); }

// The refusal of a row's folder, which the box names by the row's label: a
// path of thousands of characters would not fit it.
MException RowRefusal(const char* pattern, const MString& label, const MString& detail = MString())
{
    return MException(MStringFormatter(TranslateText(pattern)).Arg(label).Arg(detail).ToString());
}

// A name of hundreds of characters is shown by its start.
MString ShortName(const MString& name)
{
    constexpr int32_t shown = 32;
    if (name.GetLength() <= shown + 8)
        return name;
    return name.Mid(0, name.CharacterStart(shown)) + MString::FromUTF8("\u2026");
}

// The longer of the path as written (the installation names its files so)
// and as the system reaches it, its links followed as the installation
// follows them; more than any path may have where a part of it lies at a real
// path the system cannot give. A ".." after a name that is missing or no
// folder leads nowhere the system could go back from: the row is refused.
size_t ReachedBytes(const MString& path, const MString& label)
{
    const std::string written = path.ToUTF8();
    std::string reached;
    if (platform::ResolveReachedPath(written, reached))
        return std::max(written.size(), reached.size());
    if (errno == ENAMETOOLONG)
        return SIZE_MAX;
    throw RowRefusal("The folder for \"{0}\" cannot be created: a \"..\" in its path follows a name that is "
                     "not a folder.",
                     label);
}

// The write test of a folder about to be made: a folder of its own made and
// removed in the deepest folder of the path that exists, held by descriptor
// as the folder rule reached it, so that nothing is made where a link planted
// meanwhile points.
void CheckWritable(const MString& path)
{
    MString existing = path;
    while (!platform::EntryExists(existing.ToUTF8()))
        existing = MFile::GetDirectory(existing);
    platform::Directory folder;
    platform::FolderRefusal refusal = platform::FolderRefusal::None;
    if (!folder.OpenTrusted(existing.ToUTF8(), &refusal)) {
        if (refusal != platform::FolderRefusal::None)
            throw MException(MFolderRefusalText(refusal, existing));
        MThrowFileSystemError("The folder \"{0}\" cannot be created or written.", path);
    }
    // A name of its own: a folder that stood there before is never removed.
    for (int32_t attempt = 0;; ++attempt) {
        const std::string probe
            = ".tarnwick-folder-check" + (attempt ? std::to_string(attempt) : std::string());
        if (folder.MakeFolder(probe)) {
            folder.RemoveFolder(probe);
            return;
        }
        if (errno != EEXIST || attempt == 100)
            MThrowFileSystemError("The folder \"{0}\" cannot be created or written.", path);
    }
}

} // namespace

void ForEachComponentElement(MXMLItem& script, const std::function<void(MXMLItem&)>& visit)
{
    ForEachChild(script, "files", [&](MXMLItem& files) {
        visit(files);
        ForEachChild(files, "copy", visit);
    });
}

bool DecideUnofferedElement(MXMLItem& element)
{
    if (GetFlag(element, "required"))
        SetFlag(element, "enabled", true);
    else if (GetInteger(element, "windows") == 0)
        SetFlag(element, "enabled", false);
    else
        return false;
    return true;
}

bool IsComponentTicked(MXMLItem& first, const MString& configurationId)
{
    if (!first.HasAttribute("configurations"))
        return true;
    const MStringList ids = first.GetAttribute().Split(u',');
    for (int32_t i = 0; i < ids.GetCount(); ++i)
        if (ids.GetItem(i) == configurationId)
            return true;
    return false;
}

void LoadDefaultPaths(MXMLItem& document)
{
    try {
        document.LoadFromFile(GetDefaultPathsFile());
    } catch (const MException&) {
        document.Clear();
        document.SetName("DefaultPaths");
    }
}

DirectoryList GetDirectoryRows(MXMLItem& script, bool x64)
{
    DirectoryList rows;
    ForEachChild(script, "directory", [&](MXMLItem& directory) {
        SetFlag(directory, "Available", false);
        if (GetInteger(directory, "windows") == 0)
            return;
        if (GetFlag(directory, "x64") && !(x64 && MIsWindows64Bit()))
            return;
        SetFlag(directory, "Available", true);
        rows.Add(&directory);
    });
    return rows;
}

bool UpdateAvailability(MXMLItem& script, const DirectoryList& rows)
{
    bool noneUsed = true;
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        MXMLItem& directory = *rows.GetItem(i);
        const MString macro = "{" + GetText(directory, "id") + "}";
        bool used = false;
        ForEachComponentElement(script, [&](MXMLItem& element) {
            if (!used && GetFlag(element, "enabled"))
                used = GetText(element, "destination").FindNoCase(macro) >= 0;
        });
        SetFlag(directory, "Available", used);
        noneUsed = noneUsed && !used;
    }
    return noneUsed;
}

void CheckTargetFolder(MXMLItem& script, MXMLItem& directory, const MString& path, const MPathMacros& macros,
                       bool mainPath)
{
    const MString label = GetText(directory, "name");
    if (path.IsEmpty() || path.GetChar(0) != u'/')
        throw MException(
            MStringFormatter(
                TranslateText("The folder for \"{0}\" must be a full path beginning with \"/\"."))
                .Arg(label)
                .ToString());
    // A name or a path the file system does not take would fail only once
    // the copying has begun, folder by folder.
    const MString absolute = MFile::MakeAbsolutePath(path);
    const char* folderTooLong = "The folder for \"{0}\" cannot be created: its path is longer than the 4,095 "
                                "bytes a path may have.";
    if (Bytes(absolute) > platform::MaxPathBytes)
        throw RowRefusal(folderTooLong, label);
    const MStringList components = MSplitPath(absolute);
    for (int32_t i = 0; i < components.GetCount(); ++i)
        if (Bytes(components.GetItem(i)) > platform::MaxNameBytes)
            throw RowRefusal("The folder for \"{0}\" cannot be created: its name \"{1}\" is longer than the "
                             "255 bytes a name may have.",
                             label, ShortName(components.GetItem(i)));
    const size_t folder = ReachedBytes(absolute, label);
    if (folder > platform::MaxPathBytes)
        throw RowRefusal(folderTooLong, label);
    // Everything the installation writes below the folder must be named by a
    // path as well: the installed program is started by its path, and the
    // uninstaller finds its state by it.
    size_t longest = mainPath ? folder + 1 + std::max(Bytes("setup.exe"), Bytes("setup.state")) : folder;
    const MString macro = "{" + GetText(directory, "id") + "}";
    ForEachChild(script, "files", [&](MXMLItem& files) {
        for (MXMLItem* pass : MInstallProcessor::Passes(files)) {
            if (GetText(*pass, "destination").FindNoCase(macro) < 0)
                continue;
            const MString destination = macros.Expand(GetText(*pass, "destination"));
            const size_t below
                = MInstallProcessor::LongestPathWritten(files, *pass, destination) - Bytes(destination);
            const size_t reached = ReachedBytes(destination, label);
            longest = std::max(longest, reached == SIZE_MAX ? reached : reached + below);
        }
    });
    if (longest > platform::MaxPathBytes)
        throw RowRefusal("The folder for \"{0}\" cannot take the installation: the paths of the files "
                         "installed in it would be longer than the 4,095 bytes a path may have.",
                         label);
    // The folder rule first: nothing is made where another user's link leads.
    MRefuseFolderToMake(absolute);
    CheckWritable(absolute);
}

MString GetDefaultPathsFile() { return MFile::JoinPath(MFile::GetSystemPath(1), "DefaultPaths.xml"); }

MString GetInitialPath(MXMLItem& script, MXMLItem& directory, const MXMLItem& remembered,
                       const MPathMacros& macros, bool x64)
{
    if (GetText(directory, "id") == "destination") {
        try {
            return MFile::GetSoftwareInstallationPath(GetText(script, "installationname"));
        } catch (const MException&) {
            return DefaultPath(directory, macros);
        }
    }
    if (GetFlag(directory, "StoreSystemDefaults")) {
        const MXMLItem* path = remembered.FindSubItem("Path", "id", RememberedId(directory, x64));
        if (path && MFile::DirectoryExists(path->GetText()))
            return path->GetText();
    }
    return DefaultPath(directory, macros);
}

void SaveDefaultPaths(const DirectoryList& rows, const MStringList& paths, bool x64)
{
    MXMLItem document("DefaultPaths");
    LoadDefaultPaths(document);
    for (int32_t i = 0; i < rows.GetCount(); ++i) {
        MXMLItem& directory = *rows.GetItem(i);
        const MString path = MFile::MakeAbsolutePath(paths.GetItem(i));
        directory.SetAttribute("path", path);
        if (GetFlag(directory, "StoreSystemDefaults"))
            document.GetOrAddSubItem("Path", "id", RememberedId(directory, x64))->SetText(path);
    }
    try {
        // The user data folder, made when missing and never below another user's link.
        const MString folder = MModule::GetDataPath_User(MString(), false);
        document.SaveToFile(MFile::JoinPath(folder, "DefaultPaths.xml"), false, "utf-8");
    } catch (const MException&) {
        // The paths are only remembered for the next run.
    }
}

} // namespace MInstallChoices
