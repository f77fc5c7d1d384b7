// The waveform picture of 10 minutes of 44.1 kHz stereo in 1920 x 200
// columns, against the bare minimum-maximum pass over the same blocks of both
// channels: the picture adds one span per column and the blur on top.

#include "audio/files/MSampleBuffer.h"
#include "audio/math/MVectorMath.h"
#include "bench/PeerTools.h"
#include "foundation/core/MNumeric.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Frames = Rate * 600;
constexpr int32_t Width = 1920, Height = 200;

void FillTone(MSampleBuffer& buffer)
{
    buffer.SetSize(2, Frames);
    for (int32_t i = 0; i < Frames; ++i) {
        const double t = double(i) / Rate;
        // A tone whose loudness swells, so the columns differ in height.
        const double envelope = 0.5 + 0.45 * std::sin(2 * std::numbers::pi * 0.1 * t);
        buffer.GetChannel(0)[i] = float(envelope * std::sin(2 * std::numbers::pi * 220.0 * t));
        buffer.GetChannel(1)[i] = float(envelope * std::sin(2 * std::numbers::pi * 331.0 * t));
    }
}

double SecondsOfPicture(const MSampleBuffer& buffer, MBitmap& bitmap)
{
    const auto start = bench::Clock::now();
    bitmap.Fill(MColor(255, 255, 255, 0));
    buffer.RenderToBitmap(&bitmap, false, 0, Frames - 1, -1, 1, MColor(200, 40, 40, 255), MColor(40, 40, 200, 255),
                          0);
    benchmark::DoNotOptimize(bitmap.GetData());
    return bench::SecondsSince(start);
}

double SecondsOfMinMax(const MSampleBuffer& buffer)
{
    const auto start = bench::Clock::now();
    for (int32_t ch = 0; ch < 2; ++ch) {
        int64_t consumed = 0;
        for (int32_t column = 1; column <= Width; ++column) {
            const int64_t end = int64_t(column) * Frames / Width;
            float m, M;
            MVectorMinMax(buffer.GetChannel(ch) + consumed, int32_t(end - consumed), &m, &M);
            benchmark::DoNotOptimize(m);
            benchmark::DoNotOptimize(M);
            consumed = end;
        }
    }
    return bench::SecondsSince(start);
}

// ratio: the picture's time over the bare min-max pass (goal: at most 1.5).
void PictureAgainstItsMinMaxPass(benchmark::State& state)
{
    MDetectSimdFeatures();
    MSampleBuffer buffer;
    FillTone(buffer);
    MBitmap bitmap(Width, Height);
    // One untimed run of each first, so that neither pays for the first touch of its memory.
    SecondsOfPicture(buffer, bitmap);
    SecondsOfMinMax(buffer);
    double pictureSeconds = 0, minMaxSeconds = 0;
    for (auto _ : state) {
        const double seconds = SecondsOfPicture(buffer, bitmap);
        state.SetIterationTime(seconds);
        pictureSeconds += seconds;
        minMaxSeconds += SecondsOfMinMax(buffer);
    }
    const double runs = double(state.iterations());
    state.counters["picture_ms"] = pictureSeconds * 1000 / runs;
    state.counters["minmax_ms"] = minMaxSeconds * 1000 / runs;
    state.counters["ratio"] = minMaxSeconds > 0 ? pictureSeconds / minMaxSeconds : 0;
}
BENCHMARK(PictureAgainstItsMinMaxPass)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
