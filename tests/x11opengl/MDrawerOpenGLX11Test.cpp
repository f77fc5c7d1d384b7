// The OpenGL drawer on GLX windows of a real X server (run under xvfb-run).

#include "graphics/bitmap/MBitmap.h"
#include "graphics/opengl/MDrawerOpenGL.h"
#include "graphics/opengl/MOpenGLTexture.h"
#include "platform/Clock.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

namespace pw = platform::window;

namespace {

const MColor black(0, 0, 0, 255);
const MColor red(255, 0, 0, 255);
const MColor blue(0, 0, 255, 255);

class GLXWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without an X11 backend the test is skipped rather than failed, so it only runs where an
        // X server is reachable, such as under xvfb-run.
        if (!pw::Initialize(pw::BackendKind::X11))
            GTEST_SKIP() << "no X display";
        pw::RegisterWindowClass("OpenGLTest", 0, &pw::DefWindowProc);
    }
    void TearDown() override
    {
        // Both drawers are released before the shared OpenGL state, because the second drawer
        // draws a texture that was uploaded through the first.
        first.Release();
        second.Release();
        MDrawerOpenGLReleaseShared();
        // The display stays open: closing it unloads the driver, whose
        // own per-display records would then be reported as leaks.
    }
    // Each window is a 40x30 popup at y 10. The windows at x 10 and x 100 span 10..49 and
    // 100..139, so they never overlap.
    pw::WindowHandle MakeWindow(int32_t x)
    {
        pw::WindowHandle window = pw::CreateWindow("OpenGLTest", "OpenGL", 0, pw::WS_POPUP, x, 10, 40, 30);
        pw::ShowWindow(window, pw::SW_SHOW);
        // Lets the server map it.
        const uint64_t deadline = platform::MonotonicMilliseconds() + 200;
        pw::Message message;
        // Messages are pumped for the whole 200 ms rather than until the queue is empty, giving
        // the map a chance to arrive.
        while (platform::MonotonicMilliseconds() < deadline)
            while (pw::PeekMessage(message, nullptr, 0, 0, 1))
                pw::DispatchMessage(message);
        return window;
    }

    MDrawerOpenGL first;
    MDrawerOpenGL second;
};

TEST_F(GLXWindows, SharedTexturesFramebufferAndScreenShots)
{
    const pw::WindowHandle one = MakeWindow(10);
    const pw::WindowHandle two = MakeWindow(100);
    ASSERT_TRUE(first.Initialize(one)) << first.GetLastError().ToUTF8();
    first.PrepareWindow();
    // A zero framebuffer id would mean the drawer has no framebuffer object to draw into.
    EXPECT_NE(first.GetFramebuffer(), 0u) << "the driver offers framebuffer objects";

    MBitmap bitmap(4, 4);
    bitmap.Fill(blue);
    first.BeginPaint(MPoint(40, 30));
    // Rectangle corners are inclusive: (0,0)-(39,29) covers all 40x30 pixels. The 4x4 bitmap at
    // (1,1)-(4,4) covers pixels 1..4, so (1,1) is blue and (5,5) is black.
    first.FillRectangle(MRect(0, 0, 39, 29), black, MColorOp::Copy);
    first.BitBlt(MRect(1, 1, 4, 4), &bitmap, MPoint(0, 0), 255, MColorOp::Alphablend);
    first.EndPaint();
    MBitmap shot;
    first.GetScreenShot(&shot);
    ASSERT_EQ(shot.GetSize(), MPoint(40, 30));
    EXPECT_EQ(shot.GetPixel(1, 1), blue);
    EXPECT_EQ(shot.GetPixel(5, 5), black);
    // Blitting the bitmap left an OpenGL texture descriptor on it, and the second window reuses
    // that descriptor.
    auto* texture = static_cast<MOpenGLTexture*>(bitmap.GetTextureDescriptor());
    ASSERT_NE(texture, nullptr);

    // The second window draws the texture uploaded through the first one.
    ASSERT_TRUE(second.Initialize(two)) << second.GetLastError().ToUTF8();
    second.PrepareWindow();
    second.BeginPaint(MPoint(40, 30));
    second.FillRectangle(MRect(0, 0, 39, 29), black, MColorOp::Copy);
    second.BitBlt(MRect(5, 5, 8, 8), &bitmap, MPoint(0, 0), 255, MColorOp::Alphablend);
    second.EndPaint();
    EXPECT_EQ(bitmap.GetTextureDescriptor(), texture);
    MOpenGLTexture* again = nullptr;
    // CreateDescriptor reports false here because the bitmap already has a descriptor.
    EXPECT_FALSE(MOpenGLTexture::CreateDescriptor(&bitmap, again)) << "no second upload";
    second.GetScreenShot(&shot);
    EXPECT_EQ(shot.GetPixel(5, 5), blue);
    EXPECT_EQ(shot.GetPixel(1, 1), black);

    // A partial repaint of the first window keeps the rest of its picture.
    first.BeginPaint(MPoint(40, 30));
    EXPECT_FALSE(first.DrawsIntoBackBuffer());
    // The clip (30,20)-(39,29) limits the red fill to that corner. (35,25) turns red, while (1,1)
    // stays blue and (20,10) stays black.
    first.SetClipRect(MRect(30, 20, 39, 29));
    first.FillRectangle(MRect(0, 0, 39, 29), red, MColorOp::Copy);
    first.EndPaint();
    first.GetScreenShot(&shot);
    EXPECT_EQ(shot.GetPixel(1, 1), blue);
    EXPECT_EQ(shot.GetPixel(35, 25), red);
    EXPECT_EQ(shot.GetPixel(20, 10), black);
}

} // namespace
