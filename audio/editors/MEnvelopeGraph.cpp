/*
 * Draws and edits an MEnvelope inside a graph editor. It converts between envelope values and
 * pixels, snaps values to the editor's grid, and hit-tests points, curvature handles, smoothing
 * rods and curve segments. It also saves or loads the envelope through an XML serializer. The
 * graph either borrows an envelope or owns one it created; FlagOwnsEnvelope records which, so only
 * an owned envelope is deleted, and every switch of envelope ends the current gesture. When
 * OnAreaChanged runs, integer unit axes built from the envelope's override counts are handed to
 * the editor.
 */
#include "audio/editors/MEnvelopeGraph.h"

#include "audio/graphs/MGraphEditor.h"
#include "foundation/core/MException.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"

#include <cmath>

namespace {

// Pixel distances on each axis within which a click counts as hitting a point, a handle, a rod or
// a segment; the rod is easier to hit horizontally than vertically.
constexpr int32_t PointReach = 5;
constexpr int32_t HandleReach = 4;
constexpr int32_t RodReachX = 8;
constexpr int32_t RodReachY = 5;
constexpr int32_t SegmentReach = 2;
// Handle-on-curve segments narrower than this have their handle halfway up at the start.
constexpr double NarrowSegment = 1e-5;
// An override unit count outside 3 to 100 passes null, leaving the editor without an override on
// that axis.
constexpr int32_t FewestUnits = 3;
constexpr int32_t MostUnits = 100;

} // namespace

// The constructor creates an owned envelope, so a graph used without SetEnvelope still has one to
// draw.
MEnvelopeGraph::MEnvelopeGraph()
{
    SetFlag(FlagFillArea, true);
    CreateOwnEnvelope();
    computer_.Compute(*envelope_);
}

MEnvelopeGraph::~MEnvelopeGraph()
{
    if (GetFlag(FlagOwnsEnvelope))
        delete envelope_;
}

void MEnvelopeGraph::SetEnvelope(MEnvelope* envelope)
{
    // A null envelope throws before anything changes, so the current envelope stays.
    if (!envelope)
        throw MException(MString("An envelope graph needs an envelope."), 2);
    // An owned envelope is deleted before the pointer moves, and the flag is cleared afterwards so
    // that the destructor never deletes a borrowed envelope.
    if (GetFlag(FlagOwnsEnvelope))
        delete envelope_;
    envelope_ = envelope;
    SetFlag(FlagOwnsEnvelope, false);
    EndGesture();
}

void MEnvelopeGraph::CreateOwnEnvelope()
{
    if (GetFlag(FlagOwnsEnvelope))
        delete envelope_;
    envelope_ = new MEnvelope();
    SetFlag(FlagOwnsEnvelope, true);
    EndGesture();
}

// Both events carry the graph itself; the editors forward OnChange as their own notification.
void MEnvelopeGraph::NotifyChange()
{
    OnChange.Post(nullptr, MOnNotifyParams(this));
    OnEdit.Post(nullptr, MOnNotifyParams(this));
}

void MEnvelopeGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = GetMinX();
    maxX = GetMaxX();
    minY = GetMinY();
    maxY = GetMaxY();
}

void MEnvelopeGraph::OnAreaChanged(MGraphEditor* editor)
{
    MGraphWithRanges::OnAreaChanged(editor);
    UpdateUnits(editor);
}

void MEnvelopeGraph::UpdateUnits(MGraphEditor* editor)
{
    // The first graph that updates an editor without a synchronizer installs its own lock, so
    // later updates lock that same object.
    if (!editor->GetSynchronizer())
        editor->SetSynchronizer(&lock_, this);
    MLocker locker(editor->GetSynchronizer(), -1);
    // Fill(1, n) fills the unit axis from 1 to n; for example, 4 override units give units 1 to 4,
    // while 2 units return null.
    const auto update = [](MAxisRendererIntegers& units, int32_t n) -> MAxisRenderer* {
        if (n < FewestUnits || n > MostUnits)
            return nullptr;
        units.Fill(1, n);
        return &units;
    };
    editor->SetAxisRendererOverrideX(update(unitsX_, envelope_->GetOverrideUnitsX()), this);
    editor->SetAxisRendererOverrideY(update(unitsY_, envelope_->GetOverrideUnitsY()), this);
}

void MEnvelopeGraph::GetTargetPoints(MList<MEnvelope::Point*>& points) const
{
    // When any point is selected, only selected points are targets; when none is selected, every
    // point is.
    const bool selectedOnly = envelope_->GetSelectedCount() > 0;
    for (int32_t i = 0; i < envelope_->GetCount(); ++i) {
        MEnvelope::Point& point = envelope_->GetPoint(i);
        if (!selectedOnly || point.IsSelected())
            points.Add(&point);
    }
}

