// The error box and the progress window side by side, and the directory
// dialog, as the built-in style paints them at factor 1.0, against the
// committed golden images.
#include "controls/dialogs/MDirectoryDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/dialogs/MProgressWindow.h"
#include "platform/window/Headless.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/value/MContent.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystemMSWindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace pw = platform::window;

// The progress window is built, read and destroyed in its own scope before the error box runs, so
// only the captured bitmaps stay; the two optionals are filled by different routes and checked
// together below.
TEST(DialogsGolden, ErrorBoxWithTwoLinesBesideProgressWindowWithStatisticsAndCancel)
{
    test::BuiltInStyleScene scene;
    std::optional<MBitmap> errorBox, progress;
    {
        MProgressWindow window(nullptr, true, 1, MString(), MContent(MString("Copying files"), 0x18), 0.0,
                               100.0, 0.0);
        window.Open();
        // The headless clock moves on before the position is set to 50 of the 0 to 100 range, so
        // the golden image fixes both the elapsed time and the half-way position.
        pw::headless::GetClock().Advance(30'000);
        window.SetPosition(50.0);
        // Pumping lets the window repaint with the new position before its presented bitmap is
        // read.
        scene.Pump();
        progress.emplace(test::BuiltInStyleScene::Presented(&window));
    }
    // The error box is modal: it is read once its loop waits, then closed.
    MSetModalIdleHandler([&](MControl* window) {
        errorBox.emplace(test::BuiltInStyleScene::Presented(window));
        // Asking the window system to close the box, as its close button would, ends the loop that
        // ShowError is waiting in.
        pw::headless::RequestClose(MWindowSystemMSWindows::GetHandle(window));
    });
    MMessageDialogWindow::ShowError(
        MContent(MString("The file \"settings.xml\" could not be written.\nThe disk is full."), 0x18),
        nullptr);
    // Cleared so no later modal loop calls a handler whose captured optionals are gone.
    MSetModalIdleHandler(nullptr);
    // Stops the test before either empty optional is dereferenced.
    ASSERT_TRUE(errorBox && progress);
    EXPECT_TRUE(test::MatchesGolden(
        test::BuiltInStyleScene::SideBySide({&*errorBox, &*progress}, 8, MColor(0, 0, 0, 255)),
        "dialogs/error_and_progress_1.0.png"));
}

TEST(DialogsGolden, DirectoryDialogWithAnOpenBranch)
{
    test::SandboxDir dir;
    // Only "Applications" has children nested two levels deep, which gives the branch opened below
    // something to show.
    for (const char* path : {"Applications/Editor", "Applications/Player/plugins", "Applications/Viewer", "Documents",
                             "Music", "Projects"})
        std::filesystem::create_directories(dir.Path() / path);
    // The icon every directory below inherits, so no icon theme of the machine shows.
    std::filesystem::copy_file(std::filesystem::path(TARNWICK_TEST_DATA) / "files" / "folder16.png",
                               dir.Path() / ".directoryicon");
    test::BuiltInStyleScene scene;
    std::optional<MBitmap> shown;
    {
        // The sandbox root is the dialog's root, so the tree shows nothing of the real file
        // system.
        MDirectoryDialog dialog(MString("golden"), MString("Select directory"), dir[""]);
        dialog.SetAutoSaveState(false);
        // Selecting a path two levels down opens its branch in the tree before the dialog is
        // shown.
        dialog.SelectPath(dir["Applications/Player"]);
        MSetModalIdleHandler([&](MControl* window) {
            shown.emplace(test::BuiltInStyleScene::Presented(window));
            // The dialog is ended with Cancel right after it is captured, so ShowModal returns and
            // nothing is chosen.
            window->EndModal(int32_t(MModalValue::Cancel));
        });
        dialog.ShowModal(nullptr);
        MSetModalIdleHandler(nullptr);
    }
    ASSERT_TRUE(shown);
    EXPECT_TRUE(test::MatchesGolden(*shown, "dialogs/directory_dialog_1.0.png"));
}
