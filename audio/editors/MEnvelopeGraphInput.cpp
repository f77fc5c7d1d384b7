/*
 * Mouse, wheel and key editing of the envelope graph. OnSystemEvent converts each position to
 * control coordinates and routes the event to a handler, taking the editor's window write lock
 * around most button and move handlers. A left press hit-tests points, then curvature handles,
 * then smoothing rods, then segments, and falls back to a rubber band; moves apply that gesture
 * and the release finishes it. Each gesture keeps the addresses of the points, taken at the press
 * and after each of its own changes, and ends when the list changed in any other way. Control,
 * drawing mode or the middle button draw freehand strokes, Control with the right button erases,
 * and every change is posted through NotifyChange.
 */
#include "audio/editors/MEnvelopeGraph.h"

#include "audio/graphs/MGraphEditor.h"
#include "foundation/system/MERWLock.h"
#include "ui/value/MGuiNames.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using Point = MEnvelope::Point;

constexpr double FineStep = 0.0001; // of the range per pixel, with Shift (or Control on a segment)
constexpr double CurvatureStep = 0.005; // per pixel, for handles on the curve
constexpr double WheelStep = 0.05; // smoothing per notch
constexpr double OnLine = 0.5; // pixels: a drawn point this close to the line is dropped
constexpr int32_t StrokeReach = 3; // columns a stroke covers beyond the mouse
constexpr int32_t KeyDelete = 46;
constexpr int32_t KeyA = 65;

// A point fixed on only one axis still moves: MovePoints checks IsFixedX and IsFixedY separately
// and moves it along its free axis.
bool CanMove(const Point& p) { return !p.IsFullyFixed() && !p.IsLocked(); }
// Locked and fixed points are the user's: only free ones are removed by strokes.
bool CanRemove(const Point& p) { return p.IsRemovable() && !p.IsLocked(); }

// Columns as ints: the pixel clamp of the graphs for anything beyond the int range.
int32_t Column(int64_t column) { return MGraphPixel(double(column), 0); }

// The inclusive columns swept from previousX to x, reaching `before` columns
// to the left of x when the mouse stood still.
void SweptColumns(int32_t x, int32_t previousX, int32_t before, int32_t& lo, int32_t& hi)
{
    // Worked numbers: x 10, previousX 5 gives columns 6..13; x 5, previousX 10 gives 2..9; a still
    // mouse at 10 with before 3 gives 7..13. The sums are done in 64 bits so that they cannot
    // overflow before Column clamps them.
    if (previousX < x) {
        lo = Column(int64_t(previousX) + 1);
        hi = Column(int64_t(x) + StrokeReach);
    } else if (previousX == x) {
        lo = Column(int64_t(x) - before);
        hi = Column(int64_t(x) + StrokeReach);
    } else {
        lo = Column(int64_t(x) - StrokeReach);
        hi = Column(int64_t(previousX) - 1);
    }
}

// A curvature clamped into [-1, 1]; no number (a ratio over a zero extent) is not stored.
void SetCurvature(Point& p, void (Point::*set)(double), double value)
{
    // The member pointer lets one clamp serve both SetCX and SetC.
    if (!std::isnan(value))
        (p.*set)(std::clamp(value, -1.0, 1.0));
}

} // namespace

// ---- Gesture bookkeeping ----

void MEnvelopeGraph::TakeGestureSnapshot()
{
    // Stores the address of each point in list order, so that any insertion, deletion or
    // reordering later shows up as a difference.
    gesturePoints_.clear();
    for (int32_t i = 0; i < envelope_->GetCount(); ++i)
        gesturePoints_.push_back(&envelope_->GetPoint(i));
}

// Does nothing outside a gesture. It ends the gesture when the count or any address differs from
// the snapshot, for example after points were deleted by another handler during the drag.
void MEnvelopeGraph::CheckGesture()
{
    if (!GetFlag(FlagDragging))
        return;
    bool same = gesturePoints_.size() == size_t(envelope_->GetCount());
    for (int32_t i = 0; same && i < envelope_->GetCount(); ++i)
        same = gesturePoints_[size_t(i)] == &envelope_->GetPoint(i);
    if (!same)
        EndGesture();
}

