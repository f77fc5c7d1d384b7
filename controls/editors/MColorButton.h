#pragma once

#include "controls/basic/MButton.h"
#include "foundation/core/MValueLink.h"
#include "graphics/color/MColor.h"

// The holder of an edited colour: its own colour or a colour of the owner.
using MColorLink = MValueBinding<MColor>;

// A push button that shows a colour as a framed swatch instead of a caption.
// The colour's own alpha never shows: the swatch takes the shape colour's.
class MColorButton : public MButton {
public:
    MColorButton(MControl* parent, const MString& name, const MColorLink& color = MColorLink());
    ~MColorButton() override;

    // "color": RRGGBBAA, or RRGGBB with alpha 255.
    void LoadXmlAttributes(MXMLItem& item) override;
    MPoint GetContentSize() override;
    void Paint(MDrawer& drawer) override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;

    MColor GetColor() const { return color_.GetValue(); }
    MColor* GetColorPointer() const { return color_.GetValuePointer(); }
    // Takes over the link's colour or binding; repaints only on a change. Posts nothing.
    void SetColor(const MColorLink& color);

private:
    MColorLink color_;
};

// A colour button whose click opens a modal "Select a color" window with a
// colour editor. The button follows the editor live (posting its notify event
// on each change), keeps the new colour on OK and returns to the old one
// otherwise; either way it posts once more when the window has closed.
class MColorSelectButton : public MColorButton {
public:
    MColorSelectButton(MControl* parent, const MString& name, const MColorLink& color = MColorLink());
    ~MColorSelectButton() override;

    void Click(int32_t x, int32_t y) override;

private:
    bool OnEditorChanged(MOnNotifyParams* params);
};
