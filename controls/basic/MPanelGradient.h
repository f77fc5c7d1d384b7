#pragma once

#include "controls/basic/MStatic.h"

// A band filled with a vertical two-colour gradient under its content, with
// optional one-pixel edge lines. A press on it posts its notify event.
class MPanelGradient : public MStatic {
public:
    MPanelGradient(MControl* parent, const MString& name, const MContent& content);

    void Paint(MDrawer& drawer) override;
    // A left press posts the notify event and stays unhandled.
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    virtual void OnClick();

    // Explicit colours, used when their alpha is not 0; drawn opaque.
    void SetTopColor(MColor color) { topColor_ = color; }
    void SetBottomColor(MColor color) { bottomColor_ = color; }
    void SetColorKinds(int32_t top, int32_t bottom);
    // Colour kinds of the edge lines; -1 draws none.
    void SetEdgeKinds(int32_t left, int32_t right, int32_t top, int32_t bottom);

private:
    int32_t topKind_ = int32_t(MStdColor::Shape);
    int32_t bottomKind_ = int32_t(MStdColor::Shape);
    MColor topColor_ = MColor(255, 255, 255, 0);
    MColor bottomColor_ = MColor(255, 255, 255, 0);
    int32_t edgeKinds_[4] = {-1, -1, -1, -1}; // left, right, top, bottom
    float topBrightness_ = 0.8f;
    float bottomBrightness_ = 0.2f;
    float edgeBrightness_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

// The dark header band of the setup, progress and framework windows: white text
// with a border of 8 on a gradient from dark grey to black.
class MPanelGradientBlack : public MPanelGradient {
public:
    MPanelGradientBlack(MControl* parent, const MString& name, const MContent& content);

    void ApplyContentLook();
};
