#pragma once

#include "audio/graphs/MGraph.h"
#include "foundation/events/MEvent.h"
#include "ui/control/MControlInvalidator.h"
#include "ui/control/MControlWithForwardGenerateDocCallback.h"

#include <cstdint>
#include <vector>

class MAxisRenderer;
class MSynchronizer;
class MZoomer;

// The control in which graphs are shown and edited. It owns the plot area,
// the x and y value ranges it stands for and the visible part of them (the
// view, in axis fractions: 0 at the left or bottom end of the whole axis, 1
// at the other), which two zoomers, the wheel, Alt gestures and the arrow
// keys change. Graphs are borrowed.
class MGraphEditor : public MControlWithForwardGenerateDocCallback<MControl> {
public:
    enum : int32_t {
        FlagZoomerX = 87, // the horizontal zoomer is shown; gates x zooming
        FlagZoomerY = 88,
        FlagLabelsX = 89, // x labels below the plot area
        FlagLabelsY = 90, // y labels left of it
        FlagAxes = 91, // axis lines along the bottom and left edge
        FlagSelecting = 93, // a rubber band is being dragged
        FlagScrolling = 94, // the view is being dragged
    };
    using ValueFormatter = MString (*)(double value);
    using PointFormatter = MString (*)(MGraphEditor* editor, const MPointDouble& point);

    MGraphEditor(MControl* parent, const MString& name);
    // Detaches the graphs without deleting them.
    ~MGraphEditor() override;

    MPoint GetContentSize() override;
    MPoint ComputeMinimalSize() override;
    uint8_t GetGrowAxes() override { return 3; }
    void UpdateRectangles() override;
    // Axis lines, labels and grid, the graphs in two passes, the info box and the rubber band.
    void Paint(MDrawer& drawer) override;
    void Actualise() override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override { return true; }
    void ResetState() override;
    void GenerateDocCallback(void* context) override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;

    // The first graph added gives the editor its ranges.
    void AddGraph(MGraph* graph);
    // Nothing for a graph that is not attached here. What the graph lent the
    // editor (a synchronizer or axis renderer overrides) is taken back.
    void RemoveGraph(MGraph* graph);
    const std::vector<MGraph*>& GetGraphs() const { return graphs_; }
    void HideZoomerX();
    void HideZoomerY();
    MZoomer* GetZoomerX() const { return zoomerX_; }
    MZoomer* GetZoomerY() const { return zoomerY_; }
    // Borrowed; null removes. An override takes precedence over its renderer.
    void SetAxisRendererX(MAxisRenderer* renderer) { rendererX_ = renderer; }
    void SetAxisRendererY(MAxisRenderer* renderer) { rendererY_ = renderer; }
    // A graph that lends one of its own names itself as the lender.
    void SetAxisRendererOverrideX(MAxisRenderer* renderer, MGraph* lender = nullptr)
    {
        overrideX_ = {renderer, lender};
    }
    void SetAxisRendererOverrideY(MAxisRenderer* renderer, MGraph* lender = nullptr)
    {
        overrideY_ = {renderer, lender};
    }
    MAxisRenderer* GetAxisRendererX() const { return rendererX_; }
    MAxisRenderer* GetAxisRendererY() const { return rendererY_; }
    MAxisRenderer* GetAxisRendererOverrideX() const { return overrideX_.object; }
    MAxisRenderer* GetAxisRendererOverrideY() const { return overrideY_.object; }
    void SetRangeY(double min, double max);
    void SetRangeYMin(const double& min) { rangeY_[0] = min; }
    void SetMinorDivisionsX(const int32_t& n) { minorDivisionsX_ = n; }
    // Borrowed; held while the axes and the grid are painted. A graph that
    // lends its own names itself as the lender.
    void SetSynchronizer(MSynchronizer* synchronizer, MGraph* lender = nullptr)
    {
        synchronizer_ = {synchronizer, lender};
    }
    MSynchronizer* GetSynchronizer() const { return synchronizer_.object; }
    MControlInvalidator& GetInvalidator() { return invalidator_; }

    // Geometry, in control coordinates.
    const MRect& GetPlotArea() const { return plotArea_; }
    const MRect& GetFrameRect() const { return frameRect_; }
    const MRect& GetOverlayRect() const { return overlayRect_; }
    const double& ViewStartX() const { return viewX_[0]; }
    const double& ViewEndX() const { return viewX_[1]; }
    const double& ViewStartY() const { return viewY_[0]; }
    const double& ViewEndY() const { return viewY_[1]; }
    double GetRangeMinX() const { return rangeX_[0]; }
    double GetRangeMaxX() const { return rangeX_[1]; }
    double GetRangeMinY() const { return rangeY_[0]; }
    double GetRangeMaxY() const { return rangeY_[1]; }
    // A plot area or view without extent answers the view start.
    double PixelToFractionX(int32_t x) const;
    double PixelToFractionY(int32_t y) const;
    double FractionToPixelX(double f) const;
    double FractionToPixelY(double f) const;
    double FractionToValueX(double f) const { return rangeX_[0] + (rangeX_[1] - rangeX_[0]) * f; }
    double FractionToValueY(double f) const { return rangeY_[0] + (rangeY_[1] - rangeY_[0]) * f; }
    void ZoomIn(MPoint point) { Zoom(point, true); }
    void ZoomOut(MPoint point) { Zoom(point, false); }
    // Reads the vertical zoomer into the y view, re-lays out and tells the graphs.
    void OnZoomerChanged();

