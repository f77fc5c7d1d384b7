#pragma once

#include "controls/lists/MMenuItem.h"
#include "controls/lists/MMenuT.h"

// The menu of MMenuItem rows: context menus built in code, and the sub-menus
// that nested "item" elements describe.
class MMenu : public MMenuT<MList<MMenuItem, MListOwnsItems>> {
public:
    MMenu(MControl* owner, const MString& name);
    ~MMenu() override;

    // The list's attributes, then one item per "item" child ("text", "icon",
    // "id"); an "item" child of an item is that item's own sub-menu.
    void LoadXmlAttributes(MXMLItem& item) override;
};
