/*
 * Builds and drives the setup wizard window. The constructor checks rights, offers to uninstall
 * predecessor products and creates the path macros; then it builds the header, the optional side
 * image, the pages and the button row, and shows the first page. ShowPage walks over skipped pages
 * in the given direction and shows the first that stays. The button handlers move along NextPage
 * and PreviousPage or to the abort page, and an exception while showing leads to the error page.
 * EndWizard ends the modal loop, or keeps the result for Run when the wizard ended before the loop
 * began.
 */
#include "setup/wizard/MSetupWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MColorBox.h"
#include "controls/basic/MPanelGradient.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MTranslation.h"
#include "setup/install/MInstallDataItem.h"
#include "setup/install/MRegistration.h"
#include "setup/install/MSetupContent.h"
#include "setup/script/MInstallScript.h"
#include "setup/wizard/MComponentSetupPage.h"
#include "setup/wizard/MConfigurationSetupPage.h"
#include "setup/wizard/MDirectorySetupPage.h"
#include "setup/wizard/MInfoSetupPage.h"
#include "setup/wizard/MLicenceSetupPage.h"
#include "setup/wizard/MProcessingSetupPage.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/layout/MLayoutSwitch.h"
#include "ui/value/MContent.h"

using namespace MSetupContent;

MSetupWindow::MSetupWindow(MLargeResourceLibrary& script, const MString& programPath)
    : MControl(nullptr, MString("MSetupWindow")),
      InstallScript(&script),
      ProgramPath(programPath)
{
    // A runner that could not finish an installation for all users is told
    // so before it is asked anything.
    MRegistration::CheckAdministratorRights(script, AdminRights);
    UninstallPredecessors();
    CreatePathMacros();
    AdminRights = 1;
    ProductName = MInstallScript::GetText(script, "name");
    const MString title = ProductName + TranslateText(MString(" installer"));
    InitializeWindow(nullptr, title, true, MPoint(0, 0), MPoint(1, 1));
    SetCaptionType(0);
    SetShowHelp(0);
    SetAutoSaveState(false);
    SetFlag26(false);
    SetUseWindowBorders(true);

    // Without a "topimage" element the bitmap stays empty and the header shows the title text
    // instead.
    LoadImage("topimage", TopImage);
    auto* header = new MPanelGradientBlack(this, MString("gradient"),
                                           TopImage.GetWidth() > 0 ? MContent(&TopImage, 0) : Line(title));
    header->SetFont(int32_t(MStdFont::Large3));
    (new MLayoutTop(this))->AddControl(header);
    auto* buttonLayout = new MLayoutBottom(this);
    LoadImage("leftimage", LeftImage);
    if (LeftImage.GetWidth() > 0) {
        auto* left = new MStatic(this, MString("leftimage"), MContent(&LeftImage, 0), false);
        left->SetPosition(MPoint(0, 0));
        (new MLayoutLeft(this))->AddControl(left);
    }
    new MLayoutOccupyBorder(this, 8, 8, 8, 0);
    CreatePages();

    auto* buttons = new MColorBox(this, MString("Buttons"));
    buttons->SetColorKind(MStdColor::Shape);
    buttons->SetLayoutRatioY(0);
    buttonLayout->AddControl(buttons);
    auto* row = new MLayoutHorizontal(buttons);
    row->SetDefaultBorder(MPoint(4, 4));
    struct ButtonSpec {
        const char* name;
        const char* caption;
        bool (MSetupWindow::*handler)(MOnClickParams*);
        MButton** field;
    };
    // Each entry wires a button to its click handler and stores it in its member through the
    // pointer, so NextButton and the others are set by the loop.
    const ButtonSpec specs[] = {{"Prev", "< Previous", &MSetupWindow::OnPrevious, &PreviousButton},
                                {"Next", "Next >", &MSetupWindow::OnNext, &NextButton},
                                {"Exit", "Exit", &MSetupWindow::OnExit, &ExitButton}};
    for (const ButtonSpec& spec : specs) {
        auto* button
            = new MButton(buttons, MString(spec.name), Line(MString(spec.caption)), this, spec.handler);
        button->SetFont(int32_t(MStdFont::Large1));
        row->AddControl(button);
        *spec.field = button;
    }
    NextButton->SetFocus();
    SetCloseOnEscape(false);
    Setup = 1;

    // If every page skips, ShowPage calls EndWizard before ShowModal has started, so the result is
    // stored and Run returns it without opening the window.
    if (!Pages.IsEmpty())
        ShowPage(Pages.GetItem(0), 0);
}

MSetupWindow::~MSetupWindow() = default;

