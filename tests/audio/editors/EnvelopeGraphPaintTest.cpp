/*
 * Pixel tests of how the envelope graph paints: the fill down to a base value, dot colours for
 * selection and lock, smoothing rods, curvature handles, the reduced picture without input or in
 * drawing mode, the first sampled point of a clipped segment, the info text for each drag mode,
 * and empty cases. Expected colours are not hard-coded. They come from the same software drawer
 * blending onto white, so a test compares against what that drawer would produce. The scene maps
 * one envelope unit to one pixel, so Add(column, row) puts a point exactly on a pixel. Each
 * PaintGraph repaints a fresh white bitmap through a new logging drawer, whose lines, widths and
 * shape count the tests then read.
 */
#include "audio/editors/MEnvelopeGraph.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
// Its environment keeps the font engine up for the whole program.
#include "tests/audio/editors/EnvelopeGraphTestSupport.h"
#include "tests/graphics/font/FontTestSupport.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

using Point = MEnvelope::Point;

// Opaque colours: blue is the graph colour, white the background, and green and red the expected
// dot colours for selection and lock.
const MColor White(255, 255, 255, 255);
const MColor Blue(0, 0, 255, 255);
const MColor Green(0, 255, 0, 255);
const MColor Red(255, 0, 0, 255);

// A colour as one blended pixel of the software drawer leaves it on the background.
MColor BlendedOnto(MColor color, MColor background = White)
{
    // MRect is inclusive, so MRect(0, 0, 0, 0) covers the single pixel, and the result is exactly
    // one blend of the colour onto the background.
    MBitmap pixel(1, 1);
    pixel.Fill(background);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&pixel);
    drawer.ResetClipRect();
    drawer.FillRectangle(MRect(0, 0, 0, 0), color, MColorOp::Alphablend);
    return pixel.GetPixel(0, 0);
}

// The bottom pixel of a dot of radius 2 as the software drawer blends it on white.
MColor DotOnWhite(MColor color)
{
    // With its centre at (2, 2) and radius 2, the dot's bottom pixel is (2, 4); the tests read the
    // pixel two rows below each point, e.g. At(60, 102) for a point on row 100.
    MBitmap dot(5, 5);
    dot.Fill(White);
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&dot);
    drawer.ResetClipRect();
    drawer.FillCircle(MPoint(2, 2), 2, color, MColorOp::Alphablend);
    return dot.GetPixel(2, 4);
}

class EnvelopeGraphPaintTest : public EnvelopeGraphScene {
protected:
    // The fixture's graph is blue, so the fill is blue at scaled alpha 100 and the curve blue at
    // scaled alpha 200, each blended once on white.
    EnvelopeGraphPaintTest() { graph.SetColor(Blue); }
    const MColor fill = BlendedOnto(Blue.WithScaledAlpha(100));
    const MColor line = BlendedOnto(Blue.WithScaledAlpha(200));
};

TEST_F(EnvelopeGraphPaintTest, TheAreaUnderTheCurveIsFilledDownToTheBaseValue)
{
    // Points at the plot's left and right edges on row 150 give a flat curve over the whole width;
    // with the default base the fill reaches the plot's bottom row.
    Add(Plot().x1, 150);
    Add(Plot().x2, 150);
    PaintGraph();
    EXPECT_EQ(At(100, 160), fill);
    EXPECT_EQ(At(100, Plot().y2 - 1), fill);
    EXPECT_EQ(At(100, 140), White) << "nothing above the curve";
    EXPECT_NE(At(100, 150), fill) << "the curve over the fill";

    // A base at row 120, above the curve, moves the fill to rows 120 to 150: row 135 is filled,
    // while row 115 above the base and row 160 below the curve stay white.
    graph.SetBaseValue(Y(120));
    PaintGraph();
    EXPECT_EQ(At(100, 135), fill) << "from the base line down to the curve";
    EXPECT_EQ(At(100, 115), White);
    EXPECT_EQ(At(100, 160), White);
}

