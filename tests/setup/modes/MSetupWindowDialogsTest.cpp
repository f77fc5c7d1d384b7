/*
 * Tests the window-based setup dialogs by queueing a modal answer before each call and recording
 * what the answered window showed. The fixture's observer runs as each queued answer is applied;
 * for message boxes and text dialogs it writes the caption and text (and selection) into `shown`.
 * Tests compare that string with the call's result and check that no queued answer is left over.
 * Progress windows are located by scanning the open windows rather than through the returned
 * object.
 */
#include "setup/modes/MSetupWindowDialogs.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MDirectoryDialog.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/files/MDirectoryTreeControl.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "controls/dialogs/MProgressWindow.h"
#include "foundation/text/MTranslation.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/value/MContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace test;

namespace {

class MSetupWindowDialogsTest : public ControlWindowTest {
protected:
    MSetupWindowDialogsTest()
    {
        // Runs while the answered window is still open, so its caption and texts can still be
        // read.
        MSetModalAnswerObserver([this](MControl* window, const MModalAnswer&) {
            if (auto* box = dynamic_cast<MMessageDialogWindow*>(window))
                shown = window->GetCaption().ToUTF8() + " | " + box->GetTextStatic()->GetContent().GetText().ToUTF8();
            else if (auto* text = dynamic_cast<MEditTextDialog*>(window))
            {
                // Selection bounds of the edit; for "ABC" selected whole, the test expects 0..2.
                int32_t from = 0, to = 0;
                text->GetEdit()->GetSelection(from, to);
                shown = text->GetEdit()->GetCaption().ToUTF8() + " | " + text->GetEditText().ToUTF8() + " | "
                    + std::to_string(from) + ".." + std::to_string(to);
            }
        });
    }
    // Cleared so the observer, which captures this fixture, is not called after it is destroyed.
    ~MSetupWindowDialogsTest() override { MSetModalAnswerObserver(nullptr); }

    // The one progress window open now.
    static MProgressWindow* OpenProgressWindow()
    {
        // The last visible progress window in list order, or null; hidden ones are skipped, so a
        // closed window is not found.
        MProgressWindow* found = nullptr;
        for (MControl* window : MWindows::Get()->GetWindows())
            if (auto* progress = dynamic_cast<MProgressWindow*>(window); progress && progress->IsVisible())
                found = progress;
        return found;
    }

    MSetupWindowDialogs dialogs;
    std::string shown;
};

TEST_F(MSetupWindowDialogsTest, EachBoxShowsItsTitleAndTextAndAnswersItsButton)
{
    struct Case {
        const char* button;
        std::function<int32_t(MSetupDialogs&)> open;
        std::string shown;
        int32_t answer;
    };
    // Buttons count from the left. AskQuestion gives 1 for Yes and 0 for No; AskQuestionWithIgnore
    // adds -1 for Ignore.
    const Case cases[] = {
        {"Button0", [](MSetupDialogs& d) { d.ShowError("Disk full."); return 0; }, "[Error] | Disk full.", 0},
        {"Button0", [](MSetupDialogs& d) { d.ShowInformation("Done."); return 0; }, "[Information] | Done.", 0},
        // Yes, No and Ignore from the left (their captions are translated here).
        {"Button0", [](MSetupDialogs& d) { return int32_t(d.AskQuestion("Go on?")); }, "[Question] | Go on?", 1},
        {"Button1", [](MSetupDialogs& d) { return int32_t(d.AskQuestion("Go on?")); }, "[Question] | Go on?", 0},
        {"Button0", [](MSetupDialogs& d) { return d.AskQuestionWithIgnore("Rewrite?"); }, "[Question] | Rewrite?", 1},
        {"Button1", [](MSetupDialogs& d) { return d.AskQuestionWithIgnore("Rewrite?"); }, "[Question] | Rewrite?", 0},
        {"Button2", [](MSetupDialogs& d) { return d.AskQuestionWithIgnore("Rewrite?"); }, "[Question] | Rewrite?",
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown + " " + c.button);
        shown.clear();
        // Queued before opening, because the modal box returns only once it has been answered.
        AnswerClick("", c.button);
        EXPECT_EQ(c.open(dialogs), c.answer);
        EXPECT_EQ(shown, c.shown);
        // Zero left shows each box consumed exactly the one queued answer.
        EXPECT_EQ(MCountModalAnswers(), 0);
    }
}

TEST_F(MSetupWindowDialogsTest, TheTextComesInTheTextDialogSelectedForCopying)
{
    // Key 13 (carriage return) closes the text dialog.
    AnswerKey("", 13);
    dialogs.ShowText("Resulting MD5 hash is", "ABC");
    EXPECT_EQ(shown, "Resulting MD5 hash is | ABC | 0..2") << "the whole text selected";
    EXPECT_EQ(MCountModalAnswers(), 0);
}

TEST_F(MSetupWindowDialogsTest, ProgressShowsInfoAndFileLinesAndTheBarUntilDestroyed)
{
    {
        // false means no Cancel button. The window stays open as long as the returned object
        // lives.
        const std::unique_ptr<MSetupProgress> progress = dialogs.OpenProgress("Sample", "Installing...", false);
        MProgressWindow* window = OpenProgressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetCaption().ToUTF8(), "Sample");
        EXPECT_FALSE(window->GetCancelButton()->IsVisible());
        EXPECT_EQ(window->GetInfoLine(0)->GetContent().GetText().ToUTF8(), "Installing...");
        // The file line stands under the info line, without a bar of its own.
        progress->SetFileText("bin/tool");
        EXPECT_EQ(window->GetInfoLine(1)->GetContent().GetText().ToUTF8(), "bin/tool");
        EXPECT_TRUE(window->GetInfoLine(1)->IsVisible());
        EXPECT_FALSE(window->GetBar(1)->IsVisible());
        EXPECT_FALSE(window->GetInfoLine(2)->IsVisible());
        progress->SetInfoText("Copying files...");
        EXPECT_EQ(window->GetInfoLine(0)->GetContent().GetText().ToUTF8(), "Copying files...");
        // The range becomes bar 0's maximum, and the position becomes the window's position.
        progress->SetRange(400);
        progress->SetPosition(100);
        EXPECT_DOUBLE_EQ(window->GetBar(0)->GetMaximum(), 400.0);
        EXPECT_DOUBLE_EQ(window->GetPosition(), 100.0);
        progress->SetCustomStatistics("1 of 4");
        progress->RestartStatistics();
        EXPECT_FALSE(progress->IsCancelled());
    }
    // Destroying the progress object leaves no visible progress window.
    EXPECT_EQ(OpenProgressWindow(), nullptr);
}

