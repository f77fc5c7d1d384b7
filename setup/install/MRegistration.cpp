#include "setup/install/MRegistration.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/system/MRegistryKey.h"
#include "foundation/system/MRegistryStore.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/font/MSystemFontList.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "setup/install/MInstallDisplay.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MShortcuts.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"
#include "setup/update/MWebServer.h"

#include <cerrno>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace MInstallScript;

namespace MRegistration {

namespace {

// Of "setup.state": 0 when no uninstall entry belongs to the installation
// (a run that failed before writing one); missing in states that predate it.
constexpr const char* EntryAttribute = "uninstallentry";

// System folders of the shortcuts, for all users or for the current one.
enum : int { AllStartMenuPrograms = 9, UserStartMenuPrograms = 10, AllStartMenu = 7, UserStartMenu = 8 };
enum : int { AllDesktop = 11, UserDesktop = 12 };

MString DesktopFolder(int32_t adminRights)
{
    return MFile::GetSystemPath(adminRights ? AllDesktop : UserDesktop);
}

void ShowStatus(MInstallDisplay* display, const char* text)
{
    if (display) {
        display->SetStatusText(TranslateText(text));
        display->ProcessPendingMessages();
    }
}

// One key name: a name with a separator or a relative step would reach a key
// outside the uninstall key.
bool IsSingleKeyName(const MString& name)
{
    return !name.IsEmpty() && name != "." && name != ".." && name.Find(u'\\') < 0 && name.Find(u'/') < 0
        && name.Find(u'\0') < 0;
}

void SetCurrentPath(MXMLItem& element, const MPathMacros& macros)
{
    if (GetFlag(element, "enabled"))
        element.SetAttribute("currentpath", macros.Expand(GetText(element, "destination")));
}

// A files element, marked as records of an earlier installation, that
// removes what one pass of it placed: every name as it was written (copies
// and flattening already applied), below the pass's destination. Folders
// that the current installation records as well are not removed here, only
// named on the way (as in "guide/start.md"), so they are removed once,
// after everything in them.
void AddEarlierRecords(MXMLItem& script, MXMLItem& pass, const std::vector<MInstallProcessor::Removal>& kept)
{
    MXMLItem* element = new MXMLItem(&script, "files");
    element->SetAttribute("name", GetText(pass, "name"));
    element->SetAttribute("earlier", 1);
    element->SetAttribute("enabled", 1);
    const MString root = GetText(pass, "currentpath");
    element->SetAttribute("currentpath", root);
    if (pass.HasAttribute("resolvedpath"))
        element->SetAttribute("resolvedpath", pass.GetAttribute());
    element->SetAttribute("createpath", GetFlag(pass, "createpath") ? 1 : 0);
    std::set<std::u16string> folders;
    for (const MInstallProcessor::Removal& removal : kept)
        if (removal.folder)
            folders.insert(removal.target.ToUTF16());
    std::map<std::u16string, MXMLItem*> made;
    for (const MInstallProcessor::Removal& removal : kept) {
        // Below the destination: the walk joined each name to it.
        const MString relative
            = removal.target.Mid(root.GetLength() + (root.GetChar(root.GetLength() - 1) == u'/' ? 0 : 1));
        MXMLItem* parent = element;
        MString at = removal.target.Mid(0, removal.target.GetLength() - relative.GetLength() - 1);
        MString name;
        const MStringList parts = relative.Split(u'/');
        for (int32_t i = 0; i < parts.GetCount(); ++i) {
            at = at + "/" + parts.GetItem(i);
            name = name.IsEmpty() ? parts.GetItem(i) : name + "/" + parts.GetItem(i);
            const bool last = i + 1 == parts.GetCount();
            if (last && !removal.folder) {
                MXMLItem* file = new MXMLItem(parent, "file");
                file->SetAttribute("name", name);
                file->SetAttribute("op", MString("leave"));
            } else if (folders.count(at.ToUTF16())) {
                MXMLItem*& folder = made[at.ToUTF16()];
                if (!folder) {
                    folder = new MXMLItem(parent, "dir");
                    folder->SetAttribute("name", name);
                    folder->SetAttribute("op", MString("leave"));
                }
                parent = folder;
                name = MString();
            }
        }
    }
}

// A missing state is one that could not be opened (MErrorOpen): the
// uninstaller shows its own text for it.
[[noreturn]] void ThrowStateMissing()
{
    throw MException(TranslateText("The software definition file is missing. Nothing has been removed."),
                     MErrorOpen);
}

[[noreturn]] void ThrowStateRefused(const MString& directory)
{
    throw MException(StateRefusedText(directory, "Nothing has been removed."));
}

// Replaces the file name in the folder held with what the source gives from
// its position on, through a file renamed over it; errors name the path.
void ReplaceInFolder(const platform::Directory& folder, const char* name, MStream& source, unsigned mode,
                     const MString& path)
{
    platform::ReplacementFile file;
    if (!file.Create(folder, name))
        MThrowFileNotCreated(path);
    std::vector<char> chunk(65536);
    for (int32_t n; (n = source.Read(chunk.data(), int32_t(chunk.size()))) > 0;)
        if (!file.Write(chunk.data(), size_t(n)))
            MThrowFileSystemError("Error writing to file \"{0}\". Probably disk full.", path);
    if (!file.Commit(mode))
        MThrowFileSystemError("Error writing to file \"{0}\". Probably disk full.", path);
}

// Adds "mainpath" and "adminrights" and saves the root as "setup.state" in
// the main path held, replacing the old state whole.
void SaveState(MXMLItem& script, const platform::Directory& folder, const MString& mainPath,
               int32_t adminRights)
{
    script.SetAttribute("mainpath", mainPath);
    script.SetAttribute("adminrights", int(adminRights));
    MMemoryStream bytes;
    script.SaveToStream(bytes, false, "utf-8");
    bytes.Seek(0, MSeekBegin);
    ReplaceInFolder(folder, StateFileName, bytes, 0644, MFile::JoinPath(mainPath, StateFileName));
}

// Deletes one of the installation's own files in the main path held; what is
// not there counts as removed.
void DeleteFromMainPath(const platform::Directory& folder, const char* name, const MString& mainPath,
                        MInstallProcessor& processor)
{
    if (!folder.DeleteFile(name) && errno != ENOENT)
        processor.AddError(MFile::JoinPath(mainPath, name));
}

// The path macros of the installation that the state records, as it had
// them (PrepareDirectories): the system's folders, then the folder chosen
// for each directory it used.
MPathMacros StateMacros(MXMLItem& state)
{
    MPathMacros macros;
    macros.Create(MIsWindows64Bit());
    MXMLItemIterator directories(&state, "directory");
    while (MXMLItem* directory = directories.Next())
        if (directory->GetAttribute("Available", 1) != 0 && directory->HasAttribute("id")
            && directory->HasAttribute("path"))
            macros.Add(directory->GetAttribute("id"), directory->GetAttribute("path"));
    return macros;
}

// Where the uninstall entry would say the product is installed.
MString InstallLocation(const MString& mainPath)
{
    return MFile::GetDirectory(MFile::JoinPath(mainPath, SetupFileName));
}

// Where this product's uninstall entry says it is installed; empty when there
// is no entry (or the name is no key name). A store that cannot be used
// throws in its own words: the store's file and reason, not a key's path.
MString RegisteredLocation(MXMLItem& script)
{
    MRegistryStore::Read(MRegistryRoot::LocalMachine);
    try {
        MRegistryKey key;
        key.Open(HKEY_LOCAL_MACHINE, MString(UninstallKey) + "\\" + GetUninstallKeyName(script, false));
        return key.GetValue("InstallLocation");
    } catch (const MException& error) {
        if (error.GetCode() == MErrorStream)
            throw;
        return MString();
    }
}

// The entry's location is the main path's folder, whatever links, "." or
// ".." lead there and with or without a trailing "/"; a relative location
// names no folder of its own.
bool IsMainPath(const MString& location, const MString& mainPath)
{
    return !location.IsEmpty() && location.GetChar(0) == u'/' && MFile::IsSamePath(location, mainPath);
}

// This product's uninstall entry names the main path: a finished
// installation (or update) of it lives there.
bool IsRegisteredAt(MXMLItem& script, const MString& mainPath)
{
    try {
        return IsMainPath(RegisteredLocation(script), mainPath);
    } catch (const MException&) {
        return false;
    }
}

// Another installation of this product (a copy in another folder) holds its
// uninstall entry. A store that cannot be used throws.
bool IsRegisteredElsewhere(MXMLItem& script, const MString& mainPath)
{
    const MString location = RegisteredLocation(script);
    return !location.IsEmpty() && !IsMainPath(location, mainPath);
}

std::u16string FolderKey(MString path)
{
    while (path.GetLength() > 1 && path.GetChar(path.GetLength() - 1) == u'/')
        path = path.Mid(0, path.GetLength() - 1);
    return path.ToUTF16();
}

// The folders of the product, whichever configuration and components are
// chosen: the path of each directory of the script and each destination of
// its files and copy elements, expanded with the paths of all directories
// (one that no configuration uses has its path, but no macro of the run).
// An earlier state's own directories draw no limit.
std::vector<std::u16string> ProductFolders(MXMLItem& script, const MPathMacros& macros)
{
    std::vector<std::u16string> folders;
    MPathMacros every = macros;
    MXMLItemIterator directories(&script, "directory");
    while (MXMLItem* directory = directories.Next())
        if (directory->HasAttribute("path")) {
            // By name: reading the id refills the attribute cache.
            const MString path = GetText(*directory, "path");
            folders.push_back(FolderKey(path));
            every.Add(GetText(*directory, "id"), path);
        }
    const auto addDestination = [&](MXMLItem& element) {
        const MString path = every.Expand(GetText(element, "destination"));
        if (path.GetLength() > 0 && path.GetChar(0) == u'/' && path.Find(u'{') < 0)
            folders.push_back(FolderKey(path));
    };
    MXMLItemIterator elements(&script, "files");
    while (MXMLItem* files = elements.Next()) {
        addDestination(*files);
        MXMLItemIterator copies(files, "copy");
        while (MXMLItem* copy = copies.Next())
            addDestination(*copy);
    }
    return folders;
}

bool IsAtOrBelow(const MString& path, const std::vector<std::u16string>& folders)
{
    const std::u16string at = FolderKey(path);
    for (const std::u16string& folder : folders)
        if (!folder.empty()
            && (at == folder
                || (at.size() > folder.size() && at.compare(0, folder.size(), folder) == 0
                    && (folder.back() == u'/' || at[folder.size()] == u'/'))))
            return true;
    return false;
}

// An installation into a main path where this product is registered keeps
// the records of what the earlier installation and its updates placed and
// this one does not record itself, so the uninstallation still removes all
// of it. Only a state of this product that no other user could have written
// is followed, and only its records in the product's folders are kept.
void KeepEarlierRecords(MXMLItem& script, const MString& mainPath, const MPathMacros& macros,
                        MInstallProcessor& processor)
{
    MXMLItem earlier;
    try {
        if (!platform::EntryExists(MFile::JoinPath(mainPath, StateFileName).ToUTF8()))
            return;
        LoadState(mainPath, earlier);
        if (GetUninstallKeyName(earlier, false) != GetUninstallKeyName(script, false))
            return;
        const std::vector<std::u16string> folders = ProductFolders(script, macros);
        std::set<std::u16string> current;
        for (const auto& [pass, removals] : processor.ListRemovals(script))
            for (const MInstallProcessor::Removal& removal : removals)
                current.insert(removal.target.ToUTF16());
        for (auto& [pass, removals] : processor.ListRemovals(earlier)) {
            if (!IsAtOrBelow(GetText(*pass, "currentpath"), folders)) {
                processor.Log("The earlier record of " + GetText(*pass, "currentpath")
                              + " is not kept: it lies outside the product's folders");
                continue;
            }
            std::vector<MInstallProcessor::Removal> kept;
            for (MInstallProcessor::Removal& removal : removals)
                if (!current.count(removal.target.ToUTF16()))
                    kept.push_back(std::move(removal));
            if (!kept.empty())
                AddEarlierRecords(script, *pass, kept);
        }
    } catch (const MException& error) {
        processor.Log("The earlier installation's records are not kept: " + error.GetMessage());
    }
}

} // namespace

void CheckMainPath(const MString& mainPath)
{
    MRefuseFolderToMake(mainPath);
    MRefuseUntrustedFolder(mainPath, true);
}

void CheckOneInstallation(MXMLItem& script, const MString& mainPath)
{
    MString installed;
    try {
        installed = MFile::GetSoftwareInstallationPath(GetUninstallKeyName(script, false));
    } catch (const MException&) {
        return; // not installed (a name that is no key name is refused later)
    }
    if (InstallLocation(installed).ToUTF16() == InstallLocation(mainPath).ToUTF16())
        return;
    platform::Directory folder;
    if (folder.Open(MFile::MakeAbsolutePath(installed).ToUTF8())
        && folder.IsFolderAt(MFile::MakeAbsolutePath(mainPath).ToUTF8()))
        return;
    throw MException(
        MStringFormatter(TranslateText("{0} is already installed in \"{1}\". To install it in "
                                       "another folder, uninstall it first; to install it again, "
                                       "keep that folder."))
            .Arg(script.GetAttribute("name"))
            .Arg(installed)
            .ToString());
}

void CheckInstallationStart(MXMLItem& script, const MString& mainPath, int32_t adminRights)
{
    // The data folder that will hold the product's lock.
    MRefuseFolderToMake(MFile::GetSystemPath(adminRights ? 0 : 1));
    CheckMainPath(mainPath);
    CheckOneInstallation(script, mainPath);
    // The uninstall entry's store: one that is not believed could not be
    // written at the end, and its entry could never be removed.
    MRegistryStore::Read(MRegistryRoot::LocalMachine);
}

void CheckAdministratorRights(MXMLItem& script, int32_t adminRights)
{
    if (!adminRights)
        return;
    const MString places[] = {MFile::GetDirectory(MRegistryStore::GetFile(MRegistryRoot::LocalMachine)),
                              MFile::GetSystemPath(0), MFile::GetSystemPath(AllStartMenuPrograms)};
    for (const MString& place : places) {
        // A place refused for another reason than missing rights is left to the step that writes it.
        if (platform::MayMakeOrWriteFolder(place.ToUTF8()) != platform::FolderAccess::RightsMissing)
            continue;
        // The refused run writes nothing of the user's either.
        MSetSystemFontCacheWrites(MSystemFontCacheWrites::Never);
        throw MException(
            MStringFormatter(TranslateText("{0} is installed for all users of this computer, which needs "
                                           "administrator rights: you may not make or write the folder "
                                           "\"{1}\". Nothing has been changed. Please start this program "
                                           "again as the administrator (root), for example with sudo."))
                .Arg(script.GetAttribute("name"))
                .Arg(place)
                .ToString());
    }
}

void LockProduct(platform::RunLock& lock, MXMLItem& script, int32_t adminRights)
{
    // The data folder follows the rule of every folder the installer writes
    // into, and the lock is made in the folder so checked.
    const MString folder = MFile::GetSystemPath(adminRights ? 0 : 1);
    const platform::Directory held = MInstallProcessor::MakeFolder(folder);
    const MString name = GetUninstallKeyName(script, false) + ".lock";
    const MString path = MFile::JoinPath(folder, name);
    if (lock.TryLock(held, name.ToUTF8()))
        return;
    // Only a lock that another run holds means another run.
    if (errno == EWOULDBLOCK)
        throw MException(MStringFormatter(TranslateText("Another installation of {0} is running."))
                             .Arg(script.GetAttribute("name"))
                             .ToString());
    MThrowFileSystemError("Could not lock file \"{0}\".", path);
}

MString PrepareDirectories(MXMLItem& script, MPathMacros& macros, int32_t adminRights,
                           const std::function<void(const MString&)>& showError)
{
    const auto available = [](MXMLItem& child) {
        return child.GetName() == "directory" && child.GetAttribute("Available", 1) != 0;
    };
    MString mainPath = MFile::GetSystemPath(0);
    for (int32_t i = 0; i < script.GetChildCount(); ++i)
        if (available(*script.GetChild(i)) && script.GetChild(i)->HasAttribute("path")) {
            mainPath = script.GetChild(i)->GetAttribute();
            break;
        }
    // Nothing is made for an installation that its start refuses (it says
    // why then): not before the data folder and the main path pass.
    bool make = true;
    try {
        CheckInstallationStart(script, mainPath, adminRights);
    } catch (const MException&) {
        make = false;
    }
    for (int32_t i = 0; i < script.GetChildCount(); ++i) {
        MXMLItem& directory = *script.GetChild(i);
        if (!available(directory))
            continue;
        try {
            const MString path = directory.GetAttribute("path");
            macros.Add(directory.GetAttribute("id"), path);
            if (make)
                MInstallProcessor::MakeFolder(path);
        } catch (const MException& error) {
            if (showError)
                showError(error.GetMessage());
        }
    }
    return mainPath;
}

void SetDestinations(MXMLItem& script, const MPathMacros& macros)
{
    for (int32_t i = 0; i < script.GetChildCount(); ++i) {
        MXMLItem& files = *script.GetChild(i);
        if (files.GetName() != "files")
            continue;
        SetCurrentPath(files, macros);
        for (int32_t j = 0; j < files.GetChildCount(); ++j)
            if (files.GetChild(j)->GetName() == "copy")
                SetCurrentPath(*files.GetChild(j), macros);
    }
}

MString GetUninstallKeyName(MXMLItem& script, bool forDeletion)
{
    const MString product = script.GetAttribute("name");
    const MString name = script.GetAttribute("installationname", product);
    if (!IsSingleKeyName(name))
        throw MException((forDeletion ? "Cannot delete registry key " : "Cannot create registry key ") + name
                         + ".");
    return name;
}

void WriteSetupProgram(const MString& programPath, const platform::Directory& folder, const MString& target)
{
    MSfx program(programPath);
    std::unique_ptr<MStream> stub(program.OpenStub());
    // The mode is the new file's own before it takes the target's place.
    ReplaceInFolder(folder, MFile::GetFileName(target).ToUTF8().c_str(), *stub, 0755, target);
}

void WriteSetupProgram(const MString& programPath, const MString& target)
{
    const MString folderPath = MFile::GetDirectory(MFile::MakeAbsolutePath(target));
    std::string resolved;
    platform::Directory folder;
    if (!platform::ResolvePath(folderPath.ToUTF8(), resolved) || !folder.Open(resolved))
        MThrowFileNotCreated(target);
    WriteSetupProgram(programPath, folder, target);
}

void WriteUninstallEntry(MXMLItem& script, const MString& setupExePath)
{
    const MString name = GetUninstallKeyName(script, false);
    const MString product = script.GetAttribute("name");
    MRegistryKey key;
    // A fresh store has no uninstall key yet; it is made with the first entry.
    key.Create(HKEY_LOCAL_MACHINE, UninstallKey);
    const MRegistryHandle parent = key.GetHandle();
    key.Create(parent, name);
    key.SetValue("DisplayName", product);
    key.SetValue("InstallLocation", MFile::GetDirectory(setupExePath));
    key.SetValue("UninstallString", setupExePath);
    key.SetValue("DisplayIcon", setupExePath);
    key.SetValue("Publisher", MString("Tarnwick"));
    key.SetValue("URLInfoAbout", MWebServer::GetWebAddress());
    key.SetValue("NoModify", 1u);
    key.SetValue("NoRepair", 1u);
}

void RemoveUninstallEntry(MXMLItem& state)
{
    const MString name = GetUninstallKeyName(state, true);
    MRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, UninstallKey);
    MRegistryKey::DeleteKey(key.GetHandle(), name);
}

