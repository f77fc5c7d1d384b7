/*
 * Builds the update installer's window, which has a settings page listing the client's updates and
 * tickable packages with a size summary, and a processing page whose bars a worker thread drives.
 * In list mode the index is loaded on the GUI thread before the modal loop. In package mode the
 * window shows one offer whose data the caller supplies. Process switches pages and starts the
 * thread, whose Run calls ProcessUpdates; the Display and Notifier adapters send its questions and
 * boxes to the GUI thread through guiCalls_. When the thread notifies, OnProcessingFinished joins
 * it, reports success or errorText_, and ends the modal loop.
 */
#include "setup/update/MUpdateInstallerWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MSpacer.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "setup/install/MControlInstallDisplay.h"
#include "setup/install/MRegistration.h"
#include "setup/install/MSetupContent.h"
#include "setup/update/MWebServer.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/layout/MLayoutSwitch.h"
#include "ui/value/MContent.h"
#include "ui/window/MModalAnswers.h"

#include <algorithm>

using namespace MSetupContent;

namespace {

// Content flag given to the summary text, both when BuildSettingsPage creates it and each time
// UpdateSummary replaces its content.
constexpr int32_t VerticalCentre = 8;

// "8.10.2014 15:09:42": day, month and year without leading zeros.
MString DisplayTime(const MDateTime& time)
{
    // Pads only minutes and seconds: 5 becomes "05" and 42 stays "42", so 8 October 2014 at
    // 9:05:07 shows as "8.10.2014 9:05:07".
    const auto two = [](int32_t n) { return MString(n < 10 ? "0" : "") + MString::FromInt64(n); };
    return MString::FromInt64(time.date.day) + "." + MString::FromInt64(time.date.month) + "."
        + MString::FromInt64(time.date.year) + " " + MString::FromInt64(time.time.hour) + ":"
        + two(time.time.minute) + ":" + two(time.time.second);
}

// Buttons appear in the bottom row in the order they are added, so Process comes before Exit.
MButton* BottomButton(MControl* window, MLayoutBottom* row, const char* name, const MString& caption)
{
    auto* button = new MButton(window, MString(name), Line(caption));
    button->SetFont(int32_t(MStdFont::Large1));
    row->AddControl(button);
    return button;
}

} // namespace

// The processing page's controls as the install processor and the update
// client drive them from the processing thread: the controls' setters take
// the window's lock, the pump is the GUI thread's own, and the rewrite
// question is asked on the GUI thread.
class MUpdateInstallerWindow::Display final : public MControlInstallDisplay {
public:
    // The base gets the processing page's four controls, so BuildProcessingPage must have created
    // them before this runs; the window constructor builds display_ after that page for this
    // reason.
    explicit Display(MUpdateInstallerWindow& window)
        : MControlInstallDisplay(window.processingText_, window.fileText_, window.fileProgress_,
                                 window.totalProgress_),
          window_(window)
    {
    }

    // The processing text is an STML document.
    void SetStatusText(const MString& text) override
    {
        // Replaces the base's plain status text with STML content, centred on a single line.
        window_.processingText_->SetContent(MContent::FromSTML(text, SingleLineCentred));
    }
    void ProcessPendingMessages() override
    {
        // Only the GUI thread pumps here; on the processing thread the call does nothing, because
        // the GUI thread runs its own loop.
        if (window_.guiCalls_.IsGuiThread())
            MControlInstallDisplay::ProcessPendingMessages();
    }
    RewriteAnswer AskRewriteQuestion(const MString& text) override
    {
        // The base question is asked inside guiCalls_.Call on the GUI thread, and its answer
        // travels back as an int32_t; No is handed to Call as the alternative answer.
        return RewriteAnswer(window_.guiCalls_.Call(
            [&] { return int32_t(MControlInstallDisplay::AskRewriteQuestion(text)); }, No));
    }

private:
    MUpdateInstallerWindow& window_;
};

// The boxes after an offer, parented to the total progress bar; the thread
// waits until each is closed.
class MUpdateInstallerWindow::Notifier final : public MUpdateNotifier {
public:
    explicit Notifier(MUpdateInstallerWindow& window) : window_(window) {}

