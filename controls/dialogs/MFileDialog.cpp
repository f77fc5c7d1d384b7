/*
 * Lets the user pick a file to load or, in save mode, a name to save to. It combines a path edit,
 * a file selector with tree and list, a file-name edit (save mode only), a filter button, a caller
 * container and OK and Cancel buttons. Selector events keep the path and file-name edits in step.
 * OK or activating a file ends the modal run with Ok, after an overwrite question in save mode.
 * The caller's filter list is never changed: the chosen entry is copied into activeFilter_, which
 * drives the selector's list and the extension added to saved names. SaveState and LoadState keep
 * the selector, container, filter index, root, path and file name; SetPath and SetFileName with
 * fixed set can turn off parts of that restore.
 */
#include "controls/dialogs/MFileDialog.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "controls/files/MFileListBox.h"
#include "controls/files/MFileSelector.h"
#include "controls/lists/MMenu.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MGuiNames.h"

#include <algorithm>

namespace {

constexpr int32_t LineTextFlags = 0x18;
constexpr int32_t ButtonHeight = 24;

// Every label and message in the dialog goes through this wrapper, so they all share the same text
// flags.
MContent Line(const MString& text) { return MContent(text, LineTextFlags); }

} // namespace

MFileDialog::MFileDialog(const MString& name, bool saveMode, const MString& title, const MFileFilter* filters,
                         const MString& rootPath, uint16_t options)
    : MControl(nullptr, MString("File_") + name),
      filters_(filters)
{
    const MRect area = GetWorkArea();
    // A third of the work area each way, for example 640 by 360 on a 1920 by 1080 area.
    InitializeWindow(nullptr, title, true, MPoint(0, 0), MPoint(area.GetWidth() / 3, area.GetHeight() / 3));
    SetSaveSubControlState(false);
    SetFlag(FlagSaveOnlyOnOk, true);
    SetFlag(FlagConfirmOverwrite, true);
    // The caption buttons that are shown, with the help bit cleared.
    SetShowHelp(uint8_t(GetCaptionButtons() & ~ButtonHelp));
    SetFlag(FlagSaveMode, saveMode);
    SetHelp(TranslateText(MString(
        "<name>File selection window</name> serves to select a file to save data to or load from. You can see a "
        "file selector in the middle of the window. File selector contains a directory tree you use to move "
        "across the file system. In many cases the range is limited to a subtree to maintain better "
        "organisation. Next to the tree you can see list of files present in selected directory. There is a "
        "splitter between both of them you can use to change size of both of the lists.")));

    pathEdit_ = new MEdit(this, MString("path"), MString(), true);
    AddLabel(TranslateText(MString("Path")), pathEdit_);
    pathEdit_->SetLayoutBorderY(4);
    pathEdit_->EnterEvent.AddHandler(this, &MFileDialog::OnPathEnter);
    pathEdit_->SetHelp(TranslateText(
        MString("<name>Path</name> contains current path. Write a different one and press enter to get into it.")));
    // With NoTree the path edit is hidden but still exists, so UpdatePathEdit and SetPath keep
    // working on it.
    if (options & MFileSelector::NoTree)
        pathEdit_->SetVisible(false);

    selector_ = new MFileSelector(this, MString("fileselector"), rootPath, filters, options);
    selector_->EnlargeLists();
    SetLayout(selector_);
    // A directory change rewrites the path edit. Clicking or activating a file fills the file-name
    // edit, and activating also closes the dialog.
    selector_->DirectoryChanged.AddHandler(this, &MFileDialog::OnDirectoryChanged);
    selector_->FileClicked.AddHandler(this, &MFileDialog::OnFileClicked);
    selector_->FileActivated.AddHandler(this, &MFileDialog::OnFileActivated);

    MStatic* fileNameLabel = nullptr;
    // fileNameEdit_ exists only in save mode; each method that uses it checks IsSaveMode first.
    if (saveMode) {
        fileNameLabel
            = new MStatic(this, MString("filenamelabel"), Line(TranslateText(MString("Filename"))), false);
        fileNameLabel->SetLayoutRatioX(0);
        fileNameEdit_ = new MEdit(this, MString("filename"), MString(), true);
        fileNameEdit_->SetLayoutBorder(MPoint(4, 4));
        fileNameEdit_->SetHelp(TranslateText(
            MString("<name>Filename</name> contains current filename to save data to. It is modified "
                    "automatically when you select an existing file or you can modify it manually.")));
    }

    // The button is made before ApplyFilter, which uses it whenever there is a filter. With a
    // single filter it is disabled, since there is nothing to switch to.
    if (FilterCount() > 0) {
        filterButton_ = new MButton(this, MString("filter"), Line(TranslateText(MString("Filter"))), this,
                                    &MFileDialog::OnFilterClicked);
        filterButton_->SetEnabled(FilterCount() > 1);
        filterButton_->SetHelp(TranslateText(
            MString("<name>Filter button</name> changes current filter, which modifies files shown in the file "
                    "list. It may also define resulting file extension.")));
        ApplyFilter();
    } else {
        // With no filters, ApplyFilter is skipped and the selector's list is refreshed directly.
        selector_->Refresh(MString());
    }

    custom_ = new MContainer(this, MString("custom"));

    auto* ok = new MButton(this, MString("ok"), MContent(MStdIcon::Ok, 0), this, &MFileDialog::OnOkClicked);
    ok->SetDefault();
    ok->SetMinClientSizeY(ButtonHeight);
    auto* cancel = new MButton(this, MString("cancel"), MContent(MStdIcon::Cancel, 0));
    cancel->SetMinClientSizeY(ButtonHeight);
    cancel->SetModalValue(MModalValue::Cancel);

    // Bottom rows stack upwards in the order they are made.
    auto* buttons = new MLayoutBottom(this);
    buttons->AddControl(ok);
    buttons->AddControl(cancel);
    (new MLayoutBottom(this))->AddControl(custom_);
    if (filterButton_)
        (new MLayoutBottom(this))->AddControl(filterButton_);
    if (saveMode) {
        auto* row = new MLayoutBottom(this);
        row->AddControl(fileNameLabel);
        row->AddControl(fileNameEdit_);
        fileNameEdit_->SetFocus();
    } else {
        selector_->SetFocus();
    }
}

