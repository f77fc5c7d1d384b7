/*
 * Builds a file selector from a directory tree and a file list box, either side by side in a
 * two-cell splitter or, with NoTree, the list alone while the tree stays hidden but still supplies
 * the directory. A change of the tree's selection calls Refresh, which reads the tree's selected
 * path and relists it into the list box with the current filter. Selection methods move the tree
 * first and then let Refresh make the file current. Operations that change state take the write
 * lock. Notifications from both children reach the selector's change event, and list clicks become
 * FileClicked and FileActivated.
 */
#include "controls/files/MFileSelector.h"

#include "controls/files/MDirectoryTreeControl.h"
#include "controls/files/MFileListBox.h"
#include "controls/scrolling/MSplitter.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/value/MGuiNames.h"

namespace {

constexpr int32_t MinRows = 4;
constexpr int32_t EnlargedRows = 16;

} // namespace

MFileSelector::MFileSelector(MControl* parent, const MString& name, const MString& rootPath,
                             const MFileFilter* filter, uint16_t options)
    : MPanel(parent, name, false),
      filter_(filter)
{
    MarkAcceptsFiles();
    MControl* holder = this;
    // With a tree the children are created inside the splitter, otherwise directly in the panel.
    if (!(options & NoTree)) {
        splitter_ = new MSplitter(this, MString("splitter"));
        splitter_->SetGridSize(MPoint(2, 1));
        splitter_->SetUseParentHelp(true);
        SetLayout(splitter_);
        holder = splitter_;
    }
    const int32_t small = int32_t(MCaptionType::Small);
    tree_ = new MDirectoryTreeControl(holder, MString("DirectoryTree"), rootPath, (options & TreeIcons) != 0);
    if (options & Captions)
        tree_->SetCaption(TranslateText(MString("Directory tree")), small);
    tree_->OnSelectionChanged.AddHandler(this, &MFileSelector::OnTreeSelection);
    tree_->SetUseParentHelp(true);
    tree_->SetMinVisibleRows(MinRows);
    if (options & TreeButtons)
        tree_->CreateButtons();
    // The selector's own handler was added above, so the list is refilled by the same selection
    // change that these forwarded events report.
    DirectoryChanged.ForwardFrom(tree_->OnSelectionChanged);
    NotifyEvents[NotifyChange].ForwardFrom(tree_->OnSelectionChanged);

    // Icons are dropped when NoIconsForOneType is set and the filter has exactly one extension;
    // for example ListIcons | NoIconsForOneType with a one-extension filter gives a list without
    // icons.
    const bool oneType = filter && (options & NoIconsForOneType) && filter->GetExtensionCount() == 1;
    list_ = new MFileListBox(holder, MString("FileList"), (options & ListIcons) && !oneType);
    if (options & Captions)
        list_->SetCaption(TranslateText(MString("Available files")), small);
    list_->SetUseParentHelp(true);
    list_->SetMinVisibleRows(MinRows);
    list_->ClickEvents[DoubleLeft].AddHandler(this, &MFileSelector::OnListDoubleClick);
    if (options & ListButtons)
        list_->CreateButtons();
    NotifyEvents[NotifyChange].ForwardFrom(list_->OnSelectionChanged);
    list_->ClickEvents[ClickLeft].AddHandler(this, &MFileSelector::OnListClick);

    if (splitter_) {
        splitter_->SetCellControl(MPoint(0, 0), tree_);
        splitter_->SetCellControl(MPoint(1, 0), list_);
    } else {
        // The hidden tree still answers GetSelectedPath, so Refresh and the path getters work
        // without the tree column.
        tree_->SetVisible(false);
        SetLayout(list_);
    }
    // A root path that cannot be created is ignored here and leaves the selector in place.
    try {
        MFile::CreatePath(rootPath);
    } catch (const MException&) {
    }
}

MFileSelector::~MFileSelector() = default;

void MFileSelector::GenerateDoc(MXMLItem& item)
{
    MPanel::GenerateDoc(item);
    item.SetAttribute(MString("controlname"), TranslateText(MString("File selector")));
    item.SetAttribute(MString("control"),
                      TranslateText(MString("File selector contains a directory tree you use to move across the "
                                            "file system; in many cases the range is limited to a subtree. Next "
                                            "to the tree you can see the list of files present in the selected "
                                            "directory. There is a splitter between both of them you can use to "
                                            "change the size of both of the lists.")));
}

MString MFileSelector::GetRootPath() { return tree_->GetRootPath(); }

