/*
 * Builds, measures and paints the item tree of a rich text. Containers stack their children top to
 * bottom; paragraphs feed runs of styled text and inline objects to a text layout through a
 * paragraph cursor; objects such as images, lines, rectangles and indicators size themselves and
 * paint inside a placed box. Every call gets a render context that carries the document, the
 * drawer, the default font and the default colour. Layout stores each item's height, and container
 * painting stacks children by those stored heights, so Layout has to run before Paint. Sums are
 * kept in 64 bits and narrowed with MSTMLClampSize.
 */
#include "graphics/stml/MSTMLItem.h"

#include "foundation/text/MNumberText.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MStdNames.h"
#include "graphics/font/MTextLayoutImpl.h"
#include "graphics/stml/MSTML.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The explicit instantiation compiles the layout template for the paragraph cursor here, using the
// implementation header included above.
template class MTextLayoutOf<MSTMLParagraphCursor>;
using MSTMLTextLayout = MTextLayoutOf<MSTMLParagraphCursor>;

namespace {

// The largest int32 value, used as a width or height with no limit; layouts pass Unbounded - 1 as
// the last coordinate, so the span is Unbounded.
constexpr int32_t Unbounded = 2147483647;

MFont* DrawerFont(const MSTMLRenderContext& context, int32_t fontId)
{
    return context.drawer->GetFont(MStdFont(fontId));
}

// A missing font counts as zero height.
int32_t LineHeightOf(MFont* font) { return font ? font->GetLineHeight() : 0; }

// Only the low byte of the hexadecimal value is kept, so "1FF" gives 0xFF.
uint8_t HexByte(const MString& text) { return uint8_t(text.ToInt64Hex()); }

} // namespace

MSTMLRenderContext::MSTMLRenderContext(MSTML* document_, MDrawer* drawer_, int32_t fontId, MColor color)
    : document(document_),
      drawer(drawer_),
      defaultFont(fontId == -1 ? 0 : fontId),
      defaultColor(color)
{
    if (defaultColor.a == 0)
        defaultColor = drawer->GetColor(MStdColor::Text);
}

MColor MSTMLGetColor(const MSTMLRenderContext& context, int32_t colorId)
{
    // Id -1 picks the context's default colour. Any other id is a drawer standard colour, so 0 is
    // standard colour 0, not the default.
    return colorId == -1 ? context.defaultColor : context.drawer->GetColor(MStdColor(colorId));
}

void MSTMLFillGradient(const MSTMLRenderContext& context, const MRect& r, MColor c)
{
    if (r.IsEmpty())
        return;
    // Upper half toward the shifted colour, lower half back.
    context.drawer->FillRectangleMirrorGradient(r, c, c.GetContrastShifted(16), 2, MColorOp::Alphablend);
}

int32_t MSTMLClampSize(int64_t value)
{
    // Narrows to int32 by clamping rather than wrapping, so 3000000000 becomes 2147483647.
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), Unbounded));
}

// --- Item -----------------------------------------------------------------

int32_t MSTMLItem::Layout(const MSTMLRenderContext&, int32_t, int32_t) { return height = 0; }
// A plain item adds no height, width or paint to its parent.
int32_t MSTMLItem::MeasureHeight(const MSTMLRenderContext&, int32_t, int32_t&) { return 0; }
int32_t MSTMLItem::GetMinWidth(const MSTMLRenderContext&) { return 0; }
int32_t MSTMLItem::GetMinHeight(const MSTMLRenderContext&) { return 0; }
void MSTMLItem::Paint(const MSTMLRenderContext&, MRect, bool) {}

void MSTMLItem::ParseBackground(const MSTMLAttributes& attributes)
{
    // Attributes are read in order, so a repeated name keeps its last value; unknown names are
    // ignored.
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        if (a.GetName() == "invert")
            invert = a.GetValue().ToInt() != 0;
        else if (a.GetName() == "fillalpha")
            fillAlpha = HexByte(a.GetValue());
        else if (a.GetName() == "fill")
            fill = MColor::FromString(a.GetValue());
    }
}

