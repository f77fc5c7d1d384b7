/*
 * Reads the records of a textured style definition from XML items and paints them. Attributes flow
 * downward: an image set's element supplies shape and texture defaults to each of its states, and
 * a state's texture attributes supply the defaults of its images. Images are loaded from the
 * style's resources and recoloured once, when read. Painting picks a state and an alpha from the
 * draw state, draws the first texture that fits the rectangle and then draws the shape's rectangle
 * over it. Each control element reads its image sets from named child items, some with scaled
 * captions or optional value buttons and pointers.
 */
#include "ui/style/MStyleElements.h"

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/core/MNumeric.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/color/MPixelFunctors.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MStdNames.h"
#include "ui/style/MBaseStyle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The position of each name is the integer stored in gradientType, so reordering these names
// changes what existing definitions mean.
const char* const gradientTypeNames[]
    = {"Vertical",   "Vertical inverted",   "Vertical double",   "Vertical double inverted",
       "Horizontal", "Horizontal inverted", "Horizontal double", "Horizontal double inverted"};
const char* const cornerTypeNames[] = {"Round", "Round exterior", "Triangle", "Triangle exterior"};
// Index order matches the MStyleInversion values 0 to 3.
const char* const inversionNames[] = {"Not inverted", "Inverted", "By the parent", "Automatic"};
const MEnumNameTable gradientTypeTable(gradientTypeNames);
const MEnumNameTable cornerTypeTable(cornerTypeNames);
const MEnumNameTable inversionTable(inversionNames);

// Indexed by MImageSet::StateIndex, so the order must follow that enum; alphaNames below is
// indexed the same way.
const char* const stateNames[] = {"normal", "focused", "hl", "focusedhl", "clicked", "clickedhl", "disabled"};
const char* const alphaNames[] = {"normalalpha",    "Focusedalpha", "HLalpha",      "FocusedHLalpha",
                                  "Clickedalpha", "ClickedHLalpha", "Disabledalpha"};

// A named choice: absent keeps the default, an empty or unknown name is the first one.
int32_t ReadChoice(MXMLItem& e, const char* name, const MEnumNameTable& table, int32_t def)
{
    if (!e.HasAttribute(MString(name)))
        return def;
    // Find gives a negative index for a name not in the table, and max clamps that to 0.
    return std::max(table.Find(e.GetAttribute()), 0);
}

int32_t ReadInt(MXMLItem& e, const char* name, int32_t def) { return e.GetAttribute(MString(name), int(def)); }

// The int is truncated to 8 bits, so a value of 300 is stored as 44.
uint8_t ReadByte(MXMLItem& e, const char* name, uint8_t def) { return uint8_t(ReadInt(e, name, def)); }

// A missing attribute throws "Could not find required attribute ({0}).".
int32_t RequireInt(MXMLItem& e, const char* name)
{
    // The value of this call is discarded; the call is made only for its check that the attribute
    // exists. The value is then read again with a default of 0.
    e.GetAttribute(MString(name));
    return ReadInt(e, name, 0);
}

MPoint ReadPoint(MXMLItem& e, const char* x, const char* y, MPoint def)
{
    // Each coordinate falls back separately, so giving only the x attribute keeps the default y.
    return MPoint(ReadInt(e, x, def.x), ReadInt(e, y, def.y));
}

// Absent or empty keeps the default.
MColor ReadColor(MXMLItem& e, const char* name, MColor def)
{
    const MString text = e.GetAttribute(MString(name), MString());
    return text.IsEmpty() ? def : MColor::FromString(text);
}

MBitmapFill ReadFill(MXMLItem& e, const char* name, MBitmapFill def)
{
    return e.HasAttribute(MString(name)) ? MBitmapFill::Parse(e.GetAttribute()) : def;
}

// A missing child is added rather than reported, so reading it yields every default.
MXMLItem& Child(MXMLItem& parent, const char* name) { return *parent.GetOrAddSubItem(MString(name)); }

