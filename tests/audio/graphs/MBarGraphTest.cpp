/*
 * Tests MBarGraph over two bases: octave bars for harmonics and step-sequencer bars. BarGraphScene
 * owns the value array and the bar count, and the graph reads the count through a pointer, so a
 * test changes count and the next paint or event sees it at once. Mouse input goes either through
 * the window (Dispatch), which tracks button state as for a user, or straight to OnSystemEvent
 * (Event), which reports whether the graph takes the event. Change notifications are posted and
 * reach ItemLog only after Deliver. Paint checks compare pixels with GraphBlendedPixel of colours
 * that PaintGraph captured from the same drawer.
 */
#include "audio/graphs/MBarGraph.h"
#include "audio/generator/MSignalGenerator.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/audio/graphs/GraphTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <vector>

using namespace test;

namespace {

template <typename Graph>
class BarGraphScene : public GraphEditorScene {
protected:
    // A thousand values is more room than any bar count these tests set.
    BarGraphScene() : values(1000, 0.0f)
    {
        graph.SetCountPointerOf(count);
        editor->AddGraph(&graph);
        graph.ChangeEvent.AddHandler(&changes, &ItemLog::On);
        // A plot height that is a multiple of 8 gives exact quantisation halves.
        editor->SetSize(MPoint(editor->GetWidth(), editor->GetHeight() + (8 - Plot().GetHeight() % 8) % 8));
        // The relayout recomputes the plot after the resize. The padding (8 - h % 8) % 8 turns a
        // plot height of 123 into 128 and leaves 120 unchanged.
        editor->Relayout();
    }
    // Bar geometry at the full view: the plot's width split evenly, both edges counted.
    double BarWidth() const { return double(Plot().GetWidth()) / count; }
    // Edges truncate i * width and each right edge is the next left minus one, so bars tile
    // without gaps or overlap. For example, a width of 400 split into 8 bars makes each 50 wide.
    int32_t BarLeft(int i) const { return Plot().x1 + int32_t(i * BarWidth()); }
    int32_t BarRight(int i) const { return BarLeft(i + 1) - 1; }
    int32_t BarMiddle(int i) const { return (BarLeft(i) + BarRight(i)) / 2; }
    // The minimum maps to the bottom row y2, and rows rise in proportion to the value, truncated
    // toward y2.
    int32_t YOf(double v) const
    {
        return Plot().y2
            - int32_t((v - graph.GetMinimum()) * Plot().GetHeight()
                      / (graph.GetMaximum() - graph.GetMinimum()));
    }
    // Through the window, so that the editor's button flags are set as for the user.
    int32_t Dispatch(int32_t kind, MPoint at, uint8_t modifiers = 0)
    {
        // Positions are given in editor coordinates and converted to window coordinates before
        // dispatch.
        return window->DispatchSystemEvent(MSystemEvent(kind, editor->ControlToWindow(at), modifiers));
    }
    bool Event(int32_t kind, MPoint at)
    {
        // With no modifiers, this reports whether the graph alone takes the event, bypassing the
        // window's button tracking.
        return graph.OnSystemEvent(editor, MSystemEvent(kind, editor->ControlToWindow(at), 0));
    }
    void PaintGraph()
    {
        bitmap.SetSize(editor->GetWidth(), editor->GetHeight());
        bitmap.Fill(White);
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(editor, style);
        drawer.SetTarget(&bitmap);
        drawer.ResetClipRect();
        // The fill colour and the blue highlight at alpha 50 are taken from the drawer used for
        // this paint, so expectations match it.
        full = graph.GetColor(editor, &drawer);
        highlight = drawer.GetColor(MStdColor::Blue).WithScaledAlpha(50);
        graph.Paint(editor, &drawer);
    }
    int32_t NonWhitePixels() const
    {
        int32_t n = 0;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                n += bitmap.GetPixel(x, y) != White;
        return n;
    }

