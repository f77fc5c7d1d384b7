#pragma once

#include "controls/lists/MListBoxItem.h"
#include "controls/lists/MListBoxT.h"

// The list box of MListBoxItem rows that windows declare in XML ("listbox"
// with one "item" child per row) and code creates directly.
class MListBox : public MListBoxT<MList<MListBoxItem, MListOwnsItems>> {
public:
    MListBox(MControl* parent, const MString& name);
    ~MListBox() override;

    // The list's attributes, then the "item" children appended as rows, then
    // "selected" again (now that rows exist) and "checkboxes" (the same flag as "itemchecks").
    void LoadXmlAttributes(MXMLItem& item) override;
};

// The list box of plain strings.
using MStringListBox = MListBoxT<MList<MStringListBoxItem, MListOwnsItems>>;
