#pragma once

#include "controls/lists/MTreeControlItem.h"
#include "controls/lists/MTreeControlT.h"

// The tree of MTreeControlItem rows that windows declare in XML
// ("treecontrol" with nested "item" elements) and code builds directly.
class MTreeControl : public MTreeControlT<MTreeControlItem> {
public:
    MTreeControl(MControl* parent, const MString& name);
    ~MTreeControl() override;

    // The tree's attributes; a new root read from the first "item" child (its
    // last item marked "selected" becomes the selection); "checkboxes",
    // "showroot", and "open" for every item below the root.
    void LoadXmlAttributes(MXMLItem& element) override;
};
