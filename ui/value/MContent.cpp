/*
 * MContent is a handle to shared MContentData that every setter reaches through Edit, so changes
 * stay local to one content. The data holds either an STML document or plain text and/or an image,
 * and setFlags records which parts are set. The measuring methods build a Measure for one drawer,
 * combine the text block with the image according to imageSide, and add the borders. Paint places
 * the content in a rectangle in the same arrangement. Each text layout made while measuring is
 * counted in textLayouts.
 */
#include "ui/value/MContent.h"

#include "foundation/text/MStringFormatter.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "graphics/drawer/MStdNames.h"
#include "graphics/font/MTextLayout.h"
#include "graphics/stml/MSTML.h"
#include "ui/value/MGuiNames.h"

#include <algorithm>
#include <atomic>

MContentData::MContentData() = default;

// The STML document is deep copied, while ownedBitmap is shared with the source. userData is
// copied only when it holds a plain value; any other kind is left default.
MContentData::MContentData(const MContentData& other)
    : setFlags(other.setFlags),
      text(other.text),
      textFlags(other.textFlags),
      textAlpha(other.textAlpha),
      textColorKind(other.textColorKind),
      textColor(other.textColor),
      font(other.font),
      imageFlags(other.imageFlags),
      imageAlpha(other.imageAlpha),
      maskColorKind(other.maskColorKind),
      imageKind(other.imageKind),
      image(other.image),
      imageId(other.imageId),
      imageSide(other.imageSide),
      spacing(other.spacing),
      stml(other.stml ? std::make_unique<MSTML>(*other.stml) : nullptr),
      borderX(other.borderX),
      borderY(other.borderY),
      alignment(other.alignment),
      ownedBitmap(other.ownedBitmap)
{
    if (other.userData.GetKind() == MTaggedHolder::KindPlain)
        userData = MTaggedHolder::Plain(other.userData.GetValue());
}

MContentData::~MContentData() = default;

void MContentData::Clear()
{
    // The other fields return to the values of a freshly built data. borderX, borderY and
    // alignment keep their current values.
    const MContentData defaults;
    setFlags = 0;
    text = MString();
    textFlags = defaults.textFlags;
    textAlpha = defaults.textAlpha;
    textColorKind = defaults.textColorKind;
    textColor = defaults.textColor;
    font = defaults.font;
    imageFlags = defaults.imageFlags;
    imageAlpha = defaults.imageAlpha;
    maskColorKind = defaults.maskColorKind;
    imageKind = defaults.imageKind;
    image = nullptr;
    imageId = 0;
    imageSide = defaults.imageSide;
    spacing = defaults.spacing;
    stml.reset();
    userData.Release();
    ownedBitmap.reset();
}

namespace {

// Used as the width or height that a layout never reaches.
constexpr int32_t Unbounded = 2147483646;
// Counts every text layout made by any content. It is atomic so that counting is well-defined
// across threads.
std::atomic<uint64_t> textLayouts {0};

struct TextBlock {
    int32_t height = 0;
    int32_t widestLine = 0;
};

// The measuring steps of one content with one drawer: borders, spacing,
// font, image size, and the text layouts.
class Measure {
public:
    Measure(const MContent& content, MDrawer& drawer)
        : d_(content.GetData()),
          font_(drawer.GetFont(MStdFont(d_.font))),
          text_(content.GetDisplayText())
    {
        // An explicit border is used only when its flag is set; otherwise the drawer's metric is
        // used. Spacing applies only when there is an image, and is at least the drawer metric for
        // the current arrangement.
        borderX = d_.setFlags & MContentData::HasBorderX ? d_.borderX : drawer.GetMetric(2);
        borderY = d_.setFlags & MContentData::HasBorderY ? d_.borderY : drawer.GetMetric(3);
        image = d_.setFlags & MContentData::HasImage ? content.GetImage(drawer) : nullptr;
        if (image) {
            imageSize = image->GetSize();
            spacing = std::max(d_.spacing, drawer.GetMetric(IsStacked() ? 1 : 0));
        }
        // A text flag with empty display text counts as no text.
        hasText = (d_.setFlags & MContentData::HasText) && !text_.IsEmpty();
    }

