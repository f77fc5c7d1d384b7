#pragma once

#include "setup/modes/MSetupDialogs.h"

// The installer's boxes as the standard message boxes (no parent window) and
// its progress as the progress window. The text dialog is an information box
// holding the prompt and the text.
class MSetupWindowDialogs final : public MSetupDialogs {
public:
    void ShowError(const MString& text) override;
    void ShowInformation(const MString& text) override;
    bool AskQuestion(const MString& text) override;
    int32_t AskQuestionWithIgnore(const MString& text) override;
    void ShowText(const MString& prompt, const MString& text) override;
    std::unique_ptr<MSetupProgress> OpenProgress(const MString& title, const MString& info,
                                                 bool cancelButton) override;
    bool ChooseDirectory(const MString& settingsName, const MString& title, MString& path) override;
    bool RunUninstaller() override;
    // A failure of the update manager is shown in the error box.
    bool RunUpdateManager() override;
    void RunUpdatePackage(MXMLItem& package, MStream& data) override;
};
