// The built-in style "Minimalistic". Start-up: opening the program's "mstyle"
// resource, loading it as the style's library and parsing it as the textured
// style (fonts, icons, bitmaps, cursors and every element), against inflating
// the same style's directory and items with zlib alone.

#include "bench/RecordedPaint.h"
#include "foundation/app/MModule.h"
#include "foundation/resources/MResourceLibrary.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ui/StyleComposite.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/value/MGuiNames.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

namespace pw = platform::window;

MModule& ProgramModule()
{
    static MModule* module = [] {
        auto* m = new MModule;
        MLoadGlobalResources(*m);
        MSetGlobalModule(m);
        return m;
    }();
    return *module;
}

void BM_LoadAndParseBuiltInStyle(benchmark::State& state)
{
    MInitFontEngine();
    ProgramModule();
    for (auto _ : state) {
        MTexturedStyle style;
        style.LoadDefaultResources();
        style.ParseStyle(nullptr);
        benchmark::DoNotOptimize(style.GetIcon(MStdIcon(0), nullptr, MDrawState()));
    }
}
BENCHMARK(BM_LoadAndParseBuiltInStyle)->Unit(benchmark::kMillisecond);

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Inflates the directory and then every deflated item of the style file.
void BM_InflateBuiltInStyleWithZlib(benchmark::State& state)
{
    MMemoryStream* stored = ProgramModule().GetResources().Find(MString("mstyle"))->GetMemoryStream();
    const uint8_t* file = stored->GetData();
    const uint32_t directorySize = ReadU32(file + 4);
    const uint8_t* data = file + 12 + directorySize;
    // The items' places, read once from the directory (the parse finds them the same way).
    MResourceLibrary library;
    stored->Seek(0, MSeekBegin);
    library.Load(*stored);
    std::vector<std::pair<int64_t, int64_t>> items;
    for (int32_t i = 0; i < library.GetResourceCount(); ++i) {
        MXMLItem* item = library.GetResource(i)->GetItem();
        items.emplace_back(item->GetAttribute(MString("offset"), int64_t(0)),
                           item->GetAttribute(MString("size"), int64_t(0)));
    }
    std::vector<uint8_t> out(1 << 20);
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, file + 12, directorySize);
        for (const auto& [offset, length] : items) {
            size = uLongf(out.size());
            uncompress(out.data(), &size, data + offset, uLong(length));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_InflateBuiltInStyleWithZlib)->Unit(benchmark::kMillisecond);

// A full repaint of a typical dialog painted by the built-in style (the golden
// composite at factor 1.0: every control type in four draw states), control by
// control through the style as the renderer paints them, against the same
// drawer calls recorded once and replayed on the same target.

struct Composite {
    Composite()
    {
        pw::Initialize(pw::BackendKind::Headless);
        composite = std::make_unique<test::StyleComposite>(1.0);
        composite->Show();
        target.SetSize(composite->Size());
        recorder.SetTarget(&target);
        bench::PaintTree(composite->Window(), recorder);
        complete = bench::ReplayMatches(recorder, target);
    }
    std::unique_ptr<test::StyleComposite> composite;
    MBitmap target;
    bench::RecordingBitmapDrawer recorder;
    bool complete = false;
};

Composite& TheComposite()
{
    static Composite* composite = new Composite;
    return *composite;
}

void BM_RepaintCompositeThroughTheStyle(benchmark::State& state)
{
    Composite& c = TheComposite();
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&c.target);
    for (auto _ : state) {
        bench::PaintTree(c.composite->Window(), drawer);
        benchmark::DoNotOptimize(c.target.GetPixelAddress(0, 0));
    }
}
BENCHMARK(BM_RepaintCompositeThroughTheStyle)->Unit(benchmark::kMicrosecond);

void BM_ReplayRecordedDrawerCalls(benchmark::State& state)
{
    Composite& c = TheComposite();
    if (!c.complete) {
        state.SkipWithError("the recorded calls do not repaint the composite");
        return;
    }
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&c.target);
    for (auto _ : state) {
        for (const auto& call : c.recorder.calls)
            call(drawer);
        benchmark::DoNotOptimize(c.target.GetPixelAddress(0, 0));
    }
    state.counters["calls"] = double(c.recorder.calls.size());
}
BENCHMARK(BM_ReplayRecordedDrawerCalls)->Unit(benchmark::kMicrosecond);

} // namespace
