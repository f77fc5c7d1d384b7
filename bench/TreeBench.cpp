// Trees of text rows in a 1920 x 1080 window on the recording window system
// and the flat test style, each step against the repaint of the same screen
// alone (invalidate and paint):
// - expanding: opening and closing a node of 10,000 children (open, scroll
//   update, repaint of one screen, then the same to close it);
// - stepping: a Down and an Up key (select, scroll, repaint of the two rows)
//   in the middle of a tree of 100,000 shown items over ten levels, against repainting the
//   same two rows twice; and a Down that scrolls by one row, then back,
//   against ExpandRepaintAlone's two whole repaints.
#include "controls/lists/MTreeControl.h"
#include "foundation/app/MModule.h"
#include "tests/support/ui/UiScene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

struct Module {
    Module() { static MModule module; }
};

struct Scene : Module, test::UiScene {
    std::unique_ptr<MControl> window;
    MTreeControl* tree = nullptr;
    MTreeControlItem* node = nullptr;

    // A closed node of `children` children after a few siblings, or `top` top-level chains ten levels deep.
    Scene(int32_t children, int32_t top)
    {
        style->recordPaints = false;
        window = MakeWindow("w", MPoint(1920, 1080));
        tree = new MTreeControl(window.get(), MString("tree"));
        tree->SetOverlayControl(true);
        tree->SetAutoDetectMinimalSize(false);
        tree->SetFlag(MControl::FlagGrowToMinimal, false);
        tree->SetItemHeight(20);
        tree->SetSize(MPoint(1920, 1080));
        auto* root = new MTreeControlItem(MString("root"));
        for (int32_t i = 0; i < 5; ++i)
            root->AddChild(new MTreeControlItem(MString::FromUTF8("Sibling " + std::to_string(i))));
        if (children > 0) {
            node = new MTreeControlItem(MString("Node"));
            root->AddChild(node);
            for (int32_t i = 0; i < children; ++i)
                node->AddChild(new MTreeControlItem(MString::FromUTF8("Child " + std::to_string(i))));
            node->SetOpen(false);
        }
        for (int32_t i = 0; i < top; ++i) {
            MTreeControlItem* parent = root;
            for (int32_t level = 0; level < 10; ++level) {
                auto* item = new MTreeControlItem(MString::FromUTF8("Item " + std::to_string(i)));
                parent->AddChild(item);
                parent = item;
            }
        }
        window->Show();
        tree->SetRoot(root);
        tree->Actualise();
        Tick();
    }
    void Tick()
    {
        windows.OnTimer();
        window->PerformPaintDispatch();
    }
    void Key(int32_t key) { tree->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, key)); }
    // Selects the chain in the middle of the tree (row 50,000) and scrolls it into view.
    MTreeControlItem* SelectMiddle()
    {
        MTreeControlItem* item = tree->GetRoot()->GetChild(tree->GetRoot()->GetChildCount() / 2);
        tree->SetSelected(item, false);
        tree->EnsureVisible(item);
        Tick();
        return item;
    }
    void Repaint()
    {
        tree->Invalidate();
        Tick();
    }
};

void ExpandAndCollapse(benchmark::State& state)
{
    Scene s(10000, 0);
    for (auto _ : state) {
        s.tree->ToggleOpen(s.node);
        s.Tick();
        s.tree->ToggleOpen(s.node);
        s.Tick();
    }
    state.counters["rows"] = s.tree->GetTotalRows();
}
BENCHMARK(ExpandAndCollapse)->Unit(benchmark::kMicrosecond);

void ExpandRepaintAlone(benchmark::State& state)
{
    Scene s(10000, 0);
    s.tree->ToggleOpen(s.node);
    s.Tick();
    for (auto _ : state) {
        s.Repaint();
        s.Repaint();
    }
}
BENCHMARK(ExpandRepaintAlone)->Unit(benchmark::kMicrosecond);

constexpr int32_t Up = 38, Down = 40;

void DownAndUp(benchmark::State& state)
{
    Scene s(0, 10000);
    s.SelectMiddle();
    for (auto _ : state) {
        s.Key(Down);
        s.Tick();
        s.Key(Up);
        s.Tick();
    }
    state.counters["rows"] = s.tree->GetTotalRows();
}
BENCHMARK(DownAndUp)->Unit(benchmark::kMicrosecond);

void StepRepaintAlone(benchmark::State& state)
{
    Scene s(0, 10000);
    MTreeControlItem* item = s.SelectMiddle();
    for (auto _ : state) {
        for (int32_t i = 0; i < 2; ++i) {
            s.tree->InvalidateItem(item);
            s.tree->InvalidateItem(item->GetChild(0));
            s.Tick();
        }
    }
}
BENCHMARK(StepRepaintAlone)->Unit(benchmark::kMicrosecond);

// Down on the bottom row scrolls by one row (the scroll update keeps the row
// count and steps the top row); the view and the selection are then put back,
// a second scroll.
void DownScrollingAndBack(benchmark::State& state)
{
    Scene s(0, 10000);
    MTreeControlItem* item = s.SelectMiddle();
    MTreeControlItem* top = s.tree->GetFirstVisibleItem();
    MTreeControlItem* bottom = top;
    for (int32_t i = 1; i < s.tree->GetCapacity(); ++i)
        bottom = s.tree->GetNextShownItem(bottom);
    s.tree->SetSelected(bottom, false);
    s.Tick();
    for (auto _ : state) {
        s.Key(Down);
        s.Tick();
        s.tree->SetSelected(bottom, false);
        s.tree->SetFirstVisible(top);
        s.Tick();
    }
    state.counters["first"] = s.tree->GetFirstVisibleRow();
    benchmark::DoNotOptimize(item);
}
BENCHMARK(DownScrollingAndBack)->Unit(benchmark::kMicrosecond);

} // namespace
