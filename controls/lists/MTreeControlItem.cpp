/*
 * Builds tree rows: each new item starts enabled, open and with a check box. LoadXml fills an item
 * from its element and then recursively creates and fills one child per nested "item" element. It
 * reports which item carries the "selected" attribute.
 */
#include "controls/lists/MTreeControlItem.h"

#include "foundation/xml/MXMLItem.h"

MTreeControlItem::MTreeControlItem()
    : MListBoxItemBaseWithFeatures(Enabled | Open | HasCheck),
      caption(MString(), 0x18)
{
}

MTreeControlItem::MTreeControlItem(const MString& text)
    : MListBoxItemBaseWithFeatures(Enabled | Open | HasCheck),
      caption(text, 0x18)
{
}

bool MTreeControlItem::IsDescendantOf(const MTreeControlItem* item) const
{
    // The walk starts at the parent, so an item is never its own descendant; the root has no
    // ancestors and always gives false.
    for (const MTreeControlItem* p = GetParent(); p; p = p->GetParent())
        if (p == item)
            return true;
    return false;
}

MTreeControlItem* MTreeControlItem::LoadXml(MXMLItem& element)
{
    caption.LoadXml(element);
    caption.SetSingleLine(true);
    if (element.HasAttribute(MString("check")))
        SetCheckState(element.GetAttribute(MString("check"), 0));
    const auto bitFrom = [&](const char* name, void (MListBoxItemBaseWithFeatures::*set)(bool)) {
        if (element.HasAttribute(MString(name)))
            (this->*set)((element.GetAttribute(MString(name), 0) & 0xFF) != 0);
    };
    bitFrom("hascheckbox", &MTreeControlItem::SetHasCheckBox);
    bitFrom("enabled", &MTreeControlItem::SetEnabled);
    bitFrom("open", &MTreeControlItem::SetOpen);
    MTreeControlItem* marked = element.GetAttribute(MString("selected"), 0) != 0 ? this : nullptr;
    for (int32_t i = 0; i < element.GetChildCount(); ++i) {
        MXMLItem& child = *element.GetChild(i);
        if (child.GetName() != MString("item"))
            continue;
        auto* item = new MTreeControlItem();
        // The child is attached before it loads, so its own subtree is built beneath it in
        // document order.
        AddChild(item);
        // A mark found later in the subtree replaces an earlier one, which makes the last marked
        // item win.
        if (MTreeControlItem* found = item->LoadXml(child))
            marked = found;
    }
    return marked;
}
