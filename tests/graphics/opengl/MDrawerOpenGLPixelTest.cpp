// Real pixels from OSMesa (the headless back-end's OpenGL), only where
// rasterisation is exact.

#include "graphics/bitmap/MBitmap.h"
#include "graphics/opengl/MDrawerOpenGL.h"
#include "platform/window/WindowSystem.h"
#include "tests/graphics/opengl/OpenGLTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Opaque reference colours; every pixel a test does not paint is expected to be black.
const MColor black(0, 0, 0, 255);
const MColor green(0, 255, 0, 255);
const MColor blue(0, 0, 255, 255);

// Drawing through the real headless OpenGL instead of the fake. Each test gets a freshly
// initialised drawer on a background window.
class OSMesaPixels : public ::testing::Test {
protected:
    // Initialisation failure stops the test and reports the drawer's last error text.
    void SetUp() override
    {
        window = platform::window::CreateBackgroundWindow();
        ASSERT_TRUE(drawer.Initialize(window)) << drawer.GetLastError().ToUTF8();
        drawer.PrepareWindow();
    }
    // Releases the drawer before the shared OpenGL state and destroys the window last.
    void TearDown() override
    {
        drawer.Release();
        MDrawerOpenGLReleaseShared();
        platform::window::DestroyWindow(window);
    }
    // One frame of the size on black, painted by the function; the picture read back.
    template <typename Paint>
    MBitmap Frame(int32_t width, int32_t height, Paint paint)
    {
        // BeginPaint starts a frame of the given size, and the full-frame black fill makes the
        // background known before paint runs.
        drawer.BeginPaint(MPoint(width, height));
        // Rectangles are inclusive, so the frame's last pixel is width - 1, height - 1.
        drawer.FillRectangle(MRect(0, 0, width - 1, height - 1), black, MColorOp::Copy);
        paint();
        drawer.EndPaint();
        MBitmap shot;
        drawer.GetScreenShot(&shot);
        return shot;
    }
    // The pixels of the given colour, as a count, and every other one black.
    static int CountColor(const MBitmap& shot, MColor color)
    {
        // Counts the pixels of the given colour and fails the test at the coordinates of any pixel
        // that is neither that colour nor black.
        int count = 0;
        for (int32_t y = 0; y < shot.GetHeight(); ++y)
            for (int32_t x = 0; x < shot.GetWidth(); ++x) {
                const MColor p = shot.GetPixel(x, y);
                if (p == color)
                    ++count;
                else
                    EXPECT_EQ(p, black) << x << "," << y;
            }
        return count;
    }

    MDrawerOpenGL drawer;
    platform::window::WindowHandle window = nullptr;
};

// A one-pixel rectangle must colour exactly its own pixel and nothing next to it.
TEST_F(OSMesaPixels, OnePixelRectangleCoversItsPixel)
{
    const MBitmap shot = Frame(6, 5, [&] { drawer.FillRectangle(MRect(2, 3, 2, 3), red, MColorOp::Copy); });
    ASSERT_EQ(shot.GetSize(), MPoint(6, 5));
    EXPECT_EQ(CountColor(shot, red), 1);
    EXPECT_EQ(shot.GetPixel(2, 3), red);
}

// With an empty clip, neither a rectangle nor a circle may leave a single pixel.
TEST_F(OSMesaPixels, EmptyClipDrawsNothing)
{
    const MBitmap shot = Frame(6, 5, [&] {
        drawer.SetClipRect(MRect(0, 0, -1, -1));
        drawer.FillRectangle(MRect(0, 0, 5, 4), red, MColorOp::Copy);
        drawer.FillCircle(MPoint(3, 3), 2, red, MColorOp::Copy);
    });
    EXPECT_EQ(CountColor(shot, red), 0);
}

// Source point (8,8) of a 10x10 bitmap leaves only 2x2 source pixels. The large destination
// therefore gets exactly 4 blue pixels at (2,3)-(3,4), with (3,4) coming from source (9,9).
TEST_F(OSMesaPixels, BlitDrawsOnlyWhatTheSourceHas)
{
    MBitmap bitmap(10, 10);
    bitmap.Fill(blue);
    const MBitmap shot = Frame(24, 24, [&] {
        drawer.BitBlt(MRect(2, 3, 21, 22), &bitmap, MPoint(8, 8), 255, MColorOp::Alphablend);
    });
    // The count of 4 also fails on any non-black pixel outside the blitted area.
    EXPECT_EQ(CountColor(shot, blue), 4);
    EXPECT_EQ(shot.GetPixel(3, 4), blue);
}

