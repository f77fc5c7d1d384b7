// The save dialog on a fixture folder with two file types, as the built-in
// style paints it at factor 1.0, against the committed golden image.
#include "controls/dialogs/MFileDialog.h"
#include "controls/files/MFileSelector.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/window/MModalAnswers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

TEST(FileDialogGolden, SaveDialogWithTwoFileTypes)
{
    test::SandboxDir dir;
    for (const char* path : {"Music", "Projects/Live", "Samples"})
        std::filesystem::create_directories(dir.Path() / path);
    for (const char* file : {"bass.xml", "drums.xml", "song.xml", "notes.txt"})
        test::MakeFile(dir.Path() / file, file);
    // The icon every directory below inherits, so no icon theme of the machine shows on them.
    std::filesystem::copy_file(std::filesystem::path(TARNWICK_TEST_DATA) / "files" / "folder16.png",
                               dir.Path() / ".directoryicon");
    MFileFilter types;
    types.Add(MString("Presets"), MString("xml"));
    types.Add(MString("Texts"), MString("txt"));
    test::BuiltInStyleScene scene;
    std::optional<MBitmap> shown;
    {
        MFileDialog dialog(MString("golden"), true, MString("Save preset"), &types, dir[""],
                           MFileDialog::MakeOptionFlags());
        dialog.SetAutoSaveState(false);
        dialog.SetFileName(MString("drums.xml"), true);
        MSetModalIdleHandler([&](MControl* window) {
            shown.emplace(test::BuiltInStyleScene::Presented(window));
            window->EndModal(int32_t(MModalValue::Cancel));
        });
        dialog.ShowModal(nullptr);
        MSetModalIdleHandler(nullptr);
    }
    ASSERT_TRUE(shown);
    EXPECT_TRUE(test::MatchesGolden(*shown, "dialogs/file_dialog_save_1.0.png"));
}