void PerformInstallation(MInstallationContext& context, MInstallProcessor& processor,
                         MInstallDisplay* display)
{
    MXMLItem& script = *context.Script;
    SetDestinations(script, *context.Macros);
    // What the uninstaller or the update manager would refuse later is
    // refused now, before anything is written, the log included.
    CheckInstallationStart(script, context.MainPath, context.AdminRights);
    platform::RunLock lock;
    LockProduct(lock, script, context.AdminRights);
    context.ProductLocked = true;
    // The state says whether there is an entry for its uninstallation to
    // remove: the earlier one at this main path, or this run's once it is
    // about to be written.
    const bool registered = IsRegisteredAt(script, context.MainPath);
    if (registered)
        KeepEarlierRecords(script, context.MainPath, *context.Macros, processor);
    script.SetAttribute(EntryAttribute, registered ? 1 : 0);
    // The bare setup program and the state come before the first file, and
    // the state is saved again after each element: an interrupted or failed
    // run leaves the uninstaller beside a state that lists what was written.
    const MString setupExePath = MFile::JoinPath(context.MainPath, SetupFileName);
    // Made or opened once, judged as the uninstaller will judge it, and held:
    // both files go into the folder checked, whatever is put at its path.
    platform::Directory mainFolder;
    auto journal = [&] {
        if (!mainFolder.IsOpen()) {
            mainFolder = MInstallProcessor::MakeFolder(context.MainPath, true);
            WriteSetupProgram(context.ProgramPath, mainFolder, setupExePath);
        }
        SaveState(script, mainFolder, context.MainPath, context.AdminRights);
    };
    processor.SetJournal(journal);
    struct JournalEnd {
        MInstallProcessor& processor;
        ~JournalEnd() { processor.SetJournal(nullptr); }
    } journalEnd {processor};
    processor.PerformInstallation(script, context.Library, display, false);
    if (display)
        display->ProcessPendingMessages();
    context.SetupExePath = setupExePath;
    // The entry, the system's record of a finished installation, still comes
    // after the last file; the state exists before the entry that points at
    // it, and says that there is one.
    script.SetAttribute(EntryAttribute, 1);
    journal();
    WriteUninstallEntry(script, context.SetupExePath);
    ShowStatus(display, "Creating shortcuts...");
    const int programs = context.AdminRights ? AllStartMenuPrograms : UserStartMenuPrograms;
    MShortcuts::CreateShortcuts(MFile::GetSystemPath(programs), DesktopFolder(context.AdminRights), script,
                                *context.Macros, context.MainPath,
                                [&](const MString& line) { processor.Log(line); });
    journal();
}

