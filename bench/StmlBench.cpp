// A help text of about 4 KB (tag sets, bullet items, rows) read into an item
// tree against the bare mark-up parser over the same bytes, and painted into a
// 600-pixel-wide bitmap against AlignedTextOut of its plain text.

#include "bench/PeerTools.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MFontDescriptor.h"
#include "graphics/stml/MSTML.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* const FontFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Built once on first call and shared by both benchmarks. Four tag sets come first, then chunks of
// a paragraph, a bullet item and a table row are appended until the text holds at least 4096
// bytes, so it ends a little over 4 KB.
const std::string& HelpText()
{
    static const std::string text = [] {
        std::string t = "<tagset name=name><b><cred></tagset><tagset name=value><cgreen></tagset>"
                        "<tagset name=shortcut><p><cgreen></tagset><tagset name=reference><cred><i></tagset>";
        for (int k = 0; t.size() < 4096; ++k) {
            // k numbers each paragraph's control, so the repeated chunks differ in their text.
            t += "<p><name>Control " + std::to_string(k)
                + "</name> sets the <value>gain</value> of the "
                  "<reference>envelope</reference> before the filter stage.";
            t += "<li>Drag up or down to change it; double-click resets it.</li>";
            t += "<tr><td width=30%>Range<td>-24 dB to <value>+24 dB</value></tr>";
        }
        return t;
    }();
    return text;
}

// The text without its tags, for the plain-text side.
MString PlainText()
{
    std::string plain;
    bool inTag = false;
    // Drops every character from a '<' up to and including the next '>', so "<b>x</b>" yields "x".
    // The tag-set definitions are nothing but tags and leave no text behind.
    for (char c : HelpText()) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    return MString::FromUTF8(plain);
}

// The mark-up parser with callbacks that only count.
class CountingParser : public MMLAttributeParser {
public:
    // Every element and text callback adds one to count and returns false. The peer therefore
    // tokenizes and parses the text without building any tree.
    bool OnElement(const MString&, MList<MAttribute, MListOwnsItems>*, bool) override
    {
        ++count;
        return false;
    }
    bool OnText(const MString&) override
    {
        ++count;
        return false;
    }
    int64_t count = 0;
};

// A software drawer that answers the style queries with one font and fixed colours.
class StyleOnBitmap : public MDrawer {
public:
    // The module is static, so it is made once and outlives every drawer. The font is opened from
    // the file path at size -12, the icon is a cleared 12 x 12 mask, and the inner drawer paints
    // into a 600 x 2000 bitmap.
    StyleOnBitmap()
    {
        static MModule module;
        MFontDescriptor file;
        file.SetPath(FontFile);
        font.OpenFile(file);
        font.SetSize(-12, 0);
        icon.SetSize(12, 12);
        icon.Clear();
        bitmap.SetSize(MPoint(600, 2000));
        target.SetTarget(&bitmap);
        SetInner(&target);
    }
    // Style queries get fixed answers: this one font for every standard font, black for the text
    // colour and red for all others, 16 for every metric, unscaled coordinates, the one icon and
    // no bitmap.
    MFont* GetFont(MStdFont) override { return &font; }
    MColor GetColor(MStdColor id) override
    {
        return id == MStdColor::Text ? MColor(0, 0, 0, 255) : MColor(200, 0, 0, 255);
    }
    MColor AdjustColor(MColor c) override { return c; }
    int32_t GetMetric(int32_t) override { return 16; }
    int32_t ScaleX(int32_t v) override { return v; }
    int32_t ScaleY(int32_t v) override { return v; }
    MAlphaMask* GetIcon(MStdIcon) override { return &icon; }
    MBitmap* GetBitmap(MStdBitmap) override { return nullptr; }

    MFont font;
    MAlphaMask icon;
    MBitmap bitmap;
    MDrawerToMBitmap target;
};

void ParseAgainstMarkupParser(benchmark::State& state)
{
    const MString text = MString::FromUTF8(HelpText());
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto start = bench::Clock::now();
        MSTML document(text);
        benchmark::DoNotOptimize(document.children.GetCount());
        const double seconds = bench::SecondsSince(start);
        // Only the tree build is reported as iteration time. The peer's seconds go only into the
        // totals that ReportAgainstPeer compares, together with the text's byte count.
        state.SetIterationTime(seconds);
        ours += seconds;

        start = bench::Clock::now();
        CountingParser parser;
        // A fresh tokenizer and parser are made each round, so the peer always starts from the
        // beginning of the text.
        MMLTokenizer tokenizer(text);
        parser.Parse(tokenizer);
        benchmark::DoNotOptimize(parser.count);
        peer += bench::SecondsSince(start);
    }
    bench::ReportAgainstPeer(state, ours, peer, int64_t(HelpText().size()));
}
BENCHMARK(ParseAgainstMarkupParser)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void PaintAgainstAlignedTextOut(benchmark::State& state)
{
    StyleOnBitmap drawer;
    MSTML document(MString::FromUTF8(HelpText()));
    const MString plain = PlainText();
    const MRect area(0, 0, 599, 1999);
    // The paint before the loop uses the same arguments as the timed one, so each timed round
    // repeats the same work.
    document.Paint(&drawer, -1, MColor(0, 0, 0, 0), area); // warms the glyph cache
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto start = bench::Clock::now();
        document.Paint(&drawer, -1, MColor(0, 0, 0, 0), area);
        const double seconds = bench::SecondsSince(start);
        state.SetIterationTime(seconds);
        ours += seconds;

        start = bench::Clock::now();
        // The peer draws the stripped text with the same font, colour and area, so the difference
        // is the tree's layout and per-tag styling.
        drawer.AlignedTextOut(&drawer.font, plain, 3, MColor(0, 0, 0, 255), area);
        peer += bench::SecondsSince(start);
    }
    bench::ReportAgainstPeer(state, ours, peer, int64_t(HelpText().size()));
}
BENCHMARK(PaintAgainstAlignedTextOut)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

} // namespace