    void ShowInformation(const MString& text) override
    {
        // The processing thread blocks in Call until the box on the GUI thread is closed.
        window_.guiCalls_.Call(
            [&] {
                // The box is parented to totalProgress_, which keeps it over the processing page.
                MMessageDialogWindow::ShowInformation(MContent::FromSTML(text, 0), window_.totalProgress_);
                // Call needs a value back; the box has none, so 0 stands in.
                return 0;
            },
            0);
    }
    // The bar counted the offer's bytes meanwhile; now it counts the offers
    // again, so the last one fills it.
    void OfferInstalled() override
    {
        // Example: with processCount_ 3, the second offer sets a range of 0..3 at value 2. With
        // processCount_ 0 the first offer sets 0..1 at 1. The max never lets the value pass the
        // range.
        const int32_t installed = ++window_.offersInstalled_;
        window_.totalProgress_->SetRange(0.0, double(std::max(window_.processCount_, installed)),
                                         double(installed));
    }

private:
    MUpdateInstallerWindow& window_;
};

// ---- List box of offers ----

MUpdateInstallerWindow::ListBoxType::ListBoxType(MControl* parent, const MString& name,
                                                 MUpdateClient::ItemList* offers)
    : MListBox(parent, name),
      offers_(offers)
{
    SetItemHeight(0);
    SetMinClientSizeY(150);
}

void MUpdateInstallerWindow::ListBoxType::RebuildRows()
{
    {
        // The rows are replaced under the list's write lock so nothing reads a half-built list;
        // Actualise runs only after the inner scope has released the lock.
        MSynchronizationLocker locker = WriteLock();
        EnsureItemList();
        GetItemList()->DeleteAll();
        for (int32_t i = 0; i < offers_->GetCount(); ++i) {
            // One row per offer in the client's order, so row i is offer i; IsPackageChecked and
            // ProcessUpdates depend on this match.
            const MString row = RowText(*offers_->GetItem(i));
            GetItemList()->Add(new MListBoxItem(MContent::FromSTML(row, 0)));
        }
    }
    Actualise();
}

MString MUpdateInstallerWindow::ListBoxType::RowText(MXMLItem& offer)
{
    MDateTime time;
    // The size cell comes from the "size" attribute parsed as a 64-bit number; the description's
    // newlines are removed before it goes into its cell.
    time.Parse(offer.GetAttribute("time"));
    MString description = offer.GetText();
    description.RemoveNewLines();
    return MStringFormatter(MString("<tr><td valign=center width=140><center>{0}<center><i>{1}</i></td><td>"
                                    "<justify><b>{2}</b></justify>{3}</td></tr>"))
        .Arg(MFile::FormatSize(MString(offer.GetAttribute("size")).ToInt64()))
        .Arg(DisplayTime(time))
        .Arg(offer.GetAttribute("name"))
        .Arg(description)
        .ToString();
}

// ---- Processing thread ----

MUpdateInstallerWindow::MProcessingThread::~MProcessingThread() { StopAndJoin(); }

// Runs on the processing thread and returns ProcessUpdates' result, which is 1 after an offer that
// asked for a restart and 0 otherwise.
int32_t MUpdateInstallerWindow::MProcessingThread::Run() { return window->ProcessUpdates(); }

// ---- Window ----

