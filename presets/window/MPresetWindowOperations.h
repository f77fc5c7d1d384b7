/*
 * Carries out the preset window's button operations, each on the selection it reads from the tree
 * or the list. Most of them ask through a dialog first, change the window's document in memory,
 * then write the whole document with Save and refresh the tree and the list. Deletions and imports
 * go through SaveThenRefresh, because their rows or tree items may point at removed elements. Add
 * and Replace end the window after making the stored preset the manager's current one. Exceptions
 * are not caught here; they reach the window's On wrapper, which shows them and skips the
 * remaining steps.
 */
#pragma once

// The operations behind the preset window's buttons. Included by MPresetWindow.h.

#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/system/MRandom.h"
#include "presets/window/MPresetWindow.h"
#include "presets/window/MPresetWindowLayout.h"

namespace presets_window {

// A question or prompt as shown: one line, vertically centred.
inline MContent Text(const char* text) { return MContent(TranslateText(MString(text)), 0x18); }

} // namespace presets_window

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::LoadSelectedPreset()
{
    MXMLItem* preset = GetSelectedPreset();
    if (!preset)
        return;
    // The preset is applied before it becomes current, so if ApplyPreset throws, the manager's
    // current preset stays as it was.
    manager_->ApplyPreset(*preset);
    MakeCurrentPreset(preset);
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::LoadRandomPresetOfFolder()
{
    const int32_t n = list_->GetItemCount();
    if (n <= 0)
        return;
    // Selecting the row first lets LoadSelectedPreset find the preset through GetSelectedPreset,
    // and the list shows which one was loaded.
    list_->SelectItem(MRandomIndex(n), false);
    LoadSelectedPreset();
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::NewFolder()
{
    PresetTree* parent = tree_->GetSelectedItem();
    if (!parent)
        return;
    MString name = TranslateText(MString("New folder "));
    if (!MEditTextDialog::AskForText(presets_window::Text("Enter name of the new folder"), name, this))
        return;
    // The element goes under the selected folder's element and the item under its tree item, so
    // that FindItem, which matches on node, can later find it.
    auto* folder = new MXMLItem(parent->node, MString("Directory"));
    folder->SetAttribute(MString("Name"), name);
    auto* item = new PresetTree(name, folder);
    parent->AddChild(item);
    Save();
    tree_->SetSelected(item, false);
    tree_->Actualise();
    Actualise();
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::RenameFolder()
{
    PresetTree* item = tree_->GetSelectedItem();
    if (!item)
        return;
    MString name = item->caption;
    if (!MEditTextDialog::AskForText(presets_window::Text("Enter new name of the folder"), name, this))
        return;
    // The tree draws the caption rather than the attribute, so both must change.
    item->node->SetAttribute(MString("Name"), name);
    item->caption = name;
    Save();
    tree_->Actualise();
    Actualise();
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::DeleteFolder()
{
    PresetTree* item = tree_->GetSelectedItem();
    // The root has no parent, so it can never be deleted.
    if (!item || !item->GetParent())
        return;
    if (!MMessageDialogWindow::AskQuestion(
            presets_window::Text("Are you sure you want to delete selected folder including all presets and "
                                 "subfolders?"),
            this, false))
        return;
    // The parent is selected first: the tree never points at a deleted item.
    PresetTree* parent = item->GetParent();
    tree_->SetSelected(parent, false);
    tree_->ResetFirstVisible();
    // The element leaves the document and the item leaves the tree; list rows of the folder may
    // still point at its presets until the refresh.
    parent->node->RemoveChild(item->node);
    parent->RemoveChild(item);
    SaveThenRefresh([this] {
        tree_->Actualise();
        Actualise();
    });
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::ExportPresetDirectory()
{
    PresetTree* item = tree_->GetSelectedItem();
    MString path;
    if (!item || !presets_window::AskPresetDirectoryFile(this, true, path))
        return;
    // Selecting the root exports the whole document.
    item->node->SaveToFile(path, false, MString("utf-8"));
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::ImportPresetDirectory()
{
    PresetTree* item = tree_->GetSelectedItem();
    MString path;
    if (!item || !presets_window::AskPresetDirectoryFile(this, false, path))
        return;
    MXMLItem imported;
    imported.LoadFromFile(path);
    // This check runs before the question and before any deletion, so an import file with a
    // nameless folder throws and leaves the selected folder untouched.
    presets_window::CheckFolderNames(imported);
    if (!MMessageDialogWindow::AskQuestion(
            presets_window::Text("This function will replace remove all presets in selected directory and replace "
                                 "them with presets loaded from the file. Are you sure you want to continue?"),
            this, false))
        return;
    // The folder element itself stays with its Name; only its content is replaced by the file's.
    item->node->DeleteChildren();
    item->node->CopySubItems(imported);
    SaveThenRefresh([this] {
        // The root is selected before its children go, and the whole tree is then rebuilt from the
        // document, because the imported folders have no items yet; afterwards the root remains
        // selected.
        tree_->SetSelected(rootItem_, false);
        tree_->ResetFirstVisible();
        rootItem_->DeleteChildren();
        rootItem_->PresetFolderTreeFill(&document_);
        tree_->Actualise();
        Actualise();
    });
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::AddPreset()
{
    PresetTree* folder = tree_->GetSelectedItem();
    if (!folder)
        return;
    // The element is created inside the folder so that StorePreset can fill it in place, and it is
    // removed again when StorePreset throws or returns false, so the document keeps no empty
    // preset.
    auto* preset = new MXMLItem(folder->node, MString("preset"));
    bool stored = false;
    try {
        // The owner receives the folder's current row count along with the element.
        stored = manager_->GetOwner()->StorePreset(preset, list_->GetItemCount(), this, false);
    } catch (const MException&) {
        folder->node->RemoveChild(preset);
        throw;
    }
    if (!stored) {
        folder->node->RemoveChild(preset);
        return;
    }
    Save();
    MakeCurrentPreset(preset);
    EndModal(int32_t(MModalValue::Cancel));
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::RenamePreset()
{
    MXMLItem* preset = GetSelectedPreset();
    if (!preset)
        return;
    MString name = preset->GetAttribute(MString("name"), MString());
    MString information = preset->GetAttribute(MString("info"), MString());
    if (!MEditTextDialog::AskForTextAndInfo(presets_window::Text("Rename preset"), name,
                                            TranslateText(MString("Information")), information, true, this))
        return;
    preset->SetAttribute(MString("name"), name);
    preset->SetAttribute(MString("info"), information);
    Save();
    Actualise();
    MakeCurrentPreset(preset);
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::ReplacePreset()
{
    MXMLItem* preset = GetSelectedPreset();
    if (!preset)
        return;
    if (!MMessageDialogWindow::AskQuestion(presets_window::Text("Are you sure you want to replace selected preset?"),
                                           this, false))
        return;
    // A compressed preset holds its attributes beside the name and information inside: they stay too.
    MXMLItem decoded;
    // Decoding must come before DeleteChildren and SetText clear the stored data it reads from.
    const bool compressed = preset->HasAttribute(MString("compressed"));
    if (compressed)
        DecodeStoredPreset(*preset, decoded);
    preset->DeleteChildren();
    preset->SetText(MString());
    preset->RemoveAttribute(MString("compressed"));
    // Only attributes the element lacks are copied: with name "A" on the element and name "B", x
    // "1" inside, the result keeps name "A" and gains x "1".
    for (int32_t i = 0; compressed && i < decoded.GetAttributeCount(); ++i)
        if (!preset->HasAttribute(decoded.GetAttributeAt(i).first))
            preset->SetAttribute(decoded.GetAttributeAt(i).first, decoded.GetAttributeAt(i).second);
    // The return value is not checked here, unlike in AddPreset.
    manager_->GetOwner()->StorePreset(preset, list_->GetItemCount(), this, true);
    Save();
    MakeCurrentPreset(preset);
    EndModal(int32_t(MModalValue::Cancel));
}

template <typename Owner>
void MPresetManagerT<Owner>::PresetWindow::DeletePreset()
{
    PresetTree* folder = tree_->GetSelectedItem();
    MListBoxItem* row = list_->GetSelectedItem();
    if (!folder || !row)
        return;
    if (!MMessageDialogWindow::AskQuestion(presets_window::Text("Are you sure you want to delete selected preset?"),
                                           this, false))
        return;
    // Only the element leaves the document at this point; its row is captured so that the refresh
    // can remove it even when the save throws.
    folder->node->RemoveChild(row->userValue.template GetPointer<MXMLItem>());
    SaveThenRefresh([this, row] {
        list_->RemoveItem(row);
        Actualise();
    });
}
