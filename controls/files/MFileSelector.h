#pragma once

#include "controls/basic/MPanel.h"

#include <cstdint>
#include <vector>

class MDirectoryTreeControl;
class MFileFilter;
class MFileListBox;
class MFileListBoxItem;
class MSplitter;

// A directory tree and the list of the selected directory's files side by
// side in a two-column splitter, kept in step: every change of the tree's
// selection relists the files. Accepts dropped files and restores the
// tree's state before the list's, so the saved current file is found.
class MFileSelector : public MPanel {
public:
    enum Option : uint16_t {
        Captions = 0x01,
        TreeButtons = 0x02,
        ListButtons = 0x04,
        TreeIcons = 0x10,
        ListIcons = 0x20,
        NoIconsForOneType = 0x40,
        NoTree = 0x80,
    };
    // What the file dialog and the XML element use.
    static constexpr uint16_t DialogOptions = TreeButtons | ListButtons | TreeIcons | ListIcons | NoIconsForOneType;

    // The filter is not owned; the root path is created when missing.
    MFileSelector(MControl* parent, const MString& name, const MString& rootPath, const MFileFilter* filter,
                  uint16_t options);
    ~MFileSelector() override;

    uint8_t GetGrowAxes() override { return 3; }
    void GenerateDoc(MXMLItem& item) override;
    // Selects the first path when the selector is enabled.
    bool AcceptFiles(const std::vector<MString>& files) override;
    // The tree's state first, then the list of the restored directory with its state.
    void LoadState(MXMLItem& state) override;

    MString GetRootPath();
    MString GetSelectedRelativePath();
    // The root path when nothing is selected.
    MString GetSelectedDirectory();
    MString GetSelectedFileName();
    MFileListBoxItem* GetCurrentItem();
    // Re-roots the tree and lists its root with no file current.
    void SetRootPath(const MString& path);
    void SelectPath(const MString& relativeDirectory, const MString& fileName);
    // A directory is selected in the tree; a file's directory is, and the file in the list.
    void SelectFile(const MString& path);
    void SelectFileName(const MString& fileName);
    // Relists, keeping the current file when it is still listed.
    void SetFilter(const MFileFilter* filter);
    const MFileFilter* GetFilter() const { return filter_; }
    // Lists the tree's selected directory and makes the file current; a
    // directory that is not ready disables and empties the list.
    void Refresh(const MString& fileName);
    // At least 16 visible rows in the tree and the list.
    void EnlargeLists();

    MDirectoryTreeControl* GetTree() const { return tree_; }
    MFileListBox* GetList() const { return list_; }
    MSplitter* GetSplitter() const { return splitter_; }

    NotifyEventType DirectoryChanged;
    NotifyEventType FileClicked;
    // Posted, with the selector as sender, when a file row is double-clicked.
    NotifyEventType FileActivated;

private:
    bool OnTreeSelection(MOnNotifyParams* params);
    bool OnListClick(MOnClickParams* params);
    bool OnListDoubleClick(MOnClickParams* params);

    const MFileFilter* filter_;
    MSplitter* splitter_ = nullptr;
    MDirectoryTreeControl* tree_ = nullptr;
    MFileListBox* list_ = nullptr;
};