TEST_F(EnvelopeGraphPaintTest, DotsShowSelectionOverLockOverTheLineColour)
{
    // With the fill off, only dots and curve lie on white, so each dot pixel can be compared with
    // DotOnWhite.
    graph.SetFillArea(false);
    // Five points on row 100, 40 columns apart: plain, selected, selected and locked, locked,
    // plain.
    Add(60, 100);
    Add(100, 100).SetSelected(true);
    Point& both = Add(140, 100);
    both.SetSelected(true);
    both.SetLocked(true);
    Add(180, 100).SetLocked(true);
    Add(220, 100);
    PaintGraph();
    EXPECT_EQ(At(60, 102), DotOnWhite(Blue.WithScaledAlpha(200)));
    EXPECT_EQ(At(100, 102), DotOnWhite(Green));
    EXPECT_EQ(At(140, 102), DotOnWhite(Green)) << "a selected locked point";
    EXPECT_EQ(At(180, 102), DotOnWhite(Red));

    // A rubber band over the last point marks it before it is selected.
    graph.StartGesture();
    // A Select drag with a zero-size rubber band at the value of pixel (220, 100) covers only the
    // last point.
    graph.dragMode_ = MEnvelopeGraph::Select;
    graph.selection_[0] = graph.selection_[2] = X(220);
    graph.selection_[1] = graph.selection_[3] = Y(100);
    PaintGraph();
    EXPECT_EQ(At(220, 102), DotOnWhite(Green));
    EXPECT_EQ(At(60, 102), DotOnWhite(Blue.WithScaledAlpha(200)));
    // Index 4 is the point at column 220; the band changes its look but not its selected flag.
    EXPECT_FALSE(Env().GetPoint(4).IsSelected());
}

TEST_F(EnvelopeGraphPaintTest, RodsReachEightPixelsWithoutSmoothingAndNeedTwoPoints)
{
    graph.SetFillArea(false);
    // Fill off, so the rod pixels compare with the plain line colour.
    Add(100, 100);
    PaintGraph();
    EXPECT_NE(At(100, 100), White) << "a single point has its dot";
    EXPECT_EQ(At(95, 100), White) << "and no rod";

    Add(200, 150);
    PaintGraph();
    // Once there are two points, the first point's rod lies to its left along row 100; its end bar
    // at column 91 spans rows 95 to 105, while column 90 and row 94 stay white.
    EXPECT_EQ(At(95, 100), line);
    EXPECT_EQ(At(96, 101), line);
    EXPECT_EQ(At(91, 95), line) << "the rod's end";
    EXPECT_EQ(At(91, 105), line);
    EXPECT_EQ(At(90, 100), White);
    EXPECT_EQ(At(92, 94), White);
    // The second point's rod reaches column 209 and stops before 210.
    EXPECT_EQ(At(209, 150), line) << "the other point's right end";
    EXPECT_EQ(At(210, 150), White);
}

TEST_F(EnvelopeGraphPaintTest, HandlesOnlyForTypesWithCurvature)
{
    graph.SetFillArea(false);
    // A Free1 first point has curvature, so a handle is drawn over the middle of the segment at
    // column 150; Smooth1 below has none, and the pixel turns white again.
    Add(100, 100, MEnvelope::Free1);
    Add(200, 100);
    PaintGraph();
    // The line colour is light enough to get a black inside.
    EXPECT_EQ(At(150, 98), BlendedOnto(MColor(0, 0, 0, 200)));
    EXPECT_EQ(At(150, 103), BlendedOnto(Blue.WithScaledAlpha(200), BlendedOnto(MColor(0, 0, 0, 200))))
        << "the outline over the inside";
    Env().GetPoint(0).SetType(MEnvelope::Smooth1);
    PaintGraph();
    EXPECT_EQ(At(150, 98), White);
}

