/*
 * Shows a tree of MDirectoryTreeDynamic items and works on it through file-system paths. The
 * constructor and SetRootPath make a new, open root item that carries rootCaption_. FindItem turns
 * a path relative to the root into the deepest existing item, and the select methods open the way
 * to that item and select it. The buttons reach OnButton by their ids, ask through a dialog,
 * change the disk through MFile, and then refresh or prune the affected branch. The places menu
 * keeps one path per menu id in placePaths_, and OnPlaceChosen re-roots the tree with the chosen
 * one.
 */
#include "controls/files/MDirectoryTreeControl.h"

#include "controls/basic/MButton.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/lists/MMenu.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "graphics/bitmap/MBitmap.h"
#include "ui/value/MGuiNames.h"
#include "ui/layout/MLayoutSide.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t CaptionTextFlags = 0x18;
constexpr int32_t ItalicFont = 2;

// An empty text gives the translated "Root", and the caption always uses ItalicFont.
MContent RootCaption(const MString& text)
{
    MContent caption(text.IsEmpty() ? TranslateText(MString("Root")) : text, CaptionTextFlags);
    caption.SetFont(ItalicFont);
    return caption;
}

MContent Prompt(const MString& text) { return MContent(text, CaptionTextFlags); }

// A name typed for a new or renamed directory: exactly one plain path
// component, joined below the directory.
MString JoinTypedName(const MString& directory, const MString& name)
{
    // A slash or backslash is refused before joining, so a name like "a/b" never reaches the join.
    // Any MException from JoinPathContained becomes the same error.
    bool valid = name.Find(MChar(u'/')) < 0 && name.Find(MChar(u'\\')) < 0;
    MString joined;
    if (valid) {
        try {
            joined = MFile::JoinPathContained(directory, name);
        } catch (const MException&) {
            valid = false;
        }
    }
    if (!valid)
        throw MException(
            MStringFormatter(TranslateText(MString("Invalid directory name \"{0}\"."))).Arg(name).ToString(),
            MErrorInvalidArgument);
    return joined;
}

// kind is passed to MFile::GetSystemPath. A kind of -1 keeps the path empty, and an empty root
// path lists "/" below the root item.
struct Place {
    const char* label;
    MStdIcon icon;
    int kind; // the system folder, -1 for the root
};

// Order matters: entry i gets menu id drives + i, which is also the index of its path in
// placePaths_.
const Place Places[] = {
    {"Root", MStdIcon::Www, -1},         {"Documents", MStdIcon::Pencil, 3}, {"Home", MStdIcon::User, 2},
    {"Desktop", MStdIcon::Layout, 11},   {"Downloads", MStdIcon::Download, 15},
    {"My Music", MStdIcon::Audio, 16},   {"My Video", MStdIcon::Video, 18},  {"My Pictures", MStdIcon::Eye, 17},
};

} // namespace

MDirectoryTreeControl::MDirectoryTreeControl(MControl* parent, const MString& name, const MString& rootPath, bool icons)
    : MTreeControlT<MDirectoryTreeDynamic>(parent, name)
{
    if (icons)
        SetItemHeight(std::max(18, GetItemHeightSetting()));
    SetUpperCaseText(false);
    // This must be set before MakeRoot, which copies it onto the root.
    rootCaption_ = RootCaption(MString());
    SetRoot(MakeRoot(rootPath, icons));
}

MDirectoryTreeControl::~MDirectoryTreeControl() = default;

// The root starts open and shows the control's caption instead of its own name.
MDirectoryTreeDynamic* MDirectoryTreeControl::MakeRoot(const MString& path, bool icons)
{
    auto* root = new Item(path, icons);
    root->SetCaption(rootCaption_);
    root->SetOpen(true);
    return root;
}

MString MDirectoryTreeControl::GetRootPath()
{
    MSynchronizationLocker locker = ReadLock();
    return GetRoot() ? GetRoot()->GetPath() : MString();
}

