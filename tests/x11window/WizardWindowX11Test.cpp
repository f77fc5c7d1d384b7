// A three-page wizard on the X11 back-end (run under xvfb-run): XTest clicks
// on Next walk it to the last page and Finish ends its modal run with ok; its
// middle page on the screen equals what the headless back-end presents.
#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MWizardWindow.h"
#include "foundation/events/MEvent.h"
#include "platform/window/Headless.h"
#include "tests/support/Watchdog.h"
#include "tests/support/ui/FlatStyle.h"
// Its environment keeps the font engine up, which measuring the titles needs.
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <cstdlib>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

constexpr int32_t Left = 220, Top = 160, Width = 360, Height = 240;

// The buttons' clicks are posted; the application's module timer delivers
// them, here a timer of the wizard's own.
void DeliverPosted(pw::WindowHandle, uint32_t, uintptr_t, uint32_t)
{
    MEventProcessor::GetGlobal()->ProcessEvents();
}

// The window manager with the flat style on the started back-end, and a
// wizard of three pages, each showing its own line of text.
struct Wizard {
    Wizard()
    {
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows.CreateWindowSystem();
        windows.SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(&windows);
        window = std::make_unique<MWizardWindow>(MString("wizard"), MString("wizard"));
        for (const char* title : {"First", "Second", "Third"})
            window->AddPageTitle(MContent(MString(title), 0x18));
        window->CreateControls();
        for (int32_t i = 0; i < window->GetPageCount(); ++i) {
            MContainer* page = window->GetPage(i);
            page->SetLayout(new MStatic(page, MString("text"),
                                        MContent(MString("Page ") + MString::FromInt64(i), 0x19), true));
        }
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("wizard"), true, MPoint(Left, Top), MPoint(Width, Height));
        ticker = pw::CreateBackgroundWindow();
        pw::SetTimer(ticker, 1, 10, &DeliverPosted);
    }
    ~Wizard()
    {
        pw::DestroyWindow(ticker);
        window.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    // The Next button's centre on the screen.
    MPoint NextOnScreen() const
    {
        MButton* next = window->GetNextButton();
        return MPoint(Left, Top) + next->GetOriginInWindow()
            + MPoint(next->GetWidth() / 2, next->GetHeight() / 2);
    }

    MWindows windows;
    std::unique_ptr<MWizardWindow> window;
    pw::WindowHandle ticker = nullptr;
};

// What the headless back-end presents for the wizard once Next has taken it
// from the first to the middle page, BGRA per pixel, row by row.
std::vector<uint32_t> HeadlessMiddlePage()
{
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    std::vector<uint32_t> pixels;
    {
        Wizard wizard;
        wizard.window->Show();
        while (wizard.windows.GetWindowSystem()->ProcessPendingMessages(0) > 0) {}
        wizard.window->OnNext(nullptr);
        while (wizard.windows.GetWindowSystem()->ProcessPendingMessages(0) > 0) {}
        EXPECT_EQ(wizard.window->GetCurrentPage(), 1);
        const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(wizard.window.get());
        for (int32_t y = 0; y < Height; ++y)
            for (int32_t x = 0; x < Width; ++x)
                pixels.push_back(pw::headless::GetPresentedPixel(handle, pw::Point {x, y}));
    }
    pw::Shutdown();
    return pixels;
}

void ClickAt(Display* display, MPoint point)
{
    XTestFakeMotionEvent(display, -1, point.x, point.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

TEST(WizardWindowX11, ClicksOnNextAndFinishEndWithOkAndTheMiddlePageMatchesHeadless)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const std::vector<uint32_t> headless = HeadlessMiddlePage();
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the wizard window on X11", std::chrono::seconds(30));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        Wizard wizard;
        wizard.window->Show();
        ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("wizard") != 0; }));
        PumpUntil([] { return false; }, 100);

        ClickAt(other.display, wizard.NextOnScreen());
        ASSERT_TRUE(PumpUntil([&] { return wizard.window->GetCurrentPage() == 1; }));
        // The pointer leaves, so that no control shows it hovering.
        XTestFakeMotionEvent(other.display, -1, 5, 5, CurrentTime);
        XSync(other.display, False);
        PumpUntil([] { return false; }, 100);
        EXPECT_EQ(other.CountMismatches(Left, Top, Width, Height, headless), 0)
            << "the read-back differs from the headless rendering";

        ClickAt(other.display, wizard.NextOnScreen());
        ASSERT_TRUE(PumpUntil([&] { return wizard.window->GetCurrentPage() == 2; }));
        PumpUntil([] { return false; }, 100);
        // Finish, taken by the modal run.
        ClickAt(other.display, wizard.NextOnScreen());
        EXPECT_EQ(wizard.window->ShowModal(nullptr), int32_t(MModalValue::Ok));
    }
    pw::Shutdown();
}

} // namespace