// The main colour i at the amount, taken over as the flags say.
void Tint(MColor& color, const MBaseStyle& style, int32_t i, uint8_t amount, const MTextureAttributes& a)
{
    // The main colour's alpha is scaled by amount, so amount sets how strongly the colour is taken
    // over; the two flags choose whether saturation and brightness are carried over as well.
    color.ColorizeEx(style.GetEffectiveMainColor(i).WithScaledAlpha(amount), a.colorizeWithSaturation != 0,
                     a.colorizeWithBrightness != 0);
}

} // namespace

// Every field falls back to the matching field of d, which lets an image set's element-level shape
// serve as the defaults of each of its states.
void MStyleShape::Read(MXMLItem& e, const MStyleShape& d, bool invert)
{
    width = ReadInt(e, "width", d.width);
    height = ReadInt(e, "height", d.height);
    minimalSizeByCorners = ReadByte(e, "minimalsizebycorners", d.minimalSizeByCorners);
    cornerSize = ReadInt(e, "cornersize", d.cornerSize);
    lineWidth = ReadInt(e, "linewidth", d.lineWidth);
    const MString opText = e.GetAttribute(MString("op"), MString());
    // An absent or empty op keeps the default; any other text is parsed as a colour operation.
    op = opText.IsEmpty() ? d.op : MParseColorOp(opText);
    alpha = ReadByte(e, "alpha", d.alpha);
    color = ReadColor(e, "color", d.color);
    rectangleColor = ReadColor(e, "rectanglecolor", d.rectangleColor);
    rectangleBorder = ReadPoint(e, "rectangleborderx", "rectanglebordery", d.rectangleBorder);
    rectangleOffset = ReadPoint(e, "rectangleofsx", "rectangleofsy", d.rectangleOffset);
    gradient = ReadInt(e, "gradient", d.gradient);
    gradientType = ReadChoice(e, "gradienttype", gradientTypeTable, d.gradientType);
    cornerType = ReadChoice(e, "cornertype", cornerTypeTable, d.cornerType);
    inversion = MStyleInversion(ReadChoice(e, "inversion", inversionTable, int32_t(d.inversion)));
    // The inversion runs after the defaults are applied, so an inherited colour is inverted as
    // well as a read one.
    if (invert) {
        color.InvertBrightness();
        rectangleColor.InvertBrightness();
    }
}

void MTextureAttributes::Read(MXMLItem& e, const MTextureAttributes& d)
{
    minW = ReadInt(e, "minw", d.minW);
    minH = ReadInt(e, "minh", d.minH);
    hCorner = ReadInt(e, "hcorner", d.hCorner);
    vCorner = ReadInt(e, "vcorner", d.vCorner);
    hFill = ReadFill(e, "hfill", d.hFill);
    vFill = ReadFill(e, "vfill", d.vFill);
    fill = ReadFill(e, "fill", d.fill);
    // Four main-colour slots, read from attributes with the slot digit appended, such as
    // "changecolortomain2".
    for (int32_t i = 0; i < 4; ++i) {
        const std::string digit = std::to_string(i);
        changeColorToMain[i] = ReadByte(e, ("changecolortomain" + digit).c_str(), d.changeColorToMain[i]);
        changeRectColorToMain[i]
            = ReadByte(e, ("changerectcolortomain" + digit).c_str(), d.changeRectColorToMain[i]);
    }
    colorizeWithSaturation = ReadByte(e, "colorizewithsaturation", d.colorizeWithSaturation);
    colorizeWithBrightness = ReadByte(e, "colorizewithbrightness", d.colorizeWithBrightness);
}

