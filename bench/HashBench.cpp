// Digests of one 256 MiB file against the peer tools: MMD5Stream against
// md5sum and MRIPEMDStream against "openssl dgst -ripemd160".

#include "bench/PeerTools.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MRIPEMDStream.h"
#include "foundation/streams/MStdFileStream.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Holds the generated input's path and its byte count; the byte count is what ReportAgainstPeer
// receives as the size.
struct HashData {
    std::string path;
    int64_t size = 0;
};

const HashData& HashFile()
{
    // The function-local static writes the file at most once per process, on the first call, so
    // both digest benchmarks read the same file. The shift by 20 turns SizeMiB's count into bytes;
    // for example 256 << 20 = 268,435,456.
    static const HashData data = [] {
        HashData d;
        d.path = bench::PathOf("digest-input.bin");
        const std::string bytes = bench::SampleBytes(size_t(bench::SizeMiB(256)) << 20, 50);
        bench::WriteFile(d.path, bytes);
        d.size = int64_t(bytes.size());
        return d;
    }();
    return data;
}

// Reads the file in 1 MiB pieces into the hash, as the installer's check does.
template <typename Hash>
void DigestAgainstPeer(benchmark::State& state, const std::string& peerCommand)
{
    const HashData& data = HashFile();
    // The 1 << 20 = 1,048,576-byte buffer is allocated once and reused by every round.
    std::vector<char> buffer(1 << 20);
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        // The file is opened inside the timed span, so its open cost counts toward our time.
        MStdFileStream file(MString::FromUTF8(data.path), MStdFileStream::ModeRead);
        Hash hash;
        // The loop stops as soon as Read returns zero or a negative count.
        for (int32_t n; (n = file.Read(buffer.data(), int32_t(buffer.size()))) > 0;)
            hash.Write(buffer.data(), n);
        hash.Finish();
        // Passing the hex digest to DoNotOptimize keeps the hashing from being discarded as unused
        // work.
        benchmark::DoNotOptimize(hash.GetDigestHex());
        const double seconds = bench::SecondsSince(start);
        // With UseManualTime, only our own digest becomes the iteration time. The peer's run is
        // timed separately and added to its own total.
        state.SetIterationTime(seconds);
        ours += seconds;
        // The path is wrapped in single quotes for the shell, and the peer's output is thrown
        // away.
        peer += bench::TimeCommand(state, peerCommand + " '" + data.path + "' > /dev/null");
    }
    bench::ReportAgainstPeer(state, ours, peer, data.size);
}

void MD5(benchmark::State& state) { DigestAgainstPeer<MMD5Stream>(state, "md5sum"); }
// Three manual-time rounds, each of which reads the whole file once.
BENCHMARK(MD5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void RIPEMD160(benchmark::State& state)
{
    DigestAgainstPeer<MRIPEMDStream>(state, "openssl dgst -ripemd160");
}
BENCHMARK(RIPEMD160)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
