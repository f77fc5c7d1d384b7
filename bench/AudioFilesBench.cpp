// Loading a 60-second 44.1 kHz stereo WAV (16-bit integer and 32-bit float)
// against libsndfile reading the same file into floats with sf_readf_float,
// and against reading the file's bytes alone (the I/O floor). Each run
// allocates its output afresh, as a load of a new file does; the C library's
// heap keeps freed blocks for every contender alike, so that its heuristics
// (which return blocks of some sizes to the system and not others) do not
// turn the comparison into one of page faults.

#include "audio/files/MAudioFileReaders.h"
#include "audio/files/MSampleBuffer.h"
#include "bench/PeerTools.h"
#include "foundation/text/MString.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>

namespace {

// 32 MiB is the largest threshold the library accepts; every block here is smaller.
const bool heapKeepsBlocks
    = [] { return mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1; }();

constexpr int32_t Rate = 44100;
constexpr int32_t Frames = 60 * Rate;

// A RIFF WAVE file of stereo noise; returns its path.
std::string WriteWav(bool isFloat)
{
    const std::string path = (bench::WorkDirectory() / (isFloat ? "float32.wav" : "pcm16.wav")).string();
    const uint32_t bits = isFloat ? 32 : 16;
    const uint32_t block = 2 * bits / 8;
    const uint32_t dataSize = uint32_t(Frames) * block;
    std::ofstream out(path, std::ios::binary);
    const auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataSize);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(isFloat ? 3 : 1);
    u16(2);
    u32(Rate);
    u32(Rate * block);
    u16(uint16_t(block));
    u16(uint16_t(bits));
    out.write("data", 4);
    u32(dataSize);
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-1, 1);
    for (int32_t i = 0; i < Frames * 2; ++i) {
        if (isFloat) {
            const float v = noise(random);
            out.write(reinterpret_cast<const char*>(&v), 4);
        } else {
            u16(uint16_t(random()));
        }
    }
    return path;
}

// The file of the format, or empty when the heap policy could not be set.
std::string WavFile(benchmark::State& state, bool isFloat)
{
    static const std::string files[2] = {WriteWav(false), WriteWav(true)};
    if (!heapKeepsBlocks) {
        state.SkipWithError("the heap thresholds could not be set");
        return {};
    }
    return files[isFloat];
}

void Tarnwick(benchmark::State& state, bool isFloat)
{
    const std::string file = WavFile(state, isFloat);
    const MString path = MString::FromUTF8(file);
    for (auto _ : state) {
        MSampleBuffer buffer;
        MLoadWAV(buffer, path);
        benchmark::DoNotOptimize(buffer.GetChannel(1));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Frames);
}

void Libsndfile(benchmark::State& state, bool isFloat)
{
    const std::string path = WavFile(state, isFloat);
    for (auto _ : state) {
        SF_INFO info = {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file) {
            state.SkipWithError("libsndfile could not open the file");
            return;
        }
        const std::unique_ptr<float[]> samples(new float[size_t(info.frames) * size_t(info.channels)]);
        const sf_count_t read = sf_readf_float(file, samples.get(), info.frames);
        sf_close(file);
        if (read != Frames) {
            state.SkipWithError("libsndfile read too few frames");
            return;
        }
        benchmark::DoNotOptimize(samples.get());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Frames);
}

void ReadBytes(benchmark::State& state, bool isFloat)
{
    const std::string path = WavFile(state, isFloat);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        const std::unique_ptr<char[]> bytes(new char[size_t(size)]);
        const size_t read = std::fread(bytes.get(), 1, size_t(size), file);
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.get());
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Frames);
}

} // namespace

BENCHMARK_CAPTURE(Tarnwick, WAV16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libsndfile, WAV16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBytes, WAV16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Tarnwick, WAVFloat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Libsndfile, WAVFloat, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBytes, WAVFloat, true)->Unit(benchmark::kMillisecond);
