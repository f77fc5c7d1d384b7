#pragma once

#include "foundation/core/MFlags.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MPoint.h"
#include "graphics/color/MColor.h"
#include "graphics/drawer/MStdIds.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlInvalidator.h"

#include <cstdint>

class MCursor;
class MDocumentationContext;
class MDrawer;
class MGraphEditor;
class MXMLItem;

// A pixel position computed in doubles as an int: truncated toward zero and
// clamped to the int range, a NaN or infinity giving the edge. Every graph
// converts through this, so a degenerate area, range or view never makes the
// conversion undefined.
int32_t MGraphPixel(double pixel, int32_t edge);
// The nearest pixel, halves rounded up, through the same clamp.
int32_t MGraphRoundedPixel(double pixel, int32_t edge);

// Something drawn and edited inside a graph editor. Not a control: the editor
// keeps graphs in a list and hands each its paint, input, cursor queries,
// documentation and state. Whoever creates a graph owns it; deleting it while
// attached detaches it first.
class MGraph : public MObject, public MFlagManager<32> {
public:
    enum Flag : int32_t {
        FlagInput = 0, // offered input and cursor queries
        FlagVisible = 1, // painted, documented, offered input
        FlagOwnLayer = 2, // painted by an overlay painter instead of the editor's pass
        FlagSecondPass = 3, // painted after the graphs without this flag
    };

    // A control above the editor in which one graph paints itself.
    class MOverlayPainter;

    MGraph();
    ~MGraph() override;
    MGraph(const MGraph&) = delete;
    MGraph& operator=(const MGraph&) = delete;

    // The own colour when it has alpha, else the drawer's colour of the style
    // kind; alpha scaled by the opacity and never below 1.
    virtual MColor GetColor(MGraphEditor* editor, MDrawer* drawer);
    virtual void GetRange(double& minX, double& maxX, double& minY, double& maxY);
    virtual void Paint(MGraphEditor* editor, MDrawer* drawer);
    // The event's position is in window coordinates; true stops the search.
    virtual bool OnSystemEvent(MGraphEditor* editor, const MSystemEvent& event);
    // An MStdCursor, or -1 for no preference; position in editor coordinates.
    virtual int32_t GetCursor(MGraphEditor* editor, const MPoint& position, MCursor*& cursor);
    virtual void GenerateDoc(MXMLItem& doc);
    virtual void ResetState(MGraphEditor* editor);
    virtual void GenerateDocCallback(MGraphEditor* editor, MDocumentationContext* context);
    // The plot area, the view or the ranges changed.
    virtual void OnAreaChanged(MGraphEditor* editor);
    virtual bool SaveState(MXMLItem& state);
    virtual void LoadState(MXMLItem& state);

    // The own colour becomes transparent, so the style colour applies.
    void SetStyleColor(MStdColor kind);
    void SetColor(MColor color) { color_ = color; }
    void SetOpacity(float opacity) { opacity_ = opacity; }
    MStdColor GetStyleColor() const { return styleColor_; }
    MColor GetOwnColor() const { return color_; }
    float GetOpacity() const { return opacity_; }

    void SetInput(bool on) { SetFlag(FlagInput, on); }
    void SetVisible(bool on) { SetFlag(FlagVisible, on); }
    void SetOwnLayer(bool on) { SetFlag(FlagOwnLayer, on); }
    void SetSecondPass(bool on) { SetFlag(FlagSecondPass, on); }
    bool TakesInput() const { return GetFlag(FlagInput); }
    bool IsVisible() const { return GetFlag(FlagVisible); }
    bool HasOwnLayer() const { return GetFlag(FlagOwnLayer); }
    bool IsSecondPass() const { return GetFlag(FlagSecondPass); }

    MGraphEditor* GetEditor() const { return editor_; }
    MOverlayPainter* GetOverlayPainter() const { return painter_; }

private:
    friend class MGraphEditor;
    friend class MOverlayPainter;

    MOverlayPainter* painter_ = nullptr;
    MGraphEditor* editor_ = nullptr;
    MStdColor styleColor_ = MStdColor::Shape;
    MColor color_ {255, 255, 255, 0};
    float opacity_ = 1.0f;
};

class MGraph::MOverlayPainter : public MControl {
public:
    MOverlayPainter(MGraphEditor* editor, const MString& name, MGraph* graph);
    ~MOverlayPainter() override;

    // The graph paints in the editor's coordinates.
    void Paint(MDrawer& drawer) override;

    MGraph* GetGraph() const { return graph_; }

private:
    MGraph* graph_;
    MGraphEditor* editor_;
    MControlInvalidator invalidator_;
};

// A graph whose value range is fixed by the template.
template <int MinX, int MaxX, int MinY, int MaxY>
class MGraphWithRangesBase : public MGraph {
public:
    double GetMinX() const { return MinX; }
    double GetMaxX() const { return MaxX; }
    double GetMinY() const { return MinY; }
    double GetMaxY() const { return MaxY; }
};

// The value-to-pixel cache of a graph with a range of its own. A zero pixel
// or value extent gives scales of 0, so every point maps to the view start
// instead of an infinity or NaN.
struct MGraphTransform {
    // Reads the editor's plot area and view for the range.
    void Update(MGraphEditor* editor, double minX, double maxX, double minY, double maxY);

    double xOffset = 0, xScale = 0, xInverseScale = 0, xOrigin = 0;
    double yOffset = 0, yScale = 0, yInverseScale = 0, yOrigin = 0;
    double xRangeReciprocal = 0, yRangeReciprocal = 0;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// A graph with a range of its own and the transform between its values and
// the editor's pixels, recomputed whenever the plot area or the view
// changes. Base gives the range through GetMinX, GetMaxX, GetMinY, GetMaxY.
template <typename Base = MGraphWithRangesBase<0, 1, 0, 1>>
class MGraphWithRanges : public Base {
public:
    using Base::Base;

    void OnAreaChanged(MGraphEditor* editor) override
    {
        Base::OnAreaChanged(editor);
        transform_.Update(editor, this->GetMinX(), this->GetMaxX(), this->GetMinY(), this->GetMaxY());
    }

    double ValueToPixelX(const double& v) const { return (v + t().xOffset) * t().xScale + t().xOrigin; }
    double ValueToPixelY(const double& v) const { return (v + t().yOffset) * t().yScale + t().yOrigin; }
    double PixelToValueX(const double& p) const { return (p - t().xOrigin) * t().xInverseScale - t().xOffset; }
    double PixelToValueY(const double& p) const { return (p - t().yOrigin) * t().yInverseScale - t().yOffset; }
    const MGraphTransform& GetTransform() const { return transform_; }

private:
    const MGraphTransform& t() const { return transform_; }

    MGraphTransform transform_;
};
