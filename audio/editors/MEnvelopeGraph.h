#pragma once

#include "audio/envelope/MEnvelope.h"
#include "audio/envelope/MEnvelopeComputer.h"
#include "audio/graphs/MAxisRenderer.h"
#include "audio/graphs/MGraph.h"
#include "foundation/containers/MList.h"
#include "foundation/events/MEvent.h"
#include "foundation/system/MSynchronizer.h"
#include "ui/control/MPresetBaseT.h"
#include "ui/value/MContent.h"
#include "ui/value/MSystemEvent.h"

#include <cstdint>
#include <vector>

// A base with nothing in it but a virtual destructor.
class MEmptyClass {
public:
    virtual ~MEmptyClass() = default;
};

// A graph over one envelope: its range is the envelope's value rectangle.
class MEnvelopeGraphBase : public MGraph {
public:
    ~MEnvelopeGraphBase() override = default;

    double GetMinX() const { return envelope_->GetMinX(); }
    double GetMaxX() const { return envelope_->GetMaxX(); }
    double GetMinY() const { return envelope_->GetMinY(); }
    double GetMaxY() const { return envelope_->GetMaxY(); }
    MEnvelope* GetEnvelope() const { return envelope_; }

protected:
    MEnvelope* envelope_ = nullptr;
};

// How presets reach the holder of an envelope: storing, loading and
// previewing envelope presets (the routines a preset manager calls).
class MEnvelopePresetBase : public MPresetBaseT<MEmptyClass> {
public:
    virtual MEnvelope* GetEnvelope() = 0;
    // Held while a preset changes the envelope; null locks nothing.
    virtual MSynchronizer* GetEnvelopeLock() { return nullptr; }
    virtual void OnEnvelopeChanged() {}

    // Writes the envelope's ranges ("minx" .. "maxy", never read back) and
    // its points; asks nothing.
    bool StorePreset(MXMLItem* preset, int32_t = 0, MControl* = nullptr, bool = false);
    // Loads the points into the envelope, which keeps its ranges.
    bool LoadPreset(MXMLItem* preset, int32_t = 0);
    // A 48 x 48 (scaled) picture of the preset drawn in the current
    // envelope's ranges, owned by the content; the control gives the style
    // (false without one).
    bool GetPresetPreview(MXMLItem* preset, MContent& content, MControl* control);
    // The same, for the control set by SetPreviewControl.
    bool GetPresetPreview(MXMLItem* preset, MContent& content)
    {
        return GetPresetPreview(preset, content, previewControl_);
    }
    void SetPreviewControl(MControl* control) { previewControl_ = control; }
    // The curve in the shape colour, one sample per column inside a 1-pixel
    // border; nothing when the drawer or the y range is empty, or a range is
    // not finite.
    static void DrawEnvelope(const MEnvelope& envelope, MDrawer* drawer);

private:
    MControl* previewControl_ = nullptr;
};

// Shows an envelope in a graph editor and edits it with the mouse: points,
// curvature handles, smoothing rods and segments are hit-tested on the curve
// of the last paint. Changes are announced through OnChange and OnEdit,
// always posted.
class MEnvelopeGraph : public MGraphWithRanges<MEnvelopeGraphBase>, public MEnvelopePresetBase {
public:
    enum Flag : int32_t {
        FlagDragging = 4, // a gesture of the left button is in progress
        FlagFillArea = 5, // the area between the curve and the base value is filled
        FlagOwnsEnvelope = 11,
    };
    enum DragMode : int32_t { Select, MovePoint, MoveSelection, Curvature, Segment, SmoothLeft, SmoothRight };

    MEnvelopeGraph();
    ~MEnvelopeGraph() override;

    // The graph borrows the envelope (never null) and ends any gesture.
    void SetEnvelope(MEnvelope* envelope);
    void CreateOwnEnvelope();
    MEnvelope* GetEnvelope() override { return envelope_; }
    void OnEnvelopeChanged() override { NotifyChange(); }
    // Posts OnChange, then OnEdit.
    void NotifyChange();
    void Invalidate(MControl* control) { control->Invalidate(); }

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(MGraphEditor* editor, MDrawer* drawer) override;
    // Mouse and key editing; the position is in window coordinates.
    bool OnSystemEvent(MGraphEditor* editor, const MSystemEvent& event) override;
    int32_t GetCursor(MGraphEditor* editor, const MPoint& position, MCursor*& cursor) override;
    void GenerateDoc(MXMLItem& doc) override;
    void OnAreaChanged(MGraphEditor* editor) override;
    bool SaveState(MXMLItem& state) override;
    void LoadState(MXMLItem& state) override;

    // Gives the editor the envelope's unit grids (3 to 100 divisions) or none.
    void UpdateUnits(MGraphEditor* editor);
    // Appends the selected points, or all of them when none is selected.
    void GetTargetPoints(MList<MEnvelope::Point*>& points) const;

    // Point indexes under a position in editor coordinates, -1 for none; the
    // first match by index wins. A handle or segment hit gives its start point.
    int32_t HitTestPoint(MGraphEditor* editor, int32_t x, int32_t y) const;
    int32_t HitTestHandle(MGraphEditor* editor, int32_t x, int32_t y);
    int32_t HitTestSmoothing(MGraphEditor* editor, int32_t x, int32_t y, bool& leftSide) const;
    int32_t HitTestSegment(MGraphEditor* editor, int32_t x, int32_t y);
    // The curvature handle of segment i, in envelope values.
    static void GetCurvatureHandle(const MEnvelope::PointList& points, MEnvelopeComputer& computer, int32_t i,
                                   double& hx, double& hy);
    void GetCurvatureHandle(int32_t i, double& hx, double& hy)
    {
        GetCurvatureHandle(envelope_->GetPoints(), computer_, i, hx, hy);
    }

