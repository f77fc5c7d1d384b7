// The preset window on the X11 back-end (run under xvfb-run): an editor's
// Presets caption button clicked by XTest opens it; its screen equals the
// golden image; clicks on a folder, a preset and Load load the preset into
// the owner and name it on the button; Add with a typed name closes the
// window and stores the preset. The picture owner's window equals its golden.
#include "controls/basic/MButton.h"
#include "foundation/app/MModule.h"
#include "foundation/events/MEvent.h"
#include "graphics/font/MFontEngine.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/presets/PresetTestOwners.h"
#include "tests/support/Watchdog.h"
#include "ui/control/MWindow.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <set>
#include <thread>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

// Native messages and the posted notifications (clicks, selections) until the condition holds.
bool PumpUntil(const std::function<bool()>& condition, uint64_t milliseconds = 3000)
{
    // Each poll first drains the global event processor's posted events, so click and selection
    // notifications reach their handlers before the condition is read; the default limit is 3000
    // ms.
    return test::x11::PumpUntil(
        [&] {
            MEventProcessor::GetGlobal()->ProcessEvents();
            return condition();
        },
        milliseconds);
}

// Unlike the flat-style scenes, this one starts the font engine, loads the global resources into
// the module and initializes the window manager from that module, so the windows use the built-in
// style; members are destroyed in reverse order, the window manager before the module.
struct BuiltInStylePresetScene {
    BuiltInStylePresetScene()
    {
        MInitFontEngine();
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        MLoadGlobalResources(module);
        windows.Initialize(&module);
        MWindows::SetGlobal(&windows);
    }
    ~BuiltInStylePresetScene()
    {
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    MModule module;
    MWindows windows;
};

MBitmap PresetGolden(const char* name)
{
    MBitmap golden;
    golden.LoadPNG(MString(TARNWICK_TEST_DATA "/presets/golden/") + name);
    return golden;
}

// The pointer rests on the point before the button goes down, as a user's would.
void ClickAt(test::x11::Connection& other, MPoint screen)
{
    // The pumps between the steps let the application handle the hover before the press and the
    // press before the release.
    XTestFakeMotionEvent(other.display, -1, screen.x, screen.y, CurrentTime);
    XSync(other.display, False);
    PumpUntil([] { return false; }, 100);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XSync(other.display, False);
    PumpUntil([] { return false; }, 50);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XSync(other.display, False);
}

MPoint CentreOnScreen(MControl* control) { return control->ControlToScreen(MPoint(control->GetWidth() / 2, control->GetHeight() / 2)); }

// Searches direct children only and returns the first whose id matches, or nullptr when none does.
MControl* ChildNamed(MControl* parent, const char* id)
{
    for (MControl* child : parent->GetChildren())
        if (child->GetId() == MString(id))
            return child;
    return nullptr;
}

// The screen over the window equals the golden (the list's caret-free content is steady).
int MismatchesWithGolden(test::x11::Connection& other, MControl* window, const MBitmap& golden)
{
    int mismatches = -1;
    // Polls the read-back at the window's screen position until it matches or 3000 ms pass and
    // returns the last count, so the result is 0 exactly when some look matched.
    PumpUntil([&] {
        mismatches = other.CountMismatches(window->GetPosition().x, window->GetPosition().y, golden);
        return mismatches == 0;
    }, 3000);
    return mismatches;
}

// Mapped, viewable children of the root window; a snapshot of these lets the test find the name
// dialog as the one new window.
std::set<Window> ViewableTopLevels(const test::x11::Connection& connection)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::set<Window> found;
    XQueryTree(connection.display, connection.Root(), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(connection.display, children[i], &attributes) && attributes.map_state == IsViewable)
            found.insert(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

TEST(PresetWindowX11, CaptionButtonOpensTheWindowWhoseClicksLoadAndAddPresets)
{
    if (!std::getenv("DISPLAY") || !pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the preset window on X11", std::chrono::seconds(90));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    const MBitmap namedGolden = PresetGolden("preset_window_named_1.0.png");
    const MBitmap pictureGolden = PresetGolden("preset_window_picture_1.0.png");
    // Only the named golden is checked here; the picture golden is used by the second scene.
    ASSERT_GT(namedGolden.GetWidth(), 0);
    {
        BuiltInStylePresetScene scene;
        MWindow editor(nullptr, MString("Editor"), MString("Editor"));
        test::NamedOwner owner;
        test::WriteFileBytes(test::PresetFileOf(owner.manager),
                             test::FileBytes(test::PresetFixture("window_named.xml")));
        // Caption button index 1 is taken as the Presets button below, and after a load its
        // caption shows the loaded preset's name.
        owner.manager.AddCaptionButtons(&editor);
        editor.Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("Editor") != 0; }));
        PumpUntil([] { return false; }, 200);
        MControl* presetsButton = editor.GetOwnCaptionButtons()[1]->GetButtonControl();
        ASSERT_NE(presetsButton, nullptr);

        ClickAt(other, CentreOnScreen(presetsButton));
        // Both must hold: the manager has created its preset window and the server shows a window
        // with that title.
        ASSERT_TRUE(PumpUntil([&] {
            return owner.manager.GetPresetWindow() && other.FindByTitle("Presets") != 0;
        }));
        auto* window = owner.manager.GetPresetWindow();
        EXPECT_EQ(MismatchesWithGolden(other, window, namedGolden), 0) << "the screen differs from the golden";

        // The folder "Drums", its second preset, Load.
        MRect row;
        // The first child of the root item, clicked 40 pixels in from the row's left edge and at
        // its middle height.
        ASSERT_GE(window->GetTree()->GetItemRect(window->GetRootItem()->GetChild(0), row), 0);
        ClickAt(other, window->GetTree()->ControlToScreen(MPoint(row.x1 + 40, (row.y1 + row.y2) / 2)));
        // Choosing the folder fills the list with its two presets.
        ASSERT_TRUE(PumpUntil([&] { return window->GetList()->GetItemCount() == 2; }));
        const MRect second = window->GetList()->GetItemRect(1);
        ClickAt(other, window->GetList()->ControlToScreen(MPoint(second.x1 + 10, (second.y1 + second.y2) / 2)));
        ASSERT_TRUE(PumpUntil([&] { return window->GetList()->GetSelectedIndex() == 1; }));
        ClickAt(other, CentreOnScreen(ChildNamed(window->GetList(), "load")));
        ASSERT_TRUE(PumpUntil([&] { return owner.level == 5; }));
        EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().id), "Drums~Snare");
        EXPECT_EQ(test::U8(editor.GetOwnCaptionButtons()[1]->GetCaption().GetText()), "Snare");

        // Add: the name dialog gets "pad" and Return from another thread while its modal loop runs here.
        owner.level = 8;
        // Taken before the Add click, so the dialog that the click opens is the only viewable
        // top-level window not in this set.
        const std::set<Window> before = ViewableTopLevels(other);
        std::atomic<bool> typed {false};
        // The Add click starts the name dialog's modal loop on this thread, so a second connection
        // on its own thread waits up to 500 times 10 ms for the new window, allows 300 ms for it
        // to paint, puts the pointer at its centre because keys go to the window under the
        // pointer, and types the name and Return.
        std::thread user([&] {
            test::x11::Connection own;
            Window dialog = 0;
            for (int i = 0; i < 500 && !dialog; ++i) {
                for (Window w : ViewableTopLevels(own))
                    if (!before.count(w))
                        dialog = w;
                if (!dialog)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!dialog)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            XWindowAttributes attributes {};
            XGetWindowAttributes(own.display, dialog, &attributes);
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(own.display, dialog, own.Root(), 0, 0, &x, &y, &child);
            XTestFakeMotionEvent(own.display, -1, x + attributes.width / 2, y + attributes.height / 2, CurrentTime);
            for (KeySym symbol : {XK_p, XK_a, XK_d, XK_Return}) {
                const KeyCode key = XKeysymToKeycode(own.display, symbol);
                XTestFakeKeyEvent(own.display, key, True, CurrentTime);
                XTestFakeKeyEvent(own.display, key, False, CurrentTime);
            }
            XSync(own.display, False);
            typed = true;
        });
        ClickAt(other, CentreOnScreen(ChildNamed(window->GetList(), "add")));
        // Up to 20 seconds for the keys to be sent and the preset window to close after the dialog
        // ends.
        const bool closed = PumpUntil([&] { return typed && !window->IsVisible(); }, 20000);
        user.join();
        EXPECT_TRUE(closed);
        MXMLItem document;
        document.LoadFromFile(owner.manager.GetPresetFilePath());
        // The document's child at index 3 is taken as the Drums folder; after Add it holds four
        // presets, the new one last.
        MXMLItem* drums = document.GetChild(3);
        ASSERT_EQ(drums->GetChildCount(), 4) << test::Tree(document);
        EXPECT_EQ(test::U8(drums->GetChild(3)->GetAttribute("name", "")), "pad");
        EXPECT_EQ(test::U8(owner.manager.GetCurrentPreset().name), "pad");
    }
    {
        BuiltInStylePresetScene scene;
        MWindow editor(nullptr, MString("Editor"), MString("Editor"));
        test::PictureOwner owner;
        test::WriteFileBytes(test::PresetFileOf(owner.manager),
                             test::FileBytes(test::PresetFixture("window_picture.xml")));
        editor.Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("Editor") != 0; }));
        // This owner gets no caption buttons; its preset window is opened directly, with the
        // editor as parent.
        auto* window = owner.manager.ShowPresetWindow(&editor);
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("Presets") != 0; }));
        EXPECT_EQ(MismatchesWithGolden(other, window, pictureGolden), 0) << "the screen differs from the golden";
    }
    // Both scenes have been destroyed before the X11 back-end shuts down.
    pw::Shutdown();
}

} // namespace