// Returns whether the content inside should paint inverted. The invert attribute fills with the
// text colour and flips that state. Otherwise the border rings are drawn first, then fillalpha or
// fill decides: fillalpha keeps the state, fill clears it, and with neither the state passes
// through.
bool MSTMLItem::PaintBackground(const MSTMLRenderContext& context, MRect r, bool invertIn, int32_t border,
                                uint8_t borderAlpha) const
{
    // The text colour is inverted first, so every fill below contrasts with content that is
    // already inverted.
    MColor text = MSTMLGetColor(context, 0);
    if (invertIn)
        text.InvertRGB();
    // Invert wins over border, fillalpha and fill, which are then not drawn.
    if (invert) {
        MSTMLFillGradient(context, r, text);
        return !invertIn;
    }
    if (border > 0) {
        const MColor c = text.WithScaledAlpha(borderAlpha);
        // Each ring shrinks the rectangle by one pixel on every side, so border 2 on columns 0..9
        // leaves 2..7 for the fill.
        for (int32_t k = 0; k < border; ++k) {
            context.drawer->Rectangle(r, c, MColorOp::Alphablend);
            r = MRect(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1);
        }
    }
    if (fillAlpha != 0) {
        MSTMLFillGradient(context, r, text.WithScaledAlpha(fillAlpha));
        return invertIn;
    }
    if (fill.a != 0) {
        MSTMLFillGradient(context, r, invertIn ? fill.GetOppositeBrightness() : fill);
        return false;
    }
    return invertIn;
}

// --- Container ------------------------------------------------------------

MSTMLContainer::MSTMLContainer(const MSTMLContainer& other) : MSTMLItem(other)
{
    // A child whose Clone returns null is left out of the copy.
    for (int32_t k = 0; k < other.children.GetCount(); ++k)
        if (MSTMLItem* copy = other.children.GetItem(k)->Clone())
            children.Add(copy);
}

MSTMLContainer::~MSTMLContainer()
{
    // Every descendant's items move up into one list, so each item is deleted
    // with nothing left below it.
    MList<MSTMLItem, MListOwnsItems> pending;
    pending.MoveAll(children);
    // GetCount is read on every pass, so the items that MoveAll appends are visited as well. Cells
    // stay with their row but give up their children. The pending list deletes everything when it
    // goes out of scope.
    for (int32_t k = 0; k < pending.GetCount(); ++k) {
        MSTMLItem* item = pending.GetItem(k);
        if (auto* container = dynamic_cast<MSTMLContainer*>(item)) {
            pending.MoveAll(container->children);
        } else if (auto* row = dynamic_cast<MSTMLTableRow*>(item)) {
            for (int32_t c = 0; c < row->cells.GetCount(); ++c)
                pending.MoveAll(row->cells.GetItem(c)->children);
        }
    }
}

// Each child gets only the height still free. With 100 available and children of 60 and 70, the
// second is offered 40; if it still reports 70, y reaches 130 and the stored height is capped at
// 100.
int32_t MSTMLContainer::Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight)
{
    int64_t y = 0;
    for (int32_t k = 0; k < children.GetCount(); ++k)
        y += children.GetItem(k)->Layout(context, width, MSTMLClampSize(int64_t(availableHeight) - y));
    return height = MSTMLClampSize(std::min<int64_t>(y, availableHeight));
}

// Heights add up, while widthUsed is the widest width any child reports.
int32_t MSTMLContainer::MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed)
{
    int64_t sum = 0;
    widthUsed = 0;
    for (int32_t k = 0; k < children.GetCount(); ++k) {
        int32_t used = 0;
        sum += children.GetItem(k)->MeasureHeight(context, width, used);
        widthUsed = std::max(widthUsed, used);
    }
    return MSTMLClampSize(sum);
}

int32_t MSTMLContainer::GetMinWidth(const MSTMLRenderContext& context)
{
    int32_t widest = 0;
    for (int32_t k = 0; k < children.GetCount(); ++k)
        widest = std::max(widest, children.GetItem(k)->GetMinWidth(context));
    return widest;
}

int32_t MSTMLContainer::GetMinHeight(const MSTMLRenderContext& context)
{
    int64_t sum = 0;
    for (int32_t k = 0; k < children.GetCount(); ++k)
        sum += children.GetItem(k)->GetMinHeight(context);
    return MSTMLClampSize(sum);
}