    struct ItemLog : MEventTarget {
        std::vector<int> items;
        // The comma expression logs the item and returns true.
        bool On(MOnItemParams<int>* params) { return items.push_back(params->item), true; }
    } changes;
    std::vector<float> values;
    int count = 8;
    Graph graph;
    MBitmap bitmap;
    MColor full, highlight;
};

// The harmonic bars with the count set through a reference.
class HarmonicBars : public MBarGraph<MOctaveBarGraphArrayBase> {
public:
    // Exposes SetCountPointer so the fixture can bind count.
    void SetCountPointerOf(int& n) { SetCountPointer(&n); }
};

class BarGraphTest : public BarGraphScene<HarmonicBars> {
protected:
    BarGraphTest() { graph.SetValues(values.data()); }
};

TEST_F(BarGraphTest, NothingWithoutBarsOrWithBarsBelowOnePixel)
{
    const int tooMany = Plot().GetWidth() + 1;
    // A count of zero, a negative count, or bars narrower than one pixel mean nothing is painted
    // and no click is taken.
    for (int n : {0, -3, tooMany}) {
        SCOPED_TRACE(n);
        count = n;
        PaintGraph();
        EXPECT_EQ(NonWhitePixels(), 0);
        EXPECT_FALSE(Event(MSystemEvent::LeftDown, MPoint(Plot().x1, Plot().y1)));
        EXPECT_FALSE(Event(MSystemEvent::RightDown, MPoint(Plot().x1, Plot().y1)));
    }
    count = Plot().GetWidth();
    PaintGraph();
    EXPECT_GT(NonWhitePixels(), 0) << "one pixel per bar still paints";
}

TEST_F(BarGraphTest, LeftClicksSetTheBarUnderThePointer)
{
    graph.SetMinimum(-1.0);
    // With a minimum of -1 and a maximum of 1 the range is 2. For example, for h = 128 the bottom
    // row gives -1 + 2 / 128 = -0.984375.
    const double range = 2.0, h = Plot().GetHeight();
    const struct {
        const char* name;
        int bar;
        int32_t y;
        double expected;
    } cases[] = {
        {"above the maximum", 2, Plot().y1 - 30, 1.0},
        {"below the minimum", 3, Plot().y2 + 30, -1.0},
        {"top row", 4, Plot().y1, 1.0},
        {"bottom row: one pixel above the minimum", 5, Plot().y2, -1.0 + range / h},
        {"a quarter down", 6, Plot().y1 + int32_t(h / 4), 1.0 - range / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pressed inside, then dragged to the point: the editor holds the mouse.
        Dispatch(MSystemEvent::LeftDown, MPoint(BarMiddle(c.bar), Plot().y1 + 5), MKeyModifiers::LeftButton);
        // The press happened inside the plot at y1 + 5, so the editor keeps the mouse and the move
        // may leave the plot; values outside are clamped.
        Dispatch(MSystemEvent::MouseMove, MPoint(BarMiddle(c.bar), c.y), MKeyModifiers::LeftButton);
        Dispatch(MSystemEvent::LeftUp, MPoint(BarMiddle(c.bar), c.y));
        EXPECT_NEAR(values[c.bar], c.expected, 1e-6);
    }
    // Changes are posted, so no handler has run before Deliver.
    EXPECT_TRUE(changes.items.empty()) << "posted";
    Deliver();
    // The press, move and release leave each bar logged twice.
    EXPECT_EQ(changes.items, (std::vector<int> {2, 2, 3, 3, 4, 4, 5, 5, 6, 6}));
}

TEST_F(BarGraphTest, QuantisedLevelsWithHalvesGoingUp)
{
    graph.SetMinimum(-1.0);
    // Five steps give the levels -1, -0.5, 0, 0.5 and 1. The loop also goes two rows beyond each
    // edge of the plot.
    graph.SetSteps(5);
    const int32_t h = Plot().GetHeight();
    ASSERT_EQ(h % 8, 0);
    for (int32_t y = Plot().y1 - 2; y <= Plot().y2 + 2; ++y) {
        Dispatch(MSystemEvent::LeftDown, MPoint(BarMiddle(0), y), MKeyModifiers::LeftButton);
        Dispatch(MSystemEvent::LeftUp, MPoint(BarMiddle(0), y));
        const float v = values[0];
        EXPECT_TRUE(v == -1.0f || v == -0.5f || v == 0.0f || v == 0.5f || v == 1.0f) << y << ": " << v;
    }
    // Three eighths down is 0.25, exactly between 0 and 0.5.
    Dispatch(MSystemEvent::LeftDown, MPoint(BarMiddle(1), Plot().y1 + h * 3 / 8), MKeyModifiers::LeftButton);
    // The press lands at 0.25 exactly, midway between two levels, and rounds up to 0.5.
    EXPECT_EQ(values[1], 0.5f);
    // One eighth down is 0.75, between 0.5 and 1.
    Dispatch(MSystemEvent::MouseMove, MPoint(BarMiddle(2), Plot().y1 + h / 8), MKeyModifiers::LeftButton);
    // No LeftUp followed bar 1's press, so the window still holds the left button and this move
    // drags bar 2.
    EXPECT_EQ(values[2], 1.0f);
}

TEST_F(BarGraphTest, ClicksBesideTheBarsAreTakenAndChangeNothing)
{
    std::fill(values.begin(), values.end(), 0.25f);
    // The positions are left of the plot, one column past the last bar, and far right.
    for (int32_t x : {Plot().x1 - 1, Plot().x1 - 100, BarRight(count - 1) + 1, Plot().x2 + 100}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Event(MSystemEvent::LeftDown, MPoint(x, Plot().y1)));
        EXPECT_TRUE(Event(MSystemEvent::RightDown, MPoint(x, Plot().y1)));
    }
    // Every value is still 0.25, so the taken clicks edited nothing.
    EXPECT_EQ(std::count(values.begin(), values.end(), 0.25f), int(values.size()));
    Deliver();
    EXPECT_TRUE(changes.items.empty());
    EXPECT_FALSE(Event(MSystemEvent::MouseMove, MPoint(BarMiddle(0), Plot().y1)))
        << "a move without a button";
    EXPECT_FALSE(Event(MSystemEvent::LeftUp, MPoint(BarMiddle(0), Plot().y1)));
}

TEST_F(BarGraphTest, DragsChangeOnlyTheBarUnderThePointer)
{
    std::fill(values.begin(), values.end(), 0.25f);
    // A right-button press or drag resets a bar to this base value.
    graph.SetBase(0.5);
    // Right button: reset to the base, here and on the way.
    Dispatch(MSystemEvent::RightDown, MPoint(BarMiddle(2), Plot().y1), MKeyModifiers::RightButton);
    // The drag jumps straight from bar 2 to bar 5, so the bars between are not touched.
    Dispatch(MSystemEvent::MouseMove, MPoint(BarMiddle(5), Plot().y1), MKeyModifiers::RightButton);
    EXPECT_EQ(values[2], 0.5f);
    EXPECT_EQ(values[5], 0.5f);
    EXPECT_EQ(values[3], 0.25f) << "skipped bars keep their values";
    EXPECT_EQ(values[4], 0.25f);
    // Both buttons held: the left wins.
    Dispatch(MSystemEvent::LeftDown, MPoint(BarMiddle(4), Plot().y1),
             MKeyModifiers::LeftButton | MKeyModifiers::RightButton);
    // With both buttons held, the drag to the top row sets the maximum of 1.
    Dispatch(MSystemEvent::MouseMove, MPoint(BarMiddle(6), Plot().y1),
             MKeyModifiers::LeftButton | MKeyModifiers::RightButton);
    EXPECT_EQ(values[4], 1.0f);
    EXPECT_EQ(values[6], 1.0f);
    Dispatch(MSystemEvent::LeftUp, MPoint(BarMiddle(6), Plot().y1));
    Dispatch(MSystemEvent::RightUp, MPoint(BarMiddle(6), Plot().y1));
    // Both buttons are released first, so this move edits nothing.
    Dispatch(MSystemEvent::MouseMove, MPoint(BarMiddle(7), Plot().y1));
    EXPECT_EQ(values[7], 0.25f) << "released: moves change nothing";
    Deliver();
    // Each edited bar is logged once here, in the order it changed.
    EXPECT_EQ(changes.items, (std::vector<int> {2, 5, 4, 6}));

    // A reset bar has no height: nothing but its outline row on the base line.
    PaintGraph();
    // A bar at the base value has no height, so the rows just above and below the base stay white.
    const int32_t x = BarMiddle(5), base = YOf(0.5);
    EXPECT_EQ(bitmap.GetPixel(x, base - 1), White);
    EXPECT_EQ(bitmap.GetPixel(x, base + 1), White);
}

TEST_F(BarGraphTest, BarsGrowFromTheBaseInAlternatingColours)
{
    std::fill(values.begin(), values.end(), 0.5f);
    graph.SetBase(0.5);
    values[2] = 0.25f; // below the base: drawn downward
    values[4] = 0.75f;
    values[5] = 0.75f;
    PaintGraph();
    // Even bars are filled at alpha 100 and odd bars at 80 over white.
    const MColor even = GraphBlendedPixel(full.WithScaledAlpha(100), White);
    const MColor odd = GraphBlendedPixel(full.WithScaledAlpha(80), White);
    const int32_t base = YOf(0.5), low = YOf(0.25), high = YOf(0.75);
    // Bar 2 spans base .. y(0.25): inside the fill colour, its edges the outline F over it.
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(2), (base + low) / 2), even);
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(2), base - 1), White) << "nothing above the base line";
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(2), low + 1), White);
    // The bar's far row and its left column are drawn in the full colour over the fill.
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(2), low), GraphBlendedPixel(full, even, true));
    EXPECT_EQ(bitmap.GetPixel(BarLeft(2), (base + low) / 2), GraphBlendedPixel(full, even, true));
    // Bars 4 and 5 rise above it.
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(4), (base + high) / 2), even);
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(5), (base + high) / 2), odd);
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(4), high - 1), White);
}

