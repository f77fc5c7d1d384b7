// Opening the preset window on a file of 10,000 stored presets (100 folders
// of 90 and 1,000 at the root, the root selected): construction through the
// first paint on the recording window system and the flat test style,
// against parsing the same file alone in the same run. The named owner lists
// names; the picture owner decodes and draws every preset of the root.
#include "bench/PeerTools.h"
#include "foundation/app/MModule.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

void UseBenchSandbox()
{
    static const bool once = [] {
        const std::string root = bench::PathOf("system");
        setenv("TARNWICK_SYSTEM_ROOT", root.c_str(), 1);
        setenv("HOME", (root + "/home").c_str(), 1);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            unsetenv(name);
        return true;
    }();
    (void)once;
}

struct NamedBenchOwner : MObject {
    bool StorePreset(MXMLItem*, int32_t, MControl*, bool) { return true; }
    bool LoadPreset(MXMLItem*, int32_t) { return true; }
    MPresetManagerT<NamedBenchOwner> manager;
};

// A 48 x 24 bitmap of the preset's colour, as the colour owners show them.
struct PictureBenchOwner : MObject {
    bool StorePreset(MXMLItem*, int32_t = 0, MControl* = nullptr, bool = false) { return true; }
    bool LoadPreset(MXMLItem*, int32_t) { return true; }
    bool GetPresetPreview(MXMLItem* preset, MContent& content)
    {
        auto bitmap = std::make_unique<MBitmap>(48, 24);
        bitmap->Fill(MColor::FromString(preset->GetAttribute("value", "")));
        content.SetOwnedBitmap(std::move(bitmap));
        return true;
    }
    MPresetManagerT<PictureBenchOwner> manager;
};

// The preset file in its stored form: every preset named and compressed.
void WritePresetFile(const MString& path)
{
    MXMLItem root("presets");
    const auto add = [](MXMLItem* folder, int32_t n) {
        auto* preset = new MXMLItem(folder, "preset");
        preset->SetAttribute("name", "Preset number " + MString::FromInt64(n));
        preset->SetAttribute("value", MColor(uint8_t(n * 7), uint8_t(n * 13), uint8_t(n * 29), 255).ToString());
        for (const char* name : {"attack", "decay", "sustain", "release", "cutoff", "resonance"})
            preset->SetAttribute(name, double(n % 97) / 7.0 + double(name[0]));
    };
    for (int32_t i = 0; i < 1000; ++i)
        add(&root, i);
    for (int32_t f = 0; f < 100; ++f) {
        auto* folder = new MXMLItem(&root, "Directory");
        folder->SetAttribute("Name", "Folder " + MString::FromInt64(f));
        for (int32_t i = 0; i < 90; ++i)
            add(folder, 1000 + f * 90 + i);
    }
    MPresetManagerBase::CompressPresets(root);
    root.SaveToFile(path, false, "utf-8");
}

struct Scene : test::UiScene {
    Scene()
    {
        static MModule module;
        style->recordPaints = false;
        editor = MakeWindow("editor", MPoint(800, 600));
        editor->Show();
    }
    std::unique_ptr<MControl> editor;
};

template <typename Owner>
void OpenPresetWindow(benchmark::State& state, const char* id)
{
    UseBenchSandbox();
    Scene scene;
    Owner owner;
    owner.manager.SetOwnerAndId(&owner, id);
    const MString path = owner.manager.GetPresetFilePath();
    WritePresetFile(path);
    double open = 0, parse = 0;
    for (auto _ : state) {
        auto start = bench::Clock::now();
        auto* window = owner.manager.ShowPresetWindow(scene.editor.get());
        window->PerformPaintDispatch();
        const double seconds = bench::SecondsSince(start);
        if (window->GetList()->GetItemCount() != 1000)
            state.SkipWithError("the root's presets are not listed");
        start = bench::Clock::now();
        MXMLItem document;
        document.LoadFromFile(path);
        parse += bench::SecondsSince(start);
        open += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["parse_ms"] = parse * 1000.0 / double(state.iterations());
    state.counters["ratio"] = open / parse;
}

void OpenNamed(benchmark::State& state) { OpenPresetWindow<NamedBenchOwner>(state, "BenchWindowNamed"); }
void OpenPicture(benchmark::State& state) { OpenPresetWindow<PictureBenchOwner>(state, "BenchWindowPicture"); }

} // namespace

BENCHMARK(OpenNamed)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPicture)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
