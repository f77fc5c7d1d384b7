#pragma once

#include "controls/lists/MListBoxT.h"
#include "graphics/bitmap/MBitmap.h"

class MFileFilter;

// One file of a file list: its name (the key of lookups and saved state), the
// text shown and, when the list shows icons, its 16-pixel icon.
class MFileListBoxItem : public MListBoxItemBaseWithFeatures {
public:
    MFileListBoxItem(const MString& fileName, const MString& displayText);

    // The display text on one line, after the icon when there is one.
    MContent GetContent(uint8_t state) const;
    MString GetText() const { return fileName; }
    int32_t MeasureHeight(MControl* control, int32_t width, uint8_t state) const;
    // By display text, case and accents ignored.
    static int Compare(const MFileListBoxItem& a, const MFileListBoxItem& b);

    MString fileName;
    MString displayText;
    MBitmap icon;
};

// The files (never directories) of one directory, optionally restricted by a
// file-type filter, ordered by the text shown; with a filter of exactly one
// extension the rows show the names without it. Optional Rename and Delete
// buttons work on the current file.
class MFileListBox : public MListBoxT<MList<MFileListBoxItem, MListOwnsItems>> {
public:
    MFileListBox(MControl* parent, const MString& name, bool icons);
    ~MFileListBox() override;

    // Replaces every row; the filter is not owned and must outlive the listing.
    // A missing directory lists nothing; one that cannot be read throws.
    void SetDirectory(const MString& path, const MFileFilter* filter);
    const MString& GetDirectory() const { return directory_; }
    const MFileFilter* GetFilter() const { return filter_; }
    bool HasIcons() const { return icons_; }

    MFileListBoxItem* GetCurrentItem();
    MString GetCurrentFileName();
    // Empty when there is no current file.
    MString GetCurrentFilePath();
    MString GetCurrentDisplayText();
    // The exact name first, else one equal with case and accents ignored; -1 for none.
    int32_t FindFile(const MString& fileName);
    // Makes the file's row current without notification.
    void SelectFile(const MString& fileName);
    MString GetDisplayText(const MString& fileName) const;
    // "rename" and "delete" in a row below the list.
    void CreateButtons();

    // The button actions; nothing happens without a current file.
    void RenameFile();
    void DeleteFile();

private:
    bool OnButton(MOnClickParams* params);
    bool SingleExtension() const;

    MString directory_;
    bool icons_;
    const MFileFilter* filter_ = nullptr;
};
