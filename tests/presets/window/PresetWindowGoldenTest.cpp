// The preset window of the named and the picture test owner as the built-in
// style paints it at factor 1.0, against the committed golden images (the
// x11 case compares the screen with the named one).
#include "presets/manager/MPresetManagerT.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/presets/PresetTestOwners.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/control/MWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The owner's preset file from the fixture, its window opened over an editor and presented.
// The editor outlives the owner, whose manager holds the window.
template <typename Owner>
MBitmap PresentedPresetWindow(Owner& owner, MWindow& editor, const char* fixture, test::BuiltInStyleScene& scene)
{
    test::WriteFileBytes(test::PresetFileOf(owner.manager), test::FileBytes(test::PresetFixture(fixture)));
    editor.Show();
    scene.Pump();
    auto* window = owner.manager.ShowPresetWindow(&editor);
    scene.Pump();
    MBitmap shown = test::BuiltInStyleScene::Presented(window);
    window->Close();
    scene.Pump();
    return shown;
}

TEST(PresetWindowGolden, NamedOwnerWithFoldersAndInformation)
{
    test::BuiltInStyleScene scene;
    MWindow editor(nullptr, MString("Editor"), MString("Editor"));
    test::NamedOwner owner;
    EXPECT_TRUE(test::MatchesGolden(PresentedPresetWindow(owner, editor, "window_named.xml", scene),
                                    "presets/golden/preset_window_named_1.0.png"));
}

TEST(PresetWindowGolden, PictureOwnerWithColourEntries)
{
    test::BuiltInStyleScene scene;
    MWindow editor(nullptr, MString("Editor"), MString("Editor"));
    test::PictureOwner owner;
    EXPECT_TRUE(test::MatchesGolden(PresentedPresetWindow(owner, editor, "window_picture.xml", scene),
                                    "presets/golden/preset_window_picture_1.0.png"));
}

} // namespace
