/*
 * Tests MDrawerOpenGL against the fake OpenGL through the FakeGLTest fixture, which provides
 * drawer, window, backend and the call-log helpers. The cases cover context creation and sharing,
 * the message reported for each failing step, and how the maximum texture size decides exact sizes
 * and framebuffer use. They also cover framebuffer sizing and fallback, frame setup and the final
 * copy, screenshots, and release. Each case reads the fake's call log and the backend's counters.
 * Some cases reset the fake's State so its settings apply before Initialize runs.
 */
#include "graphics/bitmap/MBitmap.h"
#include "tests/graphics/opengl/OpenGLTestSupport.h"

using namespace platform::opengl;

namespace {

using Contexts = FakeGLTest;

TEST_F(Contexts, SecondWindowOnlyCreatesItsOwnContext)
{
    ASSERT_TRUE(drawer.Initialize(window));
    MDrawerOpenGL second;
    ASSERT_TRUE(second.Initialize(window));
    // The library and the shared context are created once for both drawers, while each drawer gets
    // its own context.
    EXPECT_EQ(backend.loads, 1);
    EXPECT_EQ(backend.sharedContexts, 1);
    EXPECT_EQ(backend.contexts, 2);
    EXPECT_TRUE(second.HasContext());
    second.Release();
    EXPECT_FALSE(second.HasContext());
}

TEST_F(Contexts, EveryFailingStepReportsItsMessage)
{
    // The window-surface and window-pixel-format steps report the same message.
    const struct {
        const char* step;
        const char* message;
    } cases[] = {
        {"load", "Error opening OpenGL library. fake reason"},
        {"sharedSurface", "Error creating global device context. fake reason"},
        {"choose", "Error retrieving OpenGL pixel format. fake reason"},
        {"setShared", "Error initializing global device context. fake reason"},
        {"sharedContext", "Error creating global OpenGL context. fake reason"},
        {"windowSurface", "Error initializing OpenGL pixel format. fake reason"},
        {"setWindow", "Error initializing OpenGL pixel format. fake reason"},
        {"context", "Error creating OpenGL context. fake reason"},
        {"share", "Error joining OpenGL context to global. fake reason"},
        {"throw", "Fatal GPU driver malfunction."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        backend.failStep = c.step;
        MDrawerOpenGL failing;
        EXPECT_FALSE(failing.Initialize(window));
        EXPECT_EQ(failing.GetLastError().ToUTF8(), c.message);
        // A later success clears the message.
        backend.failStep.clear();
        failing.Release();
        EXPECT_TRUE(failing.Initialize(window));
        EXPECT_TRUE(failing.GetLastError().IsEmpty());
        failing.Release();
        // Drops the shared context, so the next case's shared-context steps run again and can
        // fail.
        MDrawerOpenGLReleaseShared();
    }
}

TEST_F(Contexts, MaximumTextureSizeDecidesSizesAndFramebuffer)
{
    const struct {
        GLint maximum;
        bool exact;
        bool framebuffer;
    } cases[] = {{2048, false, false}, {4096, true, false}, {4097, true, true}, {16384, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        // The fresh State must be in place before Initialize, or the previous maximum would be
        // read.
        fakegl::Get() = fakegl::State();
        fakegl::Get().maxTextureSize = c.maximum;
        MDrawerOpenGL::SetExactTextureSizes(true);
        MDrawerOpenGL d;
        ASSERT_TRUE(d.Initialize(window));
        d.PrepareWindow();
        EXPECT_EQ(MDrawerOpenGL::GetMaxTextureSize(), c.maximum);
        EXPECT_EQ(MDrawerOpenGL::HasExactTextureSizes(), c.exact);
        EXPECT_EQ(d.GetFramebuffer() != 0, c.framebuffer);
        EXPECT_EQ(d.DrawsIntoBackBuffer(), !c.framebuffer);
        // PrepareWindow must release the context it made current.
        EXPECT_EQ(backend.current, 0);
    }
}

TEST_F(Contexts, PowerOfTwoFramebufferSizesAreAtLeast64)
{
    ASSERT_TRUE(drawer.Initialize(window));
    drawer.PrepareWindow();
    MDrawerOpenGL::SetExactTextureSizes(false);
    const struct {
        MPoint window;
        MPoint texture;
    } cases[] = {{{300, 20}, {512, 64}}, {{30, 20}, {64, 64}}, {{65, 128}, {128, 128}}};
    for (const auto& c : cases) {
        fakegl::Get().calls.clear();
        drawer.BeginPaint(c.window);
        drawer.EndPaint();
        EXPECT_EQ(drawer.GetFramebufferSize(), c.texture);
        const auto uploads = Calls("TexImage2D");
        ASSERT_EQ(uploads.size(), 1u);
        // In the logged TexImage2D call, args[3] is the width and args[4] the height.
        EXPECT_EQ(uploads[0]->args[3], c.texture.x);
        EXPECT_EQ(uploads[0]->args[4], c.texture.y);
    }
    // The same size again allocates nothing.
    fakegl::Get().calls.clear();
    drawer.BeginPaint(MPoint(65, 128));
    drawer.EndPaint();
    EXPECT_EQ(Count("TexImage2D"), 0);
}

TEST_F(Contexts, IncompleteFramebufferFallsBackToTheBackBuffer)
{
    ASSERT_TRUE(drawer.Initialize(window));
    drawer.PrepareWindow();
    ASSERT_NE(drawer.GetFramebuffer(), 0u);
    // Any status other than the complete default makes the framebuffer unusable.
    fakegl::Get().framebufferStatus = 0x8CD6;
    drawer.BeginPaint(MPoint(40, 30));
    EXPECT_EQ(drawer.GetFramebuffer(), 0u);
    EXPECT_TRUE(drawer.DrawsIntoBackBuffer());
    EXPECT_EQ(Count("DeleteFramebuffers"), 1);
    drawer.EndPaint();
    fakegl::Get().calls.clear();
    drawer.BeginPaint(MPoint(40, 30));
    drawer.EndPaint();
    // After the fallback, every bind targets name 0, meaning the back buffer.
    for (const auto* bind : Calls("BindFramebuffer"))
        EXPECT_EQ(bind->args[1], 0);
    EXPECT_EQ(Count("TexCoord"), 0) << "no framebuffer copy";
    EXPECT_TRUE(drawer.DrawsIntoBackBuffer());
}

TEST_F(Contexts, FramebufferSetupErrorsLeaveNoFramebuffer)
{
    for (const char* failing : {"GenFramebuffers", "GenTextures"}) {
        SCOPED_TRACE(failing);
        fakegl::Get() = fakegl::State();
        // GetError reports out of memory right after the named generation call, which makes the
        // drawer give up the framebuffer.
        fakegl::Get().errorAfter[failing] = GL_OUT_OF_MEMORY;
        MDrawerOpenGL d;
        ASSERT_TRUE(d.Initialize(window));
        d.PrepareWindow();
        EXPECT_EQ(d.GetFramebuffer(), 0u);
        EXPECT_TRUE(d.DrawsIntoBackBuffer());
    }
    // A failing extension loader prepares nothing.
    fakegl::Get() = fakegl::State();
    backend.failStep = "extensions";
    MDrawerOpenGL d;
    ASSERT_TRUE(d.Initialize(window));
    d.PrepareWindow();
    EXPECT_EQ(Count("GenFramebuffers"), 0);
    // Without the extension, nothing either.
    backend.failStep.clear();
    backend.framebufferExtension = false;
    MDrawerOpenGL e;
    ASSERT_TRUE(e.Initialize(window));
    e.PrepareWindow();
    EXPECT_EQ(e.GetFramebuffer(), 0u);
}

TEST_F(Contexts, FrameSetsUpPixelCentresAndCopiesTheFramebufferUpright)
{
    ASSERT_TRUE(drawer.Initialize(window));
    drawer.PrepareWindow();
    MDrawerOpenGL::SetExactTextureSizes(false);
    fakegl::Get().calls.clear();
    drawer.BeginPaint(MPoint(100, 50));
    EXPECT_EQ(backend.current, 1);
    ASSERT_EQ(Calls("Ortho").size(), 1u);
    // Left 0, right 100, bottom 50, top 0 put the origin at the top left, with y growing
    // downwards.
    EXPECT_EQ(Calls("Ortho")[0]->args, (std::vector<double> {0, 100, 50, 0, 0, 1}));
    EXPECT_EQ(Calls("Translatef")[0]->args, (std::vector<double> {0.5, 0.5, 0}));
    EXPECT_EQ(Calls("Scissor")[0]->args, (std::vector<double> {0, 0, 100, 50}));
    EXPECT_EQ(drawer.GetWidth(), 100);
    // The clip rectangle is inclusive, so a 100 x 50 frame ends at (99, 49).
    EXPECT_EQ(drawer.GetClipRect(), MRect(0, 0, 99, 49));
    fakegl::Get().calls.clear();
    drawer.EndPaint();
    // 100 x 50 in a 128 x 64 texture: the top-left corner samples (0, t).
    const auto coords = Calls("TexCoord");
    // One texture coordinate per corner of the copy quad. The first and third corners are
    // opposite, with t flipped from 50/64 to 0.
    ASSERT_EQ(coords.size(), 4u);
    EXPECT_FLOAT_EQ(coords[0]->args[0], 0);
    EXPECT_FLOAT_EQ(coords[0]->args[1], 50.0 / 64);
    EXPECT_FLOAT_EQ(coords[2]->args[0], 100.0 / 128);
    EXPECT_FLOAT_EQ(coords[2]->args[1], 0);
    EXPECT_EQ(backend.swaps, 1);
    EXPECT_EQ(backend.current, 0);
}

TEST_F(Contexts, ScreenShotHasTheFrameSizeAndOpaquePixels)
{
    StartFrame(3, 2);
    drawer.EndPaint();
    MBitmap shot;
    drawer.GetScreenShot(&shot);
    EXPECT_EQ(shot.GetSize(), MPoint(3, 2));
    const auto reads = Calls("ReadPixels");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0]->args, (std::vector<double> {0, 0, 3, 2, GL_BGRA, GL_UNSIGNED_BYTE}));
    // The fake ReadPixels writes nothing, so the opaque alpha comes from the drawer itself.
    EXPECT_EQ(shot.GetPixel(0, 0).a, 255);
    EXPECT_EQ(backend.current, 0);
}

TEST_F(Contexts, ReleaseDeletesTheFramebufferTexture)
{
    StartFrame(10, 10);
    drawer.EndPaint();
    const uint32_t framebuffer = drawer.GetFramebuffer();
    ASSERT_NE(framebuffer, 0u);
    drawer.Release();
    EXPECT_EQ(Count("DeleteTextures"), 1);
    ASSERT_EQ(Calls("DeleteFramebuffers").size(), 1u);
    // The framebuffer deleted is the one that was in use, logged as the first name.
    EXPECT_EQ(Calls("DeleteFramebuffers")[0]->args[1], framebuffer);
    EXPECT_FALSE(drawer.HasContext());
    EXPECT_EQ(drawer.GetWidth(), 0);
}

} // namespace
