// Captions on the X11 back-end (run under xvfb-run): XTest clicks on a
// window's Close caption button and F1 over a control, with the fixture
// textured style.
#include "foundation/events/MEvent.h"
#include "foundation/streams/MStdFileStream.h"
#include "graphics/font/MFontEngine.h"
#include "tests/support/Watchdog.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/control/MControl.h"
#include "ui/style/MControlCaptionInstance.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <thread>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

// Style elements that test::CompleteStyleFile wraps into a full style file: a window image with
// 4-pixel borders, plus small, large and normal caption heights, the normal one with its own
// content borders.
const char* const elements = R"(<window><image color="305070" gradient="0" borderx="4" bordery="4"/>
  <smallcaption captionheight="16"/><largecaption captionheight="28"/>
  <normalcaption captionheight="24" contenttopborder="2" contentbottomborder="2" contentleftborder="8"
    contentrightborder="2"/></window>)";

// A window that counts its close requests.
class AskedWindow : public MControl {
public:
    using MControl::MControl;
    // Counts every close request and always allows the close, so a test can check that one click
    // asked exactly once.
    bool QueryClose() override
    {
        ++asked;
        return true;
    }
    int asked = 0;
};

class CaptionX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The back-end is started before anything checks the second connection, so a missing
        // display skips the test instead of failing it.
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(other.display);
        // Each switch is reset to its defaults with OpenGL off; TearDown restores the defaults so
        // later tests do not inherit these settings.
        MInitFontEngine();
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows = std::make_unique<MWindows>();
        windows->CreateWindowSystem();
        MWindows::SetGlobal(windows.get());
        // The style is loaded and parsed against the manager before the manager takes ownership of
        // it.
        auto style = std::make_unique<MTexturedStyle>();
        MStdFileStream file(MString::FromUTF8(test::CompleteStyleFile(elements).string()),
                            MStdFileStream::ModeRead);
        style->LoadResources(file);
        style->ParseStyle(windows.get());
        windows->SetStyle(std::move(style));
        window = std::make_unique<AskedWindow>(nullptr, MString("captioned"));
        // Saved state, screen centring and minimal-size growth are all off, so the window stays at
        // screen position (200, 150) with size 240x160; the click coordinates depend on this.
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->SetControlType(int32_t(MControlType::Window));
        window->SetCaption(MString("captioned"), 2);
        window->SetShowHelp(MControl::ButtonClose);
        window->InitializeWindow(nullptr, MString("captioned"), true, MPoint(200, 150), MPoint(240, 160));
    }
    void TearDown() override
    {
        // The window is destroyed while its manager still exists; only then is the manager freed
        // and the global pointer cleared.
        window.reset();
        windows.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
        pw::Shutdown();
    }

    static void Click(int x, int y)
    {
        // Screen -1 means the pointer moves on the current screen; the button is pressed and
        // released in place, and the flush sends the events before pumping starts.
        XTestFakeMotionEvent(other.display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
        XFlush(other.display);
    }
    // Handles messages and posted notifications until the condition holds.
    static bool Serve(const std::function<bool()>& condition)
    {
        // Each pump step also delivers posted notifications, so requests queued by the window's
        // handlers take effect while waiting.
        return PumpUntil([&] {
            MEventProcessor::GetGlobal()->ProcessEvents();
            return condition();
        });
    }

    // A second X client, created once and never freed, sends the fake input and looks up windows
    // by title.
    static inline test::x11::Connection& other = *new test::x11::Connection;
    std::unique_ptr<MWindows> windows;
    std::unique_ptr<AskedWindow> window;
};

TEST_F(CaptionX11, ClickOnCloseClosesTheWindowAfterAsking)
{
    test::Watchdog watchdog("the Close caption button on X11", std::chrono::seconds(30));
    window->Show();
    ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("captioned") != 0; }));
    auto* instance = MTexturedStyle::ControlCaptionInstance::Find(window.get());
    ASSERT_NE(instance, nullptr);
    MControl* close = instance->GetStandardButton(MTexturedStyle::ControlCaptionInstance::SlotClose);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->IsVisibleOnScreen());
    // Example: a button at (200, 4) of size 16x16 has its centre at (208, 12), so the click goes
    // to screen point (408, 162).
    const MPoint centre = close->GetOriginInWindow() + MPoint(close->GetWidth() / 2, close->GetHeight() / 2);
    Click(200 + centre.x, 150 + centre.y);
    EXPECT_TRUE(Serve([&] { return !window->IsVisible(); }));
    EXPECT_EQ(window->asked, 1);
}

TEST_F(CaptionX11, F1OpensTheHelpWindowAndEscapeClosesIt)
{
    test::Watchdog watchdog("the help window on X11", std::chrono::seconds(30));
    auto* helped = new MControl(window.get(), MString("helped"));
    helped->SetHelp(MString("<name>Helped</name> does things."));
    helped->SetOverlayControl(true);
    helped->SetPosition(MPoint(20, 60));
    helped->SetSize(MPoint(80, 40));
    window->Show();
    ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("captioned") != 0; }));
    // The point is (60, 80) in the window, which is the centre of the control at (20, 60) with
    // size 80x40.
    Click(200 + 60, 150 + 80); // focuses the window, pointer over the control

    std::atomic<bool> found {false}, closed {false};
    // The user thread opens its own connection. It polls for up to about 5 s for the help window,
    // waits 200 ms for it to settle, sends Escape, and then polls until the window is gone. If no
    // help window appears, both flags stay false.
    std::thread user([&] {
        test::x11::Connection connection;
        Window help = 0;
        for (int i = 0; i < 500 && !help; ++i) {
            help = connection.FindByTitle("Information");
            if (!help)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!help)
            return;
        found = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const KeyCode escape = XKeysymToKeycode(connection.display, XK_Escape);
        XTestFakeKeyEvent(connection.display, escape, True, CurrentTime);
        XTestFakeKeyEvent(connection.display, escape, False, CurrentTime);
        XSync(connection.display, False);
        for (int i = 0; i < 500 && connection.FindByTitle("Information"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        closed = connection.FindByTitle("Information") == 0;
    });
    // F1 goes through the shared connection while this thread serves events, because the help
    // window is handled on this thread.
    const KeyCode f1 = XKeysymToKeycode(other.display, XK_F1);
    XTestFakeKeyEvent(other.display, f1, True, CurrentTime);
    XTestFakeKeyEvent(other.display, f1, False, CurrentTime);
    XFlush(other.display);
    // Serve can time out; the flags are checked only after join, when the thread can no longer
    // change them.
    Serve([&] { return found.load() && closed.load(); });
    user.join();
    EXPECT_TRUE(found);
    EXPECT_TRUE(closed);
}

} // namespace