TEST_F(EnvelopeGraphPaintTest, WithoutInputOrInDrawingModeOnlyTheAreaAndTheCurve)
{
    Add(60, 100).SetSelected(true);
    Add(150, 60, MEnvelope::Free1);
    Add(240, 120);
    graph.StartGesture();
    graph.dragMode_ = MEnvelopeGraph::MovePoint;
    // A gesture moving point 1 makes the normal paint draw dots and a hint, which gives the later
    // paints something to leave out.
    graph.targetIndex_ = 1;
    PaintGraph();
    // Copies of the first paint's poly-lines and bitmap, to compare the reduced paints against.
    const std::vector<std::vector<MPointDouble>> full = drawer->lines;
    EXPECT_GT(drawer->shapes, 0);
    EXPECT_FALSE(editor->GetInfoText().IsEmpty());
    const MBitmap normal = bitmap;

    Env().SetDrawingMode(true);
    // The hint is cleared before repainting, so the IsEmpty check below shows this paint did not
    // set it again.
    editor->SetInfoText(MString(), White);
    PaintGraph();
    EXPECT_EQ(drawer->shapes, 0);
    EXPECT_TRUE(editor->GetInfoText().IsEmpty());
    EXPECT_EQ(drawer->lines.size(), full.size());
    for (size_t i = 0; i < full.size(); ++i)
        EXPECT_TRUE(drawer->lines[i] == full[i]) << "the same curve, segment " << i;
    EXPECT_EQ(At(60, 102), BlendedOnto(Blue.WithScaledAlpha(100))) << "no dot, only the fill";
    // The normal paint had the selected point's dot at this pixel, so the two bitmaps differ
    // there.
    EXPECT_NE(normal.GetPixel(60, 102), bitmap.GetPixel(60, 102));

    Env().SetDrawingMode(false);
    graph.SetInput(false);
    PaintGraph();
    EXPECT_EQ(drawer->shapes, 0);
    EXPECT_TRUE(editor->GetInfoText().IsEmpty());
    ASSERT_EQ(drawer->lines.size(), full.size());
    // Every poly-line of the paint without input is drawn with width 3.
    EXPECT_THAT(drawer->widths, testing::Each(3));
    // Without input the exact end point is left out and the start lies on the sampled curve.
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(drawer->lines[i].size() + 1, full[i].size()) << i;
        EXPECT_EQ(drawer->lines[i].front().x, full[i].front().x);
    }
}

TEST_F(EnvelopeGraphPaintTest, ASegmentEnteringFromTheLeftStartsAtTheFirstColumnOnTheSampledCurve)
{
    graph.SetFillArea(false);
    Add(Plot().x1, 150);
    Add(Plot().x2, 50);
    // After this view change the segment's start lies left of the plot, so its poly-line has to
    // begin inside the plot.
    SetView(0.5, 1, 0, 1);
    PaintGraph();
    ASSERT_EQ(drawer->lines.size(), 1u);
    const std::vector<MPointDouble>& points = drawer->lines[0];
    // Columns are inclusive: a plot from column 10 to 19 would give 10 columns and 11 points.
    const int32_t columns = Plot().x2 - Plot().x1 + 1;
    ASSERT_EQ(int32_t(points.size()), columns + 1) << "one per column and the exact end";
    EXPECT_EQ(points.front().x, Plot().x1);
    const double v0 = graph.PixelToValueX(Plot().x1);
    // The first point's y is the envelope's value at the value of the plot's first column, not the
    // segment's exact start.
    EXPECT_DOUBLE_EQ(points.front().y, graph.ValueToPixelY(Env().GetValue(v0)));
    EXPECT_DOUBLE_EQ(points.back().x, graph.ValueToPixelX(X(Plot().x2)));

    // From the left edge itself the segment starts at its exact point.
    SetView(0, 1, 0, 1);
    PaintGraph();
    // With the start inside the view, the first y is the pixel of the first point's own value, row
    // 150.
    EXPECT_EQ(drawer->lines[0].front().y, graph.ValueToPixelY(Y(150)));
}