// ---- Conversions ----

int32_t MEnvelopeGraph::PixelX(double value) const
{
    return MGraphPixel(ValueToPixelX(value), int32_t(GetTransform().xOrigin));
}

int32_t MEnvelopeGraph::PixelY(double value) const
{
    return MGraphPixel(ValueToPixelY(value), int32_t(GetTransform().yOrigin));
}

double MEnvelopeGraph::SnapValueX(double x, MGraphEditor* editor) const
{
    // x is scaled into a fraction of the range, snapped by the editor, then scaled back. For
    // example, with minX 0, maxX 2 and a reciprocal of 0.5, x 0.74 gives u 0.37; if the editor
    // snaps u to 0.4, the result is 0.8.
    const double minX = GetMinX();
    const double u = (x - minX) * GetTransform().xRangeReciprocal;
    return minX + (GetMaxX() - minX) * editor->SnapX(u);
}

double MEnvelopeGraph::SnapValueY(double y, MGraphEditor* editor) const
{
    const double minY = GetMinY();
    const double u = (y - minY) * GetTransform().yRangeReciprocal;
    return minY + (GetMaxY() - minY) * editor->SnapY(u);
}

double MEnvelopeGraph::PixelToSnappedValueX(MGraphEditor* editor, const double& px, bool snap) const
{
    const double v = PixelToValueX(px);
    return snap ? SnapValueX(v, editor) : v;
}

double MEnvelopeGraph::PixelToSnappedValueY(MGraphEditor* editor, const double& py, bool snap) const
{
    const double v = PixelToValueY(py);
    return snap ? SnapValueY(v, editor) : v;
}

double MEnvelopeGraph::SnapPixelX(MGraphEditor* editor, double px) const
{
    // Converts pixel to value to pixel, so a dragged pixel lands on the snapped grid position.
    return ValueToPixelX(SnapValueX(PixelToValueX(px), editor));
}

bool MEnvelopeGraph::InSelection(double x, double y) const
{
    // The selection's two corners can come in any order, so the rectangle is normalised first, and
    // the tiny tolerance keeps points lying on an edge inside it.
    constexpr double tolerance = 1e-20;
    const double x0 = std::min(selection_[0], selection_[2]);
    const double x1 = std::max(selection_[0], selection_[2]);
    const double y0 = std::min(selection_[1], selection_[3]);
    const double y1 = std::max(selection_[1], selection_[3]);
    return x0 <= x + tolerance && x <= x1 + tolerance && y0 <= y + tolerance && y <= y1 + tolerance;
}

// ---- Hit tests ----

int32_t MEnvelopeGraph::HitTestPoint(MGraphEditor*, int32_t x, int32_t y) const
{
    // Differences are taken in 64 bits so that a far-off pixel cannot overflow. The first point
    // within reach wins, so among overlapping points the lowest index is hit.
    for (int32_t i = 0; i < envelope_->GetCount(); ++i) {
        const MEnvelope::Point& p = envelope_->GetPoint(i);
        if (std::abs(int64_t(PixelX(p.GetX())) - x) <= PointReach
            && std::abs(int64_t(PixelY(p.GetY())) - y) <= PointReach)
            return i;
    }
    return -1;
}

void MEnvelopeGraph::GetCurvatureHandle(const MEnvelope::PointList& points, MEnvelopeComputer& computer, int32_t i,
                                        double& hx, double& hy)
{
    const MEnvelope::Point& p0 = *points.GetItem(i);
    const MEnvelope::Point& p1 = *points.GetItem(i + 1);
    if (p0.HasHandleOnCurve()) {
        if (std::abs(p0.GetX() - p1.GetX()) < NarrowSegment) {
            hx = p0.GetX();
            hy = (p0.GetY() + p1.GetY()) / 2;
            return;
        }
        hx = (p0.GetX() + p1.GetX()) / 2;
        computer.Seek(hx);
        hy = computer.GetValue(hx);
        return;
    }
    // Otherwise the handle moves away from the midpoint by the curvature: for p0 (0,0), p1 (1,1),
    // CX 0 and C 0.5, hx is 0.5 and hy is 0.75.
    hx = ((1 - p0.GetCX()) * p0.GetX() + (1 + p0.GetCX()) * p1.GetX()) / 2;
    hy = ((1 - p0.GetC()) * p0.GetY() + (1 + p0.GetC()) * p1.GetY()) / 2;
}

