// The file list over a directory of 10,000 files: SetDirectory (listing,
// items, sort and actualise) without icons against MFile::GetFileList alone,
// which the goal allows twice the time; and with the 16-pixel icons, reported.
// One rename (its dialog answered at once) of the last row to a name that
// sorts first: the goal allows it 0.05 times one SetDirectory without icons.
#include "controls/dialogs/MEditTextDialog.h"
#include "controls/files/MFileListBox.h"
#include "foundation/app/MModule.h"
#include "foundation/containers/MStringList.h"
#include "foundation/system/MFile.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int32_t FileCount = 10'000;

// The directory of files, made once per process and removed at exit.
struct Folder {
    Folder()
    {
        path = std::filesystem::temp_directory_path() / ("filelistbench-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        // Names in an order that is not the sorted one.
        for (int32_t i = 0; i < FileCount; ++i)
            std::ofstream(path / ("take " + std::to_string((i * 7919) % FileCount) + ".wav")) << i;
    }
    ~Folder() { std::filesystem::remove_all(path); }
    MString Path() const { return MString::FromUTF8(path.string()); }
    std::filesystem::path path;
};

const Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

struct Module {
    Module() { static MModule module; }
};

struct Scene : Module, test::UiScene {
    explicit Scene(bool icons)
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(800, 600));
        list = new MFileListBox(window.get(), MString("list"), icons);
        window->SetLayout(list);
        window->Show();
    }
    std::unique_ptr<MControl> window;
    MFileListBox* list = nullptr;
};

void GetFileListAlone(benchmark::State& state)
{
    const MString path = TheFolder().Path();
    for (auto _ : state) {
        MStringList names;
        MFile::GetFileList(false, true, path, path, false, names, nullptr);
        benchmark::DoNotOptimize(names.GetCount());
    }
}
BENCHMARK(GetFileListAlone)->Unit(benchmark::kMillisecond);

void SetDirectory(benchmark::State& state)
{
    const MString path = TheFolder().Path();
    Scene scene(state.range(0) != 0);
    for (auto _ : state) {
        scene.list->SetDirectory(path, nullptr);
        benchmark::DoNotOptimize(scene.list->GetItemCount());
    }
}
BENCHMARK(SetDirectory)->ArgName("icons")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void RenameLastToFirst(benchmark::State& state)
{
    Scene scene(false);
    scene.list->SetDirectory(TheFolder().Path(), nullptr);
    MString typed;
    scene.windowSystem->modalLoop = [&](MControl* window) {
        static_cast<MEditTextDialog*>(window)->SetEditText(typed);
        window->EndModal(int32_t(MModalValue::Ok));
    };
    const MString last("take 9999.wav"), first("a take.wav");
    for (auto _ : state) {
        state.PauseTiming();
        scene.list->SelectFile(last);
        typed = first;
        state.ResumeTiming();
        scene.list->RenameFile();
        state.PauseTiming();
        scene.list->SelectFile(first);
        typed = last;
        scene.list->RenameFile();
        scene.windowSystem->log.clear();
        state.ResumeTiming();
    }
    if (scene.list->GetCurrentFileName() != last || scene.list->GetItem(FileCount - 1)->fileName != last)
        state.SkipWithError("the rename did not take its place");
}
BENCHMARK(RenameLastToFirst)->Unit(benchmark::kMillisecond);

} // namespace
