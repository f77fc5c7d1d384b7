#pragma once

#include "ui/layout/MLayout.h"

// Holds no children: reserves empty borders on the four sides of the area.
class MLayoutOccupyBorder : public MLayout {
public:
    MLayoutOccupyBorder(MControl* parent, int32_t left, int32_t top, int32_t right, int32_t bottom);

    // The base attributes, then "x1", "y1", "x2" and "y2": left, top, right and bottom.
    void LoadXmlAttributes(MXMLItem& item) override;
    // Throws: the layout holds no children.
    void AddControl(MControl* control) override;
    // The area less the borders, never inverted.
    MRect Place(MControl* owner, MRect rect) override;
    void ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer& computer) override;

private:
    int32_t left_;
    int32_t top_;
    int32_t right_;
    int32_t bottom_;
};