// dragMode_ is left as it was; it only has meaning while FlagDragging is set.
void MEnvelopeGraph::EndGesture()
{
    SetFlag(FlagDragging, false);
    targetIndex_ = -1;
    segmentStart_ = segmentEnd_ = nullptr;
    gesturePoints_.clear();
}

// ---- Dispatch ----

bool MEnvelopeGraph::OnSystemEvent(MGraphEditor* editor, const MSystemEvent& event)
{
    const MPoint p = editor->WindowToControl(event.GetPosition());
    const MKeyModifiers modifiers = event.GetModifiers();
    // The first mouse event seeds lastMouse_, so that the first relative step is measured from a
    // real position and not from a default point.
    if (event.IsMouse() && !hasLastMouse_) {
        lastMouse_ = p;
        hasLastMouse_ = true;
    }
    // The locker returned here holds the window lock for writing, without yielding, until the end
    // of the case's scope.
    const auto writeLock = [editor] {
        return MSynchronizationLocker(editor->GetWindowLock(), MSyncWrite | MSyncNoYield);
    };
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        MSynchronizationLocker locker = writeLock();
        return OnLeftPress(editor, p, modifiers);
    }
    // Without Control a right press is not handled here. Passing p.x as previousX makes
    // SweptColumns treat the mouse as standing still.
    case MSystemEvent::RightDown: {
        if (!modifiers.IsControl())
            return false;
        MSynchronizationLocker locker = writeLock();
        EraseColumns(editor, p.x, p.y, p.x);
        lastMouse_ = p;
        return true;
    }
    // A middle press starts a freehand stroke at the columns around the mouse.
    case MSystemEvent::MiddleDown:
        DrawStroke(editor, p.x, p.y, p.x);
        lastMouse_ = p;
        return true;
    case MSystemEvent::LeftUp: {
        MSynchronizationLocker locker = writeLock();
        return OnLeftRelease(editor, modifiers);
    }
    // A plain right release opens the context menu; Shift or Control leave the release unhandled.
    case MSystemEvent::RightUp:
        if (modifiers.IsShift() || modifiers.IsControl())
            return false;
        OnContextMenu(editor, p);
        return true;
    case MSystemEvent::LeftDoubleClick: {
        MSynchronizationLocker locker = writeLock();
        return OnDoubleClick(editor, p);
    }
    case MSystemEvent::MouseMove: {
        MSynchronizationLocker locker = writeLock();
        OnMove(editor, p, modifiers);
        return true;
    }
    case MSystemEvent::MouseWheel:
        return OnWheel(editor, p, event);
    case MSystemEvent::KeyUp:
        return OnKeyUp(editor, event);
    default:
        return false;
    }
}

// ---- Left button ----

