#pragma once

#include "ui/control/MControlValueVerticalDragging.h"

// The smallest value control: a button showing the value over a translucent
// bar up to the value's position, dragged up and down like a knob.
class MValueButton : public MControlValueVerticalDragging {
public:
    MValueButton(MControl* parent, const MString& name, MValue* value, bool ownsValue);
    ~MValueButton() override;

    uint8_t GetGrowAxes() override;
    void GenerateDoc(MXMLItem& item) override;
};
