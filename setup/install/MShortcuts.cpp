#include "setup/install/MShortcuts.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "platform/FileSystem.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"

#include <cerrno>
#include <new>

using namespace MInstallScript;

namespace {

MString LinkPath(MXMLItem& shortcut, const MString& base, const MString& desktop)
{
    const MString name = GetText(shortcut, "name");
    return MFile::JoinPathContained(GetFlag(shortcut, "desktop") ? desktop : base, name);
}

// What a shortcut starts: the installed setup program with the preset as
// its argument for the presets "uninstall" and "update", else the
// destination with the path macros expanded; nothing for another preset.
struct Target {
    MString destination;
    MString arguments;
};

Target ShortcutTarget(MXMLItem& shortcut, const MPathMacros& macros, const MString& mainPath)
{
    if (shortcut.HasAttribute("preset")) {
        const MString preset = shortcut.GetAttribute();
        if (preset == "uninstall" || preset == "update")
            return {MFile::JoinPath(mainPath, "setup.exe"), preset};
        return {};
    }
    return {macros.Expand(GetText(shortcut, "destination")), GetText(shortcut, "arguments")};
}

bool IsAbsolute(const MString& path) { return !path.IsEmpty() && path.GetChar(0) == u'/'; }

// Nothing stands at the path, or a part of the way to it is no folder.
bool IsMissing(const MString& path)
{
    return !platform::EntryExists(path.ToUTF8()) && (errno == ENOENT || errno == ENOTDIR);
}

// A desktop entry is the installation's own while it starts the destination
// that the installation gave it, compared as a file (links, "." and ".."
// resolved); a bare command or a relative path names no file of its own. A
// web link is the product's while no other installation holds its uninstall
// entry. Only a regular file counts: a link at the entry, or an entry of the
// other kind (a program link rewritten as a web link), is not what the
// installation wrote.
bool IsOwnEntry(const MString& link, const MString& destination, bool anotherInstallation)
{
    if (MFile::IsURL(destination))
        return !anotherInstallation && !MFile::GetShortcutAddress(link).IsEmpty();
    const MString program = MFile::GetShortcutProgram(link);
    return IsAbsolute(program) && IsAbsolute(destination) && MFile::IsSamePath(program, destination);
}

// What the installation wrote at a link's place goes: its desktop entry, and
// beside a web link the internet-shortcut file of an older installation,
// under the web link's rule. A ".url" at a program link's place is the user's.
void RemoveOwnLink(const MString& link, const MString& destination, bool anotherInstallation)
{
    if (MFile::IsURL(destination) && !anotherInstallation)
        MFile::DeleteWebLinkFile(link);
    if (IsOwnEntry(link, destination, anotherInstallation))
        MFile::DeleteShortcut(link);
}

} // namespace

namespace MShortcuts {

void CreateShortcuts(const MString& base, const MString& desktop, MXMLItem& element,
                     const MPathMacros& macros, const MString& mainPath,
                     const std::function<void(const MString&)>& log)
{
    MXMLItemIterator shortcuts(&element, "shortcut");
    while (MXMLItem* shortcutItem = shortcuts.Next()) {
        MXMLItem& shortcut = *shortcutItem;
        const auto [destination, arguments] = ShortcutTarget(shortcut, macros, mainPath);
        // An empty target (an unknown preset) would make a link to whatever
        // folder is current; no link is made for it, nor for a target that is
        // not there. One that cannot be looked up (a path longer than the
        // system takes) is the link's failure, which ends the installation.
        if (destination.IsEmpty() || (!MFile::IsURL(destination) && IsMissing(destination)))
            continue;
        const MString link = LinkPath(shortcut, base, desktop);
        const bool onDesktop = GetFlag(shortcut, "desktop");
        // A start-menu folder that is not the runner's to write into stops
        // the walk, as such a destination stops the installation; a desktop
        // refused so, or that is no folder (missing, a file or a link to
        // nothing; it is never made), takes no link, and the log says why.
        if (!onDesktop) {
            MRefuseUntrustedFolder(base);
            // The start menu's folder may not exist yet.
            MInstallProcessor::MakeFolder(base);
        } else {
            MString skipped;
            try {
                MRefuseUntrustedFolder(desktop);
                if (!platform::IsDirectory(desktop.ToUTF8()))
                    skipped = MStringFormatter(TranslateText("There is no desktop folder \"{0}\"."))
                                  .Arg(desktop)
                                  .ToString();
            } catch (const MException& refusal) {
                skipped = refusal.GetMessage();
            }
            if (!skipped.IsEmpty()) {
                if (log)
                    log("Not creating link " + link + ": " + skipped);
                continue;
            }
        }
        // A link that cannot be written fails the installation, as any other
        // file of it that cannot be.
        MFile::CreateShortcut(arguments, shortcut.GetText(), destination, link);
    }
    MXMLItemIterator folders(&element, "shortcutdirectory");
    while (MXMLItem* folderItem = folders.Next()) {
        MXMLItem& folder = *folderItem;
        const MString path = MFile::JoinPathContained(base, GetText(folder, "name"));
        MRefuseUntrustedFolder(base);
        MInstallProcessor::MakeFolder(path);
        CreateShortcuts(path, desktop, folder, macros, mainPath, log);
    }
}

void RemoveShortcuts(const MString& base, const MString& desktop, MXMLItem& element,
                     const MPathMacros& macros, const MString& mainPath, bool anotherInstallation)
{
    MXMLItemIterator shortcuts(&element, "shortcut");
    while (MXMLItem* shortcutItem = shortcuts.Next()) {
        MXMLItem& shortcut = *shortcutItem;
        try {
            // Nothing is deleted in a folder that is not the runner's (the deletions refuse it).
            RemoveOwnLink(LinkPath(shortcut, base, desktop),
                          ShortcutTarget(shortcut, macros, mainPath).destination, anotherInstallation);
        } catch (const MException&) {
            // Already gone, or not ours to delete.
        } catch (const std::bad_alloc&) {
            // One link that could not be judged for want of memory stays, as
            // one not ours: the removal goes on with the others.
        }
    }
    MXMLItemIterator folders(&element, "shortcutdirectory");
    while (MXMLItem* folderItem = folders.Next()) {
        MXMLItem& folder = *folderItem;
        const MString path = MFile::JoinPathContained(base, GetText(folder, "name"));
        RemoveShortcuts(path, desktop, folder, macros, mainPath, anotherInstallation);
        try {
            MFile::RemoveShortcutFolder(path);
        } catch (const MException&) {
            // Still holds something else, or is not the runner's: it stays.
        }
    }
}

} // namespace MShortcuts
