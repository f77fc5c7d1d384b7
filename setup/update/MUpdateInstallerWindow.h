#pragma once

#include "controls/lists/MListBox.h"
#include "foundation/system/MThread.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/update/MGuiThreadCalls.h"
#include "setup/update/MUpdateClient.h"
#include "ui/control/MWindow.h"

#include <cstdint>
#include <memory>

class MButton;
class MContainer;
class MLayoutSwitch;
class MProgressBar;
class MStatic;
class MStream;

// The update manager: the offers of the maker's update server for the
// installation in the current directory (updates all installed, packages
// ticked one by one), or one package that an update program carries; the
// chosen offers are downloaded and installed on the window's processing
// thread while the processing page shows the progress.
class MUpdateInstallerWindow : public MWindow {
public:
    // A list box of offers, one STML row each.
    class ListBoxType : public MListBox {
    public:
        ListBoxType(MControl* parent, const MString& name, MUpdateClient::ItemList* offers);
        // Rebuilds every row from the offers (rows start unticked), then lays the list out.
        void RebuildRows();
        // The STML row of an offer: size, time, name and description.
        static MString RowText(MXMLItem& offer);

    private:
        MUpdateClient::ItemList* offers_;
    };

    // Runs ProcessUpdates of its window.
    class MProcessingThread : public MThread {
    public:
        ~MProcessingThread() override;
        MUpdateInstallerWindow* window = nullptr;

    protected:
        int32_t Run() override;
    };

    // Reads "setup.state" of the current directory and builds both pages; the
    // package (an update program's "updateinformation") is borrowed, null for
    // the server's offers. Throws when the state cannot be read, or when the
    // runner may not write the machine's places of an installation for all users.
    explicit MUpdateInstallerWindow(MXMLItem* package);
    ~MUpdateInstallerWindow() override;
    // The window manager's close request is a click on "Exit" where that is offered; never closes at once.
    bool QueryClose() override;

    // Shows the window, loads the index and, with an offer, runs the window;
    // false when it ended in its error box (HasFailed).
    static bool RunUpdateInstaller();
    // Runs the window for the package carried in data.
    static void RunUpdateInstallerForPackage(MXMLItem& package, MStream& data);

    void LoadUpdateIndex();
    void UpdateSummary();
    bool IsPackageChecked(int32_t index) const;
    // Whether an update equal to or older than the installed one is installed
    // again: asks the user; always for a package and without an offer.
    bool IsUpdateUsable(MXMLItem* offer);

    // The processing thread's work: 1 after an offer that asked for a restart.
    int32_t ProcessUpdates();
    bool DownloadUpdate(MXMLItem& offer);
    bool InstallUpdate(MXMLItem& offer, MStream& data);

    bool OnProcess(MOnClickParams*);
    bool OnExit(MOnClickParams*);
    bool OnProcessingFinished(MOnThreadNotifyParams*);
    bool OnPackageChecked(MOnItemParams<MListBoxItem*>*);

    MUpdateClient& GetClient() { return *client_; }
    MProcessingThread& GetThread() { return thread_; }
    const MString& GetErrorText() const { return errorText_; }
    // The check or the processing ended in the error box (nothing listed,
    // a cancel and a finished update are no failure).
    bool HasFailed() const { return failed_; }
    const MString& GetSummaryMarkup() const { return summaryMarkup_; }
    int32_t GetProcessCount() const { return processCount_; }
    MButton* GetProcessButton() const { return processButton_; }
    MButton* GetExitButton() const { return exitButton_; }
    MStatic* GetSummaryText() const { return summaryText_; }
    MStatic* GetProcessingText() const { return processingText_; }
    MStatic* GetFileText() const { return fileText_; }
    MProgressBar* GetTotalProgress() const { return totalProgress_; }
    MProgressBar* GetFileProgress() const { return fileProgress_; }
    ListBoxType* GetUpdatesListBox() const { return updatesListBox_; }
    ListBoxType* GetPackagesListBox() const { return packagesListBox_; }
    MLayoutSwitch* GetPageSwitch() const { return pageSwitch_; }
    MContainer* GetSettingsPage() const { return settingsPage_; }
    MContainer* GetProcessingPage() const { return processingPage_; }

private:
    class Display;
    class Notifier;

    void BuildSettingsPage();
    void BuildProcessingPage();

    MButton* processButton_ = nullptr;
    MButton* exitButton_ = nullptr;
    MLayoutSwitch* pageSwitch_ = nullptr;
    MContainer* settingsPage_ = nullptr;
    MContainer* processingPage_ = nullptr;
    MStatic* summaryText_ = nullptr;
    MStatic* processingText_ = nullptr;
    MStatic* fileText_ = nullptr;
    MProgressBar* totalProgress_ = nullptr;
    MProgressBar* fileProgress_ = nullptr;
    MXMLItem state_;
    std::unique_ptr<MUpdateClient> client_;
    int32_t processCount_ = 0;
    int32_t offersInstalled_ = 0; // written by the processing thread
    MXMLItem* package_ = nullptr;
    MStream* packageData_ = nullptr;
    ListBoxType* updatesListBox_ = nullptr;
    ListBoxType* packagesListBox_ = nullptr;
    MInstallProcessor processor_;
    MString errorText_;
    bool failed_ = false;
    // The exit question was answered Yes: ends an index load under way.
    bool exitConfirmed_ = false;
    MString summaryMarkup_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Notifier> notifier_;
    // Before the thread: the thread's boxes are answered before it is joined.
    MGuiThreadCalls guiCalls_;
    MProcessingThread thread_;
};