    // Texts and snapping.
    void SetValueFormatters(ValueFormatter x, ValueFormatter y) { formatX_ = x, formatY_ = y; }
    void SetPointFormatter(PointFormatter formatter) { formatPoint_ = formatter; }
    MString FormatValueX(double value) const { return formatX_(value); }
    MString FormatValueY(double value) const { return formatY_(value); }
    MString FormatPoint(const MPointDouble& point) { return formatPoint_(this, point); }
    // Shown beside the mouse in this paint only: graphs call it from Paint.
    void SetInfoText(const MString& text, MColor color);
    const MString& GetInfoText() const { return infoText_; }
    // The nearest grid position of the last paint (the value itself without one).
    double SnapX(const double& v) { return Snap(snapX_, snapXPrepared_, v); }
    double SnapY(const double& v) { return Snap(snapY_, snapYPrepared_, v); }
    bool HasSnapPositionsX() const { return !snapX_.empty(); }
    bool HasSnapPositionsY() const { return !snapY_.empty(); }
    // The grid positions of the last paint, as axis fractions.
    const std::vector<double>& GetSnapPositionsX() const { return snapX_; }
    const std::vector<double>& GetSnapPositionsY() const { return snapY_; }

    // Fired with the editor at the start of every paint.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> PaintEvent;

private:
    using Base = MControlWithForwardGenerateDocCallback<MControl>;

    // A borrowed object and the graph that lent it (null: lent by the editor's owner).
    template <typename T>
    struct Loan {
        T* object = nullptr;
        MGraph* lender = nullptr;
        void TakeBackFrom(const MGraph* graph)
        {
            if (lender == graph)
                *this = {};
        }
    };

    MPoint GetMargins() const;
    // Around the axis fractions under the point, on the axes whose zoomer is shown.
    void Zoom(MPoint point, bool in);
    MRect GetMarginsRect() const;
    void PlaceOverlayPainter(MGraph* graph);
    bool OnZoomerNotify(MOnNotifyParams* params);
    // The editor's own Alt gestures; -1 when the event goes on to the graphs.
    int32_t HandleGesture(const MSystemEvent& event, MPoint p);
    int32_t HandleUnused(const MSystemEvent& event, MPoint p);
    static double Snap(std::vector<double>& list, bool& prepared, double v);
    struct PaintColors;
    // Labels and grid of the x axis (vertical false) or the y axis.
    void PaintAxis(MDrawer& drawer, bool vertical, const PaintColors& colors);
    // The bottom strip of the x labels or the left strip of the y labels.
    MRect GetLabelStrip(bool vertical) const;
    void PaintDefaultLabels(MDrawer& drawer, bool vertical, const PaintColors& colors);
    void PaintDefaultGrid(MDrawer& drawer, bool vertical, const PaintColors& colors);
    void PaintGraphs(MDrawer& drawer);
    void PaintInfoBox(MDrawer& drawer);

    std::vector<MGraph*> graphs_;
    MRect plotArea_;
    MRect frameRect_;
    MRect overlayRect_;
    int32_t labelSpacingX_ = 60;
    int32_t labelSpacingY_ = 30;
    int32_t minorDivisionsX_ = 4;
    int32_t minorDivisionsY_ = 4;
    double rangeX_[2] = {0, 1};
    double rangeY_[2] = {0, 1};
    double viewX_[2] = {0, 1};
    double viewY_[2] = {0, 1};
    ValueFormatter formatX_;
    ValueFormatter formatY_;
    PointFormatter formatPoint_;
    MZoomer* zoomerX_ = nullptr;
    MZoomer* zoomerY_ = nullptr;
    MAxisRenderer* rendererX_ = nullptr;
    MAxisRenderer* rendererY_ = nullptr;
    Loan<MAxisRenderer> overrideX_;
    Loan<MAxisRenderer> overrideY_;
    std::vector<double> snapX_;
    std::vector<double> snapY_;
    bool snapXPrepared_ = false;
    bool snapYPrepared_ = false;
    // Rubber-band corners, or the grab point of a scroll drag, in axis fractions.
    double selection_[4] = {};
    MControlInvalidator invalidator_;
    Loan<MSynchronizer> synchronizer_;
    MString infoText_;
    MColor infoColor_;
};