void MSTMLContainer::Paint(const MSTMLRenderContext& context, MRect r, bool invertIn)
{
    // The background covers the whole rectangle; the children then paint with the inversion it
    // returns.
    PaintChildren(context, r, PaintBackground(context, r, invertIn, 0, 255));
}

bool MSTMLContainer::IsMultiLine() const
{
    for (int32_t k = 0; k < children.GetCount(); ++k)
        if (children.GetItem(k)->IsMultiLine())
            return true;
    return false;
}

void MSTMLContainer::AppendPlainText(MString& text) const
{
    for (int32_t k = 0; k < children.GetCount(); ++k)
        children.GetItem(k)->AppendPlainText(text);
}

void MSTMLContainer::PaintChildren(const MSTMLRenderContext& context, const MRect& r, bool invertIn)
{
    // Children are stacked by the heights stored by the last Layout. A child of height 0 gets a
    // rectangle whose y2 is one less than its y1.
    int64_t y = r.y1;
    for (int32_t k = 0; k < children.GetCount(); ++k) {
        MSTMLItem* child = children.GetItem(k);
        child->Paint(context, MRect(r.x1, MSTMLClampSize(y), r.x2, MSTMLClampSize(y + child->height - 1)),
                     invertIn);
        y += child->height;
    }
}

// --- Paragraph ------------------------------------------------------------

MSTMLRun::MSTMLRun(const MSTMLRun& other)
    : object(other.object ? static_cast<MSTMLObject*>(other.object->Clone()) : nullptr),
      text(other.text),
      fontId(other.fontId),
      colorId(other.colorId),
      alpha(other.alpha),
      invert(other.invert)
{
}

// Each run owns its object, which the copy constructor clones, so no two runs share one.
MSTMLRun::~MSTMLRun() { delete object; }

MSTMLParagraph::MSTMLParagraph(const MSTMLParagraph& other) : MSTMLItem(other), flags(other.flags)
{
    for (int32_t k = 0; k < other.runs.GetCount(); ++k)
        runs.Add(new MSTMLRun(*other.runs.GetItem(k)));
}

void MSTMLParagraph::ParseAttributes(const MSTMLAttributes& attributes)
{
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        // A non-zero value sets the single-line flag and zero clears it; the same list is then
        // read again for background attributes.
        if (a.GetName() == "singleline") {
            if (a.GetValue().ToInt() != 0)
                flags |= MTextLayoutSingleLine;
            else
                flags &= uint8_t(~MTextLayoutSingleLine);
        }
    }
    ParseBackground(attributes);
}

int32_t MSTMLParagraph::EmptyHeight(const MSTMLRenderContext& context) const
{
    // A paragraph that lays out no lines still takes the line height of its first run's font, or 0
    // when it has no runs.
    return runs.IsEmpty() ? 0 : LineHeightOf(DrawerFont(context, runs.GetItem(0)->fontId));
}

int32_t MSTMLParagraph::Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight)
{
    MSTMLTextLayout layout;
    layout.Begin(0, 0, width - 1, availableHeight - 1, MSTMLParagraphCursor(&context, this), flags);
    height = layout.GetTotalHeight();
    if (height == 0)
        height = EmptyHeight(context);
    return height;
}

int32_t MSTMLParagraph::MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed)
{
    MSTMLTextLayout layout;
    // The bottom edge has no limit, so the total height is the paragraph's full height at this
    // width.
    layout.Begin(0, 0, width - 1, Unbounded - 1, MSTMLParagraphCursor(&context, this), flags);
    widthUsed = layout.GetWidestLine();
    const int32_t h = layout.GetTotalHeight();
    return h != 0 ? h : EmptyHeight(context);
}

int32_t MSTMLParagraph::GetMinWidth(const MSTMLRenderContext& context)
{
    MSTMLParagraphCursor cursor(&context, this);
    // A single-line paragraph cannot wrap, so its minimum is its whole line; a wrapping one can
    // break between words, so its widest word is the minimum.
    if (!IsMultiLine()) {
        MSTMLTextLayout layout;
        layout.Begin(0, 0, Unbounded - 1, Unbounded - 1, cursor, flags);
        return layout.GetWidestLine();
    }
    return MSTMLTextLayout::GetWidestWord(cursor);
}

