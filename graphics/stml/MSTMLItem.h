#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/text/MString.h"
#include "foundation/xml/MAttribute.h"
#include "graphics/color/MColor.h"

#include <cstdint>
#include <memory>

class MDrawer;
class MFont;
class MSTML;

using MSTMLAttributes = MList<MAttribute, MListOwnsItems>;

// What every item measures and paints with: the drawer answers fonts,
// colours, metrics and scales; the defaults stand in for font id and colour -1.
struct MSTMLRenderContext {
    MSTMLRenderContext(MSTML* document, MDrawer* drawer, int32_t fontId, MColor color);

    MSTML* document;
    MDrawer* drawer;
    int32_t defaultFont;
    MColor defaultColor;
};

// Colour id -1 is the context's default colour, any other the drawer's.
MColor MSTMLGetColor(const MSTMLRenderContext& context, int32_t colorId);

// A gradient over r from c to c shifted toward the opposite brightness and
// back, top to bottom, blended: the fill of backgrounds and indicator bars.
void MSTMLFillGradient(const MSTMLRenderContext& context, const MRect& r, MColor c);

// Keeps 64-bit intermediate sizes inside the int range.
int32_t MSTMLClampSize(int64_t value);

// A node of the document tree.
class MSTMLItem : public MObject {
public:
    MSTMLItem() = default;
    MSTMLItem(const MSTMLItem&) = default;
    MSTMLItem& operator=(const MSTMLItem&) = delete;

    virtual MSTMLItem* Clone() const { return nullptr; }
    // Stores and returns the height at a width within an available height.
    virtual int32_t Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight);
    virtual int32_t MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed);
    virtual int32_t GetMinWidth(const MSTMLRenderContext& context);
    virtual int32_t GetMinHeight(const MSTMLRenderContext& context);
    virtual void Paint(const MSTMLRenderContext& context, MRect r, bool invert);
    virtual bool IsMultiLine() const { return false; }
    // The item's text without mark-up: a line for each paragraph with text.
    virtual void AppendPlainText(MString&) const {}

    // "invert", "fillalpha" (hexadecimal) and "fill" (RRGGBB or RRGGBBAA).
    void ParseBackground(const MSTMLAttributes& attributes);
    // Paints the border and the fill the attributes ask for; returns the
    // invert flag for the content.
    bool PaintBackground(const MSTMLRenderContext& context, MRect r, bool invert, int32_t border,
                         uint8_t borderAlpha) const;

    int32_t height = 0;
    bool invert = false;
    uint8_t fillAlpha = 0;
    MColor fill = MColor(0, 0, 0, 0);
};

// Children stacked top to bottom.
class MSTMLContainer : public MSTMLItem {
public:
    MSTMLContainer() = default;
    MSTMLContainer(const MSTMLContainer& other);
    // Takes nested rows apart without recursion, so no depth exhausts the stack.
    ~MSTMLContainer() override;

    MSTMLItem* Clone() const override { return new MSTMLContainer(*this); }
    int32_t Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight) override;
    int32_t MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed) override;
    int32_t GetMinWidth(const MSTMLRenderContext& context) override;
    int32_t GetMinHeight(const MSTMLRenderContext& context) override;
    void Paint(const MSTMLRenderContext& context, MRect r, bool invert) override;
    bool IsMultiLine() const override;
    void AppendPlainText(MString& text) const override;

    void PaintChildren(const MSTMLRenderContext& context, const MRect& r, bool invert);

    MList<MSTMLItem, MListOwnsItems> children;
};

class MSTMLObject;

// A piece of a paragraph in one style: text, or one inline object (whose text is one blank).
struct MSTMLRun {
    MSTMLRun() = default;
    MSTMLRun(const MSTMLRun& other);
    MSTMLRun& operator=(const MSTMLRun&) = delete;
    ~MSTMLRun();

    MSTMLObject* object = nullptr; // owned
    MString text;
    int32_t fontId = -1;
    int32_t colorId = -1;
    uint8_t alpha = 255;
    bool invert = false;
};

// Styled runs broken into lines by the text layout.
class MSTMLParagraph : public MSTMLItem {
public:
    MSTMLParagraph() = default;
    MSTMLParagraph(const MSTMLParagraph& other);

    MSTMLItem* Clone() const override { return new MSTMLParagraph(*this); }
    int32_t Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight) override;
    int32_t MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed) override;
    int32_t GetMinWidth(const MSTMLRenderContext& context) override;
    int32_t GetMinHeight(const MSTMLRenderContext& context) override;
    void Paint(const MSTMLRenderContext& context, MRect r, bool invert) override;
    bool IsMultiLine() const override;
    void AppendPlainText(MString& text) const override;

    // "singleline" and the background attributes.
    void ParseAttributes(const MSTMLAttributes& attributes);

    MList<MSTMLRun, MListOwnsItems> runs;
    uint8_t flags = 0; // text layout flags

private:
    int32_t EmptyHeight(const MSTMLRenderContext& context) const;
};

// The text layout's cursor over a paragraph: a run's characters, or its
// object as one unit; runs without text are skipped.
class MSTMLParagraphCursor {
public:
    MSTMLParagraphCursor() = default;
    // readRun, when given, receives the index of the run of every unit read.
    MSTMLParagraphCursor(const MSTMLRenderContext* context, const MSTMLParagraph* paragraph,
                         int32_t* readRun = nullptr);

