#pragma once

#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/core/MRefCountedObject.h"
#include "foundation/core/MTaggedHolder.h"
#include "foundation/text/MString.h"
#include "graphics/color/MColor.h"
#include "graphics/drawer/MDrawTypes.h"
#include "graphics/drawer/MStdIds.h"

#include <cstdint>
#include <memory>

class MAlphaMask;
class MBaseBitmap;
class MBitmap;
class MDrawer;
class MSTML;
class MStringFormatter;
class MXMLItem;

// The record that copies of a content share. A copy copies every field, the
// document deeply; an owned user value stays with the original.
class MContentData {
public:
    enum SetFlag : uint16_t { HasText = 1, HasImage = 2, HasSTML = 8, HasBorderX = 32, HasBorderY = 64 };
    enum ImageKind : int32_t { KindBitmap = 0, KindMask = 1, KindStdIcon = 2, KindStdBitmap = 3 };
    enum ImageSide : int32_t { ImageRight = 0, ImageLeft = 1, ImageBelow = 2, ImageAbove = 3 };

    MContentData();
    MContentData(const MContentData& other);
    MContentData& operator=(const MContentData&) = delete;
    virtual ~MContentData();

    // Every field but the alignment and the raw border values back to its
    // default; the document and an owned user value go.
    void Clear();

    uint16_t setFlags = 0;
    MString text;
    uint8_t textFlags = 8;
    uint8_t textAlpha = 255;
    int32_t textColorKind = 0; // an MStdColor, or -1 for textColor
    MColor textColor;
    int32_t font = -1; // an MStdFont, -1 for the drawer's default font
    uint8_t imageFlags = 0;
    uint8_t imageAlpha = 255;
    int32_t maskColorKind = 1;
    int32_t imageKind = KindBitmap;
    MBaseBitmap* image = nullptr; // kinds 0 and 1: borrowed, or ownedBitmap's
    int32_t imageId = 0; // kinds 2 and 3
    int32_t imageSide = ImageLeft;
    int32_t spacing = 0;
    std::unique_ptr<MSTML> stml;
    int16_t borderX = 0;
    int16_t borderY = 0;
    uint8_t alignment = 5;
    MTaggedHolder userData;
    // A bitmap the content owns: every record copied from this one shares it,
    // so it lives as long as the last content that shows it.
    std::shared_ptr<MBitmap> ownedBitmap;
};

// What a control shows: a text, an STML document, an image, or a text with
// an image beside it. Copies share one record until one of them changes.
class MContent : public MRefCountedObject<MContentData> {
public:
    MContent();
    // Text flags are taken as int so that a literal 0 is not read as a null image.
    MContent(const MString& text, int32_t textFlags);
    MContent(const char* literal, int32_t textFlags);
    MContent(const MStringFormatter& formatter, int32_t textFlags);
    MContent(MStdIcon icon, uint8_t imageFlags);
    MContent(MBitmap* bitmap, uint8_t imageFlags);
    MContent(MStdBitmap bitmap, uint8_t imageFlags);
    MContent(MAlphaMask* mask, uint8_t imageFlags);
    // A text with the image left of it.
    // An STML document laid out with the given text flags.
    static MContent FromSTML(const MString& markup, int32_t textFlags);
    MContent(const MString& text, MStdIcon icon);
    MContent(const MString& text, MBitmap* bitmap);
    MContent(const MString& text, MAlphaMask* mask);
    explicit MContent(std::unique_ptr<MSTML> document);

    // Setters; each first gives this content a record of its own.
    void SetText(const MString& text);
    void SetTextFlags(uint8_t flags);
    void SetSingleLine(bool on);
    void SetTextAlpha(uint8_t alpha);
    void SetImageAlpha(uint8_t alpha);
    void SetAlpha(uint8_t alpha);
    void SetTextColor(MColor color);
    void SetFont(int32_t font);
    // A borrowed bitmap: it must outlive every copy of the content.
    void SetBitmap(MBitmap* bitmap);
    // A bitmap the content keeps; the last copy that shows it frees it.
    void SetOwnedBitmap(std::unique_ptr<MBitmap> bitmap);
    // A borrowed mask, painted in the mask colour kind.
    void SetAlphaMask(MAlphaMask* mask);
    void SetStdIcon(MStdIcon icon);
    void SetStdBitmap(MStdBitmap bitmap);
    void SetTextAndIcon(const MString& text, MStdIcon icon);
    void SetImageFlags(uint8_t flags);
    void SetImageSide(int32_t side);
    void SetMaskColorKind(int32_t kind);
    void SetSpacing(int32_t spacing);
    void SetAlignment(uint8_t alignment);
    // Parses the mark-up into a new document; throws the parser's error.
    void SetSTML(const MString& markup);
    void SetSTMLDocument(std::unique_ptr<MSTML> document);
    void SetBorderX(int16_t border);
    void SetBorderY(int16_t border);
    void SetBorders(MPoint borders);
    void SetUserData(MTaggedHolder value);
    void LoadXml(MXMLItem& item);

    const MString& GetText() const { return Data().text; }
    uint8_t GetTextFlags() const { return Data().textFlags; }
    const MString& GetDisplayText() const { return Data().text; }
    // What a reader gets of the content: an STML document's text without mark-up, else the text.
    MString GetPlainText() const;
    uint8_t GetAlignment() const { return Data().alignment; }
    int32_t GetFont() const { return Data().font; }
    const MTaggedHolder& GetUserData() const { return Data().userData; }
    const MContentData& GetData() const { return Data(); }
    // The bitmap or mask to draw, or null.
    MBaseBitmap* GetImage(MDrawer& drawer) const;
    bool IsEmpty() const;
    bool IsPlainText() const;
    bool IsMultiLine() const;

    MPoint GetSize(MDrawer& drawer) const;
    void GetSize(MDrawer& drawer, int32_t& width, int32_t& height) const;
    int32_t GetWidthForHeight(MDrawer& drawer, int32_t height) const;
    int32_t GetHeightForWidth(MDrawer& drawer, int32_t width, int32_t* usedWidth = nullptr) const;
    int32_t GetMinimalWidth(MDrawer& drawer) const;
    int32_t GetMinimalHeight(MDrawer& drawer) const;
    void Paint(MDrawer& drawer, const MRect& rect) const;
    // Paints in the given draw state and restores the drawer's own.
    void Paint(MDrawer& drawer, const MRect& rect, MDrawState state) const;

    // Text layouts run by contents of this process, for measuring tests.
    static uint64_t GetTextLayoutCount();

private:
    const MContentData& Data() const { return *GetSharedData(); }
    MContentData& Edit();
    void SetImage(int32_t kind, MBaseBitmap* image, int32_t id);
};