int32_t MSTMLParagraph::GetMinHeight(const MSTMLRenderContext& context)
{
    int32_t tallest = 0;
    // The tallest line height among the runs' fonts; if none gives a height, the empty height is
    // used.
    for (int32_t k = 0; k < runs.GetCount(); ++k)
        tallest = std::max(tallest, LineHeightOf(DrawerFont(context, runs.GetItem(k)->fontId)));
    return tallest != 0 ? tallest : EmptyHeight(context);
}

bool MSTMLParagraph::IsMultiLine() const { return (flags & MTextLayoutSingleLine) == 0; }

void MSTMLParagraph::AppendPlainText(MString& text) const
{
    MString line;
    // Object runs add no text. A paragraph without text adds nothing, and a newline goes before
    // every line except the first.
    for (int32_t k = 0; k < runs.GetCount(); ++k)
        if (!runs.GetItem(k)->object)
            line.Append(runs.GetItem(k)->text);
    if (line.IsEmpty())
        return;
    if (!text.IsEmpty())
        text.AppendNewLine();
    text.Append(line);
}

void MSTMLParagraph::Paint(const MSTMLRenderContext& context, MRect r, bool invertIn)
{
    int32_t readRun = -1;
    MSTMLTextLayout layout;
    // The cursor writes into readRun the index of the run it last read, so each glyph can find its
    // run's colour and inversion.
    layout.Begin(r.x1, r.y1, r.x2, r.y2, MSTMLParagraphCursor(&context, this, &readRun), flags);
    MColor text = MSTMLGetColor(context, 0);
    if (invertIn)
        text.InvertRGB();
    const bool contentInvert = PaintBackground(context, r, invertIn, 0, 255);
    // The colour of the run being painted, loaded when the glyphs reach another run.
    int32_t colorRun = -1;
    MColor runColor;
    MTextLayoutGlyph glyph;
    while (layout.NextGlyph(glyph)) {
        const MSTMLRun* run = runs.GetItem(readRun);
        if (readRun != colorRun) {
            runColor = MSTMLGetColor(context, run->colorId).WithScaledAlpha(run->alpha);
            colorRun = readRun;
        }
        MColor color = runColor;
        // An inverted run fills its cell with the text colour and draws the glyph in the opposite
        // brightness. Inside content that is already inverted the two flips cancel, and a
        // non-inverted run there is flipped once instead.
        if (run->invert) {
            context.drawer->FillRectangle(glyph.cell, text, MColorOp::Alphablend);
            if (glyph.mask) {
                if (!contentInvert)
                    color.SetOppositeBrightness();
                context.drawer->AlphaMask(MRect(glyph.x, glyph.y, glyph.x + glyph.mask->GetWidth() - 1,
                                                glyph.y + glyph.mask->GetHeight() - 1),
                                          glyph.mask, MPoint(0, 0), color, MColorOp::Alphablend);
            }
        } else if (glyph.mask) {
            if (contentInvert)
                color.SetOppositeBrightness();
            context.drawer->AlphaMask(MRect(glyph.x, glyph.y, glyph.x + glyph.mask->GetWidth() - 1,
                                            glyph.y + glyph.mask->GetHeight() - 1),
                                      glyph.mask, MPoint(0, 0), color, MColorOp::Alphablend);
        }
        // An object glyph reserves a cell, and the run's object paints itself into that cell.
        if (glyph.isObject && run->object)
            run->object->Paint(context, glyph.cell, contentInvert);
    }
}

// --- Paragraph cursor -----------------------------------------------------

MSTMLParagraphCursor::MSTMLParagraphCursor(const MSTMLRenderContext* context, const MSTMLParagraph* paragraph,
                                           int32_t* readRun)
    : context_(context),
      paragraph_(paragraph),
      readRun_(readRun),
      runCount_(paragraph->runs.GetCount())
{
    // Settling at construction skips leading empty runs, so run_ points at a run with units left
    // or equals runCount_.
    Settle();
}

