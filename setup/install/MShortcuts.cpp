#include "setup/install/MShortcuts.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"

#include <string>

using namespace MInstallScript;

namespace {

MString LinkPath(MXMLItem& shortcut, const MString& base, const MString& desktop)
{
    const MString name = GetText(shortcut, "name");
    return MFile::JoinPathContained(GetFlag(shortcut, "desktop") ? desktop : base, name);
}

bool IsAtOrBelow(const MString& path, const MString& folder)
{
    const std::u16string at = MFile::MakeAbsolutePath(path).ToUTF16();
    std::u16string above = MFile::MakeAbsolutePath(folder).ToUTF16();
    if (above.empty() || above.back() != u'/')
        above += u'/';
    return at.compare(0, above.size(), above) == 0 || at + u'/' == above;
}

bool IsOwnLink(const MString& link, const MString& mainPath, bool anotherInstallation)
{
    const MString program = MFile::GetShortcutProgram(link);
    return program.IsEmpty() ? !anotherInstallation : IsAtOrBelow(program, mainPath);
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
        MString destination;
        MString arguments;
        if (shortcut.HasAttribute("preset")) {
            const MString preset = shortcut.GetAttribute();
            if (preset == "uninstall" || preset == "update") {
                destination = MFile::JoinPath(mainPath, "setup.exe");
                arguments = preset;
            }
        } else {
            destination = macros.Expand(GetText(shortcut, "destination"));
            arguments = GetText(shortcut, "arguments");
        }
        // An empty target (an unknown preset) would make a link to whatever
        // folder is current; no link is made for it.
        if (destination.IsEmpty() || (!MFile::Exists(destination) && !MFile::IsURL(destination)))
            continue;
        const MString link = LinkPath(shortcut, base, desktop);
        const bool onDesktop = GetFlag(shortcut, "desktop");
        // A start-menu folder that is not the runner's to write into stops
        // the walk, as such a destination stops the installation; a desktop
        // refused so takes no link, and the log says why.
        if (!onDesktop) {
            MRefuseUntrustedFolder(base);
        } else {
            try {
                MRefuseUntrustedFolder(desktop);
            } catch (const MException& refusal) {
                if (log)
                    log("Not creating link " + link + ": " + refusal.GetMessage());
                continue;
            }
        }
        try {
            // The start menu's folder may not exist yet; the desktop is never made.
            if (!onDesktop)
                MInstallProcessor::MakeFolder(base);
            MFile::CreateShortcut(arguments, shortcut.GetText(), destination, link);
        } catch (const MException&) {
            // One link that cannot be made does not stop the others.
        }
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

void RemoveShortcuts(const MString& base, const MString& desktop, MXMLItem& element, const MString& mainPath,
                     bool anotherInstallation)
{
    MXMLItemIterator shortcuts(&element, "shortcut");
    while (MXMLItem* shortcutItem = shortcuts.Next()) {
        MXMLItem& shortcut = *shortcutItem;
        try {
            const MString link = LinkPath(shortcut, base, desktop);
            // Nothing is deleted in a folder that is not the runner's (DeleteShortcut refuses it).
            if (IsOwnLink(link, mainPath, anotherInstallation))
                MFile::DeleteShortcut(link);
        } catch (const MException&) {
            // Already gone, or not ours to delete.
        }
    }
    MXMLItemIterator folders(&element, "shortcutdirectory");
    while (MXMLItem* folderItem = folders.Next()) {
        MXMLItem& folder = *folderItem;
        const MString path = MFile::JoinPathContained(base, GetText(folder, "name"));
        RemoveShortcuts(path, desktop, folder, mainPath, anotherInstallation);
        try {
            MRefuseUntrustedFolder(path);
            MFile::RemoveDirectory(path);
        } catch (const MException&) {
            // Still holds something else: it stays.
        }
    }
}

} // namespace MShortcuts
