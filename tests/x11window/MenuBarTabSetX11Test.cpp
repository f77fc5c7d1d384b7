// The menu bar and the tab set's pop-out window on the X11 back-end (run
// under xvfb-run): an XTest click on a bar item opens its drop-down as a real
// window and a click on an entry reports the choice; a popped-out page's
// window closed by the window manager's close request gives its content back.
#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/lists/MMenuBar.h"
#include "controls/scrolling/MTabSet.h"
#include "foundation/events/MEvent.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
#include "tests/ui/control/ControlTestSupport.h"
// Its environment keeps the font engine up, which measuring the captions needs.
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <cstdlib>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

constexpr int32_t Left = 120, Top = 110;

class MenuChoices : public MEventTarget {
public:
    bool Chosen(MOnMenuParams* params) { return choices.push_back(*params), true; }
    std::vector<MOnMenuParams> choices;
};

struct BarScene {
    BarScene()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
        window = std::make_unique<MControl>(nullptr, MString("barowner"));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("barowner"), true, MPoint(Left, Top), MPoint(400, 300));
        bar = new MMenuBar(window.get(), MString("bar"));
        menu = new MMenu(nullptr, MString("drop"));
        for (int32_t id : {1, 2})
            menu->AddItem(new MMenuItem(MContent(("entry" + std::to_string(id)).c_str(), 0x18), id));
        bar->AddItem(new MMenuBar::Item(menu, true, true, MContent("File", 0x18)));
        bar->AddItem(new MMenuBar::Item(nullptr, true, true, MContent("Go", 0x18)));
        bar->SetOverlayControl(true);
        test::PlaceAt(bar, MPoint(10, 10), MPoint(300, 24));
        bar->MenuEvent.AddHandler(&listener, &MenuChoices::Chosen);
        tabs = new MTabSet(window.get(), MString("tabs"));
        page = new MContainer(window.get(), MString("page"));
        inner = new MButton(page, MString("inner"), MContent("inner", 0x18));
        tabs->AddTab(MContent("Front", 0x18), nullptr, 0);
        tabs->AddTab(MContent("Popped", 0x18), page, 0);
        tabs->SetOverlayControl(true);
        test::PlaceAt(tabs, MPoint(10, 60), MPoint(300, 24));
    }
    ~BarScene()
    {
        window.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }

    MWindows windows;
    std::unique_ptr<MControl> window;
    MMenuBar* bar = nullptr;
    MMenu* menu = nullptr;
    MTabSet* tabs = nullptr;
    MContainer* page = nullptr;
    MButton* inner = nullptr;
    MenuChoices listener;
};

void ClickAt(test::x11::Connection& other, MPoint screen)
{
    XTestFakeMotionEvent(other.display, -1, screen.x, screen.y, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XSync(other.display, False);
}

// Whether a viewable top-level window other than the excluded one covers the screen point.
bool ViewableWindowAt(test::x11::Connection& other, MPoint screen, Window excluded)
{
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    XQueryTree(other.display, other.Root(), &rootReturn, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a {};
        found = children[i] != excluded && XGetWindowAttributes(other.display, children[i], &a)
            && a.map_state == IsViewable && screen.x >= a.x && screen.x < a.x + a.width && screen.y >= a.y
            && screen.y < a.y + a.height;
    }
    if (children)
        XFree(children);
    return found;
}

bool Delivered(const std::function<bool()>& condition)
{
    MEventProcessor::GetGlobal()->ProcessEvents();
    return condition();
}

TEST(MenuBarTabSetX11, BarDropDownChoiceAndPopOutWindowClosedByTheWindowManager)
{
    if (!std::getenv("DISPLAY") || !pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the menu bar and tab set on X11", std::chrono::seconds(40));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        BarScene scene;
        scene.window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("barowner") != 0; }));
        const Window owner = other.FindByTitle("barowner");
        scene.window->Activate();
        ASSERT_TRUE(PumpUntil([&] { return scene.window->GetFlag(MControl::FlagActive); }));
        PumpUntil([] { return false; }, 200);

        // A click on "File" opens the drop-down below it as a window of its own.
        const MRect item = scene.bar->GetItemRect(0);
        ClickAt(other, scene.bar->ControlToScreen(MPoint((item.x1 + item.x2) / 2, (item.y1 + item.y2) / 2)));
        // The drop-down measures its rows when it opens.
        const auto entry = [&] {
            const MRect row = scene.menu->GetItemRect(1);
            return scene.menu->ControlToScreen(MPoint(row.x1 + 5, (row.y1 + row.y2) / 2));
        };
        ASSERT_TRUE(
            PumpUntil([&] { return scene.bar->IsOpenMode() && ViewableWindowAt(other, entry(), owner); }));
        EXPECT_EQ(scene.menu->GetWindow()->GetPosition(),
                  scene.bar->ControlToScreen(MPoint(item.x1, scene.bar->GetHeight())));

        // A click on the second entry ends the run: the bar reports it.
        ClickAt(other, entry());
        ASSERT_TRUE(PumpUntil([&] { return Delivered([&] { return !scene.listener.choices.empty(); }); }));
        EXPECT_EQ(scene.listener.choices[0].menu, scene.menu);
        EXPECT_EQ(scene.listener.choices[0].item, scene.menu->GetItem(1));
        EXPECT_TRUE(PumpUntil([&] { return !ViewableWindowAt(other, entry(), owner); }));
        EXPECT_FALSE(scene.bar->IsOpenMode());

        // The popped-out page's window, closed by the window manager, gives its content back.
        scene.tabs->PopOutTab(1);
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("Popped") != 0; }));
        EXPECT_EQ(scene.inner->GetParent(), scene.tabs->GetTab(1)->popupContainer);
        const Window target = other.FindByTitle("Popped");
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(other.display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(other.display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(other.display, target, False, NoEventMask, &event);
        XFlush(other.display);
        EXPECT_TRUE(
            PumpUntil([&] { return Delivered([&] { return scene.inner->GetParent() == scene.page; }); }));
        EXPECT_EQ(scene.tabs->GetTab(1)->popupWindow, nullptr);
        EXPECT_TRUE(PumpUntil([&] { return other.FindByTitle("Popped") == 0; }));
    }
    pw::Shutdown();
}

} // namespace
