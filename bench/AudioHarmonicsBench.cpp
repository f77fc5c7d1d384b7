// The harmonics generator on a 2-second band-limited sawtooth (220 Hz, 44.1
// kHz) averaging 16 periods, against the pitch detector alone fed the same
// second of audio (the ratio is what the period search, the resampling and
// the conversion add), and the settings XML of a Harmonics-mode generator.

#include "audio/analysis/MPitchDetectorFFT.h"
#include "audio/generator/MSignalGenerator.h"
#include "bench/PeerTools.h"
#include "foundation/core/MNumeric.h"
#include "foundation/xml/MXMLItem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double Rate = 44100;

void LoadSawtooth(MSampleBuffer& sample)
{
    const int n = int(2 * Rate);
    sample.SetFormat(1, n, Rate);
    float* data = sample.GetChannel(0);
    for (int i = 0; i < n; ++i) {
        const double theta = 2 * std::numbers::pi * 220 * i / Rate;
        double v = 0;
        for (int k = 1; k <= 100; ++k)
            v += (k % 2 ? 1 : -1) * std::sin(k * theta) / k;
        data[i] = float(0.5 * v);
    }
}

double SecondsOfGenerator(MSignalGenerator& g)
{
    const auto start = bench::Clock::now();
    g.GenerateHarmonics();
    benchmark::DoNotOptimize(g.GetHarmonics().Magnitudes[1]);
    return bench::SecondsSince(start);
}

// The detector as the analysis builds and feeds it: one second from the default position 0.2.
double SecondsOfDetector(const MSampleBuffer& sample)
{
    const auto start = bench::Clock::now();
    auto detector = std::make_unique<MPitchDetectorFFT>();
    detector->SetSampleRate(Rate);
    detector->SetMinFrequency(20.0);
    detector->Feed(sample.GetChannel(0) + int(sample.GetLength() * 0.2), int32_t(Rate));
    benchmark::DoNotOptimize(detector->GetPitch());
    return bench::SecondsSince(start);
}

// ratio: the generator's time over the detector's.
void GenerateHarmonicsAgainstPitchDetector(benchmark::State& state)
{
    MDetectSimdFeatures();
    MSignalGenerator g;
    MSampleBuffer& sample = g.GetHarmonics().LoadedSample;
    LoadSawtooth(sample);
    g.GetHarmonics().SampleAveraging = 16;
    // One untimed run of each first, so that neither pays for the first touch of its memory.
    SecondsOfGenerator(g);
    SecondsOfDetector(sample);
    double generatorSeconds = 0, detectorSeconds = 0;
    for (auto _ : state) {
        const double seconds = SecondsOfGenerator(g);
        state.SetIterationTime(seconds);
        generatorSeconds += seconds;
        detectorSeconds += SecondsOfDetector(sample);
    }
    const double runs = double(state.iterations());
    state.counters["generator_ms"] = generatorSeconds * 1000 / runs;
    state.counters["detector_ms"] = detectorSeconds * 1000 / runs;
    state.counters["ratio"] = detectorSeconds > 0 ? generatorSeconds / detectorSeconds : 0;
}
BENCHMARK(GenerateHarmonicsAgainstPitchDetector)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

void PrepareHarmonics(MSignalGenerator& g)
{
    MDetectSimdFeatures();
    g.GetMode() = MSignalGenerator::Harmonics;
    MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    h.Count = MSignalGenerator::MaxHarmonics;
    for (int j = 0; j < h.Count; ++j) {
        h.Magnitudes[j] = 1.0f / float(j + 1);
        h.Phases[j] = float(j % 7) / 7;
    }
    h.SampleFilePath = "/samples/sawtooth.wav";
    g.Regenerate();
}

void StoreHarmonicsGenerator(benchmark::State& state)
{
    MSignalGenerator g;
    PrepareHarmonics(g);
    for (auto _ : state) {
        MXMLItem root("Generator");
        g.StoreXML(root);
        benchmark::DoNotOptimize(root.GetChildCount());
    }
}
BENCHMARK(StoreHarmonicsGenerator)->Unit(benchmark::kMicrosecond);

// Loading includes the regeneration at its end.
void LoadHarmonicsGenerator(benchmark::State& state)
{
    MSignalGenerator g;
    PrepareHarmonics(g);
    MXMLItem root("Generator");
    g.StoreXML(root);
    MSignalGenerator loaded;
    for (auto _ : state) {
        loaded.LoadXML(root);
        benchmark::DoNotOptimize(loaded.GetOutput()[100]);
    }
}
BENCHMARK(LoadHarmonicsGenerator)->Unit(benchmark::kMicrosecond);

} // namespace