MString MFileSelector::GetSelectedRelativePath() { return tree_->GetSelectedRelativePath(); }

MString MFileSelector::GetSelectedDirectory() { return tree_->GetSelectedPath(); }

MString MFileSelector::GetSelectedFileName() { return list_->GetCurrentFileName(); }

MFileListBoxItem* MFileSelector::GetCurrentItem() { return list_->GetCurrentItem(); }

void MFileSelector::SetRootPath(const MString& path)
{
    MSynchronizationLocker locker = WriteLock();
    tree_->SetRootPath(path, false);
    // The empty name lists the selected directory with no file made current.
    Refresh(MString());
}

void MFileSelector::SelectPath(const MString& relativeDirectory, const MString& fileName)
{
    MSynchronizationLocker locker = WriteLock();
    tree_->SelectRelativePath(relativeDirectory, false);
    Refresh(fileName);
}

void MFileSelector::SelectFile(const MString& path)
{
    // A path naming an existing directory is used whole with no file; otherwise it is split, so
    // "/data/a/b.txt" under the root "/data" selects the directory "/data/a" (made relative to the
    // root) and the file "b.txt".
    MString directory = path, fileName;
    if (!MFile::DirectoryExists(path)) {
        directory = MFile::GetDirectory(path);
        fileName = MFile::GetFileName(path);
    }
    SelectPath(MFile::GetRelativePath(directory, GetRootPath()), fileName);
}

void MFileSelector::SelectFileName(const MString& fileName)
{
    MSynchronizationLocker locker = WriteLock();
    list_->SelectFile(fileName);
}

void MFileSelector::SetFilter(const MFileFilter* filter)
{
    MSynchronizationLocker locker = WriteLock();
    filter_ = filter;
    // The name is read before relisting, so the same file stays current if the new filter still
    // lists it.
    Refresh(list_->GetCurrentFileName());
}

void MFileSelector::Refresh(const MString& fileName)
{
    MSynchronizationLocker locker = WriteLock();
    const MString directory = tree_->GetSelectedPath();
    // The list is disabled and emptied, and no file is selected, when the tree's directory is not
    // ready.
    if (!MFile::IsReadyDirectory(directory)) {
        list_->SetEnabled(false);
        list_->RemoveAllItems();
        return;
    }
    list_->SetEnabled(true);
    try {
        list_->SetDirectory(directory, filter_);
    } catch (const MException&) {
        // A directory that cannot be read lists nothing.
    }
    // An empty name leaves the current row as Actualise clamped it.
    if (!fileName.IsEmpty())
        SelectFileName(fileName);
}

void MFileSelector::EnlargeLists()
{
    MSynchronizationLocker locker = WriteLock();
    // The lists' content size asks for this many rows, so the selector grows at the next layout.
    tree_->SetMinVisibleRows(EnlargedRows);
    list_->SetMinVisibleRows(EnlargedRows);
}

bool MFileSelector::AcceptFiles(const std::vector<MString>& files)
{
    // Only the first dropped path is used; the drop is refused when the selector or one of its
    // parents is disabled, or when selecting throws.
    if (files.empty() || !IsEnabledInChain())
        return false;
    try {
        SelectFile(files.front());
    } catch (const MException&) {
        return false;
    }
    return true;
}

void MFileSelector::LoadState(MXMLItem& state)
{
    MSynchronizationLocker locker = WriteLock();
    // The first pass restores the tree without the list, Refresh then lists the restored
    // directory, and the second pass restores the list's state against those new rows; restoring
    // the list first would look up its saved file among the old rows.
    list_->SetEnableSaveState(false);
    MPanel::LoadState(state);
    list_->SetEnableSaveState(true);
    Refresh(MString());
    tree_->SetEnableSaveState(false);
    MPanel::LoadState(state);
    tree_->SetEnableSaveState(true);
}

bool MFileSelector::OnTreeSelection(MOnNotifyParams*)
{
    // Moving in the tree leaves no file current in the new listing.
    Refresh(MString());
    return true;
}

bool MFileSelector::OnListClick(MOnClickParams*)
{
    FileClicked.Fire(MOnNotifyParams(this));
    return true;
}

bool MFileSelector::OnListDoubleClick(MOnClickParams*)
{
    // Double-clicks on empty space do nothing; the event is posted, so its handlers run later
    // rather than inside this click.
    if (list_->GetCurrentItem())
        FileActivated.Post(nullptr, MOnNotifyParams(this));
    return true;
}
