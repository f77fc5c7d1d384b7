// A popup menu of 30 rows with icons on the recording window system and the
// flat test style: the popup (measuring, placing, showing) until its first
// frame is presented, against repainting the same menu window alone.
#include "controls/lists/MMenu.h"
#include "foundation/app/MModule.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The framework module (the font engine among others) for the whole run.
struct Module {
    Module() { static MModule module; }
};

struct Scene : Module, test::UiScene {
    std::unique_ptr<MControl> owner;
    std::unique_ptr<MMenu> menu;

    Scene()
    {
        style->recordPaints = false;
        owner = MakeWindow("owner", MPoint(800, 600));
        owner->Show();
        menu = std::make_unique<MMenu>(nullptr, MString("menu"));
        for (int32_t i = 0; i < 30; ++i)
            menu->AddItem(
                new MMenuItem(MString::FromUTF8("Menu entry " + std::to_string(i)), MStdIcon(i % 40), i));
    }
    void Present()
    {
        windows.OnTimer();
        menu->PerformPaintDispatch();
    }
};

void MenuPopupUntilPresented(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        s.menu->Popup(s.owner.get());
        s.Present();
        state.PauseTiming();
        s.menu->Cancel();
        state.ResumeTiming();
    }
    state.counters["width"] = s.menu->GetWidth();
}
BENCHMARK(MenuPopupUntilPresented)->Unit(benchmark::kMicrosecond);

void MenuRepaintAlone(benchmark::State& state)
{
    Scene s;
    s.menu->Popup(s.owner.get());
    s.Present();
    for (auto _ : state) {
        s.menu->Invalidate();
        s.Present();
    }
    state.counters["width"] = s.menu->GetWidth();
}
BENCHMARK(MenuRepaintAlone)->Unit(benchmark::kMicrosecond);

} // namespace
