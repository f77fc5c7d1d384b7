#pragma once

// What every owner's preset window shares: its help texts and the two panes
// of folders and presets.

class MControl;
class MString;
class MXMLItem;

namespace presets_window {

extern const char* const WindowHelp;
extern const char* const TreeHelp;
extern const char* const FolderAddHelp;
extern const char* const FolderRenameHelp;
extern const char* const FolderDeleteHelp;
extern const char* const ExportHelp;
extern const char* const ImportHelp;
extern const char* const ListHelp;
extern const char* const LoadHelp;
extern const char* const RandomizeHelp;
extern const char* const PresetAddHelp;
extern const char* const PresetRenameHelp;
extern const char* const ReplaceHelp;
extern const char* const PresetDeleteHelp;
extern const char* const InformationHelp;

// The parent of the folder tree and the presets list, filling the window's client area.
struct Panes {
    MControl* parent = nullptr;
};
Panes CreatePanes(MControl* window);
// The tree on the left, the list on the right.
void PlacePanes(const Panes& panes, MControl* tree, MControl* list);

// Asks for the file of an export (save) or an import (open), with the window
// as parent; false when cancelled. Both share the dialog's remembered state.
bool AskPresetDirectoryFile(MControl* parent, bool save, MString& path);
// Throws "Could not find required attribute (Name)." for a folder without a name anywhere below the element.
void CheckFolderNames(MXMLItem& element);

} // namespace presets_window
