// The graph editor's full paint on the flat test style into a bitmap: a
// 1000 x 600 plot area with a 0 .. 100 % renderer in steps of 1 on x (101
// entries, minor lines on) and a -100 .. 100 % one on y, no graphs, against the
// same number of one-pixel grid lines (FillVerticalLine and
// FillHorizontalLine) plus one FillRectangle of the plot area: what the label
// layout and the texts add on top of the grid.
#include "audio/graphs/MAxisRenderer.h"
#include "audio/graphs/MGraphEditor.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/support/ui/UiScene.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Counts the grid lines of a paint while drawing them.
class CountingDrawer : public MDrawerUsingStyle<MDrawerToMBitmap> {
public:
    using MDrawerUsingStyle::MDrawerUsingStyle;
    int32_t lines = 0;
    void FillRectangle(MRect r, MColor color, MColorOp op) override
    {
        lines += r.x1 == r.x2 || r.y1 == r.y2;
        MDrawerUsingStyle::FillRectangle(r, color, op);
    }
};

struct Scene : test::UiScene {
    MModule module; // keeps the font engine up
    std::unique_ptr<MControl> window;
    MGraphEditor* editor = nullptr;
    MAxisRendererPercents x {0, 100, 1};
    MAxisRendererPercents y {-100, 100, 50};
    MBitmap bitmap;

    Scene()
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(1400, 900));
        editor = new MGraphEditor(window.get(), MString("editor"));
        editor->SetOverlayControl(true);
        editor->SetAutoDetectMinimalSize(false);
        editor->SetFlag(MControl::FlagGrowToMinimal, false);
        editor->SetSize(MPoint(1100, 700));
        window->Show();
        // The plot area exactly 1000 x 600.
        const MRect plot = editor->GetPlotArea();
        editor->SetSize(MPoint(1100 + 1000 - plot.GetWidth(), 700 + 600 - plot.GetHeight()));
        editor->Relayout();
        x.minorLines = true;
        editor->SetAxisRendererX(&x);
        editor->SetAxisRendererY(&y);
        bitmap.SetSize(editor->GetWidth(), editor->GetHeight());
    }
};

void EditorPaint(benchmark::State& state)
{
    Scene s;
    CountingDrawer drawer(s.editor, s.style);
    drawer.SetTarget(&s.bitmap);
    drawer.ResetClipRect();
    for (auto _ : state) {
        drawer.lines = 0;
        s.editor->Paint(drawer);
    }
    state.counters["lines"] = drawer.lines;
    state.counters["plot"] = s.editor->GetPlotArea().GetWidth() * 10000 + s.editor->GetPlotArea().GetHeight();
}
BENCHMARK(EditorPaint)->Unit(benchmark::kMicrosecond);

void GridLinesOnly(benchmark::State& state)
{
    Scene s;
    CountingDrawer counter(s.editor, s.style);
    counter.SetTarget(&s.bitmap);
    counter.ResetClipRect();
    s.editor->Paint(counter);
    const int32_t lines = counter.lines;
    const MRect p = s.editor->GetPlotArea();
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&s.bitmap);
    drawer.ResetClipRect();
    const MColor grid(0, 0, 0, 120);
    for (auto _ : state) {
        drawer.FillRectangle(p, MColor(255, 255, 255, 40), MColorOp::Alphablend);
        for (int32_t i = 0; i < lines; ++i) {
            if (i % 2)
                drawer.FillVerticalLine(p.x1 + (i * 7) % p.GetWidth(), p.y1, p.y2, grid, MColorOp::Alphablend);
            else
                drawer.FillHorizontalLine(p.x1, p.y1 + (i * 5) % p.GetHeight(), p.x2, grid, MColorOp::Alphablend);
        }
    }
    state.counters["lines"] = lines;
}
BENCHMARK(GridLinesOnly)->Unit(benchmark::kMicrosecond);

} // namespace
