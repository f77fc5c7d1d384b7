/*
 * Builds top-level windows and the menu popup: MWindowMenu fixes its window options at
 * construction, and ShowAtMouse sizes the menu, moves it to the cursor and then runs it modally.
 */
#include "ui/control/MWindow.h"

#include "ui/style/MStyle.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

MWindow::MWindow(MControl* owner, const MString& name, const MString& title) : MControl(nullptr, name)
{
    InitializeWindow(owner, title, true, MPoint(0, 0), MPoint(1, 1));
}

MWindowMenu::MWindowMenu(const MString& name) : MWindow(nullptr, name, MString())
{
    SetMoveToScreenCenter(false);
    SetAutoSaveState(false);
    SetFlag47(true);
    SetFlag62(true);
    SetShowHelp(ButtonClose);
    SetControlType(int32_t(MControlType::Menu));
    SetCaptionType(int32_t(MCaptionType::None));
    ApplyStyleDefaultSize();
}

int32_t MWindowMenu::ShowAtMouse(MControl* owner)
{
    // Sizes are recomputed first so the move into the screen uses the menu's current extent;
    // without a global window system the menu opens where it already is.
    RecomputeSizes();
    if (MWindowSystem* windowSystem = MWindows::GetGlobalWindowSystem())
        MoveWindowInsideScreen(windowSystem->GetScreenCursorPos());
    return ShowModal(owner);
}
