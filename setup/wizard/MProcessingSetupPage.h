#pragma once

#include "setup/wizard/MSetupPage.h"

class MProgressBar;
class MStatic;

// The page that installs: before it is shown it creates the chosen
// directories and registers their macros; once shown it runs the whole
// installation sequence, then shows the success page, or the error page
// when a step fails. No button leaves it.
class MProcessingSetupPage : public MSetupPage {
public:
    explicit MProcessingSetupPage(MSetupWindow* window);

    // Prepares the directories (each failure in its own error box); never skips.
    int32_t SkipPage(int32_t direction) override;
    void OnPageShown() override;
    int32_t CanGoNext() override { return 0; }
    int32_t CanGoBack() override { return 0; }
    int32_t CanExit() override { return 0; }

    MStatic* InfoText = nullptr;
    MStatic* FileInfoText = nullptr;
    MProgressBar* TotalProgressBar = nullptr;
    MProgressBar* FileProgressBar = nullptr;
    // The first available directory, else the data folder.
    MString MainPath;
};
