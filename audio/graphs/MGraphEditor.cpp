/*
 * Hosts a list of graphs in a control, works out the plot area from label margins, and owns two
 * zoomers that set the visible fraction of each axis. The view is kept as fractions: viewX_ is
 * bound to the X zoomer, while viewY_ is derived from the Y zoomer, which counts from the top.
 * Input passes through the Alt zoom-and-scroll gestures, then through each visible graph that
 * takes input, then to the wheel and arrow keys, and finally to MControl. Graph lists and
 * rectangles are read and written under the control's read and write locks. State is saved per
 * graph under an index-numbered sub-item.
 */
#include "audio/graphs/MGraphEditor.h"

#include "controls/ControlDoc.h"
#include "controls/scrolling/MScrollBar.h"
#include "controls/scrolling/MZoomer.h"
#include "foundation/text/MNumberText.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/layout/MLayoutCorner.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cmath>

namespace {

// This is the shortest view length a zoomer accepts.
constexpr double SmallestPage = 1e-8;
// The KeyUp range check relies on these four codes being consecutive.
constexpr int32_t KeyLeft = 37, KeyUp = 38, KeyRight = 39, KeyDown = 40;

MString FormatPointAsValues(MGraphEditor* editor, const MPointDouble& point)
{
    return editor->FormatValueX(point.x) + MString("\n") + editor->FormatValueY(point.y);
}

// Each zoomer covers the fraction range 0..1 and has zoom in, zoom out and default buttons.
MZoomer* MakeZoomer(MGraphEditor* editor, const char* name, int32_t orientation)
{
    return new MZoomer(editor, MString(name), orientation,
                       ZoomerButtonIn | ZoomerButtonOut | ZoomerButtonDefault, 0.0, 1.0, SmallestPage);
}

} // namespace

MGraphEditor::MGraphEditor(MControl* parent, const MString& name)
    : Base(parent, name),
      formatX_(&MFormatPercents),
      formatY_(&MFormatPercents),
      formatPoint_(&FormatPointAsValues)
{
    SetControlType(int32_t(MControlType::Control));
    ApplyStyleDefaultSize();
    for (int32_t flag : {FlagZoomerX, FlagZoomerY, FlagLabelsX, FlagLabelsY, FlagAxes})
        SetFlag(flag, true);
    auto* corner = new MLayoutCorner(this);
    // Orientation 1 is the X zoomer placed below, and 2 is the Y zoomer placed on the right.
    zoomerX_ = MakeZoomer(this, "ZoomerX", 1);
    corner->AddBottom(zoomerX_);
    zoomerY_ = MakeZoomer(this, "ZoomerY", 2);
    corner->AddRight(zoomerY_);
    for (MZoomer* zoomer : {zoomerX_, zoomerY_})
        zoomer->NotifyEvents[NotifyChange].AddHandler(this, &MGraphEditor::OnZoomerNotify);
    // Only the X zoomer writes the view directly; viewY_ is recomputed in OnZoomerChanged because
    // its direction is flipped.
    zoomerX_->BindViewVariables(&viewX_[0], &viewX_[1]);
    invalidator_.SetControl(this);
}

MGraphEditor::~MGraphEditor()
{
    MSynchronizationLocker locker = WriteLock();
    // The painters are child controls: they die with the editor.
    for (MGraph* graph : graphs_)
        if (graph->editor_ == this) {
            graph->editor_ = nullptr;
            graph->painter_ = nullptr;
        }
    graphs_.clear();
    invalidator_.SetControl(nullptr);
}

// ---- Sizes and rectangles ----

MPoint MGraphEditor::GetMargins() const
{
    MSynchronizationLocker locker = ReadLock();
    return MPoint(GetFlag(FlagLabelsY) ? ScaleY(36) : 0, GetFlag(FlagLabelsX) ? ScaleX(12) : 0);
}

MRect MGraphEditor::GetMarginsRect() const
{
    const MPoint labels = GetMargins();
    // The rectangle carries four margins (left, top, right, bottom) rather than a position. Each
    // is 5 pixels, plus room for the Y labels on the left and the X labels at the bottom.
    return MRect(5 + labels.x, 5, 5, 5 + labels.y);
}

MPoint MGraphEditor::GetContentSize()
{
    const MRect m = GetMarginsRect();
    return MPoint(labelSpacingX_ + m.x1 + m.x2, m.y1 + m.y2 + 30);
}

MPoint MGraphEditor::ComputeMinimalSize()
{
    const MRect m = GetMarginsRect();
    return MPoint(labelSpacingX_ + m.x1 + m.x2 + 96, m.y1 + m.y2 + 126);
}