    // Sides 2 and 3 put the image and the text in one column; the other sides place them next to
    // each other.
    bool IsStacked() const { return d_.imageSide == 2 || d_.imageSide == 3; }
    bool IsSingleLine() const { return d_.textFlags & MTextLayoutSingleLine; }
    MFont* GetFont() const { return font_; }

    TextBlock Layout(int32_t width, uint8_t flags) const
    {
        ++textLayouts;
        MTextLayout layout;
        // The width is kept at least 1, so the right edge is never negative. Each call is counted.
        layout.Begin(0, 0, std::max(width, 1) - 1, Unbounded, MTextRun(text_, font_), flags);
        return {layout.GetTotalHeight(), layout.GetWidestLine()};
    }
    int32_t WidestWord() const
    {
        MTextRun run(text_, font_);
        return MTextLayout::GetWidestWord(run);
    }
    int32_t MinimalTextWidth() const
    {
        // Wrapped text can narrow down to its widest word; single-line text cannot narrow below
        // its widest line.
        return IsSingleLine() ? Layout(Unbounded, d_.textFlags).widestLine : WidestWord();
    }
    // The narrowest width at which the text is at most height high. A height
    // that never fits ends the search at the widest line too.
    int32_t TextWidthForHeight(int32_t height) const
    {
        if (IsSingleLine())
            return Layout(Unbounded, d_.textFlags).widestLine;
        // This is a binary search between the widest word and the unwrapped width. When a trial
        // width fits, hi drops to the width the layout actually used, which is at most mid. The
        // search stops after 32 rounds.
        int32_t lo = WidestWord();
        int32_t hi = Layout(Unbounded, 0).widestLine;
        for (int round = 0; hi - lo > 1 && round < 32; ++round) {
            const int32_t mid = lo + (hi - lo) / 2;
            const TextBlock block = Layout(mid, 0);
            if (block.height <= height)
                hi = block.widestLine;
            else
                lo = mid;
        }
        return hi;
    }

    int32_t borderX = 0;
    int32_t borderY = 0;
    int32_t spacing = 0;
    MBaseBitmap* image = nullptr;
    MPoint imageSize;
    bool hasText = false;

private:
    const MContentData& d_;
    MFont* font_;
    const MString& text_;
};

} // namespace

// Every content starts with data of its own.
MContent::MContent() { CreateData(); }

MContent::MContent(const MString& text, int32_t textFlags) : MContent()
{
    Edit().text = text;
    Edit().textFlags = uint8_t(textFlags);
    // Only HasText is set, replacing any earlier flags.
    Edit().setFlags = MContentData::HasText;
}

// With an STML document, the plain text comes from the document and the text field is ignored.
MString MContent::GetPlainText() const { return Data().stml ? Data().stml->GetPlainText() : Data().text; }

MContent MContent::FromSTML(const MString& markup, int32_t textFlags)
{
    // The text flags are set first so that SetSTML can read the single-line flag from them.
    MContent content(MString(), textFlags);
    content.SetSTML(markup);
    return content;
}

MContent::MContent(const char* literal, int32_t textFlags) : MContent(MString::FromUTF8(literal), textFlags)
{
}

MContent::MContent(const MStringFormatter& formatter, int32_t textFlags)
    : MContent(formatter.ToString(), textFlags)
{
}

MContent::MContent(MStdIcon icon, uint8_t imageFlags) : MContent()
{
    SetStdIcon(icon);
    SetImageFlags(imageFlags);
}

MContent::MContent(MBitmap* bitmap, uint8_t imageFlags) : MContent()
{
    SetBitmap(bitmap);
    SetImageFlags(imageFlags);
}

MContent::MContent(MStdBitmap bitmap, uint8_t imageFlags) : MContent()
{
    SetStdBitmap(bitmap);
    SetImageFlags(imageFlags);
}

MContent::MContent(MAlphaMask* mask, uint8_t imageFlags) : MContent()
{
    SetAlphaMask(mask);
    SetImageFlags(imageFlags);
}

MContent::MContent(const MString& text, MStdIcon icon) : MContent() { SetTextAndIcon(text, icon); }

MContent::MContent(const MString& text, MBitmap* bitmap) : MContent()
{
    SetText(text);
    SetBitmap(bitmap);
}