// The new root keeps the old root's icon setting, or uses icons when there is no old root. It also
// gets the default caption, so a caller that wants another caption sets it afterwards.
// Notifications are posted only after the lock is released.
void MDirectoryTreeControl::SetRootPath(const MString& path, bool notify)
{
    {
        MSynchronizationLocker locker = WriteLock();
        rootCaption_ = RootCaption(MString());
        SetRoot(MakeRoot(path, GetRoot() ? GetRoot()->HasIcons() : true));
        Actualise();
    }
    if (notify) {
        PostChange();
        PostSelectionChanged();
    }
}

MString MDirectoryTreeControl::GetItemPath(Item* item)
{
    MSynchronizationLocker locker = ReadLock();
    return item ? item->GetPath() : GetRootPath();
}

MString MDirectoryTreeControl::GetItemRelativePath(Item* item)
{
    MSynchronizationLocker locker = ReadLock();
    return item ? item->GetRelativePath() : MString();
}

MString MDirectoryTreeControl::GetSelectedPath() { return GetItemPath(GetSelectedItem()); }

MString MDirectoryTreeControl::GetSelectedRelativePath() { return GetItemRelativePath(GetSelectedItem()); }

// Each FindChild call lists that directory from disk if it has not been listed yet. The walk stops
// at the first missing component: with root "/home", the path "user/gone/x" returns the "user"
// item.
MDirectoryTreeDynamic* MDirectoryTreeControl::FindItem(const MString& relativePath)
{
    MSynchronizationLocker locker = ReadLock();
    Item* item = GetRoot();
    if (!item)
        return nullptr;
    MStringList components = MSplitPath(relativePath);
    // Below the empty root the one root "/" is the first step of an absolute path.
    if (item->GetPath().IsEmpty() && relativePath.GetLength() > 0 && relativePath.GetChar(0) == MChar(u'/'))
        components.Insert(0, MString("/"));
    for (int32_t i = 0; i < components.GetCount(); ++i) {
        const int32_t child = item->FindChild(components.GetItem(i));
        if (child < 0)
            break;
        item = item->GetChild(child);
    }
    return item;
}

// Ancestors are opened first because a closed directory holds no children, so the item could not
// be shown. Only a tree without a root returns early here.
void MDirectoryTreeControl::SelectRelativePath(const MString& relativePath, bool notify)
{
    MSynchronizationLocker locker = WriteLock();
    Item* item = FindItem(relativePath);
    if (!item)
        return;
    OpenAncestors(item, true);
    EnsureVisible(item);
    SetSelected(item, notify);
}

void MDirectoryTreeControl::SelectPath(const MString& path, bool notify)
{
    SelectRelativePath(MFile::GetRelativePath(path, GetRootPath()), notify);
}

// Invalidate is needed because only the root row's look changes, not the tree's structure.
void MDirectoryTreeControl::SetRootCaption(const MContent& caption)
{
    MSynchronizationLocker locker = WriteLock();
    rootCaption_ = caption;
    if (GetRoot())
        GetRoot()->SetCaption(caption);
    Invalidate();
}

// The lower-cased captions are the ids that OnButton compares. Whether the places button appears
// depends on the root path at the time of this call only.
void MDirectoryTreeControl::CreateButtons()
{
    auto* row = new MLayoutBottom(this);
    for (const char* caption : {"Create", "Rename", "Delete"}) {
        const MString id = MString(caption).ToLower();
        auto* button = new MButton(this, id, MContent(TranslateText(MString(caption)), CaptionTextFlags), this,
                                   &MDirectoryTreeControl::OnButton);
        button->SetNoBackground(false);
        button->SetTabStop(false);
        row->AddControl(button);
    }
    if (GetRootPath().IsEmpty()) {
        auto* places = new MButton(this, MString("root"), MContent(MStdIcon::Directory, 0), this,
                                   &MDirectoryTreeControl::OnButton);
        places->SetNoBackground(false);
        places->SetTabStop(false);
        places->SetLayoutRatioX(0);
        row->AddControl(places);
    }
}

