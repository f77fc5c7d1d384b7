#pragma once

#include "controls/lists/MListBoxBase.h"
#include "foundation/core/MTaggedHolder.h"
#include "ui/value/MContent.h"

#include <cstdint>

// The row of MListBox: a single-line caption (text, STML, icon or bitmap)
// and the owner's value for the row.
class MListBoxItem : public MListBoxItemBaseWithFeatures {
public:
    MListBoxItem();
    // A copy of the content, made single-line.
    explicit MListBoxItem(const MContent& content);

    // The "item" element: the caption attributes, then "check", "hascheckbox", "enabled" and "selected".
    void LoadXml(MXMLItem& item);

    // The row operations the list template calls (the state byte is not used here).
    MContent GetContent(uint8_t) const { return caption; }
    MString GetText() const { return caption.GetText(); }
    int32_t MeasureHeight(MControl* control, int32_t width, uint8_t) const;

    MContent caption;
    MTaggedHolder userValue;
};

// The row of the string list box: a plain text.
class MStringListBoxItem : public MListBoxItemBaseWithFeatures {
public:
    explicit MStringListBoxItem(const MString& text) : text(text) {}

    // A single-line, vertically centred caption made from the text.
    MContent GetContent(uint8_t) const { return MContent(text, 0x18); }
    MString GetText() const { return text; }
    int32_t MeasureHeight(MControl* control, int32_t width, uint8_t state) const;

    MString text;
    MTaggedHolder userValue;
};

// How the list template treats an item type. Items answer GetContent,
// GetText and MeasureHeight themselves; a type whose list keeps no row state
// in the saved window state (menus, drop-downs, the component list)
// specialises this with saveRows false. A specialisation with exactKeysFirst
// true makes lookups by key text prefer the exact text to one equal under folding.
template <typename T>
struct MListBoxItemTraits {
    static constexpr bool saveRows = true;
};
