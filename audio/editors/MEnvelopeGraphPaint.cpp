/*
 * Paints an envelope graph inside its editor. A copy of the envelope is computed, and then one
 * value is rendered per visible pixel column into samples_. Those samples feed the optional area
 * fill, built in fill_, and every segment's polyline. When the graph takes input outside drawing
 * mode, smoothing rods, point dots and curvature handles are drawn over the curve. During a drag,
 * a rubber band or an info hint for the dragged item follows. samples_ and fill_ are members
 * resized on each paint.
 */
#include "audio/editors/MEnvelopeGraph.h"

#include "audio/graphs/MGraphEditor.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr MColorOp Blend = MColorOp::Alphablend;
constexpr int32_t RodHalfLength = 8;
constexpr int32_t DotRadius = 2;
constexpr int32_t HandleRadius = 3;

struct EnvelopeColors {
    MColor fill;
    MColor line;
    MColor rod;
    MColor contrast;
    // Selected points are drawn green and locked ones red, whatever the graph's colour.
    MColor selected {0, 255, 0, 255};
    MColor locked {255, 0, 0, 255};
};

// Dark colours brighten until their largest channel is 255 (black becomes white); light ones become black.
MColor Contrast(MColor c)
{
    const uint8_t top = std::max({c.r, c.g, c.b});
    if (top >= 128)
        return MColor(0, 0, 0, c.a);
    if (top == 0)
        return MColor(255, 255, 255, c.a);
    // For (0, 64, 32) the top is 64, giving (0, 255, 127), since 32 * 255 / 64 truncates 127.5.
    const auto scale = [top](uint8_t v) { return uint8_t(v * 255 / top); };
    return MColor(scale(c.r), scale(c.g), scale(c.b), c.a);
}

} // namespace