// Returns true for any sender, including senders that are not controls and unknown ids.
bool MDirectoryTreeControl::OnButton(MOnClickParams* params)
{
    auto* button = dynamic_cast<MControl*>(params->sender);
    if (!button)
        return true;
    const MString id = button->GetId();
    if (id == MString("create"))
        CreateDirectory();
    else if (id == MString("rename"))
        RenameDirectory();
    else if (id == MString("delete"))
        DeleteDirectory();
    else if (id == MString("root"))
        ShowPlacesMenu();
    return true;
}

// Removing the root empties the tree without notifying. Otherwise, the selection and the first
// visible row are moved off the branch before it is deleted, so neither points at a freed item.
void MDirectoryTreeControl::RemoveItem(Item* item)
{
    MSynchronizationLocker locker = WriteLock();
    Item* selected = GetSelectedItem();
    if (item == GetRoot()) {
        SetSelected(nullptr, false);
        SetRoot(nullptr);
        return;
    }
    if (selected && (selected == item || selected->IsDescendantOf(item))) {
        // The row shown above the branch; a closed directory is neither entered nor listed.
        Item* above = GetPreviousShownItem(item);
        SetSelected(above ? above : item->GetParent(), false);
    }
    Item* top = GetFirstVisibleItem();
    if (top && (top == item || top->IsDescendantOf(item)))
        ResetFirstVisible();
    item->GetParent()->RemoveChild(item);
    Actualise();
}

// After the dialog, the selected listing is refreshed in every case, and the selection goes to
// path. That is the new directory if it now exists, otherwise its deepest existing part, such as
// the selected directory itself after a rejected name.
void MDirectoryTreeControl::CreateDirectory()
{
    MString name;
    if (!MEditTextDialog::AskForText(Prompt(TranslateText(MString("Enter new directory name"))), name, this))
        return;
    MSynchronizationLocker locker = WriteLock();
    name.Trim();
    Item* selected = GetSelectedItem();
    const MString directory = GetSelectedPath();
    MString path = directory;
    // Only below an absolute path: the empty root lists the file system's root, nothing can be made there.
    if (!name.IsEmpty()) {
        try {
            if (directory.IsEmpty() || directory.GetChar(0) != MChar(u'/'))
                throw MException(MStringFormatter(TranslateText(MString("Could not create path \"{0}\".")))
                                     .Arg(name)
                                     .ToString(),
                                 MErrorInvalidArgument);
            path = JoinTypedName(directory, name);
            MFile::CreatePath(path);
        } catch (const MException& e) {
            MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0), this);
        }
    }
    if (selected) {
        // The listing goes: so must a top row inside it.
        Item* top = GetFirstVisibleItem();
        if (top && top->IsDescendantOf(selected))
            ResetFirstVisible();
        // Refresh drops both the listing and the leaf test, so the new directory appears at the
        // next read.
        selected->Refresh();
    }
    SelectPath(path, true);
    Actualise();
}

// The root is never renamed. The new name is joined next to the old path, so a name with a
// separator fails before anything moves. On success only this item's name changes, and the paths
// below it follow because they are built from names.
void MDirectoryTreeControl::RenameDirectory()
{
    Item* item = GetSelectedItem();
    if (!item || item == GetRoot())
        return;
    MString name = item->GetName();
    const MContent prompt = Prompt(
        MStringFormatter(TranslateText(MString("Rename directory \"{0}\" to"))).Arg(item->GetName()).ToString());
    if (!MEditTextDialog::AskForText(prompt, name, this))
        return;
    name.Trim();
    MSynchronizationLocker locker = WriteLock();
    try {
        const MString from = item->GetPath();
        MFile::Rename(from, JoinTypedName(MFile::GetDirectory(from), name));
        item->SetName(name);
        InvalidateItem(item);
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0), this);
    }
}

