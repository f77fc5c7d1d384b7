// The style wizard as a real window on the X11 back-end (run under
// xvfb-run): XTest clicks on Next walk it to Finish, which writes the shared
// style settings file; its first page on the screen equals what the headless
// back-end presents.
#include "controls/basic/MButton.h"
#include "controls/dialogs/MStyleWizard.h"
#include "foundation/app/MModule.h"
#include "graphics/font/MFontEngine.h"
#include "foundation/events/MEvent.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/Headless.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"
#include "ui/style/MStyle.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/X11TestSupport.h"
#include "tests/x11window/BuiltInStyleOnX11.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

// The built-in style with an empty styles folder, so that nothing but the
// built-in style can be chosen.
struct WizardScene {
    explicit WizardScene(const test::TempDir& styles)
    {
        scene.windows.GetStyle()->SetStylesDirectory(MString::FromUTF8(styles.Path().string()));
    }
    test::x11::BuiltInStyleOnX11 scene;
};

struct Rendering {
    MRect rect;
    std::vector<uint32_t> pixels;
};

// What the headless back-end presents for the wizard's first page, BGRA per pixel, row by row.
Rendering HeadlessFirstPage(const test::TempDir& styles)
{
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    Rendering shown;
    {
        WizardScene scene(styles);
        MStyleWizard wizard(MString("StyleWizard"));
        wizard.Show();
        while (scene.scene.windows.GetWindowSystem()->ProcessPendingMessages(0) > 0) {}
        const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(&wizard);
        const pw::Rect r = pw::GetWindowRect(handle);
        shown.rect = MRect(r.left, r.top, r.right - 1, r.bottom - 1);
        for (int32_t y = 0; y < r.Height(); ++y)
            for (int32_t x = 0; x < r.Width(); ++x)
                shown.pixels.push_back(pw::headless::GetPresentedPixel(handle, pw::Point {x, y}));
    }
    pw::Shutdown();
    return shown;
}

void ClickAt(Display* display, MPoint point)
{
    XTestFakeMotionEvent(display, -1, point.x, point.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

MPoint CentreOnScreen(MControl* control)
{
    return control->ControlToScreen(MPoint(control->GetWidth() / 2, control->GetHeight() / 2));
}

// Drives the modal wizard from a timer of its own: delivers the posted
// clicks and clicks Next once each page has been shown for a while.
struct Walker {
    static Display* display;
    static int32_t clickedOn;
    static int32_t shownTicks;

    static void Tick(pw::WindowHandle, uint32_t, uintptr_t, uint32_t)
    {
        MEventProcessor::GetGlobal()->ProcessEvents();
        MStyleWizard* wizard = nullptr;
        for (MControl* window : MWindows::Get()->GetWindows())
            if (auto* found = dynamic_cast<MStyleWizard*>(window))
                wizard = found;
        if (!wizard || !wizard->GetFlag(MControl::FlagModal) || wizard->GetCurrentPage() == clickedOn)
            return;
        if (++shownTicks < 10)
            return;
        shownTicks = 0;
        clickedOn = wizard->GetCurrentPage();
        ClickAt(display, CentreOnScreen(wizard->GetNextButton()));
    }
};
Display* Walker::display = nullptr;
int32_t Walker::clickedOn = -1;
int32_t Walker::shownTicks = 0;

TEST(StyleWizardX11, ClicksOnNextWalkToFinishWhichWritesTheSettingsAndTheFirstPageMatchesHeadless)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    test::TempDir styles;
    const Rendering headless = HeadlessFirstPage(styles);
    if (!pw::Initialize(pw::BackendKind::X11))
        GTEST_SKIP() << "no X display";
    test::Watchdog watchdog("the style wizard on X11", std::chrono::seconds(60));
    static test::x11::Connection& other = *new test::x11::Connection;
    ASSERT_TRUE(other.display);
    {
        WizardScene scene(styles);
        {
            MStyleWizard wizard(MString("StyleWizard"));
            wizard.Show();
            ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("User interface configuration wizard") != 0; }));
            PumpUntil([] { return false; }, 100);
            const MPoint at = wizard.GetPosition();
            ASSERT_EQ(wizard.GetSize(), MPoint(headless.rect.GetWidth(), headless.rect.GetHeight()));
            EXPECT_EQ(other.CountMismatches(at.x, at.y, wizard.GetWidth(), wizard.GetHeight(), headless.pixels), 0)
                << "the read-back differs from the headless rendering";
        }

        const std::filesystem::path shared(MWindows::GetStyleSettingsFileName(false).ToUTF8());
        std::filesystem::remove(shared);
        Walker::display = other.display;
        const pw::WindowHandle ticker = pw::CreateBackgroundWindow();
        pw::SetTimer(ticker, 1, 10, &Walker::Tick);
        EXPECT_TRUE(scene.scene.windows.RunStyleWizard());
        pw::DestroyWindow(ticker);
        EXPECT_EQ(Walker::clickedOn, 4) << "Finish was clicked on the last page";
        ASSERT_TRUE(std::filesystem::exists(shared));
        MXMLItem saved;
        saved.LoadFromFile(MString::FromUTF8(shared.string()));
        EXPECT_EQ(saved.GetAttribute(MString("EditorMode"), MString()).ToUTF8(), "Buttons");
        std::filesystem::remove(shared);
    }
    pw::Shutdown();
}

} // namespace
