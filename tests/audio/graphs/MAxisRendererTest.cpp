/*
 * Tests how MAxisRenderer lists lay out axis labels in a strip and what they generate from Fill.
 * Rule recomputes the expected layout from the drawer's measured text extents. Entries at
 * positions exactly 0 and 1 sit flush against the axis ends. The others are centred on their pixel
 * and placed greedily from the end back toward the start, each keeping the gap; any that do not
 * fit are dropped. Each layout test calls BuildLabels and compares Intervals of the result with
 * Rule, so both must measure along the axis in the same direction. Vertical axes are therefore
 * converted to distances from the strip's bottom. Further tests check Fill's texts and positions,
 * and that dropped entries become minor lines when the option is on.
 */
#include "audio/graphs/MAxisRenderer.h"

// Its environment keeps the font engine up for the whole program.
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gmock/gmock.h>

#include <climits>

using namespace test;

namespace {

// Texts are measured by the flat style's drawer (box glyphs).
class MAxisRendererTest : public UiTest {
protected:
    // The drawer is built from the style, so label sizes come from the same measurement that
    // BuildLabels uses.
    MAxisRendererTest() : drawer(style) {}

    struct Interval {
        // An inclusive pixel range along the axis; the defaulted equality lets vectors of them be
        // compared directly.
        int64_t start, end;
        bool operator==(const Interval&) const = default;
    };
    // The layout rule worked out from the measured extents: the two ends flush,
    // the rest greedy from the end, each keeping the gap. Intervals along the
    // axis in increasing position; dropped entries' indices from the end.
    struct Expected {
        std::vector<int32_t> indices;
        std::vector<Interval> intervals;
        std::vector<int32_t> dropped;
    };
    // s and e are the first and last pixel of the axis, and gap is the spacing passed to
    // BuildLabels. It returns the placed entries in increasing position, with the dropped indices
    // counted down from the end.
    Expected Rule(const MAxisRendererList& r, double s, double e, double viewStart, double viewEnd, int32_t gap)
    {
        const int32_t count = r.GetEntryCount();
        const bool whole = viewStart == 0 && viewEnd == 1;
        std::vector<int64_t> p(count), w(count);
        for (int32_t i = 0; i < count; ++i) {
            const MPoint size = r.GetEntry(i).text.GetSize(drawer);
            // A single-pixel axis, where s equals e, gives every label zero width.
            w[i] = e == s ? 0 : (horizontal ? size.x : size.y);
            // A zoomed view rescales positions so that viewStart maps to 0 and viewEnd to 1. For
            // example, 0.5 in the view 0.25..0.5 becomes 1.
            const double v = whole ? r.GetEntry(i).position : (r.GetEntry(i).position - viewStart) / (viewEnd - viewStart);
            // Truncation toward zero: position 0.3 on the axis 0..99 gives 29.7, which becomes
            // pixel 29.
            p[i] = int64_t(std::trunc(v * (e - s) + s));
        }
        Expected x;
        // INT_MIN and INT_MAX mean there is no bound yet on where the next label may start or end.
        int64_t low = INT_MIN, high = INT_MAX;
        int32_t first = 0, last = count;
        std::vector<std::pair<int32_t, Interval>> taken;
        // The check is on the raw position, not the view position, so the entry at 1 stays flush
        // at the end even when zoomed. It occupies p - w + 1 .. p, and the next label must end at
        // least gap pixels before it.
        if (count > 0 && r.GetEntry(count - 1).position == 1) {
            taken.push_back({count - 1, {p[count - 1] - w[count - 1] + 1, p[count - 1]}});
            high = p[count - 1] - w[count - 1] - gap;
            --last;
        }
        std::optional<std::pair<int32_t, Interval>> start;
        // A start entry is taken flush only when there are at least two entries. A single entry at
        // 0 falls through to the loop and is centred, as SingleEntriesAtTheEnds expects.
        if (count > 1 && r.GetEntry(0).position == 0) {
            start = {0, {p[0], p[0] + w[0] - 1}};
            low = p[0] + w[0] + gap;
            first = 1;
        }
        for (int32_t i = last - 1; i >= first; --i) {
            // Centred on its pixel: for p = 50 and w = 21 the label spans 40..60.
            const int64_t a = p[i] - w[i] / 2, b = a + w[i] - 1;
            // A dropped entry does not move high, so an earlier entry may still fit where this one
            // did not.
            if (a >= low && b <= high) {
                taken.push_back({i, {a, b}});
                // high moves below this label by the gap, matching the end entry's bound p - w -
                // gap.
                high = a - gap - 1;
            } else {
                x.dropped.push_back(i);
            }
        }
        if (start)
            taken.push_back(*start);
        // taken holds the end entry, then the others in falling index, then the start entry.
        // Reading it backwards gives increasing positions.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            x.indices.push_back(it->first);
            x.intervals.push_back(it->second);
        }
        return x;
    }
    std::vector<Interval> Intervals(const MAxisRenderer::Layout& layout, const MRect& strip)
    {
        std::vector<Interval> v;
        for (const auto& label : layout.labels)
            v.push_back(horizontal ? Interval {label.rect.x1, label.rect.x2}
                                   : Interval {strip.y2 - label.rect.y2, strip.y2 - label.rect.y1});
        return v;
    }
    std::vector<std::string> Texts(const MAxisRenderer::Layout& layout)
    {
        std::vector<std::string> v;
        for (const auto& label : layout.labels)
            v.push_back(label.text.GetText().ToUTF8());
        return v;
    }

