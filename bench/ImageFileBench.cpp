// Image decoding against PIL decoding the same files in the same run, and the
// rectangle copy and fill against memcpy and memset of the same bytes. The
// counter "peer_ms" is PIL's best time for the file.
#include "foundation/streams/MMemoryStream.h"
#include "graphics/bitmap/MBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// The Python peer writes the sample images into this folder, and Decode reads them back from it.
const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tarnwick-image-bench";

// Runs the peer once: it writes the files and reports its times.
const std::map<std::string, double>& PeerTimes()
{
    // The static runs the peer script at most once per process, on the first Decode. Every later
    // benchmark reuses the parsed times.
    static const std::map<std::string, double> times = [] {
        std::map<std::string, double> result;
        const std::string script = std::string(TARNWICK_BENCH_DIR) + "/image_peer.py";
        std::filesystem::create_directories(folder);
        const std::filesystem::path report = folder / "peer-times.txt";
        // Python's -I flag gives isolated mode. The script's stdout, one "name milliseconds" pair
        // per file, is redirected into the report file.
        const std::string command
            = "/usr/bin/python3 -I '" + script + "' '" + folder.string() + "' > '" + report.string() + "'";
        // If the script exits with a nonzero status, the map stays empty, so every Decode skips
        // with an error.
        if (std::system(command.c_str()) != 0)
            return result;
        std::ifstream in(report);
        std::string name;
        double ms = 0;
        // Reads whitespace-separated name and number pairs until one fails to parse. A repeated
        // name keeps its last time.
        while (in >> name >> ms)
            result[name] = ms;
        return result;
    }();
    return times;
}

// load points to an MBitmap member that reads from a stream, so one body serves the PNG, JPEG and
// TGA loaders.
void Decode(benchmark::State& state, const char* file, void (MBitmap::*load)(MStream&))
{
    const auto& peer = PeerTimes();
    // A file missing from the report means no peer time exists for it, so the benchmark is skipped
    // rather than run unpaired.
    if (!peer.count(file)) {
        state.SkipWithError("the PIL peer did not run");
        return;
    }
    // The whole file is read into memory before the loop, so disk reads are not part of the decode
    // time.
    std::ifstream in(folder / file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    MMemoryStream stream(data.data(), int32_t(data.size()));
    MBitmap bitmap;
    for (auto _ : state) {
        // Each round rewinds to byte 0, so every load decodes the same bytes from the start.
        stream.Rewind();
        (bitmap.*load)(stream);
        benchmark::DoNotOptimize(bitmap.GetData());
    }
    // The peer's time is only attached as a counter; nothing divides it against our time.
    state.counters["peer_ms"] = peer.at(file);
}

void LoadPNG(benchmark::State& state) { Decode(state, "rgba.png", &MBitmap::LoadPNG); }
void LoadJPEG(benchmark::State& state) { Decode(state, "photo.jpg", &MBitmap::LoadJPEG); }
void LoadTGARaw(benchmark::State& state) { Decode(state, "raw.tga", &MBitmap::LoadTGA); }
void LoadTGARunLength(benchmark::State& state) { Decode(state, "rle.tga", &MBitmap::LoadTGA); }

constexpr int32_t FrameWidth = 1920, FrameHeight = 1080;
// 1920 × 1080 × 4 = 8,294,400 bytes, the count that Memcpy and Memset touch and that all four
// region benchmarks report.
constexpr size_t FrameBytes = size_t(FrameWidth) * FrameHeight * 4;

void RegionCopy(benchmark::State& state)
{
    MBitmap source(FrameWidth, FrameHeight), target(FrameWidth, FrameHeight);
    // The source is filled once, outside the loop, so only the copy is timed.
    source.Fill(MColor(1, 2, 3, 4));
    for (auto _ : state) {
        MBitmapRegionCopy(target, source, target.GetRect(), MPoint(0, 0));
        // ClobberMemory makes the compiler treat the written pixels as observed, so the copy
        // cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Bytes per round times rounds gives a throughput that compares directly with Memcpy's.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes));
}

void Memcpy(benchmark::State& state)
{
    MBitmap source(FrameWidth, FrameHeight), target(FrameWidth, FrameHeight);
    for (auto _ : state) {
        std::memcpy(target.GetData(), source.GetData(), FrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes));
}

void RegionFill(benchmark::State& state)
{
    MBitmap target(FrameWidth, FrameHeight);
    for (auto _ : state) {
        MBitmapRegionFill(target, MColor(9, 9, 9, 9), target.GetRect());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes));
}

void Memset(benchmark::State& state)
{
    MBitmap target(FrameWidth, FrameHeight);
    for (auto _ : state) {
        // The region fill's colour has 9 in every channel, and memset mirrors it with the byte 9.
        std::memset(target.GetData(), 9, FrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes));
}

} // namespace

// Decoders report in milliseconds; the 8 MB region operations below report in microseconds.
BENCHMARK(LoadPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadJPEG)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTGARaw)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTGARunLength)->Unit(benchmark::kMillisecond);
BENCHMARK(RegionCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(RegionFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(Memset)->Unit(benchmark::kMicrosecond);
