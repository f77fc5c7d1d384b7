// The window system on the X11 back-end (run under xvfb-run): framework
// windows read back by a second connection, XTest input, the close request,
// a GLX window against software painting.
#include "graphics/opengl/MDrawerOpenGL.h"
#include "tests/support/ui/FlatStyle.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <cerrno>
#include <memory>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;
using test::x11::SpareKey;

class ClickLog : public MControl {
public:
    ClickLog(MControl* parent, const char* id, std::vector<int32_t>* kinds)
        : MControl(parent, MString(id)),
          kinds_(kinds)
    {
    }
    int32_t OnSystemEvent(const MSystemEvent& event) override
    {
        kinds_->push_back(event.kind);
        if (event.kind == MSystemEvent::Character)
            typed.push_back(event.GetCharacter());
        if (event.kind == MSystemEvent::KeyDown)
            keyDowns.push_back({event.keyCode, event.modifiers.bits});
        MControl::OnSystemEvent(event);
        return 1;
    }

    std::u16string typed;
    std::vector<std::pair<int32_t, uint8_t>> keyDowns; // key code and modifiers

private:
    std::vector<int32_t>* kinds_;
};

class X11WindowSystem : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        ASSERT_TRUE(other.display);
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows = std::make_unique<MWindows>();
        windows->CreateWindowSystem();
        windows->SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(windows.get());
        system = static_cast<MWindowSystemMSWindows*>(windows->GetWindowSystem());
    }
    void TearDown() override
    {
        window.reset();
        windows.reset();
        MDrawerOpenGLReleaseShared();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
        // After OpenGL the display stays open: closing it unloads the driver,
        // whose own per-display records would then be reported as leaks.
        if (!usedOpenGL)
            pw::Shutdown();
    }

    // A shown window of 160 x 100 at (200, 150) with a logging child at (20, 20) of 60 x 40.
    void MakeWindow(const char* title)
    {
        window = std::make_unique<MControl>(nullptr, MString(title));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString(title), true, MPoint(200, 150), MPoint(160, 100));
        child = new ClickLog(window.get(), "child", &kinds);
        child->SetOverlayControl(true);
        child->SetPosition(MPoint(20, 20));
        child->SetFlag(MControl::FlagGrowToMinimal, false);
        child->SetAutoDetectMinimalSize(false);
        child->SetSize(MPoint(60, 40));
        window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle(title) != 0; }));
        PumpUntil([] { return false; }, 100);
    }

    // A click gives the window the input focus and the child the keyboard; false when it did not.
    bool ClickChild()
    {
        XTestFakeMotionEvent(other.display, -1, 200 + 40, 150 + 30, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
        XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
        XFlush(other.display);
        return PumpUntil([&] { return child->IsFocused(); });
    }

    static inline test::x11::Connection& other = *new test::x11::Connection;
    std::unique_ptr<MWindows> windows;
    MWindowSystemMSWindows* system = nullptr;
    std::unique_ptr<MControl> window;
    std::vector<int32_t> kinds;
    ClickLog* child = nullptr;
    // Once OpenGL ran in this process the display stays open.
    static inline bool usedOpenGL = false;
};

constexpr int WidthLimit = 240;

// The same under a window manager that grants no window more than a width of its own.
// Its cases come first: after the GLX case the display stays open, and the
// window layer sees no window manager that starts later.
class X11WindowSystemUnderANarrowingWindowManager : public X11WindowSystem {
protected:
    void SetUp() override
    {
        if (usedOpenGL)
            GTEST_SKIP() << "the display stays open after OpenGL: a window manager started now goes unseen";
        manager = std::make_unique<test::x11::WindowManager>(WidthLimit);
        X11WindowSystem::SetUp();
    }
    void TearDown() override
    {
        X11WindowSystem::TearDown();
        manager.reset();
    }
    std::unique_ptr<test::x11::WindowManager> manager;
};

