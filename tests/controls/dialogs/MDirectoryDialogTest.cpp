/*
 * Checks the directory dialog against a sandbox directory: its ids and buttons, how a preset path
 * and a remembered selection compete, creating a folder from inside the dialog, the two ways to
 * cancel, and falling back when a folder is gone. Each modal run is answered either by a queued
 * answer (AnswerClick, AnswerKey) that fires once the loop waits, or by a modal idle handler.
 * Dialogs that share a name share state: a run accepted with OK stores the selection, and the next
 * dialog with that name loads it.
 */
#include "controls/dialogs/MDirectoryDialog.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/files/MDirectoryTreeControl.h"
#include "platform/window/VirtualKeys.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace test;

namespace {

namespace pw = platform::window;

class MDirectoryDialogTest : public ControlWindowTest {
protected:
    // The idle handler captures locals of a single test, so it is cleared before the next test's
    // modal loops can reach it.
    ~MDirectoryDialogTest() override { MSetModalIdleHandler(nullptr); }
    SandboxDir dir;
};

TEST_F(MDirectoryDialogTest, IsTheTreeWithItsButtonsACustomAreaAndOkCancel)
{
    // An empty root gives the tree of the whole file system.
    MDirectoryDialog dialog(MString("install"), MString("Select directory"), MString());
    // The window id is "Directory_" followed by the name passed in.
    EXPECT_EQ(dialog.GetId().ToUTF8(), "Directory_install");
    EXPECT_EQ(dialog.GetCaption().ToUTF8(), "Select directory");
    EXPECT_EQ(dialog.GetTree()->GetId().ToUTF8(), "tree");
    EXPECT_EQ(dialog.GetCustomContainer()->GetId().ToUTF8(), "custom");
    EXPECT_TRUE(dialog.GetButtonRow().ok->GetFlag(MButton::FlagDefault));
    EXPECT_EQ(dialog.GetButtonRow().cancel->GetModalValue(), MModalValue::Cancel);
    EXPECT_TRUE(dialog.GetFlag(MControl::FlagAutoSaveState)) << "placement remembered under the name";
    int32_t buttons = 0;
    // Only children that are MButton instances are counted; the tree's other children do not count
    // toward the four.
    for (MControl* child : dialog.GetTree()->GetChildren())
        buttons += dynamic_cast<MButton*>(child) != nullptr;
    EXPECT_EQ(buttons, 4) << "create, rename, delete and the places below the empty root";
}

TEST_F(MDirectoryDialogTest, APresetMissingPathSelectsItsDeepestParentAndOkReturnsIt)
{
    fs::create_directories(dir.Path() / "product" / "bin");
    // The installer's form: the whole file system, preset with an absolute path.
    MDirectoryDialog dialog(MString("install"), MString("Select directory"), MString());
    // Two levels of the preset do not exist, so the selection falls back to "product/bin", the
    // deepest part that does.
    dialog.SelectPath(dir["product/bin/missing/deeper"]);
    EXPECT_EQ(dialog.GetSelectedPath(), dir["product/bin"]);
    // The click is queued now and fires once ShowModal's loop waits for input.
    AnswerClick("", "okbutton");
    EXPECT_EQ(dialog.ShowModal(nullptr), int32_t(MModalValue::Ok));
    EXPECT_EQ(dialog.GetSelectedPath(), dir["product/bin"]);
}

TEST_F(MDirectoryDialogTest, APresetWinsOverTheRememberedSelection)
{
    fs::create_directories(dir.Path() / "a" / "deep");
    fs::create_directories(dir.Path() / "b");
    {
        // The run before: "a/deep" chosen, remembered with the window.
        MDirectoryDialog dialog(MString("pick"), MString("Pick"), dir[""]);
        dialog.SelectPath(dir["a/deep"]);
        AnswerClick("", "okbutton");
        // ASSERT, because the loop below depends on this accepted run having stored "a/deep" under
        // the name "pick".
        ASSERT_EQ(dialog.ShowModal(nullptr), int32_t(MModalValue::Ok));
    }
    struct Case {
        const char* preset; // none: ""
        const char* shown;
    };
    // With no preset the remembered "a/deep" is shown; with the preset "b" the preset is shown
    // instead of the remembered folder.
    for (const Case& c : {Case {"", "a/deep"}, Case {"b", "b"}}) {
        SCOPED_TRACE(c.preset);
        MDirectoryDialog dialog(MString("pick"), MString("Pick"), dir[""]);
        // An empty preset string means SelectPath is not called at all.
        if (*c.preset)
            dialog.SelectPath(dir[c.preset]);
        AnswerClick("", "okbutton");
        EXPECT_EQ(dialog.ShowModal(nullptr), int32_t(MModalValue::Ok));
        EXPECT_EQ(dialog.GetSelectedPath(), dir[c.shown]);
    }
}

TEST_F(MDirectoryDialogTest, CreateThenOkReturnsTheNewDirectory)
{
    MDirectoryDialog dialog(MString("pick"), MString("Pick"), dir[""]);
    bool created = false;
    // The handler runs on every modal wait. When the text dialog opened by the create button
    // waits, it gets "made" and OK. On the directory dialog's first wait, create is clicked and OK
    // is queued. On any later wait, OK is queued again.
    MSetModalIdleHandler([&](MControl* window) {
        if (auto* text = dynamic_cast<MEditTextDialog*>(window)) {
            text->SetEditText(MString("made"));
            text->EndModal(int32_t(MModalValue::Ok));
        } else if (!created) {
            // The flag makes sure create is clicked only once, even though the directory dialog
            // waits again after the text dialog closes.
            created = true;
            for (MControl* child : dialog.GetTree()->GetChildren())
                if (child->GetId() == MString("create"))
                    dynamic_cast<MButton*>(child)->ClickedEvent.Fire(MOnClickParams(child, 0, 0));
            AnswerClick("", "okbutton");
        } else {
            AnswerClick("", "okbutton");
        }
    });
    EXPECT_EQ(dialog.ShowModal(nullptr), int32_t(MModalValue::Ok));
    // The folder must exist on disk and also be the returned selection.
    EXPECT_TRUE(fs::is_directory(dir.Path() / "made"));
    EXPECT_EQ(dialog.GetSelectedPath(), dir["made"]);
}

TEST_F(MDirectoryDialogTest, EscapeAndCancelGiveCancel)
{
    for (bool escape : {true, false}) {
        MDirectoryDialog dialog(MString("pick"), MString("Pick"), dir[""]);
        if (escape)
            AnswerKey("", pw::VK_ESCAPE);
        else
            AnswerClick("", "cancelbutton");
        EXPECT_EQ(dialog.ShowModal(nullptr), int32_t(MModalValue::Cancel));
        // Waits out the pause after a modal run during which the window layer blocks input, so the
        // next iteration's queued answer is not swallowed.
        RunFor(200);
    }
}

TEST_F(MDirectoryDialogTest, AFolderThatIsGoneOpensAtItsDeepestExistingParent)
{
    fs::create_directories(dir.Path() / "product" / "bin");
    {
        MDirectoryDialog dialog(MString("gone"), MString("Pick"), dir[""]);
        dialog.SelectPath(dir["product/bin"]);
        AnswerClick("", "okbutton");
        ASSERT_EQ(dialog.ShowModal(nullptr), int32_t(MModalValue::Ok));
    }
    // The folder is removed only after an accepted run has stored it as the selection for "gone".
    fs::remove_all(dir.Path() / "product" / "bin");
    MDirectoryDialog remembered(MString("gone"), MString("Pick"), dir[""]);
    AnswerClick("", "okbutton");
    EXPECT_EQ(remembered.ShowModal(nullptr), int32_t(MModalValue::Ok));
    // The remembered "product/bin" no longer exists, so the dialog opens at "product".
    EXPECT_EQ(remembered.GetSelectedPath(), dir["product"]) << "the open and selected folder of the last run";

    // A root that is gone is shown as the one row there is.
    MDirectoryDialog goneRoot(MString("goneroot"), MString("Pick"), dir["product/bin"]);
    AnswerClick("", "okbutton");
    EXPECT_EQ(goneRoot.ShowModal(nullptr), int32_t(MModalValue::Ok));
    EXPECT_EQ(goneRoot.GetSelectedPath(), dir["product/bin"]);
}

} // namespace