TEST_F(MSetupWindowDialogsTest, AConfirmedCancelIsPolledNotThrown)
{
    // An empty title gives the translated default caption; true shows the Cancel button.
    const std::unique_ptr<MSetupProgress> progress = dialogs.OpenProgress("", "Checking installer integrity...", true);
    MProgressWindow* window = OpenProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCaption(), TranslateText(MString("Wait please...")));
    ASSERT_TRUE(window->GetCancelButton()->IsVisible());
    MSetModalAnswerObserver(nullptr);
    // Yes answers the confirmation that the Cancel click raises.
    AnswerClick("", "Button0"); // Yes, cancel
    Click(window->GetCancelButton());
    // Processes the queued click so the cancel handler and its confirmation run.
    Deliver();
    EXPECT_TRUE(progress->IsCancelled());
    // After a confirmed cancel, further progress calls do not throw; callers learn of the cancel
    // only through IsCancelled.
    EXPECT_NO_THROW(progress->SetPosition(1));
}

TEST_F(MSetupWindowDialogsTest, TheDirectoryDialogOpensAtTheGivenFolderAndAnswersOkOrCancel)
{
    SandboxDir dir;
    std::filesystem::create_directories(dir.Path() / "product" / "bin");
    MString selected;
    // Replaces the fixture's observer to record the folder the directory dialog shows selected,
    // plus its id and caption.
    MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
        if (auto* dialog = dynamic_cast<MDirectoryDialog*>(window)) {
            selected = dialog->GetSelectedPath();
            shown = dialog->GetId().ToUTF8() + " | " + dialog->GetCaption().ToUTF8();
        }
    });
    struct Case {
        const char* button;
        std::string start;
        bool chosen;
        std::string path; // selected in the dialog
    };
    const Case cases[] = {
        {"okbutton", "product/bin", true, "product/bin"},
        // A folder that is gone opens at its deepest existing parent.
        {"okbutton", "product/bin/gone", true, "product/bin"},
        // The folder remembered from the run before (product/bin) does not win over the caller's.
        {"cancelbutton", "product", false, "product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + " " + c.button);
        MString path = dir[c.start];
        AnswerClick("", c.button);
        // Returns true only for OK, which writes the chosen folder back into path; the dialog id
        // gets a "Directory_" prefix.
        EXPECT_EQ(dialogs.ChooseDirectory("SelectInstallation", "Select installation path", path), c.chosen);
        EXPECT_EQ(shown, "Directory_SelectInstallation | Select installation path");
        EXPECT_EQ(selected, dir[c.path]) << "the folder shown selected";
        EXPECT_EQ(path, c.chosen ? dir[c.path] : dir[c.start]) << "a cancel keeps the caller's folder";
        EXPECT_EQ(MCountModalAnswers(), 0);
    }
}

} // namespace
