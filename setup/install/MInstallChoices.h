#pragma once

#include "foundation/containers/MList.h"
#include "foundation/containers/MStringList.h"
#include "foundation/text/MString.h"

#include <cstdint>
#include <functional>

class MPathMacros;
class MXMLItem;

// The rules behind the wizard's component and directory pages, apart from
// their windows: which elements a tick decides, which directories get a row
// and are in use, the folder check, the initial paths and the remembered
// paths in "DefaultPaths.xml".
namespace MInstallChoices {

using DirectoryList = MList<MXMLItem*>;

// Calls visit for every files element of the script, then for each of its
// copy children, in document order.
void ForEachComponentElement(MXMLItem& script, const std::function<void(MXMLItem&)>& visit);
// An element that is not offered gets its "enabled" here and the result is
// true: "required" ones 1, "windows" 0 ones 0. An offered one is enabled
// until its component's tick decides.
bool DecideUnofferedElement(MXMLItem& element);
// The component whose first element this is starts ticked for the
// configuration: its "configurations" (comma-separated ids, not trimmed)
// lists the id, or it has no such attribute.
bool IsComponentTicked(MXMLItem& first, const MString& configurationId);

// The directories that get a row: "Available" is reset to 0 on every
// directory, then set to 1 on those listed ("windows" not 0; an "x64" one
// only for a 64-bit configuration).
DirectoryList GetDirectoryRows(MXMLItem& script, bool x64);
// Marks each row's directory "Available" when an enabled files element, or
// an enabled copy, has a "destination" holding its macro "{id}" (any case).
// True when none is.
bool UpdateAvailability(MXMLItem& script, const DirectoryList& rows);

// Throws why the row's folder (its directory element and the path typed)
// cannot take the installation: it must be a full path, no name in it may be
// longer than the file systems take (255 bytes), and no path the installation
// uses there longer than the system takes (4,095 bytes of UTF-8), as written
// and as the system reaches it (platform::ResolveReachedPath, the links on the
// way followed as the installation follows them): the folder's own, the
// deepest one that each pass whose "destination" holds the row's macro
// writes (the destination expanded with the macros, which hold every row's
// folder), and for the main path "setup.exe" and "setup.state". Its deepest
// existing part must let a folder be made in it (tried with a folder of its
// own that is removed at once, so nothing stays behind). The boxes about
// lengths name the row by its "name", not a path of thousands of characters.
void CheckTargetFolder(MXMLItem& script, MXMLItem& directory, const MString& path, const MPathMacros& macros,
                       bool mainPath);

// The full name of "DefaultPaths.xml" in the per-user data folder.
MString GetDefaultPathsFile();
// The directory's initial path: the registered installation for
// "destination", else the remembered path ("StoreSystemDefaults"; "id" with
// "64" for a 64-bit configuration) when it exists, else the first default
// candidate that holds. remembered is the loaded "DefaultPaths.xml".
MString GetInitialPath(MXMLItem& script, MXMLItem& directory, const MXMLItem& remembered,
                       const MPathMacros& macros, bool x64);
// "DefaultPaths.xml" into the document; one that cannot be read leaves it empty.
void LoadDefaultPaths(MXMLItem& document);
// Writes each row's path (made absolute) into its "path" and remembers the
// "StoreSystemDefaults" ones in "DefaultPaths.xml", replaced whole. A
// failing save is ignored: remembering is a convenience.
void SaveDefaultPaths(const DirectoryList& rows, const MStringList& paths, bool x64);

} // namespace MInstallChoices
