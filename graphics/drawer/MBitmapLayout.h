#pragma once

#include "foundation/core/MRect.h"
#include "foundation/text/MString.h"
#include "graphics/color/MColor.h"
#include "graphics/color/MColorOp.h"

#include <cstdint>

// How one piece of an image covers its rectangle. A byte: the Disabled bit
// switches a piece off whatever else is set.
class MBitmapFill {
public:
    enum Value : uint8_t {
        Stretch = 0, // scaled to the rectangle
        HPattern = 1, // scaled to its height, repeated to the right
        VPattern = 2, // scaled to its width, repeated downwards
        Pattern = 3, // repeated across and down, unscaled
        Disabled = 4, // nothing is drawn
    };

    constexpr MBitmapFill(uint8_t value = Stretch) : value_(value) {}
    constexpr operator uint8_t() const { return value_; }

    // An empty text is Stretch; a text that names no fill throws
    // "Invalid MBitmapFill identifier to parse ({0}).".
    static MBitmapFill Parse(const MString& text);

private:
    uint8_t value_;
};

// Where an object sits across its line; a text that is no name gives Left.
class MHorizontalObjectLayout {
public:
    enum Value : uint8_t { Left = 0, Center = 1, Right = 2 };

    static Value Parse(const MString& text);
    // An empty text for a value outside the enumeration.
    static MString GetName(int32_t value);
};

// Where an object sits within its line; a text that is no name gives Top.
class MVerticalObjectLayout {
public:
    enum Value : uint8_t { Top = 0, Center = 1, Bottom = 2 };

    static Value Parse(const MString& text);
    static MString GetName(int32_t value);
};

// A style's rectangle: a fill (plain or gradient) inside a border with one of
// four kinds of corners. A colour of alpha 0 switches its part off.
struct MStyleRectangle {
    MRect rect;
    MColorOp borderOp = MColorOp::Alphablend;
    MColorOp fillOp = MColorOp::Alphablend;
    MColor borderColor = MColor(0, 0, 0, 0);
    int32_t lineWidth = 1;
    int32_t cornerSize = 0;
    MColor fillColor = MColor(0, 0, 0, 0);
    // A fill whose gradient colour differs from the fill colour is a gradient.
    MColor gradientColor = MColor(0, 0, 0, 0);
    // 0 to 7; see MDrawer::FillRectangleGradientType.
    int32_t gradientType = 0;
    // 0 rounded, 1 round border corners, 2 cut corners, 3 bevelled rows.
    int32_t cornerType = 0;
};
