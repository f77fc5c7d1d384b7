// The pitch detector on 60 seconds of a 44.1 kHz tone, against the bare
// transforms it runs for the same frames: per frame a forward FFT of 4096
// samples for the spectrum and a forward and an inverse FFT of 8192 samples
// for the autocorrelation, each on a fresh copy of its input.

#include "audio/analysis/MPitchDetectorFFT.h"
#include "audio/math/MFFT.h"
#include "bench/PeerTools.h"
#include "foundation/core/MNumeric.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Seconds = 60;
constexpr int32_t FrameSize = 4096, Hop = 2048;

std::vector<float> Tone()
{
    std::vector<float> samples(size_t(Rate) * Seconds);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(i) / Rate));
    return samples;
}

double SecondsOfDetector(const std::vector<float>& tone)
{
    const auto start = bench::Clock::now();
    auto detector = std::make_unique<MPitchDetectorFFT>();
    detector->SetSampleRate(Rate);
    detector->Feed(tone.data(), int32_t(tone.size()));
    benchmark::DoNotOptimize(detector->GetPitch());
    return bench::SecondsSince(start);
}

double SecondsOfTransforms(const std::vector<float>& tone)
{
    const auto start = bench::Clock::now();
    MFFT spectrum, autocorrelation;
    MFFTCreate(spectrum, FrameSize);
    MFFTCreate(autocorrelation, 2 * FrameSize);
    std::vector<float> frame(FrameSize), padded(2 * FrameSize, 0.0f);
    for (size_t at = 0; at + FrameSize <= tone.size(); at += Hop) {
        std::memcpy(frame.data(), tone.data() + at, FrameSize * sizeof(float));
        MFFTForward(spectrum, frame.data());
        std::memcpy(padded.data(), tone.data() + at, FrameSize * sizeof(float));
        std::memset(padded.data() + FrameSize, 0, FrameSize * sizeof(float));
        MFFTForward(autocorrelation, padded.data());
        MFFTInverse(autocorrelation, padded.data());
        benchmark::DoNotOptimize(frame.data());
        benchmark::DoNotOptimize(padded.data());
    }
    return bench::SecondsSince(start);
}

// ratio: the detector's time over the bare transforms' (goal: at most 1.5);
// ms_per_audio_s: the detector's cost per second of audio.
void PitchDetectorAgainstItsTransforms(benchmark::State& state)
{
    MDetectSimdFeatures();
    const std::vector<float> tone = Tone();
    // One untimed run of each first, so that neither pays for the first touch of its memory.
    SecondsOfDetector(tone);
    SecondsOfTransforms(tone);
    double detectorSeconds = 0, transformSeconds = 0;
    for (auto _ : state) {
        const double seconds = SecondsOfDetector(tone);
        state.SetIterationTime(seconds);
        detectorSeconds += seconds;
        transformSeconds += SecondsOfTransforms(tone);
    }
    const double runs = double(state.iterations());
    state.counters["detector_ms"] = detectorSeconds * 1000 / runs;
    state.counters["transforms_ms"] = transformSeconds * 1000 / runs;
    state.counters["ratio"] = transformSeconds > 0 ? detectorSeconds / transformSeconds : 0;
    state.counters["ms_per_audio_s"] = detectorSeconds * 1000 / runs / Seconds;
}
BENCHMARK(PitchDetectorAgainstItsTransforms)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
