/*
 * Paints the graph editor's plot area. Axis lines come first. Then come the labels and grid of
 * each axis, drawn by an axis renderer or by the default code. The graphs are painted next,
 * followed by an info box and the rubber band. The snap position lists and the info text are
 * cleared at the start of each paint. Axis painting refills the snap lists, and graphs may set the
 * info text from their own Paint. The synchronizer is locked only while the two axes are painted.
 */
#include "audio/graphs/MAxisRenderer.h"
#include "audio/graphs/MGraphEditor.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "graphics/font/MFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Colours and font shared by the axis painters, built once per paint from the shape colour and its
// opposite brightness.
struct MGraphEditor::PaintColors {
    MColor axis;
    MColor major;
    MColor minor;
    // The drawer's small font, used by the default labels.
    MFont* font;
};

namespace {

// Passed to the renderer's label layout as the spacing between labels.
constexpr int32_t LabelGap = 10;
// Renderers lay out labels only for views wider than this; closer in the default labels take over.
constexpr double RendererViewMinimum = 0.1;
// Alignment for y labels from a renderer, so they sit against the plot area's left edge.
constexpr uint8_t ContentRightCenter = 2;

// A one-pixel grid line across the plot area: vertical at x for the x axis, horizontal at y for the y axis.
void GridLine(MDrawer& drawer, const MRect& plot, bool vertical, int64_t at, MColor color)
{
    const int32_t pixel = MGraphPixel(double(at), vertical ? plot.y2 : plot.x1);
    if (vertical)
        drawer.FillHorizontalLine(plot.x1, pixel, plot.x2, color, MColorOp::Alphablend);
    else
        drawer.FillVerticalLine(pixel, plot.y1, plot.y2, color, MColorOp::Alphablend);
}

} // namespace

void MGraphEditor::Paint(MDrawer& drawer)
{
    // An empty plot area paints nothing and fires no PaintEvent.
    if (plotArea_.IsEmpty())
        return;
    PaintEvent.Fire(MOnNotifyParams(this));
    const MColor shape = GetShapeColor();
    const MColor contrast = shape.GetOppositeBrightness();
    const PaintColors colors {shape.WithScaledAlpha(150), contrast.WithScaledAlpha(120),
                              contrast.WithScaledAlpha(50), drawer.GetFont(MStdFont::Small)};
    const MRect& p = plotArea_;
    if (GetFlag(FlagAxes)) {
        const MLineStyle line(colors.axis);
        drawer.Line(p.x1, p.y2, p.x2, p.y2, line);
        drawer.Line(p.x1, p.y1, p.x1, p.y2, line);
    }
    // Cleared before the axes refill them, so SnapX and SnapY only see positions of this paint.
    // The default grid adds none, so without a renderer snapping leaves values unchanged.
    snapX_.clear();
    snapY_.clear();
    snapXPrepared_ = snapYPrepared_ = false;
    {
        MLocker locker(synchronizer_.object);
        PaintAxis(drawer, false, colors);
        PaintAxis(drawer, true, colors);
    }
    // Cleared before the graphs paint, so a text survives only if a graph sets it in this paint.
    infoText_.Clear();
    PaintGraphs(drawer);
    if (!infoText_.IsEmpty())
        PaintInfoBox(drawer);
    if (GetFlag(FlagSelecting)) {
        // The stored corners are axis fractions, so the band follows zooming and scrolling.
        const MRect band(MGraphRoundedPixel(FractionToPixelX(selection_[0]), p.x1),
                         MGraphRoundedPixel(FractionToPixelY(selection_[1]), p.y2),
                         MGraphRoundedPixel(FractionToPixelX(selection_[2]), p.x1),
                         MGraphRoundedPixel(FractionToPixelY(selection_[3]), p.y2));
        drawer.PaintSelectionRectangle(band, MStdColor::Blue);
    }
}

MRect MGraphEditor::GetLabelStrip(bool vertical) const
{
    const MRect& p = plotArea_;
    const MRect client = GetClientRect();
    // The y strip runs from the client's left edge to 4 pixels left of the plot. The x strip runs
    // from just below the plot to the client's bottom.
    return vertical ? MRect(client.x1, p.y1, p.x1 - 4, p.y2) : MRect(p.x1, p.y2 + 1, p.x2, client.y2);
}

