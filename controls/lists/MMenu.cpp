/*
 * Builds a menu's rows from XML: each "item" child becomes an MMenuItem with its text, standard
 * icon and id, and an item that holds "item" children itself gets a nested MMenu.
 */
#include "controls/lists/MMenu.h"

#include "graphics/drawer/MStdNames.h"

MMenu::MMenu(MControl* owner, const MString& name) : MMenuT(owner, name) {}

MMenu::~MMenu() = default;

void MMenu::LoadXmlAttributes(MXMLItem& item)
{
    MMenuT::LoadXmlAttributes(item);
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem& child = *item.GetChild(i);
        if (child.GetName() != MString("item"))
            continue;
        const MStdIcon icon = child.HasAttribute(MString("icon"))
            ? MStdIcon(MParseStdIcon(child.GetAttribute(MString("icon"), MString())))
            : MStdIcon(-1);
        auto* row = new MMenuItem(child.GetAttribute(MString("text"), MString()), icon,
                                  child.GetAttribute(MString("id"), 0));
        for (int32_t j = 0; j < child.GetChildCount(); ++j)
            if (child.GetChild(j)->GetName() == MString("item")) {
                auto* sub = new MMenu(nullptr, MString());
                // The sub-menu reads this child as its own list, so its rows are the
                // grandchildren; the break gives each row one sub-menu, which the row owns.
                sub->LoadXmlAttributes(child);
                row->SetSubMenu(sub);
                break;
            }
        AddItem(row);
    }
}
