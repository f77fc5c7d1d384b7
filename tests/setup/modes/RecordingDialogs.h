#pragma once

#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/modes/MSetupDialogs.h"

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace test {

// Records every box and progress call as a line and answers questions from a queue (Yes when empty).
class RecordingDialogs : public MSetupDialogs {
public:
    // Each call writes into the owner, so after a run the owner's fields hold the last values set
    // by any progress it opened.
    class Progress : public MSetupProgress {
    public:
        explicit Progress(RecordingDialogs& owner) : owner_(owner) {}
        // Logged when the progress object is destroyed, marking in the log where the progress
        // closed.
        ~Progress() override { owner_.log.push_back("progress hidden"); }
        void SetInfoText(const MString& text) override { owner_.log.push_back("info: " + text.ToUTF8()); }
        void SetFileText(const MString& text) override { owner_.fileText = text.ToUTF8(); }
        void SetRange(int64_t maximum) override { owner_.range = maximum; }
        void SetPosition(int64_t position) override
        {
            owner_.position = position;
            ++owner_.positions;
        }
        void SetCustomStatistics(const MString& text) override { owner_.statistics = text.ToUTF8(); }
        void RestartStatistics() override {}
        // True once `cancelNow` is set, or once `positions` reaches `cancelAfter`. For example,
        // `cancelAfter` 3 reports a cancel from the third `SetPosition` on, while the default of
        // -1 turns the count off.
        bool IsCancelled() override
        {
            return owner_.cancelNow || (owner_.cancelAfter >= 0 && owner_.positions >= owner_.cancelAfter);
        }

    private:
        RecordingDialogs& owner_;
    };

    void ShowError(const MString& text) override { log.push_back("error: " + text.ToUTF8()); }
    void ShowInformation(const MString& text) override { log.push_back("information: " + text.ToUTF8()); }
    bool AskQuestion(const MString& text) override
    {
        log.push_back("question: " + text.ToUTF8());
        if (answers.empty())
            return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    // Always returns 1 and never takes from `answers`.
    int32_t AskQuestionWithIgnore(const MString& text) override
    {
        log.push_back("question with ignore: " + text.ToUTF8());
        return 1;
    }
    void ShowText(const MString& prompt, const MString& text) override
    {
        log.push_back("text: " + prompt.ToUTF8() + " " + text.ToUTF8());
    }
    std::unique_ptr<MSetupProgress> OpenProgress(const MString& title, const MString& info,
                                                 bool cancel) override
    {
        log.push_back("progress: " + title.ToUTF8() + " | " + info.ToUTF8() + (cancel ? " | cancel" : ""));
        return std::make_unique<Progress>(*this);
    }

    // With an empty queue it returns false and leaves `path` as it was, like a cancelled dialog.
    bool ChooseDirectory(const MString& settingsName, const MString& title, MString& path) override
    {
        log.push_back("directory: " + settingsName.ToUTF8() + " | " + title.ToUTF8());
        if (directories.empty())
            return false;
        path = MString::FromUTF8(directories.front());
        directories.pop_front();
        return true;
    }
    bool RunUninstaller() override
    {
        log.push_back("window: uninstaller");
        return true;
    }
    bool RunUpdateManager() override
    {
        log.push_back("window: update manager");
        return updateManagerSucceeds;
    }
    void RunUpdatePackage(MXMLItem& package, MStream&) override
    {
        // Names the working directory at the time of the call, so the line shows where the package
        // was run. `onUpdatePackage`, if set, runs only after the line is logged.
        log.push_back("window: update package " + package.GetAttribute("name", "").ToUTF8() + " in "
                      + MFile::GetCurrentDirectory().ToUTF8());
        if (onUpdatePackage)
            onUpdatePackage();
    }

    // One line per call, in call order, each starting with the kind of call.
    std::vector<std::string> log;
    // Folders the directory dialog answers, in order; cancelled when none is left.
    std::deque<std::string> directories;
    std::function<void()> onUpdatePackage;
    std::deque<bool> answers;
    // What the update manager's run gives: false when it ended in an error box.
    bool updateManagerSucceeds = true;
    // Cancel is pressed once this many positions were set (-1: never).
    int64_t cancelAfter = -1;
    // Or when this is set (by another thread, such as a test server's).
    std::atomic<bool> cancelNow = false;
    // The number of `SetPosition` calls, which `cancelAfter` is compared against. This class never
    // resets it.
    int64_t positions = 0;
    int64_t range = 0;
    int64_t position = 0;
    std::string statistics;
    std::string fileText;
};

} // namespace test
