#pragma once

#include "setup/install/MInstallDisplay.h"

class MControl;
class MControlContent;
class MProgressBar;

// The install processor's display on a window's controls, any of which may
// be missing: the two texts, the item and total bars, the window's pump and
// the rewrite question asked over the file text.
class MControlInstallDisplay : public MInstallDisplay {
public:
    MControlInstallDisplay(MControlContent* statusText, MControlContent* fileText, MProgressBar* itemBar,
                           MProgressBar* totalBar);

    void SetStatusText(const MString& text) override;
    void SetFileText(const MString& text) override;
    void SetItemProgress(int64_t maximum, int64_t value) override;
    void SetTotalProgress(int64_t maximum, int64_t value) override;
    void ProcessPendingMessages() override;
    RewriteAnswer AskRewriteQuestion(const MString& text) override;

private:
    MControlContent* statusText_;
    MControlContent* fileText_;
    MProgressBar* itemBar_;
    MProgressBar* totalBar_;
};
