#pragma once

#include "audio/editors/MEnvelopeGraph.h"
#include "controls/basic/MButtonRows.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "ui/control/MWindow.h"

#include <cstdint>

class MButton;
class MCheckBoxWithInfo;
class MGraphEditor;
class MSelector;

// The context window of an envelope graph: switches of the whole envelope
// (drawing mode, snapping, grid divisions), the "Locked" switch of the
// concerned points, point insertion and the step sequencer; with concerned
// points also operations on them (distribute, randomize, clear), their
// segment type with a drawn preview of every type and their smoothing.
// Changes apply at once; "Insert point" and "Clear points" end the window
// and act after it has closed. The concerned points stay the caller's.
class MEnvelopeGraphMenu : public MWindowMenu {
public:
    static constexpr int32_t ModalInsert = 10;
    static constexpr int32_t ModalClear = 12;
    static constexpr int32_t PreviewCount = MEnvelope::PointTypeCount;
    static constexpr int32_t PreviewSize = 48;

    // The position is in the editor's coordinates. A failure leaves the
    // window with the controls built so far.
    MEnvelopeGraphMenu(MGraphEditor* editor, MEnvelopeGraph* graph, const MPoint& position,
                       MList<MEnvelope::Point*>& points, bool allowInsert);
    ~MEnvelopeGraphMenu() override;

    // Runs the window modally at the mouse, then inserts or clears as it ended.
    void ExecuteMenu();
    // Posts the graph's OnChange (sender the graph) and OnEdit (sender this
    // window), then repaints the editor.
    void PostChange() override;

    // The twelve segment-type pictures drawn into 48 x 48 masks.
    static void DrawPreviews(MAlphaMask (&masks)[PreviewCount]);
    const MAlphaMask& GetPreview(int32_t type) const { return previews_[type]; }
    MSelector* GetTypeSelector() const { return typeSelector_; }
    int32_t GetLockedCount() const { return lockedCount_; }

private:
    void CreateContents(bool allowInsert);
    void AddSnapRow(int32_t axis, bool shown);
    void AddPointSection();

    bool OnGlobalChange(MOnNotifyParams*);
    bool OnLockChange(MOnNotifyParams*);
    bool OnSnapGrid(MOnClickParams* params);
    bool OnStepSequencer(MOnClickParams*);
    bool OnDistribute(MOnClickParams*);
    bool OnRandomize(MOnClickParams*);
    bool OnCurvatureChange(MOnNotifyParams*);
    bool OnClearCurvature(MOnClickParams*);
    bool OnLockSidesChange(MOnNotifyParams*);
    bool OnProportionalChange(MOnNotifyParams*);
    bool OnSmoothnessCheckChange(MOnNotifyParams*);
    bool OnClearSmoothing(MOnClickParams*);
    // Applies the change to every concerned point, then notifies; failures are dropped.
    template <typename Change>
    bool ChangePoints(Change change);

    MGraphEditor* editor_;
    MEnvelope* envelope_;
    MEnvelopeGraph* graph_;
    MList<MEnvelope::Point*>& points_;
    MPoint position_;
    int32_t lockedCount_ = 0;
    MCheckBoxWithInfo* drawingMode_ = nullptr;
    MCheckBoxWithInfo* snapX_ = nullptr;
    MCheckBoxWithInfo* snapY_ = nullptr;
    MCheckBoxWithInfo* locked_ = nullptr;
    MCheckBoxWithInfo* proportional_ = nullptr;
    MCheckBoxWithInfo* lockSides_ = nullptr;
    MCheckBoxWithInfo* fasterSmoothing_ = nullptr;
    MSelector* typeSelector_ = nullptr;
    MAlphaMask previews_[PreviewCount];
    MOkCancelButtonRow buttons_;
};
