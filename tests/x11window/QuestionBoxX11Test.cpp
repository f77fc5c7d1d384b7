// The yes/no question box on the X11 back-end (run under xvfb-run): an XTest
// click on "No" answers it, and the screen shows what the headless back-end
// presents for the same box.
#include "controls/basic/MButton.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "platform/window/Headless.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
// Its environment keeps the font engine up, which measuring the box needs.
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/value/MContent.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

// The window manager with the flat style on the started back-end.
struct Scene {
    Scene()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
    }
    ~Scene()
    {
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    MWindows windows;
};

bool Ask() { return MMessageDialogWindow::AskQuestion(MContent(MString("Delete the file?"), 0x18), nullptr, true); }

// What the headless back-end presents for the box, and where its "No" button is.
struct Rendering {
    MPoint size;
    MPoint noCentre;
    std::vector<uint32_t> pixels;
};

// A box's size follows the work area, so the headless screen is the server's.
Rendering HeadlessRendering()
{
    const pw::MonitorInfo screen = test::x11::Connection().Screen();
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    pw::headless::SetMonitors({screen});
    Rendering r;
    {
        Scene scene;
        MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
            auto* box = static_cast<MMessageDialogWindow*>(window);
            MButton* no = box->GetButton(1);
            r.noCentre = no->GetOriginInWindow() + MPoint(no->GetWidth() / 2, no->GetHeight() / 2);
            r.size = window->GetSize();
            const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(window);
            for (int32_t y = 0; y < r.size.y; ++y)
                for (int32_t x = 0; x < r.size.x; ++x)
                    r.pixels.push_back(pw::headless::GetPresentedPixel(handle, pw::Point {x, y}));
        });
        MQueueModalAnswer(MModalAnswer {MModalAnswer::Kind::Click, MString(), MString("Button1"), 0, MString()});
        EXPECT_FALSE(Ask());
        MSetModalAnswerObserver(nullptr);
        MClearModalAnswers();
    }
    pw::Shutdown();
    return r;
}

TEST(QuestionBoxX11, AClickOnNoAnswersItAndTheScreenMatchesHeadless)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const Rendering headless = HeadlessRendering();
    ASSERT_GT(headless.size.x, 0);
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the question box on X11", std::chrono::seconds(30));
    {
        Scene scene;
        std::atomic<int> mismatches {-1};
        // The box runs its modal loop on this thread; the other connection looks and clicks.
        std::thread user([&] {
            test::x11::Connection other;
            Window box = 0;
            for (int i = 0; i < 300 && !box; ++i) {
                box = other.FindByTitle("Question");
                if (!box)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!box)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the first paint
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(other.display, box, other.Root(), 0, 0, &x, &y, &child);
            XSync(other.display, False);
            XImage* image = XGetImage(other.display, other.Root(), x, y, unsigned(headless.size.x),
                                      unsigned(headless.size.y), AllPlanes, ZPixmap);
            if (image) {
                int differ = 0;
                for (int32_t py = 0; py < headless.size.y; ++py)
                    for (int32_t px = 0; px < headless.size.x; ++px)
                        differ += (XGetPixel(image, px, py) & 0xFFFFFF)
                            != (headless.pixels[size_t(py * headless.size.x + px)] & 0xFFFFFF);
                XDestroyImage(image);
                mismatches = differ;
            }
            XTestFakeMotionEvent(other.display, -1, x + headless.noCentre.x, y + headless.noCentre.y, CurrentTime);
            XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
            XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
            XSync(other.display, False);
        });
        EXPECT_FALSE(Ask());
        user.join();
        EXPECT_EQ(mismatches, 0) << "the read-back differs from the headless rendering";
    }
    pw::Shutdown();
}

// Under a window manager, which answers each move and resize only after the
// program sent its next ones: a box narrower than the quarter of the screen it
// starts with, and a wider one, are centred on their owner, which is centred
// on the screen.
TEST(QuestionBoxX11, UnderAWindowManagerEveryBoxIsCentredOnItsOwner)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    test::x11::WindowManager manager;
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("boxes under a window manager", std::chrono::seconds(60));
    {
        Scene scene;
        MControl owner(nullptr, MString("owner"));
        owner.SetAutoSaveState(false);
        owner.SetAutoDetectMinimalSize(false);
        owner.SetFlag(MControl::FlagGrowToMinimal, false);
        owner.InitializeWindow(nullptr, MString("owner"), true, MPoint(0, 0), MPoint(700, 500));
        owner.Show();
        ASSERT_TRUE(test::x11::PumpUntil([] { return test::x11::Connection().FindByTitle("owner") != 0; }));
        // The wide box names a path wider than a third of the screen: one word, which
        // no box breaks, so the box is wider than the quarter it starts with whatever
        // the screen's size and proportions (the flat style's letters advance 5 pixels).
        const int32_t quarterScreen = test::x11::Connection().Screen().monitor.Width() / 4;
        MString path;
        while (path.GetLength() * 5 < 4 * quarterScreen / 3)
            path += MString("/folder");
        const MString wide = MString("Cannot write the file ") + path + MString(".");
        struct Case {
            const char* title;
            bool wide;
            std::function<void()> show;
        };
        const Case cases[] = {
            {"Information", false,
             [&] { MMessageDialogWindow::ShowInformation(MContent(MString("Done."), 0x18), &owner); }},
            {"Question", false,
             [&] { MMessageDialogWindow::AskQuestion(MContent(MString("Leave?"), 0x18), &owner, true); }},
            {"Error", true, [&] { MMessageDialogWindow::ShowError(MContent(wide, 0x18), &owner); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            MPoint ownerCentre(-1, -1), boxCentre(-2, -2), boxSize;
            // The box runs its modal loop on this thread; the other connection measures and closes it.
            std::thread user([&] {
                test::x11::Connection other;
                Window box = 0;
                for (int i = 0; i < 300 && !box; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    box = other.FindByTitle(c.title);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300)); // every answer read
                const auto centre = [&](Window w, MPoint* size) {
                    int x = 0, y = 0;
                    Window child = 0;
                    XWindowAttributes attributes {};
                    XTranslateCoordinates(other.display, w, other.Root(), 0, 0, &x, &y, &child);
                    XGetWindowAttributes(other.display, w, &attributes);
                    if (size)
                        *size = MPoint(attributes.width, attributes.height);
                    return MPoint(x + attributes.width / 2, y + attributes.height / 2);
                };
                ownerCentre = centre(other.FindByTitle("owner"), nullptr);
                if (!box)
                    return;
                boxCentre = centre(box, &boxSize);
                test::x11::RequestClose(other.display, box);
                XSync(other.display, False);
            });
            c.show();
            user.join();
            EXPECT_NEAR(boxCentre.x, ownerCentre.x, 2) << "box " << boxSize.x << " x " << boxSize.y;
            EXPECT_NEAR(boxCentre.y, ownerCentre.y, 2) << "box " << boxSize.x << " x " << boxSize.y;
            EXPECT_EQ(boxSize.x > quarterScreen, c.wide) << "the row's box is as wide as it says";
        }
    }
    pw::Shutdown();
}

} // namespace