MString StateRefusedText(const MString& directory, const char* outcome)
{
    return MStringFormatter(TranslateText("The software definition file \"{0}\" could have been changed by "
                                          "another user."))
               .Arg(MFile::JoinPath(MFile::MakeAbsolutePath(directory), StateFileName))
               .ToString()
        + " " + TranslateText(outcome) + " " + MUntrustedFileAdvice();
}

void LoadState(const platform::Directory& folder, const MString& directory, MXMLItem& state)
{
    if (folder.KindOf(StateFileName) == platform::Directory::Kind::Missing)
        ThrowStateMissing();
    // The state names what the removal deletes: only a state that no other
    // user could have written is followed, whoever runs the removal.
    if (!folder.IsPrivateToRunner(StateFileName) || !folder.IsPrivateToRunner("."))
        ThrowStateRefused(directory);
    std::string bytes;
    if (!folder.ReadRegularFile(StateFileName, bytes))
        MThrowFileSystemError("File \"{0}\" could not be open. Make sure it exists.", StateFileName);
    MMemoryStream stream(bytes.data(), int32_t(bytes.size()));
    state.LoadFromStream(stream);
}

void LoadState(const MString& directory, MXMLItem& state)
{
    platform::Directory folder;
    const std::string path = MFile::MakeAbsolutePath(directory).ToUTF8();
    if (!folder.Open(path)) {
        // A link in place of the folder could be another user's.
        if (platform::IsSymbolicLink(path))
            ThrowStateRefused(directory);
        ThrowStateMissing();
    }
    LoadState(folder, directory, state);
}

