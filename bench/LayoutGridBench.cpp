// The layout pass (minimal sizes, then placement) of a 1920 x 1080 window of
// 20 grids of 25 rows x 2 columns (1,000 labels and edits) on the recording
// window system and the flat test style, against a full repaint of the same
// window; and the relayout after one label's caption changed (the label's own
// rectangles: its size does not depend on its caption here).
#include "tests/support/ui/UiScene.h"
#include "ui/control/MControl.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/window/MWindows.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Scene : test::UiScene {
    std::unique_ptr<MControl> window;
    MControl* label = nullptr;

    Scene()
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(1920, 1080));
        auto* panels = new MLayoutGrid(window.get(), 5);
        panels->SetVerticalFill(1);
        for (int32_t p = 0; p < 20; ++p) {
            MControl* panel = Add(window.get(), MControlType::Panel, MPoint(100, 100), MPoint());
            panels->AddControl(panel);
            auto* grid = new MLayoutGrid(panel, 2);
            for (int32_t row = 0; row < 25; ++row) {
                label = Add(panel, MControlType::Control, MPoint(0, 0), MPoint(60, 8));
                grid->AddControl(label);
                grid->AddControl(Add(panel, MControlType::Control, MPoint(100, 0), MPoint(100, 8)));
            }
        }
        window->Show();
        windows.OnTimer();
        window->PerformPaintDispatch();
    }
    // Children of a fixed minimal size; panels (no size) take theirs from their grid.
    static MControl* Add(MControl* parent, MControlType type, MPoint ratio, MPoint size)
    {
        auto* control = new MControl(parent, MString());
        control->SetControlType(int32_t(type));
        control->SetLayoutRatio(ratio);
        if (size.x > 0) {
            control->SetAutoDetectMinimalSize(false);
            control->SetMinimalSize(size);
            control->SetSize(size);
        }
        return control;
    }
};

void LayoutPass(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        s.window->RecomputeSizes();
        s.window->UpdateRectanglesRecursive();
    }
}
BENCHMARK(LayoutPass)->Unit(benchmark::kMillisecond);

void FullRepaint(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        s.window->Invalidate();
        s.windows.OnTimer();
        s.window->PerformPaintDispatch();
    }
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void RelayoutAfterCaption(benchmark::State& state)
{
    Scene s;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        s.label->SetCaption(MString(flip ? "Name" : "Title"), 0);
    }
}
BENCHMARK(RelayoutAfterCaption)->Unit(benchmark::kMicrosecond);

} // namespace
