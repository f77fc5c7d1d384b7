#include "setup/uninstall/MUninstallWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "foundation/core/MException.h"
#include "foundation/system/MDateTime.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MMLEntityTable.h"
#include "setup/install/MControlInstallDisplay.h"
#include "setup/install/MRegistration.h"
#include "setup/install/MSetupContent.h"
#include "setup/update/MUpdateInstallerWindow.h"
#include "setup/update/MWebServer.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

using namespace MSetupContent;

namespace {

constexpr int32_t Gap = 5; // above and below each row: 10 pixels between rows

MString StateMissingText()
{
    return TranslateText("Sorry. The software definition file has not been found.");
}

} // namespace

const std::array<const char*, MUninstallWindow::ReasonCount> MUninstallWindow::UninstallReasons = {
    "I like it, I will install it again.",
    "It is too complicated for me.",
    "It is too slow.",
    "I just don't like it.",
    "It does not work... <i>(please specify what it does)</i>",
    "I use another software... <i>(please specify)</i>",
    "Something else... <i>(please specify)</i>",
};

MUninstallWindow::MUninstallWindow() : MWindow(nullptr, MString("uninstaller"), TranslateText("Uninstaller"))
{
    // No window state is kept, not even by a run refused before its window is built.
    SetAutoSaveState(false);
    const MString directory = MFile::GetCurrentDirectory();
    try {
        MRegistration::LoadState(directory, stateRoot_);
    } catch (const MException& error) {
        // A state another user could have written is named as such; nothing is removed either way.
        MMessageDialogWindow::ShowError(
            MContent(MRegistration::IsStateRefused(directory) ? error.GetMessage() : StateMissingText(), 0),
            nullptr);
        failed_ = true;
        EndModal(1);
        return;
    }
    try {
        MRegistration::CheckAdministratorRights(stateRoot_, stateRoot_.GetAttribute("adminrights", 0));
    } catch (const MException& error) {
        MMessageDialogWindow::ShowError(BoxText(error.GetMessage()), nullptr);
        failed_ = true;
        EndModal(1);
        return;
    }
    Build();
    stateLoaded_ = true;
}

MUninstallWindow::~MUninstallWindow() = default;

bool MUninstallWindow::Run()
{
    MUninstallWindow window;
    if (window.IsStateLoaded())
        window.ShowModal(OwnerKeep);
    return !window.HasFailed();
}

void MUninstallWindow::Build()
{
    SetCloseOnEscape(false);
    SetMinClientSizeX(400);
    AddGradientHeader(Line(stateRoot_.GetAttribute("name") + TranslateText(" uninstaller")));
    productName_ = stateRoot_.GetAttribute("name");

    auto* buttons = new MLayoutBottom(this);
    const auto button = [&](const char* name) {
        auto* made = new MButton(this, MString(name), Line(TranslateText(name)));
        made->SetFont(int32_t(MStdFont::Large1));
        buttons->AddControl(made);
        return made;
    };
    uninstallButton_ = button("Uninstall");
    uninstallButton_->ClickedEvent.AddHandler(this, &MUninstallWindow::OnUninstall);
    if (stateRoot_.GetAttribute("update", 0) != 0) {
        updateButton_ = button("Update");
        updateButton_->ClickedEvent.AddHandler(this, &MUninstallWindow::OnUpdate);
    }
    cancelButton_ = button("Cancel");
    cancelButton_->SetModalValue(MModalValue::Cancel);

    auto* column = new MLayoutVertical(this);
    const auto add = [&](MControl* control) {
        control->SetLayoutBorder(MPoint(0, Gap));
        control->SetLayoutRatio(MPoint(100, 0));
        column->AddControl(control);
        return control;
    };
    auto* top = new MStatic(this, MString("top"),
                            Line(MStringFormatter(TranslateText("Are you sure you want to uninstall {0}?"))
                                     .Arg(productName_)
                                     .ToString()),
                            false);
    top->SetFont(int32_t(MStdFont::Large1));
    top->SetMinClientSizeX(500);
    add(top);
    auto* top2 = new MStaticMultiLine(
        this, MString("top2"),
        MContent(
            TranslateText(
                "If you are certain you want to remove the software from your computer, please help us "
                "improve it by selecting the reasons you are doing so. We would appreciate any information "
                "that would help us make our software better. Thank you!"),
            0));
    top2->SetPlastic(true);
    add(top2);
    for (int32_t i = 0; i < ReasonCount; ++i) {
        auto* box = new MCheckBox(
            this, MString("option") + MString::FromInt64(i), MValueLink(uint8_t(0)),
            MContent::FromSTML(TranslateText(UninstallReasons[size_t(i)]), SingleLineCentred));
        reasonCheckBoxes_[size_t(i)] = box;
        add(box);
    }
    add(new MStatic(this, MString("commentsLabel"), Line(TranslateText("Comments")), false));
    commentsEdit_ = new MMultiLineEdit(this, MString("details"), MString(), false);
    commentsEdit_->SetMinClientSizeY(64);
    add(commentsEdit_)->SetLayoutRatio(MPoint(100, 100));
    // Nothing runs before "Uninstall": the progress line stays empty and its bar hidden until then.
    infoText_ = new MStatic(this, MString("info"), Line(MString()), true);
    add(infoText_);
    totalProgressBar_ = new MProgressBar(this, MString("progress"), 0.0, 100.0);
    totalProgressBar_->SetVisible(false);
    add(totalProgressBar_);

    mainPath_ = stateRoot_.GetAttribute("mainpath");
}