bool MEnvelopeGraph::OnLeftPress(MGraphEditor* editor, MPoint p, MKeyModifiers modifiers)
{
    // Dragging is cleared first, so a press outside the client area or one that starts a stroke
    // never continues an earlier gesture.
    NotifyChange();
    SetFlag(FlagDragging, false);
    if (!editor->GetClientRect().Contains(p))
        return false;
    // A stroke sets no gesture; later moves go on drawing through OnMove's left-button branch
    // while the button stays down.
    if (modifiers.IsControl() || envelope_->GetDrawingMode()) {
        DrawStroke(editor, p.x, p.y, p.x);
        lastMouse_ = p;
        return true;
    }
    SetFlag(FlagDragging, true);
    lastMouse_ = p;
    // Every gesture records its mode and takes the snapshot that CheckGesture later compares
    // against.
    const auto gesture = [this](DragMode mode) {
        dragMode_ = mode;
        TakeGestureSnapshot();
        return true;
    };

    // The hit order here matches GetCursor, so the cursor shown before the press names the gesture
    // it starts.
    targetIndex_ = HitTestPoint(editor, p.x, p.y);
    if (targetIndex_ >= 0 && CanMove(envelope_->GetPoint(targetIndex_))) {
        // A selected target among two or more selected points moves the whole selection; otherwise
        // only the target moves.
        const bool selection = envelope_->GetPoint(targetIndex_).IsSelected() && envelope_->GetSelectedCount() > 1;
        return gesture(selection ? MoveSelection : MovePoint);
    }
    targetIndex_ = HitTestHandle(editor, p.x, p.y);
    if (targetIndex_ >= 0 && !envelope_->GetPoint(targetIndex_).IsLocked())
        return gesture(Curvature);
    bool leftSide = false;
    targetIndex_ = HitTestSmoothing(editor, p.x, p.y, leftSide);
    if (targetIndex_ >= 0 && !envelope_->GetPoint(targetIndex_).IsLocked())
        return gesture(leftSide ? SmoothLeft : SmoothRight);
    // A segment is dragged only when both its ends are unlocked; otherwise the press goes on to
    // start a rubber band.
    const int32_t j = HitTestSegment(editor, p.x, p.y);
    if (j >= 0) {
        segmentStart_ = &envelope_->GetPoint(j);
        segmentEnd_ = &envelope_->GetPoint(j + 1);
        if (!segmentStart_->IsLocked() && !segmentEnd_->IsLocked())
            return gesture(Segment);
    }
    // The band starts as an empty rectangle at the press, in envelope values. With Shift the old
    // selection stays, so the band adds to it.
    selection_[0] = selection_[2] = PixelToValueX(p.x);
    selection_[1] = selection_[3] = PixelToValueY(p.y);
    if (!modifiers.IsShift())
        envelope_->DeselectAll();
    editor->Invalidate();
    return gesture(Select);
}

bool MEnvelopeGraph::OnLeftRelease(MGraphEditor* editor, MKeyModifiers modifiers)
{
    // CheckGesture comes first: a gesture whose point list changed in another way returns false
    // here and selects nothing.
    CheckGesture();
    if (!GetFlag(FlagDragging))
        return false;
    SetFlag(FlagDragging, false);
    // Without Shift the band replaces the selection; with Shift the points inside the band are
    // added to it.
    if (dragMode_ == Select) {
        if (!modifiers.IsShift())
            envelope_->DeselectAll();
        for (int32_t i = 0; i < envelope_->GetCount(); ++i) {
            Point& point = envelope_->GetPoint(i);
            if (InSelection(point.GetX(), point.GetY()))
                point.SetSelected(true);
        }
    }
    editor->Invalidate();
    return true;
}

// ---- Moves ----

void MEnvelopeGraph::OnMove(MGraphEditor* editor, MPoint p, MKeyModifiers modifiers)
{
    CheckGesture();
    if (GetFlag(FlagDragging)) {
        switch (dragMode_) {
        case Select:
            selection_[2] = PixelToValueX(p.x);
            selection_[3] = PixelToValueY(p.y);
            editor->Invalidate();
            break;
        case MovePoint:
        case MoveSelection:
            MovePoints(editor, p, modifiers);
            break;
        case Curvature:
            MoveCurvature(p);
            editor->Invalidate();
            break;
        case Segment:
            MoveSegment(editor, p, modifiers);
            break;
        case SmoothLeft:
        case SmoothRight:
            MoveSmoothing(p);
            editor->Invalidate();
            break;
        }
        // The snapshot is refreshed after the gesture's own changes, because Normalize may reorder
        // the points; it is skipped when MoveSegment has ended the gesture.
        if (GetFlag(FlagDragging))
            TakeGestureSnapshot();
    } else if (editor->GetFlag(MControl::FlagMiddleDown)) {
        DrawStroke(editor, p.x, p.y, lastMouse_.x);
    } else if (editor->GetFlag(MControl::FlagLeftDown)
               && (envelope_->GetDrawingMode() || modifiers.IsControl())) {
        DrawStroke(editor, p.x, p.y, lastMouse_.x);
    } else if (modifiers.IsControl() && editor->GetFlag(MControl::FlagRightDown)) {
        EraseColumns(editor, p.x, p.y, lastMouse_.x);
    }
    // Updated on every move, so the relative modes step by the distance since the previous event.
    lastMouse_ = p;
}

