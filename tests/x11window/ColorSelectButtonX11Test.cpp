// A colour select button on the X11 back-end in the built-in style (run under
// xvfb-run): an XTest click opens the selection window as a real window, a
// click on a swatch and on OK sets the button's colour, and the colour copied
// by the editor's copy button is read as "TarnwickColor" by another client.
#include "controls/editors/MColorButton.h"
#include "controls/editors/MColorEditor.h"
#include "foundation/app/MModule.h"
#include "foundation/events/MEvent.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/Headless.h"
#include "tests/support/Watchdog.h"
#include "ui/control/MCaptionButton.h"
#include "ui/style/MStyle.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

constexpr int32_t Left = 100, Top = 100;

// The window manager with the built-in style on the started back-end, and a
// window holding one colour select button.
struct ColorScene {
    ColorScene()
    {
        MInitFontEngine();
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        MLoadGlobalResources(module);
        windows.Initialize(&module);
        MWindows::SetGlobal(&windows);
        window = std::make_unique<MControl>(nullptr, MString("colorx11"));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("colorx11"), true, MPoint(Left, Top), MPoint(200, 120));
        button = new MColorSelectButton(window.get(), MString("pick"), MColorLink(MColor(10, 20, 30, 255)));
        window->SetLayout(button);
    }
    ~ColorScene()
    {
        window.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }

    MModule module;
    MWindows windows;
    std::unique_ptr<MControl> window;
    MColorSelectButton* button = nullptr;
};

MPoint Centre(MControl* control)
{
    return control->GetOriginInWindow() + MPoint(control->GetWidth() / 2, control->GetHeight() / 2);
}

// Where the parts lie in the selection window, as the headless layer lays it out.
struct Geometry {
    MPoint button; // in the main window
    MPoint swatch, copy, ok; // in the selection window
    MColor swatchColor;
};

Geometry HeadlessGeometry()
{
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    Geometry g;
    {
        ColorScene scene;
        scene.window->Show();
        g.button = Centre(scene.button);
        MSetModalIdleHandler([&](MControl* window) {
            auto* editor = dynamic_cast<MColorEditor*>(window);
            if (!editor)
                return;
            MColorButton* swatch = editor->GetSwatches()[9];
            g.swatch = Centre(swatch);
            g.swatchColor = swatch->GetColor();
            // The editor's own "copy" comes first; the preset manager's "Copy" follows.
            for (MCaptionButton* caption : editor->GetOwnCaptionButtons())
                if (caption->GetName() == MString("copy") && g.copy.x == 0)
                    if (MControl* control = editor->GetStyle()->GetCaptionButtonControl(editor, caption))
                        g.copy = Centre(control);
            for (MControl* child : editor->GetChildren())
                if (child->GetId() == MString("buttonok"))
                    g.ok = Centre(child);
            window->EndModal(int32_t(MModalValue::Cancel));
        });
        scene.button->Click(0, 0);
        MSetModalIdleHandler(nullptr);
    }
    pw::Shutdown();
    return g;
}

// Delivers posted notifications every 10 ms, as the application module's tick does.
struct NotificationTicker {
    NotificationTicker() : window(pw::CreateBackgroundWindow())
    {
        pw::SetTimer(window, 1, 10, [](pw::WindowHandle, uint32_t, uintptr_t, uint32_t) {
            MEventProcessor::GetGlobal()->ProcessEvents();
        });
    }
    ~NotificationTicker() { pw::DestroyWindow(window); }
    pw::WindowHandle window;
};

void ClickAt(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// The CLIPBOARD in the target as this client reads it; "(no answer)" when the owner keeps silent.
std::string ReadSelection(test::x11::Connection& other, const char* target)
{
    Display* d = other.display;
    const Window requestor = XCreateSimpleWindow(d, other.Root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(d, "TARNWICK_TEST", False);
    XConvertSelection(d, XInternAtom(d, "CLIPBOARD", False), XInternAtom(d, target, False), property, requestor,
                      CurrentTime);
    XFlush(d);
    XEvent event {};
    bool answered = false;
    for (int i = 0; i < 300 && !answered; ++i) {
        answered = XCheckTypedWindowEvent(d, requestor, SelectionNotify, &event);
        if (!answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string text = answered ? "" : "(no answer)";
    if (answered && event.xselection.property != None) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, requestor, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after,
                           &data);
        if (data) {
            text.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
    }
    XDestroyWindow(d, requestor);
    return text;
}

TEST(ColorSelectButtonX11, ClickOpensTheWindowSwatchAndOkSetTheColourCopyReachesAnotherClient)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const Geometry g = HeadlessGeometry();
    ASSERT_GT(g.swatch.y, 0);
    ASSERT_GT(g.copy.x, 0) << "the copy caption button has a control in the built-in style";
    ASSERT_GT(g.ok.y, 0);
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the colour select button on X11", std::chrono::seconds(60));
    {
        ColorScene scene;
        NotificationTicker ticker;
        scene.window->Show();
        test::x11::Connection main;
        ASSERT_TRUE(PumpUntil([&] { return main.FindByTitle("colorx11") != 0; }));
        PumpUntil([] { return false; }, 200);

        std::atomic<bool> done {false};
        std::string copied;
        bool opened = false;
        // The window's modal loop runs on this thread inside the click; the other client acts meanwhile.
        std::thread user([&] {
            test::x11::Connection other;
            ClickAt(other.display, Left + g.button.x, Top + g.button.y);
            Window selection = 0;
            for (int i = 0; i < 500 && !selection; ++i) {
                selection = other.FindByTitle("Select a color");
                if (!selection)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            opened = selection != 0;
            if (opened) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the first paint
                int x = 0, y = 0;
                Window child = 0;
                XTranslateCoordinates(other.display, selection, other.Root(), 0, 0, &x, &y, &child);
                // The first click on the new window may only activate it; a second swatch click does no harm.
                for (int i = 0; i < 2; ++i) {
                    ClickAt(other.display, x + g.swatch.x, y + g.swatch.y);
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                // Copying twice does no harm; the caption button lights up on the pointer's first move.
                for (int i = 0; i < 2; ++i) {
                    ClickAt(other.display, x + g.copy.x, y + g.copy.y);
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
                copied = ReadSelection(other, "TarnwickColor");
                ClickAt(other.display, x + g.ok.x, y + g.ok.y);
            }
            done = true;
        });
        PumpUntil([&] { return done.load(); }, 30000);
        user.join();
        PumpUntil([] { return false; }, 100);

        EXPECT_TRUE(opened) << "the selection window showed as a real window";
        // The element "MColor" holding the swatch's colour, as indented XML.
        EXPECT_NE(copied.find("<MColor>"), std::string::npos) << copied;
        EXPECT_NE(copied.find(g.swatchColor.ToString().ToUTF8()), std::string::npos) << copied;
        EXPECT_EQ(scene.button->GetColor(), g.swatchColor);
        EXPECT_EQ(g.swatchColor, MColor(255, 0, 0, 255));
    }
    pw::Shutdown();
}

} // namespace
