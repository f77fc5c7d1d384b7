// The envelope graph on the flat test style into a bitmap.
// Paint: a 400 x 400 plot area over a 64-point envelope of mixed types with
// smoothing, against what the paint is built on: Compute plus one Render of
// the 400 column samples, one PaintHorizontalGraph and one poly-line of them.
// Drawing: 1,000 moves of a drawing stroke across a 1000-pixel plot area
// (each a DrawStroke with normalisation and insertion), against 1,000
// Normalize calls on an envelope of the stroke's final size.
#include "audio/editors/MEnvelopeGraph.h"
#include "audio/graphs/MGraphEditor.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/support/ui/UiScene.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

struct Scene : test::UiScene {
    MModule module; // keeps the font engine up
    std::unique_ptr<MControl> window;
    MGraphEditor* editor = nullptr;
    MEnvelopeGraph graph;
    MBitmap bitmap;

    // An editor whose plot area is width x height.
    Scene(int32_t width, int32_t height)
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(width + 400, height + 300));
        editor = new MGraphEditor(window.get(), MString("editor"));
        editor->SetOverlayControl(true);
        editor->SetAutoDetectMinimalSize(false);
        editor->SetFlag(MControl::FlagGrowToMinimal, false);
        editor->SetSize(MPoint(width + 100, height + 100));
        window->Show();
        const MRect plot = editor->GetPlotArea();
        editor->SetSize(MPoint(width + 100 + width - plot.GetWidth(), height + 100 + height - plot.GetHeight()));
        editor->Relayout();
        editor->AddGraph(&graph);
        bitmap.SetSize(editor->GetWidth(), editor->GetHeight());
    }
};

// 64 points over the range, every type in turn, with curvature and smoothing.
void FillMixed(MEnvelope& envelope)
{
    envelope.GetPoints().DeleteAll();
    for (int32_t i = 0; i < 64; ++i) {
        auto* p = new MEnvelope::Point(i / 63.0, 0.5 + 0.4 * std::sin(i * 0.7), 0);
        p->SetType(i % MEnvelope::PointTypeCount);
        p->SetC(0.3);
        p->SetCX(-0.2);
        p->SetSmoothX1(0.4);
        p->SetSmoothingType(i % 2);
        envelope.GetPoints().Add(p);
    }
}

void EnvelopePaint(benchmark::State& state)
{
    Scene s(400, 400);
    FillMixed(*s.graph.GetEnvelope());
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(s.editor, s.style);
    drawer.SetTarget(&s.bitmap);
    drawer.ResetClipRect();
    for (auto _ : state)
        s.graph.Paint(s.editor, &drawer);
    state.counters["plot"] = s.editor->GetPlotArea().GetWidth() * 10000 + s.editor->GetPlotArea().GetHeight();
}
BENCHMARK(EnvelopePaint)->Unit(benchmark::kMicrosecond);

void ComputeRenderAndCurve(benchmark::State& state)
{
    Scene s(400, 400);
    MEnvelope& envelope = *s.graph.GetEnvelope();
    FillMixed(envelope);
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(s.editor, s.style);
    drawer.SetTarget(&s.bitmap);
    drawer.ResetClipRect();
    const MRect p = s.editor->GetPlotArea();
    const int32_t width = p.x2 - p.x1 + 1;
    std::vector<double> samples(size_t(width), 0.0);
    MList<MPointDouble> points;
    points.SetCount(width);
    MEnvelopeComputer computer;
    const MLineStyle line(MColor(0, 0, 0, 200), MColorOp::Alphablend, 1);
    for (auto _ : state) {
        computer.Compute(envelope);
        computer.Render(samples.data(), width, 0, 1.0 / width);
        for (int32_t k = 0; k < width; ++k)
            points.GetItem(k) = MPointDouble(p.x1 + k, p.y2 - samples[size_t(k)] * (p.y2 - p.y1));
        drawer.PaintHorizontalGraph(points, p.y2, MColor(0, 0, 0, 100), MColorOp::Alphablend, MPoint(0, 0));
        for (int32_t k = 0; k < width; ++k)
            drawer.PolyLineAddPoint(points.GetItem(k), line);
        drawer.PolyLineEnd();
    }
}
BENCHMARK(ComputeRenderAndCurve)->Unit(benchmark::kMicrosecond);

// One stroke of 1,000 moves, one pixel each, from the left end to the right.
void DrawingMoves(benchmark::State& state)
{
    Scene s(1000, 200);
    const MRect p = s.editor->GetPlotArea();
    int32_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MEnvelope& envelope = *s.graph.GetEnvelope();
        envelope.GetPoints().DeleteAll();
        envelope.InitEnds(0.5, 0.5);
        state.ResumeTiming();
        for (int32_t i = 0; i < 1000; ++i) {
            const int32_t x = p.x1 + i;
            s.graph.DrawStroke(s.editor, x, p.y1 + 100 + int32_t(80 * std::sin(i * 0.05)), x - 1);
        }
        points = envelope.GetCount();
    }
    state.counters["points"] = points;
}
BENCHMARK(DrawingMoves)->Unit(benchmark::kMillisecond);

void NormalizeOfTheFinalSize(benchmark::State& state)
{
    Scene s(1000, 200);
    const MRect p = s.editor->GetPlotArea();
    MEnvelope& envelope = *s.graph.GetEnvelope();
    envelope.GetPoints().DeleteAll();
    envelope.InitEnds(0.5, 0.5);
    for (int32_t i = 0; i < 1000; ++i) {
        const int32_t x = p.x1 + i;
        s.graph.DrawStroke(s.editor, x, p.y1 + 100 + int32_t(80 * std::sin(i * 0.05)), x - 1);
    }
    for (auto _ : state)
        for (int32_t i = 0; i < 1000; ++i)
            envelope.Normalize();
    state.counters["points"] = envelope.GetCount();
}
BENCHMARK(NormalizeOfTheFinalSize)->Unit(benchmark::kMillisecond);

} // namespace
