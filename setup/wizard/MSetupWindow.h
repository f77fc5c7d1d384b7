#pragma once

#include "foundation/containers/MList.h"
#include "graphics/bitmap/MBitmap.h"
#include "setup/script/MPathMacros.h"
#include "ui/control/MControl.h"

#include <cstdint>

class MButton;
class MLargeResourceLibrary;
class MLayoutSwitch;
class MSetupPage;

// The setup wizard over an install script: refuses at once a runner that
// may not write the machine's places of its installation for all users
// (MRegistration::CheckAdministratorRights), offers to uninstall the script's
// predecessors, then shows the chain of pages the script asks for with the
// buttons "< Previous", "Next >" and "Exit", and holds what the pages share.
// Modal results: 1 finished, 2 exited.
class MSetupWindow : public MControl {
public:
    // The script root is the payload's library, through which the pages open
    // its items; the program is what the installation copies as "setup.exe".
    MSetupWindow(MLargeResourceLibrary& script, const MString& programPath);
    ~MSetupWindow() override;

    // Shows the page, or the first one in the direction (0 forward, 1 backward) that is not skipped.
    void ShowPage(MSetupPage* page, int32_t direction);
    void UpdateButtons(MSetupPage* page);
    MSetupPage* GetCurrentPage() const { return CurrentPage; }

    bool OnNext(MOnClickParams* params = nullptr);
    bool OnPrevious(MOnClickParams* params = nullptr);
    bool OnExit(MOnClickParams* params = nullptr);
    // The window manager's close request is a click on "Exit" where that is offered; never closes at once.
    bool QueryClose() override;
    // Return's release clicks "Next >" only after its own press.
    int32_t PreviewSystemEvent(MControl* target, const MSystemEvent& event) override;

    void CreatePathMacros() { Macros.Create(X64 != 0); }
    void AddPathMacro(const MString& id, const MString& value) { Macros.Add(id, value); }
    MString ExpandPathMacros(const MString& text) const { return Macros.Expand(text); }

    MLargeResourceLibrary& GetInstallScript() const { return *InstallScript; }
    const MList<MSetupPage*>& GetPages() const { return Pages; }
    const MString& GetProgramPath() const { return ProgramPath; }
    // Shows the window modally unless the wizard already ended while it was
    // built (an installation without pages before it); the modal result.
    int32_t Run();
    // The error page was asked for: the installation failed.
    bool HasFailed() const { return failed_; }

    MBitmap LeftImage;
    MBitmap TopImage;
    MList<MSetupPage*> Pages; // the chain, then the abort and the error page
    MButton* ExitButton = nullptr;
    MButton* NextButton = nullptr;
    MButton* PreviousButton = nullptr;
    MSetupPage* ErrorPage = nullptr;
    MSetupPage* AbortPage = nullptr;
    MSetupPage* CurrentPage = nullptr;
    MString ProductName;
    MLargeResourceLibrary* InstallScript;
    MPathMacros Macros;
    MString ConfigurationId;
    MString SetupExePath; // set by the installation
    // The installation wrote its log, which the error page then names.
    bool InstallationLogged = false;
    int32_t Setup = 1;
    int32_t AdminRights = 1;
    int32_t X64 = 0;

private:
    void UninstallPredecessors();
    void LoadImage(const char* element, MBitmap& bitmap);
    void CreatePages();
    // Ends the modal run, or remembers the result while the window is not shown yet.
    void EndWizard(int32_t result);
    // The page failed with the message: the error page and a box with it. When
    // the error page itself fails there is nothing left to show but the box.
    void ShowFailure(MSetupPage* page, const MString& message);

    MString ProgramPath;
    MLayoutSwitch* switchLayout_ = nullptr;
    int32_t endedResult_ = 0;
    bool failed_ = false;
};