void MEnvelopeGraph::MovePoints(MGraphEditor* editor, MPoint mouse, MKeyModifiers modifiers)
{
    if (targetIndex_ < 0 || targetIndex_ >= envelope_->GetCount())
        return;
    Point* p = &envelope_->GetPoint(targetIndex_);
    if (!CanMove(*p))
        return;
    // The moved set always holds the target and, in MoveSelection, every selected point.
    std::vector<Point*> moved;
    for (int32_t i = 0; i < envelope_->GetCount(); ++i) {
        Point& q = envelope_->GetPoint(i);
        if (&q == p || (dragMode_ == MoveSelection && q.IsSelected()))
            moved.push_back(&q);
    }
    const MEnvelope& e = *envelope_;
    // A step of the target clamped into [low, high] and applied to the moved points that may move that way.
    const auto step = [&](double delta, double position, double low, double high, bool x) {
        if (position + delta > high)
            delta = high - position;
        else if (position + delta < low)
            delta = low - position;
        for (Point* q : moved)
            if (!q->IsLocked() && !(x ? q->IsFixedX() : q->IsFixedY()))
                x ? q->SetX(q->GetX() + delta) : q->SetY(q->GetY() + delta);
    };
    // Shift moves relatively: range times pixel delta times FineStep. For an x range of 0..1000
    // and 10 pixels to the right the step is 1. Y uses last minus current because pixel y grows
    // downward.
    if (modifiers.IsShift()) {
        if (!p->IsFixedX()) {
            step((e.GetMaxX() - e.GetMinX()) * (double(mouse.x) - lastMouse_.x) * FineStep, p->GetX(), e.GetMinX(),
                 e.GetMaxX(), true);
            NotifyChange();
        }
        if (!p->IsFixedY()) {
            step((e.GetMaxY() - e.GetMinY()) * (double(lastMouse_.y) - mouse.y) * FineStep, p->GetY(), e.GetMinY(),
                 e.GetMaxY(), false);
            NotifyChange();
        }
    } else {
        // Without Shift the mouse position is the new value, snapped when the envelope snaps to
        // its grid. MovePoint writes it directly, MoveSelection applies the difference so that the
        // selected points keep their offsets.
        if (!p->IsFixedX()) {
            const double x = PixelToSnappedValueX(editor, mouse.x, e.GetSnapToGridX());
            if (dragMode_ == MovePoint)
                p->SetX(x);
            else
                step(x - p->GetX(), p->GetX(), e.GetMinX(), e.GetMaxX(), true);
        }
        if (!p->IsFixedY()) {
            const double y = PixelToSnappedValueY(editor, mouse.y, e.GetSnapToGridY());
            if (dragMode_ == MovePoint)
                p->SetY(y);
            else
                step(y - p->GetY(), p->GetY(), e.GetMinY(), e.GetMaxY(), false);
        }
    }
    envelope_->Normalize();
    // The normalisation may reorder the points or remove the target.
    targetIndex_ = envelope_->GetPoints().IndexOf(p);
    // The change is posted even when the target could not move on either axis.
    NotifyChange();
    editor->Invalidate();
}

void MEnvelopeGraph::MoveCurvature(MPoint mouse)
{
    // The handle belongs to the segment from targetIndex_ to the next point, so the last point has
    // none.
    if (targetIndex_ < 0 || targetIndex_ + 1 >= envelope_->GetCount())
        return;
    Point& p0 = envelope_->GetPoint(targetIndex_);
    const Point& p1 = envelope_->GetPoint(targetIndex_ + 1);
    const double dx = double(lastMouse_.x) - mouse.x;
    const double dy = double(lastMouse_.y) - mouse.y;
    // A handle on the curve moves relatively, 0.005 per pixel: 20 pixels to the left add 0.1 to
    // CX. An upward drag raises C on a falling or flat segment and lowers it on a rising one.
    if (p0.HasHandleOnCurve()) {
        if (p0.UsesCurvatureX())
            SetCurvature(p0, &Point::SetCX, p0.GetCX() + dx * CurvatureStep);
        if (p0.UsesCurvature()) {
            const double change = p1.GetY() <= p0.GetY() ? dy * CurvatureStep : -dy * CurvatureStep;
            SetCurvature(p0, &Point::SetC, p0.GetC() + change);
        }
    } else {
        // The handle follows the mouse.
        if (p0.UsesCurvatureX())
            SetCurvature(p0, &Point::SetCX, 2 * (PixelToValueX(mouse.x) - p0.GetX()) / (p1.GetX() - p0.GetX()) - 1);
        if (p0.UsesCurvature())
            SetCurvature(p0, &Point::SetC, 2 * (PixelToValueY(mouse.y) - p0.GetY()) / (p1.GetY() - p0.GetY()) - 1);
    }
    NotifyChange();
}