    // Inserts a point at an editor position; direction is the previous mouse x
    // minus x for a drawing stroke (a point left on the stroke's straight line
    // is then removed), else 0.
    void InsertPoint(MGraphEditor* editor, int32_t x, int32_t y, int32_t direction);
    // Deletes the removable, unlocked point under the position; false when none.
    bool DeletePointAt(MGraphEditor* editor, int32_t x, int32_t y);
    // One step of freehand drawing over the columns swept since previousX.
    void DrawStroke(MGraphEditor* editor, int32_t x, int32_t y, int32_t previousX);
    // Deletes the removable, unlocked points in the columns swept since previousX.
    void EraseColumns(MGraphEditor* editor, int32_t x, int32_t unused, int32_t previousX);
    // Runs the context menu for the points modally at the mouse; the position
    // (editor coordinates) is where "Insert point" inserts.
    void ShowContextMenu(MGraphEditor* editor, const MPoint& position, MList<MEnvelope::Point*>& points,
                         bool insertAllowed);
    // Documents the context menu of the target points as a sub-window.
    void GenerateDocCallback(MGraphEditor* editor, MDocumentationContext* context) override;

    // Snapping to the editor's grid, through the range fractions.
    double SnapValueX(double x, MGraphEditor* editor) const;
    double SnapValueY(double y, MGraphEditor* editor) const;
    double PixelToSnappedValueX(MGraphEditor* editor, const double& px, bool snap) const;
    double PixelToSnappedValueY(MGraphEditor* editor, const double& py, bool snap) const;
    double SnapPixelX(MGraphEditor* editor, double px) const;

    void SetMinPointCount(int32_t n) { minPointCount_ = n; }
    void SetMaxPointCount(int32_t n) { maxPointCount_ = n; }
    int32_t GetMinPointCount() const { return minPointCount_; }
    int32_t GetMaxPointCount() const { return maxPointCount_; }
    void SetBaseValue(double v) { baseValue_ = v; }
    double GetBaseValue() const { return baseValue_; }
    // The context menu's step sequence: negative until the step sequencer is first opened.
    int& GetStepCount() { return stepCount_; }
    float* GetStepValues() { return stepValues_; }
    void SetFillArea(bool on) { SetFlag(FlagFillArea, on); }
    bool IsDragging() const { return GetFlag(FlagDragging); }
    // The gesture in progress (meaningful while dragging).
    DragMode GetDragMode() const { return dragMode_; }
    int32_t GetTargetIndex() const { return targetIndex_; }
    const MEnvelopeComputer& GetComputer() const { return computer_; }
    MAxisRendererIntegers& GetUnitRendererX() { return unitsX_; }
    MAxisRendererIntegers& GetUnitRendererY() { return unitsY_; }

    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnChange;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnEdit;

protected:
    bool OnLeftPress(MGraphEditor* editor, MPoint p, MKeyModifiers modifiers);
    bool OnLeftRelease(MGraphEditor* editor, MKeyModifiers modifiers);
    void OnMove(MGraphEditor* editor, MPoint p, MKeyModifiers modifiers);
    void MovePoints(MGraphEditor* editor, MPoint p, MKeyModifiers modifiers);
    void MoveCurvature(MPoint p);
    void MoveSegment(MGraphEditor* editor, MPoint p, MKeyModifiers modifiers);
    void MoveSmoothing(MPoint p);
    bool OnDoubleClick(MGraphEditor* editor, MPoint p);
    bool OnWheel(MGraphEditor* editor, MPoint p, const MSystemEvent& event);
    bool OnKeyUp(MGraphEditor* editor, const MSystemEvent& event);
    void OnContextMenu(MGraphEditor* editor, MPoint p);
    // The gesture's view of the point list is taken after each of its own
    // changes; any other change of the list ends the gesture, so that it
    // never reads a deleted point.
    void TakeGestureSnapshot();
    void CheckGesture();
    void EndGesture();

    // Whether (x, y) lies in the ordered rubber band, with a tolerance of 1e-20.
    bool InSelection(double x, double y) const;
    int32_t PixelX(double value) const;
    int32_t PixelY(double value) const;

    DragMode dragMode_ = Select;
    int32_t targetIndex_ = -1;
    MEnvelope::Point* segmentStart_ = nullptr;
    MEnvelope::Point* segmentEnd_ = nullptr;
    MPoint lastMouse_;
    bool hasLastMouse_ = false;
    std::vector<const MEnvelope::Point*> gesturePoints_;
    // Rubber band in envelope values; (x0, y0) is where the press happened.
    double selection_[4] = {};
    int32_t minPointCount_ = 0;
    int32_t maxPointCount_ = 2147483647;
    MEnvelopeComputer computer_;
    double baseValue_ = 0;
    int stepCount_ = -1;
    float stepValues_[32] = {};
    MLock lock_;
    MAxisRendererIntegers unitsX_ {0, 10, 1};
    MAxisRendererIntegers unitsY_ {0, 10, 1};
    MList<MPointDouble> fill_;
    std::vector<double> samples_;
};