void MGraphEditor::UpdateRectangles()
{
    MSynchronizationLocker locker = WriteLock();
    MControl::UpdateRectangles();
    const MRect client = GetClientRect();
    const MRect m = GetMarginsRect();
    // The plot area is the client area minus the margins. The frame lies 2 pixels outside it, and
    // the overlay spans from the frame's left edge to the client's right edge and from the
    // client's top to the frame's bottom.
    plotArea_ = MRect(client.x1 + m.x1, client.y1 + m.y1, client.x2 - m.x2, client.y2 - m.y2);
    frameRect_ = MRect(plotArea_.x1 - 2, plotArea_.y1 - 2, plotArea_.x2 + 2, plotArea_.y2 + 2);
    overlayRect_ = MRect(plotArea_.x1 - 2, client.y1, client.x2, plotArea_.y2 + 2);
    zoomerX_->SetVisible(GetFlag(FlagZoomerX));
    zoomerY_->SetVisible(GetFlag(FlagZoomerY));
    // Every graph's transform and overlay painter follow the new area.
    for (MGraph* graph : graphs_) {
        graph->OnAreaChanged(this);
        PlaceOverlayPainter(graph);
    }
}

void MGraphEditor::PlaceOverlayPainter(MGraph* graph)
{
    if (MGraph::MOverlayPainter* painter = graph->painter_) {
        painter->SetPosition(overlayRect_.GetTopLeft());
        // A plot area smaller than its margins gives negative extents, which are clamped to 0.
        painter->SetSize(MPoint(std::max(0, overlayRect_.GetWidth()), std::max(0, overlayRect_.GetHeight())));
    }
}

void MGraphEditor::Actualise() { Relayout(); }

// ---- Graphs ----

void MGraphEditor::AddGraph(MGraph* graph)
{
    MSynchronizationLocker locker = WriteLock();
    graphs_.push_back(graph);
    graph->editor_ = this;
    // Only the first graph supplies the editor's ranges; later graphs leave them unchanged.
    if (graphs_.size() == 1)
        graph->GetRange(rangeX_[0], rangeX_[1], rangeY_[0], rangeY_[1]);
    // The own-layer flag must be set before AddGraph, because the painter is created only here,
    // and never under OpenGL.
    if (!MGetWindowsSwitches().openGL && graph->HasOwnLayer()) {
        graph->painter_ = new MGraph::MOverlayPainter(this, MString(), graph);
        PlaceOverlayPainter(graph);
    }
    // Called here so that the graph's transform is valid before its first paint.
    graph->OnAreaChanged(this);
    Invalidate();
}

void MGraphEditor::RemoveGraph(MGraph* graph)
{
    MSynchronizationLocker locker = WriteLock();
    const auto found = std::find(graphs_.begin(), graphs_.end(), graph);
    // A graph that is not in the list is ignored.
    if (found == graphs_.end())
        return;
    if (graph->editor_ == this) {
        graph->editor_ = nullptr;
        // The painter is deleted only when the graph is still attached to this editor.
        delete graph->painter_;
        graph->painter_ = nullptr;
    }
    graphs_.erase(found);
    // Releases anything these helpers hold from the graph being removed.
    synchronizer_.TakeBackFrom(graph);
    overrideX_.TakeBackFrom(graph);
    overrideY_.TakeBackFrom(graph);
    Invalidate();
}

void MGraphEditor::HideZoomerX()
{
    SetFlag(FlagZoomerX, false);
    zoomerX_->SetVisible(false);
}

void MGraphEditor::HideZoomerY()
{
    SetFlag(FlagZoomerY, false);
    zoomerY_->SetVisible(false);
}

// The new range is stored without notifying graphs or repainting.
void MGraphEditor::SetRangeY(double min, double max)
{
    rangeY_[0] = min;
    rangeY_[1] = max;
}

// ---- View ----

double MGraphEditor::PixelToFractionX(int32_t x) const
{
    const double width = double(plotArea_.x2) - plotArea_.x1;
    if (width == 0)
        return viewX_[0];
    // For example, plot x 10..110 with view 0..0.5 maps x 60 to 50 × 0.5 / 100 = 0.25.
    return viewX_[0] + (double(x) - plotArea_.x1) * (viewX_[1] - viewX_[0]) / width;
}

double MGraphEditor::PixelToFractionY(int32_t y) const
{
    const double height = double(plotArea_.y2) - plotArea_.y1;
    if (height == 0)
        return viewY_[0];
    // The fraction grows from the bottom row upward.
    return viewY_[0] + (double(plotArea_.y2) - y) * (viewY_[1] - viewY_[0]) / height;
}

