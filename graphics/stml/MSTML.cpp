/*
 * Parses a small markup language into a tree of paragraphs, runs, table rows, cells and block
 * objects, then measures and paints that tree through the container base class. The parser calls
 * OnElement and OnText. HandleElement keeps stacks of font, colour and alpha, an invert counter,
 * an alignment, the current container and paragraph, and a stack of open table rows. When the
 * style changes, a new run is started that captures the tops of those stacks. Named tag sets
 * record element sequences and replay them when an unknown element carries their name, bounded by
 * a depth limit and a budget scaled to the text length.
 */
#include "graphics/stml/MSTML.h"
#include "foundation/containers/MEnumNameTable.h"
#include "foundation/xml/MMLTokenizer.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MStdIds.h"
#include "graphics/font/MTextLayout.h"

#include <algorithm>

namespace {

// The tags in the order they are tested; a tag set named like one is never used.
enum Tag : int32_t {
    // HandleElement derives ids by subtracting enum values, so Bold..Large4, ColorRed..ColorBlue
    // and Left..Justify must stay contiguous and in this order.
    TagSet,
    Bold,
    Italic,
    Small,
    Large1,
    Large2,
    Large3,
    Large4,
    Normal,
    ColorText,
    ColorRed,
    ColorGreen,
    ColorBlue,
    Invert,
    Alpha,
    Left,
    Center,
    Right,
    Justify,
    Paragraph,
    Header1,
    Header2,
    Row,
    Cell,
    Image,
    HLine,
    Rectangle,
    Indicator,
    ListItem,
};

// Each name sits at its Tag's index, so this list must follow the enum order exactly.
const char* const tagNames[]
    = {"tagset",  "b",       "i",     "s",  "l1",    "l2",    "l3",        "l4",        "normal",  "cd",
       "cred",    "cgreen",  "cblue", "ci", "alpha", "left",  "center",    "right",     "justify", "p",
       "header1", "header2", "tr",    "td", "img",   "hline", "rectangle", "indicator", "li"};
const MEnumNameTable tagTable(tagNames);

// Stands in when the parser passes no attributes, so handlers always get a list.
const MSTMLAttributes noAttributes;

// When a name appears more than once, the last value wins; found reports whether any matched.
MString ValueOf(const MSTMLAttributes& attributes, const char* name, bool& found)
{
    MString value;
    found = false;
    for (int32_t k = 0; k < attributes.GetCount(); ++k)
        if (attributes.GetItem(k)->GetName() == name) {
            value = attributes.GetItem(k)->GetValue();
            found = true;
        }
    return value;
}

// The bottom entry is never removed, so unbalanced closing tags still leave a style for
// ApplyStyleToRun to read.
template <typename T>
void Pop(MList<T>& stack)
{
    if (stack.GetCount() > 1)
        stack.RemoveAt(stack.GetCount() - 1);
}

} // namespace

MSTML::MSTML() { Reset(); }

MSTML::MSTML(const MString& text) : MSTML() { Parse(text); }

// Copies the parsed tree and the image table, but starts the parse state afresh, with container_
// pointing at the copy and no tag sets.
MSTML::MSTML(const MSTML& other)
    : MSTMLContainer(other),
      MMLAttributeParser(),
      defaultSingleLine_(other.defaultSingleLine_)
{
    std::copy(std::begin(other.images_), std::end(other.images_), std::begin(images_));
    Reset();
}

MSTML::~MSTML() = default;

void MSTML::Reset()
{
    // Each stack is seeded with a base entry (-1, -1, 255) that Pop keeps, so GetLastItem always
    // has a value.
    fontStack_ = MList<int32_t>();
    fontStack_.Add(-1);
    colorStack_ = MList<int32_t>();
    colorStack_.Add(-1);
    alphaStack_ = MList<uint8_t>();
    alphaStack_.Add(255);
    container_ = this;
    invertCount_ = 0;
    paragraph_ = nullptr;
    // 3 is the value Justify gives alignment_ (tag - Left).
    alignment_ = 3;
    tagSets_.DeleteAll();
    definingTagSet_ = nullptr;
    replaying_ = MList<const MSTMLTagSet*>();
    replayBudget_ = 0;
}

void MSTML::Parse(const MString& text)
{
    Reset();
    // The replay budget grows with the text: each character allows ReplayedElementsPerCharacter
    // replayed elements.
    replayBudget_ = int64_t(text.GetLength()) * ReplayedElementsPerCharacter;
    MMLTokenizer tokenizer(text);
    MMLAttributeParser::Parse(tokenizer);
}

// --- Measuring and painting -----------------------------------------------

void MSTML::Paint(MDrawer* drawer, int32_t fontId, MColor color, const MRect& r)
{
    const MSTMLRenderContext context(this, drawer, fontId, color);
    // Layout must run for the target size before painting.
    Layout(context, r.GetWidth(), r.GetHeight());
    MSTMLContainer::Paint(context, r, false);
}

