// The graph editor's input road on the recording window system and the flat
// test style: 100,000 mouse moves dispatched through a window to an editor
// holding eight graphs that handle nothing, against the same moves dispatched
// to a plain container of the same size (the graph loop and the lock per
// event on top of the routing).
#include "audio/graphs/MGraphEditor.h"
#include "tests/support/ui/UiScene.h"
#include "ui/control/MControlContainer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

constexpr int32_t Moves = 100000;

struct Scene : test::UiScene {
    std::unique_ptr<MControl> window;

    Scene()
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(800, 600));
    }
    void Place(MControl* control)
    {
        control->SetOverlayControl(true);
        control->SetAutoDetectMinimalSize(false);
        control->SetFlag(MControl::FlagGrowToMinimal, false);
        control->SetPosition(MPoint(20, 20));
        control->SetSize(MPoint(600, 400));
        window->Show();
    }
    // Moves over the plot area's inside, a new point each time.
    void MoveMany()
    {
        for (int32_t i = 0; i < Moves; ++i) {
            const MPoint p(80 + i % 400, 60 + (i / 400) % 300);
            benchmark::DoNotOptimize(window->DispatchSystemEvent(MSystemEvent(MSystemEvent::MouseMove, p, 0)));
        }
    }
};

void MouseMovesToGraphEditor(benchmark::State& state)
{
    Scene s;
    auto* editor = new MGraphEditor(s.window.get(), MString("editor"));
    std::array<MGraph, 8> graphs;
    for (MGraph& graph : graphs)
        editor->AddGraph(&graph);
    s.Place(editor);
    for (auto _ : state)
        s.MoveMany();
    state.SetItemsProcessed(state.iterations() * Moves);
}
BENCHMARK(MouseMovesToGraphEditor)->Unit(benchmark::kMillisecond);

void MouseMovesToContainer(benchmark::State& state)
{
    Scene s;
    s.Place(new MControlContainer(s.window.get(), MString("container")));
    for (auto _ : state)
        s.MoveMany();
    state.SetItemsProcessed(state.iterations() * Moves);
}
BENCHMARK(MouseMovesToContainer)->Unit(benchmark::kMillisecond);

} // namespace
