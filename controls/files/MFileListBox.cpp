/*
 * Lists one directory's entries, optionally through a filter, as rows of MFileListBoxItem. Each
 * row holds the real file name, used for paths, and a display text, used for drawing and ordering.
 * SetDirectory replaces all rows. When the filter has exactly one extension, rows drop it from
 * their text and are sorted by that text, and RenameFile adds it back to what the user types. A
 * renamed row is put back in order by MoveToSortedPlace instead of resorting the list, and Rename
 * and Delete change the disk first and report an MException in an error dialog.
 */
#include "controls/files/MFileListBox.h"

#include "controls/basic/MButton.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/control/MControlContent.h"

#include <algorithm>

namespace {

// The row at index changed its text while the others stayed in order: it
// moves to its place among them, found by halving, and keeps its side of rows
// that compare equal, as a stable sort would leave it. Answers its new index.
int32_t MoveToSortedPlace(MList<MFileListBoxItem, MListOwnsItems>& items, int32_t index)
{
    const MFileListBoxItem& item = *items.GetItem(index);
    // other(k) skips the row itself: k below index maps to k and the rest map to k + 1, giving
    // count - 1 other rows.
    const auto other
        = [&](int32_t k) -> const MFileListBoxItem& { return *items.GetItem(k < index ? k : k + 1); };
    // The first of the others after those below the row (upper: after those not above it).
    const auto bound = [&](bool upper) {
        // high starts at count - 1, the number of other rows, so a bound can lie after all of
        // them.
        int32_t low = 0, high = items.GetCount() - 1;
        while (low < high) {
            const int32_t middle = low + (high - low) / 2;
            const int c = MFileListBoxItem::Compare(other(middle), item);
            if (c < 0 || (upper && c == 0))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    // Any place between the two bounds keeps the order; clamping picks the one nearest the old
    // index, which keeps the row's side of equal rows. For example, with other rows a, c, c, e and
    // the row now reading c at index 4, the bounds are 1 and 3, so it moves to 3, still after both
    // c rows.
    const int32_t place = std::clamp(index, bound(false), bound(true));
    items.Move(index, place);
    return place;
}

constexpr int32_t LineTextFlags = 0x18;
constexpr int32_t IconSize = 16;
// Icon rows are at least this tall, fitting a 16-pixel icon.
constexpr int32_t IconRowHeight = 18;

MContent Prompt(const char* format, const MString& shown)
{
    return MContent(MStringFormatter(TranslateText(MString(format))).Arg(shown).ToString(), LineTextFlags);
}

// A typed file name: exactly one plain path component, joined below the directory.
MString JoinTypedFileName(const MString& directory, const MString& name)
{
    if (name.Find(MChar(u'/')) < 0 && name.Find(MChar(u'\\')) < 0) {
        try {
            return MFile::JoinPathContained(directory, name);
        } catch (const MException&) {
        }
    }
    // This is reached both for a separator in the name and for any failure of the join.
    throw MException(MStringFormatter(TranslateText(MString("Invalid file name \"{0}\"."))).Arg(name).ToString(),
                     MErrorInvalidArgument);
}

} // namespace

MFileListBoxItem::MFileListBoxItem(const MString& fileName, const MString& displayText)
    : fileName(fileName),
      displayText(displayText)
{
}

// The state is ignored, and a missing or empty icon leaves a text-only row.
MContent MFileListBoxItem::GetContent(uint8_t) const
{
    MContent content(displayText, LineTextFlags);
    if (icon && !icon->IsEmpty()) {
        content.SetBitmap(icon.get());
        content.SetTextFlags(LineTextFlags);
        content.SetAlignment(1);
    }
    content.SetSingleLine(true);
    return content;
}

// Measures the same content that GetContent builds, so icon rows are measured with their bitmap.
int32_t MFileListBoxItem::MeasureHeight(MControl* control, int32_t width, uint8_t state) const
{
    return MComputeContentHeight(control, GetContent(state), width);
}

// Orders by display text, not file name; both the full sort and MoveToSortedPlace use it.
int MFileListBoxItem::Compare(const MFileListBoxItem& a, const MFileListBoxItem& b)
{
    return a.displayText.Compare(b.displayText, INT32_MAX);
}

MFileListBox::MFileListBox(MControl* parent, const MString& name, bool icons)
    : MListBoxT(parent, name),
      icons_(icons)
{
    EnsureItemList();
    SetUpperCaseText(false);
    SetFlag(FlagOwnsItems, true);
    if (icons)
        SetItemHeight(std::max(IconRowHeight, GetItemHeight()));
}

MFileListBox::~MFileListBox() = default;

// Returns false without a filter. With the single extension "txt", "notes.txt" shows as "notes".
bool MFileListBox::SingleExtension() const { return filter_ && filter_->GetExtensionCount() == 1; }

MString MFileListBox::GetDisplayText(const MString& fileName) const
{
    return SingleExtension() ? MFile::GetFileNameWithoutExtension(fileName) : fileName;
}

// The old rows are deleted before listing, so a failed listing leaves an empty list for the new
// directory, which is actualised before the exception is rethrown. The filter is kept as a pointer
// and read again by renames, so it must outlive this listing.
void MFileListBox::SetDirectory(const MString& path, const MFileFilter* filter)
{
    MSynchronizationLocker locker = WriteLock();
    directory_ = path;
    filter_ = filter;
    GetItemList()->DeleteAll();
    MStringList names;
    try {
        MFile::GetFileList(false, true, path, path, false, names, filter);
    } catch (...) {
        Actualise();
        throw;
    }
    const bool single = SingleExtension();
    for (int32_t i = 0; i < names.GetCount(); ++i) {
        const MString& name = names.GetItem(i);
        auto* item = new MFileListBoxItem(name, single ? MFile::GetFileNameWithoutExtension(name) : name);
        if (icons_) {
            item->icon = std::make_unique<MBitmap>();
            MFile::GetIcon(*item->icon, IconSize, MFile::JoinPath(path, name));
        }
        GetItemList()->Add(item);
    }
    // Shown as listed, the names are already in this order.
    if (single)
        GetItemList()->Sort(MFileListBoxItem::Compare);
    // A new listing starts at its first row, not at the old list's index.
    if (GetItemCount() > 0)
        SelectItem(0, false);
    Actualise();
}

MFileListBoxItem* MFileListBox::GetCurrentItem()
{
    MSynchronizationLocker locker = ReadLock();
    return GetSelectedItem();
}

MString MFileListBox::GetCurrentFileName()
{
    MSynchronizationLocker locker = ReadLock();
    const MFileListBoxItem* item = GetSelectedItem();
    return item ? item->fileName : MString();
}

// Empty when no row is selected; otherwise the name is joined under directory_.
MString MFileListBox::GetCurrentFilePath()
{
    const MString name = GetCurrentFileName();
    return name.IsEmpty() ? MString() : MFile::JoinPath(directory_, name);
}

MString MFileListBox::GetCurrentDisplayText()
{
    MSynchronizationLocker locker = ReadLock();
    const MFileListBoxItem* item = GetSelectedItem();
    return item ? item->displayText : MString();
}

int32_t MFileListBox::FindFile(const MString& fileName)
{
    MSynchronizationLocker locker = ReadLock();
    return FindItemByText(fileName);
}

// An unknown name changes nothing. In multi-select mode only the found row stays selected.
void MFileListBox::SelectFile(const MString& fileName)
{
    const int32_t i = FindFile(fileName);
    if (i < 0)
        return;
    MSynchronizationLocker locker = WriteLock();
    SelectItem(i, false);
    if (IsMultiSelect()) {
        SetAllSelected(false, false);
        SetItemSelected(i, true, false);
    }
}

// The lower-cased captions are the ids that OnButton compares.
void MFileListBox::CreateButtons()
{
    MSynchronizationLocker locker = WriteLock();
    auto* row = new MLayoutBottom(this);
    for (const char* caption : {"Rename", "Delete"}) {
        auto* button = new MButton(this, MString(caption).ToLower(),
                                   MContent(TranslateText(MString(caption)), LineTextFlags), this,
                                   &MFileListBox::OnButton);
        button->SetNoBackground(false);
        button->SetTabStop(false);
        row->AddControl(button);
    }
}

bool MFileListBox::OnButton(MOnClickParams* params)
{
    auto* button = dynamic_cast<MControl*>(params->sender);
    if (button && button->GetId() == MString("rename"))
        RenameFile();
    else if (button && button->GetId() == MString("delete"))
        DeleteFile();
    return true;
}

// The dialog edits the display text. With one extension, the extension is added back: "notes"
// retyped as "memo" renames "notes.txt" to "memo.txt".
void MFileListBox::RenameFile()
{
    const MString path = GetCurrentFilePath();
    if (path.IsEmpty())
        return;
    const MString shown = GetCurrentDisplayText();
    MString text = shown;
    const char* format = MFile::DirectoryExists(path) ? "Rename directory \"{0}\" to" : "Rename file \"{0}\" to";
    if (!MEditTextDialog::AskForText(Prompt(format, shown), text, this))
        return;
    text.Trim();
    // The user edited the name without the one extension.
    if (SingleExtension())
        text = text + MString(".") + filter_->GetFirstExtension();
    MSynchronizationLocker locker = WriteLock();
    try {
        MFile::Rename(path, JoinTypedFileName(MFile::GetDirectory(path), text));
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), LineTextFlags), this);
        return;
    }
    // The row changes only after the disk rename has succeeded: first its file name, then its
    // display text, then its place in the order.
    MFileListBoxItem* item = GetSelectedItem();
    if (!item)
        return;
    item->fileName = text;
    item->displayText = GetDisplayText(text);
    auto* items = GetItemList();
    const int32_t i = MoveToSortedPlace(*items, items->IndexOf(item));
    SelectItem(i, false);
    if (IsMultiSelect()) {
        SetAllSelected(false, false);
        SetItemSelected(i, true, false);
    }
    Actualise();
}

// The row is removed only after the disk delete succeeds and the selected index is still valid.
// Either failure is shown in an error dialog, and Actualise runs whenever the question was
// answered yes.
void MFileListBox::DeleteFile()
{
    const MString path = GetCurrentFilePath();
    if (path.IsEmpty())
        return;
    const MString shown = GetCurrentDisplayText();
    const char* format = MFile::DirectoryExists(path)
                             ? "Are you sure you want to delete directory \"{0}\" and all subdirectories?"
                             : "Are you sure you want to delete file \"{0}\"?";
    if (!MMessageDialogWindow::AskQuestion(Prompt(format, shown), this, false))
        return;
    MSynchronizationLocker locker = WriteLock();
    try {
        MFile::Delete(path);
        const int32_t i = GetSelectedIndex();
        if (!IsValidIndex(i))
            throw MException(MString("Index out of range."), MErrorInvalidArgument);
        GetItemList()->DeleteAt(i);
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), LineTextFlags), this);
    }
    Actualise();
}
