#pragma once

// The preset window of a manager. Included by MPresetManagerT.h after the
// manager's class; the operations behind its buttons are in
// MPresetWindowOperations.h.

#include "controls/basic/MButton.h"
#include "controls/basic/MButtonRows.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "controls/lists/MListBox.h"
#include "controls/lists/MTreeControlT.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "presets/manager/MPresetManagerT.h"
#include "presets/window/MPresetTree.h"
#include "presets/window/MPresetWindowLayout.h"
#include "ui/control/MControlScopes.h"
#include "ui/layout/MLayoutSide.h"

#include <algorithm>
#include <memory>

// The presets of one manager: the folder tree, the presets of the selected
// folder with their buttons, the information of the selected preset (when
// presets carry names) and a close button. The window works on its own copy
// of the preset file, read once (and again after an online exchange that
// changed it) and written after every change.
template <typename Owner>
class MPresetManagerT<Owner>::PresetWindow : public MWindow {
public:
    using Tree = MTreeControlT<PresetTree>;

    // Reads the preset file (compressing its plain named presets at once),
    // runs the online exchange when it is due and selects the manager's
    // current preset. A date it cannot read and a folder without "Name" throw.
    PresetWindow(MPresetManagerT* manager, MControl* control)
        : MWindow(control, MString("Presets_") + manager->GetId(), TranslateText(MString("Presets"))),
          document_(MString("Presets_") + manager->GetId() + "presets"),
          manager_(manager)
    {
        path_ = manager->GetPresetFilePath();
        try {
            document_.LoadFromFile(path_);
            if (CompressPresets(document_) > 0)
                document_.SaveToFile(path_, false, MString("utf-8"));
        } catch (const MException&) {
            // No file yet or an unreadable one: the window starts from what was read.
        }
        SetHelp(TranslateText(MString(presets_window::WindowHelp)));
        if (manager->ExchangeIfDue(document_, control) > 0) {
            try {
                document_.LoadFromFile(path_);
            } catch (const MException&) {
            }
        }
        auto root = std::make_unique<PresetTree>();
        root->PresetFolderTreeFill(&document_);
        MXMLItem* first = document_.FindSubItem(MString("preset"));
        named_ = first && first->HasAttribute(MString("name"));

        presets_window::Panes panes = presets_window::CreatePanes(this);
        tree_ = new Tree(panes.parent, MString("tree"));
        tree_->SetCaption(TranslateText(MString("Folders")), int32_t(MCaptionType::Small));
        tree_->SetLayoutRatioX(1);
        rootItem_ = root.get();
        tree_->SetRoot(root.release());
        tree_->SetHelp(TranslateText(MString(presets_window::TreeHelp)));
        tree_->OnSelectionChanged.AddHandler(this, &PresetWindow::OnFolderSelected);
        auto* treeRow1 = new MLayoutBottom(tree_);
        auto* treeRow2 = new MLayoutBottom(tree_);
        using W = PresetWindow;
        treeRow2->AddControl(AddButton(tree_, "add", "Add", MStdIcon::Add, &W::template On<&W::NewFolder>,
                                       presets_window::FolderAddHelp));
        folderRename_ = AddButton(tree_, "rename", "Rename", MStdIcon::Pencil, &W::template On<&W::RenameFolder>,
                                  presets_window::FolderRenameHelp);
        treeRow2->AddControl(folderRename_);
        folderDelete_ = AddButton(tree_, "delete", "Delete", MStdIcon::Delete, &W::template On<&W::DeleteFolder>,
                                  presets_window::FolderDeleteHelp);
        treeRow2->AddControl(folderDelete_);
        export_ = AddButton(tree_, "export", "Export", MStdIcon::Export,
                            &W::template On<&W::ExportPresetDirectory>, presets_window::ExportHelp);
        treeRow1->AddControl(export_);
        import_ = AddButton(tree_, "import", "Import", MStdIcon::Import,
                            &W::template On<&W::ImportPresetDirectory>, presets_window::ImportHelp);
        treeRow1->AddControl(import_);

        list_ = new MListBox(panes.parent, MString("listbox"));
        list_->SetCaption(TranslateText(MString("Presets")), int32_t(MCaptionType::Small));
        list_->SetItemHeight(0);
        list_->SetMinClientSizeX(150);
        list_->SetMinClientSizeY(300);
        list_->SetHelp(TranslateText(MString(presets_window::ListHelp)));
        list_->OnSelectionChanged.AddHandler(this, &PresetWindow::OnPresetSelected);
        list_->ClickEvents[ClickEvent::DoubleLeft].AddHandler(this, &W::template On<&W::LoadSelectedPreset>);
        list_->OnItemActivated.AddHandler(this, &PresetWindow::OnPresetActivated);
        auto* listRow = new MLayoutBottom(list_);
        load_ = AddButton(list_, "load", "Load", MStdIcon::Load, &W::template On<&W::LoadSelectedPreset>,
                          presets_window::LoadHelp);
        listRow->AddControl(load_);
        randomize_ = new MButton(list_, MString("loadrandom"), MContent(MStdIcon::Randomize, 0), this,
                                 &W::template On<&W::LoadRandomPresetOfFolder>);
        randomize_->SetTabStop(false);
        randomize_->SetLayoutRatioX(0);
        randomize_->SetHelp(TranslateText(MString(presets_window::RandomizeHelp)));
        listRow->AddControl(randomize_);
        listRow->AddControl(AddButton(list_, "add", "Add", MStdIcon::Add, &W::template On<&W::AddPreset>,
                                      presets_window::PresetAddHelp));
        if (named_) {
            presetRename_ = AddButton(list_, "rename", "Rename", MStdIcon::Pencil,
                                      &W::template On<&W::RenamePreset>, presets_window::PresetRenameHelp);
            listRow->AddControl(presetRename_);
        }
        replace_ = AddButton(list_, "replace", "Replace", MStdIcon::Replace, &W::template On<&W::ReplacePreset>,
                             presets_window::ReplaceHelp);
        listRow->AddControl(replace_);
        presetDelete_ = AddButton(list_, "delete", "Delete", MStdIcon::Delete, &W::template On<&W::DeletePreset>,
                                  presets_window::PresetDeleteHelp);
        listRow->AddControl(presetDelete_);
        list_->SetFocus();
        presets_window::PlacePanes(panes, tree_, list_);
        // The framework refreshes no window before it shows: the list is filled here.
        Actualise();

        ItemList all;
        CollectPresets(document_, all, false);
        const int32_t position = FindPresetIndex(document_, all, manager->GetCurrentPreset().id);
        if (position >= 0 && position < all.GetCount()) {
            pending_ = all.GetItem(position);
            SelectPreset(pending_);
        }

        closeRow_.Create(this);
        if (named_) {
            information_ = new MMultiLineEdit(this, MString("info"), MString(), false);
            information_->SetCaption(TranslateText(MString("Preset information")), int32_t(MCaptionType::Small));
            information_->SetCollapsable(true);
            information_->SetCollapsed(true);
            information_->SetReadOnly(true);
            information_->SetMinClientSizeY(80);
            information_->SetHelp(TranslateText(MString(presets_window::InformationHelp)));
            (new MLayoutBottom(this))->AddControl(information_);
        }
    }
    ~PresetWindow() override = default;