TEST_F(BarGraphTest, OctaveBarsAreHighlighted)
{
    // The asserted highlighted indices, 0, 1, 3, 7, 15 and 255, are each one less than a power of
    // two.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(graph.IsHighlighted(i), i == 0 || i == 1 || i == 3 || i == 7) << i;
    EXPECT_TRUE(graph.IsHighlighted(15));
    EXPECT_TRUE(graph.IsHighlighted(255));
    EXPECT_FALSE(graph.IsHighlighted(254));

    values[1] = 0.5f;
    values[2] = 0.5f;
    PaintGraph();
    // This row lies midway between the value 0 and the value 0.5, inside both bars.
    const int32_t y = (YOf(0) + YOf(0.5)) / 2;
    const MColor column = GraphBlendedPixel(highlight, White);
    // A highlighted bar gets a blue column over the plot's whole height.
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(1), Plot().y1 + 2), column) << "the whole column";
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(2), Plot().y1 + 2), White);
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(1), y),
              GraphBlendedPixel(highlight, GraphBlendedPixel(full.WithScaledAlpha(150), White)))
        << "odd highlighted bar in F150 under the column";
    // Bar 2 is not highlighted and even, so it shows plain alpha 100.
    EXPECT_EQ(bitmap.GetPixel(BarMiddle(2), y), GraphBlendedPixel(full.WithScaledAlpha(100), White));
}

