// The signal generator editor's harmonics page: 256 magnitude bars drawn one
// after another, each change delivered (a regeneration, an invalidation and
// the editor's notification), against 256 bare Regenerate calls of the same
// generator in Harmonics mode. The argument is the number of changes between
// two GUI ticks, each tick painting what was invalidated: 1 paints after every
// change, 256 once for the whole stroke.
#include "audio/editors/MSignalGeneratorEditor.h"
#include "foundation/app/MModule.h"
#include "foundation/events/MEvent.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Changes = 256;

struct EditorScene : test::UiScene {
    MModule module; // keeps the font engine up
    std::unique_ptr<MControl> window;
    MSignalGeneratorEditor* editor = nullptr;

    EditorScene()
    {
        style->recordPaints = false;
        window = MakeWindow("SignalEditor", MPoint(900, 600));
        editor = new MSignalGeneratorEditor(window.get(), MString("editor"), MSignalGeneratorHolder());
        window->SetLayout(editor);
        MSignalGenerator& generator = editor->GetGenerator();
        generator.GetHarmonics().Count = Changes;
        generator.GetMode() = MSignalGenerator::Harmonics;
        generator.Regenerate();
        editor->UpdateHarmonicLabels();
        window->ResetSizes();
        window->Show();
        window->Relayout();
        Tick();
    }
    void Tick()
    {
        windows.OnTimer();
        window->PerformPaintDispatch();
    }
};

void DeliveredMagnitudeChanges(benchmark::State& state)
{
    const int perTick = int(state.range(0));
    EditorScene s;
    auto& graph = s.editor->GetMagnitudesGraph();
    float level = 0.5f;
    for (auto _ : state) {
        for (int i = 0; i < Changes; ++i) {
            // What a drawn bar does: the value, then its change posted.
            graph.SetValue(i, level);
            graph.ChangeEvent.Post(nullptr, MOnItemParams<int>(&graph, i));
            MEventProcessor::GetGlobal()->ProcessEvents();
            if ((i + 1) % perTick == 0)
                s.Tick();
        }
        level = 1.0f - level;
    }
    state.counters["changes"] = Changes;
}
BENCHMARK(DeliveredMagnitudeChanges)->Arg(1)->Arg(8)->Arg(Changes)->Unit(benchmark::kMillisecond);

void BareRegenerate(benchmark::State& state)
{
    EditorScene s;
    MSignalGenerator& generator = s.editor->GetGenerator();
    float level = 0.5f;
    for (auto _ : state) {
        for (int i = 0; i < Changes; ++i) {
            generator.GetHarmonics().Magnitudes[i] = level;
            generator.Regenerate();
        }
        level = 1.0f - level;
        benchmark::DoNotOptimize(generator.GetOutput()[0]);
    }
    state.counters["changes"] = Changes;
}
BENCHMARK(BareRegenerate)->Unit(benchmark::kMillisecond);

} // namespace
