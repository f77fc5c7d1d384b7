#pragma once

#include "foundation/core/MFlags.h"
#include "graphics/color/MColor.h"
#include "graphics/color/MColorOp.h"

#include <cstdint>

// How a control looks at the moment of a paint, as one byte of bits.
class MDrawState : public MByteFlags {
public:
    static constexpr uint8_t Enabled = 1;
    static constexpr uint8_t Focused = 2;
    static constexpr uint8_t Highlighted = 4;
    static constexpr uint8_t Clicked = 8;

    MDrawState() = default;
    explicit MDrawState(uint8_t bits) : MByteFlags(bits) {}

    bool IsClicked() const { return HasAll(Clicked); }
    void SetClicked(bool on) { Set(Clicked, on); }
};

// The colour, operation and width of lines; the software drawer reads only
// the colour and the operation.
class MLineStyle {
public:
    MLineStyle() = default;
    explicit MLineStyle(MColor c) : color(c) {}
    MLineStyle(MColor c, MColorOp o, int32_t w) : color(c), op(o), width(w) {}

    MColor color;
    MColorOp op = MColorOp::Alphablend;
    int32_t width = 1;
};
