/*
 * Tests MEnvelopeGraph inside a graph editor: hit testing of points, curvature handles, painted
 * segments and smoothing rods; unit override renderers; target points; envelope ownership; grid
 * snapping; state round trips and documentation. The EnvelopeGraphScene fixture supplies the
 * editor, the graph and helpers. Judging by how the tests use them, Add places a point at a pixel
 * position and X and Y turn pixels into envelope values. Segment hits use the curve taken from the
 * last paint, so those tests paint first. A second fixture starts from an editor without graphs to
 * check what a graph leaves behind when it goes.
 */
#include "audio/editors/MEnvelopeGraph.h"
#include "audio/graphs/MAxisRenderer.h"
#include "foundation/core/MException.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/xml/MXMLItem.h"
// Its environment keeps the font engine up for the whole program.
#include "tests/audio/editors/EnvelopeGraphTestSupport.h"
#include "tests/graphics/font/FontTestSupport.h"

#include <gmock/gmock.h>

#include <memory>

using namespace test;
using testing::ElementsAre;

namespace {

using Point = MEnvelope::Point;

// All state and helpers come from EnvelopeGraphScene; every test starts from its fresh editor and
// graph.
class EnvelopeGraphTest : public EnvelopeGraphScene {};

TEST_F(EnvelopeGraphTest, PointAndHandleHitsReachTheirDistancesAndTheFirstIndexWins)
{
    Add(100, 100);
    Add(102, 100);
    struct Case {
        int32_t x, y, expected;
    } cases[] = {{102, 100, 0}, {105, 105, 0}, {107, 100, 1}, {108, 100, -1}, {100, 106, -1}, {94, 100, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(graph.HitTestPoint(editor, c.x, c.y), c.expected) << c.x << "," << c.y;

    Env().GetPoints().DeleteAll();
    Point& start = Add(50, 150, MEnvelope::Free1);
    Add(150, 50);
    // Free 1 without curvature: the handle sits in the middle of the line, at (100, 100).
    EXPECT_EQ(graph.HitTestHandle(editor, 104, 96), 0);
    // The handle's reach is narrower: (104, 96) is four pixels off on each axis and hits, five on
    // either axis misses.
    EXPECT_EQ(graph.HitTestHandle(editor, 105, 100), -1);
    EXPECT_EQ(graph.HitTestHandle(editor, 100, 95), -1);
    start.SetCX(1);
    start.SetC(-1);
    EXPECT_EQ(graph.HitTestHandle(editor, 150, 150), 0) << "cx = 1, c = -1 puts the handle at (x1, y0)";
    start.SetType(MEnvelope::Smooth1);
    EXPECT_EQ(graph.HitTestHandle(editor, 100, 100), -1) << "no handle without curvature";
    EXPECT_EQ(graph.HitTestHandle(editor, 150, 150), -1);
}

TEST_F(EnvelopeGraphTest, AHandleOnTheCurveOfANarrowSegmentSitsHalfwayUpAtTheStart)
{
    Add(100, 150);
    // The end sits a millionth of a unit right of the start, so the segment has almost no width
    // and the handle falls at the start's x with y halfway between the two values.
    Env().GetPoints().Add(new Point(X(100) + 1e-6, Y(50), 0));
    double hx = 0, hy = 0;
    graph.GetCurvatureHandle(0, hx, hy);
    EXPECT_EQ(hx, X(100));
    EXPECT_EQ(hy, (Y(150) + Y(50)) / 2);
}

TEST_F(EnvelopeGraphTest, SegmentHitsFollowThePaintedCurveWithinTwoPixels)
{
    Add(50, 150);
    Add(150, 150);
    PaintGraph();
    struct Case {
        int32_t x, y, expected;
    } cases[] = {{100, 148, 0}, {100, 152, 0}, {100, 147, -1}, {100, 153, -1}, {45, 150, -1}, {155, 150, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(graph.HitTestSegment(editor, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(EnvelopeGraphTest, SegmentHitsUseTheCurveOfTheLastPaintUntilTheNext)
{
    Add(50, 150);
    Point& end = Add(150, 150);
    PaintGraph();
    // Both points move to y 100 without a paint, so hits still follow the old curve at 150 until
    // the next paint.
    Env().GetPoint(0).SetY(Y(100));
    end.SetY(Y(100));
    EXPECT_EQ(graph.HitTestSegment(editor, 100, 150), 0);
    EXPECT_EQ(graph.HitTestSegment(editor, 100, 100), -1);
    PaintGraph();
    EXPECT_EQ(graph.HitTestSegment(editor, 100, 150), -1);
    EXPECT_EQ(graph.HitTestSegment(editor, 100, 100), 0);
}

TEST_F(EnvelopeGraphTest, SmoothingRodsNeedTwoPointsAndReachEightPixelsOrTheirBounds)
{
    bool left = false;
    Add(100, 100);
    EXPECT_EQ(graph.HitTestSmoothing(editor, 100, 100, left), -1) << "one point has no rod";
    Add(200, 100);
    struct Case {
        int32_t x, y, expected;
        bool left;
    } cases[] = {{108, 100, 0, false}, {92, 105, 0, true}, {109, 100, -1, false}, {100, 106, -1, false},
                 {192, 100, 1, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(graph.HitTestSmoothing(editor, c.x, c.y, left), c.expected) << c.x << "," << c.y;
        if (c.expected >= 0) {
            EXPECT_EQ(left, c.left) << c.x;
        }
    }
    // Full smoothing on the right reaches halfway to the neighbour (proportional area).
    Env().GetPoint(0).SetLockSides(false);
    // With lock sides off, the right side alone takes full smoothing, which stretches the rod from
    // x 100 to 150, halfway to the point at 200.
    Env().GetPoint(0).SetSmoothX2(1);
    EXPECT_EQ(graph.HitTestSmoothing(editor, 150, 100, left), 0);
    EXPECT_EQ(graph.HitTestSmoothing(editor, 151, 100, left), -1);
}

TEST_F(EnvelopeGraphTest, UnitOverridesNeedThreeToAHundredDivisions)
{
    EXPECT_NE(editor->GetSynchronizer(), nullptr) << "the graph lends its lock";
    // Two and a hundred and one are each just outside the accepted range, so neither axis gets an
    // override renderer.
    for (int32_t n : {2, 101}) {
        Env().SetOverrideUnitsX(n);
        Env().SetOverrideUnitsY(n);
        graph.UpdateUnits(editor);
        EXPECT_EQ(editor->GetAxisRendererOverrideX(), nullptr) << n;
        EXPECT_EQ(editor->GetAxisRendererOverrideY(), nullptr) << n;
    }
    Env().SetOverrideUnitsX(3);
    // A change of area also rebuilds the units, so this call installs the X renderer just as
    // UpdateUnits would.
    graph.OnAreaChanged(editor);
    ASSERT_EQ(editor->GetAxisRendererOverrideX(), &graph.GetUnitRendererX());
    EXPECT_EQ(editor->GetAxisRendererOverrideY(), nullptr);
    MAxisRendererIntegers& units = graph.GetUnitRendererX();
    ASSERT_EQ(units.GetEntryCount(), 3);
    // Three divisions are labelled 1 to 3 and spread evenly over the unit range, at 0, 0.5 and 1.
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(units.GetEntry(k).text.GetText().ToUTF8(), std::to_string(k + 1));
        EXPECT_EQ(units.GetEntry(k).position, k * 0.5);
    }
}

TEST_F(EnvelopeGraphTest, TargetPointsAreTheSelectionOrEveryPoint)
{
    MList<Point*> points;
    graph.GetTargetPoints(points);
    EXPECT_EQ(points.GetCount(), 0);
    Point& a = Add(50, 50);
    Point& b = Add(60, 60);
    // With nothing selected, every point comes back in envelope order.
    graph.GetTargetPoints(points);
    EXPECT_THAT((std::vector<Point*> {points.GetItem(0), points.GetItem(1)}), ElementsAre(&a, &b));
    b.SetSelected(true);
    MList<Point*> selected;
    graph.GetTargetPoints(selected);
    ASSERT_EQ(selected.GetCount(), 1);
    EXPECT_EQ(selected.GetItem(0), &b);
}

TEST_F(EnvelopeGraphTest, SetEnvelopeBorrowsEndsTheGestureAndRefusesNull)
{
    MEnvelope own;
    // A drag in progress must end when the envelope is swapped, and a borrowed envelope is not
    // owned.
    graph.SetFlag(MEnvelopeGraph::FlagDragging, true);
    graph.SetEnvelope(&own);
    EXPECT_FALSE(graph.IsDragging());
    EXPECT_FALSE(graph.GetFlag(MEnvelopeGraph::FlagOwnsEnvelope));
    try {
        graph.SetEnvelope(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const MException& e) {
        // A null envelope throws code 2 and leaves the previous envelope in place.
        EXPECT_EQ(e.GetCode(), 2u);
    }
    EXPECT_EQ(graph.GetEnvelope(), &own);
    graph.CreateOwnEnvelope();
    EXPECT_TRUE(graph.GetFlag(MEnvelopeGraph::FlagOwnsEnvelope));
    EXPECT_NE(graph.GetEnvelope(), &own);
}

TEST_F(EnvelopeGraphTest, SnappingGoesThroughTheEditorsGridWithRangesReadAtCallTime)
{
    // w is the value at the plot's right edge, so a fraction f of the range is f * w.
    const double w = X(Plot().x2);
    // Without a paint the editor has no grid yet, so the value comes back unchanged.
    EXPECT_EQ(graph.SnapValueX(0.3 * w, editor), 0.3 * w) << "no grid before a paint";
    Env().SetOverrideUnitsX(5); // grid at 0, 1/4, 1/2, 3/4, 1
    graph.UpdateUnits(editor);
    PaintEditor();
    // The unit lines and their subdivisions: every sixteenth.
    const double snapped = editor->SnapX(0.3);
    // 0.3 is 4.8 sixteenths, so it snaps to 5/16 = 0.3125.
    ASSERT_DOUBLE_EQ(snapped, 5.0 / 16);
    EXPECT_DOUBLE_EQ(graph.SnapValueX(0.3 * w, editor), snapped * w);
    // 0.99 snaps up to the last grid line at 1, which is the full range w.
    EXPECT_DOUBLE_EQ(graph.SnapValueX(0.99 * w, editor), w);
    const double px = Plot().x1 + 0.3 * w;
    // Passing false skips the grid and only converts the pixel back to its value.
    EXPECT_DOUBLE_EQ(graph.PixelToSnappedValueX(editor, px, false), 0.3 * w);
    EXPECT_DOUBLE_EQ(graph.PixelToSnappedValueX(editor, px, true), snapped * w);
    EXPECT_DOUBLE_EQ(graph.SnapPixelX(editor, px), Plot().x1 + snapped * w);
    // A wider range without a new area: the fraction still uses the old reciprocal.
    Env().SetMaxX(2 * w);
    // 0.3 * w divided by the old range w gives 0.3, which snaps to 5/16 and is then scaled by the
    // new range 2w.
    EXPECT_DOUBLE_EQ(graph.SnapValueX(0.3 * w, editor), snapped * 2 * w);
}

TEST_F(EnvelopeGraphTest, StateRoundTripsThroughTheEditorAndNormalises)
{
    Add(100, 120);
    // A Free 1 point twenty pixels above the plot's top, with cx 0.5, so loading has a value to
    // clamp and a type and cx to keep.
    Add(150, Plot().y1 - 20, MEnvelope::Free1).SetCX(0.5); // above the range
    Env().SetOverrideUnitsX(4);
    MXMLItem state(MString("editor"));
    ASSERT_TRUE(editor->SaveState(state));
    ASSERT_NE(state.FindSubItem(MString("graph0")), nullptr);
    // Points and units are cleared first, so every value checked below must come from the saved
    // state.
    Env().GetPoints().DeleteAll();
    Env().SetOverrideUnitsX(0);
    editor->LoadState(state);
    ASSERT_EQ(Env().GetCount(), 2);
    EXPECT_EQ(Env().GetPoint(0).GetX(), X(100));
    EXPECT_EQ(Env().GetPoint(0).GetY(), Y(120));
    EXPECT_EQ(Env().GetPoint(1).GetX(), X(150));
    EXPECT_EQ(Env().GetPoint(1).GetY(), Env().GetMaxY()) << "clamped on loading";
    EXPECT_EQ(Env().GetPoint(1).GetType(), MEnvelope::Free1);
    EXPECT_EQ(Env().GetPoint(1).GetCX(), 0.5);
    EXPECT_EQ(Env().GetOverrideUnitsX(), 4);
}

TEST_F(EnvelopeGraphTest, DocumentationOnlyWhileTakingInput)
{
    MXMLItem doc(MString("doc"));
    // While the graph takes input it writes a control name and six control items.
    graph.GenerateDoc(doc);
    EXPECT_EQ(doc.GetAttribute(MString("controlname"), MString()).ToUTF8(), "Envelope graph");
    MXMLItem::ItemList items;
    doc.CollectSubItems(MString("controlitem"), items);
    EXPECT_EQ(items.GetCount(), 6);
    MXMLItem quiet(MString("doc"));
    graph.SetInput(false);
    graph.GenerateDoc(quiet);
    EXPECT_EQ(quiet.GetAttribute(MString("controlname"), MString()).ToUTF8(), "");
}

// An editor without graphs, into which envelope graphs come and go.
class EnvelopeGraphsComeAndGo : public GraphEditorScene {
protected:
    // Paints the whole editor into a bitmap of its size; run after a graph has gone, painting must
    // not depend on it.
    void PaintEditor()
    {
        MBitmap bitmap(editor->GetWidth(), editor->GetHeight());
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(editor, style);
        drawer.SetTarget(&bitmap);
        drawer.ResetClipRect();
        editor->Paint(drawer);
    }
};

TEST_F(EnvelopeGraphsComeAndGo, AGraphThatGoesTakesBackItsLockAndUnitRenderers)
{
    // Both orders of detaching, removal before deletion and deletion while still attached, must
    // restore the editor.
    for (const bool removedFirst : {true, false}) {
        SCOPED_TRACE(removedFirst ? "removed, then deleted" : "deleted while attached");
        auto graph = std::make_unique<MEnvelopeGraph>();
        // Five and four are within range, so attaching installs override renderers on both axes.
        graph->GetEnvelope()->SetOverrideUnitsX(5);
        graph->GetEnvelope()->SetOverrideUnitsY(4);
        editor->AddGraph(graph.get());
        ASSERT_NE(editor->GetSynchronizer(), nullptr);
        ASSERT_NE(editor->GetAxisRendererOverrideX(), nullptr);
        ASSERT_NE(editor->GetAxisRendererOverrideY(), nullptr);
        if (removedFirst)
            editor->RemoveGraph(graph.get());
        // Deleting the graph must undo whatever removal left in place, or, if it was never
        // removed, detach it.
        graph.reset();
        EXPECT_EQ(editor->GetSynchronizer(), nullptr);
        EXPECT_EQ(editor->GetAxisRendererOverrideX(), nullptr);
        EXPECT_EQ(editor->GetAxisRendererOverrideY(), nullptr);
        PaintEditor();
    }
    // A synchronizer that the editor's owner set is not the graph's to take.
    MLock owners;
    // A lock the editor's owner set stays in place after a graph comes and goes.
    editor->SetSynchronizer(&owners);
    auto graph = std::make_unique<MEnvelopeGraph>();
    editor->AddGraph(graph.get());
    editor->RemoveGraph(graph.get());
    EXPECT_EQ(editor->GetSynchronizer(), &owners);
}

} // namespace
