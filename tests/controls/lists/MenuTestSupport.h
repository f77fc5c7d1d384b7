#pragma once

#include "controls/lists/MMenu.h"
#include "platform/window/Headless.h"
#include "tests/controls/lists/ListBoxTestSupport.h"
#include "ui/control/MControlScopes.h"

#include <memory>
#include <string>
#include <vector>

namespace test {

// Menus on one headless monitor whose work area the test chooses, the arrow
// icon of the style a known size.
class MenuTest : public ListBoxTest {
protected:
    MenuTest()
    {
        arrow.SetSize(9, 7);
        style->icons[int32_t(MStdIcon::Right)] = &arrow;
        SetWorkArea(1920, 1040);
        owner = MakeWindow("owner", MPoint(400, 300));
        ShowWindow(owner.get());
    }
    static void SetWorkArea(int32_t width, int32_t height)
    {
        platform::window::headless::SetMonitors({{{0, 0, width, height}, {0, 0, width, height}, true}});
    }
    static std::unique_ptr<MMenu> MakeMenu(std::initializer_list<const char*> captions)
    {
        auto menu = std::make_unique<MMenu>(nullptr, MString("menu"));
        int32_t id = 1;
        for (const char* caption : captions)
            menu->AddItem(new MMenuItem(MContent(caption, 0x18), id++));
        return menu;
    }
    // The caption's width laid out at the height, measured as the menu measures.
    static int32_t WidthOf(MControl* menu, const char* caption, int32_t height)
    {
        MControlDrawerScope scope(menu);
        return MContent(caption, 0x18).GetWidthForHeight(scope.GetDrawer(), height);
    }

    MAlphaMask arrow;
    std::unique_ptr<MControl> owner;
};

} // namespace test
