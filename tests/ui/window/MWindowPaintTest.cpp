/*
 * Tests of painting in MWindowSystemMSWindows on the headless back-end. It checks the software
 * back buffer against the pixels the back-end presents, the fallback to software with a warning
 * box when an OpenGL context fails, the resources warning for a window that cannot be made, the
 * whole-window flag following the OpenGL drawer, and real OpenGL against software pixels.
 * MWindowOpenGLTest installs a fake GL backend and turns the OpenGL switch on; its destructor
 * destroys the windows before releasing the shared drawer state and removing the backend.
 */
#include "ui/window/MWindowSystemMSWindows.h"

#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/opengl/MDrawerOpenGL.h"
#include "platform/MessageBox.h"
#include "tests/graphics/opengl/FakeGL.h"
#include "tests/ui/window/NativeWindowTestSupport.h"
#include "ui/window/MRenderer.h"
#include "ui/window/MWindowsModule.h"

#include <gmock/gmock.h>

namespace {

using namespace test;

class MWindowPaintTest : public NativeWindowTest {
protected:
    // Every presented pixel of the window against its back buffer.
    static int CountMismatches(MControl* window)
    {
        // Compares the 32-bit word of each presented pixel with the back buffer; the window must
        // already have a back buffer.
        const MBitmap* buffer = MWindowSystemMSWindows::GetBackBuffer(window);
        int mismatches = 0;
        for (int32_t y = 0; y < buffer->GetHeight(); ++y)
            for (int32_t x = 0; x < buffer->GetWidth(); ++x)
                mismatches += pw::headless::GetPresentedPixel(Handle(window), {x, y})
                    != buffer->GetPixelDirect(x, y).GetWord();
        return mismatches;
    }
};

TEST_F(MWindowPaintTest, ShownChangedTickedAndPaintedWindowPresentsItsBackBuffer)
{
    auto window = MakeWindow("w", MPoint(120, 80), MPoint(40, 30));
    EventLogControl* a = AddChild(window.get(), "a", MPoint(10, 10), MPoint(30, 20), nullptr);
    AddChild(window.get(), "b", MPoint(60, 30), MPoint(40, 40), nullptr);
    window->Show();
    Pump();
    const MBitmap* buffer = MWindowSystemMSWindows::GetBackBuffer(window.get());
    ASSERT_EQ(buffer->GetSize(), MPoint(120, 80));
    EXPECT_EQ(CountMismatches(window.get()), 0);

    // Moves a child and asks for a repaint; the module's timer tick and the pump then bring the
    // change to the screen.
    a->SetPosition(MPoint(20, 40));
    window->Invalidate();
    MWindowsModule module;
    module.OnTimer();
    Pump();
    EXPECT_EQ(CountMismatches(window.get()), 0);
    // A pixel near the child's new position must match the presented pixel too.
    EXPECT_EQ(pw::headless::GetPresentedPixel(Handle(window.get()), {25, 45}),
              buffer->GetPixelDirect(25, 45).GetWord());

    MBitmap shot;
    EXPECT_TRUE(system->GetWindowScreenShot(window.get(), shot));
    ASSERT_EQ(shot.GetSize(), MPoint(120, 80));
    int notOpaque = 0;
    // Every pixel of the screenshot must be fully opaque, with alpha 255.
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            notOpaque += shot.GetPixelDirect(x, y).a != 255;
    EXPECT_EQ(notOpaque, 0);
}

class MWindowOpenGLTest : public MWindowPaintTest {
protected:
    MWindowOpenGLTest()
    {
        // Fresh fake GL counters, so contexts and swaps from an earlier test cannot leak into this
        // one.
        fakegl::Get() = fakegl::State();
        platform::opengl::SetGLBackend(&backend);
        MGetWindowsSwitches().openGL = true;
        // Drains boxes recorded earlier, so each test sees only its own.
        platform::TakeRecordedMessageBoxes();
    }
    ~MWindowOpenGLTest() override
    {
        // The windows go first, before the shared OpenGL state they still use is released.
        windows.reset();
        MDrawerOpenGLReleaseShared();
        platform::opengl::SetGLBackend(nullptr);
    }
    fakegl::Backend backend;
};

std::vector<std::string> boxTitles;

// Notes the title of each box and shows none, so that the message is recorded.
bool NoteTitle(const std::string&, const std::string& title)
{
    boxTitles.push_back(title);
    return false;
}

// The program goes on in software after the GPU box: it is titled a warning,
// not an error as a box without caption would be.
TEST_F(MWindowOpenGLTest, FailingContextShowsTheGpuBoxAndPaintsInSoftware)
{
    // Makes context creation fail in the fake backend.
    backend.failStep = "context";
    boxTitles.clear();
    platform::SetMessageBoxWindow(&NoteTitle);
    // Captures what window creation writes to stderr, so the warning text can be checked.
    testing::internal::CaptureStderr();
    auto window = MakeWindow("w", MPoint(60, 40), MPoint());
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::SetMessageBoxWindow(nullptr);
    // The failure turns the switch off for the whole program.
    EXPECT_FALSE(MGetWindowsSwitches().openGL);
    EXPECT_EQ(boxTitles, std::vector<std::string> {"Warning"});
    EXPECT_THAT(errors, testing::StartsWith("Warning: Sorry, your system is out of GPU resources."));
    const std::vector<std::string> boxes = platform::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0], testing::StartsWith("Sorry, your system is out of GPU resources."));
    EXPECT_THAT(boxes[0], testing::HasSubstr("\n\nInformation: "));
    // The window has fallen back to the bitmap renderer and drawer.
    EXPECT_NE(dynamic_cast<MRenderer_MBitmap*>(window->GetRenderer()), nullptr);
    EXPECT_NE(dynamic_cast<MDrawerToMBitmap*>(system->GetWindowDrawer(window.get())), nullptr);
    window->Show();
    Pump();
    EXPECT_EQ(CountMismatches(window.get()), 0);

    // The switch stays off: the next window does not try again.
    backend.failStep.clear();
    auto next = MakeWindow("next", MPoint(60, 40), MPoint());
    // With the switch off, the next window makes no context and raises no box.
    EXPECT_EQ(backend.contexts, 0);
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty());
}