void MStyleTexture::Read(MXMLItem& e, const MTextureAttributes& defaults, MBaseStyle& style)
{
    attributes.Read(e, defaults);
    // The minimum size must hold both corners plus one centre pixel. For example, hCorner 5 raises
    // minW to at least 11.
    attributes.minW = std::max(attributes.minW, 2 * attributes.hCorner + 1);
    attributes.minH = std::max(attributes.minH, 2 * attributes.vCorner + 1);

    const MString id = e.GetAttribute(MString("id"));
    // The id attribute is required. It names the resource whose stream holds the TGA image.
    bitmap.LoadTGA(*style.GetResources().Find(id)->GetStream());
    // The inversion happens before the contrast, brightness and saturation changes, so those
    // changes act on the inverted pixels.
    if (style.GetInvertColors())
        bitmap.InvertBrightness();
    bool changed = false;
    const auto contrast = e.GetAttribute(MString("changecontrast"), 1.0f);
    const auto brightness = e.GetAttribute(MString("changebrightness"), 0.0f);
    // These are applied only when contrast differs from 1 or brightness from 0.
    if (std::fabs(contrast - 1.0f) > 1e-20f || std::fabs(brightness) > 1e-20f) {
        const MBrightnessContrastFunctor functor(contrast, brightness);
        // Palette-mode bitmaps skip the per-pixel pass but are still marked as changed.
        if (!bitmap.IsPaletteMode())
            for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
                for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                    functor.Apply(bitmap, x, y);
        changed = true;
    }
    const auto saturation = e.GetAttribute(MString("changesaturation"), 0.0f);
    const auto multiply = e.GetAttribute(MString("multiplysaturation"), 1.0f);
    if (std::fabs(saturation) > 1e-20f || std::fabs(multiply - 1.0f) > 1e-20f)
        bitmap.AdjustSaturation(MTruncateToInt(saturation), multiply);
    // Each non-zero slot colourizes in turn, so later slots act on the result of earlier ones.
    for (int32_t i = 0; i < 4; ++i)
        if (const uint8_t amount = attributes.changeColorToMain[i]) {
            bitmap.Colorize(style.GetEffectiveMainColor(i).WithScaledAlpha(amount),
                            attributes.colorizeWithSaturation != 0, attributes.colorizeWithBrightness != 0);
            changed = true;
        }
    bitmap.SetChanged(changed ? 1 : 0);
}

// frameValue is left as it is, so a rotary's link to its position survives a clear.
void MStyleState::Clear()
{
    shape = MStyleShape();
    attributes = MTextureAttributes();
    defined = false;
    textures.clear();
}

void MStyleState::Read(MXMLItem& e, const MStyleShape& shapeDefaults, const MTextureAttributes& attributeDefaults,
                       MBaseStyle& style)
{
    shape.Read(e, shapeDefaults, style.GetInvertColors() != 0);
    // The state's attributes, already merged over the element's, become the defaults of each image
    // read below.
    attributes.Read(e, attributeDefaults);
    textures.clear();
    MXMLItemIterator it(&e, MString("image"));
    while (MXMLItem* child = it.Next()) {
        auto texture = std::make_unique<MStyleTexture>();
        texture->Read(*child, attributes, style);
        textures.push_back(std::move(texture));
    }
    // The shape grows to the size of the last image's bitmap; it never shrinks here.
    if (!textures.empty()) {
        shape.width = std::max(shape.width, textures.back()->bitmap.GetWidth());
        shape.height = std::max(shape.height, textures.back()->bitmap.GetHeight());
    }
    defined = true;
    // Tinting happens after reading, so the shape's colours take the main colours as they stand
    // when the style is read.
    for (int32_t i = 0; i < 4; ++i) {
        if (attributes.changeColorToMain[i])
            Tint(shape.color, style, i, attributes.changeColorToMain[i], attributes);
        if (attributes.changeRectColorToMain[i])
            Tint(shape.rectangleColor, style, i, attributes.changeRectColorToMain[i], attributes);
    }
    // With minimalSizeByCorners set, the size is replaced, not grown, by the largest minimum of
    // all images. For example, images with minW 11 and 7 set width to 11, even if a bitmap was
    // wider.
    if (!textures.empty() && shape.minimalSizeByCorners) {
        shape.width = textures.front()->attributes.minW;
        shape.height = textures.front()->attributes.minH;
        for (const auto& t : textures) {
            shape.width = std::max(shape.width, t->attributes.minW);
            shape.height = std::max(shape.height, t->attributes.minH);
        }
    }
}

