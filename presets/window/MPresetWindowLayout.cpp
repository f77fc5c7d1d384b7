/*
 * Holds the help texts every preset window shows and the helpers the window calls while it is
 * built and while it imports or exports. CreatePanes makes a splitter the window's layout and
 * returns it as the parent for the tree and the list; PlacePanes must run after both controls
 * exist, to put them in the splitter's cells. AskPresetDirectoryFile runs a modal file dialog for
 * the ".mpresets" files. CheckFolderNames reads folder names only so that a bad import fails
 * before the document changes.
 */
#include "presets/window/MPresetWindowLayout.h"

#include "controls/dialogs/MFileDialog.h"
#include "controls/scrolling/MSplitter.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"

namespace presets_window {

const char* const WindowHelp = "<name>Preset management window</name> provides management for your presets.";
// Each text is passed through TranslateText when the window sets it as help, and the markup inside
// it is left as it is.
const char* const TreeHelp
    = "<name>Folders tree</name> lets you organize your presets into any number of folders. Use the buttons in "
      "the bottom to create, rename or delete subfolders. Note that these are not actual files & folders, but "
      "records in the preset database.";
const char* const FolderAddHelp = "<name><img icon=add> Add button</name> creates a new folder in the tree";
const char* const FolderRenameHelp = "<name><img icon=rename> Rename button</name> lets you rename selected folder.";
const char* const FolderDeleteHelp
    = "<name><img icon=delete> Delete button</name> deletes the folder including all presets and subfolders in it.";
const char* const ExportHelp
    = "<name><img icon=export> Export button</name> lets you export the selected folder including all presets and "
      "subfolder into a file, which you can then transfer to any computer.";
const char* const ImportHelp
    = "<name><img icon=import> Import button</name> lets you import a file containing presets and folders and add "
      "it to selected folder. Note that all contents of the specified folder are first deleted and then the "
      "selected file is imported including all presets and subfolders.";
const char* const ListHelp
    = "<name>Presets list</name> contains all presets available in selected folder. "
      "<control>Double-click</control> or a preset or use <control>Load</control> button to load a preset. Use "
      "buttons in the bottom of the list to perform additional changes. Note that these are not actual files & "
      "folders, but records in the preset database.";
const char* const LoadHelp
    = "<name><img icon=load> Load button</name> loads specified preset. Note that you can do the same thing by "
      "double-clicking the preset item or pressing enter key.";
const char* const RandomizeHelp
    = "<name><img icon=randomize> Randomize button</name> selects a random preset from current folder and loads. "
      "This way you can quickly browse the presets in the folder in completely random order.";
const char* const PresetAddHelp = "<name><img icon=add> Add button</name> creates a new preset using current settings.";
const char* const PresetRenameHelp = "<name><img icon=pencil> Rename button</name> lets you rename the selected preset.";
const char* const ReplaceHelp
    = "<name><img icon=replace> Replace button</name> replaces the selected preset by current settings.";
const char* const PresetDeleteHelp = "<name><img icon=delete> Delete button</name> deletes the specified preset.";
const char* const InformationHelp
    = "<name>Preset information</name> field contains optional information about the preset, which you can edit "
      "when creating or renaming the preset.";

Panes CreatePanes(MControl* window)
{
    auto* splitter = new MSplitter(window, MString("splitter"));
    // Two columns and one row give exactly the cells (0,0) and (1,0) that PlacePanes fills.
    splitter->SetGridSize(MPoint(2, 1));
    window->SetLayout(splitter);
    return Panes {splitter};
}

void PlacePanes(const Panes& panes, MControl* tree, MControl* list)
{
    // The cast holds only for Panes made by CreatePanes, whose parent is always this splitter.
    auto* splitter = static_cast<MSplitter*>(panes.parent);
    splitter->SetCellControl(MPoint(0, 0), tree);
    splitter->SetCellControl(MPoint(1, 0), list);
}

bool AskPresetDirectoryFile(MControl* parent, bool save, MString& path)
{
    MFileFilter filter;
    // One filter only, so the dialog offers just the preset directory extension.
    filter.Add(TranslateText(MString("Preset directories")), MString("mpresets"));
    // The same dialog name is used for saving and for opening; only the title depends on save.
    MFileDialog dialog(MString("ExportPresets"), save,
                       TranslateText(MString(save ? "Export preset directory" : "Import preset directory")), &filter,
                       MString(), MFileDialog::MakeOptionFlags());
    // Any result other than Ok counts as a cancel, and path is then left untouched.
    if (dialog.ShowModal(parent) != int32_t(MModalValue::Ok))
        return false;
    path = dialog.GetSelectedFilePath();
    return true;
}

void CheckFolderNames(MXMLItem& element)
{
    MXMLItem::ItemList folders;
    element.CollectSubItems(MString("Directory"), folders);
    for (int32_t i = 0; i < folders.GetCount(); ++i)
        (void)folders.GetItem(i)->GetAttribute(MString("Name"));
}

} // namespace presets_window
