/*
 * Each transform restores the same noise frame before every call, so the per-iteration copy is
 * timed on both sides. The FFTW side also repacks its output into the library's packed layout, so
 * both end with the same spectrum. The vector kernels run twice, once on the detected flags and
 * once with an empty feature set. Afterwards detection runs again, so no later benchmark inherits
 * the scalar setting.
 */
#include "audio/math/MFFT.h"
#include "audio/math/MVectorMath.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <random>
#include <vector>

// The real FFT against FFTW's r2c transform doing the same work for a caller:
// the frame copied into the transform's buffer, the spectrum in the packed
// layout. And the SSE kernels against their scalar loops.

namespace {

std::vector<float> Noise(int32_t n)
{
    std::vector<float> values(static_cast<size_t>(n));
    // The seed is the length, so a given size always yields the same values, and Noise(n + 1)
    // gives b a different sequence from a.
    std::mt19937 random(static_cast<uint32_t>(n));
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (float& v : values)
        v = value(random);
    return values;
}

void BM_MFFTForward(benchmark::State& state)
{
    const auto n = int32_t(state.range(0));
    const std::vector<float> frame = Noise(n);
    std::vector<float> data(static_cast<size_t>(n));
    // Detected before the transform is created, so it runs on the processor's flags rather than on
    // flags a scalar run may have left cleared.
    MDetectSimdFeatures();
    MFFT fft;
    MFFTCreate(fft, n);
    for (auto _ : state) {
        std::memcpy(data.data(), frame.data(), size_t(n) * sizeof(float));
        MFFTForward(fft, data.data());
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FFTWForward(benchmark::State& state)
{
    const auto n = int32_t(state.range(0));
    const std::vector<float> frame = Noise(n);
    std::vector<float> data(static_cast<size_t>(n));
    float* in = fftwf_alloc_real(size_t(n));
    fftwf_complex* out = fftwf_alloc_complex(size_t(n / 2 + 1));
    // FFTW_MEASURE tries candidate algorithms while planning and may scribble over in, which is
    // harmless because in is refilled every iteration and planning stays outside the timed loop.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    for (auto _ : state) {
        std::memcpy(in, frame.data(), size_t(n) * sizeof(float));
        fftwf_execute(plan);
        // DC and Nyquist bins are purely real, so their real parts take slots 0 and 1 and bins 1
        // to n/2 - 1 follow as real-imaginary pairs: for n = 4096 that is 2 + 2047 * 2 = 4096
        // floats, exactly filling data.
        data[0] = out[0][0];
        data[1] = out[n / 2][0];
        std::memcpy(data.data() + 2, out + 1, size_t(n / 2 - 1) * 2 * sizeof(float));
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
    state.SetItemsProcessed(state.iterations() * n);
}

// The flags of one path: the processor's (SSE) or none (scalar).
void SelectPath(bool simd)
{
    MDetectSimdFeatures();
    // An empty feature set sends the kernels down their scalar loops.
    if (!simd)
        MSetSimdFeaturesForTesting(MSimdFeatures());
}

void BM_VectorMix(benchmark::State& state)
{
    constexpr int32_t n = 8192;
    const std::vector<float> a = Noise(n), b = Noise(n + 1);
    std::vector<float> dst(n);
    SelectPath(state.range(0) != 0);
    for (auto _ : state) {
        MVectorMix(dst.data(), a.data(), b.data(), n, 0.3f, 0.7f);
        benchmark::ClobberMemory();
    }
    // Re-detecting restores the processor's flags, so the next benchmark does not inherit the
    // scalar setting.
    MDetectSimdFeatures();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VectorSum(benchmark::State& state)
{
    constexpr int32_t n = 8192;
    const std::vector<float> x = Noise(n);
    SelectPath(state.range(0) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MVectorSum(x.data(), n));
    MDetectSimdFeatures();
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_MFFTForward)->Arg(4096)->Arg(8192)->Arg(16384);
BENCHMARK(BM_FFTWForward)->Arg(4096)->Arg(8192)->Arg(16384);
// Argument 1: the SSE kernel; 0: the scalar loop.
BENCHMARK(BM_VectorMix)->Arg(1)->Arg(0);
BENCHMARK(BM_VectorSum)->Arg(1)->Arg(0);