MContent::MContent(const MString& text, MAlphaMask* mask) : MContent()
{
    SetText(text);
    SetAlphaMask(mask);
}

MContent::MContent(std::unique_ptr<MSTML> document) : MContent() { SetSTMLDocument(std::move(document)); }

MContentData& MContent::Edit()
{
    // The data is made unique before it is returned, so writes never reach other contents that
    // share it.
    MakeUnique();
    return *GetSharedData();
}

void MContent::SetText(const MString& text)
{
    MContentData& d = Edit();
    d.text = text;
    d.setFlags |= MContentData::HasText;
}

void MContent::SetTextFlags(uint8_t flags) { Edit().textFlags = flags; }

void MContent::SetSingleLine(bool on)
{
    MContentData& d = Edit();
    // Only the single-line bit is changed.
    d.textFlags = on ? d.textFlags | MTextLayoutSingleLine : d.textFlags & ~MTextLayoutSingleLine;
}

void MContent::SetTextAlpha(uint8_t alpha) { Edit().textAlpha = alpha; }
void MContent::SetImageAlpha(uint8_t alpha) { Edit().imageAlpha = alpha; }

void MContent::SetAlpha(uint8_t alpha)
{
    MContentData& d = Edit();
    d.textAlpha = alpha;
    d.imageAlpha = alpha;
}

void MContent::SetTextColor(MColor color)
{
    MContentData& d = Edit();
    d.textColor = color;
    // A kind of -1 marks an explicit colour, which Paint and the STML painting then use instead of
    // a drawer colour.
    d.textColorKind = -1;
}

void MContent::SetFont(int32_t font) { Edit().font = font; }

void MContent::SetImage(int32_t kind, MBaseBitmap* image, int32_t id)
{
    MContentData& d = Edit();
    d.imageKind = kind;
    d.image = image;
    d.imageId = id;
    // Any owned bitmap is dropped here. That is why SetOwnedBitmap stores its bitmap only after
    // calling SetImage.
    d.ownedBitmap.reset();
    d.setFlags |= MContentData::HasImage;
}

void MContent::SetBitmap(MBitmap* bitmap) { SetImage(MContentData::KindBitmap, bitmap, 0); }

void MContent::SetOwnedBitmap(std::unique_ptr<MBitmap> bitmap)
{
    // The bitmap goes into shared ownership so that copied data keeps it alive as well.
    std::shared_ptr<MBitmap> owned(std::move(bitmap));
    SetImage(MContentData::KindBitmap, owned.get(), 0);
    Edit().ownedBitmap = std::move(owned);
}

void MContent::SetAlphaMask(MAlphaMask* mask) { SetImage(MContentData::KindMask, mask, 0); }
// Standard icons and bitmaps are stored by id and resolved for each drawer in GetImage.
void MContent::SetStdIcon(MStdIcon icon) { SetImage(MContentData::KindStdIcon, nullptr, int32_t(icon)); }
void MContent::SetStdBitmap(MStdBitmap bitmap)
{
    SetImage(MContentData::KindStdBitmap, nullptr, int32_t(bitmap));
}

void MContent::SetTextAndIcon(const MString& text, MStdIcon icon)
{
    SetText(text);
    SetStdIcon(icon);
}

void MContent::SetImageFlags(uint8_t flags) { Edit().imageFlags = flags; }
void MContent::SetImageSide(int32_t side) { Edit().imageSide = side; }
void MContent::SetMaskColorKind(int32_t kind) { Edit().maskColorKind = kind; }
void MContent::SetSpacing(int32_t spacing) { Edit().spacing = spacing; }
void MContent::SetAlignment(uint8_t alignment) { Edit().alignment = alignment; }

void MContent::SetSTML(const MString& markup)
{
    auto document = std::make_unique<MSTML>();
    // The single-line flag is read before SetSTMLDocument clears the text flags. The raw pointer
    // lets the document be parsed after the data has taken ownership of it.
    document->SetDefaultSingleLine(Data().textFlags & MTextLayoutSingleLine);
    MSTML* parsed = document.get();
    SetSTMLDocument(std::move(document));
    parsed->Parse(markup);
}

void MContent::SetSTMLDocument(std::unique_ptr<MSTML> document)
{
    MContentData& d = Edit();
    // Text, image and user data are dropped, and HasSTML becomes the only flag.
    d.Clear();
    d.stml = std::move(document);
    d.setFlags = MContentData::HasSTML;
}

