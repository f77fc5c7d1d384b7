// List boxes of text rows in a 1920 x 1080 window on the recording window
// system and the flat test style:
// - fixed-height rows: a page-down and back home (select, scroll, repaint
//   through the renderer) with 100,000 rows against the same with 100 rows
//   (the row count must not matter), and against the drawer work of those two
//   repaints (layer copies and fills, the row captions, copies to the back
//   buffer; recorded once) replayed straight on the same bitmaps;
// - variable-height rows, 100,000 of them: showing the last row and the first
//   again, and a page-down and back home, against measuring the rows of one
//   screen twice.
#include "bench/RendererReplay.h"
#include "controls/lists/MListBox.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/support/ui/UiScene.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/window/MRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The framework module (the font engine among others) for the whole run.
struct Module {
    Module() { static MModule module; }
};

struct Scene : Module, test::UiScene {
    std::unique_ptr<MControl> window;
    MListBox* list = nullptr;

    Scene(int32_t rows, int32_t itemHeight)
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(1920, 1080));
        list = new MListBox(window.get(), MString("list"));
        list->SetOverlayControl(true);
        list->SetAutoDetectMinimalSize(false);
        list->SetFlag(MControl::FlagGrowToMinimal, false);
        list->SetItemHeight(itemHeight);
        list->SetSize(MPoint(1920, 1080));
        list->EnsureItemList();
        for (int32_t i = 0; i < rows; ++i)
            list->GetItemList()->Add(
                new MListBoxItem(MContent(MString::FromUTF8("Row number " + std::to_string(i)), 0x18)));
        window->Show();
        list->Actualise();
        Tick();
    }
    void Tick()
    {
        windows.OnTimer();
        window->PerformPaintDispatch();
    }
    void Key(int32_t key) { list->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, key)); }
};

constexpr int32_t PageDown = 34, Home = 36;

void PageDownAndHome(benchmark::State& state)
{
    Scene s(int32_t(state.range(0)), 20);
    for (auto _ : state) {
        s.Key(PageDown);
        s.Tick();
        s.Key(Home);
        s.Tick();
    }
    state.counters["first"] = s.list->GetFirstVisible();
}
BENCHMARK(PageDownAndHome)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The pixel work of one screen of rows: what the list's paint asks the drawer for.
struct Screen {
    std::vector<MRect> rects;
    std::vector<MContent> captions;
};

Screen Capture(MListBox* list)
{
    Screen screen;
    for (int32_t i = list->GetFirstVisible(); i < list->GetFirstVisible() + list->GetPartiallyVisibleCount();
         ++i) {
        MRect r = list->GetItemRect(i);
        r.x1 += 2;
        r.x2 -= 2;
        screen.rects.push_back(r);
        screen.captions.push_back(list->GetItem(i)->GetContent(0));
    }
    return screen;
}

void PageDownAndHomeReplayed(benchmark::State& state)
{
    Scene s(100000, 20);
    const Screen top = Capture(s.list);
    s.Key(PageDown);
    const Screen down = Capture(s.list);
    s.Key(Home);
    s.Tick();
    std::vector<bench::RepaintStep> steps;
    // A page-down repaints the list (and its scroll bar), not the window around it.
    bench::RecordRepaint(s.list, steps);
    const MBitmap* listLayer = s.list->GetSlots().Get(MRenderer_MBitmap::LayerTag).GetPointer<MBitmap>();
    MBitmap& back = s.windowSystem->BackBuffer(s.window.get());
    MDrawerUsingStyle<MDrawerToMBitmap> layerDrawer(s.list, s.style);
    MDrawerToMBitmap backDrawer;
    backDrawer.SetTarget(&back);
    const MRect client = s.list->GetClientRect();
    for (auto _ : state) {
        for (const Screen* screen : {&down, &top})
            bench::ReplayRepaint(steps, layerDrawer, backDrawer, [&](const bench::RepaintStep& step) {
                if (step.layer != listLayer)
                    return;
                layerDrawer.SetClipRect(client.GetIntersection(step.area));
                for (size_t i = 0; i < screen->rects.size(); ++i)
                    screen->captions[i].Paint(layerDrawer, screen->rects[i]);
            });
        benchmark::DoNotOptimize(back.GetPixel(5, 5));
    }
}
BENCHMARK(PageDownAndHomeReplayed)->Unit(benchmark::kMicrosecond);

void VariableEnsureVisibleLastAndFirst(benchmark::State& state)
{
    Scene s(100000, 0);
    for (auto _ : state) {
        s.list->EnsureVisible(99999);
        s.list->EnsureVisible(0);
    }
    state.counters["rows"] = s.list->GetPartiallyVisibleCount();
}
BENCHMARK(VariableEnsureVisibleLastAndFirst)->Unit(benchmark::kMicrosecond);

void VariablePageDownAndHome(benchmark::State& state)
{
    Scene s(100000, 0);
    for (auto _ : state) {
        s.Key(PageDown);
        s.Key(Home);
    }
}
BENCHMARK(VariablePageDownAndHome)->Unit(benchmark::kMicrosecond);

void VariableMeasureTwoScreens(benchmark::State& state)
{
    Scene s(100000, 0);
    const int32_t rows = s.list->GetPartiallyVisibleCount();
    for (auto _ : state)
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t i = 0; i < rows; ++i)
                benchmark::DoNotOptimize(s.list->MeasureItem(i));
    state.counters["rows"] = rows;
}
BENCHMARK(VariableMeasureTwoScreens)->Unit(benchmark::kMicrosecond);

} // namespace