    bool AtEnd() const { return run_ >= runCount_; }
    bool IsNextChar() const;
    MChar ReadChar(MFont*& font);
    MPoint ReadObject();
    void SetPosition(int32_t position);

    MColor GetColor() const { return color_; }
    bool GetInvert() const { return invert_; }

private:
    void Settle();
    void LoadStyle();

    const MSTMLRenderContext* context_ = nullptr;
    const MSTMLParagraph* paragraph_ = nullptr;
    int32_t* readRun_ = nullptr;
    int32_t runCount_ = 0;
    int32_t runUnits_ = 0; // units of the current run
    int32_t index_ = 0;
    int32_t run_ = 0;
    int32_t loadedRun_ = -1;
    MFont* font_ = nullptr;
    MColor color_ = MColor(0, 0, 0, 0);
    bool invert_ = false;
};

// A width or height attribute: pixels, percent or a standard size.
struct MSTMLSize {
    enum Kind : int32_t { Pixels = 0, Percent = 1, Standard = 2 };

    void Parse(const MString& text);
    bool IsSpecified() const { return value != 0 || kind == Standard; }
    bool IsAbsolute() const { return kind != Percent; }
    int32_t Evaluate(const MSTMLRenderContext& context, bool horizontal) const;
    // Within available, at least minimum.
    int32_t Resolve(const MSTMLRenderContext& context, int32_t available, int32_t minimum,
                    bool horizontal) const;
    // A table cell's width: no minimum.
    int32_t ResolveCellWidth(const MSTMLRenderContext& context, int32_t available) const;

    int32_t kind = Pixels;
    int32_t value = 0;
    int32_t standardSize = 0;
};

// Placement of an object in the space it is given.
enum MSTMLObjectPlacement : int32_t { MSTMLPlaceStart = 0, MSTMLPlaceCenter = 1, MSTMLPlaceEnd = 2 };
// "Left"/"Top" 0, "Center" 1, "Right"/"Bottom" 2; empty or unknown names 0.
int32_t MSTMLParseHorizontalPlacement(const MString& name);
int32_t MSTMLParseVerticalPlacement(const MString& name);

// An item with a natural size placed inside the rectangle it gets.
class MSTMLObject : public MSTMLItem {
public:
    int32_t Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight) override;
    int32_t MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed) override;
    int32_t GetMinWidth(const MSTMLRenderContext& context) override;
    int32_t GetMinHeight(const MSTMLRenderContext& context) override;
    void Paint(const MSTMLRenderContext& context, MRect r, bool invert) override;

    virtual MPoint GetNaturalSize(const MSTMLRenderContext& context) const;
    virtual void PaintContent(const MSTMLRenderContext& context, const MRect& box, bool invert) = 0;

    // "width", "height", "align", "valign".
    void ParseAttributes(const MSTMLAttributes& attributes);

    MSTMLSize width;
    MSTMLSize heightValue;
    int32_t align = MSTMLPlaceStart;
    int32_t valign = MSTMLPlaceCenter;
};

// A document image, a standard icon or a standard bitmap.
class MSTMLImage : public MSTMLObject {
public:
    enum Source : int32_t { DocumentImage = 0, StdIcon = 1, StdBitmap = 2 };

    MSTMLItem* Clone() const override { return new MSTMLImage(*this); }
    MPoint GetNaturalSize(const MSTMLRenderContext& context) const override;
    void PaintContent(const MSTMLRenderContext& context, const MRect& box, bool invert) override;
    // The object attributes, then "id", "number", "icon", "bitmap".
    void ParseAttributes(const MSTMLAttributes& attributes);

    int32_t source = DocumentImage;
    int32_t number = 0;
};

// A horizontal rule.
class MSTMLLine : public MSTMLObject {
public:
    MSTMLLine();

    MSTMLItem* Clone() const override { return new MSTMLLine(*this); }
    MPoint GetNaturalSize(const MSTMLRenderContext& context) const override;
    void PaintContent(const MSTMLRenderContext& context, const MRect& box, bool invert) override;
    // The object attributes, then "size", "color", "alpha", "hspace", "vspace".
    void ParseAttributes(const MSTMLAttributes& attributes);

    int32_t thickness = 1;
    int32_t colorId = 1;
    uint8_t alpha = 200;
    int32_t hspace = 6;
    int32_t vspace = 6;
};

// A filled and framed box sized by its width and height values.
class MSTMLRectangle : public MSTMLObject {
public:
    MSTMLItem* Clone() const override { return new MSTMLRectangle(*this); }
    void PaintContent(const MSTMLRenderContext& context, const MRect& box, bool invert) override;
    // The object attributes, then "color" and "bordercolor" (hexadecimal).
    void ParseAttributes(const MSTMLAttributes& attributes);

    MColor color = MColor(255, 0, 0, 255);
    MColor borderColor = MColor(0, 0, 0, 0);
};

// A bar from a middle value toward the current value, in a frame with a marker.
class MSTMLIndicator : public MSTMLObject {
public:
    MSTMLItem* Clone() const override { return new MSTMLIndicator(*this); }
    void PaintContent(const MSTMLRenderContext& context, const MRect& box, bool invert) override;
    // The object attributes, then "color", "bordercolor", "value", "min", "max", "middle".
    void ParseAttributes(const MSTMLAttributes& attributes);

    MColor color = MColor(255, 0, 0, 255);
    MColor borderColor = MColor(0, 0, 0, 255);
    double value = 0;
    double min = 0;
    double max = 1;
    double middle = 0;
};
