#include "controls/files/MDirectoryTreeDynamic.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileFinder.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MStdNames.h"

namespace {

constexpr int32_t CaptionTextFlags = 0x18;
constexpr int32_t IconSize = 16;

} // namespace

MDirectoryTreeDynamic::MDirectoryTreeDynamic(const MString& rootPath, bool icons)
    : MListBoxItemBaseWithFeatures(Enabled | HasCheck),
      name_(rootPath),
      rootPath_(rootPath),
      icons_(icons)
{
    UpdateCaption();
}

MDirectoryTreeDynamic::MDirectoryTreeDynamic(const MString& parentPath, bool icons, const MString& name)
    : MListBoxItemBaseWithFeatures(Enabled | HasCheck),
      name_(name),
      icons_(icons)
{
    if (icons_)
        LoadIconAndSettings(MFile::JoinPath(parentPath, name));
    UpdateCaption();
}

MDirectoryTreeDynamic::~MDirectoryTreeDynamic() = default;

void MDirectoryTreeDynamic::LoadIconAndSettings(const MString& path)
{
    // A broken icon costs this directory its icon, never the listing of its siblings.
    try {
        auto icon = std::make_unique<MBitmap>();
        MFile::GetIcon(*icon, IconSize, path);
        if (!icon->IsEmpty())
            icon_ = std::move(icon);
    } catch (const MException&) {
    }
    try {
        if (!MFile::IsReadyDirectory(path))
            return;
        const MString settings = MFile::JoinPath(path, MString(".dirsettings"));
        if (!MFile::Exists(settings))
            return;
        MXMLItem root;
        root.LoadFromFile(settings);
        if (root.HasAttribute(MString("font")))
            font_ = MParseStdFont(root.GetAttribute(MString("font"), MString()));
    } catch (const MException&) {
        // An unreadable or malformed settings file leaves the control's font.
    }
}

void MDirectoryTreeDynamic::UpdateCaption()
{
    caption_ = MContent(name_, CaptionTextFlags);
    if (icon_)
        caption_.SetBitmap(icon_.get());
    if (font_ != -1)
        caption_.SetFont(font_);
    caption_.SetSingleLine(true);
}

void MDirectoryTreeDynamic::SetName(const MString& name)
{
    name_ = name;
    UpdateCaption();
}

MDirectoryTreeDynamic* MDirectoryTreeDynamic::Listed() const
{
    // Listing is how the children come to be: it changes what the node holds, not what the item is.
    auto* self = const_cast<MDirectoryTreeDynamic*>(this);
    if (!IsScanned()) {
        self->Scan();
        scanState_ |= Scanned;
    }
    return self;
}

void MDirectoryTreeDynamic::Scan()
{
    const MString path = GetPath();
    try {
        MStringList names;
        MFile::GetFileList(true, false, path, path, false, names);
        names.Sort();
        for (int32_t i = 0; i < names.GetCount(); ++i)
            AddChild(new MDirectoryTreeDynamic(path, icons_, names.GetItem(i)));
    } catch (const MException&) {
        // What was listed before the failure stays; the directory counts as listed.
    }
}

int32_t MDirectoryTreeDynamic::GetChildCount() const { return Listed()->MTreeNode::GetChildCount(); }

MDirectoryTreeDynamic* MDirectoryTreeDynamic::GetChild(int32_t i) const { return Listed()->MTreeNode::GetChild(i); }

MDirectoryTreeDynamic* MDirectoryTreeDynamic::GetLastChild() const
{
    const int32_t count = GetChildCount();
    return count ? GetChild(count - 1) : nullptr;
}

int32_t MDirectoryTreeDynamic::FindChild(const MString& name) const
{
    const int32_t count = GetChildCount();
    // Names on disk are case-sensitive: the exact one wins over a folded match.
    for (int32_t i = 0; i < count; ++i)
        if (GetChild(i)->name_.ToUTF16() == name.ToUTF16())
            return i;
    for (int32_t i = 0; i < count; ++i)
        if (GetChild(i)->name_ == name)
            return i;
    return -1;
}

bool MDirectoryTreeDynamic::IsLeaf() const
{
    // An open directory shows its listing, so it answers from the listing: one
    // gone or unreadable since it was listed has no first child to walk into.
    if (IsScanned() || IsOpen())
        return GetChildCount() == 0;
    if (!(scanState_ & LeafTested)) {
        scanState_ |= LeafTested;
        try {
            MFileFinder finder(GetPath(), true, false, nullptr);
            MFileFinder::Entry entry;
            if (!finder.IsReadable())
                scanState_ &= uint8_t(~NoSubdirectories);
            else if (finder.Next(entry))
                scanState_ &= uint8_t(~NoSubdirectories);
            else
                scanState_ |= NoSubdirectories;
        } catch (const MException&) {
            // Not an accessible directory: it keeps its expander until it is opened.
            scanState_ &= uint8_t(~NoSubdirectories);
        }
    }
    return scanState_ & NoSubdirectories;
}

bool MDirectoryTreeDynamic::IsDescendantOf(const MDirectoryTreeDynamic* item) const
{
    for (const MDirectoryTreeDynamic* p = GetParent(); p; p = p->GetParent())
        if (p == item)
            return true;
    return false;
}

MString MDirectoryTreeDynamic::GetRelativePath() const
{
    if (!GetParent())
        return MString();
    return MFile::JoinPath(GetParent()->GetRelativePath(), name_);
}

MString MDirectoryTreeDynamic::GetPath() const
{
    const MDirectoryTreeDynamic* root = this;
    while (root->GetParent())
        root = root->GetParent();
    return GetParent() ? MFile::JoinPath(root->rootPath_, GetRelativePath()) : rootPath_;
}

void MDirectoryTreeDynamic::SetOpen(bool open)
{
    MListBoxItemBaseWithFeatures::SetOpen(open);
    if (!open) {
        DeleteChildren();
        scanState_ &= uint8_t(~Scanned);
    }
}

void MDirectoryTreeDynamic::Refresh()
{
    DeleteChildren();
    scanState_ &= uint8_t(~(Scanned | LeafTested));
}
