// A menu bar with its current item highlighted and a disabled item, above a
// tab set of five tabs scrolled to its middle one, as the built-in style paints
// them at factor 1.0, against the committed golden image.
#include "controls/lists/MMenuBar.h"
#include "controls/scrolling/MTabSet.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/value/MContent.h"

#include <gtest/gtest.h>

#include <memory>

TEST(MenuBarTabSetGolden, HighlightedAndDisabledBarItemsOverTabsScrolledToTheMiddle)
{
    test::BuiltInStyleScene scene;
    auto window = std::make_unique<MControl>(nullptr, MString("bars"));
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString("bars"), true, MPoint(40, 30), MPoint(300, 80));
    window->SetCaptionType(0);

    auto* bar = new MMenuBar(window.get(), MString("bar"));
    for (const char* caption : {"File", "Edit", "View", "Help"}) {
        auto* menu = new MMenu(nullptr, MString());
        menu->AddItem(new MMenuItem(MContent("Open", 0x18), 1));
        bar->AddItem(new MMenuBar::Item(menu, true, std::string(caption) != "View", MContent(caption, 0x18)));
    }
    bar->SetOverlayControl(true);
    test::PlaceAt(bar, MPoint(10, 10), MPoint(280, 20));

    auto* tabs = new MTabSet(window.get(), MString("tabs"));
    tabs->SetFitAllButtons(false);
    for (const char* caption : {"General", "Audio", "Video", "Network", "About"})
        tabs->AddTab(MContent(caption, 0x18), nullptr, 0);
    tabs->SetOverlayControl(true);
    test::PlaceAt(tabs, MPoint(10, 44), MPoint(200, 24));

    window->Show();
    window->Relayout();
    bar->SetCurrentItem(1);
    tabs->SetSelected(2, false);
    window->Relayout();
    scene.Pump();
    EXPECT_GT(tabs->GetScrollOffset(), 0);
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(window.get()),
                                    "scrolling/menu_bar_tab_set_1.0.png"));
}