    // Lists the presets of the selected folder (the root when none is), keeping the selected row number.
    void Actualise() override
    {
        MControl::Actualise();
        if (!list_ || !tree_)
            return;
        const int32_t remembered = list_->GetSelectedIndex();
        list_->RemoveAllItems();
        list_->EnsureItemList();
        PresetTree* folder = tree_->GetSelectedItem();
        if (!folder) {
            folder = rootItem_;
            tree_->SetSelected(folder, false);
        }
        int32_t widest = 0;
        {
            MControlDrawerScope scope(this);
            for (int32_t i = 0; i < folder->node->GetChildCount(); ++i) {
                MXMLItem* preset = folder->node->GetChild(i);
                if (preset->GetName() != MString("preset"))
                    continue;
                MContent entry;
                if (!MakeEntry(preset, entry))
                    continue;
                widest = std::max(widest, entry.GetSize(scope.GetDrawer()).x);
                auto* row = new MListBoxItem(entry);
                row->userValue = MTaggedHolder::Plain(preset);
                list_->GetItemList()->Add(row);
            }
        }
        list_->SetColumnWidth(widest + 10);
        list_->SetComputeColumnCount(true);
        list_->SelectItem(remembered, false);
        list_->Actualise();
        folderRename_->SetEnabled(folder != rootItem_);
        folderDelete_->SetEnabled(folder != rootItem_);
        const bool rows = list_->GetItemCount() > 0;
        for (MButton* button : {load_, randomize_, presetRename_, replace_, presetDelete_})
            if (button)
                button->SetEnabled(rows);
        UpdateInformation();
    }