bool IsStateRefused(const MString& directory)
{
    const std::string path = MFile::JoinPath(directory, StateFileName).ToUTF8();
    return platform::EntryExists(path)
        && (!platform::IsPrivateToRunner(path)
            || !platform::IsPrivateToRunner(MFile::MakeAbsolutePath(directory).ToUTF8()));
}

MString PerformUninstallation(MXMLItem& state, MInstallProcessor& processor, MInstallDisplay* display,
                              const std::function<void(const MString&)>& showError,
                              const std::function<void()>& begun)
{
    platform::RunLock lock;
    LockProduct(lock, state, MString(state.GetAttribute("adminrights")).ToInt());
    // Under the lock the state is read again, through the uninstaller's own
    // folder, held to the end: another removal may have finished meanwhile,
    // and the last steps delete in this folder, whatever is put at its path.
    platform::Directory folder;
    if (!folder.Open("."))
        ThrowStateMissing();
    LoadState(folder, MFile::GetCurrentDirectory(), state);
    const int32_t adminRights = MString(state.GetAttribute("adminrights")).ToInt();
    const MString mainPath = state.GetAttribute("mainpath");
    // An uninstaller removes only the installation it stands in.
    if (!folder.IsFolderAt(mainPath.ToUTF8()))
        throw MException(
            MStringFormatter(
                TranslateText("The uninstaller in \"{0}\" does not belong to the installation in "
                              "\"{1}\". Nothing has been removed."))
                .Arg(MFile::GetCurrentDirectory())
                .Arg(mainPath)
                .ToString());
    ShowStatus(display, "Removing files...");
    // Once the destinations are checked, the removal has begun.
    bool started = false;
    processor.SetJournal([&] {
        if (!started && begun)
            begun();
        started = true;
    });
    struct JournalEnd {
        MInstallProcessor& processor;
        ~JournalEnd() { processor.SetJournal(nullptr); }
    } journalEnd {processor};
    processor.PerformInstallation(state, nullptr, display, true);

    // The entry and the links of another installation of the product (a copy
    // in another folder) stay: they are not this removal's to report either.
    MString entryLeft;
    bool anotherInstallation = false;
    try {
        anotherInstallation = IsRegisteredElsewhere(state, mainPath);
    } catch (const MException& error) {
        entryLeft = error.GetMessage(); // the store cannot be used: said once, in the closing box
    }
    const MString desktop = DesktopFolder(adminRights);
    const MString programs = MFile::GetSystemPath(adminRights ? AllStartMenuPrograms : UserStartMenuPrograms);
    const MPathMacros macros = StateMacros(state);
    try {
        MShortcuts::RemoveShortcuts(programs, desktop, state, macros, mainPath, anotherInstallation);
    } catch (const MException&) {
        try {
            MShortcuts::RemoveShortcuts(MFile::GetSystemPath(adminRights ? AllStartMenu : UserStartMenu),
                                        desktop, state, macros, mainPath, anotherInstallation);
        } catch (const MException&) {
            processor.AddError(programs);
        }
    }

    // A run that failed before its entry (and over no earlier one) left none
    // to remove; an entry that is gone counts as removed.
    try {
        if (entryLeft.IsEmpty() && state.GetAttribute(EntryAttribute, 1) != 0
            && IsRegisteredAt(state, mainPath))
            RemoveUninstallEntry(state);
    } catch (const MException& error) {
        // One in a store that cannot be used stays, and the closing box says so.
        if (error.GetCode() == MErrorStream)
            entryLeft = error.GetMessage();
        else if (showError)
            showError(error.GetMessage());
    }
    if (!entryLeft.IsEmpty())
        processor.Log("Could not delete the uninstall entry: " + entryLeft);
    // The running setup program can go as well: the system keeps its image
    // until it ends. Then the main path holds nothing of the installation.
    DeleteFromMainPath(folder, StateFileName, mainPath, processor);
    DeleteFromMainPath(folder, SetupFileName, mainPath, processor);
    processor.RetryDestinationRemovals();
    for (int32_t i = 0; i < processor.GetUndeleted().GetCount(); ++i)
        processor.Log("Could not delete " + processor.GetUndeleted().GetItem(i));
    ShowStatus(display, "Done.");
    return entryLeft;
}

} // namespace MRegistration