void MDirectoryTreeControl::DeleteDirectory()
{
    Item* item = GetSelectedItem();
    if (!item || item == GetRoot())
        return;
    const MString path = item->GetPath();
    // The file system's root and relative paths are never deleted (mount points are refused by the walk).
    if (path.IsEmpty() || path.GetChar(0) != MChar(u'/') || path == MString("/")) {
        MMessageDialogWindow::ShowError(
            MContent(MStringFormatter(TranslateText(MString("Could not remove directory \"{0}\"."))).Arg(path).ToString(),
                     0),
            this);
        return;
    }
    const MContent question(MStringFormatter(TranslateText(
                                MString("Are you sure you want to delete directory \"{0}\" and all subdirectories?")))
                                .Arg(item->GetName())
                                .ToString(),
                            CaptionTextFlags);
    if (!MMessageDialogWindow::AskQuestion(question, this, false))
        return;
    MSynchronizationLocker locker = WriteLock();
    try {
        // The branch leaves the tree only after DeleteTree returns. RemoveItem may move the
        // selection without notifying, which is why PostSelectionChanged is posted explicitly.
        MFile::DeleteTree(path, true);
        RemoveItem(item);
        Actualise();
        PostSelectionChanged();
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0), this);
    }
}

// Each call replaces the menu and its drive icons. placePaths_ holds the drives first, then one
// path per Places entry. For example, with 2 drives, ids 0 and 1 are the drives, "Root" is id 2
// with an empty path, and "Documents" is id 3.
void MDirectoryTreeControl::ShowPlacesMenu()
{
    placesMenu_ = std::make_unique<MMenu>(this, MString());
    driveIcons_.clear();
    placePaths_.Clear();
    MFile::GetDrives(placePaths_);
    const int32_t drives = placePaths_.GetCount();
    for (int32_t i = 0; i < int32_t(std::size(Places)); ++i) {
        const Place& place = Places[i];
        MString path;
        bool found = true;
        if (place.kind >= 0) {
            try {
                path = MFile::GetSystemPath(place.kind);
            } catch (const MException&) {
                // A place that cannot be resolved stays in the menu but is disabled, with an empty
                // path so the later ids still line up.
                found = false;
            }
        }
        auto* item = new MMenuItem(TranslateText(MString(place.label)), place.icon, drives + i);
        item->SetEnabled(found);
        placesMenu_->AddItem(item);
        placePaths_.Add(path);
    }
    if (drives > 0) {
        placesMenu_->AddSeparator();
        for (int32_t j = 0; j < drives; ++j) {
            const MString drive = placePaths_.GetItem(j);
            // The menu item gets only a raw pointer, and driveIcons_ holds the bitmap until the
            // next call clears it.
            auto icon = std::make_unique<MBitmap>();
            try {
                MFile::GetIcon(*icon, 16, drive);
            } catch (const MException&) {
            }
            // A failed or empty icon falls back to MStdIcon::Save.
            if (!icon->IsEmpty()) {
                placesMenu_->AddItem(new MMenuItem(drive, icon.get(), j));
                driveIcons_.push_back(std::move(icon));
            } else {
                placesMenu_->AddItem(new MMenuItem(drive, MStdIcon::Save, j));
            }
        }
    }
    placesMenu_->NotifyEvents[NotifyClosed].AddHandler(this, &MDirectoryTreeControl::OnPlaceChosen);
    placesMenu_->Popup(this);
}

// An index outside placePaths_ does nothing. The caption is set after SetRootPath because
// SetRootPath resets it; the empty path of "Root" gives the default caption again.
bool MDirectoryTreeControl::OnPlaceChosen(MOnNotifyParams*)
{
    const int32_t id = placesMenu_ ? placesMenu_->GetChosenIndex() : -1;
    if (id < 0 || id >= placePaths_.GetCount())
        return true;
    const MString path = placePaths_.GetItem(id);
    SetRootPath(path, true);
    SetRootCaption(RootCaption(path));
    return true;
}
