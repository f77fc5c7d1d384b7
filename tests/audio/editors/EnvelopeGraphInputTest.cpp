/*
 * Drives MEnvelopeGraph's mouse, wheel and key handling through the editor control of the
 * EnvelopeGraphScene fixture. Each test checks the resulting points, drag modes, targets, cursors
 * and notification counts. Points are placed with Add at pixel positions, and results are compared
 * against X and Y of the same pixels. Presses and moves go through the window's
 * DispatchSystemEvent, while wheel and key events go straight to the editor's OnSystemEvent. Some
 * checks call graph.OnSystemEvent directly to read its own result. Tests that hit curvature
 * handles or segments call PaintGraph after placing points, before pressing.
 */
#include "audio/editors/MEnvelopeGraph.h"
// Its environment keeps the font engine up for the whole program.
#include "tests/audio/editors/EnvelopeGraphTestSupport.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "ui/value/MGuiNames.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace test;
using testing::ElementsAre;

namespace {

using Point = MEnvelope::Point;
using K = MSystemEvent;
// Modifier bits as the uint8_t masks that MSystemEvent takes.
constexpr uint8_t Shift = MKeyModifiers::Shift;
constexpr uint8_t Control = MKeyModifiers::Control;

class EnvelopeGraphInputTest : public EnvelopeGraphScene {
protected:
    // Counters are attached at construction, so they count every OnChange and OnEdit from the
    // start of a test.
    EnvelopeGraphInputTest()
    {
        graph.OnChange.AddHandler(&changes, &Counter::On);
        graph.OnEdit.AddHandler(&edits, &Counter::On);
    }
    struct Counter : MEventTarget {
        int32_t count = 0;
        // Counts the notification and reports it handled.
        bool On(MOnNotifyParams*) { return ++count, true; }
    } changes, edits;