TEST_F(BarGraphTest, NarrowBarsAreSolidInTheFullColourWithOutlines)
{
    for (int width : {1, 2}) {
        SCOPED_TRACE(width);
        // Bars of one and two pixels wide.
        count = Plot().GetWidth() / width;
        std::fill(values.begin(), values.end(), 0.5f);
        for (bool outline : {true, false}) {
            graph.SetInput(outline);
            PaintGraph();
            // With input on, a narrow bar is solid in the full colour; with it off, at alpha 80.
            // The left and right columns then match.
            const MColor expected = GraphBlendedPixel(outline ? full : full.WithScaledAlpha(80), White);
            EXPECT_EQ(bitmap.GetPixel(BarLeft(5), YOf(0.25)), expected);
            EXPECT_EQ(bitmap.GetPixel(BarRight(5), YOf(0.25)), expected);
        }
        // Input is restored for the next width.
        graph.SetInput(true);
    }
}

TEST_F(BarGraphTest, EmptyValueRangeNeitherPaintsNorEdits)
{
    // With the default maximum of 1, shown by the top-row cases above, a minimum of 1 leaves no
    // value range.
    graph.SetMinimum(1.0);
    values[0] = 0.25f;
    PaintGraph();
    EXPECT_EQ(NonWhitePixels(), 0);
    EXPECT_FALSE(Event(MSystemEvent::LeftDown, MPoint(BarMiddle(0), Plot().y1)));
    EXPECT_EQ(values[0], 0.25f);
}