    MDrawerUsingStyle<MDrawerToMBitmap> drawer;
    bool horizontal = true;
    // The horizontal strip is 100 pixels long (0..99) and 16 high.
    const MRect strip {0, 0, 99, 15};
};

TEST_F(MAxisRendererTest, NoEntriesNoLabels)
{
    MAxisRendererList renderer;
    renderer.minorLines = true;
    MAxisRenderer::Layout layout;
    // The 10 passed as the fifth argument matches the gap that Rule is given throughout.
    renderer.BuildLabels(&drawer, strip, 1, layout, 10, 0, 1);
    EXPECT_TRUE(layout.labels.empty());
    EXPECT_TRUE(layout.minorLines.empty());
    // With nothing dropped, no minor lines appear and the flag stays false even though the option
    // is on.
    EXPECT_FALSE(layout.minorLinesFlag);
}

TEST_F(MAxisRendererTest, HorizontalLayoutsFollowTheRule)
{
    struct Case {
        const char* what;
        int32_t from, to, step;
        double viewStart, viewEnd;
    };
    const Case cases[] = {
        {"0 % .. 100 % by 10, whole view", 0, 100, 10, 0, 1},
        {"single entry at 0", 0, 0, 10, 0, 1},
        {"the view 0.25 .. 0.5", 0, 100, 25, 0.25, 0.5},
        {"0 % .. 100 % by 10, zoomed", 0, 100, 10, 0.3, 0.7},
    };
    for (const Case& c : cases) {
        MAxisRendererPercents renderer(c.from, c.to, c.step);
        MAxisRenderer::Layout layout;
        renderer.BuildLabels(&drawer, strip, 1, layout, 10, c.viewStart, c.viewEnd);
        const Expected expected = Rule(renderer, strip.x1, strip.x2, c.viewStart, c.viewEnd, 10);
        EXPECT_EQ(Intervals(layout, strip), expected.intervals) << c.what;
        ASSERT_EQ(layout.labels.size(), expected.indices.size()) << c.what;
        for (size_t i = 0; i < expected.indices.size(); ++i) {
            const auto& label = layout.labels[i];
            EXPECT_EQ(label.text.GetText(), renderer.GetEntry(expected.indices[i]).text.GetText()) << c.what;
            // Labels on a horizontal axis take the strip's full height.
            EXPECT_EQ(label.rect.y1, strip.y1);
            EXPECT_EQ(label.rect.y2, strip.y2);
            // BuildLabels writes each placed rectangle back into its entry.
            EXPECT_EQ(label.rect, renderer.GetEntry(expected.indices[i]).rect) << "the entries keep the layout";
        }
        EXPECT_TRUE(layout.minorLines.empty()) << "option off";
    }

    // The labels stay inside the axis: 0 % flush right of the start, 100 % flush left of the end.
    MAxisRendererPercents renderer(0, 100, 10);
    MAxisRenderer::Layout layout;
    renderer.BuildLabels(&drawer, strip, 1, layout, 10, 0, 1);
    ASSERT_GE(layout.labels.size(), 2u);
    EXPECT_EQ(layout.labels.front().text.GetText().ToUTF8(), "0%");
    EXPECT_EQ(layout.labels.front().rect.x1, 0);
    EXPECT_EQ(layout.labels.back().text.GetText().ToUTF8(), "100%");
    EXPECT_EQ(layout.labels.back().rect.x2, 99);
    // Eleven labels 0%..100% cannot all fit into 100 pixels with a gap of 10.
    EXPECT_LT(layout.labels.size(), 11u) << "not every label fits into 100 pixels";

    // Zoomed to 0.25 .. 0.5 the entries at 0.25 and 0.5 land on the strip's ends, centred.
    MAxisRendererPercents quarters(0, 100, 25);
    // The entries are 0, 25, 50, 75 and 100 %, so entries 1 and 2 (0.25 and 0.5) map to view
    // positions 0 and 1, that is, pixels 0 and 99.
    quarters.BuildLabels(&drawer, strip, 1, layout, 10, 0.25, 0.5);
    EXPECT_DOUBLE_EQ(quarters.GetEntry(1).pixel, strip.x1);
    EXPECT_DOUBLE_EQ(quarters.GetEntry(2).pixel, strip.x2);
    EXPECT_DOUBLE_EQ(quarters.GetEntry(2).viewPosition, 1);
}

