#pragma once

#include "foundation/containers/MList.h"
#include "setup/wizard/MSetupPage.h"

class MButton;
class MEdit;

// The target directories: a row of label, edit and "Browse" for each
// directory offered, with its description below (a "Hidden" row is there
// but invisible). Every arrival resets the paths (the registered
// installation, the remembered path, the defaults) and the rows in use;
// "Next >" checks that each folder in use can take the installation, and
// that the first is where the product is installed, if it is (else its box
// says why and the page stays), then writes them into "path" and
// remembers them in "DefaultPaths.xml". Skipped when no directory is in use.
class MDirectorySetupPage : public MSetupPage {
public:
    // A directory without "id" or "name" throws.
    MDirectorySetupPage(MSetupWindow* window, const MString& name);
    ~MDirectorySetupPage() override;

    int32_t SkipPage(int32_t direction) override;
    int32_t OnNext() override;

    // Marks the directories in use ("Available") and enables their rows; true when none is.
    virtual bool UpdateAvailability();
    void SetInitialPaths();
    // Writes "path" of every row and remembers the "StoreSystemDefaults" ones; always true.
    int32_t SaveDefaultPaths();
    // Picks the row's directory in the directory dialog; choosing a folder
    // of another name keeps the row's last component below it.
    bool OnBrowse(MOnClickParams* params);
    static MString GetDefaultPathsFile();

    const MList<MEdit*>& GetEdits() const { return edits_; }
    const MList<MButton*>& GetBrowseButtons() const { return browseButtons_; }

private:
    MList<MEdit*> edits_;
    MList<MButton*> browseButtons_;
};

// The path to show after browsing from the old one to the chosen directory.
MString MJoinBrowsedPath(const MString& oldPath, const MString& chosen);
