// The advanced signal generator window computes nothing itself: its
// construction through the first headless paint in the built-in style,
// against the same for the signal generator editor in a window of its own.
// Each iteration builds, shows, paints and destroys the window.
#include "audio/editors/MSignalGeneratorEditor.h"
#include "audio/editors/MSignalGeneratorEditorAdvanced.h"
#include "audio/generator/MSignalGenerator.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/control/MWindow.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Window state and preset files stay in a temporary root.
const bool systemRootSet = [] {
    static test::TempDir root;
    setenv("TARNWICK_SYSTEM_ROOT", root.Path().c_str(), 1);
    return true;
}();

void ShowAndPaint(test::BuiltInStyleScene& scene, MControl* window)
{
    window->SetAutoSaveState(false);
    window->Show();
    scene.Pump();
}

void AdvancedWindowToFirstPaint(benchmark::State& state)
{
    test::BuiltInStyleScene scene;
    MSignalGenerator generator;
    for (auto _ : state) {
        MSignalGeneratorEditorAdvanced window(&generator, nullptr, 0);
        ShowAndPaint(scene, &window);
        benchmark::DoNotOptimize(window.GetHeight());
    }
}
BENCHMARK(AdvancedWindowToFirstPaint)->Unit(benchmark::kMillisecond);

void EditorWindowToFirstPaint(benchmark::State& state)
{
    test::BuiltInStyleScene scene;
    MSignalGenerator generator;
    for (auto _ : state) {
        MWindow window(nullptr, MString("Host"), MString("Signal generator"));
        window.SetLayout(
            new MSignalGeneratorEditor(&window, MString("Editor"), MSignalGeneratorHolder(&generator)));
        ShowAndPaint(scene, &window);
        benchmark::DoNotOptimize(window.GetHeight());
    }
}
BENCHMARK(EditorWindowToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