    // The selected preset's "info" in the information field; failures are shown.
    void UpdateInformation()
    {
        try {
            if (!information_)
                return;
            if (MXMLItem* preset = GetSelectedPreset())
                information_->SetText(preset->GetAttribute(MString("info"), MString()));
        } catch (const MException& e) {
            ShowFailure(e);
        }
    }

    // Selects the preset's folder (nothing when the tree does not show it) and its row.
    void SelectPreset(MXMLItem* preset)
    {
        MXMLItem* folder = preset;
        while (folder->GetParent() && (folder == preset || folder->GetName() != MString("Directory")))
            folder = folder->GetParent();
        PresetTree* item = rootItem_->FindItem(folder);
        tree_->SetSelected(item, false);
        if (item)
            tree_->EnsureVisible(item);
        Actualise();
        int32_t row = 0;
        for (int32_t i = 0; i < folder->GetChildCount() && folder->GetChild(i) != preset; ++i)
            row += folder->GetChild(i)->GetName() == MString("preset") ? 1 : 0;
        list_->SelectItem(row, false);
    }

    // The preset becomes the manager's current preset; the randomizer folders stay in the document.
    void MakeCurrentPreset(MXMLItem* preset)
    {
        ItemList presets;
        CollectPresets(document_, presets, true);
        manager_->current_->id = BuildPresetId(*preset, presets);
        manager_->current_->name = preset->GetAttribute(MString("name"), MString());
        manager_->UpdatePresetsButton();
    }

    // The folder first, then the rows of the rebuilt list; the manager's
    // current preset wins over the saved selection once.
    void LoadState(MXMLItem& state) override
    {
        MSynchronizationLocker locker = WriteLock();
        list_->SetEnableSaveState(false);
        MControl::LoadState(state);
        list_->SetEnableSaveState(true);
        Actualise();
        tree_->SetEnableSaveState(false);
        MControl::LoadState(state);
        tree_->SetEnableSaveState(true);
        if (pending_) {
            SelectPreset(pending_);
            pending_ = nullptr;
        }
    }

    // Writes the whole document (new named presets compressed); failures throw.
    void Save()
    {
        CompressPresets(document_);
        document_.SaveToFile(path_, false, MString("utf-8"));
    }
    // Save, then refresh the views. An operation that removed elements has
    // rows and tree items pointing at them, so the views are refreshed also
    // when the save fails; its error still reaches the operation.
    template <typename Refresh>
    void SaveThenRefresh(Refresh refresh)
    {
        try {
            Save();
        } catch (...) {
            refresh();
            throw;
        }
        refresh();
    }

    // The operations behind the buttons (MPresetWindowOperations.h). Each
    // does nothing without the selection it needs.
    void LoadSelectedPreset();
    void LoadRandomPresetOfFolder();
    void NewFolder();
    void RenameFolder();
    void DeleteFolder();
    void ExportPresetDirectory();
    void ImportPresetDirectory();
    void AddPreset();
    void RenamePreset();
    void ReplacePreset();
    void DeletePreset();