void MContent::SetBorderX(int16_t border)
{
    MContentData& d = Edit();
    d.borderX = border;
    d.setFlags |= MContentData::HasBorderX;
}

void MContent::SetBorderY(int16_t border)
{
    MContentData& d = Edit();
    d.borderY = border;
    d.setFlags |= MContentData::HasBorderY;
}

void MContent::SetBorders(MPoint borders)
{
    SetBorderX(int16_t(borders.x));
    SetBorderY(int16_t(borders.y));
}

void MContent::SetUserData(MTaggedHolder value) { Edit().userData = std::move(value); }

void MContent::LoadXml(MXMLItem& item)
{
    // An stml attribute takes precedence over text, icon and bitmap, and an icon takes precedence
    // over a bitmap.
    if (item.HasAttribute(MString("stml"))) {
        SetSTML(item.GetAttribute());
    } else {
        if (item.HasAttribute(MString("text")))
            SetText(item.GetAttribute());
        if (item.HasAttribute(MString("icon")))
            SetStdIcon(MStdIcon(MParseStdIcon(item.GetAttribute())));
        else if (item.HasAttribute(MString("bitmap")))
            SetStdBitmap(MStdBitmap(MParseStdBitmap(item.GetAttribute())));
    }
    if (item.HasAttribute(MString("font")))
        SetFont(std::max(MStdFontTable.Find(item.GetAttribute()), 0));
    if (item.HasAttribute(MString("alignment")))
        SetAlignment(MParseAlignment(item.GetAttribute()));
    if (item.HasAttribute(MString("borderx")))
        SetBorderX(int16_t(item.GetAttribute(MString("borderx"), 0)));
    if (item.HasAttribute(MString("bordery")))
        SetBorderY(int16_t(item.GetAttribute(MString("bordery"), 0)));
    if (item.HasAttribute(MString("spacebetweentextandbitmap")))
        SetSpacing(item.GetAttribute(MString("spacebetweentextandbitmap"), 0));
}

MBaseBitmap* MContent::GetImage(MDrawer& drawer) const
{
    const MContentData& d = Data();
    // The standard kinds are looked up in the drawer; every other kind returns the stored pointer.
    switch (d.imageKind) {
    case MContentData::KindStdIcon:
        return drawer.GetIcon(MStdIcon(d.imageId));
    case MContentData::KindStdBitmap:
        return drawer.GetBitmap(MStdBitmap(d.imageId));
    default:
        return d.image;
    }
}

bool MContent::IsEmpty() const
{
    const MContentData& d = Data();
    // An STML document or an image flag makes the content non-empty, even when the image pointer
    // is null.
    if (d.setFlags & (MContentData::HasSTML | MContentData::HasImage))
        return false;
    return !(d.setFlags & MContentData::HasText) || d.text.IsEmpty();
}

bool MContent::IsPlainText() const
{
    // True only when HasText is the sole flag and the text is non-empty.
    return Data().setFlags == MContentData::HasText && !Data().text.IsEmpty();
}

bool MContent::IsMultiLine() const
{
    const MContentData& d = Data();
    if (d.setFlags & MContentData::HasSTML)
        return d.stml->IsMultiLine();
    return (d.setFlags & MContentData::HasText) && !(d.textFlags & MTextLayoutSingleLine);
}

void MContent::GetSize(MDrawer& drawer, int32_t& width, int32_t& height) const
{
    const MContentData& d = Data();
    const Measure m(*this, drawer);
    int32_t w = 0, h = 0;
    if (d.setFlags & MContentData::HasSTML) {
        // STML is measured at unbounded width, then narrowed to the least width that still keeps
        // that height.
        h = d.stml->MeasureHeight(&drawer, Unbounded, nullptr, d.font);
        w = d.stml->GetWidthForHeight(&drawer, h, d.font);
    } else if (d.setFlags & MContentData::HasText) {
        // A text flag with empty text still takes one line height.
        MPoint t(0, m.GetFont()->GetLineHeight());
        if (m.hasText) {
            const TextBlock block = m.Layout(Unbounded, d.textFlags);
            t = MPoint(block.widestLine, block.height);
        }
        // For example, text 50x14 beside a 16x16 image with spacing 4 gives 70x16, and borders 3,2
        // make it 76x20.
        if (m.IsStacked()) {
            w = std::max(t.x, m.imageSize.x);
            h = t.y + m.spacing + m.imageSize.y;
        } else {
            w = t.x + m.spacing + m.imageSize.x;
            h = std::max(t.y, m.imageSize.y);
        }
    } else {
        w = m.imageSize.x;
        h = m.imageSize.y;
    }
    // Borders widen the content only when it has some width; the height always gets them.
    width = w > 0 ? w + 2 * m.borderX : w;
    height = h + 2 * m.borderY;
}