void MEnvelopeGraph::MoveSegment(MGraphEditor* editor, MPoint mouse, MKeyModifiers modifiers)
{
    if (!segmentStart_ || !segmentEnd_)
        return;
    const MEnvelope& e = *envelope_;
    // With Control the offset is the fine relative step used by MovePoints; otherwise it is the
    // gap between the mouse's value and the envelope's value at the mouse x, so the curve under
    // the mouse follows it.
    const double dy = modifiers.IsControl()
                          ? (e.GetMaxY() - e.GetMinY()) * (double(lastMouse_.y) - mouse.y) * FineStep
                          : PixelToSnappedValueY(editor, mouse.y, e.GetSnapToGridY())
                                - e.GetValue(PixelToSnappedValueX(editor, mouse.x, e.GetSnapToGridX()));
    // Both ends move by the same offset; an end that is fixed in y or locked stays where it is.
    for (Point* end : {segmentStart_, segmentEnd_})
        if (!end->IsFixedY() && !end->IsLocked()) {
            end->SetY(end->GetY() + dy);
            NotifyChange();
        }
    envelope_->Normalize();
    // Normalize may remove an end; the gesture then ends so that the stored segment pointers are
    // not used again.
    if (envelope_->GetPoints().IndexOf(segmentStart_) < 0 || envelope_->GetPoints().IndexOf(segmentEnd_) < 0)
        EndGesture();
    NotifyChange();
    editor->Invalidate();
}

void MEnvelopeGraph::MoveSmoothing(MPoint mouse)
{
    if (targetIndex_ < 0 || targetIndex_ >= envelope_->GetCount())
        return;
    Point& p = envelope_->GetPoint(targetIndex_);
    const double v = PixelToValueX(mouse.x);
    double l, r;
    envelope_->GetSmoothingArea(targetIndex_, l, r);
    const bool left = dragMode_ == SmoothLeft;
    // The share is where the mouse lies between the point and the edge of its smoothing area on
    // the dragged side; e.g. point x 2, left edge 0 and mouse value 1 give (1-2)/(0-2) = 0.5.
    const double share = (v - p.GetX()) / ((left ? l : r) - p.GetX());
    // Over an area of zero width the share may be no number: the value stays.
    if (!std::isnan(share)) {
        const double s = std::clamp(share, 0.0, 1.0);
        // With locked sides both smoothing widths take the same value, whichever side is dragged.
        if (left || p.IsLockSides())
            p.SetSmoothX1(s);
        if (!left || p.IsLockSides())
            p.SetSmoothX2(s);
    }
    NotifyChange();
}

// ---- Double click, wheel, keys and menu ----

bool MEnvelopeGraph::OnDoubleClick(MGraphEditor* editor, MPoint p)
{
    // Deleting the point under the mouse comes first, then resetting a handle's curvature, then
    // resetting a rod's smoothing; only an empty place inserts a point.
    if (!editor->GetClientRect().Contains(p))
        return false;
    if (DeletePointAt(editor, p.x, p.y))
        return true;
    bool leftSide = false;
    const int32_t h = HitTestHandle(editor, p.x, p.y);
    const int32_t s = HitTestSmoothing(editor, p.x, p.y, leftSide);
    if (h >= 0 && !envelope_->GetPoint(h).IsLocked()) {
        envelope_->GetPoint(h).SetCX(0);
        envelope_->GetPoint(h).SetC(0);
    } else if (s >= 0 && !envelope_->GetPoint(s).IsLocked()) {
        envelope_->GetPoint(s).SetSmoothX1(0);
        envelope_->GetPoint(s).SetSmoothX2(0);
    } else {
        // The inserted point becomes the target of a MovePoint gesture, so it can be dragged until
        // the release; InsertPoint clears dragging again when nothing could be inserted.
        envelope_->DeselectAll();
        dragMode_ = MovePoint;
        SetFlag(FlagDragging, true);
        InsertPoint(editor, p.x, p.y, 0);
        TakeGestureSnapshot();
        return true;
    }
    editor->Invalidate();
    NotifyChange();
    return true;
}