void MGraphEditor::PaintAxis(MDrawer& drawer, bool vertical, const PaintColors& colors)
{
    const MRect& p = plotArea_;
    const MRect client = GetClientRect();
    MAxisRenderer* overriding = vertical ? overrideY_.object : overrideX_.object;
    // An override, lent by a graph or the owner, wins over the plain renderer for the same axis.
    MAxisRenderer* renderer = overriding ? overriding : vertical ? rendererY_ : rendererX_;
    const double* view = vertical ? viewY_ : viewX_;
    // Written as a negated comparison, so a NaN view width also falls back to the default labels
    // and grid.
    if (!renderer || !(view[1] - view[0] > RendererViewMinimum)) {
        PaintDefaultLabels(drawer, vertical, colors);
        PaintDefaultGrid(drawer, vertical, colors);
        return;
    }
    const MRect strip = GetLabelStrip(vertical);
    MAxisRenderer::Layout layout;
    renderer->BuildLabels(&drawer, strip, vertical ? 2 : 1, layout, LabelGap, view[0], view[1]);
    // The clip covers the plot plus its label strip, left of it for y or below it for x, so labels
    // cannot spill elsewhere.
    MDrawerClipScope clip(&drawer, vertical ? MRect(client.x1, p.y1, p.x2, p.y2) : MRect(p.x1, p.y1, p.x2, client.y2),
                          true);
    if (clip.IsEmpty())
        return;
    if (GetFlag(vertical ? FlagLabelsY : FlagLabelsX))
        for (const MAxisRenderer::Label& label : layout.labels) {
            MContent text = label.text;
            text.SetTextColor(colors.axis);
            text.SetFont(int32_t(MStdFont::Small));
            if (vertical)
                text.SetAlignment(ContentRightCenter);
            text.Paint(drawer, label.rect);
        }

    std::vector<double>& snap = vertical ? snapY_ : snapX_;
    const int32_t edge = vertical ? p.y2 : p.x1;
    const auto& labels = layout.labels;
    // The first and last labels get no major line and no snap position. Only the inner labels do.
    for (size_t i = 1; i + 1 < labels.size(); ++i) {
        GridLine(drawer, p, vertical, MGraphPixel(labels[i].pixel, edge), colors.major);
        snap.push_back(labels[i].position);
    }
    // When the renderer supplies its own minor lines, they replace the even subdivision below.
    if (layout.minorLinesFlag) {
        for (const auto& [pixel, position] : layout.minorLines) {
            GridLine(drawer, p, vertical, MGraphPixel(pixel, edge), colors.minor);
            snap.push_back(position);
        }
        return;
    }
    // Fewer than 2 divisions would give no line between two labels.
    const int64_t n = vertical ? minorDivisionsY_ : minorDivisionsX_;
    if (n < 2)
        return;
    for (size_t i = 0; i + 1 < labels.size(); ++i) {
        const MAxisRenderer::Label& a = labels[i];
        const MAxisRenderer::Label& b = labels[i + 1];
        const int64_t xa = MGraphPixel(a.pixel, edge);
        // d is the pixel distance from label a to label b. With n = 4, label a at 100 and label b
        // at 140, lines fall at 110, 120 and 130. Their snap positions are a's position plus 1/4,
        // 2/4 and 3/4 of the gap.
        const int64_t d = MGraphPixel(b.pixel - double(xa), 0);
        for (int64_t j = 1; j < n; ++j) {
            GridLine(drawer, p, vertical, xa + j * d / n, colors.minor);
            snap.push_back(a.position + double(j) * (b.position - a.position) / double(n));
        }
    }
}

void MGraphEditor::PaintDefaultLabels(MDrawer& drawer, bool vertical, const PaintColors& colors)
{
    if (!GetFlag(vertical ? FlagLabelsY : FlagLabelsX))
        return;
    const MRect& p = plotArea_;
    const MRect strip = GetLabelStrip(vertical);
    const int32_t spacing = vertical ? labelSpacingY_ : labelSpacingX_;
    const auto format = [&](double v) { return vertical ? FormatValueY(v) : FormatValueX(v); };
    // The end labels show the values at the view's start and end, not at the whole range's.
    const double v0 = vertical ? FractionToValueY(viewY_[0]) : FractionToValueX(viewX_[0]);
    const double v1 = vertical ? FractionToValueY(viewY_[1]) : FractionToValueX(viewX_[1]);
    // The ends flush with the strip's ends: left and right, or bottom and top (right-aligned).
    drawer.AlignedTextOut(colors.font, format(v0), vertical ? 0x16 : 0x18, colors.axis, strip);
    drawer.AlignedTextOut(colors.font, format(v1), vertical ? 0x12 : 0x1a, colors.axis, strip);
    const int32_t extent = vertical ? p.GetHeight() : p.GetWidth();
    // k is the number of intervals. A 600-pixel width with spacing 60 gives k = 10, so inner
    // labels sit at offsets 60 to 540 with values v0 + i(v1 - v0)/10.
    const int32_t k = spacing > 0 ? extent / spacing : 0;
    for (int32_t i = 1; i < k; ++i) {
        const int32_t offset = int32_t(int64_t(i) * extent / k);
        // A y label gets a 20-pixel-high box centred on its offset. An x label gets a box 2 ×
        // spacing wide.
        const MRect rect = vertical
            ? MRect(strip.x1, p.y2 - offset - 10, strip.x2, p.y2 - offset + 10)
            : MRect(p.x1 + offset - spacing, strip.y1, p.x1 + offset + spacing, strip.y2);
        drawer.AlignedTextOut(colors.font, format(v0 + i * (v1 - v0) / k), vertical ? 0x1a : 0x19, colors.axis,
                              rect);
    }
}

