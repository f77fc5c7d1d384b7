// A window painted by a fixture textured style on the X11 back-end (run under
// xvfb-run): what a second connection reads back equals the presented pixels.
#include "controls/basic/MCheckBox.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/streams/MStdFileStream.h"
#include "graphics/font/MFontEngine.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/control/MControl.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

// Before the X headers, whose macros clash with the test framework's names.
#include <gtest/gtest.h>

#include "tests/support/X11TestSupport.h"

namespace pw = platform::window;

namespace {

using test::x11::PumpUntil;

const char* const elements = R"(<window><image color="305070" gradient="20" borderx="4" bordery="4"/>
  <smallcaption captionheight="10"/><largecaption captionheight="20"/>
  <normalcaption captionheight="16"><normal><image id="nine" hcorner="3" vcorner="3" hfill="Pattern"/></normal>
  </normalcaption></window>
  <checkbox><image borderx="2"/><on><normal><image id="mark"/></normal></on></checkbox>
  <hscrollbar arrowsize="10"><image><normal><image id="nine" hcorner="3" vcorner="3"/></normal></image>
  <locator color="C08020" gradient="30" cornersize="2"/></hscrollbar>)";

// Each test gets a fresh window manager on the X11 back-end whose style is a textured style loaded
// from a complete style file with these elements; SetUp skips the test when X11 cannot start, and
// TearDown undoes every global it set.
class TexturedStyleX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        // The second connection is made once and never freed, so it lives past each test's
        // pw::Shutdown and reads the screen independently of the program's own connection.
        ASSERT_TRUE(other.display);
        MInitFontEngine();
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        windows = std::make_unique<MWindows>();
        windows->CreateWindowSystem();
        MWindows::SetGlobal(windows.get());
        auto style = std::make_unique<MTexturedStyle>();
        // The file is the complete fixture style extended with the elements above; its resources
        // load before ParseStyle runs against this window manager.
        MStdFileStream file(MString::FromUTF8(test::CompleteStyleFile(elements).string()), MStdFileStream::ModeRead);
        style->LoadResources(file);
        style->ParseStyle(windows.get());
        // The style is parsed while the fixture still holds it, then ownership moves to the window
        // manager.
        windows->SetStyle(std::move(style));
    }
    void TearDown() override
    {
        // The control goes first, while the window manager it was created under still exists, and
        // only then is the global cleared.
        window.reset();
        windows.reset();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
        pw::Shutdown();
    }

    static inline test::x11::Connection& other = *new test::x11::Connection;
    std::unique_ptr<MWindows> windows;
    std::unique_ptr<MControl> window;
};

TEST_F(TexturedStyleX11, CaptionCheckBoxAndScrollBarReadBackAsPresented)
{
    window = std::make_unique<MControl>(nullptr, MString("textured"));
    window->SetAutoSaveState(false);
    // Keeps the window at (200, 150), the screen rectangle the read-back below copies.
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->SetControlType(int32_t(MControlType::Window));
    window->SetCaptionType(2);
    window->InitializeWindow(nullptr, MString("textured"), true, MPoint(200, 150), MPoint(160, 100));
    auto* box = new MCheckBox(window.get(), MString("box"), MValueLink(uint8_t(1)), MContent());
    auto* bar = new MScrollBar(window.get(), MString("bar"), MScrollBar::Horizontal);
    // Overlay children that neither grow to a minimal size nor detect one keep exactly the
    // positions and sizes set below.
    for (MControl* child : {static_cast<MControl*>(box), static_cast<MControl*>(bar)}) {
        child->SetOverlayControl(true);
        child->SetFlag(MControl::FlagGrowToMinimal, false);
        child->SetAutoDetectMinimalSize(false);
    }
    box->SetPosition(MPoint(10, 30));
    box->SetSize(MPoint(60, 20));
    bar->SetPosition(MPoint(10, 70));
    bar->SetSize(MPoint(140, 12));
    bar->SetRange(0, 100, 30, 20);
    window->Show();
    ASSERT_TRUE(PumpUntil([&] { return other.FindByTitle("textured") != 0; }));
    // An always-false predicate makes PumpUntil pump for its whole limit, giving the window time
    // to paint.
    PumpUntil([] { return false; }, 100);

    // The back buffer holds the pixels the window presents, so it is the reference for both checks
    // below.
    const MBitmap* buffer = MWindowSystemMSWindows::GetBackBuffer(window.get());
    ASSERT_EQ(buffer->GetSize(), MPoint(160, 100));
    // The caption texture's top-left patch is blended unscaled over the body.
    const MColor corner = buffer->GetPixelDirect(1, 1);
    EXPECT_NEAR(corner.r, test::NinePatch(0).r, 3);
    EXPECT_NEAR(corner.g, test::NinePatch(0).g, 3);
    XSync(other.display, False);
    // Reads the 160 x 100 area of the root window at the window's position, the same size the back
    // buffer was checked to have.
    XImage* image = XGetImage(other.display, other.Root(), 200, 150, 160, 100, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int mismatches = 0;
    // Only the low 24 bits, the colour channels, are compared; each differing pixel adds one.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 160; ++x)
            mismatches
                += (XGetPixel(image, x, y) & 0xFFFFFF) != (buffer->GetPixelDirect(x, y).GetWord() & 0xFFFFFF);
    XDestroyImage(image);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