double MGraphEditor::FractionToPixelX(double f) const
{
    const double view = viewX_[1] - viewX_[0];
    // A zero-length view maps every fraction to the plot's left edge instead of dividing by zero.
    if (view == 0)
        return plotArea_.x1;
    return (f - viewX_[0]) * (double(plotArea_.x2) - plotArea_.x1) / view + plotArea_.x1;
}

double MGraphEditor::FractionToPixelY(double f) const
{
    const double view = viewY_[1] - viewY_[0];
    if (view == 0)
        return plotArea_.y2;
    return plotArea_.y2 - (f - viewY_[0]) * (double(plotArea_.y2) - plotArea_.y1) / view;
}

void MGraphEditor::Zoom(MPoint point, bool in)
{
    // The vertical zoomer counts from the top.
    const double anchors[2] = {PixelToFractionX(point.x), 1 - PixelToFractionY(point.y)};
    const int32_t flags[2] = {FlagZoomerX, FlagZoomerY};
    MZoomer* zoomers[2] = {zoomerX_, zoomerY_};
    for (int32_t i = 0; i < 2; ++i)
        if (GetFlag(flags[i])) {
            if (in)
                zoomers[i]->ZoomInAt(anchors[i]);
            else
                zoomers[i]->ZoomOutAt(anchors[i]);
        }
    OnZoomerChanged();
}

void MGraphEditor::OnZoomerChanged()
{
    MSynchronizationLocker locker = WriteLock();
    // The vertical zoomer counts from the top, the view from the bottom.
    viewY_[0] = 1 - zoomerY_->GetViewLength() - zoomerY_->GetViewStart();
    viewY_[1] = 1 - zoomerY_->GetViewStart();
    Actualise();
    for (MGraph* graph : graphs_)
        graph->OnAreaChanged(this);
}

bool MGraphEditor::OnZoomerNotify(MOnNotifyParams*)
{
    OnZoomerChanged();
    return true;
}

// ---- Input ----

int32_t MGraphEditor::HandleGesture(const MSystemEvent& event, MPoint p)
{
    // Returns 1 when the gesture consumed the event and -1 to let graphs and the rest see it.
    const bool alt = event.modifiers.IsAlt();
    const bool inside = plotArea_.Contains(p);
    double& x1 = selection_[0];
    double& y1 = selection_[1];
    double& x2 = selection_[2];
    double& y2 = selection_[3];
    switch (event.kind) {
    case MSystemEvent::LeftDown:
        // Only Alt with the left button inside the plot starts a gesture; adding Ctrl makes it a
        // scroll, otherwise it is a rectangle selection.
        if (!alt || !inside)
            return -1;
        x1 = x2 = PixelToFractionX(p.x);
        y1 = y2 = PixelToFractionY(p.y);
        SetFlag(event.modifiers.IsControl() ? FlagScrolling : FlagSelecting, true);
        Invalidate();
        return 1;
    case MSystemEvent::LeftUp: {
        // Scrolling ends on any left release, whereas a selection ends only if one is active.
        SetFlag(FlagScrolling, false);
        if (!GetFlag(FlagSelecting))
            return -1;
        SetFlag(FlagSelecting, false);
        if (x1 > x2)
            std::swap(x1, x2);
        if (y1 > y2)
            std::swap(y1, y2);
        // A rectangle with no area just repaints. Otherwise the Y start is flipped for the zoomer,
        // so y 0.2..0.6 gives length 0.4 and start 0.4.
        if (x2 - x1 > 1e-20 && y2 - y1 > 1e-20) {
            zoomerX_->SetViewLength(x2 - x1);
            zoomerX_->SetViewStart(x1);
            zoomerY_->SetViewLength(y2 - y1);
            zoomerY_->SetViewStart(1 - y2);
            OnZoomerChanged();
        } else {
            Invalidate();
        }
        return 1;
    }
    // Double clicks still return -1, so graphs also receive them.
    case MSystemEvent::LeftDoubleClick:
        if (alt && inside)
            ZoomOut(p);
        return -1;
    case MSystemEvent::RightDoubleClick:
        if (alt && inside)
            ZoomIn(p);
        return -1;
    case MSystemEvent::MouseMove:
        if (GetFlag(FlagScrolling)) {
            // The view moves against the pointer. The anchor is then reset to the pointer, so each
            // move applies only the latest step, and the Y sign is reversed because the zoomer
            // counts from the top.
            zoomerX_->SetViewStart(zoomerX_->GetViewStart() + x1 - PixelToFractionX(p.x));
            zoomerY_->SetViewStart(zoomerY_->GetViewStart() + PixelToFractionY(p.y) - y1);
            OnZoomerChanged();
            x1 = PixelToFractionX(p.x);
            y1 = PixelToFractionY(p.y);
            return 1;
        }
        if (GetFlag(FlagSelecting)) {
            x2 = PixelToFractionX(p.x);
            y2 = PixelToFractionY(p.y);
            Invalidate();
            return 1;
        }
        return -1;
    default:
        return -1;
    }
}