MFileDialog::~MFileDialog() = default;

uint16_t MFileDialog::MakeOptionFlags() { return MFileSelector::DialogOptions; }

// An out-of-range index gives an empty string, and an entry with no extensions gives its bare
// description. For example, "Images" with png and jpg gives "Images (png;jpg)".
MString MFileDialog::GetFilterCaption(int32_t index) const
{
    if (index < 0 || index >= FilterCount())
        return MString();
    const MFileFilter::Entry* entry = filters_->GetEntry(index);
    const MStringList& extensions = entry->GetExtensions();
    if (extensions.IsEmpty())
        return entry->GetDescription();
    MString joined;
    for (int32_t i = 0; i < extensions.GetCount(); ++i)
        joined = i == 0 ? extensions.GetItem(i) : joined + MString(";") + extensions.GetItem(i);
    return MStringFormatter(MString("{0} ({1})")).Arg(entry->GetDescription()).Arg(joined).ToString();
}

void MFileDialog::ApplyFilter()
{
    MSynchronizationLocker locker = WriteLock();
    // With no filters the selector gets a null filter and the button, if any, is hidden.
    if (FilterCount() == 0) {
        selector_->SetFilter(nullptr);
        if (filterButton_)
            filterButton_->SetVisible(false);
        return;
    }
    // Rebuilt on each call as a copy of the current entry alone, so the selector lists one file
    // type at a time.
    activeFilter_.Clear();
    activeFilter_.AddEntry(new MFileFilter::Entry(*filters_->GetEntry(currentFilter_)));
    selector_->SetFilter(&activeFilter_);
    filterButton_->SetVisible(true);
    filterButton_->SetContent(Line(GetFilterCaption(currentFilter_)));
}

// Removes the extension only when the active filter has exactly one and the name ends in it. For
// example, "song.wav" under a wav-only filter gives "song", while under a two-extension filter the
// name is kept whole. It mirrors GetFileName, which appends that extension back.
MString MFileDialog::StripExtension(const MString& name) const
{
    if (activeFilter_.GetExtensionCount() == 1 && MFile::GetExtension(name) == activeFilter_.GetFirstExtension())
        return MFile::RemoveExtension(name);
    return name;
}