bool MEnvelopeGraph::OnWheel(MGraphEditor* editor, MPoint p, const MSystemEvent& event)
{
    // The wheel acts only on smoothing rods, never in drawing mode, and is otherwise left
    // unhandled.
    if (envelope_->GetDrawingMode())
        return false;
    bool leftSide = false;
    const int32_t s = HitTestSmoothing(editor, p.x, p.y, leftSide);
    if (s < 0)
        return false;
    // Over a selected point every selected point changes; otherwise only the hit point. Each step
    // adds 0.05, clamped: 0.98 plus one step gives 1.
    const bool selection = envelope_->GetPoint(s).IsSelected();
    const double delta = WheelStep * event.GetWheelSteps();
    for (int32_t i = 0; i < envelope_->GetCount(); ++i) {
        Point& q = envelope_->GetPoint(i);
        if (!(selection ? q.IsSelected() : i == s))
            continue;
        const double s1 = std::clamp(q.GetSmoothX1() + delta, 0.0, 1.0);
        q.SetSmoothX1(s1);
        q.SetSmoothX2(q.IsLockSides() ? s1 : std::clamp(q.GetSmoothX2() + delta, 0.0, 1.0));
    }
    NotifyChange();
    editor->Invalidate();
    return true;
}

bool MEnvelopeGraph::OnKeyUp(MGraphEditor* editor, const MSystemEvent& event)
{
    // With nothing selected Delete is not handled, so the event stays available to others.
    if (event.GetKeyCode() == KeyDelete) {
        if (envelope_->GetSelectedCount() == 0)
            return false;
        envelope_->DeleteSelected();
        NotifyChange();
        editor->Invalidate();
        return true;
    }
    // Control+A changes only the selection, so it repaints but posts no change.
    if (event.GetKeyCode() == KeyA && event.GetModifiers().IsControl()) {
        envelope_->SelectAll();
        editor->Invalidate();
        return true;
    }
    return false;
}

// Chooses the points the menu acts on. Over a point "Insert point" is not offered; a handle or rod
// gives its start point, a segment both ends, and anything else the selected points or all points.
void MEnvelopeGraph::OnContextMenu(MGraphEditor* editor, MPoint p)
{
    MList<Point*> points;
    bool insert = true;
    bool leftSide = false;
    int32_t i = -1;
    if (envelope_->GetDrawingMode()) {
        GetTargetPoints(points);
    } else if ((i = HitTestPoint(editor, p.x, p.y)) >= 0) {
        Point& point = envelope_->GetPoint(i);
        if (point.IsSelected() && envelope_->GetSelectedCount() > 1)
            GetTargetPoints(points);
        else
            points.Add(&point);
        insert = false;
    } else if ((i = HitTestHandle(editor, p.x, p.y)) >= 0
               || (i = HitTestSmoothing(editor, p.x, p.y, leftSide)) >= 0) {
        points.Add(&envelope_->GetPoint(i));
    } else if ((i = HitTestSegment(editor, p.x, p.y)) >= 0) {
        points.Add(&envelope_->GetPoint(i));
        points.Add(&envelope_->GetPoint(i + 1));
    } else {
        GetTargetPoints(points);
    }
    ShowContextMenu(editor, p, points, insert);
}

// ---- Editing operations ----

