// The control framework's paint road and input routing on the recording
// window system and the flat test style:
// - a full repaint of a 1920 x 1080 window of 10 x 10 panels with four
//   children each through the software renderer, against the same pixel work
//   (layer copies, fills and back-buffer copies, recorded once) replayed
//   straight on the same bitmaps;
// - 100 invalidations of 10 x 10 rectangles in one 400 x 400 panel, then the
//   tick and the paint, against one invalidation of their bounding rectangle;
// - 100,000 mouse moves over the window (hit test, hover, cursor): the cost per move.
#include "bench/RendererReplay.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/support/ui/UiScene.h"
#include "ui/control/MControl.h"
#include "ui/window/MRenderer.h"
#include "ui/window/MWindows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct Scene : test::UiScene {
    std::unique_ptr<MControl> window;

    Scene()
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(1920, 1080));
    }

    MControl* Add(MControl* parent, int32_t type, MPoint position, MPoint size)
    {
        auto* control = new MControl(parent, MString());
        control->SetOverlayControl(true);
        control->SetControlType(type);
        control->SetAutoDetectMinimalSize(false);
        control->SetFlag(MControl::FlagGrowToMinimal, false);
        control->SetPosition(position);
        control->SetSize(size);
        return control;
    }
    void Settle()
    {
        window->Show();
        windows.OnTimer();
        window->PerformPaintDispatch();
    }
    void Tick()
    {
        windows.OnTimer();
        window->PerformPaintDispatch();
    }
};

void BuildGrid(Scene& s)
{
    for (int32_t row = 0; row < 10; ++row)
        for (int32_t column = 0; column < 10; ++column) {
            MControl* panel = s.Add(s.window.get(), int32_t(MControlType::Panel),
                                    MPoint(column * 192, row * 108), MPoint(192, 108));
            for (int32_t k = 0; k < 4; ++k)
                s.Add(panel, int32_t(MControlType::Control), MPoint(8 + (k % 2) * 92, 8 + (k / 2) * 48),
                      MPoint(84, 44));
        }
}

void FullRepaintThroughRenderer(benchmark::State& state)
{
    Scene s;
    BuildGrid(s);
    s.Settle();
    for (auto _ : state) {
        s.window->Invalidate();
        s.Tick();
    }
}
BENCHMARK(FullRepaintThroughRenderer)->Unit(benchmark::kMillisecond);

void FullRepaintReplayed(benchmark::State& state)
{
    Scene s;
    BuildGrid(s);
    s.Settle();
    std::vector<bench::RepaintStep> steps;
    bench::RecordRepaint(s.window.get(), steps);
    MBitmap& back = s.windowSystem->BackBuffer(s.window.get());
    MDrawerToMBitmap backDrawer;
    backDrawer.SetTarget(&back);
    MDrawerToMBitmap layerDrawer;
    for (auto _ : state) {
        bench::ReplayRepaint(steps, layerDrawer, backDrawer, [](const bench::RepaintStep&) {});
        benchmark::DoNotOptimize(back.GetPixel(5, 5));
    }
}
BENCHMARK(FullRepaintReplayed)->Unit(benchmark::kMillisecond);

MControl* PanelScene(Scene& s)
{
    MControl* panel = s.Add(s.window.get(), int32_t(MControlType::Panel), MPoint(100, 100), MPoint(400, 400));
    s.Settle();
    return panel;
}

void ManyInvalidations(benchmark::State& state)
{
    Scene s;
    MControl* panel = PanelScene(s);
    for (auto _ : state) {
        for (int32_t i = 0; i < 100; ++i) {
            const int32_t x = (i % 10) * 40, y = (i / 10) * 40;
            panel->InvalidateRect(MRect(x, y, x + 9, y + 9));
        }
        s.Tick();
    }
}
BENCHMARK(ManyInvalidations)->Unit(benchmark::kMicrosecond);

void OneBoundingInvalidation(benchmark::State& state)
{
    Scene s;
    MControl* panel = PanelScene(s);
    for (auto _ : state) {
        panel->InvalidateRect(MRect(0, 0, 369, 369));
        s.Tick();
    }
}
BENCHMARK(OneBoundingInvalidation)->Unit(benchmark::kMicrosecond);

void MouseMoves(benchmark::State& state)
{
    Scene s;
    BuildGrid(s);
    s.window->SetFlag(MControl::FlagActive, true);
    s.Settle();
    int32_t i = 0;
    for (auto _ : state) {
        const MPoint at((i * 37) % 1920, (i * 53) % 1080);
        s.windowSystem->mouse = at;
        benchmark::DoNotOptimize(s.window->DispatchSystemEvent(MSystemEvent(MSystemEvent::MouseMove, at, 0)));
        ++i;
        if (s.windowSystem->cursors.size() > 4096)
            s.windowSystem->cursors.clear();
    }
}
BENCHMARK(MouseMoves)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace
