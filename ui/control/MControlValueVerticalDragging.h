#pragma once

#include "ui/control/MControlValue.h"

// A value control operated by dragging up and down with the pointer held in
// place, by the wheel and the arrow keys, Home and End; a double click or a
// Shift-click edits the value as text or opens the menu of its values.
class MControlValueVerticalDragging : public MControlValue {
public:
    MControlValueVerticalDragging(MControl* parent, const MString& name, MValue* value, bool ownsValue);

    // Whether a plain click at the point edits the value as text instead of dragging.
    virtual bool IsTextEditPoint(MPoint point);

    void SetValue(MValue* value, bool owns) override;
    void LoadXmlAttributes(MXMLItem& item) override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;

    // Vertical pixels per step: fewer values take more room each.
    int32_t GetPixelsPerStep() const { return pixelsPerStep_; }
    bool IsDragging() const { return GetFlag(FlagValueDragging); }

private:
    void UpdatePixelsPerStep();
    bool IsTextClick(MPoint point, const MSystemEvent& event);
    void ShowMenuOrEditText();
    void DragStep(MPoint point, const MSystemEvent& event);

    MPoint origin_;
    int32_t pixelsPerStep_ = 1;
    int32_t remainder_ = 0;
    double startPosition_ = 0.0;
};
