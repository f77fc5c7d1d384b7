// Preset files: compressing a library of 2,000 presets against python3's
// zlib.compress(…, 9) plus hexadecimal text of the same serialised presets,
// and merging two such libraries that share half their names. The preset
// manager: a step to the next preset of such a library's file against the
// parse of the file alone, and a randomization over a folder of 500 presets.

#include "bench/PeerTools.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "presets/files/MPresetManagerBase.h"
#include "presets/files/MPresetMerge.h"
#include "presets/manager/MPresetManagerT.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int32_t PresetCount = 2000;

// About 300 bytes of settings each, in folders of 50; names from first on.
std::unique_ptr<MXMLItem> PresetLibrary(int32_t first)
{
    auto root = std::make_unique<MXMLItem>("Synthpresets");
    MXMLItem* folder = nullptr;
    for (int32_t i = 0; i < PresetCount; ++i) {
        const int32_t n = first + i;
        if (i % 50 == 0) {
            folder = new MXMLItem(root.get(), "Directory");
            folder->SetAttribute("Name", "Folder " + MString::FromInt64(n / 50));
        }
        auto* preset = new MXMLItem(folder, "preset");
        preset->SetAttribute("name", "Preset number " + MString::FromInt64(n));
        preset->SetAttribute("info", "A sound made for the benchmark");
        for (const char* name : {"attack", "decay", "sustain", "release", "cutoff", "resonance", "drive"})
            preset->SetAttribute(name, double(n % 97) / 7.0 + double(name[0]));
        auto* envelope = new MXMLItem(preset, "Envelope");
        envelope->SetAttribute("points", "0,0;0.1,1;0.4,0.6;1,0");
        envelope->SetAttribute("curve", n % 3);
    }
    return root;
}

// Each preset as the compressed form serialises it, length-prefixed.
std::string SerialisedPresets(MXMLItem& root)
{
    MXMLItem::ItemList presets;
    MPresetManagerBase::CollectPresets(root, presets, false);
    std::string out;
    for (int32_t i = 0; i < presets.GetCount(); ++i) {
        MMemoryStream bytes;
        presets.GetItem(i)->SaveToStream(bytes, true, "utf-8");
        const uint32_t size = uint32_t(bytes.GetSize());
        out.append(reinterpret_cast<const char*>(&size), 4);
        out.append(reinterpret_cast<const char*>(bytes.GetData()), size);
    }
    return out;
}

// Python times its own loop only, as this side does: the mean of as many
// rounds as this side runs. The python3 on the PATH: with the same zlib,
// Debian's interpreter was several times slower here, and the faster peer is
// the stricter measure.
double PythonCompressSeconds(benchmark::State& state, const std::string& path, int64_t rounds)
{
    return bench::PythonReportedSeconds(state, "python3",
                                        "import binascii, struct, sys, time, zlib\n"
                                        "d = open(sys.argv[1], \"rb\").read()\n"
                                        "items = []\n"
                                        "at = 0\n"
                                        "while at < len(d):\n"
                                        "    n = struct.unpack_from(\"<I\", d, at)[0]\n"
                                        "    items.append(d[at + 4:at + 4 + n])\n"
                                        "    at += 4 + n\n"
                                        "rounds = int(sys.argv[2])\n"
                                        "t = time.perf_counter()\n"
                                        "for _ in range(rounds):\n"
                                        "    for b in items:\n"
                                        "        binascii.hexlify(zlib.compress(b, 9)).upper()\n"
                                        "print((time.perf_counter() - t) / rounds)",
                                        path + "' '" + std::to_string(rounds));
}

void CompressPresetLibrary(benchmark::State& state)
{
    const std::unique_ptr<MXMLItem> library = PresetLibrary(0);
    const std::string serialised = SerialisedPresets(*library);
    const std::string path = bench::PathOf("presets.bin");
    bench::WriteFile(path, serialised);
    // The peer runs before this side: a process started in between would
    // leave this process's pages to be faulted writable again inside the
    // timed part.
    const double peer
        = PythonCompressSeconds(state, path, state.max_iterations) * double(state.max_iterations);
    double ours = 0;
    for (auto _ : state) {
        MXMLItem tree;
        tree.Assign(*library);
        const auto start = bench::Clock::now();
        if (MPresetManagerBase::CompressPresets(tree) != PresetCount)
            state.SkipWithError("not every preset was compressed");
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
    }
    bench::ReportAgainstPeer(state, ours, peer, int64_t(serialised.size()));
}
BENCHMARK(CompressPresetLibrary)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void MergePresetLibraries(benchmark::State& state)
{
    const std::unique_ptr<MXMLItem> target = PresetLibrary(0);
    const std::unique_ptr<MXMLItem> source = PresetLibrary(PresetCount / 2);
    for (auto _ : state) {
        MXMLItem merged;
        merged.Assign(*target);
        const auto start = bench::Clock::now();
        if (MergePresets(merged, *source, 1, false) != PresetCount / 2)
            state.SkipWithError("unexpected merge count");
        state.SetIterationTime(bench::SecondsSince(start));
    }
}
BENCHMARK(MergePresetLibraries)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// An owner whose load takes one attribute, so the manager's own work is measured.
struct BenchOwner : MObject {
    bool StorePreset(MXMLItem*, int32_t, MControl*, bool) { return true; }
    bool LoadPreset(MXMLItem* preset, int32_t)
    {
        level = preset->GetAttribute("attack", 0.0);
        return true;
    }
    double level = 0;
    MPresetManagerT<BenchOwner> manager;
};

void StepPresetAgainstParse(benchmark::State& state)
{
    bench::UseSandboxFolders();
    BenchOwner owner;
    owner.manager.SetOwnerAndId(&owner, "BenchStep");
    const MString path = owner.manager.GetPresetFilePath();
    PresetLibrary(0)->SaveToFile(path, false, "utf-8");
    double step = 0, parse = 0;
    for (auto _ : state) {
        auto start = bench::Clock::now();
        {
            MXMLItem document;
            document.LoadFromFile(path);
        }
        parse += bench::SecondsSince(start);
        start = bench::Clock::now();
        if (!owner.manager.StepPreset(1))
            state.SkipWithError("no preset loaded");
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        step += seconds;
    }
    const double runs = double(state.iterations());
    state.counters["step_ms"] = step / runs * 1e3;
    state.counters["parse_ms"] = parse / runs * 1e3;
    state.counters["step_over_parse"] = parse > 0 ? step / parse : 0;
}
BENCHMARK(StepPresetAgainstParse)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

void RandomizeFolderOf500(benchmark::State& state)
{
    bench::UseSandboxFolders();
    BenchOwner owner;
    owner.manager.SetOwnerAndId(&owner, "BenchRandom");
    const std::unique_ptr<MXMLItem> library = PresetLibrary(0);
    MXMLItem file("BenchRandompresets");
    MXMLItem* randomizer = new MXMLItem(file, "Directory");
    randomizer->SetAttribute("Name", "Randomizer");
    MXMLItem::ItemList presets;
    MPresetManagerBase::CollectPresets(*library, presets, false);
    for (int32_t i = 0; i < 500; ++i)
        randomizer->AddChild(new MXMLItem(*presets.GetItem(i)));
    for (int32_t i = 0; i < 500; ++i)
        randomizer->GetChild(i)->CopySubItems(*presets.GetItem(i));
    file.SaveToFile(owner.manager.GetPresetFilePath(), false, "utf-8");
    MRandom::GetGlobal().Seed(1);
    for (auto _ : state)
        if (owner.manager.Randomize() != 500)
            state.SkipWithError("the randomizer did not use the folder");
}
BENCHMARK(RandomizeFolderOf500)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
