#pragma once

#include "ui/control/MControlValueVerticalDragging.h"

// A knob dragged up and down: the style draws the knob, the control its
// label above the value's text. Right of the square knob a click edits the
// value as text.
class MKnob : public MControlValueVerticalDragging {
public:
    MKnob(MControl* parent, const MString& name, MValue* value, bool ownsValue);
    ~MKnob() override;

    // Shown single-line and centred.
    void SetLabel(const MContent& label);
    MContent GetExtraContent() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    MPoint GetContentSize() override;
    uint8_t GetGrowAxes() override;
    void Paint(MDrawer& drawer) override;
    void GenerateDoc(MXMLItem& item) override;
    bool IsTextEditPoint(MPoint point) override;

private:
    MContent label_;
};

// A knob in the rotator look with a large font; its value comes later.
class MRotator : public MKnob {
public:
    MRotator(MControl* parent, const MString& name);
    ~MRotator() override;
};
