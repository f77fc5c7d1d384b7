// Start-up with the built-in style "Minimalistic": opening the program's
// "mstyle" resource, loading it as the style's library and parsing it (fonts,
// icons, bitmaps, cursors and every element), against inflating the same
// style's directory and items with zlib alone.

#include "foundation/app/MModule.h"
#include "foundation/resources/MResourceLibrary.h"
#include "graphics/font/MFontEngine.h"
#include "ui/style/MParseOnlyStyle.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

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
        MParseOnlyStyle style;
        style.LoadDefaultResources();
        style.ParseStyle(nullptr);
        benchmark::DoNotOptimize(style.GetIcon(MStdIcon(0), nullptr, MDrawState()));
    }
}
BENCHMARK(BM_LoadAndParseBuiltInStyle)->Unit(benchmark::kMillisecond);

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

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

} // namespace
