#pragma once

#include "ui/layout/MLayoutSide.h"

// Frames the area with a column at the left and right, a row at the top and
// bottom and one control in each corner, and returns the area inside.
class MLayoutCorner : public MLayout {
public:
    enum Corner : int32_t { TopLeft, TopRight, BottomLeft, BottomRight };

    explicit MLayoutCorner(MControl* parent);

    // "target": a corner ("corner0" … "corner3") or a strip ("left", "top",
    // "right", "bottom"); any other name throws "Invalid target for corner layout.".
    void LoadChildXmlAttributes(MControl* control, MXMLItem& item) override;
    // Also empties the corner that held the control.
    void DetachControl(MControl* control) override;
    // Children come only through the corners and strips.
    void AddControl(MControl* control) override;
    MRect Place(MControl* owner, MRect rect) override;
    void ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer& computer) override;
    uint8_t GetGrowthAxes() override;

    // Replaces the control of a corner (0 … 3, else "Index out of range."); null empties it.
    void SetCorner(int32_t index, MControl* control);
    MControl* GetCorner(int32_t index) const { return corners_[index]; }
    void AddRight(MControl* control) { rightColumn_.AddControl(control); }
    void AddBottom(MControl* control) { bottomRow_.AddControl(control); }

private:
    struct Borders {
        int32_t left = 0, right = 0, top = 0, bottom = 0;
        int32_t rowMinimum = 0; // the width the top and bottom rows need
        int32_t columnMinimum = 0; // the height the left and right columns need
    };
    // The strips at their minimal sizes, raised to the corner controls'.
    Borders ComputeBorders(MControl* owner);

    MLayoutVertical leftColumn_ {nullptr};
    MLayoutVertical rightColumn_ {nullptr};
    MLayoutHorizontal topRow_ {nullptr};
    MLayoutHorizontal bottomRow_ {nullptr};
    MControl* corners_[4] = {};
};
