#pragma once

#include "controls/basic/MButtonRows.h"
#include "ui/control/MWindow.h"

class MContainer;
class MDirectoryTreeControl;

// Picks a directory in a modal window: the directory tree with its Create,
// Rename and Delete buttons (and the places button below the empty root), an
// empty "custom" area for the caller, and OK and Cancel. The window is named
// "Directory_" + name, under which its placement is remembered.
class MDirectoryDialog : public MWindow {
public:
    // An empty root path shows the whole file system below "Root".
    MDirectoryDialog(const MString& name, const MString& title, const MString& rootPath);
    ~MDirectoryDialog() override;

    // Selects the deepest existing directory on the absolute path, without
    // notification. It wins over the selection remembered from the last run.
    void SelectPath(const MString& path);
    // The root path when nothing is selected.
    MString GetSelectedPath();

    MDirectoryTreeControl* GetTree() const { return tree_; }
    MContainer* GetCustomContainer() const { return custom_; }
    const MOkCancelButtonRow& GetButtonRow() const { return buttons_; }

    void LoadState(MXMLItem& state) override;

private:
    MDirectoryTreeControl* tree_ = nullptr;
    MContainer* custom_ = nullptr;
    MOkCancelButtonRow buttons_;
    MString presetPath_;
};
