// File-system operations against the peer tools on the same files: a
// recursive listing against find, a tree copy against "cp -r" and one large
// file copy against cp.

#include "bench/PeerTools.h"
#include "foundation/containers/MStringList.h"
#include "foundation/system/MFile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 20 folders of 500 small files each.
const std::string& SmallFileTree()
{
    // The lambda runs once, on the first call, so every benchmark shares one tree: 20 folders of
    // 500 files of 4096 bytes, 10,000 files and 40,960,000 bytes in all.
    static const std::string root = [] {
        const std::string path = bench::PathOf("tree");
        const std::string bytes = bench::SampleBytes(4096, 50);
        for (int d = 0; d < 20; ++d) {
            const std::string folder = path + "/folder " + std::to_string(d);
            std::filesystem::create_directories(folder);
            for (int f = 0; f < 500; ++f)
                bench::WriteFile(folder + "/file " + std::to_string(f) + ".bin", bytes);
        }
        return path;
    }();
    return root;
}

void RecursiveListing(benchmark::State& state)
{
    const std::string& tree = SmallFileTree();
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        MStringList list;
        MFile::GetFileList(true, true, "", MString::FromUTF8(tree), true, list);
        benchmark::DoNotOptimize(list.GetCount());
        const double seconds = bench::SecondsSince(start);
        // Only our own listing's seconds go to the benchmark's manual time; the peer command runs
        // in the same iteration but is summed separately into peer.
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state, "find '" + tree + "' > /dev/null");
    }
    bench::ReportAgainstPeer(state, ours, peer, 0);
}
// With manual time the reported figure is only what SetIterationTime records, so the find runs
// inside the loop add nothing to it.
BENCHMARK(RecursiveListing)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void CopyTree(benchmark::State& state)
{
    const std::string& tree = SmallFileTree();
    const std::string ourCopy = bench::PathOf("tree-ours");
    const std::string peerCopy = bench::PathOf("tree-peer");
    double ours = 0, peer = 0;
    for (auto _ : state) {
        // Both copies are removed first so that each copy makes a fresh destination; if peerCopy
        // already existed, "cp -r" would copy the tree into a folder inside it instead.
        std::filesystem::remove_all(ourCopy);
        std::filesystem::remove_all(peerCopy);
        const auto start = bench::Clock::now();
        MFile::CopyTree(MString::FromUTF8(tree), MString::FromUTF8(ourCopy));
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state, "cp -r '" + tree + "' '" + peerCopy + "'");
    }
    // The byte count is the whole tree, 20 * 500 * 4096 = 40,960,000; the listing above passes 0
    // because it copies no data.
    bench::ReportAgainstPeer(state, ours, peer, 20 * 500 * 4096);
}
BENCHMARK(CopyTree)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void CopyLargeFile(benchmark::State& state)
{
    // bench::SizeMiB gives a count of MiB, and shifting it by 20 turns it into bytes; a count of
    // 256 gives 268,435,456.
    const int64_t size = bench::SizeMiB(256) << 20;
    const std::string source = bench::PathOf("large.bin");
    bench::WriteFile(source, bench::SampleBytes(size_t(size), 50));
    const std::string ourCopy = bench::PathOf("large-ours.bin");
    const std::string peerCopy = bench::PathOf("large-peer.bin");
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        MFile::CopyFile(MString::FromUTF8(source), MString::FromUTF8(ourCopy));
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += bench::TimeCommand(state, "cp '" + source + "' '" + peerCopy + "'");
    }
    bench::ReportAgainstPeer(state, ours, peer, size);
}
BENCHMARK(CopyLargeFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