// The window manager answers a wider request with its limit, which the program
// never asked for: the window takes that width, as the server shows it, also
// when the answer to an earlier request comes first.
TEST_F(X11WindowSystemUnderANarrowingWindowManager, AWindowTakesTheNarrowerWidthItIsGiven)
{
    struct Case {
        const char* asked;
        std::vector<int32_t> widths;
    };
    const Case cases[] = {
        {"one width above the limit", {400}},
        {"a width within the limit, then one above it", {200, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        MakeWindow("narrowed");
        const Window shown = other.FindByTitle("narrowed");
        const auto shownWidth = [&] {
            XWindowAttributes attributes {};
            XGetWindowAttributes(other.display, shown, &attributes);
            return attributes.width;
        };
        for (int32_t width : c.widths)
            window->SetSize(MPoint(width, 100));
        EXPECT_TRUE(PumpUntil([&] {
            return window->GetSize().x == WidthLimit && shownWidth() == WidthLimit;
        })) << "the window is "
            << window->GetSize().x << " wide, on the screen " << shownWidth();
    }
}

TEST_F(X11WindowSystem, ReadBackEqualsTheBackBuffer)
{
    MakeWindow("readback");
    const MBitmap* buffer = MWindowSystemMSWindows::GetBackBuffer(window.get());
    ASSERT_EQ(buffer->GetSize(), MPoint(160, 100));
    XSync(other.display, False);
    XImage* image = XGetImage(other.display, other.Root(), 200, 150, 160, 100, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int mismatches = 0;
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 160; ++x)
            mismatches
                += (XGetPixel(image, x, y) & 0xFFFFFF) != (buffer->GetPixelDirect(x, y).GetWord() & 0xFFFFFF);
    XDestroyImage(image);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(X11WindowSystem, ClickOnAChildReachesItsHandler)
{
    MakeWindow("click");
    kinds.clear();
    XTestFakeMotionEvent(other.display, -1, 200 + 40, 150 + 30, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XFlush(other.display);
    EXPECT_TRUE(PumpUntil(
        [&] { return std::find(kinds.begin(), kinds.end(), int32_t(MSystemEvent::LeftUp)) != kinds.end(); }));
    EXPECT_THAT(kinds, testing::Contains(int32_t(MSystemEvent::LeftDown)));
}

TEST_F(X11WindowSystem, TypedTextReachesTheFocusedControl)
{
    MakeWindow("typing");
    ASSERT_TRUE(ClickChild());

    // The US keyboard has no key for "é": a spare key code gets it, after the window exists.
    const SpareKey eacute(other.display, XK_eacute);
    ASSERT_NE(eacute.Code(), 0) << "no spare key code";
    for (KeyCode key : {XKeysymToKeycode(other.display, XK_a), eacute.Code()}) {
        XTestFakeKeyEvent(other.display, key, True, CurrentTime);
        XTestFakeKeyEvent(other.display, key, False, CurrentTime);
    }
    XFlush(other.display);
    PumpUntil([&] { return child->typed.size() >= 2; });
    EXPECT_EQ(child->typed, u"a\u00e9");
}

TEST_F(X11WindowSystem, CloseRequestClosesTheWindow)
{
    MakeWindow("close");
    const Window target = other.FindByTitle("close");
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(other.display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(other.display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(other.display, target, False, NoEventMask, &event);
    XFlush(other.display);
    EXPECT_TRUE(PumpUntil([&] { return !system->IsNativeWindowVisible(window.get()); }));
}

// What a window manager reads: a dialog names its owner, every window the
// program, and the position hint of a centred window is where it appears, set
// before it was mapped.
TEST_F(X11WindowSystem, ADialogNamesItsOwnerAndEveryWindowItsProgramAndItsPlace)
{
    MakeWindow("owner");
    auto dialog = std::make_unique<MControl>(nullptr, MString("dialog"));
    dialog->SetAutoSaveState(false);
    dialog->SetAutoDetectMinimalSize(false);
    dialog->SetFlag(MControl::FlagGrowToMinimal, false);
    dialog->InitializeWindow(window.get(), MString("dialog"), true, MPoint(0, 0), MPoint(120, 80));
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("dialog") != 0; }));
    const Window owner = other.FindByTitle("owner"), shown = other.FindByTitle("dialog");

    Window transientFor = 0;
    EXPECT_TRUE(XGetTransientForHint(other.display, shown, &transientFor));
    EXPECT_EQ(transientFor, owner);
    for (Window w : {owner, shown}) {
        XClassHint hint {};
        ASSERT_TRUE(XGetClassHint(other.display, w, &hint));
        EXPECT_STREQ(hint.res_name, program_invocation_short_name);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XSizeHints hints {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(other.display, shown, &hints, &supplied));
    EXPECT_TRUE(hints.flags & USPosition);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(other.display, shown, other.Root(), 0, 0, &x, &y, &child);
    const MPoint centred = dialog->GetPosition();
    EXPECT_FALSE(centred == MPoint(0, 0)) << "the dialog is centred on the screen";
    EXPECT_EQ(MPoint(x, y), centred);
    EXPECT_EQ(MPoint(hints.x, hints.y), centred) << "the hint names the place the window appears at";
}

TEST_F(X11WindowSystem, AQuickCtrlKeyKeepsItsControl)
{
    MakeWindow("shortcut");
    ASSERT_TRUE(ClickChild());
    // Control is released before the program reads any of the four events.
    const KeyCode control = XKeysymToKeycode(other.display, XK_Control_L);
    const KeyCode c = XKeysymToKeycode(other.display, XK_c);
    for (auto [key, down] : {std::pair {control, True}, {c, True}, {c, False}, {control, False}})
        XTestFakeKeyEvent(other.display, key, down, CurrentTime);
    XSync(other.display, False);
    PumpUntil([&] { return child->keyDowns.size() >= 2; });
    using Down = std::pair<int32_t, uint8_t>;
    EXPECT_THAT(child->keyDowns,
                testing::ElementsAre(Down {pw::VK_CONTROL, MKeyModifiers::Control},
                                     Down {'C', MKeyModifiers::Control}));
}

TEST_F(X11WindowSystem, GlxScreenShotEqualsTheSoftwareRendering)
{
    // The flat style paints the window and its child with opaque axis-aligned fills.
    MakeWindow("software");
    const MBitmap software = *MWindowSystemMSWindows::GetBackBuffer(window.get());
    window.reset();
    MGetWindowsSwitches().openGL = true;
    usedOpenGL = true;
    MakeWindow("glx");
    if (!dynamic_cast<MDrawerOpenGL*>(system->GetWindowDrawer(window.get())))
        GTEST_SKIP() << "no GLX here";
    MBitmap shot;
    ASSERT_TRUE(system->GetWindowScreenShot(window.get(), shot));
    ASSERT_EQ(shot.GetSize(), software.GetSize());
    int mismatches = 0;
    int unlikeTheCorner = 0; // the child shows
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x) {
            const uint32_t pixel = software.GetPixelDirect(x, y).GetWord() & 0xFFFFFF;
            mismatches += (shot.GetPixelDirect(x, y).GetWord() & 0xFFFFFF) != pixel;
            unlikeTheCorner += pixel != (software.GetPixelDirect(0, 0).GetWord() & 0xFFFFFF);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(unlikeTheCorner, 0);
}

} // namespace