MUpdateInstallerWindow::MUpdateInstallerWindow(MXMLItem* package)
    : MWindow(nullptr, MString("updateinstaller"), TranslateText("Update installer")),
      package_(package)
{
    SetAutoSaveState(false);
    // Escape does not close the window; closing goes through QueryClose and the Exit button.
    SetCloseOnEscape(false);
    const MString directory = MFile::GetCurrentDirectory();
    try {
        // The state is loaded from the current directory and the client is built in the same try.
        // Any MException from either is replaced by one of two texts, depending on whether the
        // state was refused.
        MRegistration::LoadState(directory, state_);
        client_ = std::make_unique<MUpdateClient>(state_);
    } catch (const MException&) {
        // A state that another user could have written is named as such.
        throw MException(MRegistration::IsStateRefused(directory)
                             ? MRegistration::StateRefusedText(directory, "Nothing has been updated.")
                             : TranslateText("Software definition file has not been found. Please "
                                             "reinstall the application."));
    }
    // The "adminrights" attribute is read with 0 as its default.
    MRegistration::CheckAdministratorRights(state_, state_.GetAttribute("adminrights", 0));
    AddGradientHeader(Line(state_.GetAttribute("name") + TranslateText(" update manager")));

    auto* buttons = new MLayoutBottom(this);
    processButton_
        = BottomButton(this, buttons, "Process", TranslateText(package ? "Install" : "Download and install"));
    processButton_->ClickedEvent.AddHandler(this, &MUpdateInstallerWindow::OnProcess);
    processButton_->SetDefault();
    exitButton_ = BottomButton(this, buttons, "Exit", TranslateText("Exit"));
    exitButton_->ClickedEvent.AddHandler(this, &MUpdateInstallerWindow::OnExit);

    auto* pages = new MContainer(this, MString("pages"));
    (new MLayoutTop(this))->AddControl(pages);
    pageSwitch_ = new MLayoutSwitch(pages);
    settingsPage_ = new MContainer(pages, MString("settings"));
    settingsPage_->SetMinClientSizeY(200);
    pageSwitch_->AddControl(settingsPage_);
    processingPage_ = new MContainer(pages, MString("processing"));
    pageSwitch_->AddControl(processingPage_);
    // Builds only the settings page here; the processing page follows after the layout is set, and
    // both already exist before the switch selects settings.
    BuildSettingsPage();

    // Keeps the window at least 400 pixels wide.
    auto* width = new MPanel(this, MString("info"), false);
    width->SetMinClientSizeX(400);
    SetLayout(width);

    BuildProcessingPage();
    pageSwitch_->Select(settingsPage_);

    // The adapters are created last because Display's base takes pointers to the processing page's
    // controls.
    display_ = std::make_unique<Display>(*this);
    notifier_ = std::make_unique<Notifier>(*this);
}

MUpdateInstallerWindow::~MUpdateInstallerWindow()
{
    // A thread waiting for a box gets its answer first, so the join cannot wait for ever.
    guiCalls_.Close();
    // guiCalls_ is closed before the thread is stopped, so a processing thread blocked in Call can
    // return and end.
    thread_.Stop();
    MSetModalWindowWorking(this, false);
}

void MUpdateInstallerWindow::BuildSettingsPage()
{
    // Package mode shows only the offer's text. The list boxes and summary are never built, and
    // IsPackageChecked tests packagesListBox_ before using it.
    if (package_) {
        const MString intro = TranslateText(
            package_->GetAttribute("package", 0) != 0
                ? "<justify>You are going to install a package with following information:<p><p>"
                : "<justify>You are going to install an update with following information:<p><p>");
        const MString text = intro
            + MStringFormatter(MString("<b>{0}</b><p><p>{1}"))
                  .Arg(package_->GetAttribute("name", ""))
                  .Arg(package_->GetText())
                  .ToString();
        auto* info = new MStaticMultiLine(settingsPage_, MString("info"), MContent::FromSTML(text, 0));
        info->SetMinClientSizeX(600);
        info->SetPlastic(true);
        settingsPage_->SetLayout(info);
        return;
    }
    auto* column = new MLayoutVertical(settingsPage_);
    const auto caption = [&](const char* text) {
        auto* label = new MStatic(settingsPage_, MString(), Line(TranslateText(text)), false);
        label->SetLayoutRatio(MPoint(0, 0));
        column->AddControl(label);
    };
    caption("Available updates");
    // Both list boxes borrow the client's lists, which are still empty here; LoadUpdateIndex fills
    // them and then calls RebuildRows.
    updatesListBox_ = new ListBoxType(settingsPage_, MString("UpdatesListBox"), &client_->GetUpdates());
    column->AddControl(updatesListBox_);
    column->AddControl(new MSpacer(settingsPage_, MString(), MPoint(8, 8)));
    caption("Available packages");
    packagesListBox_ = new ListBoxType(settingsPage_, MString("PackagesListBox"), &client_->GetPackages());
    // Only packages carry check boxes; every listed update is always processed.
    packagesListBox_->SetFlag(MListBoxBase::FlagItemChecks, true);
    packagesListBox_->OnItemCheckChanged.AddHandler(this, &MUpdateInstallerWindow::OnPackageChecked);
    column->AddControl(packagesListBox_);
    summaryText_ = new MStaticMultiLine(settingsPage_, MString("info"), MContent(MString(), VerticalCentre));
    summaryText_->SetLayoutRatio(MPoint(0, 0));
    column->AddControl(summaryText_);
    // The lists are empty at this point, so processCount_ becomes 0 and Process starts disabled.
    UpdateSummary();
}

