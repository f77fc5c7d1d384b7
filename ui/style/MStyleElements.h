#pragma once

#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColor.h"
#include "graphics/color/MColorOp.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/drawer/MDrawTypes.h"
#include "graphics/drawer/MStdIds.h"

#include <cstdint>
#include <memory>
#include <vector>

class MBaseStyle;
class MDrawer;
class MXMLItem;

// The records of a textured style definition. Each attribute may stand on an
// image set's element and serve as the default of its states, and a state's
// texture attributes serve as the defaults of its images.

// How texts on a state are coloured.
enum class MStyleInversion : uint8_t { NotInverted = 0, Inverted = 1, ByParent = 2, Automatic = 3 };

// The flat drawing of one state.
struct MStyleShape {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t minimalSizeByCorners = 0;
    int32_t cornerSize = 0;
    int32_t lineWidth = 1;
    MColorOp op = MColorOp::Alphablend;
    uint8_t alpha = 255;
    MColor color = MColor(0, 0, 0, 0);
    MColor rectangleColor = MColor(0, 0, 0, 0);
    MPoint rectangleBorder;
    MPoint rectangleOffset;
    int32_t gradient = 16;
    int32_t gradientType = 2;
    int32_t cornerType = 0;
    MStyleInversion inversion = MStyleInversion::Automatic;

    // Colours are inverted as read when invert is set.
    void Read(MXMLItem& element, const MStyleShape& defaults, bool invert);
};

// How textures are placed and tinted.
struct MTextureAttributes {
    int32_t minW = 0;
    int32_t minH = 0;
    int32_t hCorner = 0;
    int32_t vCorner = 0;
    MBitmapFill hFill = MBitmapFill::Stretch;
    MBitmapFill vFill = MBitmapFill::Stretch;
    MBitmapFill fill = MBitmapFill::Stretch;
    uint8_t changeColorToMain[4] = {};
    uint8_t changeRectColorToMain[4] = {};
    uint8_t colorizeWithSaturation = 1;
    uint8_t colorizeWithBrightness = 1;

    void Read(MXMLItem& element, const MTextureAttributes& defaults);
};

// One image of a state, adjusted when loaded.
struct MStyleTexture {
    MTextureAttributes attributes;
    MBitmap bitmap;

    void Read(MXMLItem& element, const MTextureAttributes& defaults, MBaseStyle& style);
};

// One of an image set's seven states: a shape over the first fitting texture.
struct MStyleState {
    MStyleShape shape;
    MTextureAttributes attributes;
    bool defined = false;
    std::vector<std::unique_ptr<MStyleTexture>> textures;
    // The rotary's position when the texture is a strip of square frames.
    const double* frameValue = nullptr;

    void Clear();
    void Read(MXMLItem& element, const MStyleShape& shapeDefaults, const MTextureAttributes& attributeDefaults,
              MBaseStyle& style);
    // The first texture that fits, nine-patched (patch) or centred, then the shape.
    void Paint(MDrawer& drawer, MRect rect, uint8_t alpha, bool patch) const;
    // Bitmap size of the first texture ((width, width) for frames); (0, 0) without one.
    MPoint GetTextureSize() const;
};

// Up to seven states and what the control around them takes from the set.
struct MImageSet {
    enum StateIndex { Normal, Focused, HL, FocusedHL, Clicked, ClickedHL, Disabled, StateCount };

    MStyleState states[StateCount];
    uint8_t alphas[StateCount] = {255, 255, 255, 255, 255, 255, 255};
    MPoint border;
    MPoint contentOffset;
    MPoint defaultLayoutBorder;
    uint8_t invertClicked = 0;

    void Clear();
    void Read(MXMLItem& element, MBaseStyle& style);
    const MStyleState& ChooseState(MDrawState state) const;
    uint8_t ChooseAlpha(MDrawState state) const;
    void Paint(MDrawer& drawer, MRect rect, MDrawState state, bool patch = true) const;
    // The normal state's size; frames are square.
    MPoint GetSize() const;
    MPoint GetTextureSize() const { return states[Normal].GetTextureSize(); }
};

// A caption strip of a caption-capable element.
struct MCaptionElement : MImageSet {
    int32_t captionHeight = 0;
    int32_t captionImageHeight = 0;
    int32_t topBorder = 0;
    int32_t contentTopBorder = 0;
    int32_t contentBottomBorder = 0;
    int32_t contentLeftBorder = 0;
    int32_t contentRightBorder = 0;
    int32_t captionTextOffset = 0;
    MStdFont captionFont = MStdFont::Normal;
    uint8_t captionTextColorBW = 1;
    uint8_t backgroundUnderCaption = 0;
    uint8_t paintHighCaption = 1;
    uint8_t centerText = 1;

    void Read(MXMLItem& element, MBaseStyle& style);
};

// Windows, panels, controls, edits and menus: a body and three caption sizes.
struct MCaptionedElement {
    MImageSet image;
    MCaptionElement captions[3];

    void Read(MXMLItem& element, MBaseStyle& style);
    // For a caption type 1 to 3; null for none.
    const MCaptionElement* GetCaption(int32_t captionType) const;
};

struct MButtonElement {
    MImageSet image;
    MPoint contentMove;

    void Read(MXMLItem& element, MBaseStyle& style);
};

struct MCheckElement {
    MImageSet image, on, off, grayed;
    int32_t contentSpace = 2;

    void Read(MXMLItem& element, MBaseStyle& style);
};

struct MSliderElement {
    MImageSet image, selector, valueButton, pointer;
    int32_t selectorOverlay = 0;
    int32_t borderSize = 0;
    int32_t valueBorderSize = 0;
    uint8_t enableValueButton = 0;
    uint8_t enablePointer = 0;
    MPoint resizePointer;

    void Read(MXMLItem& element, MBaseStyle& style);
    MPoint GetSize() const;
};

struct MRotaryElement {
    MImageSet image, selector, valueButton;
    double baseAngle = 0.785398163397;
    double selectorRatio = 0.5;
    uint8_t enableValueButton = 0;
    uint8_t enablePointer = 0;
    uint8_t enableMultiImage = 0;
    MPoint valueButtonOffset;
    // The position shown by a multi-image knob.
    double frameValue = 0;

    void Read(MXMLItem& element, MBaseStyle& style);
};

struct MScrollBarElement {
    MImageSet image, locator, imageDark, locatorDark;
    int32_t arrowSize = 0;

    void Read(MXMLItem& element, MBaseStyle& style);
    // The height of the locator's first normal texture.
    int32_t GetMinimalLocatorLength() const;
};

struct MItemBarElement {
    MImageSet image, item, selectedItem;

    void Read(MXMLItem& element, MBaseStyle& style);
};

// A value button's first normal texture and normal width raised to 60, then scaled.
void MAdjustValueButton(MImageSet& set, MBaseStyle& style);