// A window the system cannot make: the box says so and the program goes on
// without it, so the box is titled a warning, as the GPU notice is.
TEST_F(MWindowPaintTest, AWindowTheSystemCannotMakeShowsTheResourcesWarning)
{
    boxTitles.clear();
    platform::TakeRecordedMessageBoxes();
    platform::SetMessageBoxWindow(&NoteTitle);
    testing::internal::CaptureStderr();
    MControl window(nullptr, "w");
    // The MPoint(-1, -1) size is refused, so no native window is made.
    system->CreateNativeWindow(&window, MString("w"), true, MPoint(), MPoint(-1, -1), false); // refused
    const std::string errors = testing::internal::GetCapturedStderr();
    platform::SetMessageBoxWindow(nullptr);
    EXPECT_EQ(Handle(&window), nullptr);
    EXPECT_EQ(boxTitles, std::vector<std::string> {"Warning"});
    EXPECT_THAT(errors, testing::StartsWith("Warning: Sorry, your system is out of resources."));
    EXPECT_EQ(
        platform::TakeRecordedMessageBoxes(),
        std::vector<std::string> {"Sorry, your system is out of resources.\n\nInformation: Could not create "
                                  "a window."});
}

TEST_F(MWindowOpenGLTest, WholeWindowFlagFollowsTheDrawer)
{
    for (bool framebuffers : {true, false}) {
        SCOPED_TRACE(framebuffers);
        // With the framebuffer extension, the drawer does not draw into the back buffer; without
        // it, it does.
        backend.framebufferExtension = framebuffers;
        auto window = MakeWindow("w", MPoint(60, 40), MPoint());
        ASSERT_TRUE(MGetWindowsSwitches().openGL);
        auto* drawer = dynamic_cast<MDrawerOpenGL*>(system->GetWindowDrawer(window.get()));
        ASSERT_NE(drawer, nullptr);
        EXPECT_NE(dynamic_cast<MRenderer_ToWindow*>(window->GetRenderer()), nullptr);
        EXPECT_EQ(window->GetFlag(MControl::FlagWholeWindowPaint), drawer->DrawsIntoBackBuffer());
        EXPECT_EQ(drawer->DrawsIntoBackBuffer(), !framebuffers);
        window->Show();
        Pump();
        EXPECT_GE(backend.swaps, 1);
        // Checked again after painting, to show that showing and presenting leave the flag in step
        // with the drawer.
        EXPECT_EQ(window->GetFlag(MControl::FlagWholeWindowPaint), drawer->DrawsIntoBackBuffer());
    }
}

// The real OpenGL of the headless back-end (OSMesa) against software painting.
TEST_F(MWindowPaintTest, OpenGLWindowPaintsTheSamePixelsAsSoftware)
{
    // Drains earlier boxes, so a skip message lists only the boxes of this test.
    platform::TakeRecordedMessageBoxes();
    // The flat style paints the window and its children with opaque axis-aligned fills.
    const auto paint = [&](const char* id) {
        auto window = MakeWindow(id, MPoint(150, 90), MPoint(20, 20));
        AddChild(window.get(), "a", MPoint(10, 10), MPoint(40, 25), nullptr);
        AddChild(window.get(), "b", MPoint(70, 30), MPoint(60, 50), nullptr);
        window->Show();
        Pump();
        MBitmap shot;
        EXPECT_TRUE(system->GetWindowScreenShot(window.get(), shot));
        return std::pair(shot,
                         dynamic_cast<MDrawerOpenGL*>(system->GetWindowDrawer(window.get())) != nullptr);
    };
    // The switch is off for this fixture, so the first window paints in software.
    const auto [software, softwareOnOpenGL] = paint("software");
    ASSERT_FALSE(softwareOnOpenGL);
    MGetWindowsSwitches().openGL = true;
    const auto [openGL, onOpenGL] = paint("opengl");
    windows.reset(); // the OpenGL windows go before the shared context
    MDrawerOpenGLReleaseShared();
    // If the OpenGL window fell back to software, there is nothing to compare.
    if (!onOpenGL)
        GTEST_SKIP() << "no OpenGL here: " << testing::PrintToString(platform::TakeRecordedMessageBoxes());

    ASSERT_EQ(openGL.GetSize(), software.GetSize());
    int mismatches = 0;
    int unlikeTheCorner = 0; // the children show
    for (int32_t y = 0; y < software.GetHeight(); ++y)
        for (int32_t x = 0; x < software.GetWidth(); ++x) {
            const uint32_t pixel = software.GetPixelDirect(x, y).GetWord();
            mismatches += openGL.GetPixelDirect(x, y).GetWord() != pixel;
            // Counts pixels unlike the corner, so a blank shot from both paths cannot pass.
            unlikeTheCorner += pixel != software.GetPixelDirect(0, 0).GetWord();
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(unlikeTheCorner, 0);
}

} // namespace
