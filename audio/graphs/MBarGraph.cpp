/*
 * Paints bar graphs inside a graph editor and lets the mouse edit one bar at a time.
 * MBarGraphGeometry::Compute turns the editor's plot area, view and value range into pixel scales,
 * once per paint or event. BarLeft, ValueToY, BarAt and ValueAt then map between bar indices,
 * values and pixels. Painting passes each bar to MPaintBar with colours from MBarGraphColors.
 * Input first goes through MBarGraphEditKind, and only then is a bar set or reset. Every
 * double-to-pixel step goes through OffsetPixel or MGraphPixel, so a degenerate view never leaves
 * the int range.
 */
#include "audio/graphs/MBarGraph.h"

#include "audio/generator/MSignalGenerator.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/core/MNumeric.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// base + the truncated offset, kept inside the int range.
int32_t OffsetPixel(int32_t base, double offset, int sign)
{
    // The sum is done in int64, so a base plus or minus any clamped int32 offset cannot overflow
    // before the clamp. For example, base 10, offset -3.7 and sign -1 give 10 + 3 = 13.
    const int64_t p = int64_t(base) + sign * int64_t(MGraphPixel(offset, 0));
    return int32_t(
        std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The generator's step types run from 0 to this.
constexpr int LastStepType = 36;

} // namespace

// The value is always stored. The step type is stamped only when a generator is set, the paint
// type is a valid step type and the index fits the generator's step table. The owner's event is
// posted whether or not a type was stamped.
void MStepSequencerGraphBase::SetValue(int i, double v)
{
    values[i] = float(v);
    if (generator && paintType >= 0 && paintType <= LastStepType && i < MSignalGenerator::MaxStepItems)
        generator->GetStepTypes()[i] = int8_t(paintType);
    if (owner)
        owner->Post(nullptr, MOnItemParams<int>(this, i));
}

bool MBarGraphGeometry::Compute(MGraphEditor* editor, int count, double min, double max)
{
    if (count <= 0)
        return false;
    plot = editor->GetPlotArea();
    zx0 = editor->ViewStartX();
    zy0 = editor->ViewStartY();
    zy1 = editor->ViewEndY();
    minimum = min;
    maximum = max;
    // Widths and heights count both edges here, unlike the graph transform.
    px = (double(plot.x2) - plot.x1 + 1) / (editor->ViewEndX() - zx0);
    py = (double(plot.y2) - plot.y1 + 1) / (zy1 - zy0);
    // Each bar gets an equal share of the whole data width. For example, 400 plot pixels, the full
    // view and 100 bars give 4 pixels per bar.
    barWidth = px / count;
    scale = py / (max - min);
    return barWidth >= 1.0 && std::isfinite(barWidth) && std::isfinite(scale) && scale != 0 && max != min;
}

int32_t MBarGraphGeometry::BarLeft(int i) const { return OffsetPixel(plot.x1, i * barWidth - zx0 * px, 1); }

int32_t MBarGraphGeometry::ValueToY(double v) const
{
    // Values grow upward from the bottom row, so the minimum lands on plot.y2 when the view starts
    // at the bottom.
    return OffsetPixel(plot.y2, (v - minimum) * scale - zy0 * py, -1);
}

// A NaN position gives -1, which the event handler treats as no bar.
int32_t MBarGraphGeometry::BarAt(int32_t x) const
{
    // Rounded down, so that a point left of the first bar is never bar 0.
    return MGraphPixel(std::floor((zx0 * px + x - plot.x1) / barWidth), -1);
}

double MBarGraphGeometry::ValueAt(int32_t y, int steps) const
{
    const double range = maximum - minimum;
    // The view end is subtracted so that the top row maps to the visible maximum. For example,
    // range 0..1, full view and plot rows 0..99 (scale 100) give 1 at y 0 and 0.01 at y 99.
    double v = maximum - (y - plot.y1) / scale - (1 - zy1) * range;
    v = MMaxOfMin(v, minimum, maximum);
    if (steps > 1)
        v = minimum + MRoundToInt((v - minimum) / range * (steps - 1)) / double(steps - 1) * range;
    return v;
}

MBarGraphColors::MBarGraphColors(MColor full, MColor highlight)
    : full(full),
      highlight(highlight),
      even(full.WithScaledAlpha(100)),
      odd(full.WithScaledAlpha(80)),
      evenHighlighted(full.WithScaledAlpha(180)),
      oddHighlighted(full.WithScaledAlpha(150))
{
}

// Even and odd indices differ in alpha so that neighbouring bars stay apart. A negative i falls to
// the odd colour.
MColor MBarGraphColors::Fill(int i, bool highlighted) const
{
    if (highlighted)
        return i % 2 == 0 ? evenHighlighted : oddHighlighted;
    return i % 2 == 0 ? even : odd;
}

void MPaintBar(MDrawer* drawer, const MBarGraphGeometry& g, int i, double value, double base,
               bool highlighted, bool outline, const MBarGraphColors& colors)
{
    const int32_t left = g.BarLeft(i);
    const int32_t right = g.BarRight(i);
    int32_t top = g.ValueToY(value);
    int32_t bottom = g.ValueToY(base);
    // Bars below the base are drawn downward, so the ends are ordered before clamping to the plot
    // rows.
    if (bottom < top)
        std::swap(top, bottom);
    top = std::max(top, g.plot.y1);
    bottom = std::min(bottom, g.plot.y2);
    const MColor fill = colors.Fill(i, highlighted);
    // A bar lying wholly outside the rows clamps to top > bottom and draws nothing, but its
    // highlight column is still painted.
    if (top <= bottom) {
        const MRect r(left, top, right, bottom);
        // The width is taken in int64 to avoid overflow. Bars of two pixels or fewer are filled
        // once, because an outline would cover them entirely.
        if (int64_t(right) - left + 1 > 2) {
            drawer->FillRectangle(r, fill, MColorOp::Alphablend);
            if (outline)
                drawer->Rectangle(r, colors.full, MColorOp::Alphablend);
        } else
            drawer->FillRectangle(r, outline ? colors.full : fill, MColorOp::Alphablend);
    }
    if (highlighted)
        drawer->FillRectangle(MRect(left, g.plot.y1, right, g.plot.y2), colors.highlight,
                              MColorOp::Alphablend);
}

bool MBarGraphEditKind(MGraphEditor* editor, const MSystemEvent& event, bool& set)
{
    const bool left = editor->IsLeftButtonDown();
    switch (event.kind) {
    case MSystemEvent::LeftDown:
        break;
    // The right button always resets, while a move with both buttons held sets.
    case MSystemEvent::RightDown:
        set = false;
        return true;
    case MSystemEvent::MouseMove:
        if (!left && !editor->IsRightButtonDown())
            return false;
        break;
    default:
        return false;
    }
    // The left button wins when both are held.
    set = left;
    return true;
}