TEST_F(MAxisRendererTest, SingleEntriesAtTheEnds)
{
    MAxisRendererList renderer;
    renderer.AddEntry(MContent("only", 0x18), 0);
    MAxisRenderer::Layout layout;
    renderer.BuildLabels(&drawer, strip, 1, layout, 10, 0, 1);
    ASSERT_EQ(layout.labels.size(), 1u);
    const int32_t w = renderer.GetEntry(0).extent;
    EXPECT_GT(w, 0);
    // For one entry at 0 the centring rule applies, so half its width hangs before the strip's
    // start.
    EXPECT_EQ(layout.labels[0].rect.x1, -(w / 2)) << "centred on its point";

    renderer.Clear();
    renderer.AddEntry(MContent("only", 0x18), 1);
    // At position 1 the flush end rule holds even for a single entry.
    renderer.BuildLabels(&drawer, strip, 1, layout, 10, 0, 1);
    ASSERT_EQ(layout.labels.size(), 1u);
    EXPECT_EQ(layout.labels[0].rect.x2, 99) << "flush against the end";
    EXPECT_EQ(layout.labels[0].rect.x1, 99 - w + 1);
}

TEST_F(MAxisRendererTest, VerticalAxisCountsFromTheBottom)
{
    horizontal = false;
    // The column spans rows 10..109, 100 pixels, which is why Rule is given the axis 0..99.
    const MRect column(0, 10, 30, 109);
    MAxisRendererPercents renderer(0, 100, 50);
    MAxisRenderer::Layout layout;
    renderer.BuildLabels(&drawer, column, 2, layout, 10, 0, 1);
    const Expected expected = Rule(renderer, 0, column.GetHeight() - 1, 0, 1, 10);
    EXPECT_EQ(Intervals(layout, column), expected.intervals);
    ASSERT_EQ(Texts(layout), (std::vector<std::string> {"0%", "50%", "100%"}));
    EXPECT_EQ(layout.labels.front().rect.y2, column.y2) << "0 % at the bottom";
    EXPECT_EQ(layout.labels.back().rect.y1, column.y1) << "100 % at the top";
    EXPECT_DOUBLE_EQ(layout.labels.front().pixel, column.y2);
    // Vertical pixels count upward from y2: 109 - 99 = 10, the column's top row.
    EXPECT_DOUBLE_EQ(layout.labels.back().pixel, column.y2 - 99);
    EXPECT_EQ(layout.labels[1].rect.x1, column.x1);
    // A vertical label spans the column's full width.
    EXPECT_EQ(layout.labels[1].rect.x2, column.x2);
}