// Products named by "uninstall" elements that are not installed throw on the lookup and are left
// out. The user is asked once, with the installed names one per line, and on yes each product's
// setup.exe is run in its own folder with the argument "uninstall", waiting for each run in turn.
// Nothing is asked when no named product is installed.
void MSetupWindow::UninstallPredecessors()
{
    MStringList names;
    MStringList programs;
    MXMLItem& script = *InstallScript;
    for (int32_t i = 0; i < script.GetChildCount(); ++i) {
        MXMLItem& element = *script.GetChild(i);
        if (element.GetName() != "uninstall")
            continue;
        try {
            const MString directory = MFile::GetSoftwareInstallationPath(element.GetText());
            programs.Add(MFile::JoinPath(directory, MString("setup.exe")));
            names.Add(element.GetText());
        } catch (const MException&) {
            // A product that is not installed is passed over.
        }
    }
    if (names.IsEmpty())
        return;
    MString question
        = TranslateText(MString("Setup needs to uninstall following software from your computer.")) + "\n\n";
    for (int32_t i = 0; i < names.GetCount(); ++i)
        question += (i ? "\n" : "") + names.GetItem(i);
    question += "\n\n" + TranslateText(MString("Do you want to proceed?"));
    if (!MMessageDialogWindow::AskQuestion(BoxText(question), nullptr, true))
        return;
    MStringList arguments;
    arguments.Add(MString("uninstall"));
    for (int32_t i = 0; i < programs.GetCount(); ++i) {
        try {
            MFile::Execute(programs.GetItem(i), &arguments, MFile::GetDirectory(programs.GetItem(i)), true);
        } catch (const MException&) {
            // A predecessor that cannot be run is passed over.
        }
    }
}

// A missing element leaves the bitmap untouched; the position and size attributes are read before
// the stream is opened.
void MSetupWindow::LoadImage(const char* element, MBitmap& bitmap)
{
    MXMLItem* item = InstallScript->FindSubItem(MString(element));
    if (!item)
        return;
    MInstallScript::GetText(*item, "filestart");
    MInstallScript::GetText(*item, "filesize");
    MInstallDataItem stream(*InstallScript, *item);
    bitmap.LoadTGA(stream);
}

// The chain holds only the pages the script asks for, plus processing and success, which are
// always added. For a script with only "onstart" and "licence", the chain is onstart, licence,
// processing, onsuccess, and the list ends with abort and error, six pages in all.
void MSetupWindow::CreatePages()
{
    MXMLItem& script = *InstallScript;
    switchLayout_ = new MLayoutSwitch(this);
    if (MXMLItem* onStart = script.FindSubItem(MString("onstart")))
        Pages.Add(new MInfoSetupPage(this, MString("onstart"), onStart, false));
    if (MXMLItem* licence = script.FindSubItem(MString("licence")))
        Pages.Add(new MLicenceSetupPage(this, MString("licence"), *licence));
    if (script.FindSubItem(MString("configuration")))
        Pages.Add(new MConfigurationSetupPage(this, MString("configuration")));
    if (script.FindSubItem(MString("files")))
        Pages.Add(new MComponentSetupPage(this, MString("components")));
    if (script.FindSubItem(MString("directory")))
        Pages.Add(new MDirectorySetupPage(this, MString("directories")));
    Pages.Add(new MProcessingSetupPage(this));
    Pages.Add(new MInfoSetupPage(this, MString("onsuccess"), script.FindSubItem(MString("onsuccess")),
                                 script.HasAttribute(MString("updateaddress"))));
    // Counted before the abort and error pages are added, so only the chained pages are linked and
    // only the success page is marked final here.
    const int32_t chained = Pages.GetCount();
    Pages.GetItem(chained - 1)->IsFinal = 1;
    for (int32_t i = 0; i < chained; ++i) {
        MSetupPage* page = Pages.GetItem(i);
        if (i > 0) {
            page->PreviousPage = Pages.GetItem(i - 1);
            Pages.GetItem(i - 1)->NextPage = page;
        }
        page->SetMinClientSizeX(400);
        page->SetMinClientSizeY(0);
        switchLayout_->AddControl(page);
    }
    switchLayout_->Select(Pages.GetItem(0));
    SetMinClientSizeX(750);
    SetMinClientSizeY(400);

    // These two are not linked to neighbours; they are reached only through ShowPage, from the
    // exit and failure paths.
    AbortPage = new MInfoSetupPage(this, MString("onabort"), script.FindSubItem(MString("onabort")), false);
    ErrorPage = new MInfoSetupPage(this, MString("onerror"), script.FindSubItem(MString("onerror")), false);
    for (MSetupPage* page : {AbortPage, ErrorPage}) {
        page->IsFinal = 1;
        Pages.Add(page);
        switchLayout_->AddControl(page);
    }
}

// A wizard that ended during construction returns its stored result without being shown.
int32_t MSetupWindow::Run() { return endedResult_ ? endedResult_ : ShowModal(nullptr); }

void MSetupWindow::EndWizard(int32_t result)
{
    if (GetFlag(FlagModal))
        EndModal(result);
    else
        endedResult_ = result;
}