MPoint MStyleState::GetTextureSize() const
{
    if (textures.empty())
        return MPoint();
    const MBitmap& b = textures.front()->bitmap;
    // A frame strip's frames are square, so both sides of a frame are the bitmap's width.
    return frameValue ? MPoint(b.GetWidth(), b.GetWidth()) : MPoint(b.GetWidth(), b.GetHeight());
}

void MStyleState::Paint(MDrawer& drawer, MRect rect, uint8_t alpha, bool patch) const
{
    // Rectangle coordinates are inclusive: x1 0 and x2 9 give a width of 10.
    const int32_t w = rect.x2 - rect.x1 + 1;
    const int32_t h = rect.y2 - rect.y1 + 1;
    bool textured = false;
    for (const auto& t : textures) {
        const MTextureAttributes& a = t->attributes;
        // Images too large for the rectangle are skipped; only the first that fits is drawn,
        // because of the break below.
        if (a.minW > w || a.minH > h)
            continue;
        MBitmap* bitmap = const_cast<MBitmap*>(&t->bitmap);
        // Combines the shape's alpha with the caller's. For example, 255 and 255 give 256*255/256
        // = 255, and 127 and 255 give 128*255/256 = 127.
        const auto opacity = uint8_t((shape.alpha + 1) * alpha / 256);
        if (!patch) {
            drawer.PaintBitmapInRect(rect, bitmap, 0, opacity, shape.op);
        } else {
            MRect source(0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1);
            if (frameValue) {
                const int32_t side = bitmap->GetWidth();
                // The frame count is the height divided by the width. With a width of 32, a height
                // of 320 and a frameValue of 0.5: 10 frames, k = floor(9*0.5+0.5) = 5, and source
                // rows 160 to 191.
                const int32_t frames = side > 0 ? bitmap->GetHeight() / side : 0;
                const auto k = int32_t(std::floor((frames - 1) * *frameValue + 0.5));
                source = MRect(0, k * side, side - 1, k * side + side - 1);
            }
            drawer.PaintBitmapLayout(rect, bitmap, source, MPoint(a.hCorner, a.vCorner), a.fill, a.hFill,
                                     a.vFill, shape.op, opacity);
        }
        textured = true;
        break;
    }
    // Nothing more is drawn when both the fill colour and the border colour are fully transparent.
    if (shape.color.a == 0 && shape.rectangleColor.a == 0)
        return;
    MStyleRectangle s;
    s.fillColor = shape.color.WithScaledAlpha(alpha);
    s.borderColor = shape.rectangleColor.WithScaledAlpha(alpha);
    // The gradient's strength is clamped to 255 before it shifts the contrast; a gradient of 0 or
    // less gives a flat fill.
    s.gradientColor = shape.gradient > 0 ? s.fillColor.GetContrastShifted(uint8_t(std::min(shape.gradient, 255)))
                                         : s.fillColor;
    const auto opFor = [&](MColor c) {
        // Over a texture, Copy with a translucent colour becomes Alphablend, so the texture shows
        // through instead of being overwritten.
        return textured && shape.op == MColorOp::Copy && c.a < 255 ? MColorOp::Alphablend : shape.op;
    };
    s.fillOp = opFor(s.fillColor);
    s.borderOp = opFor(s.borderColor);
    // The rectangle is inset by rectangleBorder on each side and then shifted by rectangleOffset.
    // For example, 0..99 with a border of 2 and an offset of 1 gives 3..98.
    s.rect = MRect(rect.x1 + shape.rectangleBorder.x + shape.rectangleOffset.x,
                   rect.y1 + shape.rectangleBorder.y + shape.rectangleOffset.y,
                   rect.x2 - shape.rectangleBorder.x + shape.rectangleOffset.x,
                   rect.y2 - shape.rectangleBorder.y + shape.rectangleOffset.y);
    s.cornerSize = shape.cornerSize;
    s.cornerType = shape.cornerType;
    s.lineWidth = shape.lineWidth;
    s.gradientType = shape.gradientType;
    drawer.PaintStyleRectangle(s);
}