int32_t MGraphEditor::HandleUnused(const MSystemEvent& event, MPoint p)
{
    switch (event.kind) {
    case MSystemEvent::MouseWheel:
        // Negative wheel steps zoom out; zero and positive steps zoom in.
        if (event.GetWheelSteps() < 0)
            ZoomOut(p);
        else
            ZoomIn(p);
        return 1;
    case MSystemEvent::KeyDown: {
        const int32_t key = event.keyCode;
        // A hidden zoomer counts as missing: the keys then go to MControl.
        MZoomer* zoomer = nullptr;
        if (key == KeyLeft || key == KeyRight)
            zoomer = GetFlag(FlagZoomerX) ? zoomerX_ : nullptr;
        else if (key == KeyUp || key == KeyDown)
            zoomer = GetFlag(FlagZoomerY) ? zoomerY_ : nullptr;
        else
            break;
        // Without a scroll bar the key falls through to MControl.
        if (!zoomer || !zoomer->GetScrollBar())
            break;
        if (key == KeyLeft || key == KeyUp)
            zoomer->GetScrollBar()->StepBackward();
        else
            zoomer->GetScrollBar()->StepForward();
        return 1;
    }
    case MSystemEvent::KeyUp:
        // Arrow releases are swallowed to match the presses handled above.
        if (event.keyCode >= KeyLeft && event.keyCode <= KeyDown)
            return 1;
        break;
    default:
        break;
    }
    return MControl::OnSystemEvent(event);
}

int32_t MGraphEditor::OnSystemEvent(const MSystemEvent& event)
{
    const MPoint p = WindowToControl(event.GetPosition());
    // Gestures need both zoomers, since they move the two axes together.
    if (GetFlag(FlagZoomerX) && GetFlag(FlagZoomerY)) {
        const int32_t handled = HandleGesture(event, p);
        if (handled >= 0)
            return handled;
    }
    bool handled = false;
    {
        MSynchronizationLocker locker = ReadLock();
        // A graph is offered the event only if the plot area is not empty, and the first graph
        // that returns true ends the search.
        if (!plotArea_.IsEmpty())
            for (MGraph* graph : graphs_)
                if (graph->IsVisible() && graph->TakesInput() && graph->OnSystemEvent(this, event)) {
                    handled = true;
                    break;
                }
    }
    if (!handled)
        return HandleUnused(event, p);
    // Keys a graph took are its own; other events still get focus and clicks.
    if (!event.IsKey())
        MControl::OnSystemEvent(event);
    return 1;
}

MStdCursor MGraphEditor::GetCursor(MPoint point, MCursor*& cursor)
{
    MSynchronizationLocker locker = ReadLock();
    // A running gesture's cursor wins over any graph's cursor.
    if (GetFlag(FlagScrolling))
        return MStdCursor::Move;
    if (GetFlag(FlagSelecting))
        return MStdCursor::Cross;
    for (MGraph* graph : graphs_)
        if (graph->IsVisible() && graph->TakesInput()) {
            const int32_t answer = graph->GetCursor(this, point, cursor);
            if (answer != -1)
                return MStdCursor(answer);
        }
    const MKeyModifiers modifiers = GetMouseButtons();
    // The cursor shows what Alt, or Alt with Ctrl, would start before the click.
    if (modifiers.IsAlt() && (GetFlag(FlagZoomerX) || GetFlag(FlagZoomerY)))
        return modifiers.IsControl() ? MStdCursor::Move : MStdCursor::Cross;
    return MControl::GetCursor(point, cursor);
}

// ---- Documentation, reset and state ----