// Reaching the error page marks the run as failed. A skipped page still has OnNext run so its side
// effects happen, and falling off either end of the chain ends the wizard with 1. Relayout,
// pending messages and OnPageShown run after the recursion, so a skipped page's OnPageShown comes
// after its neighbour's.
void MSetupWindow::ShowPage(MSetupPage* page, int32_t direction)
{
    if (page == ErrorPage)
        failed_ = true;
    try {
        if (page->SkipPage(direction)) {
            MSetupPage* neighbour = direction == 1 ? page->PreviousPage : page->NextPage;
            if (!neighbour) {
                EndWizard(1);
            } else {
                page->OnNext();
                page->SetVisible(false);
                ShowPage(neighbour, direction);
            }
        } else {
            CurrentPage = page;
            page->SetVisible(true);
            switchLayout_->Select(page);
            UpdateButtons(page);
        }
    } catch (const MException& error) {
        ShowFailure(page, error.GetMessage());
    }
    page->Relayout();
    // Pending messages are handled before OnPageShown, which on the processing page runs the whole
    // installation.
    ProcessPendingMessages();
    page->OnPageShown();
}

// A failure on the error page itself shows the message and ends with 2 instead of showing the
// error page again. Otherwise the error page is shown first and the message box follows over the
// failed page.
void MSetupWindow::ShowFailure(MSetupPage* page, const MString& message)
{
    page->SetVisible(false);
    if (page == ErrorPage) {
        MMessageDialogWindow::ShowError(BoxText(message), page);
        EndWizard(2);
        return;
    }
    ShowPage(ErrorPage, 0);
    MMessageDialogWindow::ShowError(BoxText(message), page);
}

// On a final page only "Exit" can be visible. "Next >" is disabled on the last page of the list or
// when the page refuses, and "< Previous" on the first page.
void MSetupWindow::UpdateButtons(MSetupPage* page)
{
    PreviousButton->SetVisible(!page->IsFinal);
    NextButton->SetVisible(!page->IsFinal);
    NextButton->SetEnabled(!page->IsLastPage() && page->CanGoNext());
    PreviousButton->SetEnabled(!page->IsFirstPage() && page->CanGoBack());
    ExitButton->SetVisible(page->CanExit() != 0);
    // A final page leaves "Exit" alone of the buttons: it takes the keyboard where no control holds it
    // (the running installation disabled "Next >") or a hidden button does, so Return ends the wizard.
    MControl* focused = GetFocusedControl();
    if (page->IsFinal && ExitButton->IsVisible()
        && (!focused || focused == PreviousButton || focused == NextButton))
        ExitButton->SetFocus();
}

// A page's OnNext returning 0 keeps it shown, as an info page does while info remains. A current
// page without NextPage ends the wizard with 1.
bool MSetupWindow::OnNext(MOnClickParams*)
{
    MSetupPage* page = GetCurrentPage();
    if (!page || page->IsLastPage() || !page->CanGoNext())
        return true;
    try {
        if (!page->OnNext())
            return true;
    } catch (const MException& error) {
        // A page that has told the user why it cannot be left throws an empty message.
        if (!error.GetMessage().IsEmpty())
            ShowFailure(page, error.GetMessage());
        return true;
    }
    if (!page->NextPage) {
        EndWizard(1);
    } else {
        page->SetVisible(false);
        ShowPage(page->NextPage, 0);
    }
    return true;
}

// The previous page is shown with direction 1, so skipped pages are passed over going backwards.
bool MSetupWindow::OnPrevious(MOnClickParams*)
{
    MSetupPage* page = GetCurrentPage();
    if (!page || page->IsFirstPage() || !page->CanGoBack() || !page->OnBack())
        return true;
    page->SetVisible(false);
    ShowPage(page->PreviousPage, 1);
    return true;
}

// Closing the window goes through the "Exit" button's click, if it is available, and false keeps
// the window from closing here.
bool MSetupWindow::QueryClose()
{
    if (ExitButton)
        ExitButton->ClickIfAvailable();
    return false;
}

int32_t MSetupWindow::PreviewSystemEvent(MControl* target, const MSystemEvent& event)
{
    // A button clicks on Return's release even without its press, but the
    // licence box hands the focus to "Next >" when Return ticks it, maybe while
    // the key is still held: that release only ends the tick.
    constexpr int32_t KeyEnter = 13;
    // Returning 1 keeps this release from reaching the button; a release while the button holds
    // its own key press still passes.
    if (event.kind == MSystemEvent::KeyUp && event.keyCode == KeyEnter && NextButton
        && NextButton->IsFocused() && !NextButton->GetFlag(MButton::FlagHeldByKey))
        return 1;
    return MControl::PreviewSystemEvent(target, event);
}

// A final page ends with 2 without asking. Otherwise the user confirms with the script's
// "exitconfirm" text or the default question, and on yes the page's abort handling runs before the
// abort page is shown.
bool MSetupWindow::OnExit(MOnClickParams*)
{
    MSetupPage* page = GetCurrentPage();
    if (!page)
        return true;
    if (page->IsFinal) {
        page->OnAbort();
        EndWizard(2);
        return true;
    }
    MXMLItem& script = *InstallScript;
    const MString question = script.HasAttribute(MString("exitconfirm"))
        ? script.GetAttribute()
        : TranslateText(MString("Are you sure you want to exit the installation."));
    if (MMessageDialogWindow::AskQuestion(BoxText(question), page, true)) {
        page->OnAbort();
        page->SetVisible(false);
        ShowPage(AbortPage, 0);
    }
    return true;
}
