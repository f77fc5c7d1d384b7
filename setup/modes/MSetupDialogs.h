#pragma once

#include "foundation/text/MString.h"

#include <cstdint>
#include <memory>

class MStream;
class MXMLItem;

// The progress window as the installer's modes drive it.
class MSetupProgress {
public:
    virtual ~MSetupProgress() = default;
    virtual void SetInfoText(const MString& text) = 0;
    // The second line, under the info text (the file being worked on).
    virtual void SetFileText(const MString& text) = 0;
    virtual void SetRange(int64_t maximum) = 0;
    virtual void SetPosition(int64_t position) = 0;
    virtual void SetCustomStatistics(const MString& text) = 0;
    // Restarts the clock and the estimate of the statistics.
    virtual void RestartStatistics() = 0;
    // The user pressed Cancel.
    virtual bool IsCancelled() = 0;
};

// The boxes and windows the installer's modes open: error, information and
// question boxes (title "Error", "Information", "Question"; no parent), the
// single-line text dialog and the progress window, hidden when the returned
// object is destroyed.
class MSetupDialogs {
public:
    virtual void ShowError(const MString& text) = 0;
    virtual void ShowInformation(const MString& text) = 0;
    // True for "Yes".
    virtual bool AskQuestion(const MString& text) = 0;
    // "Yes", "No" and "Ignore": 1, 0 and -1.
    virtual int32_t AskQuestionWithIgnore(const MString& text) = 0;
    // Shows the text in an edit line under the prompt, so the user can copy it.
    virtual void ShowText(const MString& prompt, const MString& text) = 0;
    virtual std::unique_ptr<MSetupProgress> OpenProgress(const MString& title, const MString& info,
                                                         bool cancelButton)
        = 0;
    // A folder chosen in the directory dialog (settings name, title); false when cancelled.
    virtual bool ChooseDirectory(const MString& settingsName, const MString& title, MString& path) = 0;

    // The installed copy's windows, run modally for the installation in the
    // current directory; failures are the windows' to show. The uninstaller
    // is false when it could remove nothing (MUninstallWindow::Run), the
    // update manager when its check or its update ended in an error box.
    virtual bool RunUninstaller() = 0;
    virtual bool RunUpdateManager() = 0;
    // The update manager for the package that data carries (an update program's own payload).
    virtual void RunUpdatePackage(MXMLItem& package, MStream& data) = 0;

protected:
    ~MSetupDialogs() = default;
};
