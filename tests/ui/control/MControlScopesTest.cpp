/*
 * Tests the scope helpers and small control classes. Drawer scopes hand out a style-driven bitmap
 * drawer, both for a plain control and for a native window. Cursor-override scopes stack and put
 * back the global override. The tests also cover window and menu defaults, a modal menu placed at
 * the mouse, container sizing from the style, and invalidators that hold rectangles until the
 * timer tick flushes them. Each test works through the UiTest fixture's shared windows registry,
 * windowSystem and style, so a value set in one step is what later asserts see.
 */
#include "tests/ui/control/ControlTestSupport.h"

#include "ui/control/MControlContainer.h"
#include "ui/control/MControlInvalidator.h"
#include "ui/control/MControlScopes.h"
#include "ui/control/MWindow.h"

using namespace test;

namespace {

class MControlScopes : public UiTest {};

} // namespace

TEST_F(MControlScopes, DrawerScopeFallsBackWithoutRenderer)
{
    MControl control(nullptr, MString("c"));
    {
        MControlDrawerScope scope(&control);
        auto* drawer = dynamic_cast<MDrawerUsingStyle<MDrawerToMBitmap>*>(&scope.GetDrawer());
        ASSERT_NE(drawer, nullptr);
        // For a control without a parent, the drawer is bound to that control itself.
        EXPECT_EQ(drawer->GetControl(), &control);
    }
    MWindow window(nullptr, MString("w"), MString("title"));
    // A native window gets the same drawer type as the plain control above.
    MControlDrawerScope scope(&window);
    EXPECT_NE(dynamic_cast<MDrawerUsingStyle<MDrawerToMBitmap>*>(&scope.GetDrawer()), nullptr);
}

TEST_F(MControlScopes, CursorOverridesNestAndRestore)
{
    {
        // Each scope saves the override it finds and puts it back when it ends. The wait scope
        // sets Wait, and a suspender clears the override to -1.
        MWaitCursorScope wait;
        EXPECT_EQ(windows.GetCursorOverride(), int32_t(MStdCursor::Wait));
        {
            MCursorOverrideSuspender outer;
            EXPECT_EQ(windows.GetCursorOverride(), -1);
            // Setting Cross inside the outer suspender shows that the inner suspender saves
            // whatever is current, not only the Wait value.
            windows.SetCursorOverride(int32_t(MStdCursor::Cross));
            {
                MCursorOverrideSuspender inner;
                EXPECT_EQ(windows.GetCursorOverride(), -1);
            }
            EXPECT_EQ(windows.GetCursorOverride(), int32_t(MStdCursor::Cross));
        }
        EXPECT_EQ(windows.GetCursorOverride(), int32_t(MStdCursor::Wait));
    }
    // -1 means no override is active once the last scope has ended.
    EXPECT_EQ(windows.GetCursorOverride(), -1);
}

TEST_F(MControlScopes, WindowAndMenuAndContainer)
{
    MWindow window(nullptr, MString("main"), MString("Main"));
    EXPECT_TRUE(window.IsWindow());
    EXPECT_TRUE(window.GetFlag(MControl::FlagNativeWindow));
    EXPECT_TRUE(windows.IsWindow(&window));
    EXPECT_EQ(window.GetCaption().ToUTF8(), "Main");
    EXPECT_EQ(window.GetControlType(), int32_t(MControlType::Window));

    MWindowMenu menu(MString("menu"));
    EXPECT_EQ(menu.GetControlType(), int32_t(MControlType::Menu));
    // The menu replaces the plain control's defaults, for example 15 caption buttons, with its
    // own.
    EXPECT_EQ(menu.GetCaptionType(), 0);
    EXPECT_EQ(menu.GetCaptionButtons(), 1);
    EXPECT_TRUE(menu.GetFlag(MControl::FlagMouseWithoutFocus)
                && menu.GetFlag(MControl::FlagCancelOnFocusLoss));
    EXPECT_FALSE(menu.GetFlag(MControl::FlagAutoSaveState) || menu.GetFlag(MControl::FlagMoveToScreenCenter));

    window.Show();
    // The mouse sits near the far corner of the 1920 by 1080 area the asserts below use, so a menu
    // opened at the mouse has to be moved back inside.
    windowSystem->mouse = MPoint(1900, 1070);
    // The modal loop hook checks that the running control is the menu and ends it with 4, which
    // ShowAtMouse then returns.
    windowSystem->modalLoop = [&](MControl* running) {
        EXPECT_EQ(running, &menu);
        menu.EndModal(4);
    };
    EXPECT_EQ(menu.ShowAtMouse(&window), 4);
    const MRect placed = windowSystem->GetNativeWindowRect(&menu);
    EXPECT_LE(placed.x2, 1919) << "the menu opens inside the work area";
    EXPECT_LE(placed.y2, 1079);
    EXPECT_EQ(menu.GetLayoutPlacement(), 1);

    // The style's default size for the Control type is set before construction, because the
    // container reads it when it is made.
    style->defaultSizes[int32_t(MControlType::Control)] = MPoint(33, 11);
    MControlContainer container(&window, MString("box"));
    EXPECT_EQ(container.GetSize(), MPoint(33, 11));
}

TEST_F(MControlScopes, InvalidatorsDrainOnTheTick)
{
    auto window = MakeWindow("w", MPoint(200, 200));
    auto* child = new MControl(window.get(), MString("c"));
    child->SetOverlayControl(true);
    PlaceAt(child, MPoint(10, 20), MPoint(50, 50));
    window->Show();
    // A first tick and paint dispatch flush the invalidations caused by showing the window. Clear
    // then empties the record, so only the invalidators' work is counted.
    windows.OnTimer();
    window->PerformPaintDispatch();
    windowSystem->Clear();
    {
        MControlInvalidator idle;
        idle.SetControl(child);
        windows.OnTimer();
        EXPECT_TRUE(windowSystem->invalidations.empty())
            << "a bound invalidator without a rectangle does nothing";

        MControlInvalidator invalidator;
        invalidator.SetControl(child);
        // The rectangle is in child coordinates. Shifted by the child's position (10, 20), it
        // starts at (10, 20) and is expected to end at (15, 25), one past (4, 4) shifted.
        invalidator.AddRect(MRect(0, 0, 4, 4));
        windows.OnTimer();
        ASSERT_EQ(windowSystem->invalidations.size(), 1u);
        EXPECT_EQ(Text(windowSystem->invalidations[0]), Text(MRect(10, 20, 15, 25)));
    }
    windows.OnTimer(); // the destroyed invalidators left the list
}
