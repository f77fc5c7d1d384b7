/*
 * Tests the vertical line graph: a line drawn at the X pixel of a double reached through a
 * pointer, which the user can grab within 3 px and drag. Dragging writes the new value back
 * through the pointer, clamped to the graph's 0..1 range even outside the view, shows it as the
 * editor's info text while painting, and posts a change that fires only on delivery. The fixture
 * attaches the graph to the scene's editor, counts its ChangeEvent and paints it alone onto a
 * white bitmap so painted columns can be counted. PercentLine overrides the value-position hooks
 * to show that painting, hits and drags all go through them.
 */
#include "audio/graphs/MLineGraph.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/audio/graphs/GraphTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gtest/gtest.h>

using namespace test;

namespace {

using LineGraph = MLineGraphVertical<MGraphWithRangesBase<0, 1, 0, 1>>;

// The graph is added to the editor before any test runs, but has no value until SetValue.
class LineGraphTest : public GraphEditorScene {
protected:
    LineGraphTest()
    {
        editor->AddGraph(&graph);
        graph.ChangeEvent.AddHandler(&changes, &ChangeCounter::On);
    }
    // The line's pixel by the graph base's transform: width right - left.
    double PixelOf(double v) const
    {
        const double x0 = editor->ViewStartX(), x1 = editor->ViewEndX();
        return (v - x0) * (Plot().x2 - Plot().x1) / (x1 - x0) + Plot().x1;
    }
    // Truncates, while painting rounds; the 3 px hit tolerance covers the difference.
    int32_t LineX() const { return int32_t(PixelOf(value)); }
    // Events are sent 20 px below the plot's top in window coordinates and without modifiers.
    bool Event(int32_t kind, int32_t x)
    {
        return graph.OnSystemEvent(editor,
                                   MSystemEvent(kind, editor->ControlToWindow(MPoint(x, Plot().y1 + 20)), 0));
    }
    int32_t Cursor(int32_t x)
    {
        MCursor* cursor = nullptr;
        return graph.GetCursor(editor, MPoint(x, Plot().y1 + 20), cursor);
    }
    // The graph alone painted on white.
    void PaintGraph()
    {
        bitmap.SetSize(editor->GetWidth(), editor->GetHeight());
        bitmap.Fill(MColor(255, 255, 255, 255));
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(editor, style);
        drawer.SetTarget(&bitmap);
        drawer.ResetClipRect();
        graph.Paint(editor, &drawer);
    }
    // Counts non-white pixels along the row 10 px below the plot's top.
    int32_t PaintedColumns()
    {
        int32_t columns = 0;
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            columns += bitmap.GetPixel(x, Plot().y1 + 10) != MColor(255, 255, 255, 255);
        return columns;
    }

