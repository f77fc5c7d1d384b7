#pragma once

#include "foundation/xml/MMLParser.h"
#include "graphics/stml/MSTMLTable.h"

class MBitmap;

// A named list of elements that an element of that name replays.
struct MSTMLTagSet {
    struct Element {
        MString name;
        MSTMLAttributes attributes;
        bool closing = false;
    };

    MString name;
    MList<Element, MListOwnsItems> elements;
};

// A rich text: parses the mark-up into a tree of items (the document is its
// root container) and measures and paints it through a drawer.
class MSTML : public MSTMLContainer, public MMLAttributeParser {
public:
    MSTML();
    explicit MSTML(const MString& text);
    // Clones the items and copies the images and the single-line default;
    // parse state and tag sets start afresh.
    MSTML(const MSTML& other);
    MSTML& operator=(const MSTML&) = delete;
    ~MSTML() override;

    MSTMLItem* Clone() const override { return new MSTML(*this); }

    void SetDefaultSingleLine(bool singleLine) { defaultSingleLine_ = singleLine; }
    // Appends the items of the text; mark-up the parser cannot read throws
    // its exception, keeping what was built before it.
    void Parse(const MString& text);

    // Font id -1 stands for the normal font; a colour of alpha 0 for the drawer's text colour.
    void Paint(MDrawer* drawer, int32_t fontId, MColor color, const MRect& r);
    int32_t MeasureHeight(MDrawer* drawer, int32_t width, int32_t* widthUsed, int32_t fontId);
    int32_t GetMinWidth(MDrawer* drawer, int32_t fontId);
    int32_t GetMinHeight(MDrawer* drawer, int32_t fontId);
    // The narrowest width at which the text is at most height high.
    int32_t GetWidthForHeight(MDrawer* drawer, int32_t height, int32_t fontId);
    using MSTMLContainer::GetMinHeight;
    using MSTMLContainer::GetMinWidth;
    using MSTMLContainer::MeasureHeight;
    using MSTMLContainer::Paint;

    // The document's text without mark-up, a line for each paragraph with text.
    MString GetPlainText() const
    {
        MString text;
        AppendPlainText(text);
        return text;
    }

    // Registers an image under number 0 (nothing when the table is full).
    void AddImage(MBitmap* image);
    MBitmap* FindImage(uint32_t number) const;

    bool OnElement(const MString& name, MSTMLAttributes* attributes, bool closing) override;
    bool OnText(const MString& text) override;

    static constexpr int32_t ImageSlots = 64;
    // Nested tag-set replays deeper than this are ignored.
    static constexpr int32_t MaxReplayDepth = 16;
    // A parse replays at most this many elements per character of its text;
    // replays beyond that are ignored, so no set of tag sets multiplies without end.
    static constexpr int64_t ReplayedElementsPerCharacter = 16;
    // Rows (tr, li) nested deeper than this make the parse throw.
    static constexpr int32_t MaxRowNesting = 64;

private:
    struct ImageSlot {
        uint32_t key = 0xFFFFFFFF;
        MBitmap* image = nullptr;
    };

    void Reset();
    void HandleElement(const MString& name, const MSTMLAttributes& attributes, bool closing);
    void ReplayTagSets(const MString& name, bool closing);
    void NewParagraph();
    void StartParagraph(const MSTMLAttributes& attributes);
    void EnsureParagraph();
    void NewRun();
    void ApplyStyleToRun();
    void AddInlineObject(MSTMLObject* object);
    void AddBlock(MSTMLItem* item);
    void RequireRowNestingRoom() const;
    void OpenRow(MSTMLTableRow* row);
    void CloseRow();
    static int32_t SlotOf(uint32_t key);

    ImageSlot images_[ImageSlots];
    MList<int32_t> fontStack_;
    MList<int32_t> colorStack_;
    MList<uint8_t> alphaStack_;
    int32_t invertCount_ = 0;
    MSTMLContainer* container_ = nullptr;
    MSTMLParagraph* paragraph_ = nullptr;
    MList<MSTMLTableRow*> tableStack_;
    uint8_t alignment_ = 3;
    bool defaultSingleLine_ = false;
    MList<MSTMLTagSet, MListOwnsItems> tagSets_;
    MSTMLTagSet* definingTagSet_ = nullptr;
    MList<const MSTMLTagSet*> replaying_; // the sets being replayed, outermost first
    int64_t replayBudget_ = 0;
};