// In open mode this is the list's selection. In save mode the edit holds the name without its
// extension, so "report" under a txt-only filter gives "report.txt".
MString MFileDialog::GetFileName()
{
    if (!IsSaveMode())
        return selector_->GetSelectedFileName();
    MString name = fileNameEdit_->GetText();
    if (activeFilter_.GetExtensionCount() == 1 && !activeFilter_.GetFirstExtension().IsEmpty())
        name = name + MString(".") + activeFilter_.GetFirstExtension();
    return name;
}

MString MFileDialog::GetSelectedFilePath() { return MFile::JoinPath(selector_->GetSelectedDirectory(), GetFileName()); }

// With fixed set, the selector's state saving is turned off, so LoadState does not put the
// remembered selection over this name.
void MFileDialog::SetFileName(const MString& name, bool fixed)
{
    MSynchronizationLocker locker = WriteLock();
    selector_->SelectFileName(name);
    selector_->SetEnableSaveState(!fixed);
    if (IsSaveMode()) {
        fileNameEdit_->SetText(StripExtension(name));
        fileNameEdit_->SelectAll();
    }
}

void MFileDialog::SetPath(const MString& path, bool fixed)
{
    // The path is checked against the selector's root. On failure an error is shown and nothing
    // changes. The lock is taken only after the check, so the message window is shown without it
    // held.
    if (!MFile::IsReadyDirectory(MFile::JoinPath(selector_->GetRootPath(), path))) {
        MMessageDialogWindow::ShowError(
            Line(MStringFormatter(TranslateText(MString("Sorry, directory {0} is not accessible."))).Arg(path).ToString()),
            this);
        return;
    }
    MSynchronizationLocker locker = WriteLock();
    selector_->SelectPath(path, MString());
    UpdatePathEdit();
    // With fixed set, LoadState skips restoring the root and path.
    pathEdit_->SetEnableSaveState(!fixed);
}

MString MFileDialog::GetRootPath() { return selector_->GetRootPath(); }

MString MFileDialog::GetRelativePath() { return selector_->GetSelectedRelativePath(); }

void MFileDialog::UpdatePathEdit() { pathEdit_->SetText(selector_->GetSelectedRelativePath()); }

void MFileDialog::UpdateFileNameEdit()
{
    if (!IsSaveMode())
        return;
    fileNameEdit_->SetText(StripExtension(selector_->GetSelectedFileName()));
    fileNameEdit_->SelectAll();
}

// Needs two or more filters. The menu is kept in filterMenu_ so OnFilterMenuClosed can read its
// choice; each opening replaces the previous menu.
void MFileDialog::OnFilterButton()
{
    if (FilterCount() <= 1)
        return;
    filterMenu_ = std::make_unique<MMenu>(nullptr, MString("FilterMenu"));
    for (int32_t i = 0; i < FilterCount(); ++i)
        filterMenu_->AddItem(new MMenuItem(Line(GetFilterCaption(i)), i));
    filterMenu_->NotifyEvents[NotifyClosed].AddHandler(this, &MFileDialog::OnFilterMenuClosed);
    filterMenu_->Popup(this);
}

bool MFileDialog::OnFilterMenuClosed(MOnNotifyParams*)
{
    // A missing menu gives -1. That, or any out-of-range index, leaves the current filter as it
    // is.
    const int32_t chosen = filterMenu_ ? filterMenu_->GetChosenIndex() : -1;
    if (chosen >= 0 && chosen < FilterCount()) {
        currentFilter_ = chosen;
        ApplyFilter();
    }
    return true;
}

void MFileDialog::OnOk()
{
    const MString path = GetSelectedFilePath();
    const bool directory = MFile::DirectoryExists(path);
    // A directory is rejected in both modes, and a path that does not exist is rejected only when
    // opening. In save mode a new file name is accepted.
    if (directory || (!IsSaveMode() && !MFile::Exists(path))) {
        MMessageDialogWindow::ShowInformation(Line(TranslateText(MString("You have to select a file."))), this);
        return;
    }
    ConfirmAndClose();
}

void MFileDialog::ConfirmAndClose()
{
    // The constructor sets FlagConfirmOverwrite. Answering no keeps the dialog open. Activating a
    // file comes here directly, without OnOk's checks.
    if (IsSaveMode() && GetFlag(FlagConfirmOverwrite)) {
        const MString path = GetSelectedFilePath();
        if (MFile::Exists(path)
            && !MMessageDialogWindow::AskQuestion(
                Line(MStringFormatter(TranslateText(MString("Are you sure you want to rewrite file \"{0}\"?")))
                         .Arg(path)
                         .ToString()),
                this, false))
            return;
    }
    EndModal(int32_t(MModalValue::Ok));
}