void MUpdateInstallerWindow::BuildProcessingPage()
{
    processingText_
        = new MStaticMultiLine(processingPage_, MString("info"), Line(TranslateText("Processing files...")));
    processingText_->SetFont(int32_t(MStdFont::Bold));
    processingText_->SetPlastic(true);
    (new MLayoutTop(processingPage_))->AddControl(processingText_);
    new MLayoutGrid(processingPage_, 2);
    totalProgress_ = new MProgressBar(processingPage_, MString("totalprogress"), 0.0, 100.0);
    processingPage_->AddLabel(TranslateText("Total progress"), totalProgress_);
    fileText_ = new MStatic(processingPage_, MString("fileinfo"), Line(TranslateText("Processing files...")),
                            false);
    processingPage_->AddLabel(MString(), fileText_);
    fileProgress_ = new MProgressBar(processingPage_, MString("opprogress"), 0.0, 100.0);
    processingPage_->AddLabel(TranslateText("File progress"), fileProgress_);
}

bool MUpdateInstallerWindow::RunUpdateInstaller()
{
    MUpdateInstallerWindow window(nullptr);
    // The window is shown first so it is served while the index downloads on the GUI thread.
    window.Show();
    window.LoadUpdateIndex();
    // The modal loop runs only when the index listed at least one update or package.
    if (window.client_->GetUpdates().GetCount() > 0 || window.client_->GetPackages().GetCount() > 0)
        window.ShowModal(OwnerKeep);
    // failed_ is set by a missing server address or by a processing error; an exception rethrown
    // by LoadUpdateIndex leaves this function instead.
    return !window.failed_;
}

void MUpdateInstallerWindow::RunUpdateInstallerForPackage(MXMLItem& package, MStream& data)
{
    MUpdateInstallerWindow window(&package);
    // Set before ShowModal because ProcessUpdates dereferences packageData_ in package mode.
    window.packageData_ = &data;
    window.ShowModal(OwnerKeep);
}

void MUpdateInstallerWindow::LoadUpdateIndex()
{
    try {
        client_->BuildServerAddress();
    } catch (const MException&) {
        failed_ = true;
        MMessageDialogWindow::ShowError(
            Line(TranslateText("Sorry. This software does not support automatic updates.")), this);
        EndModal(1);
        return;
    }
    // The index comes in on the GUI thread: the window is served while it
    // waits, and a confirmed exit ends the wait.
    bool listed = false;
    try {
        // Each poll serves the window and reports exitConfirmed_, which OnExit sets when the user
        // confirms closing during the download.
        listed = client_->LoadUpdateIndex([this] {
            ProcessPendingMessages();
            return exitConfirmed_;
        });
    } catch (const MException&) {
        // An exception caused by the stop request is dropped quietly; any other exception goes on
        // to the caller.
        if (client_->WasStopped())
            return;
        throw;
    }
    if (!listed) {
        MMessageDialogWindow::ShowInformation(
            Line(TranslateText("No updates or packages are available at the moment.")), this);
        EndModal(1);
        return;
    }
    // The rows and summary are refreshed, which fills the list boxes and enables Process.
    updatesListBox_->RebuildRows();
    packagesListBox_->RebuildRows();
    UpdateSummary();
}