// Valid only while run_ is below runCount_; an object run is not a character.
bool MSTMLParagraphCursor::IsNextChar() const { return paragraph_->runs.GetItem(run_)->object == nullptr; }

void MSTMLParagraphCursor::Settle()
{
    while (run_ < runCount_) {
        const MSTMLRun* run = paragraph_->runs.GetItem(run_);
        // An object is one unit and a text run is its length. For runs "ab", "" and an object,
        // units 0 and 1 are in run 0, run 1 is skipped, and unit 2 is the object.
        runUnits_ = run->object ? 1 : run->text.GetLength();
        if (index_ < runUnits_)
            break;
        ++run_;
        index_ = 0;
    }
    // The style is reloaded only when the cursor reaches another run.
    if (run_ < runCount_ && run_ != loadedRun_)
        LoadStyle();
}

void MSTMLParagraphCursor::LoadStyle()
{
    const MSTMLRun* run = paragraph_->runs.GetItem(run_);
    loadedRun_ = run_;
    invert_ = run->invert;
    // An object run changes only the inversion; the font and colour of the previous text run stay
    // loaded.
    if (run->object)
        return;
    color_ = MSTMLGetColor(*context_, run->colorId).WithScaledAlpha(run->alpha);
    // A run font of -1 uses the context's default font.
    font_ = context_->drawer->GetFont(MStdFont(run->fontId == -1 ? context_->defaultFont : run->fontId));
}

MChar MSTMLParagraphCursor::ReadChar(MFont*& font)
{
    // The run is reported before the cursor moves, so the caller sees the run of the character
    // being returned.
    if (readRun_)
        *readRun_ = run_;
    font = font_;
    const MChar ch = paragraph_->runs.GetItem(run_)->text.GetChar(index_++);
    // After the run's last character the cursor settles on the next run with units left.
    if (index_ >= runUnits_)
        Settle();
    return ch;
}

MPoint MSTMLParagraphCursor::ReadObject()
{
    if (readRun_)
        *readRun_ = run_;
    const MPoint size = paragraph_->runs.GetItem(run_)->object->GetNaturalSize(*context_);
    ++index_;
    Settle();
    return size;
}

void MSTMLParagraphCursor::SetPosition(int32_t position)
{
    run_ = 0;
    index_ = 0;
    // Walks from the start and subtracts each run's units. With runs "abc" and "de", position 4
    // lands on run 1, index 1; a position past the end leaves run_ at runCount_ and index 0.
    while (run_ < runCount_) {
        const MSTMLRun* run = paragraph_->runs.GetItem(run_);
        const int32_t units = run->object ? 1 : run->text.GetLength();
        if (position < units)
            break;
        position -= units;
        ++run_;
    }
    index_ = run_ < runCount_ ? position : 0;
    Settle();
}

// --- Sizes ----------------------------------------------------------------

void MSTMLSize::Parse(const MString& text)
{
    // Empty text gives 0 pixels.
    kind = Pixels;
    value = 0;
    standardSize = 0;
    if (text.GetLength() == 0)
        return;
    const char16_t first = text.GetChar(0).Code();
    // A leading digit makes the text a number, and a '%' anywhere makes it a percentage, so "50%"
    // is 50 percent. Any other text is read as a standard size name.
    if (first >= u'0' && first <= u'9') {
        value = MSTMLClampSize(text.ToInt64());
        kind = text.Find(MChar(u'%')) >= 0 ? Percent : Pixels;
    } else {
        kind = Standard;
        standardSize = MParseStdSize(text);
    }
}

int32_t MSTMLSize::Evaluate(const MSTMLRenderContext& context, bool horizontal) const
{
    // Standard sizes come from the drawer's metrics; pixel values are scaled by the drawer along
    // the chosen axis.
    if (kind == Standard)
        return context.drawer->GetMetric(standardSize);
    return horizontal ? context.drawer->ScaleX(value) : context.drawer->ScaleY(value);
}