void MGraphEditor::GenerateDoc(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::GenerateDoc(item);
    AddControlDoc(item, "Graph editor", "Graph editor will show and edit one or more graphs.", {});
    const auto addItem = [&](const char* text) {
        (new MXMLItem(&item, MString("controlitem")))->SetText(TranslateText(MString(text)));
    };
    if (GetFlag(FlagZoomerX) || GetFlag(FlagZoomerY)) {
        addItem("<control>Zoomers</control> below and on the right control zoom and position of the view.");
        addItem("<control>Mouse wheel</control> zooms in or out. Alternatively you can zoom in using "
                "<control>Alt + right button double click</control> and out using <control>Alt + left "
                "button double click</control>. You can also use keyboard <control>numbers 0 to "
                "9</control> to quickly set zoom level.");
    }
    addItem("<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into "
            "the selected rectangle if possible.");
    addItem("<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the "
            "view. This is not possible when zoomed all the way out.");

    MString collected;
    const MString controlName("controlname"), control("control");
    // Only visible graphs that report a control name add a section, which is appended to any
    // existing info text.
    for (MGraph* graph : graphs_) {
        if (!graph->IsVisible())
            continue;
        MXMLItem doc(MString("graph"));
        graph->GenerateDoc(doc);
        const MString name = doc.GetAttribute(controlName, "");
        if (name.IsEmpty())
            continue;
        collected += MString("<header1>") + name + MString("</header1>");
        if (doc.HasAttribute(control))
            collected += doc.GetAttribute(control);
        MXMLItem::ItemList lines;
        doc.CollectSubItems(MString("controlitem"), lines);
        for (int32_t i = 0; i < lines.GetCount(); ++i)
            collected += MStringFormatter(MString("<li>{0}</li>")).Arg(lines.GetItem(i)->GetText()).ToString();
    }
    if (!collected.IsEmpty()) {
        const MString info("info");
        item.SetAttribute(info, item.GetAttribute(info, "") + collected);
    }
}

void MGraphEditor::ResetState()
{
    Base::ResetState();
    for (MGraph* graph : graphs_)
        graph->ResetState(this);
}

void MGraphEditor::GenerateDocCallback(void* context)
{
    auto* documentation = static_cast<MDocumentationContext*>(context);
    // The depth is raised around the graphs, so their documentation nests one level below the
    // editor's.
    if (documentation)
        ++documentation->depth;
    for (MGraph* graph : graphs_)
        graph->GenerateDocCallback(this, documentation);
    if (documentation)
        --documentation->depth;
    Base::GenerateDocCallback(context);
}

bool MGraphEditor::SaveState(MXMLItem& item)
{
    MSynchronizationLocker locker = WriteLock();
    bool written = MControl::SaveState(item);
    for (size_t i = 0; i < graphs_.size(); ++i) {
        // Sub-items are matched by position, so graphs must be added in the same order before
        // LoadState.
        MXMLItem* state = item.GetOrAddSubItem(MString("graph") + MString::FromInt64(int64_t(i)));
        written |= graphs_[i]->SaveState(*state);
    }
    return written;
}

void MGraphEditor::LoadState(MXMLItem& item)
{
    MSynchronizationLocker locker = WriteLock();
    // The zoomers refuse values that are not finite, so a damaged file keeps the view.
    MControl::LoadState(item);
    for (size_t i = 0; i < graphs_.size(); ++i)
        if (MXMLItem* state = item.FindSubItem(MString("graph") + MString::FromInt64(int64_t(i))))
            graphs_[i]->LoadState(*state);
    // Re-derives viewY_ from the restored zoomers and tells the graphs about the view.
    OnZoomerChanged();
}

// ---- Texts and snapping ----

void MGraphEditor::SetInfoText(const MString& text, MColor color)
{
    infoText_ = text;
    infoColor_ = color;
}

double MGraphEditor::Snap(std::vector<double>& list, bool& prepared, double v)
{
    // An empty list snaps nothing and is never prepared.
    if (list.empty())
        return v;
    if (!prepared) {
        // On the first call only, 0 and 1 are added and the list is sorted in place. For example,
        // {0.3} becomes {0, 0.3, 1}.
        prepared = true;
        list.push_back(0.0);
        list.push_back(1.0);
        std::sort(list.begin(), list.end());
    }
    // i with list[i] <= v < list[i + 1]; below the first 0, at or past the last count - 2.
    const auto upper = std::upper_bound(list.begin(), list.end(), v);
    const size_t i = std::clamp<ptrdiff_t>(upper - list.begin() - 1, 0, ptrdiff_t(list.size()) - 2);
    // Picks the nearer neighbour, and ties go to the upper one. For example, v 0.5 in {0, 0.3, 1}
    // gives i 1, and 0.2 is less than 0.5, so 0.3.
    return std::fabs(v - list[i]) < std::fabs(v - list[i + 1]) ? list[i] : list[i + 1];
}