void MEnvelopeGraph::Paint(MGraphEditor* editor, MDrawer* drawer)
{
    // The bounds are tested as "neither less nor greater", so NaN bounds stop painting as equal
    // ones do.
    const int32_t n = envelope_->GetCount();
    // An empty range has no pixels to map to.
    if (n == 0 || !(GetMinX() < GetMaxX() || GetMinX() > GetMaxX())
        || !(GetMinY() < GetMaxY() || GetMinY() > GetMaxY()))
        return;
    MDrawerClipScope clip(drawer, editor->GetFrameRect(), true);
    if (clip.IsEmpty())
        return;

    const MColor c = GetColor(editor, drawer);
    EnvelopeColors colors;
    colors.fill = c.WithScaledAlpha(100);
    colors.line = c.WithScaledAlpha(200);
    colors.rod = colors.line;
    colors.contrast = Contrast(colors.line);

    // Columns left through right are inclusive. The width is computed in 64 bits, so left 10 and
    // right 109 give 100 samples.
    const MRect visible = editor->GetPlotArea().GetIntersection(drawer->GetClipRect());
    const int32_t left = visible.x1;
    const int32_t right = visible.x2;
    const int64_t width = int64_t(right) - left + 1;
    if (visible.IsEmpty() || width <= 0)
        return;

    const MEnvelope copy(*envelope_);
    // The dots, rods and handles below all come from this same copy the computer was fed.
    computer_.Compute(copy);
    const MEnvelope::PointList& points = copy.GetPoints();
    const int32_t xEdge = int32_t(GetTransform().xOrigin);
    const int32_t yEdge = int32_t(GetTransform().yOrigin);

    samples_.resize(size_t(width));
    const double v0 = PixelToValueX(left);
    const double v1 = PixelToValueX(right);
    computer_.Seek(v0);
    // Sample k is the value at v0 + k * (v1 - v0) / width. With 100 columns over 0 to 1, sample 99
    // falls at 0.99, one step short of v1.
    computer_.Render(samples_.data(), int32_t(width), v0, (v1 - v0) / double(width));

    if (GetFlag(FlagFillArea)) {
        MDrawerClipScope fillClip(drawer, visible, true);
        if (!fillClip.IsEmpty()) {
            // Ordering the bounds lets a reversed Y range clamp correctly; samples outside the
            // range are drawn on its edge.
            const double low = std::min(copy.GetMinY(), copy.GetMaxY());
            const double high = std::max(copy.GetMinY(), copy.GetMaxY());
            fill_.SetCount(int32_t(width));
            for (int32_t k = 0; k < int32_t(width); ++k)
                fill_.GetItem(k) = MPointDouble(double(left) + k, ValueToPixelY(std::clamp(samples_[size_t(k)], low, high)));
            // The area is filled between the curve and the base value's row.
            drawer->PaintHorizontalGraph(fill_, MGraphRoundedPixel(ValueToPixelY(baseValue_), yEdge),
                                         colors.fill, Blend, MPoint(0, 0));
        }
    }

    const bool input = TakesInput();
    // The line is 1 pixel wide while the graph takes input and 3 pixels otherwise.
    const MLineStyle line(colors.line, Blend, input ? 1 : 3);
    // Valid only for columns left through right, the range samples_ covers.
    const auto sampleY = [&](int32_t column) { return ValueToPixelY(samples_[size_t(column - left)]); };
    for (int32_t i = 0; i + 1 < n; ++i) {
        const MEnvelope::Point& p0 = *points.GetItem(i);
        const MEnvelope::Point& p1 = *points.GetItem(i + 1);
        const int32_t a0 = MGraphRoundedPixel(ValueToPixelX(p0.GetX()), xEdge);
        const int32_t a1 = MGraphRoundedPixel(ValueToPixelX(p1.GetX()), xEdge);
        // Segments that end left of pixel 0 or start at or past the plot's right edge are skipped.
        if (a1 < 0 || a0 >= editor->GetPlotArea().x2)
            continue;
        const int32_t a = std::clamp(a0, left, right);
        const int32_t b = std::clamp(a1, left, right);
        // With input, a visible segment start is drawn at the point's exact Y so the line meets
        // its dot. A start clipped to the left edge uses the sample there.
        const double firstY = input && a == a0 ? ValueToPixelY(p0.GetY()) : sampleY(a);
        drawer->PolyLineAddPoint(MPointDouble(a, firstY), line);
        for (int32_t k = a + 1; k <= b; ++k)
            drawer->PolyLineAddPoint(MPointDouble(k, sampleY(k)), line);
        if (input)
            drawer->PolyLineAddPoint(MPointDouble(ValueToPixelX(p1.GetX()), ValueToPixelY(p1.GetY())), line);
        drawer->PolyLineEnd();
    }
    // Without input, or in drawing mode, only the curve is shown.
    if (!input || copy.GetDrawingMode())
        return;

    // While a rubber band is dragged, points inside it already show as selected.
    const bool selecting = GetFlag(FlagDragging) && dragMode_ == Select;
    clip.SetClip(editor->GetOverlayRect(), true);
    for (int32_t i = 0; i < n; ++i) {
        const MEnvelope::Point& p = *points.GetItem(i);
        const MPoint at(MGraphRoundedPixel(ValueToPixelX(p.GetX()), xEdge),
                        MGraphRoundedPixel(ValueToPixelY(p.GetY()), yEdge));
        if (n >= 2) {
            double l, r;
            copy.GetSmoothingBounds(i, l, r);
            // The rod spans the point's smoothing area, but at least 8 pixels each side. A point
            // at x 100 with bounds at 97 and 140 gives a bar from 92 to 140 with 10-pixel ticks at
            // both ends.
            const int32_t sl = std::min(MGraphRoundedPixel(ValueToPixelX(l), xEdge), at.x - RodHalfLength);
            const int32_t sr = std::max(MGraphRoundedPixel(ValueToPixelX(r), xEdge), at.x + RodHalfLength);
            drawer->FillRectangle(MRect(sl, at.y - 1, sr, at.y + 1), colors.rod, Blend);
            drawer->FillRectangle(MRect(sl - 1, at.y - 5, sl + 1, at.y + 5), colors.rod, Blend);
            drawer->FillRectangle(MRect(sr - 1, at.y - 5, sr + 1, at.y + 5), colors.rod, Blend);
        }
        const bool selected = p.IsSelected() || (selecting && InSelection(p.GetX(), p.GetY()));
        // Selected takes precedence over locked, and locked over the plain line colour.
        drawer->FillCircle(at, DotRadius, selected ? colors.selected : p.IsLocked() ? colors.locked : colors.line,
                           Blend);
    }

    // Dots and rods were clipped to the overlay rectangle, while curvature handles go back to the
    // frame.
    clip.SetClip(editor->GetFrameRect(), true);
    MEnvelopeComputer& computer = computer_;
    for (int32_t i = 0; i + 1 < n; ++i) {
        if (!points.GetItem(i)->HasCurvature())
            continue;
        double hx, hy;
        GetCurvatureHandle(points, computer, i, hx, hy);
        const MPoint at(MGraphPixel(ValueToPixelX(hx), xEdge), MGraphPixel(ValueToPixelY(hy), yEdge));
        drawer->FillCircle(at, HandleRadius, colors.contrast, Blend);
        drawer->Circle(at, HandleRadius, colors.line, Blend);
    }

    CheckGesture();
    if (!GetFlag(FlagDragging))
        return;
    // Yields null when targetIndex_ is outside the points, so the hints below simply stay empty.
    const auto target = [&]() -> const MEnvelope::Point* {
        return targetIndex_ >= 0 && targetIndex_ < n ? points.GetItem(targetIndex_) : nullptr;
    };
    MString hint;
    switch (dragMode_) {
    case Select:
        // selection_ holds x1, y1, x2, y2 in graph values and is converted to pixels here.
        drawer->PaintSelectionRectangle(MRect(MGraphPixel(ValueToPixelX(selection_[0]), xEdge),
                                              MGraphPixel(ValueToPixelY(selection_[1]), yEdge),
                                              MGraphPixel(ValueToPixelX(selection_[2]), xEdge),
                                              MGraphPixel(ValueToPixelY(selection_[3]), yEdge)),
                                        MStdColor::Green);
        hint = MStringFormatter("{0}, {1}\n{2}, {3}")
                   .Arg(editor->FormatValueX(selection_[0]))
                   .Arg(editor->FormatValueY(selection_[1]))
                   .Arg(editor->FormatValueX(selection_[2]))
                   .Arg(editor->FormatValueY(selection_[3]))
                   .ToString();
        break;
    case MovePoint:
    case MoveSelection:
        if (const MEnvelope::Point* p = target())
            hint = editor->FormatPoint(MPointDouble(p->GetX(), p->GetY()));
        break;
    case Curvature:
        if (const MEnvelope::Point* p = target())
            hint = p->GetCurvatureText();
        break;
    case Segment:
        // The segment hint needs both of its ends.
        if (segmentStart_ && segmentEnd_)
            hint = MStringFormatter("A = {0}\nB = {1}")
                       .Arg(editor->FormatPoint(MPointDouble(segmentStart_->GetX(), segmentStart_->GetY())))
                       .Arg(editor->FormatPoint(MPointDouble(segmentEnd_->GetX(), segmentEnd_->GetY())))
                       .ToString();
        break;
    case SmoothLeft:
    case SmoothRight:
        if (const MEnvelope::Point* p = target())
            hint = MFormatPercents(dragMode_ == SmoothLeft ? p->GetSmoothX1() : p->GetSmoothX2());
        break;
    }
    // An empty hint leaves the editor's info text unchanged.
    if (!hint.IsEmpty())
        editor->SetInfoText(hint, MColor(0, 0, 0, 0));
}