int32_t MSTMLSize::Resolve(const MSTMLRenderContext& context, int32_t available, int32_t minimum,
                           bool horizontal) const
{
    // An absolute size is capped at the available space, then raised to the minimum, so the
    // minimum wins. A percentage is value * available / 100, so 50% of 201 gives 100, and the
    // minimum still applies.
    if (IsAbsolute())
        return std::max(minimum, std::min(Evaluate(context, horizontal), available));
    return std::max<int32_t>(minimum, MSTMLClampSize(int64_t(value) * available / 100));
}

int32_t MSTMLSize::ResolveCellWidth(const MSTMLRenderContext& context, int32_t available) const
{
    // Unlike Resolve, no minimum applies to a cell width.
    if (IsAbsolute())
        return std::min(Evaluate(context, true), available);
    return MSTMLClampSize(int64_t(value) * available / 100);
}

// --- Objects --------------------------------------------------------------

namespace {

int32_t PlaceStart(int32_t placement, int32_t first, int32_t last, int32_t size)
{
    // A size that fills or overflows the span starts at first. Centring columns 0..9 with size 4
    // starts at (0 + 9 - 4 + 1) / 2 = 3, leaving three columns on each side.
    if (size >= last - first + 1)
        return first;
    if (placement == MSTMLPlaceCenter)
        return int32_t((int64_t(first) + last - size + 1) / 2);
    if (placement == MSTMLPlaceEnd)
        return last - size + 1;
    return first;
}

} // namespace

// The object layout names: a text that is no name places at the start.
int32_t MSTMLParseHorizontalPlacement(const MString& name) { return MHorizontalObjectLayout::Parse(name); }
int32_t MSTMLParseVerticalPlacement(const MString& name) { return MVerticalObjectLayout::Parse(name); }

// An object without content of its own is 1 by 1 pixel.
MPoint MSTMLObject::GetNaturalSize(const MSTMLRenderContext&) const { return MPoint(1, 1); }

int32_t MSTMLObject::Layout(const MSTMLRenderContext& context, int32_t, int32_t)
{
    // The natural height can be raised by an absolute height; a percentage height has no effect on
    // layout.
    height = GetNaturalSize(context).y;
    if (heightValue.IsAbsolute())
        height = std::max(height, heightValue.Evaluate(context, false));
    return height;
}

int32_t MSTMLObject::MeasureHeight(const MSTMLRenderContext& context, int32_t, int32_t& widthUsed)
{
    const MPoint n = GetNaturalSize(context);
    widthUsed = n.x;
    return n.y;
}

int32_t MSTMLObject::GetMinWidth(const MSTMLRenderContext& context) { return GetNaturalSize(context).x; }
int32_t MSTMLObject::GetMinHeight(const MSTMLRenderContext& context) { return GetNaturalSize(context).y; }

void MSTMLObject::Paint(const MSTMLRenderContext& context, MRect r, bool invertIn)
{
    const MPoint n = GetNaturalSize(context);
    // Specified sizes resolve against the painted rectangle but never drop below the natural size;
    // the placed box is then clipped to the rectangle.
    const int32_t w = width.IsSpecified() ? width.Resolve(context, r.GetWidth(), n.x, true) : n.x;
    const int32_t h
        = heightValue.IsSpecified() ? heightValue.Resolve(context, r.GetHeight(), n.y, false) : n.y;
    const int32_t x = PlaceStart(align, r.x1, r.x2, w);
    const int32_t y = PlaceStart(valign, r.y1, r.y2, h);
    MRect box(x, y, MSTMLClampSize(int64_t(x) + w - 1), MSTMLClampSize(int64_t(y) + h - 1));
    box = MRect(std::max(box.x1, r.x1), std::max(box.y1, r.y1), std::min(box.x2, r.x2),
                std::min(box.y2, r.y2));
    PaintContent(context, box, invertIn);
}

void MSTMLObject::ParseAttributes(const MSTMLAttributes& attributes)
{
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        if (a.GetName() == "width")
            width.Parse(a.GetValue());
        else if (a.GetName() == "height")
            heightValue.Parse(a.GetValue());
        else if (a.GetName() == "align")
            align = MSTMLParseHorizontalPlacement(a.GetValue());
        else if (a.GetName() == "valign")
            valign = MSTMLParseVerticalPlacement(a.GetValue());
    }
}

