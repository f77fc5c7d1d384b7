/*
 * Runs the installation behind the processing page. SkipPage, called as the window arrives,
 * prepares the chosen directories and stores the main path, showing each failure in its own error
 * box over the page. OnPageShown then fills an installation context from the window and this page
 * and runs the whole installation, with the page's labels and bars as the display. It records
 * whether a log was written, hides the page and shows the success page, or the error page when the
 * installation threw.
 */
#include "setup/wizard/MProcessingSetupPage.h"

#include "controls/basic/MPanel.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MTranslation.h"
#include "setup/install/MControlInstallDisplay.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MRegistration.h"
#include "setup/install/MSetupContent.h"
#include "setup/wizard/MSetupWindow.h"
#include "setup/wizard/MStaticHeader.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

using namespace MSetupContent;

namespace {

void ShowErrorOver(MControl* parent, const MString& message)
{
    MMessageDialogWindow::ShowError(BoxText(message), parent);
}

} // namespace

MProcessingSetupPage::MProcessingSetupPage(MSetupWindow* window) : MSetupPage(window, MString("processing"))
{
    auto* header = new MStaticHeader(this, MString("header"),
                                     TranslateText("Setup is now installing the software, please wait."));
    (new MLayoutTop(this))->AddControl(header);
    // A two-column grid: each AddLabel below puts a caption beside its control, and an empty
    // caption leaves the left cell blank.
    new MLayoutGrid(this, 2);
    InfoText = new MStatic(this, MString("Info"), Line(MString()), true);
    InfoText->SetFont(int32_t(MStdFont::Bold));
    AddLabel(TranslateText("Actually performing"), InfoText);
    FileInfoText = new MStatic(this, MString("FileInfo"), Line(MString()), true);
    FileInfoText->SetUpperCaseText(false);
    AddLabel(MString(), FileInfoText);
    auto* space = new MContainer(this, MString("space"));
    space->SetMinClientSizeY(24);
    space->SetLayoutRatioY(0);
    AddLabel(MString(), space);
    TotalProgressBar = new MProgressBar(this, MString("TotalProgess"), 0.0, 100.0);
    AddLabel(TranslateText("Total progress"), TotalProgressBar);
    FileProgressBar = new MProgressBar(this, MString("OpProgress"), 0.0, 100.0);
    AddLabel(TranslateText("File progress"), FileProgressBar);
    // A starting value only; SkipPage replaces it before the page is shown.
    MainPath = MFile::GetSystemPath(0);
}

int32_t MProcessingSetupPage::SkipPage(int32_t)
{
    MSetupWindow& window = *GetSetupWindow();
    // The directories are prepared here, before OnPageShown, so the installation context gets the
    // prepared main path.
    MainPath
        = MRegistration::PrepareDirectories(GetInstallScript(), window.Macros, window.AdminRights,
                                            [this](const MString& message) { ShowErrorOver(this, message); });
    Relayout();
    return 0;
}

void MProcessingSetupPage::OnPageShown()
{
    MSetupWindow& window = *GetSetupWindow();
    MRegistration::MInstallationContext context;
    context.Script = &GetInstallScript();
    // The script root is also the payload library, so one object fills both fields.
    context.Library = &GetInstallScript();
    context.ProgramPath = window.GetProgramPath();
    context.MainPath = MainPath;
    context.Macros = &window.Macros;
    context.AdminRights = window.AdminRights;
    // The success page unless the installation throws, in which case it becomes the error page.
    MSetupPage* next = NextPage;
    {
        // The processor lives only inside this block, so HasLog is read before it is destroyed and
        // before the next page is shown.
        MInstallProcessor processor;
        try {
            MControlInstallDisplay display(InfoText, FileInfoText, FileProgressBar, TotalProgressBar);
            MRegistration::PerformInstallation(context, processor, &display);
        } catch (const MException& error) {
            // The error page sends the user to the log, which ends with the
            // reason; a run refused by another one's lock leaves the logs to it.
            if (context.ProductLocked)
                processor.Log("Installation failed: " + error.GetMessage());
            ShowErrorOver(this, error.GetMessage());
            next = window.ErrorPage;
        }
        window.InstallationLogged = processor.HasLog();
    }
    window.SetupExePath = context.SetupExePath;
    SetVisible(false);
    // Direction 0 makes the next page's SkipPage run as a forward move.
    window.ShowPage(next, 0);
}