void MImageSet::Clear()
{
    for (MStyleState& s : states)
        s.Clear();
    // Alphas go back to fully opaque, so a later read starts from the same state as a new set.
    std::fill(std::begin(alphas), std::end(alphas), uint8_t(255));
    border = contentOffset = defaultLayoutBorder = MPoint();
    invertClicked = 0;
}

void MImageSet::Read(MXMLItem& e, MBaseStyle& style)
{
    // Clearing first leaves the optional states undefined unless this definition gives them, so
    // nothing lingers from an earlier read.
    Clear();
    MStyleShape shape;
    // Shape and attribute values on the set's own element become the defaults of every state.
    shape.Read(e, MStyleShape(), style.GetInvertColors() != 0);
    MTextureAttributes attributes;
    attributes.Read(e, MTextureAttributes());
    // The normal state is always read, from an added empty child if needed, so it is always
    // defined; ChooseState relies on it as the last fallback.
    states[Normal].Read(Child(e, stateNames[Normal]), shape, attributes, style);
    for (int32_t i = Focused; i < StateCount; ++i)
        if (MXMLItem* child = e.FindSubItem(MString(stateNames[i])))
            states[i].Read(*child, shape, attributes, style);
    for (int32_t i = 0; i < StateCount; ++i)
        alphas[i] = ReadByte(e, alphaNames[i], 255);
    border = ReadPoint(e, "borderx", "bordery", MPoint());
    contentOffset = ReadPoint(e, "contentoffsetx", "contentoffsety", MPoint());
    defaultLayoutBorder = ReadPoint(e, "deflayoutborderx", "deflayoutbordery", MPoint());
    invertClicked = ReadByte(e, "invertclicked", 0);
}

// The order of priority is disabled, clicked, focused, highlighted, then normal, and any undefined
// state falls through to the next. For example, Clicked+Highlighted with only HL defined skips
// both clicked states and ends at HL.
const MStyleState& MImageSet::ChooseState(MDrawState d) const
{
    const auto has = [&](int32_t i) { return states[i].defined; };
    const bool hl = d.HasAll(MDrawState::Highlighted);
    if (!d.HasAll(MDrawState::Enabled))
        return states[has(Disabled) ? Disabled : Normal];
    if (d.HasAll(MDrawState::Clicked)) {
        if (hl && has(ClickedHL))
            return states[ClickedHL];
        if (has(Clicked))
            return states[Clicked];
    }
    if (d.HasAll(MDrawState::Focused)) {
        if (hl && has(FocusedHL))
            return states[FocusedHL];
        if (has(Focused))
            return states[Focused];
    }
    return states[hl && has(HL) ? HL : Normal];
}

// Unlike ChooseState, this does not check whether a state is defined. A clicked control without a
// Clicked state therefore paints the Normal state with alphas[Clicked].
uint8_t MImageSet::ChooseAlpha(MDrawState d) const
{
    const bool hl = d.HasAll(MDrawState::Highlighted);
    if (!d.HasAll(MDrawState::Enabled))
        return alphas[Disabled];
    if (d.HasAll(MDrawState::Clicked))
        return alphas[hl ? ClickedHL : Clicked];
    if (d.HasAll(MDrawState::Focused))
        return alphas[hl ? FocusedHL : Focused];
    return alphas[hl ? HL : Normal];
}

void MImageSet::Paint(MDrawer& drawer, MRect rect, MDrawState state, bool patch) const
{
    ChooseState(state).Paint(drawer, rect, ChooseAlpha(state), patch);
}

