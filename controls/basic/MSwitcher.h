#pragma once

#include "ui/control/MControlValue.h"

class MRepeaterButton;
struct MOnClickParams;

// Steps a value through a short list with two arrow buttons (held, they
// repeat), Up and Down and the wheel; a click shows the menu of all values.
class MSwitcher : public MControlValue {
public:
    MSwitcher(MControl* parent, const MString& name, MValue* value, bool ownsValue);
    ~MSwitcher() override;

    uint8_t GetGrowAxes() override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;

    MRepeaterButton* GetRightButton() const { return right_; }
    MRepeaterButton* GetLeftButton() const { return left_; }

private:
    bool OnRightClick(MOnClickParams* params);
    bool OnLeftClick(MOnClickParams* params);
    void StepBy(int32_t steps);

    MRepeaterButton* right_ = nullptr;
    MRepeaterButton* left_ = nullptr;
};