void MEnvelopeGraph::InsertPoint(MGraphEditor* editor, int32_t x, int32_t y, int32_t direction)
{
    MEnvelope& e = *envelope_;
    // At the maximum count nothing is inserted, and dragging is cleared so a double click starts
    // no gesture.
    if (e.GetCount() >= maxPointCount_) {
        SetFlag(FlagDragging, false);
        return;
    }
    const double vx = PixelToSnappedValueX(editor, x, e.GetSnapToGridX());
    const double vy = PixelToSnappedValueY(editor, y, e.GetSnapToGridY());
    int32_t i = 0;
    // The new point goes before the first point whose x is greater, so it follows points with the
    // same x.
    while (i < e.GetCount() && !(e.GetPoint(i).GetX() > vx))
        ++i;
    auto* point = new Point(vx, vy, 0);
    // Options come from the preceding point, or from the first point when inserting in front.
    if (e.GetCount() > 0)
        point->CopyOptions(e.GetPoint(std::max(i - 1, 0)));
    e.GetPoints().Insert(i, point);
    e.Normalize();
    // Normalize may reorder or drop the new point; when it is gone no gesture follows.
    int32_t t = e.GetPoints().IndexOf(point);
    targetIndex_ = t;
    if (t < 0) {
        SetFlag(FlagDragging, false);
        return;
    }
    const auto at = [&](int32_t k) {
        return MPointDouble(ValueToPixelX(e.GetPoint(k).GetX()), ValueToPixelY(e.GetPoint(k).GetY()));
    };
    const MPointDouble m(x, y);
    const int32_t n = e.GetCount();
    // A neighbour on the straight line through the stroke is dropped, unless the user protected it.
    const auto dropIfOnLine = [&](int32_t k, double ax, double ay, double bx, double by, double cx, double cy) {
        const double denominator = cx - ax;
        if (denominator == 0 || !CanRemove(e.GetPoint(k)))
            return;
        if (std::abs(ay + (bx - ax) / denominator * (cy - ay) - by) < OnLine)
            e.GetPoints().DeleteAt(k);
    };
    // A negative direction means the mouse moved right, so the point before the new one is tested;
    // a positive one tests the point after it.
    if (direction < 0 && t >= 2) {
        const MPointDouble a = at(t - 2), b = at(t - 1);
        dropIfOnLine(t - 1, a.x, a.y, b.x, b.y, m.x, m.y);
    } else if (direction > 0 && t < n - 2) {
        const MPointDouble b = at(t + 1), d = at(t + 2);
        dropIfOnLine(t + 1, m.x, m.y, b.x, b.y, d.x, d.y);
    }
    // Recomputed because dropping point t-1 shifts the new point's index down by one.
    targetIndex_ = e.GetPoints().IndexOf(point);
    editor->Invalidate();
    NotifyChange();
}

bool MEnvelopeGraph::DeletePointAt(MGraphEditor* editor, int32_t x, int32_t y)
{
    // At or below the minimum count nothing is hit-tested and targetIndex_ keeps its value.
    if (envelope_->GetCount() <= minPointCount_)
        return false;
    const int32_t t = HitTestPoint(editor, x, y);
    targetIndex_ = t;
    if (t < 0 || !CanRemove(envelope_->GetPoint(t)))
        return false;
    envelope_->GetPoints().DeleteAt(t);
    NotifyChange();
    envelope_->Normalize();
    editor->Invalidate();
    return true;
}