MPoint MContent::GetSize(MDrawer& drawer) const
{
    MPoint size;
    GetSize(drawer, size.x, size.y);
    return size;
}

int32_t MContent::GetHeightForWidth(MDrawer& drawer, int32_t width, int32_t* usedWidth) const
{
    const MContentData& d = Data();
    const Measure m(*this, drawer);
    // Next to an image, the text gets the inner width minus the image width and the spacing.
    const int32_t inner = width - 2 * m.borderX;
    int32_t h = 0, used = 0;
    if (d.setFlags & MContentData::HasSTML) {
        h = d.stml->MeasureHeight(&drawer, inner, &used, d.font);
    } else if (!m.hasText) {
        h = m.imageSize.y;
        used = m.imageSize.x;
    } else if (m.IsStacked()) {
        const TextBlock t = m.Layout(inner, d.textFlags);
        h = m.imageSize.y + m.spacing + t.height;
        used = std::max(m.imageSize.x, t.widestLine);
    } else {
        const TextBlock t = m.Layout(inner - m.spacing - m.imageSize.x, d.textFlags);
        h = std::max(t.height, m.imageSize.y);
        used = t.widestLine + m.spacing + m.imageSize.x;
    }
    if (usedWidth)
        *usedWidth = used + 2 * m.borderX;
    return h + 2 * m.borderY;
}

int32_t MContent::GetWidthForHeight(MDrawer& drawer, int32_t height) const
{
    const MContentData& d = Data();
    const Measure m(*this, drawer);
    // This mirrors GetHeightForWidth: the text's height budget loses the image height and the
    // spacing when stacked.
    const int32_t inner = height - 2 * m.borderY;
    int32_t w = 0;
    if (d.setFlags & MContentData::HasSTML)
        w = d.stml->GetWidthForHeight(&drawer, inner, d.font);
    else if (!m.hasText)
        w = m.imageSize.x;
    else if (m.IsStacked())
        w = std::max(m.TextWidthForHeight(inner - m.spacing - m.imageSize.y), m.imageSize.x);
    else
        w = m.imageSize.x + m.spacing + m.TextWidthForHeight(inner);
    return w + 2 * m.borderX;
}

int32_t MContent::GetMinimalWidth(MDrawer& drawer) const
{
    const MContentData& d = Data();
    const Measure m(*this, drawer);
    int32_t w = 0;
    if (d.setFlags & MContentData::HasSTML)
        w = d.stml->GetMinWidth(&drawer, d.font);
    else if (!m.hasText)
        w = m.imageSize.x;
    else if (m.IsStacked())
        w = std::max(m.MinimalTextWidth(), m.imageSize.x);
    else
        w = m.imageSize.x + m.spacing + m.MinimalTextWidth();
    return w + 2 * m.borderX;
}

int32_t MContent::GetMinimalHeight(MDrawer& drawer) const
{
    const MContentData& d = Data();
    const Measure m(*this, drawer);
    int32_t h = 0;
    if (d.setFlags & MContentData::HasSTML) {
        h = d.stml->GetMinHeight(&drawer, d.font);
    } else if (!m.hasText) {
        h = m.imageSize.y;
    } else {
        // The minimal height is that of the text laid out unwrapped with no flags.
        const int32_t t = m.Layout(Unbounded, 0).height;
        h = m.IsStacked() ? m.imageSize.y + m.spacing + t : std::max(t, m.imageSize.y);
    }
    return h + 2 * m.borderY;
}

