// The envelope graph menu built for three concerned points (its controls and
// the twelve segment-type previews), and the previews alone: the menu
// without its previews costs the difference, so the previews' share is
// BuildMenu / (BuildMenu - DrawPreviews). On the tests' recording window
// system and flat style.
#include "audio/editors/MEnvelopeGraphMenu.h"
#include "audio/graphs/MGraphEditor.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct MenuScene : test::UiScene {
    std::unique_ptr<MControl> window;
    MGraphEditor* editor = nullptr;
    MEnvelope envelope;
    MEnvelopeGraph graph;
    MList<MEnvelope::Point*> concerned;

    MenuScene()
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(600, 400));
        editor = new MGraphEditor(window.get(), MString("editor"));
        window->SetLayout(editor);
        graph.SetEnvelope(&envelope);
        editor->AddGraph(&graph);
        window->Show();
        for (int i = 0; i < 5; ++i)
            envelope.GetPoints().Add(new MEnvelope::Point(i / 4.0, (i % 2) * 0.5, 0));
        for (int i : {1, 2, 3})
            concerned.Add(&envelope.GetPoint(i));
    }
    ~MenuScene() { editor->RemoveGraph(&graph); }
};

void BuildMenu(benchmark::State& state)
{
    MenuScene s;
    for (auto _ : state) {
        MEnvelopeGraphMenu menu(s.editor, &s.graph, MPoint(10, 10), s.concerned, true);
        benchmark::DoNotOptimize(menu.GetTypeSelector());
    }
}
BENCHMARK(BuildMenu)->Unit(benchmark::kMillisecond);

void DrawPreviews(benchmark::State& state)
{
    for (auto _ : state) {
        MAlphaMask masks[MEnvelopeGraphMenu::PreviewCount];
        MEnvelopeGraphMenu::DrawPreviews(masks);
        benchmark::DoNotOptimize(masks[0].GetAt(3, 45));
    }
}
BENCHMARK(DrawPreviews)->Unit(benchmark::kMillisecond);

} // namespace
