// A popup menu beside a tree control as the built-in style paints them at
// factor 1.0, against the committed golden image.
#include "controls/lists/MMenu.h"
#include "controls/lists/MTreeControl.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/ui/control/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// Paints both controls with the built-in style and captures each after the pending work is pumped.
// It then joins the two images and compares them with the stored golden image, so any change in
// how either control draws fails the test.
TEST(ListsGolden, MenuWithIconsSeparatorDisabledRowAndSubMenuBesideTreeWithChecks)
{
    test::BuiltInStyleScene scene;
    auto window = std::make_unique<MControl>(nullptr, MString("tree"));
    // Saved state, centring, minimal size detection and growing to the minimal size are turned
    // off, so the window keeps the position and size given to InitializeWindow.
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString("tree"), true, MPoint(300, 30), MPoint(220, 190));
    window->SetCaptionType(0);

    // root ─ Documents ─ Letters (checked)
    //      │           └ Reports (grayed) ─ ...
    //      ├ Music (closed) ─ ...
    //      └ Pictures (disabled)
    auto* tree = new MTreeControl(window.get(), MString("folders"));
    tree->SetOverlayControl(true);
    // Check boxes are on, so the check states set below are painted: Letters gets state 1 and
    // Documents gets state 2.
    tree->SetFlag(MTreeControl::FlagCheckBoxes, true);
    auto* root = new MTreeControlItem(MString("Home"));
    auto* documents = new MTreeControlItem(MString("Documents"));
    auto* letters = new MTreeControlItem(MString("Letters"));
    auto* reports = new MTreeControlItem(MString("Reports"));
    auto* music = new MTreeControlItem(MString("Music"));
    auto* pictures = new MTreeControlItem(MString("Pictures"));
    root->AddChild(documents);
    documents->AddChild(letters);
    documents->AddChild(reports);
    reports->AddChild(new MTreeControlItem(MString("2025")));
    root->AddChild(music);
    music->AddChild(new MTreeControlItem(MString("Live")));
    root->AddChild(pictures);
    // Music is closed, so its child Live is not painted.
    music->SetOpen(false);
    letters->SetCheckState(1);
    documents->SetCheckState(2);
    pictures->SetEnabled(false);
    tree->SetRoot(root);
    test::PlaceAt(tree, MPoint(10, 10), MPoint(200, 170));
    // Reports becomes the selected row in the image.
    tree->SetSelected(reports, false);

    auto menu = std::make_unique<MMenu>(nullptr, MString("menu"));
    menu->AddItem(new MMenuItem(MString("Open"), MStdIcon::Load, 1));
    menu->AddItem(new MMenuItem(MString("Save"), MStdIcon::Save, 2));
    menu->AddSeparator();
    auto* print = new MMenuItem(MString("Print"), MStdIcon::Report, 3);
    print->SetEnabled(false);
    menu->AddItem(print);
    auto* recent = new MMenuItem(MString("Recent files"), MStdIcon::List, 4);
    auto* sub = new MMenu(nullptr, MString("recent"));
    sub->AddItem(new MMenuItem(MString("letter.txt"), MStdIcon(-1), 5));
    recent->SetSubMenu(sub);
    menu->AddItem(recent);

    // The window is shown and laid out before the tree is actualised and the menu pops up, so both
    // are sized when the scene is pumped.
    window->Show();
    window->Relayout();
    tree->Actualise();
    menu->Popup(window.get());
    // Row 1 is Save; Open is row 0.
    menu->SelectItem(1, false);
    scene.Pump();
    const MBitmap menuImage = test::BuiltInStyleScene::Presented(menu.get());
    const MBitmap treeImage = test::BuiltInStyleScene::Presented(window.get());
    // The menu is closed only after both images have been captured.
    menu->CloseChain();
    EXPECT_TRUE(test::MatchesGolden(
        test::BuiltInStyleScene::SideBySide({&menuImage, &treeImage}, 8, MColor(0, 0, 0, 255)),
        "lists/menu_and_tree_1.0.png"));
}