MPoint MImageSet::GetSize() const
{
    // Only the normal state decides the size, and a frame strip makes it square from the width.
    const MStyleShape& s = states[Normal].shape;
    return MPoint(s.width, states[Normal].frameValue ? s.width : s.height);
}

void MCaptionElement::Read(MXMLItem& e, MBaseStyle& style)
{
    MImageSet::Read(e, style);
    // The caption height is required and scaled vertically. The image height defaults to the
    // unscaled caption height and is then scaled too. The borders read below stay unscaled.
    const int32_t height = RequireInt(e, "captionheight");
    captionHeight = style.ScaleY(height);
    captionImageHeight = style.ScaleY(ReadInt(e, "captionimageheight", height));
    topBorder = ReadInt(e, "topborder", 0);
    contentTopBorder = ReadInt(e, "contenttopborder", 0);
    contentBottomBorder = ReadInt(e, "contentbottomborder", 0);
    contentLeftBorder = ReadInt(e, "contentleftborder", 0);
    contentRightBorder = ReadInt(e, "contentrightborder", 0);
    captionTextOffset = ReadInt(e, "captiontextoffset", 0);
    // An absent or unknown font name falls back to the font at index 0.
    captionFont = MStdFont(std::max(MStdFontTable.Find(e.GetAttribute(MString("captionfont"), MString())), 0));
    captionTextColorBW = ReadByte(e, "captiontextcolorbw", 1);
    backgroundUnderCaption = ReadByte(e, "backgroundundercaption", 0);
    paintHighCaption = ReadByte(e, "painthighcaption", 1);
    centerText = ReadByte(e, "centertext", 1);
}

void MCaptionedElement::Read(MXMLItem& e, MBaseStyle& style)
{
    image.Read(Child(e, "image"), style);
    captions[0].Read(Child(e, "smallcaption"), style);
    captions[1].Read(Child(e, "normalcaption"), style);
    captions[2].Read(Child(e, "largecaption"), style);
}

const MCaptionElement* MCaptionedElement::GetCaption(int32_t captionType) const
{
    // Type 2 maps to captions[1], the normal caption; 0 or any value outside 1 to 3 gives null.
    return captionType >= 1 && captionType <= 3 ? &captions[captionType - 1] : nullptr;
}

void MButtonElement::Read(MXMLItem& e, MBaseStyle& style)
{
    image.Read(Child(e, "image"), style);
    contentMove = ReadPoint(e, "contentmovex", "contentmovey", MPoint());
}

void MCheckElement::Read(MXMLItem& e, MBaseStyle& style)
{
    image.Read(Child(e, "image"), style);
    on.Read(Child(e, "on"), style);
    off.Read(Child(e, "off"), style);
    grayed.Read(Child(e, "grayed"), style);
    contentSpace = ReadInt(e, "contentspace", 2);
}

// For example, a minW of 40 is raised to 60 and then passed through ScaleX, so a 2x style stores
// 120.
void MAdjustValueButton(MImageSet& set, MBaseStyle& style)
{
    MStyleState& normal = set.states[MImageSet::Normal];
    if (!normal.textures.empty()) {
        int32_t& minW = normal.textures.front()->attributes.minW;
        minW = style.ScaleX(std::max(minW, 60));
    }
    normal.shape.width = style.ScaleX(std::max(normal.shape.width, 60));
}

void MSliderElement::Read(MXMLItem& e, MBaseStyle& style)
{
    image.Read(Child(e, "image"), style);
    selector.Read(Child(e, "selector"), style);
    selectorOverlay = ReadInt(e, "selectoroverlay", 0);
    borderSize = ReadInt(e, "bordersize", 0);
    valueBorderSize = ReadInt(e, "valuebordersize", 0);
    enableValueButton = ReadByte(e, "enablevaluebutton", 0);
    // The value button and pointer are cleared before their optional read, so a disabled part
    // keeps nothing from an earlier read.
    valueButton.Clear();
    if (enableValueButton) {
        valueButton.Read(Child(e, "valuebutton"), style);
        MAdjustValueButton(valueButton, style);
    }
    enablePointer = ReadByte(e, "enablepointer", 0);
    resizePointer = MPoint();
    pointer.Clear();
    if (enablePointer) {
        resizePointer = ReadPoint(e, "resizepointerx", "resizepointery", MPoint());
        pointer.Read(Child(e, "pointer"), style);
    }
}

