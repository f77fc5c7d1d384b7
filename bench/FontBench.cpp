// Font rendering and text layout against their peers in the same run:
// rendering every printable Latin-1 character at sizes 9 to 24 from an empty
// cache against PIL's FreeType rendering of the same characters and sizes
// (timed inside the script, interpreter start excluded); laying out 100 kB of
// text 400 pixels wide with a warm cache against a plain loop that sums the
// cached advances of the same text.

#include "bench/PeerTools.h"
#include "foundation/app/MModule.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MTextLayout.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const FontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// The module keeps the font engine up.
void EnsureModule() { static MModule module; }

void OpenFont(MFont& font, int pixels)
{
    EnsureModule();
    MFontDescriptor file;
    file.SetPath(FontFile);
    font.OpenFile(file);
    font.SetSize(-pixels, 0);
}

double PeerRenderSeconds(benchmark::State& state)
{
    const std::string out = bench::PathOf("pil-seconds.txt");
    bench::TimeCommand(state,
                       "/usr/bin/python3 '" TARNWICK_BENCH_DIR "/font_render_peer.py' '"
                           + std::string(FontFile) + "' > '" + out + "'");
    return std::atof(bench::ReadFile(out).c_str());
}

void RenderLatin1AgainstPil(benchmark::State& state)
{
    double ours = 0, peer = 0;
    MFont font;
    OpenFont(font, 9);
    for (auto _ : state) {
        const auto start = bench::Clock::now();
        for (int size = 9; size <= 24; ++size) {
            font.SetSize(-size, 0); // empties the cache
            for (int code = 0x20; code < 0x100; ++code)
                if (code < 0x7F || code >= 0xA0)
                    benchmark::DoNotOptimize(font.GetGlyph(MChar(char16_t(code))));
        }
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;
        peer += PeerRenderSeconds(state);
    }
    bench::ReportAgainstPeer(state, ours, peer, 16 * 191);
}
BENCHMARK(RenderLatin1AgainstPil)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

MString SampleText()
{
    static const char* const words[] = {"the",  "quick",  "brown",   "fox",      "jumps", "over",  "lazy",
                                        "dog",  "Preset", "volume",  "envelope", "café",  "naïve", "Öffnen",
                                        "über", "façade", "install", "folder",   "12.5",  "dB",    "(left)"};
    std::string text;
    for (size_t i = 0; text.size() < 100 * 1024; ++i) {
        text += words[(i * 7 + i / 3) % std::size(words)];
        text += i % 37 == 36 ? "\n" : " ";
    }
    return MString::FromUTF8(text);
}

void LayoutAgainstAdvanceSum(benchmark::State& state)
{
    MFont font;
    OpenFont(font, 12);
    const MString text = SampleText();
    font.GetTextWidth(text); // warms the cache
    double ours = 0, floor = 0;
    for (auto _ : state) {
        auto start = bench::Clock::now();
        MTextLayout layout;
        layout.Begin(0, 0, 399, 0x7FFFFFFD, MTextRun(text, &font), 0);
        int64_t glyphs = 0;
        for (MTextLayoutGlyph g; layout.NextGlyph(g);)
            ++glyphs;
        benchmark::DoNotOptimize(glyphs);
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;

        start = bench::Clock::now();
        int64_t sum = 0;
        for (int32_t i = 0; i < text.GetLength(); ++i)
            sum += font.GetGlyph(text.GetChar(i))->GetAdvance();
        benchmark::DoNotOptimize(sum);
        floor += bench::SecondsSince(start);
    }
    bench::ReportAgainstPeer(state, ours, floor, int64_t(text.GetLength()) * 2);
}
BENCHMARK(LayoutAgainstAdvanceSum)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
