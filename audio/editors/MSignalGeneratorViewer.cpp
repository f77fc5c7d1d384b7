/*
 * Draws one period of a generator's output as a filled curve around a centre zero line, and lets
 * the mouse edit a borrowed phase value. Paint samples the period once per pixel column through
 * WaveformAt. The mouse handlers act only while a phase pointer is set, and every change goes
 * through SetPhaseValue, which clamps it and notifies.
 */
#include "audio/editors/MSignalGeneratorViewer.h"

#include "audio/generator/MSignalGenerator.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/system/MSynchronizer.h"
#include "graphics/drawer/MDrawer.h"

#include <cmath>

MSignalGeneratorViewer::MSignalGeneratorViewer(MControl* parent, const MString& name,
                                               MSignalGenerator* generator)
    : MControl(parent, name),
      generator_(generator)
{
    // Not a tab stop, painted without a background, and not dragging at the start.
    SetTabStop(false);
    SetControlType(int32_t(MControlType::NoBackground));
    SetFlag(FlagDragging, false);
}

MSignalGeneratorViewer::~MSignalGeneratorViewer() = default;

MPoint MSignalGeneratorViewer::GetContentSize() { return MPoint(1, ScaleY(92)); }

float MSignalGeneratorViewer::WaveformAt(const float* output, double t)
{
    constexpr int n = MSignalGenerator::PeriodLength;
    // For example, t = 1 + 0.5 / n gives p = n + 0.5, so whole = n and f = 0.5, and i wraps to 0:
    // the result lies halfway between the first two samples.
    const double p = t * n;
    // Rounded down and wrapped into the period, so a t just below 0 reads the period's end.
    const double whole = std::floor(p);
    const float f = float(p - whole);
    const int i = int(whole - std::floor(whole / n) * n);
    return output[i] * (1.0f - f) + output[i + 1] * f;
}

void MSignalGeneratorViewer::Paint(MDrawer& drawer)
{
    MRect r = GetClientRect();
    if (!generator_ || r.IsEmpty())
        return;
    // The drawing keeps a 4-pixel margin inside the rectangle after it is deflated by 1 pixel; the
    // zero line, w and amp all leave that margin out.
    r.Deflate(1, 1);
    const MColor shape = drawer.GetShapeColor();
    const MColor fill = shape.WithScaledAlpha(100);
    const MColor curve = shape.WithScaledAlpha(200);
    MColor zero = shape;
    zero.ScaleAlpha(80);

    const int32_t cy = (r.y1 + r.y2) / 2;
    drawer.Line(MPoint(r.x1 + 4, cy), MPoint(r.x2 - 4, cy), MLineStyle(zero));
    const int32_t w = r.GetWidth() - 8;
    const int32_t amp = (r.GetHeight() - 8) / 2;
    if (w <= 0 || amp <= 0)
        return;

    // One point for each column from r.x1 + 4 to r.x2 - 4 inclusive, which is r.x2 - r.x1 - 7
    // points.
    points_.SetCount(r.x2 - r.x1 - 7);
    {
        // The output is read while the generator's synchronizer is locked.
        MLocker locker(generator_->GetSynchronizer());
        const float* output = generator_->GetOutput();
        const double bottom = r.y2 - 4;
        for (int32_t x = r.x1 + 4, k = 0; x <= r.x2 - 4; ++x, ++k) {
            const double v = WaveformAt(output, double(x - r.x1 - 4) / w);
            // v = 1 lands 2 * amp above bottom, at the top margin; v = -1 lands on bottom.
            points_.GetItem(k) = MPointDouble(x, bottom - (v * amp + amp));
        }
    }
    drawer.PaintHorizontalGraph(points_, cy, fill, MColorOp::Alphablend, MPoint());
    drawer.PaintHorizontalPolyLine(points_, MLineStyle(curve, MColorOp::Alphablend, 3), MPoint());
}

void MSignalGeneratorViewer::SetPhaseValue(double phase)
{
    *phase_ = MMaxOfMin(phase, -1.0, 1.0);
    PostChange();
    ChangeEvent.Post(nullptr, MOnNotifyParams(this));
}

int32_t MSignalGeneratorViewer::OnSystemEvent(const MSystemEvent& event)
{
    if (!generator_)
        return MControl::OnSystemEvent(event);
    const MPoint p = WindowToControl(event.GetPosition());
    switch (event.kind) {
    case MSystemEvent::LeftDown:
        if (!phase_)
            break;
        SetFlag(FlagDragging, true);
        // The press point is the anchor from which horizontal drag distances are measured.
        anchor_ = p;
        return 1;
    case MSystemEvent::LeftUp:
        if (!phase_)
            break;
        SetFlag(FlagDragging, false);
        return 1;
    case MSystemEvent::LeftDoubleClick:
        if (!phase_)
            break;
        SetPhaseValue(0);
        return 1;
    case MSystemEvent::MouseMove:
        if (!phase_ || !IsDragging())
            break;
        // Dragging across the full client width changes the phase by 1, so 10 pixels on a
        // 200-pixel control adds 0.05. The pointer is then put back on the anchor, so the next
        // move is again measured from the same place.
        SetPhaseValue(*phase_ + double(p.x - anchor_.x) / GetClientRect().GetWidth());
        if (p != anchor_)
            anchor_ = SetMousePosition(anchor_);
        return 1;
    case MSystemEvent::MouseWheel:
        if (!phase_)
            break;
        // Each wheel step moves the phase by 0.01.
        SetPhaseValue(*phase_ + 0.01 * event.GetWheelSteps());
        return 1;
    default:
        break;
    }
    return MControl::OnSystemEvent(event);
}

MStdCursor MSignalGeneratorViewer::GetCursor(MPoint point, MCursor*& cursor)
{
    // A hollow cursor while dragging, and a left-right arrow while the phase can be edited.
    if (IsDragging())
        return MStdCursor::Hollow;
    if (phase_)
        return MStdCursor::ArrowLR;
    return MControl::GetCursor(point, cursor);
}