void MSTMLImage::ParseAttributes(const MSTMLAttributes& attributes)
{
    MSTMLObject::ParseAttributes(attributes);
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        // The last of id, number, icon and bitmap decides the image's source and number.
        if (a.GetName() == "id") {
            source = DocumentImage;
            number = int32_t(a.GetValue().ToTag());
        } else if (a.GetName() == "number") {
            source = DocumentImage;
            number = a.GetValue().ToInt();
        } else if (a.GetName() == "icon") {
            source = StdIcon;
            number = MParseStdIcon(a.GetValue());
        } else if (a.GetName() == "bitmap") {
            source = StdBitmap;
            number = MParseStdBitmap(a.GetValue());
        }
    }
}

MPoint MSTMLImage::GetNaturalSize(const MSTMLRenderContext& context) const
{
    if (source == StdIcon) {
        const MAlphaMask* icon = context.drawer->GetIcon(MStdIcon(number));
        return icon ? MPoint(icon->GetWidth(), icon->GetHeight()) : MPoint(0, 0);
    }
    const MBitmap* bitmap = source == StdBitmap ? context.drawer->GetBitmap(MStdBitmap(number))
                                                : context.document->FindImage(uint32_t(number));
    // An image that cannot be found measures 0 by 0.
    return bitmap ? MPoint(bitmap->GetWidth(), bitmap->GetHeight()) : MPoint(0, 0);
}

void MSTMLImage::PaintContent(const MSTMLRenderContext& context, const MRect& box, bool invertIn)
{
    MColor shape = context.drawer->GetShapeColor();
    if (source == StdIcon) {
        if (MAlphaMask* icon = context.drawer->GetIcon(MStdIcon(number))) {
            // Icons paint in the drawer's shape colour, flipped in brightness inside inverted
            // content. Bitmaps are stretched to the box, passing the shape colour's alpha.
            if (invertIn)
                shape.SetOppositeBrightness();
            context.drawer->PaintAlphaMaskInRect(box, icon, 0, shape);
        }
        return;
    }
    MBitmap* bitmap = source == StdBitmap ? context.drawer->GetBitmap(MStdBitmap(number))
                                          : context.document->FindImage(uint32_t(number));
    if (bitmap)
        context.drawer->StretchBlt(box, bitmap, MRect(0, 0, bitmap->GetWidth() - 1, bitmap->GetHeight() - 1),
                                   shape.a, MColorOp::Alphablend);
}

// A line spans the full width unless a width attribute is given.
MSTMLLine::MSTMLLine() { width.Parse("100%"); }

void MSTMLLine::ParseAttributes(const MSTMLAttributes& attributes)
{
    MSTMLObject::ParseAttributes(attributes);
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        if (a.GetName() == "size")
            thickness = a.GetValue().ToInt();
        else if (a.GetName() == "color")
            colorId = MParseStdColor(a.GetValue());
        else if (a.GetName() == "alpha")
            alpha = uint8_t(a.GetValue().ToInt());
        else if (a.GetName() == "hspace")
            hspace = a.GetValue().ToInt();
        else if (a.GetName() == "vspace")
            vspace = a.GetValue().ToInt();
    }
}

MPoint MSTMLLine::GetNaturalSize(const MSTMLRenderContext&) const
{
    // The width is 2 * hspace + 1 and the height thickness + 2 * vspace, so hspace 3, thickness 2
    // and vspace 4 give 7 by 10.
    return MPoint(MSTMLClampSize(2 * int64_t(hspace) + 1),
                  MSTMLClampSize(int64_t(thickness) + 2 * int64_t(vspace)));
}

void MSTMLLine::PaintContent(const MSTMLRenderContext& context, const MRect& box, bool invertIn)
{
    MColor c = MSTMLGetColor(context, colorId);
    c.ScaleAlpha(alpha);
    if (c.a == 0)
        return;
    if (invertIn)
        c.InvertRGB();
    // Centres the line vertically: in rows 0..9 with thickness 2, y0 = (0 + 9 + 1 - 2) / 2 = 4,
    // giving rows 4..5. Both ends are inset by hspace.
    const int32_t y0 = MSTMLClampSize((int64_t(box.y1) + box.y2 + 1 - thickness) / 2);
    context.drawer->FillRectangle(
        MRect(box.x1 + hspace, y0, box.x2 - hspace, MSTMLClampSize(int64_t(y0) + thickness - 1)), c,
        MColorOp::Alphablend);
}

