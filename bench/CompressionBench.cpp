// Decompression against the peer tools on the same data: MBZIPStream
// against "bzip2 -dc" (both on libbz2) and MZLibStream against python3's
// zlib.decompress.

#include "bench/PeerTools.h"
#include "foundation/streams/MBZIPStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/streams/MZLibStream.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Each Read asks for 1 MiB; Drain asks for less only when fewer bytes remain.
constexpr int32_t ReadSize = 1 << 20;

// Reads the stream to its end in 1 MiB reads; returns the byte count.
int64_t Drain(MStream& stream, int64_t expected)
{
    std::vector<char> buffer(ReadSize);
    int64_t total = 0;
    while (total < expected) {
        // It never asks past expected: for 2.5 MiB the reads are 1, 1 and 0.5 MiB, so a stream
        // with trailing data is not read further.
        const int32_t n = stream.Read(buffer.data(), int32_t(std::min<int64_t>(ReadSize, expected - total)));
        // A zero or negative count ends the loop early; the caller sees the short total and
        // reports it.
        if (n <= 0)
            break;
        total += n;
        benchmark::DoNotOptimize(buffer.data());
    }
    return total;
}

struct BZip2Data {
    std::string path;
    int64_t size = 0; // uncompressed
};

// About 128 MiB of mostly noise, so the bzip2 file is about as large.
const BZip2Data& BZip2File()
{
    static const BZip2Data data = [] {
        BZip2Data d;
        const std::string raw = bench::PathOf("payload.bin");
        // SizeMiB(128) << 20 turns mebibytes into bytes, and the sample is built only once,
        // because the static lambda runs on first use.
        const std::string bytes = bench::SampleBytes(size_t(bench::SizeMiB(128)) << 20, 90);
        bench::WriteFile(raw, bytes);
        d.size = int64_t(bytes.size());
        // bzip2 -f replaces payload.bin with payload.bin.bz2. If the command fails, path stays
        // empty and the benchmark is skipped.
        if (std::system(("bzip2 -9 -f '" + raw + "'").c_str()) == 0)
            d.path = raw + ".bz2";
        return d;
    }();
    return data;
}

void BZip2Decompress(benchmark::State& state)
{
    const BZip2Data& data = BZip2File();
    if (data.path.empty()) {
        state.SkipWithError("bzip2 could not make the test file");
        return;
    }
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // The timed span includes opening the file and building the stream, not only the
        // decompressing reads.
        const auto start = bench::Clock::now();
        MStdFileStream file(MString::FromUTF8(data.path), MStdFileStream::ModeRead);
        MBZIPStream bzip(&file);
        if (Drain(bzip, data.size) != data.size)
            state.SkipWithError("short decompression");
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        // The peer runs after this side's time is taken, so its process never overlaps the
        // measured span. Only our seconds feed SetIterationTime; the peer's sum goes to the
        // report.
        peer += bench::TimeCommand(state, "bzip2 -dc '" + data.path + "' > /dev/null");
    }
    bench::ReportAgainstPeer(state, ours, peer, data.size);
}
BENCHMARK(BZip2Decompress)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

struct ZLibData {
    std::string path;
    std::string compressed;
    int64_t size = 0;
};

// About 64 MiB of mixed text and noise, compressed by MZLibStream.
const ZLibData& ZLibFile()
{
    static const ZLibData data = [] {
        ZLibData d;
        const std::string bytes = bench::SampleBytes(size_t(bench::SizeMiB(64)) << 20, 30);
        d.size = int64_t(bytes.size());
        MMemoryStream target;
        MZLibStream zlib(&target, true);
        zlib.Write(bytes.data(), int32_t(bytes.size()));
        zlib.Terminate();
        // The bytes are copied out only after Terminate and Close have run.
        zlib.Close();
        d.compressed.assign(reinterpret_cast<const char*>(target.GetData()), size_t(target.GetSize()));
        d.path = bench::PathOf("payload.zlib");
        // The data is kept on disk for the python peer and in memory for this side, so neither
        // timing reads the file.
        bench::WriteFile(d.path, d.compressed);
        return d;
    }();
    return data;
}

// Python times its own decompression only, as this side does.
double PythonInflateSeconds(benchmark::State& state, const std::string& path)
{
    // Only the decompress call sits between the two perf_counter readings, so interpreter start
    // and file reading are left out; the file path reaches the script as sys.argv[1].
    return bench::PythonReportedSeconds(state, "/usr/bin/python3",
                                        "import sys, time, zlib\n"
                                        "d = open(sys.argv[1], \"rb\").read()\n"
                                        "t = time.perf_counter()\n"
                                        "zlib.decompress(d)\n"
                                        "print(time.perf_counter() - t)",
                                        path);
}

void ZLibInflate(benchmark::State& state)
{
    const ZLibData& data = ZLibFile();
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        // This side reads from the in-memory copy, matching the script, which loads the file
        // before starting its clock.
        MMemoryStream source(data.compressed.data(), int32_t(data.compressed.size()));
        MZLibStream zlib(&source, false);
        if (Drain(zlib, data.size) != data.size)
            state.SkipWithError("short decompression");
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += PythonInflateSeconds(state, data.path);
    }
    bench::ReportAgainstPeer(state, ours, peer, data.size);
}
BENCHMARK(ZLibInflate)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
