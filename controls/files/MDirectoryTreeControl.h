#pragma once

#include "controls/files/MDirectoryTreeDynamic.h"
#include "controls/lists/MTreeControlT.h"
#include "foundation/containers/MStringList.h"

#include <memory>
#include <vector>

class MBitmap;
class MMenu;

// The directory hierarchy below a root path as a tree, worked with by paths:
// the root caption ("Root" at first), optional Create, Rename and Delete
// buttons and a menu of well-known places that re-roots the tree. An empty
// root path shows the one root "/" below the root item.
class MDirectoryTreeControl : public MTreeControlT<MDirectoryTreeDynamic> {
public:
    using Item = MDirectoryTreeDynamic;

    MDirectoryTreeControl(MControl* parent, const MString& name, const MString& rootPath = MString(),
                          bool icons = true);
    ~MDirectoryTreeControl() override;

    MString GetRootPath();
    // A new root item replaces the whole tree.
    void SetRootPath(const MString& path, bool notify);
    // The root path for none.
    MString GetItemPath(Item* item);
    // Empty for none.
    MString GetItemRelativePath(Item* item);
    MString GetSelectedPath();
    MString GetSelectedRelativePath();
    // The deepest existing item along the path (the root for none); under the
    // empty root an absolute path walks from "/".
    Item* FindItem(const MString& relativePath);
    // Opens the way to the found item and selects it.
    void SelectRelativePath(const MString& relativePath, bool notify);
    void SelectPath(const MString& path, bool notify);
    void SetRootCaption(const MContent& caption);
    const MContent& GetRootCaption() const { return rootCaption_; }
    // The button row; the places button only while the root path is empty.
    void CreateButtons();
    // Removes the item and its branch; a selection inside it moves to the item shown above.
    void RemoveItem(Item* item);

    // The button actions.
    void CreateDirectory();
    void RenameDirectory();
    void DeleteDirectory();
    void ShowPlacesMenu();

    MMenu* GetPlacesMenu() const { return placesMenu_.get(); }
    const MStringList& GetPlacePaths() const { return placePaths_; }

private:
    Item* MakeRoot(const MString& path, bool icons);
    bool OnButton(MOnClickParams* params);
    bool OnPlaceChosen(MOnNotifyParams* params);

    MContent rootCaption_;
    std::unique_ptr<MMenu> placesMenu_;
    MStringList placePaths_;
    std::vector<std::unique_ptr<MBitmap>> driveIcons_;
};
