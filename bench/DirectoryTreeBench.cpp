// Opening a directory of 10,000 subdirectories in the directory tree (scan,
// sort, items, first paint of a 1920 x 1080 window on the recording window
// system and the flat test style), without and with icons, against listing
// the same directory with MFile::GetFileList alone. The fixture directory is
// made once below the system's temporary folder and removed at exit.
#include "controls/files/MDirectoryTreeControl.h"
#include "foundation/app/MModule.h"
#include "foundation/containers/MStringList.h"
#include "foundation/system/MFile.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int32_t Subdirectories = 10000;

// The parent with one child "big" that holds the subdirectories.
struct Fixture {
    Fixture()
    {
        root = fs::temp_directory_path() / ("tarnwick-directory-bench-" + std::to_string(std::random_device()()));
        fs::remove_all(root);
        for (int32_t i = 0; i < Subdirectories; ++i)
            fs::create_directories(root / "big" / ("Folder " + std::to_string(i)));
    }
    ~Fixture() { fs::remove_all(root); }
    fs::path root;
};

const Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

struct Module {
    Module() { static MModule module; }
};

struct Scene : Module, test::UiScene {
    std::unique_ptr<MControl> window;
    MDirectoryTreeControl* tree = nullptr;
    MDirectoryTreeDynamic* big = nullptr;

    explicit Scene(bool icons)
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(1920, 1080));
        tree = new MDirectoryTreeControl(window.get(), MString("tree"),
                                         MString::FromUTF8(TheFixture().root.string()), icons);
        tree->SetOverlayControl(true);
        tree->SetAutoDetectMinimalSize(false);
        tree->SetFlag(MControl::FlagGrowToMinimal, false);
        tree->SetSize(MPoint(1920, 1080));
        window->Show();
        tree->Actualise();
        Tick();
        big = tree->FindItem(MString("big"));
    }
    void Tick()
    {
        windows.OnTimer();
        window->PerformPaintDispatch();
    }
};

void OpenDirectory(benchmark::State& state, bool icons)
{
    Scene s(icons);
    for (auto _ : state) {
        s.tree->ToggleOpen(s.big);
        s.Tick();
        state.PauseTiming();
        s.tree->ToggleOpen(s.big); // closing drops the listing
        s.Tick();
        state.ResumeTiming();
    }
    state.counters["children"] = Subdirectories;
}

void OpenWithoutIcons(benchmark::State& state) { OpenDirectory(state, false); }
BENCHMARK(OpenWithoutIcons)->Unit(benchmark::kMillisecond);

void OpenWithIcons(benchmark::State& state) { OpenDirectory(state, true); }
BENCHMARK(OpenWithIcons)->Unit(benchmark::kMillisecond);

void GetFileListAlone(benchmark::State& state)
{
    const MString path = MString::FromUTF8((TheFixture().root / "big").string());
    for (auto _ : state) {
        MStringList names;
        MFile::GetFileList(true, false, path, path, false, names);
        benchmark::DoNotOptimize(names.GetCount());
    }
}
BENCHMARK(GetFileListAlone)->Unit(benchmark::kMillisecond);

} // namespace
