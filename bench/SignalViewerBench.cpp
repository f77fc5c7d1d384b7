// The signal generator viewer's paint at 1000 x 92 on the flat test style,
// against the two curve fills it ends with (PaintHorizontalGraph and
// PaintHorizontalPolyLine of the same points, width 3) alone: what computing
// the points under the generator's lock adds. And the paint of a 256-bar graph
// in an editor with a 1000 x 300 plot area.
#include "audio/editors/MSignalGeneratorViewer.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MBarGraph.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/support/ui/UiScene.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A viewer of 1000 x 92 in a 1200 x 300 window, with an offscreen bitmap of the same size to paint
// into.
struct ViewerScene : test::UiScene {
    MSignalGenerator generator;
    std::unique_ptr<MControl> window;
    MSignalGeneratorViewer* viewer = nullptr;
    MBitmap bitmap;

    ViewerScene()
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(1200, 300));
        viewer = new MSignalGeneratorViewer(window.get(), MString("viewer"), &generator);
        viewer->SetAutoDetectMinimalSize(false);
        // Both are turned off before SetSize, so the 1000 x 92 size is not overridden by a
        // minimal-size rule.
        viewer->SetFlag(MControl::FlagGrowToMinimal, false);
        viewer->SetSize(MPoint(1000, 92));
        window->Show();
        bitmap.SetSize(1000, 92);
    }
};

void ViewerPaint(benchmark::State& state)
{
    ViewerScene s;
    // Paints straight into the scene's bitmap, not through the window.
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(s.viewer, s.style);
    drawer.SetTarget(&s.bitmap);
    drawer.ResetClipRect();
    for (auto _ : state)
        s.viewer->Paint(drawer);
    // Read after the loop, so it is the point count of the last paint.
    state.counters["points"] = s.viewer->GetPoints().GetCount();
}
BENCHMARK(ViewerPaint)->Unit(benchmark::kMicrosecond);

void CurveFillsOnly(benchmark::State& state)
{
    ViewerScene s;
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(s.viewer, s.style);
    drawer.SetTarget(&s.bitmap);
    drawer.ResetClipRect();
    // One paint first fills GetPoints. It is copied once, so every iteration draws the same points
    // without recomputing them.
    s.viewer->Paint(drawer);
    const MList<MPointDouble> points = s.viewer->GetPoints();
    const MColor shape = drawer.GetShapeColor();
    // Integer division: (1 + 90) / 2 = 45.
    const int32_t cy = (1 + 90) / 2;
    for (auto _ : state) {
        drawer.PaintHorizontalGraph(points, cy, shape.WithScaledAlpha(100), MColorOp::Alphablend, MPoint());
        drawer.PaintHorizontalPolyLine(
            points, MLineStyle(shape.WithScaledAlpha(200), MColorOp::Alphablend, 3), MPoint());
    }
    state.counters["points"] = points.GetCount();
}
BENCHMARK(CurveFillsOnly)->Unit(benchmark::kMicrosecond);

void BarGraphPaint(benchmark::State& state)
{
    test::UiScene scene;
    scene.style->recordPaints = false;
    auto window = scene.MakeWindow("w", MPoint(1400, 600));
    auto* editor = new MGraphEditor(window.get(), MString("editor"));
    editor->SetAutoDetectMinimalSize(false);
    editor->SetFlag(MControl::FlagGrowToMinimal, false);
    editor->SetSize(MPoint(1100, 400));
    window->Show();
    const MRect plot = editor->GetPlotArea();
    // Grows the editor by the plot area's shortfall. If the plot measured 1060 x 360 at 1100 x
    // 400, the new size is 1040 x 340, aiming for a 1000 x 300 plot.
    editor->SetSize(MPoint(1100 + 1000 - plot.GetWidth(), 400 + 300 - plot.GetHeight()));
    editor->Relayout();

    float values[256];
    // Values run from 0 to 1 along a sine.
    for (int i = 0; i < 256; ++i)
        values[i] = float(0.5 + 0.5 * std::sin(i * 0.1));
    int count = 256;
    MBarGraph<MOctaveBarGraphArrayBase> graph;
    graph.SetValues(values);
    // The graph reads its bar count through this pointer, so count must live as long as the graph
    // is used.
    graph.SetCountPointer(&count);
    editor->AddGraph(&graph);

    MBitmap bitmap(editor->GetWidth(), editor->GetHeight());
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(editor, scene.style);
    drawer.SetTarget(&bitmap);
    drawer.ResetClipRect();
    for (auto _ : state)
        graph.Paint(editor, &drawer);
    // Packs width and height into one number: 1000 x 300 gives 10,000,300.
    state.counters["plot"] = editor->GetPlotArea().GetWidth() * 10000 + editor->GetPlotArea().GetHeight();
    // graph is declared after window, so it is destroyed first; removing it here keeps the editor
    // from holding a pointer to a destroyed graph.
    editor->RemoveGraph(&graph);
}
BENCHMARK(BarGraphPaint)->Unit(benchmark::kMicrosecond);

} // namespace
