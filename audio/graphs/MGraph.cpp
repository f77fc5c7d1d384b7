/*
 * Holds the base behaviour shared by every graph: pixel conversion with clamping, colour
 * resolution, and attachment to an editor. A graph asks the editor to remove it when destroyed. An
 * overlay painter borrows its graph and clears the graph's pointer to itself when it dies.
 * MGraphTransform::Update caches linear value-to-pixel scales from the editor's plot area and
 * view, and graphs with ranges recompute it whenever the area changes.
 */
#include "audio/graphs/MGraph.h"

#include "audio/graphs/MGraphEditor.h"
#include "graphics/drawer/MDrawer.h"

#include <algorithm>
#include <cmath>
#include <limits>

int32_t MGraphPixel(double pixel, int32_t edge)
{
    // A NaN or infinite pixel returns the caller's edge instead of an undefined conversion.
    if (!std::isfinite(pixel))
        return edge;
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(std::trunc(pixel), low, high));
}

// Halves round up, so 2.5 gives 3 and -2.5 gives -2.
int32_t MGraphRoundedPixel(double pixel, int32_t edge) { return MGraphPixel(std::floor(pixel + 0.5), edge); }

MGraph::MGraph()
{
    // New graphs start visible and taking input.
    SetFlag(FlagInput, true);
    SetFlag(FlagVisible, true);
}

MGraph::~MGraph()
{
    if (editor_)
        editor_->RemoveGraph(this);
}

MColor MGraph::GetColor(MGraphEditor*, MDrawer* drawer)
{
    // The own colour counts only when its alpha is non-zero. For example, alpha 200 at opacity 0.5
    // gives 100, and opacity 0 gives 1 rather than 0.
    MColor color = color_.a != 0 ? color_ : drawer->GetColor(styleColor_);
    const float alpha = std::clamp(float(color.a) * opacity_, 0.0f, 255.0f);
    // Alpha 0 means "not set" to the callers: a graph's colour is never fully transparent.
    color.a = uint8_t(std::max(int32_t(alpha), 1));
    return color;
}

void MGraph::GetRange(double& minX, double& maxX, double& minY, double& maxY)
{
    minX = 0;
    maxX = 1;
    minY = 0;
    maxY = 1;
}

void MGraph::Paint(MGraphEditor*, MDrawer*) {}
bool MGraph::OnSystemEvent(MGraphEditor*, const MSystemEvent&) { return false; }
int32_t MGraph::GetCursor(MGraphEditor*, const MPoint&, MCursor*&) { return -1; }
void MGraph::GenerateDoc(MXMLItem&) {}
void MGraph::ResetState(MGraphEditor*) {}
void MGraph::GenerateDocCallback(MGraphEditor*, MDocumentationContext*) {}
void MGraph::OnAreaChanged(MGraphEditor*) {}
bool MGraph::SaveState(MXMLItem&) { return false; }
void MGraph::LoadState(MXMLItem&) {}

void MGraph::SetStyleColor(MStdColor kind)
{
    styleColor_ = kind;
    // Alpha 0 marks the own colour as unset, so GetColor falls back to the style colour.
    color_ = MColor(255, 255, 255, 0);
}

MGraph::MOverlayPainter::MOverlayPainter(MGraphEditor* editor, const MString& name, MGraph* graph)
    : MControl(editor, name),
      graph_(graph),
      editor_(editor)
{
    // The painter is a transparent overlay that never takes input itself and passes the mouse to
    // the editor below.
    SetControlType(int32_t(MControlType::NoBackground));
    SetPassMouseToParent(true);
    SetHighlightOnHover(false);
    SetOverlayControl(true);
    SetFlag(FlagGrowToMinimal, false);
    SetFlag(FlagReceivesInput, false);
    invalidator_.SetControl(this);
}

MGraph::MOverlayPainter::~MOverlayPainter()
{
    // The graph's pointer is cleared only if it still points at this painter.
    if (graph_ && graph_->painter_ == this)
        graph_->painter_ = nullptr;
}

void MGraph::MOverlayPainter::Paint(MDrawer& drawer)
{
    const MRect& overlay = editor_->GetOverlayRect();
    MDrawer editorDrawer;
    editorDrawer.SetInner(&drawer);
    // Shifting the origin by the overlay's top-left lets the graph draw in editor coordinates even
    // though this control sits at the overlay rectangle.
    editorDrawer.SetOrigin(-overlay.x1, -overlay.y1);
    graph_->Paint(editor_, &editorDrawer);
}

namespace {

// Pixels per unit and units per pixel; a zero extent on either side gives 0 for both.
void AxisScales(double pixels, double values, double& scale, double& inverseScale)
{
    if (pixels == 0 || values == 0) {
        scale = inverseScale = 0;
        return;
    }
    scale = pixels / values;
    inverseScale = values / pixels;
}

double Reciprocal(double extent) { return extent == 0 ? 0 : 1 / extent; }

} // namespace

void MGraphTransform::Update(MGraphEditor* editor, double minX, double maxX, double minY, double maxY)
{
    this->minX = minX;
    this->maxX = maxX;
    this->minY = minY;
    this->maxY = maxY;
    const double a = minX + (maxX - minX) * editor->ViewStartX();
    const double b = minX + (maxX - minX) * editor->ViewEndX();
    const double c = minY + (maxY - minY) * editor->ViewStartY();
    const double d = minY + (maxY - minY) * editor->ViewEndY();
    const MRect& area = editor->GetPlotArea();
    // Width R - L and height B - T: the inclusive ends map to the range ends.
    xOffset = -a;
    // With a plot area x 10..110 and a visible range 0..1, x scale is 100, so value 1 lands on
    // pixel 110.
    AxisScales(double(area.x2) - area.x1, b - a, xScale, xInverseScale);
    xOrigin = area.x1;
    yOffset = -c;
    // The negative height makes values grow upward from yOrigin at the bottom row. For example,
    // rows 0..100 and range 0..1 give a scale of -100, so 1 maps to row 0.
    AxisScales(double(area.y1) - area.y2, d - c, yScale, yInverseScale);
    yOrigin = area.y2;
    xRangeReciprocal = Reciprocal(maxX - minX);
    yRangeReciprocal = Reciprocal(maxY - minY);
}
