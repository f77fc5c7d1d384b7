// A style-like frame (200 textured quads, 2,000 glyph masks, 50 round
// rectangles) through the OpenGL drawer and through the software drawer.
// The OpenGL back-end follows the window system: OSMesa headless, GLX under
// an X server (run with TARNWICK_WINDOW_SYSTEM=x11 under xvfb-run).

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/opengl/MDrawerOpenGL.h"
#include "platform/window/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int width = 800, height = 600;

// The images of one frame: 20 bitmaps and 50 glyph masks.
struct Scene {
    Scene()
    {
        for (int i = 0; i < 20; ++i) {
            bitmaps.push_back(std::make_unique<MBitmap>(32, 32));
            bitmaps.back()->Fill(MColor(uint8_t(i * 12), 80, 160, 200));
        }
        for (int i = 0; i < 50; ++i) {
            masks.push_back(std::make_unique<MAlphaMask>());
            masks.back()->SetSize(MPoint(8, 12));
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 8; ++x)
                    *masks.back()->GetAddress(x, y) = uint8_t((x * 31 + y * 17 + i) & 255);
            masks.back()->BuildRowSpans();
        }
    }
    // The software drawer has no round rectangles yet: it fills plain ones.
    void Paint(MDrawer& d, bool round = true)
    {
        d.FillRectangle(MRect(0, 0, width - 1, height - 1), MColor(40, 40, 40, 255), MColorOp::Copy);
        for (int i = 0; i < 50; ++i) {
            const MRect r(10 + i * 15, 10 + i * 10, 110 + i * 15, 50 + i * 10);
            if (round)
                d.FillRoundRectangle(r, 6, MColor(90, 120, 200, 255), MColorOp::Alphablend);
            else
                d.FillRectangle(r, MColor(90, 120, 200, 255), MColorOp::Alphablend);
        }
        for (int i = 0; i < 200; ++i)
            d.BitBlt(MRect((i * 37) % 760, (i * 53) % 560, (i * 37) % 760 + 31, (i * 53) % 560 + 31),
                     bitmaps[i % 20].get(), MPoint(0, 0), 255, MColorOp::Alphablend);
        for (int i = 0; i < 2000; ++i) {
            const int x = (i % 90) * 8 + 20, y = (i / 90) * 24 + 20;
            d.AlphaMask(MRect(x, y, x + 7, y + 11), masks[i % 50].get(), MPoint(0, 0),
                        MColor(255, 255, 255, 255), MColorOp::Alphablend);
        }
    }
    // Every image changed: the next frame uploads them all again.
    void Touch()
    {
        for (auto& b : bitmaps)
            b->SetChanged(1);
        for (auto& m : masks)
            m->SetChanged(1);
    }
    std::vector<std::unique_ptr<MBitmap>> bitmaps;
    std::vector<std::unique_ptr<MAlphaMask>> masks;
};

// The first frame: a new drawer (its work lists empty) and every image uploaded.
static void OpenGLFirstFrame(benchmark::State& state)
{
    Scene scene;
    const auto window = platform::window::CreateBackgroundWindow();
    for (auto _ : state) {
        MDrawerOpenGL drawer;
        if (!drawer.Initialize(window)) {
            state.SkipWithError("no OpenGL");
            break;
        }
        drawer.PrepareWindow();
        scene.Touch();
        drawer.BeginPaint(MPoint(width, height));
        scene.Paint(drawer);
        drawer.EndPaint();
        MBitmap shot;
        drawer.GetScreenShot(&shot);
    }
    MDrawerOpenGLReleaseShared();
    platform::window::DestroyWindow(window);
}
BENCHMARK(OpenGLFirstFrame)->Unit(benchmark::kMillisecond);

// The same frame again: textures cached, work lists grown.
static void OpenGLSecondFrame(benchmark::State& state)
{
    Scene scene;
    const auto window = platform::window::CreateBackgroundWindow();
    MDrawerOpenGL drawer;
    if (!drawer.Initialize(window)) {
        state.SkipWithError("no OpenGL");
        return;
    }
    drawer.PrepareWindow();
    const auto frame = [&] {
        drawer.BeginPaint(MPoint(width, height));
        scene.Paint(drawer);
        drawer.EndPaint();
        MBitmap shot;
        drawer.GetScreenShot(&shot);
    };
    frame();
    for (auto _ : state)
        frame();
    drawer.Release();
    MDrawerOpenGLReleaseShared();
    platform::window::DestroyWindow(window);
}
BENCHMARK(OpenGLSecondFrame)->Unit(benchmark::kMillisecond);

// The software drawer on the same scene.
static void SoftwareFrame(benchmark::State& state)
{
    Scene scene;
    MBitmap target(width, height);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&target);
    for (auto _ : state) {
        scene.Paint(drawer, false);
        benchmark::DoNotOptimize(target.GetData());
    }
}
BENCHMARK(SoftwareFrame)->Unit(benchmark::kMillisecond);

} // namespace