namespace {

// "color" and "bordercolor" in hexadecimal; false for any other attribute.
bool ParseColors(const MAttribute& a, MColor& color, MColor& borderColor)
{
    if (a.GetName() == "color")
        color = MColor::FromString(a.GetValue());
    else if (a.GetName() == "bordercolor")
        borderColor = MColor::FromString(a.GetValue());
    else
        return false;
    return true;
}

} // namespace

void MSTMLRectangle::ParseAttributes(const MSTMLAttributes& attributes)
{
    MSTMLObject::ParseAttributes(attributes);
    for (int32_t k = 0; k < attributes.GetCount(); ++k)
        ParseColors(*attributes.GetItem(k), color, borderColor);
}

void MSTMLRectangle::PaintContent(const MSTMLRenderContext& context, const MRect& boxIn, bool)
{
    MRect box = boxIn;
    // The border uses the drawer-adjusted colour, and the fill goes inside it in its colour as
    // given; inversion plays no part.
    if (borderColor.a != 0) {
        context.drawer->Rectangle(box, context.drawer->AdjustColor(borderColor), MColorOp::Alphablend);
        box = MRect(box.x1 + 1, box.y1 + 1, box.x2 - 1, box.y2 - 1);
    }
    if (color.a != 0)
        context.drawer->FillRectangle(box, color, MColorOp::Alphablend);
}

void MSTMLIndicator::ParseAttributes(const MSTMLAttributes& attributes)
{
    MSTMLObject::ParseAttributes(attributes);
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        if (ParseColors(a, color, borderColor))
            continue;
        if (a.GetName() == "value")
            value = MStringToDouble(a.GetValue());
        else if (a.GetName() == "min")
            min = MStringToDouble(a.GetValue());
        else if (a.GetName() == "max")
            max = MStringToDouble(a.GetValue());
        else if (a.GetName() == "middle")
            middle = MStringToDouble(a.GetValue());
    }
}

void MSTMLIndicator::PaintContent(const MSTMLRenderContext& context, const MRect& box, bool)
{
    // No position exists for an empty range or for values that are no numbers.
    if (!(std::isfinite(value) && std::isfinite(min) && std::isfinite(max) && std::isfinite(middle))
        || max == min)
        return;
    const double span = double(box.x2) - box.x1;
    // Maps v linearly from min..max onto box.x1..x2. In columns 0..100 with min 0 and max 200, a
    // middle of 100 gives 50 and a value of 150 gives 75, so the fill spans 50..75. The offset is
    // clamped before the 64-bit conversion.
    const auto at = [&](double v) {
        const double offset = (v - min) * span / (max - min);
        return MSTMLClampSize(int64_t(box.x1) + int64_t(std::clamp(offset, -4e9, 4e9)));
    };
    const int32_t xm = at(middle);
    if (color.a != 0) {
        const double lo = std::min(min, max), hi = std::max(min, max);
        // The value is clamped into the range, whichever of min and max is larger, so the fill
        // stays within the box; the middle mark is not clamped this way.
        const int32_t x = at(std::clamp(value, lo, hi));
        MSTMLFillGradient(context, MRect(std::min(x, xm), box.y1 + 1, std::max(x, xm), box.y2 - 1),
                          context.drawer->AdjustColor(color));
    }
    if (borderColor.a != 0) {
        const MColor c = context.drawer->AdjustColor(borderColor);
        const MRect frame(box.x1 + 1, box.y1 + 1, box.x2 - 1, box.y2 - 1);
        context.drawer->Rectangle(frame, c, MColorOp::Alphablend);
        // A marker three pixels wide, inside the frame, shows the middle.
        context.drawer->FillRectangle(MRect(xm - 1, frame.y1 + 1, xm + 1, frame.y2 - 1), c,
                                      MColorOp::Alphablend);
    }
}