MString MUninstallWindow::GetPartialText(const MStringList& undeleted, const MString& entryLeft)
{
    constexpr int32_t Named = 5;
    const MMLEntityTable entities;
    // Left-aligned: a narrow box wraps the bold line, and a justified line is spread letter by letter.
    MString text = "<left>" + TranslateText("<b>Uninstallation has been completed.</b>");
    // A stopped removal leaves files whether or not it could name them.
    if (undeleted.GetCount() > 0 || entryLeft.IsEmpty())
        text += "<p><p>"
            + TranslateText(
                    "Some of the files could not be deleted. You may delete them manually, but they are "
                    "completely harmless.");
    for (int32_t i = 0; i < undeleted.GetCount() && i < Named; ++i)
        text += "<p>" + entities.Escape(undeleted.GetItem(i));
    if (undeleted.GetCount() > Named)
        text += "<p>"
            + MStringFormatter(TranslateText("and {0} more")).Arg(undeleted.GetCount() - Named).ToString();
    if (!entryLeft.IsEmpty())
        text += "<p><p>"
            + entities.Escape(
                TranslateText("The product's entry in the list of installed software could not be removed.")
                + " " + entryLeft);
    return text;
}

MString MUninstallWindow::GetNoteText() const
{
    MString reasons;
    for (int32_t i = 0; i < ReasonCount; ++i)
        if (reasonCheckBoxes_[size_t(i)]->GetCheckState() != 0)
            reasons += MString(UninstallReasons[size_t(i)]) + "\n";
    MString comments = commentsEdit_->GetText();
    comments.Trim();
    if (reasons.IsEmpty() && comments.IsEmpty())
        return MString();
    return reasons + "\n\n" + comments;
}

MString MUninstallWindow::GetNoteCheckText(int32_t year)
{
    // The product as the maker's server computes it: signed 32 bits, wrapping.
    const auto product = int32_t(uint32_t(year) * uint32_t(TARNWICK_NOTE_CHECK_MULTIPLIER));
    return MString::FromInt64(product);
}

std::future<void> MUninstallWindow::PostNote()
{
    const MString text = GetNoteText();
    if (text.IsEmpty())
        return {};
    return std::async(
        std::launch::async,
        [address = MWebServer::GetHost() + "/submitnoteprog.php",
         subject = "UNINSTALLATION - " + productName_,
         check = GetNoteCheckText(MDateTime::NowUniversal().date.year), text, limit = noteTimeLimit_] {
            try {
                MSubmitNote(address, subject, check, text, MString(), MString(), MString(), limit);
            } catch (const MException&) {
                // The removal goes on whatever became of the note.
            }
        });
}

bool MUninstallWindow::OnUninstall(MOnClickParams*)
{
    infoText_->SetContent(Line(TranslateText("Preparing...")));
    // The bar takes its room from the comments field, where nothing is typed any more.
    totalProgressBar_->SetVisible(true);
    uninstallButton_->SetEnabled(false);
    if (updateButton_)
        updateButton_->SetEnabled(false);
    cancelButton_->SetEnabled(false);
    ProcessPendingMessages();
    bool stopped = false;
    try {
        PerformUninstallation();
    } catch (const MException& error) {
        // Refused before anything was removed (another run holds the
        // product, the state is gone or refused, a destination is refused):
        // the reason, and nothing changed.
        if (!processor_.HasBegunProcessing()) {
            MMessageDialogWindow::ShowError(
                BoxText(error.GetCode() == MErrorOpen ? StateMissingText() : error.GetMessage()), this);
            failed_ = true;
            EndModal(1);
            return true;
        }
        // Stopped on the way: the completion message says that some files stay.
        processor_.Log("Uninstallation stopped: " + error.GetMessage());
        stopped = true;
    }
    totalProgressBar_->SetRange(0.0, 1.0, 1.0);
    if (stopped || processor_.GetErrorCount() > 0 || !entryLeft_.IsEmpty())
        MMessageDialogWindow::ShowInformation(
            MContent::FromSTML(GetPartialText(processor_.GetUndeleted(), entryLeft_), 0), this);
    else
        MMessageDialogWindow::ShowInformation(Line(TranslateText("Uninstallation has been completed.")),
                                              this);
    // The note has had the removal's time; it gets at most its own limit more.
    if (note_.valid())
        note_.wait();
    EndModal(1);
    return true;
}

void MUninstallWindow::PerformUninstallation()
{
    adminRights_ = MString(stateRoot_.GetAttribute("adminrights")).ToInt();
    MControlInstallDisplay display(infoText_, nullptr, nullptr, totalProgressBar_);
    // The note travels while the files are removed, so a slow server holds
    // neither the removal nor the window; it goes only once the removal has
    // begun, so a refused one sends nothing.
    entryLeft_ = MRegistration::PerformUninstallation(
        stateRoot_, processor_, &display,
        [this](const MString& message) { MMessageDialogWindow::ShowError(BoxText(message), this); },
        [this] { note_ = PostNote(); });
}

bool MUninstallWindow::OnUpdate(MOnClickParams*)
{
    EndModal(1);
    Hide();
    try {
        MUpdateInstallerWindow::RunUpdateInstaller();
    } catch (const MException&) {
        // The update manager ends the program either way.
    }
    return true;
}