int32_t MSTML::MeasureHeight(MDrawer* drawer, int32_t width, int32_t* widthUsed, int32_t fontId)
{
    // Measuring draws nothing, so a transparent colour is enough.
    const MSTMLRenderContext context(this, drawer, fontId, MColor(0, 0, 0, 0));
    int32_t used = 0;
    const int32_t h = MSTMLContainer::MeasureHeight(context, width, used);
    if (widthUsed)
        *widthUsed = used;
    return h;
}

int32_t MSTML::GetMinWidth(MDrawer* drawer, int32_t fontId)
{
    return MSTMLContainer::GetMinWidth(MSTMLRenderContext(this, drawer, fontId, MColor(0, 0, 0, 0)));
}

int32_t MSTML::GetMinHeight(MDrawer* drawer, int32_t fontId)
{
    return MSTMLContainer::GetMinHeight(MSTMLRenderContext(this, drawer, fontId, MColor(0, 0, 0, 0)));
}

int32_t MSTML::GetWidthForHeight(MDrawer* drawer, int32_t wanted, int32_t fontId)
{
    // hi is the width used with no limit. The search keeps height(lo) > wanted and height(hi) <=
    // wanted, and returns the narrowest width that fits. For example, lo 100 and hi 400 first test
    // 250.
    int32_t lo = GetMinWidth(drawer, fontId);
    int32_t hi = 0;
    MeasureHeight(drawer, 2147483647, &hi, fontId);
    if (int64_t(hi) - lo < 2)
        return hi;
    while (int64_t(hi) - lo > 1) {
        const int32_t mid = int32_t((int64_t(lo) + hi) / 2);
        if (MeasureHeight(drawer, mid, nullptr, fontId) > wanted)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// --- Images ---------------------------------------------------------------

int32_t MSTML::SlotOf(uint32_t key)
{
    const uint32_t a = key >> 8;
    // Folds the key's bytes together and keeps the low 6 bits, giving a starting slot in 0..63.
    return int32_t((((a ^ key) >> 16) ^ a ^ key) & 63);
}

void MSTML::AddImage(MBitmap* image)
{
    for (int32_t k = 0, slot = SlotOf(0); k < ImageSlots; ++k, slot = (slot + 1) & 63)
        if (images_[slot].key == 0xFFFFFFFF) {
            images_[slot] = {0, image};
            return;
        }
}

MBitmap* MSTML::FindImage(uint32_t number) const
{
    // Linear probing from the key's slot, wrapping at 64 and giving up after ImageSlots probes;
    // null when the number is absent.
    for (int32_t k = 0, slot = SlotOf(number); k < ImageSlots; ++k, slot = (slot + 1) & 63)
        if (images_[slot].key == number)
            return images_[slot].image;
    return nullptr;
}

// --- Parser callbacks -----------------------------------------------------

bool MSTML::OnElement(const MString& name, MSTMLAttributes* attributes, bool closing)
{
    HandleElement(name, attributes ? *attributes : noAttributes, closing);
    return false;
}

void MSTML::HandleElement(const MString& name, const MSTMLAttributes& attributes, bool closing)
{
    const int32_t tag = tagTable.Find(name);
    // An opening tagset starts recording under its name attribute, and the closing tag stops
    // recording.
    if (tag == TagSet) {
        if (closing) {
            definingTagSet_ = nullptr;
        } else {
            bool found;
            auto* set = new MSTMLTagSet;
            set->name = ValueOf(attributes, "name", found);
            tagSets_.Add(set);
            definingTagSet_ = set;
        }
        return;
    }
    // While a set is being defined, every other element, known tags included, is stored for replay
    // instead of being applied.
    if (definingTagSet_) {
        auto* element = new MSTMLTagSet::Element;
        element->name = name;
        element->attributes = attributes;
        element->closing = closing;
        definingTagSet_->elements.Add(element);
        return;
    }
    bool styleChanged = false;
    switch (tag) {
    case Bold:
    case Italic:
    case Small:
    case Large1:
    case Large2:
    case Large3:
    case Large4:
    case Normal:
        if (closing)
            Pop(fontStack_);
        else
            fontStack_.Add(tag == Normal ? 0 : tag - Bold + 1);
        styleChanged = true;
        break;
    case ColorText:
    case ColorRed:
    case ColorGreen:
    case ColorBlue:
        if (closing)
            Pop(colorStack_);
        else
            colorStack_.Add(tag == ColorText ? 0 : tag - ColorRed + 2);
        styleChanged = true;
        break;
    case Invert:
        // A counter rather than a flag, so nested inverts switch off only after the outermost one
        // closes.
        invertCount_ += closing ? -1 : 1;
        styleChanged = true;
        break;
    case Alpha:
        if (closing) {
            Pop(alphaStack_);
        } else {
            bool found;
            const MString value = ValueOf(attributes, "value", found);
            // A missing value attribute means fully opaque.
            alphaStack_.Add(found ? uint8_t(value.ToInt()) : uint8_t(255));
        }
        styleChanged = true;
        break;
    case Left:
    case Center:
    case Right:
    case Justify:
    case Paragraph:
        if (closing) {
            paragraph_ = nullptr;
        } else {
            // Left..Justify store 0..3. The alignment persists for every later paragraph, while a
            // plain p keeps the current one.
            if (tag != Paragraph)
                alignment_ = uint8_t(tag - Left);
            StartParagraph(attributes);
        }
        break;
    case Header1:
    case Header2:
        if (closing) {
            Pop(fontStack_);
            // Closing a header starts two paragraphs: the first stays empty and text continues in
            // the second.
            StartParagraph(attributes);
            StartParagraph(attributes);
        } else {
            // A header that follows content in a paragraph gets the same two-paragraph break
            // before it.
            if (paragraph_) {
                StartParagraph(attributes);
                StartParagraph(attributes);
            }
            fontStack_.Add(tag == Header1 ? 4 : 5);
        }
        styleChanged = true;
        break;
    case Row:
        if (closing) {
            CloseRow();
        } else if (container_) {
            // Rows nest through cells; past MaxRowNesting open rows the markup is rejected with an
            // exception.
            RequireRowNestingRoom();
            auto* row = new MSTMLTableRow;
            row->ParseAttributes(attributes);
            OpenRow(row);
        }
        break;
    case Cell:
        // A cell outside any row is ignored.
        if (tableStack_.IsEmpty())
            break;
        if (closing) {
            if (tableStack_.GetLastItem()->cells.IsEmpty())
                break;
            // Between cells there is no container, so text and objects there are dropped until the
            // next cell or the row's end.
            container_ = nullptr;
        } else {
            auto* cell = new MSTMLTableCell;
            cell->ParseAttributes(attributes);
            tableStack_.GetLastItem()->cells.Add(cell);
            container_ = cell;
        }
        paragraph_ = nullptr;
        break;
    case Image:
        if (!closing && container_) {
            auto* image = new MSTMLImage;
            image->ParseAttributes(attributes);
            AddInlineObject(image);
        }
        break;
    case HLine:
        if (!closing && container_) {
            auto* line = new MSTMLLine;
            line->ParseAttributes(attributes);
            // A rule ends the paragraph, so following text starts a new one below it.
            AddBlock(line);
            paragraph_ = nullptr;
        }
        break;
    case Rectangle:
        if (!closing && container_) {
            auto* rectangle = new MSTMLRectangle;
            rectangle->ParseAttributes(attributes);
            AddBlock(rectangle);
        }
        break;
    case Indicator:
        if (!closing && container_) {
            auto* indicator = new MSTMLIndicator;
            indicator->ParseAttributes(attributes);
            AddBlock(indicator);
        }
        break;
    // A list item is a two-cell row: a self-sizing, centred bullet cell, and a text cell that
    // becomes the container. The size attribute picks Bullet1 for 1, Bullet2 for 2 (the default)
    // and Bullet3 otherwise.
    case ListItem:
        if (closing) {
            CloseRow();
        } else if (container_) {
            RequireRowNestingRoom();
            bool found;
            const MString sizeText = ValueOf(attributes, "size", found);
            const int32_t size = found ? sizeText.ToInt() : 2;
            auto* row = new MSTMLTableRow;
            auto* bullet = new MSTMLTableCell;
            bullet->autosize = true;
            bullet->valign = MSTMLPlaceCenter;
            auto* icon = new MSTMLImage;
            icon->source = MSTMLImage::StdIcon;
            icon->number = int32_t(size == 1       ? MStdIcon::Bullet1
                                       : size == 2 ? MStdIcon::Bullet2
                                                   : MStdIcon::Bullet3);
            bullet->children.Add(icon);
            row->cells.Add(bullet);
            auto* text = new MSTMLTableCell;
            row->cells.Add(text);
            OpenRow(row);
            container_ = text;
        }
        break;
    default:
        // Any unrecognised name is treated as a possible tag-set invocation.
        ReplayTagSets(name, closing);
        break;
    }
    // Style tags met while no container is open start no run; the next paragraph takes the style
    // when it is created.
    if (styleChanged && container_)
        NewRun();
}

// A set is not replayed inside its own replay, and the whole parse replays
// no more elements than its budget allows.
void MSTML::ReplayTagSets(const MString& name, bool closing)
{
    // Stops once the chain of nested replays reaches MaxReplayDepth.
    if (replaying_.GetCount() >= MaxReplayDepth)
        return;
    // Index access: the list does not change while no tag set is being defined.
    for (int32_t s = 0; s < tagSets_.GetCount(); ++s) {
        const MSTMLTagSet* set = tagSets_.GetItem(s);
        // Every set with a matching name is replayed, except those already active in the current
        // chain.
        if (!(set->name == name) || replaying_.IndexOf(set) >= 0)
            continue;
        replaying_.Add(set);
        const int32_t n = set->elements.GetCount();
        for (int32_t i = 0; i < n && replayBudget_ > 0; ++i) {
            // Closing replays the opening elements backwards, each as a closing one.
            const MSTMLTagSet::Element* e = set->elements.GetItem(closing ? n - 1 - i : i);
            // Closing replays the set in reverse order and skips its closing elements. For
            // example, a set [b, cred] closes as /cred then /b.
            if (closing && e->closing)
                continue;
            --replayBudget_;
            HandleElement(e->name, e->attributes, closing || e->closing);
        }
        replaying_.RemoveAt(replaying_.GetCount() - 1);
    }
}

bool MSTML::OnText(const MString& text)
{
    // Text with no container, e.g. between table cells, is discarded.
    if (!container_)
        return false;
    EnsureParagraph();
    MSTMLRun* run = paragraph_->runs.GetLastItem();
    if (run->text.GetLength() != 0) {
        run->text.Append(text);
    } else if (paragraph_->runs.GetCount() == 1) {
        int32_t start = 0;
        while (start < text.GetLength() && text.GetChar(start).Code() < 33)
            ++start;
        run->text = start == 0 ? text : text.Mid(start);
    } else {
        run->text = text; // shares the parser's string
    }
    return false;
}

// --- Building -------------------------------------------------------------

void MSTML::NewParagraph()
{
    auto* paragraph = new MSTMLParagraph;
    // The flags combine the 0..3 alignment with the single-line bit when the document defaults to
    // single lines.
    paragraph->flags = uint8_t(alignment_ | (defaultSingleLine_ ? MTextLayoutSingleLine : 0));
    container_->children.Add(paragraph);
    paragraph_ = paragraph;
    // Every paragraph starts with one run that is styled from the current stack tops.
    paragraph->runs.Add(new MSTMLRun);
    ApplyStyleToRun();
}

void MSTML::StartParagraph(const MSTMLAttributes& attributes)
{
    if (!container_)
        return;
    NewParagraph();
    paragraph_->ParseAttributes(attributes);
}

void MSTML::EnsureParagraph()
{
    if (!paragraph_)
        NewParagraph();
}

void MSTML::NewRun()
{
    EnsureParagraph();
    // An empty last run is restyled instead of being followed by another, so consecutive style
    // tags leave no empty runs.
    if (paragraph_->runs.GetLastItem()->text.GetLength() > 0)
        paragraph_->runs.Add(new MSTMLRun);
    ApplyStyleToRun();
}

void MSTML::ApplyStyleToRun()
{
    MSTMLRun* run = paragraph_->runs.GetLastItem();
    run->fontId = fontStack_.GetLastItem();
    run->colorId = colorStack_.GetLastItem();
    run->alpha = alphaStack_.GetLastItem();
    run->invert = invertCount_ > 0;
}

void MSTML::AddInlineObject(MSTMLObject* object)
{
    NewRun();
    MSTMLRun* run = paragraph_->runs.GetLastItem();
    // The object sits alone in a run holding one space. The NewRun calls around it make sure
    // neither earlier nor later text shares that run.
    run->text = MString(" ");
    run->object = object;
    NewRun();
}

void MSTML::AddBlock(MSTMLItem* item) { container_->children.Add(item); }

void MSTML::RequireRowNestingRoom() const
{
    if (tableStack_.GetCount() >= MaxRowNesting)
        MThrowInvalidMarkup("Tables are nested too deeply.");
}

void MSTML::OpenRow(MSTMLTableRow* row)
{
    // The row becomes the container's child and the top of the table stack. Content goes nowhere
    // until a cell opens.
    container_->children.Add(row);
    tableStack_.Add(row);
    container_ = nullptr;
    paragraph_ = nullptr;
}

void MSTML::CloseRow()
{
    if (tableStack_.IsEmpty())
        return;
    tableStack_.RemoveAt(tableStack_.GetCount() - 1);
    // Closing the outermost row returns to the document itself. Otherwise the enclosing row's last
    // cell becomes the container again, or none if that row has no cells.
    if (tableStack_.IsEmpty()) {
        container_ = this;
    } else {
        MSTMLTableRow* top = tableStack_.GetLastItem();
        container_ = top->cells.IsEmpty() ? nullptr : top->cells.GetLastItem();
    }
    paragraph_ = nullptr;
}
