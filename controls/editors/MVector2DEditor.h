#pragma once

#include "foundation/core/MPoint.h"
#include "foundation/core/MValueLink.h"
#include "ui/control/MControl.h"

#include <cstdint>

// The holder of a 2D vector: its own point or a point of the owner.
using MPointDoubleLink = MValueBinding<MPointDouble>;

// Sets a direction in the plane: a circle with a line from its centre that
// the left mouse button points at the mouse. The vector stays of unit length
// (or zero); it lives in the control or in a point of its owner.
class MVector2DEditor : public MControl {
public:
    // Positive y is drawn and picked above the centre.
    enum Flag : int32_t { FlagYUpwards = 87 };

    MVector2DEditor(MControl* parent, const MString& name,
                    const MPointDoubleLink& value = MPointDoubleLink());
    ~MVector2DEditor() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    MPoint GetContentSize() override;
    void Paint(MDrawer& drawer) override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;

    // Takes over the link's value or binding; on a change normalises the point and repaints. Posts nothing.
    void SetValue(const MPointDoubleLink& value);
    MPointDouble* GetValuePointer() const { return value_.GetValuePointer(); }
    bool HasValue() const { return value_.HasValue(); }
    // Points the vector from the centre at a window position and notifies.
    void SetFromMouse(int32_t x, int32_t y);
    void SetYUpwards(bool on);

    // The vector scaled to unit length; a zero vector stays zero.
    static MPointDouble Normalised(const MPointDouble& p);

private:
    MPoint GetCentre() const;

    MPointDoubleLink value_;
};