TEST_F(BarGraphTest, ZoomedViewMapsBarsAndValues)
{
    SetView(0.5, 1.0, 0.0, 0.5);
    // px is the width the full content would take at this zoom, so a plot width of 400 gives px
    // 800 and bars 100 wide.
    const double px = Plot().GetWidth() / 0.5, w = px / count, py = Plot().GetHeight() / 0.5;
    // Bar 5 starts at left + (int)(5w - 0.5 px).
    const int32_t left5 = Plot().x1 + int32_t(5 * w - 0.5 * px);
    Dispatch(MSystemEvent::LeftDown, MPoint(left5 + 1, Plot().y1), MKeyModifiers::LeftButton);
    EXPECT_NEAR(values[5], 1.0 - 0.5, 1e-6) << "the top row of the lower half view";
    Dispatch(MSystemEvent::MouseMove, MPoint(left5 + 1, Plot().y1 + int32_t(py / 4)),
             MKeyModifiers::LeftButton);
    // py / 4 is half the plot height, midway through the value view 0..0.5.
    EXPECT_NEAR(values[5], 0.25, 1e-6);
}

// The step bars with the count bound as the step sequencer does.
class StepBars : public MBarGraph<MStepSequencerGraphBase> {
public:
    // The step base keeps the count pointer as a plain member.
    void SetCountPointerOf(int& n) { count = &n; }
};

class StepBarGraphTest : public BarGraphScene<StepBars> {
protected:
    StepBarGraphTest()
    {
        graph.values = values.data();
        graph.generator = &generator;
        // stepEvent is only wired to the graph once a test assigns it as the owner.
        stepEvent.AddHandler(&steps, &ItemLog::On);
    }
    MSignalGenerator generator;
    MStepSequencerGraphBase::StepEvent stepEvent;
    ItemLog steps;
};

TEST_F(StepBarGraphTest, PaintTypeStampsTheStepAndTellsTheOwner)
{
    generator.GetStepTypes()[2] = 3;
    generator.GetStepTypes()[4] = 3;
    generator.GetStepTypes()[6] = 3;
    // A paint type of -1 still sets the value but stamps no step type.
    graph.paintType = -1;
    Dispatch(MSystemEvent::LeftDown, MPoint(BarMiddle(2), Plot().y1), MKeyModifiers::LeftButton);
    EXPECT_EQ(values[2], 1.0f);
    EXPECT_EQ(generator.GetStepTypes()[2], 3) << "no type without a paint type";

    // Once an owner is set, each stamped step is reported to it.
    graph.owner = &stepEvent;
    graph.paintType = 7;
    Dispatch(MSystemEvent::MouseMove, MPoint(BarMiddle(4), Plot().y1), MKeyModifiers::LeftButton);
    EXPECT_EQ(generator.GetStepTypes()[4], 7);
    graph.paintType = 37;
    Dispatch(MSystemEvent::MouseMove, MPoint(BarMiddle(6), Plot().y1), MKeyModifiers::LeftButton);
    // A paint type of 37 is not stamped, yet step 6 is still reported to the owner below.
    EXPECT_EQ(generator.GetStepTypes()[6], 3) << "no step type above 36";
    Dispatch(MSystemEvent::LeftUp, MPoint(BarMiddle(6), Plot().y1));
    Deliver();
    EXPECT_EQ(steps.items, (std::vector<int> {4, 6}));
    // Each dragged bar's value change is logged once, whether or not its type was stamped.
    EXPECT_EQ(changes.items, (std::vector<int> {2, 4, 6}));
    // Step bars never highlight any of the eight bars.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(graph.IsHighlighted(i));
}

} // namespace