void MEnvelopeGraph::DrawStroke(MGraphEditor* editor, int32_t x, int32_t y, int32_t previousX)
{
    MEnvelope& e = *envelope_;
    const bool snapX = e.GetSnapToGridX();
    int32_t lo = 0, hi = 0;
    // A still mouse covers StrokeReach columns on each side of x.
    SweptColumns(x, previousX, StrokeReach, lo, hi);
    // With x snapping the columns widen to the snapped pixels, one column further on each side.
    if (snapX) {
        lo = Column(int64_t(MGraphPixel(SnapPixelX(editor, lo), lo)) - 1);
        hi = Column(int64_t(MGraphPixel(SnapPixelX(editor, hi), hi)) + 1);
    }
    // The columns are clamped to the pixel extent of the envelope's x range, whose ends may come
    // in either order.
    const int32_t xs = MGraphRoundedPixel(ValueToPixelX(e.GetMinX()), lo);
    const int32_t xe = MGraphRoundedPixel(ValueToPixelX(e.GetMaxX()), hi);
    lo = std::clamp(lo, std::min(xs, xe), std::max(xs, xe));
    hi = std::clamp(hi, std::min(xs, xe), std::max(xs, xe));
    bool remained = false;
    for (int32_t i = 0; i < e.GetCount();) {
        Point& p = e.GetPoint(i);
        const int32_t column = PixelX(p.GetX());
        if (column < lo || column > hi) {
            ++i;
            continue;
        }
        // Free points in the columns are replaced by the stroke, except with x snapping; the
        // points that stay take the stroke's y unless fixed in y.
        if (CanRemove(p) && !snapX) {
            e.GetPoints().DeleteAt(i);
            continue;
        }
        if (!p.IsFixedY())
            p.SetY(PixelToSnappedValueY(editor, y, e.GetSnapToGridY()));
        remained = true;
        ++i;
    }
    e.Normalize();
    e.RemoveDuplicates();
    NotifyChange();
    editor->Invalidate();
    // A new point is inserted only when no point stayed in the columns. The direction is previousX
    // minus x, clamped to 32 bits: previousX 100 and x 90 give 10, a move to the left.
    if (!remained && e.GetCount() < maxPointCount_)
        InsertPoint(editor, x, y, int32_t(std::clamp(int64_t(previousX) - x, int64_t(INT32_MIN), int64_t(INT32_MAX))));
}

void MEnvelopeGraph::EraseColumns(MGraphEditor* editor, int32_t x, int32_t, int32_t previousX)
{
    int32_t lo = 0, hi = 0;
    // With no reach to the left, a still mouse erases columns x to x+3. The columns are neither
    // snapped nor clamped to the envelope range.
    SweptColumns(x, previousX, 0, lo, hi);
    for (int32_t i = 0; i < envelope_->GetCount();) {
        const Point& p = envelope_->GetPoint(i);
        const int32_t column = PixelX(p.GetX());
        if (lo <= column && column <= hi && CanRemove(p)) {
            envelope_->GetPoints().DeleteAt(i);
            NotifyChange();
            continue;
        }
        ++i;
    }
    envelope_->Normalize();
    editor->Invalidate();
}

// ---- Cursor ----

int32_t MEnvelopeGraph::GetCursor(MGraphEditor* editor, const MPoint& position, MCursor*&)
{
    // During a gesture the cursor follows its mode; otherwise Alt gives -1, drawing mode the pen,
    // and the hit order of OnLeftPress.
    if (GetFlag(FlagDragging)) {
        switch (dragMode_) {
        case Select:
            return int32_t(MStdCursor::Arrow);
        case MovePoint:
        case MoveSelection:
            return int32_t(MStdCursor::Move);
        case Curvature:
            return int32_t(MStdCursor::Link);
        case Segment:
            return int32_t(MStdCursor::ArrowUD);
        case SmoothLeft:
        case SmoothRight:
            return int32_t(MStdCursor::ArrowLR);
        }
    }
    const MKeyModifiers modifiers = editor->GetMouseButtons();
    if (modifiers.IsAlt())
        return -1;
    if (envelope_->GetDrawingMode())
        return int32_t(MStdCursor::Pen);
    const int32_t x = position.x, y = position.y;
    const int32_t i = HitTestPoint(editor, x, y);
    if (i >= 0 && CanMove(envelope_->GetPoint(i)))
        return int32_t(MStdCursor::Move);
    const int32_t h = HitTestHandle(editor, x, y);
    if (h >= 0 && !envelope_->GetPoint(h).IsLocked())
        return int32_t(MStdCursor::Link);
    bool leftSide = false;
    const int32_t s = HitTestSmoothing(editor, x, y, leftSide);
    if (s >= 0 && !envelope_->GetPoint(s).IsLocked())
        return int32_t(MStdCursor::ArrowLR);
    const int32_t j = HitTestSegment(editor, x, y);
    if (j >= 0 && !envelope_->GetPoint(j).IsLocked() && !envelope_->GetPoint(j + 1).IsLocked())
        return int32_t(MStdCursor::ArrowUD);
    // An idle Control shows the pen because a Control press draws.
    return int32_t(modifiers.IsControl() ? MStdCursor::Pen : MStdCursor::Arrow);
}