MPoint MSliderElement::GetSize() const
{
    MPoint size = image.GetSize();
    if (enableValueButton) {
        const MPoint button = valueButton.GetSize();
        // The value button sits beside the image. For example, an image of (100, 20) and a button
        // of (60, 24) give (160, 24).
        size = MPoint(size.x + button.x, std::max(size.y, button.y));
    }
    return size;
}

void MRotaryElement::Read(MXMLItem& e, MBaseStyle& style)
{
    // Image and selector are optional here: a missing child leaves the set cleared instead of
    // reading defaults.
    image.Clear();
    if (MXMLItem* child = e.FindSubItem(MString("image")))
        image.Read(*child, style);
    selector.Clear();
    if (MXMLItem* child = e.FindSubItem(MString("selector")))
        selector.Read(*child, style);
    // The gap beside the bottom from none to the whole turn; the selector from the centre to the rim.
    baseAngle = MBoundStyleNumber(e.GetAttribute(MString("baseangle"), 0.785398163397), 0.0, std::numbers::pi,
                                  0.785398163397);
    selectorRatio = MBoundStyleNumber(e.GetAttribute(MString("selectorratio"), 0.5), 0.0, 1.0, 0.5);
    enableValueButton = ReadByte(e, "enablevaluebutton", 0);
    enablePointer = ReadByte(e, "enablepointer", 0);
    enableMultiImage = ReadByte(e, "enablemultiimage", 0);
    valueButtonOffset = ReadPoint(e, "valuebuttonoffsetx", "valuebuttonoffsety", MPoint());
    valueButton.Clear();
    if (enableValueButton) {
        valueButton.Read(Child(e, "valuebutton"), style);
        MAdjustValueButton(valueButton, style);
    }
    // Each image state then points at this element's frameValue when multi-image is on, so setting
    // frameValue before painting picks the frame; the element must stay at its address while its
    // states are painted.
    frameValue = 0;
    for (MStyleState& s : image.states)
        s.frameValue = enableMultiImage ? &frameValue : nullptr;
}

void MScrollBarElement::Read(MXMLItem& e, MBaseStyle& style)
{
    image.Read(Child(e, "image"), style);
    locator.Read(Child(e, "locator"), style);
    // Without their own dark looks the dark sets read the light ones again.
    MXMLItem* dark = e.FindSubItem(MString("imagedark"));
    // The dark sets are read from the same items as the light ones, so they are full copies rather
    // than shared sets.
    imageDark.Read(dark ? *dark : Child(e, "image"), style);
    MXMLItem* locatorDarkItem = e.FindSubItem(MString("locatordark"));
    locatorDark.Read(locatorDarkItem ? *locatorDarkItem : Child(e, "locator"), style);
    // A missing arrowsize throws, after the image sets are already read.
    arrowSize = RequireInt(e, "arrowsize");
}

int32_t MScrollBarElement::GetMinimalLocatorLength() const
{
    const auto& textures = locator.states[MImageSet::Normal].textures;
    // Gives 0 when the locator has no normal texture.
    return textures.empty() ? 0 : textures.front()->bitmap.GetHeight();
}

void MItemBarElement::Read(MXMLItem& e, MBaseStyle& style)
{
    // Each bar part reads a child item that is added when missing, so absent parts take every
    // default.
    image.Read(Child(e, "image"), style);
    item.Read(Child(e, "item"), style);
    selectedItem.Read(Child(e, "selecteditem"), style);
}