void MGraphEditor::PaintDefaultGrid(MDrawer& drawer, bool vertical, const PaintColors& colors)
{
    const int32_t spacing = vertical ? labelSpacingY_ : labelSpacingX_;
    const int32_t other = vertical ? labelSpacingX_ : labelSpacingY_;
    const int32_t divisions = vertical ? minorDivisionsY_ : minorDivisionsX_;
    // Without a spacing or subdivisions there is no default grid (nothing to divide by).
    if (spacing <= 0 || other <= 0 || divisions <= 0)
        return;
    const MRect& p = plotArea_;
    const int64_t extent = vertical ? p.GetHeight() : p.GetWidth();
    // With spacings 60 for x and 30 for y, the x grid gets m = 2 and the y grid gets m = 1.
    const int64_t m = std::max(1, spacing / other);
    // For x with width 600 and 4 divisions: n = 2 × 10 × 4 = 80 lines. Every fourth one is major,
    // which is every 30 pixels. An extent smaller than the spacing gives n = 0 and no grid.
    const int64_t n = m * (extent / spacing) * divisions;
    for (int64_t i = 1; i < n; ++i) {
        const int64_t at = vertical ? p.y2 - i * extent / n : p.x1 + i * extent / n;
        GridLine(drawer, p, vertical, at, i % divisions == 0 ? colors.major : colors.minor);
    }
}

void MGraphEditor::PaintGraphs(MDrawer& drawer)
{
    // From the last graph to the first, so the first added ends on top within its pass.
    bool secondPass = false;
    for (auto it = graphs_.rbegin(); it != graphs_.rend(); ++it) {
        MGraph* graph = *it;
        // Graphs with a painter_ set are skipped in both passes.
        if (graph->IsSecondPass())
            secondPass = true;
        else if (graph->IsVisible() && !graph->painter_)
            graph->Paint(this, &drawer);
    }
    if (!secondPass)
        return;
    for (auto it = graphs_.rbegin(); it != graphs_.rend(); ++it) {
        MGraph* graph = *it;
        if (graph->IsSecondPass() && graph->IsVisible() && !graph->painter_)
            graph->Paint(this, &drawer);
    }
}

void MGraphEditor::PaintInfoBox(MDrawer& drawer)
{
    const MRect& p = plotArea_;
    MFont* font = GetFont();
    const MPoint size = font ? font->GetTextSize(infoText_) : MPoint();
    const int32_t w = size.x + 4, h = size.y + 4;
    const MPoint mouse = GetMousePosition();
    MRect box;
    // The box is centred on the mouse vertically and kept inside the plot area. With h = 20,
    // mouse.y = 105 and plot top 100, y1 would be 95, so it becomes 101.
    box.y1 = mouse.y - h / 2;
    if (box.y1 <= p.y1)
        box.y1 = p.y1 + 1;
    box.y2 = box.y1 + h - 1;
    if (box.y2 >= p.y2) {
        box.y2 = p.y2 - 1;
        box.y1 = box.y2 - h - 1;
        if (box.y1 <= p.y1)
            box.y1 = p.y1 + 1;
    }
    // The box is placed 20 pixels right of the mouse. If it would pass the plot's right edge, it
    // flips to 20 pixels left.
    box.x1 = std::max(mouse.x, p.x1) + 20;
    box.x2 = box.x1 + w - 1;
    if (box.x2 >= p.x2) {
        box.x2 = std::min(mouse.x, p.x2) - 20;
        box.x1 = box.x2 - w - 1;
    }
    // A fully transparent info colour falls back to the opposite of the drawer's shape colour.
    const MColor text = infoColor_.a != 0 ? infoColor_ : drawer.GetShapeColor().GetOppositeBrightness();
    // The box is a grey of the opposite brightness to the text. It gets an outline, an inner fill
    // at reduced alpha, and the text inset by 2 pixels.
    MColor boxColor = text.GetOppositeBrightness();
    boxColor.ToGrey();
    drawer.Rectangle(box, boxColor, MColorOp::Alphablend);
    box.Deflate(1, 1);
    drawer.FillRectangle(box, boxColor.WithScaledAlpha(100), MColorOp::Alphablend);
    box.Deflate(1, 1);
    drawer.AlignedTextOut(font, infoText_, 0, text, box);
}