TEST_F(EnvelopeGraphPaintTest, HintsByDragModeGoToTheEditor)
{
    Point& a = Add(60, 100);
    a.SetSmoothX1(0.25);
    a.SetSmoothX2(0.75);
    // Point 0 gets different left and right smoothing, 0.25 and 0.75, with lock sides off;
    // SmoothLeft and SmoothRight are expected to show them as percents.
    a.SetLockSides(false);
    Add(150, 60, MEnvelope::Free1).SetC(0.4);
    Add(240, 120);
    graph.StartGesture();
    const auto point = [&](int i) {
        return editor->FormatPoint(MPointDouble(Env().GetPoint(i).GetX(), Env().GetPoint(i).GetY()));
    };
    // The rubber band corners in envelope values; the Select hint prints them as "x1, y1" and "x2,
    // y2" on two lines.
    graph.selection_[0] = X(70), graph.selection_[1] = Y(80), graph.selection_[2] = X(90), graph.selection_[3] = Y(95);
    // The Segment hint reads these two pointers, and prints them as A and B.
    graph.segmentStart_ = &Env().GetPoint(1);
    graph.segmentEnd_ = &Env().GetPoint(2);
    struct Case {
        MEnvelopeGraph::DragMode mode;
        int32_t target;
        MString expected;
    } cases[] = {
        {MEnvelopeGraph::Select, -1,
         MStringFormatter("{0}, {1}\n{2}, {3}")
             .Arg(editor->FormatValueX(X(70)))
             .Arg(editor->FormatValueY(Y(80)))
             .Arg(editor->FormatValueX(X(90)))
             .Arg(editor->FormatValueY(Y(95)))
             .ToString()},
        {MEnvelopeGraph::MovePoint, 2, point(2)},
        {MEnvelopeGraph::MoveSelection, 0, point(0)},
        {MEnvelopeGraph::MovePoint, -1, MString()},
        {MEnvelopeGraph::Curvature, 1, Env().GetPoint(1).GetCurvatureText()},
        {MEnvelopeGraph::Segment, 1, MStringFormatter("A = {0}\nB = {1}").Arg(point(1)).Arg(point(2)).ToString()},
        {MEnvelopeGraph::SmoothLeft, 0, MFormatPercents(0.25)},
        {MEnvelopeGraph::SmoothRight, 0, MFormatPercents(0.75)},
    };
    for (const Case& c : cases) {
        graph.dragMode_ = c.mode;
        graph.targetIndex_ = c.target;
        // The hint is cleared before each paint, so each case reads only what that paint wrote; a
        // MovePoint with target -1 must leave it empty.
        editor->SetInfoText(MString(), White);
        PaintGraph();
        EXPECT_EQ(editor->GetInfoText().ToUTF8(), c.expected.ToUTF8()) << int(c.mode);
    }
    // Checks that the Curvature case does not pass merely by comparing two empty strings.
    EXPECT_FALSE(cases[4].expected.IsEmpty());
}

TEST_F(EnvelopeGraphPaintTest, AnEmptyRangeOrEnvelopePaintsNothing)
{
    PaintGraph();
    EXPECT_TRUE(drawer->lines.empty());
    Add(60, 100);
    Add(150, 60);
    // Setting MaxY equal to MinY leaves a zero y range; OnAreaChanged makes the graph take the new
    // range before painting.
    Env().SetMaxY(Env().GetMinY());
    graph.OnAreaChanged(editor);
    PaintGraph();
    EXPECT_TRUE(drawer->lines.empty());
    EXPECT_EQ(drawer->shapes, 0);
    EXPECT_EQ(At(100, 100), White);
    // With the empty range the point can no longer be hit either.
    EXPECT_EQ(graph.HitTestPoint(editor, 60, 100), -1);
}

} // namespace