    MXMLItem& GetDocument() { return document_; }
    const MString& GetFilePath() const { return path_; }
    Tree* GetTree() const { return tree_; }
    PresetTree* GetRootItem() const { return rootItem_; }
    MListBox* GetList() const { return list_; }
    MMultiLineEdit* GetInformationField() const { return information_; }
    MXMLItem* GetPendingPreset() const { return pending_; }
    // The element of the selected row, or null.
    MXMLItem* GetSelectedPreset() const
    {
        MListBoxItem* row = list_->GetSelectedItem();
        return row ? row->userValue.template GetPointer<MXMLItem>() : nullptr;
    }

private:
    // An operation's failure goes to an error box over the window; the rest of the operation is skipped.
    template <void (PresetWindow::*Operation)()>
    bool On(MOnClickParams*)
    {
        try {
            (this->*Operation)();
        } catch (const MException& e) {
            ShowFailure(e);
        }
        return true;
    }
    bool OnFolderSelected(MOnNotifyParams*)
    {
        return On<&PresetWindow::Actualise>(nullptr);
    }
    bool OnPresetSelected(MOnNotifyParams*)
    {
        UpdateInformation();
        return true;
    }
    bool OnPresetActivated(MOnNotifyParams*) { return On<&PresetWindow::LoadSelectedPreset>(nullptr); }
    void ShowFailure(const MException& e) { MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0x18), this); }

    MButton* AddButton(MControl* parent, const char* name, const char* caption, MStdIcon icon,
                       bool (PresetWindow::*handler)(MOnClickParams*), const char* help)
    {
        auto* button = new MButton(parent, MString(name), MContent(TranslateText(MString(caption)), icon), this,
                                   handler);
        button->SetTabStop(false);
        button->SetHelp(TranslateText(MString(help)));
        return button;
    }

    // The row's entry: the name for named owners, the owner's preview of the
    // decoded preset for picture owners; false when the preset gets no row.
    bool MakeEntry(MXMLItem* preset, MContent& entry)
    {
        if constexpr (requires(Owner & owner) { owner.GetPresetPreview(preset, entry); }) {
            if (!preset->HasAttribute(MString("compressed")))
                return manager_->GetOwner()->GetPresetPreview(preset, entry);
            MXMLItem decoded;
            try {
                DecodeStoredPreset(*preset, decoded);
            } catch (const MException&) {
                // Damaged data: the row shows its name, so that the window
                // opens and the preset can still be deleted or replaced.
                return MGetPresetCaption(preset, entry);
            }
            return manager_->GetOwner()->GetPresetPreview(&decoded, entry);
        } else {
            return MGetPresetCaption(preset, entry);
        }
    }

    MXMLItem document_;
    MString path_;
    PresetTree* rootItem_ = nullptr; // owned by the tree
    Tree* tree_ = nullptr;
    MButton* folderRename_ = nullptr;
    MButton* folderDelete_ = nullptr;
    MButton* export_ = nullptr;
    MButton* import_ = nullptr;
    MButton* load_ = nullptr;
    MButton* randomize_ = nullptr;
    MButton* presetRename_ = nullptr; // only when presets carry names
    MButton* replace_ = nullptr;
    MButton* presetDelete_ = nullptr;
    MPresetManagerT* manager_;
    MXMLItem* pending_ = nullptr;
    MListBox* list_ = nullptr;
    MCloseButtonRow closeRow_;
    MMultiLineEdit* information_ = nullptr; // only when presets carry names
    bool named_ = false;
};

template <typename Owner>
typename MPresetManagerT<Owner>::PresetWindow* MPresetManagerT<Owner>::ShowPresetWindow(MControl* control)
{
    auto window = std::make_unique<PresetWindow>(this, control);
    PresetWindow* shown = window.get();
    presetWindow_ = std::move(window);
    shown->ShowPopup(control);
    return shown;
}

template <typename Owner>
typename MPresetManagerT<Owner>::PresetWindow* MPresetManagerT<Owner>::GetPresetWindow() const
{
    return static_cast<PresetWindow*>(presetWindow_.get());
}

#include "presets/window/MPresetWindowOperations.h"
