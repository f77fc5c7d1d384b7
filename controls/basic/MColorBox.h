#pragma once

#include "ui/control/MControlContent.h"

// A filled rectangle, square or rounded, with an optional content on top. The
// colour is an explicit one when its alpha is not 0, else the style's colour
// of the kind; the box's opacity and the style's shape alpha scale it.
class MColorBox : public MControlContent {
public:
    MColorBox(MControl* parent, const MString& name);

    // 1 x 1 while the content is empty.
    MPoint GetContentSize() override;
    void Paint(MDrawer& drawer) override;

    // A new kind drops the explicit colour.
    void SetColorKind(MStdColor kind);
    void SetColor(MColor color);
    void SetOpacity(uint8_t opacity);
    void SetCornerRadius(int32_t radius);
    // Pixels taken off every side of the client rectangle before filling.
    void SetInset(int32_t inset);

private:
    int32_t colorKind_ = int32_t(MStdColor::Shape);
    uint8_t opacity_ = 255;
    MColor color_ = MColor(255, 255, 255, 0);
    int32_t cornerRadius_ = 0;
    int32_t inset_ = 0;
};
