#include "setup/modes/MSetupWindowDialogs.h"

#include "controls/basic/MProgressBar.h"
#include "controls/dialogs/MDirectoryDialog.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/dialogs/MProgressWindow.h"
#include "foundation/core/MException.h"
#include "setup/install/MSetupContent.h"
#include "setup/uninstall/MUninstallWindow.h"
#include "setup/update/MUpdateInstallerWindow.h"
#include "ui/value/MContent.h"

using namespace MSetupContent;

namespace {

// The progress window with the info line and, under it, the file line
// (the second row without its bar). Cancel is polled, never thrown.
class ProgressWindow final : public MSetupProgress {
public:
    ProgressWindow(const MString& title, const MString& info, bool cancelButton)
        : window_(nullptr, cancelButton, 2, title, BoxText(info), 0.0, 1.0, 0.0)
    {
        window_.GetBar(1)->SetVisible(false);
        window_.SetRaiseOnCancel(false);
        window_.Open();
    }
    ~ProgressWindow() override { window_.Hide(); }

    void SetInfoText(const MString& text) override { window_.SetInfoText(0, BoxText(text)); }
    void SetFileText(const MString& text) override { window_.SetInfoText(1, BoxText(text)); }
    void SetRange(int64_t maximum) override { window_.SetRange(0.0, double(maximum)); }
    void SetPosition(int64_t position) override { window_.SetPosition(double(position)); }
    void SetCustomStatistics(const MString& text) override { window_.SetCustomStatistics(text); }
    void RestartStatistics() override
    {
        window_.RestartClock();
        window_.RestartEstimate();
    }
    // Serves the window first: a downloader asks while its transfer waits.
    bool IsCancelled() override
    {
        window_.Refresh();
        return window_.IsCancelled();
    }

private:
    MProgressWindow window_;
};

} // namespace

void MSetupWindowDialogs::ShowError(const MString& text) { MMessageDialogWindow::ShowError(BoxText(text), nullptr); }

void MSetupWindowDialogs::ShowInformation(const MString& text)
{
    MMessageDialogWindow::ShowInformation(BoxText(text), nullptr);
}

bool MSetupWindowDialogs::AskQuestion(const MString& text)
{
    return MMessageDialogWindow::AskQuestion(BoxText(text), nullptr, true);
}

int32_t MSetupWindowDialogs::AskQuestionWithIgnore(const MString& text)
{
    return MMessageDialogWindow::AskQuestionWithIgnore(BoxText(text), nullptr);
}

void MSetupWindowDialogs::ShowText(const MString& prompt, const MString& text)
{
    // The text sits selected in the edit, ready to be copied; what the user does with it is not read back.
    MString shown = text;
    MEditTextDialog::AskForText(Line(prompt), shown, nullptr);
}

std::unique_ptr<MSetupProgress> MSetupWindowDialogs::OpenProgress(const MString& title, const MString& info,
                                                                  bool cancelButton)
{
    return std::make_unique<ProgressWindow>(title, info, cancelButton);
}

bool MSetupWindowDialogs::RunUninstaller() { return MUninstallWindow::Run(); }

bool MSetupWindowDialogs::RunUpdateManager()
{
    try {
        return MUpdateInstallerWindow::RunUpdateInstaller();
    } catch (const MException& error) {
        ShowError(error.GetMessage());
        return false;
    }
}

void MSetupWindowDialogs::RunUpdatePackage(MXMLItem& package, MStream& data)
{
    MUpdateInstallerWindow::RunUpdateInstallerForPackage(package, data);
}

bool MSetupWindowDialogs::ChooseDirectory(const MString& settingsName, const MString& title, MString& path)
{
    MDirectoryDialog dialog(settingsName, title, MString());
    // The whole file system is shown; the tree opens at the caller's folder, not at "/".
    if (!path.IsEmpty())
        dialog.SelectPath(path);
    if (dialog.ShowModal(nullptr) != int32_t(MModalValue::Ok))
        return false;
    path = dialog.GetSelectedPath();
    return true;
}
