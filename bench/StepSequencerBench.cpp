// The step sequencer editor's curve paint over a 1000-pixel-wide plot with a
// generator of 8 shaped steps, against what it is made of: the generator's
// RenderSteps alone, then one PaintHorizontalGraph and one poly-line (width
// 2) of the same 1000 points. The difference is the column maxima.
#include "audio/editors/MStepSequencerEditor.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MGraphEditor.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/support/ui/UiScene.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Builds an editor over a generator of 8 steps, sized so the graph's plot area comes out 1000
// pixels wide, and a software drawer that paints into a bitmap the size of the graph editor; style
// paint recording is off so only the painting is timed.
struct StepScene : test::UiScene {
    MSignalGenerator generator;
    std::unique_ptr<MStepSequencerEditor> editor;
    MBitmap bitmap;
    std::unique_ptr<MDrawerUsingStyle<MDrawerToMBitmap>> drawer;

    StepScene()
    {
        style->recordPaints = false;
        // Step values alternate between 0.875 on even steps and -0.5 on odd ones, and the types
        // array gives each of the 8 steps its shape.
        const int8_t types[8] = {0, 3, 7, 0, 12, 20, 36, 1};
        for (int i = 0; i < 8; ++i) {
            generator.GetStepItems()[i] = i % 2 ? -0.5f : 0.875f;
            generator.GetStepTypes()[i] = types[i];
        }
        editor = std::make_unique<MStepSequencerEditor>(MString("Steps"), MString("Steps"),
                                                        &generator.GetStepItemCount(),
                                                        generator.GetStepItems(), 2, &generator, nullptr);
        editor->SetAutoSaveState(false);
        editor->SetAutoDetectMinimalSize(false);
        editor->MControl::SetFlag(MControl::FlagGrowToMinimal, false);
        editor->SetSize(MPoint(1600, 700));
        editor->Show();
        editor->Relayout();
        // The first layout at 1600 wide only measures the margins. The plot's width is read and
        // the editor is widened by the difference: a plot of 1520 gives 1600 + 1000 - 1520 = 1080.
        // With unchanged margins the plot is then 1000 wide, and the second Relayout applies it.
        const MRect plot = editor->GetGraphEditor()->GetPlotArea();
        editor->SetSize(MPoint(1600 + 1000 - plot.GetWidth(), 700));
        editor->Relayout();
        MGraphEditor* graph = editor->GetGraphEditor();
        // The bitmap matches the graph editor, not the whole editor, since the drawer is built for
        // the graph control.
        bitmap.SetSize(graph->GetWidth(), graph->GetHeight());
        drawer = std::make_unique<MDrawerUsingStyle<MDrawerToMBitmap>>(graph, style);
        drawer->SetTarget(&bitmap);
        drawer->ResetClipRect();
    }
};

void PaintSteps(benchmark::State& state)
{
    StepScene s;
    MGraphEditor* graph = s.editor->GetGraphEditor();
    for (auto _ : state)
        s.editor->PaintSteps(graph, s.drawer.get());
    // The counter reports how many curve points the last timed paint left in the editor.
    state.counters["columns"] = s.editor->GetCurvePoints().GetCount();
}
BENCHMARK(PaintSteps)->Unit(benchmark::kMicrosecond);

void RenderStepsAndCurveFills(benchmark::State& state)
{
    StepScene s;
    MGraphEditor* graph = s.editor->GetGraphEditor();
    // One untimed paint before the loop fills the editor's curve points. The loop then reuses that
    // list and the line colour, so only the render, the fill and the line are measured.
    s.editor->PaintSteps(graph, s.drawer.get());
    const MList<MPointDouble> points = s.editor->GetCurvePoints();
    const MColor line = s.editor->GetColor(graph, s.drawer.get());
    // The fill's base is the plot area's bottom coordinate, y2.
    const int32_t base = graph->GetPlotArea().y2;
    std::vector<float> curve(MSignalGenerator::PeriodLength);
    for (auto _ : state) {
        // DoNotOptimize on the buffer keeps the render from being dropped, since nothing reads its
        // output.
        s.generator.RenderSteps(curve.data(), 1.0);
        benchmark::DoNotOptimize(curve.data());
        s.drawer->PaintHorizontalGraph(points, base, line.WithScaledAlpha(100), MColorOp::Alphablend,
                                       MPoint());
        s.drawer->PaintHorizontalPolyLine(points, MLineStyle(line, MColorOp::Alphablend, 2), MPoint());
    }
    state.counters["columns"] = points.GetCount();
}
BENCHMARK(RenderStepsAndCurveFills)->Unit(benchmark::kMicrosecond);

} // namespace