bool MUpdateInstallerWindow::IsPackageChecked(int32_t index) const
{
    // The index is checked before the state is read, and any nonzero state counts as ticked. The
    // processing thread calls this too.
    return packagesListBox_ && packagesListBox_->IsValidIndex(index)
        && packagesListBox_->GetItemCheckState(index) != 0;
}

void MUpdateInstallerWindow::UpdateSummary()
{
    const MUpdateClient::ItemList& updates = client_->GetUpdates();
    const MUpdateClient::ItemList& packages = client_->GetPackages();
    // Example: updates of 1000 and 500 bytes, plus one of three packages ticked at 2000, give
    // processCount_ 3, "1 of 3", and 3500 bytes to download.
    const auto size = [](MXMLItem* offer) { return MString(offer->GetAttribute("size")).ToInt64(); };
    int64_t updateBytes = 0, packageBytes = 0;
    int32_t ticked = 0;
    for (int32_t i = 0; i < updates.GetCount(); ++i)
        updateBytes += size(updates.GetItem(i));
    for (int32_t i = 0; i < packages.GetCount(); ++i)
        if (IsPackageChecked(i)) {
            packageBytes += size(packages.GetItem(i));
            ++ticked;
        }
    // processCount_ later sets the total bar's range in ProcessUpdates and caps it in
    // OfferInstalled.
    processCount_ = updates.GetCount() + ticked;
    processButton_->SetEnabled(processCount_ > 0);
    summaryMarkup_
        = MStringFormatter(TranslateText("<tr><td><p>Number of updates: {0}<p>Size: {1}</td><td><p>Number of "
                                         "packages: {2} of {3}<p>Size: {4}</td><td valign=center><p><b>To "
                                         "download: <cgreen>{5}</cgreen></b>"))
              .Arg(MString::FromInt64(updates.GetCount()))
              .Arg(MFile::FormatSize(updateBytes))
              .Arg(MString::FromInt64(ticked))
              .Arg(MString::FromInt64(packages.GetCount()))
              .Arg(MFile::FormatSize(packageBytes))
              .Arg(MFile::FormatSize(updateBytes + packageBytes))
              .ToString();
    summaryText_->SetContent(MContent::FromSTML(summaryMarkup_, VerticalCentre));
}

bool MUpdateInstallerWindow::OnPackageChecked(MOnItemParams<MListBoxItem*>*)
{
    UpdateSummary();
    return true;
}

bool MUpdateInstallerWindow::IsUpdateUsable(MXMLItem* offer)
{
    // A null offer (list mode) and a package are accepted without asking.
    if (!offer || offer->GetAttribute("package", 0) != 0)
        return true;
    try {
        MDateTime time;
        time.Parse(offer->GetAttribute("time"));
        // An update dated after the installed time is accepted; an older or equal one needs the
        // user's consent to reinstall.
        if (time.IsLaterThan(client_->GetInstalledTime()))
            return true;
        return MMessageDialogWindow::AskQuestion(
            MContent::FromSTML(
                TranslateText(
                    "<b>The update has already been installed. Do you want to reinstall it anyway?</b><p><p>"
                    "Reinstalling existing update may help if you experience problems or if you accidentally "
                    "destroyed the software files. However note that this may be dangerous, so it is always "
                    "adviced to use the newest installer instead."),
                0),
            nullptr, true);
    } catch (const MException&) {
        // If a date cannot be handled and an exception results, the offer is accepted.
        return true;
    }
}

bool MUpdateInstallerWindow::OnProcess(MOnClickParams*)
{
    // A second press while the thread runs does nothing.
    if (thread_.IsRunning())
        return true;
    pageSwitch_->Select(processingPage_);
    processButton_->SetEnabled(false);
    // In package mode Exit is disabled for the run, so a single package cannot be stopped from the
    // window.
    if (package_)
        exitButton_->SetEnabled(false);
    if (!IsUpdateUsable(package_)) {
        // A declined reinstall ends the window with code 2 without starting the thread.
        EndModal(2);
        return true;
    }
    thread_.window = this;
    thread_.SetEventProcessor(MEventProcessor::Get());
    // OnProcessingFinished receives the thread's notification through the event processor set on
    // the line above.
    thread_.ThreadNotifyEvent.AddHandler(this, &MUpdateInstallerWindow::OnProcessingFinished);
    MSetModalWindowWorking(this, true);
    thread_.Start();
    return true;
}