    // Through the window's routing, which keeps the editor's pressed-button flags.
    int32_t Send(int32_t kind, MPoint at, uint8_t modifiers = 0)
    {
        // Converts from control to window coordinates and returns the window's dispatch result.
        return window->DispatchSystemEvent(MSystemEvent(kind, editor->ControlToWindow(at), modifiers));
    }
    // Press at one pixel, move through the others, release at the last.
    void Drag(std::initializer_list<MPoint> path, uint8_t modifiers = 0)
    {
        // The path must not be empty. A two-point path with equal points gives a press, one move
        // to the same pixel, and a release.
        const MPoint* p = path.begin();
        Send(K::LeftDown, *p, modifiers);
        for (++p; p != path.end(); ++p)
            Send(K::MouseMove, *p, modifiers);
        Send(K::LeftUp, *(path.end() - 1), modifiers);
    }
    int32_t Wheel(MPoint at, int32_t notches)
    {
        // One notch is 120 wheel units, so 2 notches send 240.
        return editor->OnSystemEvent(
            MSystemEvent::Wheel(K::MouseWheel, editor->ControlToWindow(at), 0, notches * 120));
    }
    int32_t KeyUp(int32_t key, uint8_t modifiers = 0)
    {
        // Keys are sent with the pointer at the plot's top-left corner.
        return editor->OnSystemEvent(
            MSystemEvent::Key(K::KeyUp, editor->ControlToWindow(Plot().GetTopLeft()), modifiers, key));
    }
    std::vector<double> Xs()
    {
        std::vector<double> xs;
        for (int32_t i = 0; i < Env().GetCount(); ++i)
            xs.push_back(Env().GetPoint(i).GetX());
        return xs;
    }
    int32_t Cursor(MPoint at)
    {
        // The cursor image out-parameter is ignored; only the returned cursor id is compared.
        MCursor* image = nullptr;
        return graph.GetCursor(editor, at, image);
    }
};

TEST_F(EnvelopeGraphInputTest, PressesChooseTheGestureInOrderAndLockedThingsFallThrough)
{
    Add(60, 150).SetFixedX();
    Add(120, 100, MEnvelope::Free1);
    Add(200, 100);
    Add(260, 150).SetFixedX();
    PaintGraph();
    struct Case {
        MPoint at;
        MEnvelopeGraph::DragMode mode;
        int32_t target;
    } cases[] = {
        {{121, 101}, MEnvelopeGraph::MovePoint, 1},
        {{160, 100}, MEnvelopeGraph::Curvature, 1}, // the Free 1 handle in the middle
        {{206, 100}, MEnvelopeGraph::SmoothRight, 2},
        {{194, 101}, MEnvelopeGraph::SmoothLeft, 2},
        {{215, 112}, MEnvelopeGraph::Segment, -2}, // on the line from 200 to 260
        {{160, 60}, MEnvelopeGraph::Select, -2},
    };
    for (const Case& c : cases) {
        // Each press is handled and starts a gesture. Its mode depends on what lies under the
        // pixel: the point itself, the Free 1 handle, 6 px right or left of point 2, the segment,
        // or empty space.
        EXPECT_EQ(Send(K::LeftDown, c.at), 1);
        EXPECT_TRUE(graph.IsDragging());
        EXPECT_EQ(graph.GetDragMode(), c.mode) << c.at.x;
        // -2 marks cases whose target index is not checked.
        if (c.target != -2) {
            EXPECT_EQ(graph.GetTargetIndex(), c.target) << c.at.x;
        }
        Send(K::LeftUp, c.at);
        EXPECT_FALSE(graph.IsDragging());
    }
    // A locked point, and a segment with a locked end, start a rubber band.
    Env().GetPoint(1).SetLocked(true);
    Env().GetPoint(2).SetLocked(true);
    for (MPoint at : {MPoint(120, 100), MPoint(160, 100), MPoint(215, 112)}) {
        Send(K::LeftDown, at);
        EXPECT_EQ(graph.GetDragMode(), MEnvelopeGraph::Select) << at.x;
        Send(K::LeftUp, at);
    }
    EXPECT_EQ(Env().GetPoint(1).GetY(), Y(100));
    // Outside the client rectangle nothing is handled, but the change events still go out.
    Deliver();
    // The counter is zeroed after a Deliver, so only the notification from the press outside the
    // client rectangle is counted.
    changes.count = 0;
    EXPECT_FALSE(graph.OnSystemEvent(editor, MSystemEvent(K::LeftDown, editor->ControlToWindow(MPoint(-5, 10)), 0)));
    Deliver();
    EXPECT_EQ(changes.count, 1);
}

TEST_F(EnvelopeGraphInputTest, ALeftPressPostsEachChangeEventOnce)
{
    Add(60, 150);
    Send(K::LeftDown, MPoint(160, 60));
    EXPECT_EQ(changes.count, 0) << "posted, not fired";
    Deliver();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(edits.count, 1);
}

TEST_F(EnvelopeGraphInputTest, RubberBandSelectsAndShiftAdds)
{
    Add(60, 150);
    Add(100, 100);
    Add(200, 100);
    // The band from (90, 90) to (110, 110) encloses only the point at (100, 100).
    Drag({{90, 90}, {110, 110}});
    EXPECT_THAT((std::vector<bool> {Env().GetPoint(0).IsSelected(), Env().GetPoint(1).IsSelected(),
                                    Env().GetPoint(2).IsSelected()}),
                ElementsAre(false, true, false));
    // Dragging the band from lower right to upper left also works.
    Drag({{210, 110}, {190, 90}}, Shift);
    EXPECT_TRUE(Env().GetPoint(1).IsSelected()) << "Shift adds";
    EXPECT_TRUE(Env().GetPoint(2).IsSelected());
    Drag({{50, 140}, {70, 160}});
    EXPECT_TRUE(Env().GetPoint(0).IsSelected());
    EXPECT_FALSE(Env().GetPoint(1).IsSelected()) << "without Shift the band replaces the selection";
    // A click on a point leaves the selection alone.
    Drag({{100, 100}, {100, 100}});
    EXPECT_TRUE(Env().GetPoint(0).IsSelected());
}

// With Shift, each pixel moves the selection by 0.0001 of the range. A 10 px move on a range of 1
// shifts by 0.001.
TEST_F(EnvelopeGraphInputTest, ShiftMovesByATenThousandthOfTheRangePerPixelStoppingAtTheEdge)
{
    Point& target = Add(100, 100);
    Point& other = Add(150, Plot().y1 + 1);
    target.SetSelected(true);
    other.SetSelected(true);
    const double range = Env().GetMaxY() - Env().GetMinY();
    Send(K::LeftDown, MPoint(100, 100));
    // Pressing a selected point moves the whole selection.
    ASSERT_EQ(graph.GetDragMode(), MEnvelopeGraph::MoveSelection);
    Send(K::MouseMove, MPoint(110, 90), Shift);
    const double dx = (Env().GetMaxX() - Env().GetMinX()) * 10 * 0.0001;
    EXPECT_DOUBLE_EQ(target.GetX(), X(100) + dx);
    EXPECT_DOUBLE_EQ(target.GetY(), Y(100) + range * 10 * 0.0001);
    // The expected value is capped at maxY, because the other point starts one pixel from the plot
    // edge.
    EXPECT_DOUBLE_EQ(other.GetY(), std::min(Y(Plot().y1 + 1) + range * 10 * 0.0001, Env().GetMaxY()));
    // A long way up: the target stops at the top, the other point is clamped by the normalisation.
    Send(K::MouseMove, MPoint(110, -100000), Shift);
    EXPECT_EQ(target.GetY(), Env().GetMaxY());
    EXPECT_EQ(other.GetY(), Env().GetMaxY());
    Send(K::LeftUp, MPoint(110, -100000));
}

TEST_F(EnvelopeGraphInputTest, AMovedPointStaysTheTargetWhenTheNormalisationStopsItAtItsNeighbour)
{
    // Dragging point 0 past its neighbour at 150 keeps it index 0, held 1e-10 left of the
    // neighbour, while its y follows the mouse. Moving back to 80 gives the exact pixel position
    // and leaves the neighbour untouched.
    Point& moved = Add(100, 100);
    Point& neighbour = Add(150, 100);
    Add(250, 100);
    Send(K::LeftDown, MPoint(100, 100));
    Send(K::MouseMove, MPoint(200, 120));
    EXPECT_EQ(graph.GetTargetIndex(), 0);
    EXPECT_EQ(moved.GetX(), X(150) - 1e-10) << "kept apart from its neighbour";
    EXPECT_EQ(moved.GetY(), Y(120));
    Send(K::MouseMove, MPoint(80, 130));
    Send(K::LeftUp, MPoint(80, 130));
    EXPECT_EQ(moved.GetX(), X(80));
    EXPECT_EQ(moved.GetY(), Y(130));
    EXPECT_EQ(neighbour.GetX(), X(150));
    EXPECT_EQ(neighbour.GetY(), Y(100));
}

TEST_F(EnvelopeGraphInputTest, CurvatureHandlesOnAndOffTheCurve)
{
    // Mode 2, rising then falling: dragging up decreases c on a rising segment, increases it on a falling one.
    struct Case {
        int32_t startRow, endRow;
        double sign;
    } cases[] = {{150, 50, -1}, {50, 150, 1}};
    // A 10 px drag up changes c by 10 * 0.005 = 0.05: -0.05 on the rising segment and +0.05 on the
    // falling one. A far drag stops at -1 or 1.
    for (const Case& c : cases) {
        Env().GetPoints().DeleteAll();
        Point& p0 = Add(60, c.startRow);
        Add(260, c.endRow);
        PaintGraph();
        Send(K::LeftDown, MPoint(160, 100));
        ASSERT_EQ(graph.GetDragMode(), MEnvelopeGraph::Curvature);
        Send(K::MouseMove, MPoint(160, 90));
        EXPECT_DOUBLE_EQ(p0.GetC(), c.sign * 10 * 0.005);
        Send(K::MouseMove, MPoint(160, -1000));
        EXPECT_EQ(p0.GetC(), c.sign) << "stops at the end";
        Send(K::LeftUp, MPoint(160, -1000));
    }
    // Free 1 dropped on its start point.
    Env().GetPoints().DeleteAll();
    Point& free = Add(60, 150, MEnvelope::Free1);
    Add(260, 50);
    // Dropping the Free 1 handle on its start point (60, 150) gives both cx and c the value -1.
    Drag({{160, 100}, {60, 150}});
    EXPECT_EQ(free.GetCX(), -1);
    EXPECT_EQ(free.GetC(), -1);
    // A flat Free 1 segment with the mouse exactly on its height: c stays, no NaN stored.
    Env().GetPoints().DeleteAll();
    Point& flat = Add(60, 100, MEnvelope::Free1);
    Add(260, 100);
    flat.SetC(0.25);
    // The mouse ends at x 110, a quarter of the way from 60 to 260. cx -0.5 is that quarter on the
    // scale where the start point gives -1.
    Drag({{160, 100}, {110, 100}});
    EXPECT_EQ(flat.GetC(), 0.25);
    EXPECT_DOUBLE_EQ(flat.GetCX(), -0.5);
}

TEST_F(EnvelopeGraphInputTest, ASegmentDragPutsTheCurveUnderTheMouse)
{
    Point& a = Add(60, 150);
    Point& b = Add(260, 150);
    b.SetFixedY();
    Point& c = Add(300, 150);
    PaintGraph();
    Send(K::LeftDown, MPoint(110, 150));
    ASSERT_EQ(graph.GetDragMode(), MEnvelopeGraph::Segment);
    // The press at 110 lies on the segment from a to b. Moving up 20 px puts a at row 130, b keeps
    // its y because of FixedY, and c is outside the segment.
    Send(K::MouseMove, MPoint(110, 130));
    EXPECT_EQ(a.GetY(), Y(130));
    EXPECT_EQ(b.GetY(), Y(150)) << "FixedY";
    EXPECT_EQ(c.GetY(), Y(150));
    Send(K::MouseMove, MPoint(110, 120), Control);
    // With Control the 10 px move shifts by 10 * 0.0001 of the range instead of following the
    // mouse.
    EXPECT_DOUBLE_EQ(a.GetY(), Y(130) + (Env().GetMaxY() - Env().GetMinY()) * 10 * 0.0001) << "fine with Control";
    Send(K::LeftUp, MPoint(110, 120));
}

TEST_F(EnvelopeGraphInputTest, SmoothingDragsClampToTheAreaAndLockSidesFollow)
{
    Point& p = Add(100, 100);
    Add(200, 100);
    p.SetLockSides(false);
    // The press 6 px right of p grabs its right smoothing. With lock sides off, only SmoothX2
    // changes: it is clamped to 1 beyond the area and reaches 0 on the point.
    Drag({{106, 100}, {400, 100}});
    EXPECT_EQ(p.GetSmoothX2(), 1) << "beyond the area";
    EXPECT_EQ(p.GetSmoothX1(), 0);
    Drag({{106, 100}, {100, 100}});
    EXPECT_EQ(p.GetSmoothX2(), 0) << "onto the point";
    p.SetLockSides(true);
    // With lock sides on, the left side follows the right, and both reach 0.5.
    Drag({{106, 100}, {125, 100}});
    EXPECT_DOUBLE_EQ(p.GetSmoothX2(), 0.5);
    EXPECT_DOUBLE_EQ(p.GetSmoothX1(), 0.5);
}

TEST_F(EnvelopeGraphInputTest, TheWheelStepsTheRodOfOnePointOrOfTheSelection)
{
    Point& a = Add(60, 100);
    Point& b = Add(160, 100);
    Point& c = Add(260, 100);
    a.SetSelected(true);
    c.SetSelected(true);
    // Over the unselected b only b's rod moves: 2 notches give 0.1, so 0.05 per notch.
    EXPECT_EQ(Wheel(MPoint(160, 100), 2), 1);
    EXPECT_DOUBLE_EQ(b.GetSmoothX1(), 0.1);
    EXPECT_EQ(a.GetSmoothX1(), 0);
    // Over the selected a, the whole selection steps: a's SmoothX1 and c's SmoothX2 each gain
    // 0.05, while b is unchanged.
    EXPECT_EQ(Wheel(MPoint(60, 100), 1), 1);
    EXPECT_DOUBLE_EQ(a.GetSmoothX1(), 0.05);
    EXPECT_DOUBLE_EQ(c.GetSmoothX2(), 0.05);
    EXPECT_DOUBLE_EQ(b.GetSmoothX1(), 0.1);
    // Five notches down would take a to -0.2; the value is clamped at 0.
    EXPECT_EQ(Wheel(MPoint(60, 100), -5), 1);
    EXPECT_EQ(a.GetSmoothX1(), 0) << "clamped";
}

TEST_F(EnvelopeGraphInputTest, KeysActOnKeyUp)
{
    Add(60, 100).SetFixedX();
    Add(160, 100);
    Add(260, 100).SetFixedY();
    // Key code 46, which the test treats as Delete, is not handled while nothing is selected. Key
    // code 65 with Control does nothing on key down.
    EXPECT_EQ(KeyUp(46), 0) << "Delete with nothing selected";
    EXPECT_EQ(editor->OnSystemEvent(MSystemEvent::Key(K::KeyDown, editor->ControlToWindow(Plot().GetTopLeft()),
                                                      Control, 65)),
              0);
    EXPECT_EQ(Env().GetSelectedCount(), 0) << "not on key down";
    Deliver();
    changes.count = edits.count = 0;
    // On key up, key 65 with Control selects all three points without posting a change.
    EXPECT_EQ(KeyUp(65, Control), 1);
    EXPECT_EQ(Env().GetSelectedCount(), 3);
    Deliver();
    EXPECT_EQ(changes.count, 0);
    // The delete removes only the middle point. The two points fixed in x or y stay, with one
    // change and one edit.
    EXPECT_EQ(KeyUp(46), 1);
    EXPECT_THAT(Xs(), ElementsAre(X(60), X(260))) << "fixed points stay";
    Deliver();
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(edits.count, 1);
}

TEST_F(EnvelopeGraphInputTest, DoubleClicksDeleteResetOrInsert)
{
    Point& end = Add(60, 100);
    end.SetFixedX();
    end.SetSmoothX1(0.5);
    Add(160, 100);
    Add(260, 100).SetFixedX();
    // Double-clicking a free point deletes it. On the fixed end point it only resets the smoothing
    // to 0.
    Send(K::LeftDoubleClick, MPoint(160, 100));
    EXPECT_THAT(Xs(), ElementsAre(X(60), X(260))) << "a free point is deleted";
    Send(K::LeftDoubleClick, MPoint(60, 100));
    EXPECT_EQ(Env().GetCount(), 2);
    EXPECT_EQ(end.GetSmoothX1(), 0) << "an end point gets its smoothing reset";

    Env().GetPoint(1).SetLocked(true);
    Env().GetPoint(1).SetSmoothX1(0.5);
    // Beside a locked point a new point is inserted at the click. The graph starts a MovePoint
    // gesture on it, so the following move drags it.
    Send(K::LeftDoubleClick, MPoint(256, 100));
    EXPECT_EQ(Env().GetCount(), 3) << "beside a locked point a new one is inserted";
    EXPECT_TRUE(graph.IsDragging());
    EXPECT_EQ(graph.GetDragMode(), MEnvelopeGraph::MovePoint);
    EXPECT_EQ(Env().GetPoint(graph.GetTargetIndex()).GetX(), X(256));
    Send(K::MouseMove, MPoint(240, 80));
    EXPECT_EQ(Env().GetPoint(graph.GetTargetIndex()).GetY(), Y(80)) << "the new point follows the mouse";
    Send(K::LeftUp, MPoint(240, 80));

    Env().GetPoints().DeleteAll();
    Add(160, 100);
    // A lone free point is deleted. A lone fixed point has no rod, so the double-click inserts a
    // second point.
    Send(K::LeftDoubleClick, MPoint(160, 100));
    EXPECT_EQ(Env().GetCount(), 0) << "a free single point is deleted";
    Add(160, 100).SetFixedX();
    Send(K::LeftDoubleClick, MPoint(160, 100));
    EXPECT_EQ(Env().GetCount(), 2) << "a fixed single point has no rod: a point is inserted";
}

TEST_F(EnvelopeGraphInputTest, DrawingMakesOnePointPerMoveAndDropsCollinearOnes)
{
    Add(Plot().x1, 150).SetFixedX();
    Add(Plot().x2, 150).SetFixedX();
    // A Control press inserts a point at once without starting a drag, and each Control move adds
    // one more.
    Send(K::LeftDown, MPoint(100, 100), Control);
    EXPECT_FALSE(graph.IsDragging());
    EXPECT_THAT(Xs(), ElementsAre(X(Plot().x1), X(100), X(Plot().x2)));
    Send(K::MouseMove, MPoint(110, 90), Control);
    EXPECT_THAT(Xs(), ElementsAre(X(Plot().x1), X(100), X(110), X(Plot().x2)));
    Send(K::MouseMove, MPoint(120, 80), Control);
    // (100, 100), (110, 90) and (120, 80) lie on one line, so the middle point is dropped when 120
    // arrives. (130, 100) breaks the line and is kept.
    EXPECT_THAT(Xs(), ElementsAre(X(Plot().x1), X(100), X(120), X(Plot().x2))) << "110 lay on the line";
    Send(K::MouseMove, MPoint(130, 100), Control);
    EXPECT_THAT(Xs(), ElementsAre(X(Plot().x1), X(100), X(120), X(130), X(Plot().x2)));
    Send(K::LeftUp, MPoint(130, 100), Control);
    Send(K::MouseMove, MPoint(140, 100), Control);
    EXPECT_EQ(Env().GetCount(), 5) << "no button, no drawing";
}

TEST_F(EnvelopeGraphInputTest, DrawingKeepsProtectedPointsAndWithSnappingOnlyMoves)
{
    Add(Plot().x1, 150).SetFixedX();
    Point& locked = Add(110, 100);
    locked.SetLocked(true);
    Add(Plot().x2, 150).SetFixedX();
    // Left to right across the locked point, on its line: it stays, moved to the stroke's height.
    Send(K::MiddleDown, MPoint(100, 80));
    Send(K::MouseMove, MPoint(120, 60));
    Send(K::MiddleUp, MPoint(120, 60));
    ASSERT_GE(Env().GetPoints().IndexOf(&locked), 0);
    EXPECT_EQ(locked.GetY(), Y(60));

    Env().GetPoints().DeleteAll();
    Add(Plot().x1, 150).SetFixedX();
    Add(100, 100);
    Add(Plot().x2, 150).SetFixedX();
    // With snapping to the x grid, the stroke at 101 moves the existing point at 100 to row 60
    // instead of adding a point.
    Env().SetSnapToGridX(true);
    graph.DrawStroke(editor, 101, 60, 101);
    EXPECT_THAT(Xs(), ElementsAre(X(Plot().x1), X(100), X(Plot().x2)));
    EXPECT_EQ(Env().GetPoint(1).GetY(), Y(60));
}

TEST_F(EnvelopeGraphInputTest, ControlRightClickErasesFourColumnsAndRightReleasesWithKeysAreNotHandled)
{
    for (int32_t column : {99, 100, 103, 104})
        Add(column, 100);
    // A plain right press is not handled and erases nothing.
    EXPECT_FALSE(graph.OnSystemEvent(editor, MSystemEvent(K::RightDown, editor->ControlToWindow({100, 100}), 0)));
    EXPECT_EQ(Env().GetCount(), 4);
    // With Control, the press erases points in columns 100 and 103 but keeps 99 and 104.
    EXPECT_TRUE(graph.OnSystemEvent(editor, MSystemEvent(K::RightDown, editor->ControlToWindow({100, 100}),
                                                         Control)));
    EXPECT_THAT(Xs(), ElementsAre(X(99), X(104)));
    // A right release with Shift or Control is not handled; a plain one is.
    for (uint8_t keys : {Shift, Control})
        EXPECT_FALSE(graph.OnSystemEvent(editor, MSystemEvent(K::RightUp, editor->ControlToWindow({100, 100}), keys)));
    EXPECT_TRUE(graph.OnSystemEvent(editor, MSystemEvent(K::RightUp, editor->ControlToWindow({100, 100}), 0)));
}

TEST_F(EnvelopeGraphInputTest, CursorsByGestureAndHoverTarget)
{
    Add(60, 150).SetFixedX();
    Add(120, 100, MEnvelope::Free1);
    Add(200, 100);
    Add(260, 150).SetFixedX();
    PaintGraph();
    struct Hover {
        MPoint at;
        MStdCursor cursor;
    } hovers[] = {{{120, 100}, MStdCursor::Move},   {{160, 100}, MStdCursor::Link},
                  {{206, 100}, MStdCursor::ArrowLR}, {{215, 112}, MStdCursor::ArrowUD},
                  {{160, 60}, MStdCursor::Arrow}};
    // Each hover target has its own cursor: move on a point, link on a handle, left-right on a
    // smoothing rod, up-down on a segment, and an arrow on empty space.
    for (const Hover& h : hovers)
        EXPECT_EQ(Cursor(h.at), int32_t(h.cursor)) << h.at.x;
    Env().GetPoint(1).SetLocked(true);
    EXPECT_EQ(Cursor({120, 100}), int32_t(MStdCursor::Arrow)) << "a locked point and its handle";
    Env().SetDrawingMode(true);
    EXPECT_EQ(Cursor({160, 60}), int32_t(MStdCursor::Pen));
    Env().SetDrawingMode(false);
    // The keys held now, from the window system.
    windowSystem->modifiers.bits = Control;
    EXPECT_EQ(Cursor({160, 60}), int32_t(MStdCursor::Pen));
    EXPECT_EQ(Cursor({206, 100}), int32_t(MStdCursor::ArrowLR)) << "a target before the pen";
    windowSystem->modifiers.bits = MKeyModifiers::Alt;
    EXPECT_EQ(Cursor({206, 100}), -1);
    windowSystem->modifiers.bits = 0;

    struct Drag {
        MEnvelopeGraph::DragMode mode;
        MStdCursor cursor;
    } drags[] = {{MEnvelopeGraph::Select, MStdCursor::Arrow},       {MEnvelopeGraph::MovePoint, MStdCursor::Move},
                 {MEnvelopeGraph::MoveSelection, MStdCursor::Move}, {MEnvelopeGraph::Curvature, MStdCursor::Link},
                 {MEnvelopeGraph::Segment, MStdCursor::ArrowUD},    {MEnvelopeGraph::SmoothLeft, MStdCursor::ArrowLR},
                 {MEnvelopeGraph::SmoothRight, MStdCursor::ArrowLR}};
    // With a gesture started and dragMode_ set directly, the cursor follows the mode whatever lies
    // under (160, 60).
    graph.StartGesture();
    for (const Drag& d : drags) {
        graph.dragMode_ = d.mode;
        EXPECT_EQ(Cursor({160, 60}), int32_t(d.cursor)) << int(d.mode);
    }
}

TEST_F(EnvelopeGraphInputTest, AChangeOfThePointsUnderAGestureEndsIt)
{
    Add(60, 100);
    Point& moved = Add(160, 100);
    Add(260, 100);
    Send(K::LeftDown, MPoint(160, 100));
    ASSERT_EQ(graph.GetDragMode(), MEnvelopeGraph::MovePoint);
    moved.SetSelected(true);
    // Deleting the dragged point while its gesture is running makes the next move end the gesture
    // and clear the target. The later release then finds no gesture and is not handled.
    EXPECT_EQ(KeyUp(46), 1);
    Send(K::MouseMove, MPoint(170, 90));
    EXPECT_FALSE(graph.IsDragging());
    EXPECT_EQ(graph.GetTargetIndex(), -1);
    Send(K::MouseMove, MPoint(180, 80));
    EXPECT_EQ(graph.OnSystemEvent(editor, MSystemEvent(K::LeftUp, editor->ControlToWindow({180, 80}), 0)), false)
        << "no gesture to end";
    EXPECT_THAT(Xs(), ElementsAre(X(60), X(260)));

    // A segment gesture whose end is deleted: the paint shows no hint from it.
    PaintGraph();
    Send(K::LeftDown, MPoint(110, 100));
    ASSERT_EQ(graph.GetDragMode(), MEnvelopeGraph::Segment);
    // Deleting the segment's end point and repainting ends the gesture and leaves the info text
    // empty.
    Env().GetPoints().DeleteAt(1);
    editor->SetInfoText(MString(), MColor());
    PaintGraph();
    EXPECT_FALSE(graph.IsDragging());
    EXPECT_TRUE(editor->GetInfoText().IsEmpty());
}

} // namespace