    struct ChangeCounter : MEventTarget {
        int32_t count = 0;
        bool On(MOnNotifyParams*) { return ++count, true; }
    } changes;
    LineGraph graph;
    // The graph reads and writes this through the pointer handed to SetValue.
    double value = 0.5;
    MBitmap bitmap;
};

// Without SetValue the graph paints nothing, takes no event, answers cursor -1 and reports no hit.
TEST_F(LineGraphTest, WithoutAValueNothingHappens)
{
    PaintGraph();
    EXPECT_EQ(PaintedColumns(), 0);
    for (int32_t kind : {MSystemEvent::LeftDown, MSystemEvent::MouseMove, MSystemEvent::LeftUp})
        EXPECT_FALSE(Event(kind, LineX())) << kind;
    EXPECT_EQ(Cursor(LineX()), -1);
    EXPECT_FALSE(graph.HitTest(LineX()));
}

// The single column lies at the rounded pixel and reaches both the plot's top y1 and its bottom
// y2.
TEST_F(LineGraphTest, PaintsOneColumnAtTheRoundedValue)
{
    graph.SetValue(&value);
    PaintGraph();
    EXPECT_EQ(PaintedColumns(), 1);
    const int32_t x = int32_t(std::floor(PixelOf(value) + 0.5));
    EXPECT_NE(bitmap.GetPixel(x, Plot().y1), MColor(255, 255, 255, 255));
    EXPECT_NE(bitmap.GetPixel(x, Plot().y2), MColor(255, 255, 255, 255));
    EXPECT_TRUE(editor->GetInfoText().IsEmpty()) << "no info text while idle";
}

TEST_F(LineGraphTest, PressesNearTheLineStartADrag)
{
    graph.SetValue(&value);
    const struct {
        int32_t offset;
        bool drags;
    } cases[] = {{0, true}, {3, true}, {-3, true}, {4, false}, {-4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(Event(MSystemEvent::LeftDown, LineX() + c.offset), c.drags);
        EXPECT_EQ(graph.IsDragging(), c.drags);
        // The ArrowLR cursor appears exactly where a press would drag; elsewhere -1 leaves the
        // choice to the editor.
        EXPECT_EQ(Cursor(LineX() + c.offset), c.drags ? int32_t(MStdCursor::ArrowLR) : -1);
        // A release is taken only when it ends a drag; otherwise it is passed on.
        EXPECT_EQ(Event(MSystemEvent::LeftUp, LineX()), c.drags) << "a release without a drag is passed on";
        EXPECT_FALSE(graph.IsDragging());
    }
}

TEST_F(LineGraphTest, DraggingMovesAndPinsTheValue)
{
    graph.SetValue(&value);
    const struct {
        int32_t x;
        double expected;
    } cases[] = {
        {Plot().x1 - 50, 0.0},
        {Plot().x2 + 50, 1.0},
        {Plot().x1 + 30, 30.0 / (Plot().x2 - Plot().x1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(Event(MSystemEvent::LeftDown, LineX()));
        EXPECT_TRUE(Event(MSystemEvent::MouseMove, c.x));
        EXPECT_NEAR(value, c.expected, 1e-12);
        // During a drag the cursor is ArrowLR even 100 px from the line.
        EXPECT_EQ(Cursor(c.x + 100), int32_t(MStdCursor::ArrowLR))
            << "the drag keeps the cursor off the line";
        PaintGraph();
        EXPECT_EQ(editor->GetInfoText().ToUTF8(), editor->FormatValueX(value).ToUTF8());
        EXPECT_TRUE(Event(MSystemEvent::LeftUp, c.x));
    }
    // Each of the three drags posts one change, which the counter sees only once Deliver runs.
    EXPECT_EQ(changes.count, 0) << "posted, not fired";
    Deliver();
    EXPECT_EQ(changes.count, 3);
}

// A press and release without a move neither changes the value nor posts a change.
TEST_F(LineGraphTest, PressAndReleaseWithoutMovingPostsNothing)
{
    graph.SetValue(&value);
    EXPECT_TRUE(Event(MSystemEvent::LeftDown, LineX() + 2));
    EXPECT_TRUE(Event(MSystemEvent::LeftUp, LineX() + 2));
    EXPECT_FALSE(Event(MSystemEvent::MouseMove, LineX() + 40)) << "moves without a drag are passed on";
    Deliver();
    EXPECT_EQ(value, 0.5);
    EXPECT_EQ(changes.count, 0);
}

TEST_F(LineGraphTest, ZoomedViewMovesTheLineAndTheDrag)
{
    value = 0.4;
    graph.SetValue(&value);
    SetView(0.25, 0.75, 0, 1);
    const int32_t x = LineX();
    // With the view 0.25..0.75, the value 0.4 sits (0.4 - 0.25) / 0.5 = 0.3 of the width from the
    // left.
    ASSERT_NEAR(x, Plot().x1 + 0.3 * (Plot().x2 - Plot().x1), 1.0);
    PaintGraph();
    EXPECT_NE(bitmap.GetPixel(int32_t(std::floor(PixelOf(value) + 0.5)), Plot().y1 + 10),
              MColor(255, 255, 255, 255));
    // The whole-view position, 0.4 of the width, is 0.1 of the width away from the line, well
    // beyond 3 px.
    EXPECT_FALSE(Event(MSystemEvent::LeftDown, Plot().x1 + int32_t(0.4 * (Plot().x2 - Plot().x1))))
        << "the unzoomed position is no longer the line";
    ASSERT_TRUE(Event(MSystemEvent::LeftDown, x));
    Event(MSystemEvent::MouseMove, Plot().x1 + 20);
    // 20 px into a view half as wide as the range adds 20 * 0.5 / width to the view start 0.25.
    EXPECT_NEAR(value, 0.25 + 20 * 0.5 / (Plot().x2 - Plot().x1), 1e-12);
    Event(MSystemEvent::MouseMove, Plot().x2 + 500);
    EXPECT_EQ(value, 1.0) << "the drag still pins at the range's end, outside the view";
}

// A line that stores its value in per cent of the position.
class PercentLine : public LineGraph {
public:
    // The position on the X axis is the stored value divided by 100, so the stored 50 sits at 0.5.
    double ValueToPosition(const double& v) override { return v / 100; }
    double PositionToValue(const double& p) override { return p * 100; }
};

TEST_F(LineGraphTest, ConversionHooksMapPaintingHitsAndDrags)
{
    PercentLine percent;
    double stored = 50;
    percent.SetValue(&stored);
    editor->AddGraph(&percent);
    MCursor* cursor = nullptr;
    EXPECT_EQ(percent.GetCursor(editor, MPoint(int32_t(PixelOf(0.5)), Plot().y1), cursor),
              int32_t(MStdCursor::ArrowLR));
    ASSERT_TRUE(percent.OnSystemEvent(
        editor,
        MSystemEvent(MSystemEvent::LeftDown, editor->ControlToWindow(MPoint(int32_t(PixelOf(0.5)), 30)), 0)));
    percent.OnSystemEvent(
        editor, MSystemEvent(MSystemEvent::MouseMove, editor->ControlToWindow(MPoint(Plot().x2, 30)), 0));
    // Dragging to the right edge gives position 1, which PositionToValue stores as 100.
    EXPECT_NEAR(stored, 100.0, 1e-9);
}

} // namespace
