#pragma once

#include "foundation/system/MFileFilter.h"
#include "ui/control/MControl.h"

#include <cstdint>
#include <memory>

class MButton;
class MContainer;
class MEdit;
class MFileSelector;
class MMenu;

// The modal window that picks a file to open or a file name to save to: a
// path field, the file selector, in save mode a file-name field, a filter
// button when there are file types, an empty "custom" area for the caller and
// OK and Cancel. Named "File_" + name, it remembers where it was, which
// directory and file were chosen and which filter was active, but only when
// it ends with OK. In save mode it asks before overwriting a file.
class MFileDialog : public MControl {
public:
    enum Flag : int32_t { FlagSaveMode = 87, FlagConfirmOverwrite = 88 };

    // The filter list is not owned and may be null; options go to the file selector.
    MFileDialog(const MString& name, bool saveMode, const MString& title, const MFileFilter* filters,
                const MString& rootPath, uint16_t options);
    ~MFileDialog() override;

    static uint16_t MakeOptionFlags();

    // "Selector", "Custom", "filterindex" (with more than one file type), "RootPath", "Path" and "FileName".
    bool SaveState(MXMLItem& state) override;
    // A remembered folder that is gone opens at its deepest existing parent.
    void LoadState(MXMLItem& state) override;

    // The selected directory joined with the file name.
    MString GetSelectedFilePath();
    // Save mode: the typed name, plus the current file type's one extension when it has exactly one;
    // open mode: the listed file.
    MString GetFileName();
    // A fixed name is not replaced by the saved one.
    void SetFileName(const MString& name, bool fixed);
    // A path relative to the root; one that is not accessible shows an error and changes nothing.
    void SetPath(const MString& path, bool fixed);
    MString GetRootPath();
    MString GetRelativePath();
    MContainer* GetCustomContainer() const { return custom_; }

    bool IsSaveMode() const { return GetFlag(FlagSaveMode); }
    int32_t GetCurrentFilter() const { return currentFilter_; }
    // The caption of a file type: "description (ext1;ext2)", or the description alone.
    MString GetFilterCaption(int32_t index) const;

    MEdit* GetPathEdit() const { return pathEdit_; }
    MFileSelector* GetFileSelector() const { return selector_; }
    MEdit* GetFileNameEdit() const { return fileNameEdit_; }
    MButton* GetFilterButton() const { return filterButton_; }
    MMenu* GetFilterMenu() const { return filterMenu_.get(); }

    // The actions behind the controls.
    void OnFilterButton();
    void OnOk();

private:
    int32_t FilterCount() const { return filters_ ? filters_->GetEntryCount() : 0; }
    void ApplyFilter();
    void UpdatePathEdit();
    void UpdateFileNameEdit();
    // The name without the current file type's extension when that is its one extension.
    MString StripExtension(const MString& name) const;
    void ConfirmAndClose();
    bool OnPathEnter(MOnNotifyParams*);
    bool OnDirectoryChanged(MOnNotifyParams*);
    bool OnFileClicked(MOnNotifyParams*);
    bool OnFileActivated(MOnNotifyParams*);
    bool OnFilterClicked(MOnClickParams*);
    bool OnOkClicked(MOnClickParams*);
    bool OnFilterMenuClosed(MOnNotifyParams*);

    MEdit* pathEdit_ = nullptr;
    MFileSelector* selector_ = nullptr;
    MEdit* fileNameEdit_ = nullptr;
    MButton* filterButton_ = nullptr;
    MContainer* custom_ = nullptr;
    std::unique_ptr<MMenu> filterMenu_;
    const MFileFilter* filters_;
    int32_t currentFilter_ = 0;
    MFileFilter activeFilter_;
};
