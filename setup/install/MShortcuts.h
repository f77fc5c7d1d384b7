#pragma once

#include "foundation/text/MString.h"

#include <functional>

class MPathMacros;
class MXMLItem;

// The start-menu tree of an install script: shortcut elements become links
// (desktop entries) and shortcutdirectory elements folders, below a base
// folder; links marked "desktop" go to the desktop folder instead. Names
// from the script must stay below their folder (code 2 otherwise).
namespace MShortcuts {

// Creates the links and folders below the element. A link whose target is
// not there is not made; a link that cannot be written (its target cannot
// be looked up either), a missing or refused name, a missing destination, a
// folder that cannot be created and a start-menu folder that the
// destinations' rule refuses (MRefuseUntrustedFolder) throw. A desktop
// refused so takes no link; the refusal goes to the log, when one is given.
void CreateShortcuts(const MString& base, const MString& desktop, MXMLItem& element,
                     const MPathMacros& macros, const MString& mainPath,
                     const std::function<void(const MString&)>& log = nullptr);
// Deletes the links of the installation in the main path again (the macros
// are the installation's own) and removes the folders that have become
// empty; a missing or refused folder name throws, everything else is
// skipped, and nothing is deleted in a folder that the same rule refuses.
// Only a link that still starts what the installation made it start (the
// shortcut's destination, compared as a file; for a document, the document
// that its opener entry opens) is deleted: one that starts something else
// (another installation's program, a user's edit), a link at the entry's
// path and an entry rewritten to the other kind stay, and so does a web link
// while another installation holds the product's uninstall entry. Beside a
// web link, the internet-shortcut file (".url") of an older installation goes
// by the same rule where it is a regular file; one at a program link's place
// is the user's and stays.
void RemoveShortcuts(const MString& base, const MString& desktop, MXMLItem& element,
                     const MPathMacros& macros, const MString& mainPath, bool anotherInstallation);

} // namespace MShortcuts
