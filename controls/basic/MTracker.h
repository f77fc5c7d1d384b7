#pragma once

#include "ui/control/MControlValue.h"

// The slider: a click or a drag sets the value at the pointer, Ctrl or the
// middle button drag it finely, keys and the wheel step it. With a maximum
// value it edits an interval: the left button moves the bottom limit, the
// right button the top limit, and Alt sends keys, wheel and fine drags to the
// top limit. Where the track and the value's text lie is the style's.
class MTracker : public MControlValue {
public:
    enum Flag : int32_t {
        FlagFineDrag = 91,
        FlagPositionDrag = 92,
    };

    MTracker(MControl* parent, const MString& name, MValue* value, bool ownsValue);
    ~MTracker() override;

    uint8_t GetGrowAxes() override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;

    // Whether the point lies on the value's text, where a click edits the value as text.
    bool IsOnText(MPoint point);

private:
    // Whether the input works on the maximum value: Alt held on an interval tracker.
    bool TargetsTop(const MSystemEvent& event) const;
    bool IsTextClick(MPoint point, const MSystemEvent& event);
    void RememberStartPosition(const MSystemEvent& event);
    void StartFineDrag(MPoint point);
    void Press(MPoint point, const MSystemEvent& event, bool right);
    void RestoreStartPosition(bool top);

    MPoint anchor_;
    double startPosition_ = 0.0;
};