int32_t MEnvelopeGraph::HitTestHandle(MGraphEditor*, int32_t x, int32_t y)
{
    // Only segments whose first point has curvature have a handle, and the last point starts no
    // segment.
    for (int32_t i = 0; i + 1 < envelope_->GetCount(); ++i) {
        if (!envelope_->GetPoint(i).HasCurvature())
            continue;
        double hx, hy;
        GetCurvatureHandle(i, hx, hy);
        if (std::abs(int64_t(PixelX(hx)) - x) <= HandleReach && std::abs(int64_t(PixelY(hy)) - y) <= HandleReach)
            return i;
    }
    return -1;
}

int32_t MEnvelopeGraph::HitTestSmoothing(MGraphEditor*, int32_t x, int32_t y, bool& leftSide) const
{
    // Fewer than two points have no smoothing rods to hit.
    if (envelope_->GetCount() < 2)
        return -1;
    for (int32_t i = 0; i < envelope_->GetCount(); ++i) {
        const MEnvelope::Point& p = envelope_->GetPoint(i);
        const int32_t px = PixelX(p.GetX());
        if (std::abs(int64_t(PixelY(p.GetY())) - y) > RodReachY)
            continue;
        double l, r;
        envelope_->GetSmoothingBounds(i, l, r);
        // A rod is hit within RodReachX of its point, or anywhere between the point's smoothing
        // bounds, but only within RodReachY vertically; leftSide tells which half was grabbed.
        if (std::abs(int64_t(px) - x) <= RodReachX || (PixelX(l) <= x && x <= PixelX(r))) {
            leftSide = x < px;
            return i;
        }
    }
    return -1;
}

int32_t MEnvelopeGraph::HitTestSegment(MGraphEditor*, int32_t x, int32_t y)
{
    // The click's x becomes a value and the curve is evaluated there; the segment counts as hit
    // only if the curve passes within SegmentReach pixels of y.
    const double v = PixelToValueX(x);
    computer_.Seek(v);
    const double w = computer_.GetValue(v);
    if (std::abs(int64_t(PixelY(w)) - y) > SegmentReach)
        return -1;
    const int32_t s = envelope_->FindSegment(v);
    // A value at or past the last point has no segment after it, so it reports -1.
    return s >= envelope_->GetCount() - 1 ? -1 : s;
}

// ---- Documentation and state ----

void MEnvelopeGraph::GenerateDoc(MXMLItem& doc)
{
    // Graphs that take no input add nothing to the documentation.
    if (!TakesInput())
        return;
    doc.SetAttribute(MString("controlname"), TranslateText(MString("Envelope graph")));
    doc.SetAttribute(
        MString("control"),
        TranslateText(MString(
            "Envelope graph provides an extremely advanced way to edit any kind of shape you can imagine. An "
            "envelope has a potentially unlimited number of points, connected by several types of curves with "
            "adjustable curvature (dot in the middle) and surroundings of each point can also be automatically "
            "smoothed using the smoothness (horizontal pull rod). You can also literally draw the shape in "
            "drawing mode available via the main context menu.")));
    static const char* const items[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can "
        "move it (or the entire selection) by dragging it. If there is a <i>curvature circle</i>, you can setup "
        "tension by dragging it. If there is a <i>line</i>, you can drag both edge points of it. If there is a "
        "<i>smoothing controller</i>, you can drag its size. Hold <control>Shift</control> to drag more "
        "accurately. Hold <control>Ctrl</control> to create a new point and remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. If there is a "
        "<i>point</i>, it will be removed instead. If there is a <i>curvature circle</i>, zero tension will be "
        "set. If there is a <i>smoothing controller</i>, zero size will be set.",
        "<control>Right mouse button</control> shows a context menu relevant to object under the cursor or the "
        "entire selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. "
        "It is equal to holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If the point is selected, "
        "the entire selection is modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    // Each help paragraph becomes a translated controlitem child of doc.
    for (const char* text : items)
        (new MXMLItem(&doc, MString("controlitem")))->SetText(TranslateText(MString(text)));
}

bool MEnvelopeGraph::SaveState(MXMLItem& state)
{
    // The same Exchange call writes or reads depending on the serializer's direction flag, so
    // saving and loading use one format; saving always reports success.
    MXMLSerializer serializer(&state, true);
    envelope_->Exchange(serializer);
    return true;
}

void MEnvelopeGraph::LoadState(MXMLItem& state)
{
    MXMLSerializer serializer(&state, false);
    envelope_->Exchange(serializer);
}
