#pragma once

#include "controls/dialogs/MSubmitNote.h"
#include "foundation/containers/MStringList.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MInstallProcessor.h"
#include "ui/control/MWindow.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <future>

class MButton;
class MCheckBox;
class MMultiLineEdit;
class MProgressBar;
class MStatic;

// The installed copy's uninstaller: asks to confirm, offers the reasons and
// a comment that go to the maker as a feedback note, removes what
// "setup.state" of the current directory records and reports the result;
// "Update" hands over to the update manager when the product allows it.
class MUninstallWindow : public MWindow {
public:
    static constexpr int32_t ReasonCount = 7;
    // The reasons in box order (STML), shown translated and posted as they stand.
    static const std::array<const char*, ReasonCount> UninstallReasons;

    // Reads "setup.state" of the current directory and builds the window;
    // without a readable state, or for a runner who may not write the
    // machine's places of an installation for all users, it shows the error
    // box and builds nothing.
    MUninstallWindow();
    ~MUninstallWindow() override;

    // Constructs the window and, when the state was read, runs it modally.
    // False when nothing could be removed: the state was missing, unreadable
    // or refused, the runner lacks the administrator's rights, or the removal
    // stopped before it began (another run holds the product); the box has
    // said why.
    static bool Run();

    bool OnUninstall(MOnClickParams*);
    bool OnUpdate(MOnClickParams*);
    // The removal: files, shortcuts, the uninstall entry and the state file,
    // from the state read again under the product's lock; the feedback note
    // goes out once it has begun.
    void PerformUninstallation();

    // The closing box's text when something stayed: the completion line; the
    // partial message for files (unless only the uninstall entry stays), the
    // first five that could not be deleted, each on a line, and how many more
    // the log names; for an uninstall entry that stays, a sentence of its own
    // with the reason.
    static MString GetPartialText(const MStringList& undeleted, const MString& entryLeft = MString());
    // The feedback note's text: the ticked reasons, then the trimmed comment.
    MString GetNoteText() const;
    // The note's check text: the year times the maker's multiplier, wrapped to 32 bits.
    static MString GetNoteCheckText(int32_t year);
    // How long the note may take in all (tests shorten it).
    void SetNoteTimeLimit(std::chrono::milliseconds limit) { noteTimeLimit_ = limit; }

    bool IsStateLoaded() const { return stateLoaded_; }
    bool HasFailed() const { return failed_; }
    MStatic* GetInfoText() const { return infoText_; }
    MProgressBar* GetTotalProgressBar() const { return totalProgressBar_; }
    MMultiLineEdit* GetCommentsEdit() const { return commentsEdit_; }
    MButton* GetUninstallButton() const { return uninstallButton_; }
    MButton* GetUpdateButton() const { return updateButton_; }
    MButton* GetCancelButton() const { return cancelButton_; }
    MCheckBox* GetReasonCheckBox(int32_t index) const { return reasonCheckBoxes_[size_t(index)]; }
    MInstallProcessor& GetProcessor() { return processor_; }

private:
    void Build();
    // Posts the note, when there is one, on a worker of its own; its failures are ignored.
    std::future<void> PostNote();

    MStatic* infoText_ = nullptr;
    MProgressBar* totalProgressBar_ = nullptr;
    MMultiLineEdit* commentsEdit_ = nullptr;
    MButton* uninstallButton_ = nullptr;
    MButton* updateButton_ = nullptr;
    MButton* cancelButton_ = nullptr;
    std::array<MCheckBox*, ReasonCount> reasonCheckBoxes_ {};
    int32_t adminRights_ = 0;
    MInstallProcessor processor_;
    MString mainPath_;
    MString productName_;
    MString entryLeft_; // why the uninstall entry stays, when it does
    MXMLItem stateRoot_;
    bool stateLoaded_ = false;
    bool failed_ = false;
    std::chrono::milliseconds noteTimeLimit_ = NoteTimeLimit;
    std::future<void> note_; // the note under way, once the removal has begun
};
