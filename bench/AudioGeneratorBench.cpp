/*
 * Times MSignalGenerator::Regenerate in two configurations, with a bare MFFTInverse of the period
 * length as its peer. Each generator is configured once, before the timed loop, so every iteration
 * regenerates from unchanged settings.
 */
#include "audio/generator/MSignalGenerator.h"
#include "audio/math/MFFT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Regeneration in Harmonics mode with 256 harmonics against one bare inverse
// FFT of the same size (the work around the transform is the difference),
// and Normal mode with every layer and operation active and the widest
// smoothing kernel (the FFT convolution dominates).

namespace {

void BM_RegenerateHarmonics(benchmark::State& state)
{
    MSignalGenerator g;
    g.GetMode() = MSignalGenerator::Harmonics;
    MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    // Every harmonic slot is filled, with magnitudes 1/(j+1) and phases cycling through seven
    // values.
    h.Count = MSignalGenerator::MaxHarmonics;
    for (int j = 0; j < h.Count; ++j) {
        h.Magnitudes[j] = 1.0f / float(j + 1);
        h.Phases[j] = float(j % 7) / 7;
    }
    for (auto _ : state) {
        g.Regenerate();
        // Passing one output sample through DoNotOptimize keeps the regeneration from being
        // discarded.
        benchmark::DoNotOptimize(g.GetOutput()[100]);
    }
}
BENCHMARK(BM_RegenerateHarmonics);

void BM_InverseFFT(benchmark::State& state)
{
    MFFT fft;
    MFFTCreate(fft, MSignalGenerator::PeriodLength);
    std::vector<float> spectrum(MSignalGenerator::PeriodLength, 0.0f), data(spectrum.size());
    for (int j = 1; j <= MSignalGenerator::MaxHarmonics; ++j)
        spectrum[size_t(2 * j)] = 1.0f / float(j);
    for (auto _ : state) {
        // The copy is left untimed. Without it, the in-place inverse would transform its own
        // previous output on each iteration.
        state.PauseTiming();
        data = spectrum;
        state.ResumeTiming();
        MFFTInverse(fft, data.data());
        benchmark::DoNotOptimize(data[100]);
    }
}
BENCHMARK(BM_InverseFFT);

void BM_RegenerateNormalEverything(benchmark::State& state)
{
    MSignalGenerator g;
    for (int i = 0; i < MSignalGenerator::PeriodLength; ++i)
        g.GetCustomSample()[i] = float(std::sin(0.003 * i));
    g.GetHasCustomSample() = true;
    g.GetShapePosition() = 6.4;
    g.GetEnvelopeDepth() = 0.4;
    g.GetStepDepth() = 0.3;
    g.GetCustomSampleDepth() = 0.2;
    g.GetStepTypes()[2] = 13;
    g.GetSmoothness() = 1;
    MSignalGenerator::MOperations& op = g.GetOperations();
    op.Phase = 0.1;
    op.Skew = 0.3;
    op.FullSkew = -0.2;
    op.Halve = 0.25;
    // Each added harmonic gets weight 0.1 and a phase rising by 0.05 per index.
    for (int k = 0; k < MSignalGenerator::AddedHarmonics; ++k) {
        op.Harmonic[k] = 0.1;
        op.HarmonicPhase[k] = 0.05 * k;
    }
    op.TransformEnable = op.AmplitudeTransformEnable = true;
    for (auto _ : state) {
        g.Regenerate();
        benchmark::DoNotOptimize(g.GetOutput()[100]);
    }
}
BENCHMARK(BM_RegenerateNormalEverything)->Unit(benchmark::kMicrosecond);

} // namespace