// The 2x1 red-green pattern restarts at the destination's left edge, x = 3. Odd offsets from it
// are green, and pixels just outside the row's span stay black.
TEST_F(OSMesaPixels, PatternTilesFromTheDestinationCorner)
{
    MBitmap pattern(2, 1);
    *pattern.GetPixelAddress(0, 0) = red;
    *pattern.GetPixelAddress(1, 0) = green;
    const MBitmap shot = Frame(10, 2, [&] {
        drawer.PatBlt(MRect(3, 1, 8, 1), &pattern, pattern.GetRect(), 255, MColorOp::Alphablend);
    });
    // The expected colour alternates with the offset from x = 3, not with x itself.
    for (int32_t x = 3; x <= 8; ++x) {
        const MColor expected = (x - 3) % 2 == 0 ? red : green;
        const MColor p = shot.GetPixel(x, 1);
        // The red and green channels are allowed a deviation of 2; blue must be exactly 0.
        EXPECT_NEAR(p.r, expected.r, 2) << x;
        EXPECT_NEAR(p.g, expected.g, 2) << x;
        EXPECT_EQ(p.b, 0) << x;
    }
    EXPECT_EQ(shot.GetPixel(2, 1), black);
    EXPECT_EQ(shot.GetPixel(9, 1), black);
    EXPECT_EQ(shot.GetPixel(4, 0), black);
}

// Half-transparent colour over black: 200 × 128 / 255 ≈ 100 in red. Overlay and None must produce
// the very same pixel as Alphablend.
TEST_F(OSMesaPixels, OverlayAndNoneBlendLikeAlphablend)
{
    // Alpha 128 is about half coverage.
    const MColor half(200, 100, 50, 128);
    MBitmap shots[3];
    const MColorOp ops[3] = {MColorOp::Alphablend, MColorOp::Overlay, MColorOp::None};
    for (int i = 0; i < 3; ++i)
        shots[i].CopyFrom(Frame(4, 4, [&] { drawer.FillRectangle(MRect(1, 1, 2, 2), half, ops[i]); }));
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(shots[i].GetPixel(1, 1), shots[0].GetPixel(1, 1)) << i;
    // The expected red value comes from the 200 × 128 / 255 blend.
    EXPECT_NEAR(shots[0].GetPixel(1, 1).r, 100, 1);
    EXPECT_EQ(shots[0].GetPixel(0, 0), black);
}

// Copy writes a colour with alpha 10, yet the screenshot must read back fully opaque red and
// green. Row 0 must be red, so the picture is not upside down.
TEST_F(OSMesaPixels, ScreenShotIsUprightAndOpaque)
{
    const MBitmap shot = Frame(3, 2, [&] {
        // Row 0 in drawer coordinates is the top row of the screenshot.
        drawer.FillRectangle(MRect(0, 0, 2, 0), MColor(255, 0, 0, 10), MColorOp::Copy);
        drawer.FillRectangle(MRect(0, 1, 2, 1), MColor(0, 255, 0, 10), MColorOp::Copy);
    });
    ASSERT_EQ(shot.GetSize(), MPoint(3, 2));
    for (int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(shot.GetPixel(x, 0), red) << x;
        EXPECT_EQ(shot.GetPixel(x, 1), green) << x;
    }
}

// With a framebuffer object, the first frame's red corner must survive a second frame clipped to
// (4,4)-(5,4). Only that strip turns blue, and untouched pixels such as (3,3) keep the first
// frame's black.
TEST_F(OSMesaPixels, FramebufferKeepsThePreviousFrame)
{
    ASSERT_NE(drawer.GetFramebuffer(), 0u) << "llvmpipe offers framebuffer objects";
    Frame(6, 5, [&] { drawer.FillRectangle(MRect(0, 0, 1, 1), red, MColorOp::Copy); });
    // A partial repaint: only the clip is drawn, the rest survives.
    drawer.BeginPaint(MPoint(6, 5));
    // A second frame on a framebuffer object is not drawn into the back buffer.
    EXPECT_FALSE(drawer.DrawsIntoBackBuffer());
    // The clip confines the full-frame blue fill to the two pixels (4,4) and (5,4).
    drawer.SetClipRect(MRect(4, 4, 5, 4));
    drawer.FillRectangle(MRect(0, 0, 5, 4), blue, MColorOp::Copy);
    drawer.EndPaint();
    MBitmap shot;
    drawer.GetScreenShot(&shot);
    EXPECT_EQ(shot.GetPixel(0, 0), red);
    EXPECT_EQ(shot.GetPixel(4, 4), blue);
    // (3,3) lies outside the clip, so it keeps the black of the first frame's background.
    EXPECT_EQ(shot.GetPixel(3, 3), black);
}

} // namespace
