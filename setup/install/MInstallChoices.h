#pragma once

#include "foundation/containers/MList.h"
#include "foundation/containers/MStringList.h"
#include "foundation/text/MString.h"

#include <cstdint>
#include <functional>

class MPathMacros;
class MXMLItem;

// The wizard's default choices without its windows: the configuration that
// is offered first, the component ticks, the directories in use and their
// initial paths, and the remembered paths in "DefaultPaths.xml". The pages
// show and change these choices; a run without pages takes them as they are.
namespace MInstallChoices {

using DirectoryList = MList<MXMLItem*>;

struct MConfigurationChoice {
    MString ConfigurationId; // empty when the script offers no configuration
    int32_t Setup = 1;
    int32_t X64 = 0;
};

// The first configuration offered (one with "windows" 0 is not offered).
MConfigurationChoice GetFirstConfiguration(MXMLItem& script);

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

// Decides "enabled" of every files and copy element: "required" ones 1,
// "windows" 0 ones 0, the others by their component's tick for the
// configuration. Components are grouped by name; the first element's
// "configurations" (comma-separated ids; absent: every configuration) gives
// the tick. With writeTicks false (the component page is skipped) every
// offered element stays enabled.
void ApplyComponentTicks(MXMLItem& script, const MString& configurationId, bool writeTicks);

// The directories that get a row: "Available" is reset to 0 on every
// directory, then set to 1 on those listed ("windows" not 0; an "x64" one
// only for a 64-bit configuration).
DirectoryList GetDirectoryRows(MXMLItem& script, bool x64);
// Marks each row's directory "Available" when an enabled files element, or
// an enabled copy, has a "destination" holding its macro "{id}" (any case).
// True when none is.
bool UpdateAvailability(MXMLItem& script, const DirectoryList& rows);

// Throws why the folder cannot take an installation: it must be a full path,
// and its deepest existing part must let a folder be made in it (tried with a
// folder of its own that is removed at once, so nothing stays behind). The
// label is the directory's "name".
void CheckTargetFolder(const MString& label, const MString& path);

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

// Every page's choice as if "Next >" were pressed throughout: returns the
// configuration and leaves the script ready for the installation sequence.
// The macros are rebuilt for the configuration.
MConfigurationChoice ApplyDefaultChoices(MXMLItem& script, MPathMacros& macros);

} // namespace MInstallChoices
