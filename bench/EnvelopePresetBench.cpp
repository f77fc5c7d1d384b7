// Envelope preset previews, as the preset window lists them: one
// GetPresetPreview (load, 48 x 48 bitmap, frame, curve) for each of 500
// stored presets of 16 points, against loading the same 500 elements into an
// envelope with MEnvelope::Exchange alone.
#include "audio/editors/MEnvelopeGraph.h"
#include "foundation/app/MModule.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Scene : test::UiScene {
    MModule module; // keeps the font engine up
    std::unique_ptr<MControl> window;
    MEnvelopeGraph graph;
    std::vector<std::unique_ptr<MXMLItem>> presets;

    Scene()
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(200, 200));
        for (int32_t n = 0; n < 500; ++n) {
            MEnvelope& envelope = *graph.GetEnvelope();
            envelope.GetPoints().DeleteAll();
            for (int32_t i = 0; i < 16; ++i) {
                auto* point = new MEnvelope::Point(i / 15.0, 0.5 + 0.5 * std::sin(i * 0.7 + n), 0);
                point->SetType(i % MEnvelope::PointTypeCount);
                envelope.GetPoints().Add(point);
            }
            presets.push_back(std::make_unique<MXMLItem>(MString("preset")));
            graph.StorePreset(presets.back().get());
        }
    }
};

void PresetPreviews(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (auto& preset : scene.presets) {
            MContent content;
            scene.graph.GetPresetPreview(preset.get(), content, scene.window.get());
            benchmark::DoNotOptimize(content);
        }
}
BENCHMARK(PresetPreviews)->Unit(benchmark::kMillisecond);

void ExchangeOnly(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state)
        for (auto& preset : scene.presets) {
            MEnvelope envelope;
            MXMLSerializer serializer(preset.get(), false);
            envelope.Exchange(serializer);
            benchmark::DoNotOptimize(envelope);
        }
}
BENCHMARK(ExchangeOnly)->Unit(benchmark::kMillisecond);

} // namespace
