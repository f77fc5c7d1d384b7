#pragma once

#include "foundation/core/MPoint.h"
#include "ui/value/MGuiNames.h"

#include <cstdint>

class MContent;
struct MSystemEvent;

// What a style reads from the standard controls whose look depends on their
// own state. The controls implement these besides being controls, so a style
// reaches them without knowing their classes.

class MStyledCheckBox {
public:
    virtual ~MStyledCheckBox() = default;
    virtual bool IsRadioButton() const = 0;
    // Off 0, on 1, grayed 2.
    virtual int32_t GetCheckState() const = 0;
    // The box's own image for a state, or null; a state outside 0..2 throws.
    virtual const MContent* GetStateImage(int32_t state) const = 0;
};

class MStyledProgressBar {
public:
    virtual ~MStyledProgressBar() = default;
    // How far the bar is filled, 0 to 1 within its range (not clamped).
    virtual double GetPosition() const = 0;
};

// The scroll bar leaves its look, thumb and mouse zones to the style, which
// supplies the length of the arrow zones.
class MStyledScrollBar {
public:
    virtual ~MStyledScrollBar() = default;
    // Places the thumb (first and last pixel along the axis) between the arrow zones.
    virtual void ComputeThumb(int32_t arrowLength, int32_t minimumThumbLength) = 0;
    virtual int32_t GetThumbStart() const = 0;
    virtual int32_t GetThumbEnd() const = 0;
    virtual void HandleStyleMouse(int32_t arrowLength, const MSystemEvent& event) = 0;
    virtual MStdCursor GetStyleCursor(int32_t arrowLength, MPoint point) const = 0;
};