bool MFileDialog::OnPathEnter(MOnNotifyParams*)
{
    // fixed is false, so the path typed here stays eligible for saving.
    SetPath(pathEdit_->GetText(), false);
    return true;
}

bool MFileDialog::OnDirectoryChanged(MOnNotifyParams*)
{
    UpdatePathEdit();
    return true;
}

bool MFileDialog::OnFileClicked(MOnNotifyParams*)
{
    // The file-name edit is refreshed only when the click left a current item.
    if (selector_->GetCurrentItem())
        UpdateFileNameEdit();
    return true;
}

bool MFileDialog::OnFileActivated(MOnNotifyParams*)
{
    UpdateFileNameEdit();
    ConfirmAndClose();
    return true;
}

bool MFileDialog::OnFilterClicked(MOnClickParams*)
{
    OnFilterButton();
    return true;
}

bool MFileDialog::OnOkClicked(MOnClickParams*)
{
    OnOk();
    return true;
}

bool MFileDialog::SaveState(MXMLItem& state)
{
    // Sub-items are reused when present and created otherwise. The filter index is written only
    // when there is a choice of filters. FileName includes the extension that GetFileName adds.
    MSynchronizationLocker locker = ReadLock();
    MControl::SaveState(state);
    const auto saveInto = [&](MControl* control, const char* name) {
        MXMLItem* sub = state.FindSubItem(MString(name));
        if (!sub)
            sub = new MXMLItem(&state, MString(name));
        control->SaveState(*sub);
    };
    saveInto(selector_, "Selector");
    saveInto(custom_, "Custom");
    if (FilterCount() > 1)
        state.SetAttribute(MString("filterindex"), currentFilter_);
    state.SetAttribute(MString("RootPath"), selector_->GetRootPath());
    state.SetAttribute(MString("Path"), selector_->GetSelectedRelativePath());
    state.SetAttribute(MString("FileName"), GetFileName());
    return true;
}

void MFileDialog::LoadState(MXMLItem& state)
{
    MSynchronizationLocker locker = WriteLock();
    MControl::LoadState(state);
    // Read once, before SetFileName can change it, and it gates both the selector's state and
    // FileName.
    const bool restoreFile = selector_->GetFlag(FlagEnableSaveState);
    if (restoreFile)
        if (MXMLItem* sub = state.FindSubItem(MString("Selector")))
            selector_->LoadState(*sub);
    if (MXMLItem* sub = state.FindSubItem(MString("Custom")))
        custom_->LoadState(*sub);
    // A saved index that names no file type of this dialog is ignored.
    if (FilterCount() > 1 && state.HasAttribute(MString("filterindex"))) {
        const int32_t index = state.GetAttribute(MString("filterindex"), currentFilter_);
        if (index >= 0 && index < FilterCount()) {
            currentFilter_ = index;
            ApplyFilter();
        }
    }
    // After a possible filter change, the list's selection is reset to the name the edit now
    // gives.
    if (IsSaveMode())
        selector_->SelectFileName(GetFileName());
    // A remembered folder that is gone opens at its deepest existing parent;
    // a remembered root that is gone leaves the dialog's own.
    if (pathEdit_->GetFlag(FlagEnableSaveState)) {
        const MString root = state.GetAttribute(MString("RootPath"), GetRootPath());
        if (state.HasAttribute(MString("RootPath")) && MFile::DirectoryExists(root))
            selector_->SetRootPath(root);
        if (state.HasAttribute(MString("Path"))) {
            // The saved path is joined to the saved root, or to the current root when none was
            // saved, and then made relative to the current root. For example, root "/data" and
            // path "maps" give "/data/maps", which becomes "maps" under a root of "/data".
            const MString path = MFile::JoinPath(root, state.GetAttribute(MString("Path"), MString()));
            selector_->SelectPath(MFile::GetRelativePath(path, GetRootPath()), MString());
            UpdatePathEdit();
        }
    }
    // Passing true also turns off the selector's state saving after this load.
    if (restoreFile && state.HasAttribute(MString("FileName")))
        SetFileName(state.GetAttribute(MString("FileName"), MString()), true);
}