bool MUpdateInstallerWindow::QueryClose()
{
    exitButton_->ClickIfAvailable();
    return false;
}

bool MUpdateInstallerWindow::OnExit(MOnClickParams*)
{
    // While processing runs, Exit asks for a stop instead of closing. The current download ends,
    // an offer already downloaded is installed to its end, and the thread's notification then
    // closes the window.
    if (thread_.IsRunning()) {
        if (MMessageDialogWindow::AskQuestion(
                Line(TranslateText("Are you sure you want to terminate the installation?")), this, true)) {
            thread_.Stop();
            MMessageDialogWindow::ShowInformation(
                Line(TranslateText("Program will terminate as soon as current update is installed.")), this);
        }
        return true;
    }
    if (MMessageDialogWindow::AskQuestion(
            Line(TranslateText("Are you sure you want to close the application?")), this, true)) {
        // This also ends an index download that is still running, through the poll in
        // LoadUpdateIndex.
        exitConfirmed_ = true;
        EndModal(1);
    }
    return true;
}

bool MUpdateInstallerWindow::OnProcessingFinished(MOnThreadNotifyParams*)
{
    // The thread is joined before its outcome is read. An empty errorText_ means success, and a
    // stop also leaves it empty.
    thread_.Join();
    MSetModalWindowWorking(this, false);
    failed_ = !errorText_.IsEmpty();
    if (!failed_)
        MMessageDialogWindow::ShowInformation(Line(TranslateText("Updates has been successfully installed.")),
                                              this);
    else
        MMessageDialogWindow::ShowError(BoxText(errorText_), this);
    EndModal(1);
    return true;
}

int32_t MUpdateInstallerWindow::ProcessUpdates()
{
    try {
        if (package_) {
            InstallUpdate(*package_, *packageData_);
            return 0;
        }
        // In list mode the total bar counts offers from 0 to processCount_; OfferInstalled moves
        // it forward.
        totalProgress_->SetRange(0.0, double(processCount_), 0.0);
        const MUpdateClient::ItemList& updates = client_->GetUpdates();
        for (int32_t i = 0; i < updates.GetCount(); ++i) {
            // A stop request is checked before each offer. The first offer that asks for a restart
            // returns 1 and skips the rest.
            if (thread_.IsStopRequested())
                return 0;
            if (DownloadUpdate(*updates.GetItem(i)))
                return 1;
        }
        const MUpdateClient::ItemList& packages = client_->GetPackages();
        for (int32_t i = 0; i < packages.GetCount(); ++i) {
            if (thread_.IsStopRequested())
                return 0;
            // Ticks are read again for each package at this point, so unticked packages are
            // skipped.
            if (IsPackageChecked(i) && DownloadUpdate(*packages.GetItem(i)))
                return 1;
        }
    } catch (const MException& error) {
        // A stop that ended a download leaves that offer uninstalled and is no failure.
        if (!client_->WasStopped())
            errorText_ = error.GetMessage();
    }
    return 0;
}

bool MUpdateInstallerWindow::DownloadUpdate(MXMLItem& offer)
{
    // A stop ends the download under way (that offer is not installed); once
    // downloaded, an offer is installed to its end.
    return client_->DownloadUpdate(offer, processor_, display_.get(), notifier_.get(),
                                   [this] { return thread_.IsStopRequested(); });
}

bool MUpdateInstallerWindow::InstallUpdate(MXMLItem& offer, MStream& data)
{
    // normalMode is true only without package_, so the restart notice is shown in list mode only.
    return client_->InstallUpdate(offer, data, processor_, display_.get(), notifier_.get(),
                                  package_ == nullptr);
}