void MContent::Paint(MDrawer& drawer, const MRect& rect) const
{
    const MContentData& d = Data();
    const Measure m(*this, drawer);
    // The colour comes from the content or from the drawer, and is then scaled by the text alpha.
    MColor color = d.textColorKind == -1 ? d.textColor : drawer.GetColor(MStdColor(d.textColorKind));
    color.ScaleAlpha(d.textAlpha);

    MRect r = rect;
    // Unless the alignment is top-left, the content's natural size at this width is placed inside
    // rect, capped at rect's size. The borders are removed afterwards.
    if (d.alignment != (MAlignment::AlignLeft | MAlignment::AlignTop)) {
        const int32_t h = GetHeightForWidth(drawer, r.GetWidth());
        const int32_t w = GetWidthForHeight(drawer, h);
        r = MDrawer::PlaceInRect(MPoint(std::min(w, r.GetWidth()), std::min(h, r.GetHeight())), r,
                                 d.alignment);
    }
    r.Deflate(m.borderX, m.borderY);

    // Painting is clipped to the caller's full rect, and an empty clip paints nothing.
    MDrawerClipScope clip(&drawer, rect, true);
    if (clip.IsEmpty())
        return;

    if (d.setFlags & MContentData::HasSTML) {
        // STML gets the explicit colour only when one was set; otherwise it gets a zero colour.
        d.stml->Paint(&drawer, d.font, d.textColorKind == -1 ? color : MColor(0, 0, 0, 0), r);
        return;
    }

    const auto paintImage = [&](const MRect& target) {
        if (d.imageKind == MContentData::KindMask || d.imageKind == MContentData::KindStdIcon) {
            MColor maskColor = drawer.GetColor(MStdColor(d.maskColorKind));
            maskColor.ScaleAlpha(d.imageAlpha);
            drawer.PaintAlphaMaskInRect(target, static_cast<MAlphaMask*>(m.image), d.imageFlags, maskColor);
        } else {
            // The image alpha is scaled by the shape alpha: 255 and 255 give 255, while 127 and
            // 255 give (128*255)>>8 = 127.
            const uint8_t alpha = uint8_t(((drawer.GetShapeColor().a + 1) * d.imageAlpha) >> 8);
            drawer.PaintBitmapInRect(target, static_cast<MBitmap*>(m.image), d.imageFlags, alpha,
                                     MColorOp::Alphablend);
        }
    };
    const auto paintText = [&](const MRect& target) {
        drawer.AlignedTextOut(m.GetFont(), d.text, d.textFlags, color, target);
    };

    const bool text = d.setFlags & MContentData::HasText;
    // The text area gives up the image's size plus the spacing on the image's side, and the image
    // gets a strip of its own size there. Any other side paints nothing.
    if (text && m.image) {
        const MPoint size = m.imageSize;
        const int32_t s = m.spacing;
        switch (d.imageSide) {
        case MContentData::ImageRight:
            paintText(MRect(r.x1, r.y1, r.x2 - s - size.x, r.y2));
            paintImage(MRect(r.x2 - size.x + 1, r.y1, r.x2, r.y2));
            break;
        case MContentData::ImageLeft:
            paintText(MRect(r.x1 + size.x + s, r.y1, r.x2, r.y2));
            paintImage(MRect(r.x1, r.y1, r.x1 + size.x - 1, r.y2));
            break;
        case MContentData::ImageBelow:
            paintText(MRect(r.x1, r.y1, r.x2, r.y2 - s - size.y));
            paintImage(MRect(r.x1, r.y2 - size.y + 1, r.x2, r.y2));
            break;
        case MContentData::ImageAbove:
            paintText(MRect(r.x1, r.y1 + s + size.y, r.x2, r.y2));
            paintImage(MRect(r.x1, r.y1, r.x2, r.y1 + size.y - 1));
            break;
        default:
            break;
        }
    } else if (text) {
        paintText(r);
    } else if (m.image) {
        paintImage(r);
    }
}

void MContent::Paint(MDrawer& drawer, const MRect& rect, MDrawState state) const
{
    const MDrawState saved = drawer.GetDrawState();
    // The caller's draw state is restored after painting.
    drawer.SetDrawState(state);
    Paint(drawer, rect);
    drawer.SetDrawState(saved);
}

// The total number of layouts made by every content so far.
uint64_t MContent::GetTextLayoutCount() { return textLayouts.load(); }
