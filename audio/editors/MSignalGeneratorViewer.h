#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MPoint.h"
#include "foundation/events/MEvent.h"
#include "ui/control/MControl.h"

#include <cstdint>

class MSignalGenerator;

// One period of a generator's waveform around a zero line. Dragging
// sideways (the pointer held in place), the wheel and a double click change
// the bound phase; a right click is the control's ordinary click event.
class MSignalGeneratorViewer : public MControl {
public:
    enum : int32_t { FlagDragging = 87 };

    // A null generator makes a plain control.
    MSignalGeneratorViewer(MControl* parent, const MString& name, MSignalGenerator* generator);
    ~MSignalGeneratorViewer() override;

    MPoint GetContentSize() override;
    void Paint(MDrawer& drawer) override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;

    // Borrowed; null disables editing.
    void SetPhase(double* phase) { phase_ = phase; }
    double* GetPhase() const { return phase_; }
    bool IsDragging() const { return GetFlag(FlagDragging); }
    // The curve of the last paint, in control coordinates.
    const MList<MPointDouble>& GetPoints() const { return points_; }

    // The generator's period at t (0 .. 1), interpolated between samples.
    static float WaveformAt(const float* output, double t);

    // Posted after every phase change, sender = the viewer.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> ChangeEvent;

private:
    // Clamped to -1 .. 1; posts the notify and the change event.
    void SetPhaseValue(double phase);

    MSignalGenerator* generator_;
    MPoint anchor_;
    MList<MPointDouble> points_;
    double* phase_ = nullptr;
};
