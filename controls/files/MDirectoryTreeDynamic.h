#pragma once

#include "controls/lists/MListBoxBase.h"
#include "foundation/containers/MTreeNode.h"
#include "ui/value/MContent.h"

#include <cstdint>
#include <memory>

class MBitmap;

// One directory of the directory tree. Its subdirectories are listed when
// something first asks for its children and dropped again when it closes, so
// a reopened directory shows what is on disk now. With icons, each child
// carries its 16-pixel icon and the font its ".dirsettings" file names.
// The children accessors hide the node's own: every read lists first.
class MDirectoryTreeDynamic : public MTreeNode<MDirectoryTreeDynamic>, public MListBoxItemBaseWithFeatures {
public:
    // The root: its path as given (empty: the one root "/" is its child).
    MDirectoryTreeDynamic(const MString& rootPath, bool icons);
    // A subdirectory of the directory at parentPath.
    MDirectoryTreeDynamic(const MString& parentPath, bool icons, const MString& name);
    ~MDirectoryTreeDynamic();
    MDirectoryTreeDynamic(const MDirectoryTreeDynamic&) = delete;
    MDirectoryTreeDynamic& operator=(const MDirectoryTreeDynamic&) = delete;

    int32_t GetChildCount() const;
    MDirectoryTreeDynamic* GetChild(int32_t i) const;
    MDirectoryTreeDynamic* GetLastChild() const;
    // The child of exactly that name, else the first that MString equality
    // matches; -1 when none.
    int32_t FindChild(const MString& name) const;
    bool IsScanned() const { return scanState_ & Scanned; }
    // No subdirectories: known from the listing (made now for an open item),
    // else from the first entry of the directory (read once). A closed
    // directory that cannot be read is no leaf.
    bool IsLeaf() const;
    bool IsDescendantOf(const MDirectoryTreeDynamic* item) const;

    // The names below the root joined; empty for the root.
    MString GetRelativePath() const;
    MString GetPath() const;

    // Closing drops the listing.
    void SetOpen(bool open);
    // Drops the listing and the remembered leaf test.
    void Refresh();

    const MString& GetName() const { return name_; }
    // The name the item is saved under in the tree's state.
    MString GetText() const { return name_; }
    // Renamed in place: the caption follows.
    void SetName(const MString& name);
    bool HasIcons() const { return icons_; }
    int32_t GetFont() const { return font_; }
    const MBitmap* GetIcon() const { return icon_.get(); }

    // What the tree shows: the name with icon and font; the root shows what the control sets.
    const MContent& GetCaption() const { return caption_; }
    void SetCaption(const MContent& caption) { caption_ = caption; }

    // The tree's generic names for these tests.
    bool HasNoChildren() const { return IsLeaf(); }
    bool CanWalkChildren() const { return IsScanned(); }

private:
    enum : uint8_t { Scanned = 1, LeafTested = 2, NoSubdirectories = 4 };

    void Scan();
    MDirectoryTreeDynamic* Listed() const;
    void LoadIconAndSettings(const MString& path);
    void UpdateCaption();

    MString name_;
    MString rootPath_;
    bool icons_;
    mutable uint8_t scanState_ = 0;
    std::unique_ptr<MBitmap> icon_;
    int32_t font_ = -1;
    MContent caption_;
};
