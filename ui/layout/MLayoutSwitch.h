#pragma once

#include "ui/layout/MLayout.h"

// Shows one of its children at a time over the whole area and is as large as
// its largest child, so the area keeps its size whichever child is shown.
class MLayoutSwitch : public MLayout {
public:
    using MLayout::MLayout;

    MRect Place(MControl* owner, MRect rect) override;
    void ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer& computer) override;
    uint8_t GetGrowthAxes() override;

    // Shows the control and hides the other children, then lays their parent
    // out once; null, or a control that is not a child, hides them all.
    void Select(MControl* control);
};