TEST_F(MAxisRendererTest, FillsGiveTextsAndPositions)
{
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<double> positions;
    };
    MAxisRendererPercents percents(-100, 100, 50);
    MAxisRendererIntegers integers(7, 8, 9);
    MAxisRendererPercents single(3, 3, 1);
    MAxisRendererPercents stepZero(0, 100, 0);
    MAxisRendererPercents backwards(10, 0, 5);
    // Positions spread evenly from 0 to 1, so the five percents -100..100 by 50 sit at multiples
    // of 0.25.
    const std::pair<MAxisRendererList*, Case> cases[] = {
        {&percents, {"-100 .. 100 by 50", {"-100%", "-50%", "0%", "50%", "100%"}, {0, 0.25, 0.5, 0.75, 1}}},
        {&integers, {"integers 0 .. 10", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                     {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}}},
        {&single, {"to = from: one entry at 0", {"3%"}, {0}}},
        {&stepZero, {"step 0: the entry of from only", {"0%"}, {0}}},
        {&backwards, {"to below from", {}, {}}},
    };
    for (const auto& [renderer, c] : cases) {
        std::vector<std::string> texts;
        std::vector<double> positions;
        for (int32_t i = 0; i < renderer->GetEntryCount(); ++i) {
            texts.push_back(renderer->GetEntry(i).text.GetText().ToUTF8());
            positions.push_back(renderer->GetEntry(i).position);
            EXPECT_EQ(renderer->GetEntry(i).text.GetTextFlags(), 0x18);
        }
        EXPECT_EQ(texts, c.texts) << c.what;
        ASSERT_EQ(positions.size(), c.positions.size()) << c.what;
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR(positions[i], c.positions[i], 1e-15) << c.what;
    }
    // Fill replaces the earlier entries rather than adding to them.
    integers.Fill(1, 3);
    EXPECT_EQ(integers.GetEntryCount(), 3);
    EXPECT_EQ(integers.GetEntry(2).text.GetText().ToUTF8(), "3");
}

TEST_F(MAxisRendererTest, DroppedEntriesBecomeMinorLinesWithTheOption)
{
    // The strip spans x 20..139, 120 pixels, which is too narrow for 33 integer labels.
    const MRect narrow(20, 0, 139, 15);
    struct Case {
        const char* what;
        bool option;
        double viewStart, viewEnd;
    };
    const Case cases[] = {
        {"option off", false, 0, 1},
        {"option on", true, 0, 1},
        {"option on, zoomed", true, 0.25, 0.5},
        {"option off, zoomed", false, 0.25, 0.5},
    };
    for (const Case& c : cases) {
        MAxisRendererIntegers renderer(0, 0, 0);
        renderer.Fill(1, 33);
        renderer.minorLines = c.option;
        MAxisRenderer::Layout layout;
        renderer.BuildLabels(&drawer, narrow, 1, layout, 10, c.viewStart, c.viewEnd);
        const Expected expected = Rule(renderer, narrow.x1, narrow.x2, c.viewStart, c.viewEnd, 10);
        EXPECT_EQ(Intervals(layout, narrow), expected.intervals) << c.what;
        EXPECT_EQ(layout.minorLinesFlag, c.option) << c.what;
        ASSERT_FALSE(expected.dropped.empty()) << "33 labels do not fit";
        EXPECT_EQ(Texts(layout).front(), "1") << c.what;
        EXPECT_EQ(Texts(layout).back(), "33") << c.what;
        std::vector<std::pair<double, double>> lines;
        for (int32_t i : expected.dropped) {
            const MAxisRenderer::Label& entry = renderer.GetEntry(i);
            // In a zoomed view, only dropped entries whose view position lies in [0, 1) get a
            // line.
            const bool visible = c.viewStart == 0 || (entry.viewPosition >= 0 && entry.viewPosition < 1);
            if (c.option && visible)
                lines.emplace_back(entry.viewPosition * (narrow.x2 - narrow.x1) + narrow.x1, entry.position);
        }
        ASSERT_EQ(layout.minorLines.size(), lines.size()) << c.what;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_DOUBLE_EQ(layout.minorLines[i].first, lines[i].first) << c.what;
            EXPECT_DOUBLE_EQ(layout.minorLines[i].second, lines[i].second) << c.what;
        }
        if (c.option && c.viewStart == 0) {
            // In the whole view every entry is exactly one of a label or a minor line.
            EXPECT_EQ(layout.labels.size() + layout.minorLines.size(), 33u) << "every position marked";
        }
    }
}

} // namespace
