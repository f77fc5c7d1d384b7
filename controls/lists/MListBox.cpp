/*
 * Adds XML loading to the list box of MListBoxItem rows: each "item" child becomes a row owned by
 * the list box and appended after any rows it already has.
 */
#include "controls/lists/MListBox.h"

MListBox::MListBox(MControl* parent, const MString& name) : MListBoxT(parent, name) {}

MListBox::~MListBox() = default;

void MListBox::LoadXmlAttributes(MXMLItem& item)
{
    MListBoxT::LoadXmlAttributes(item);
    EnsureItemList();
    SetFlag(FlagOwnsItems, true);
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem& child = *item.GetChild(i);
        if (child.GetName() != MString("item"))
            continue;
        // The row is held in a unique pointer so it is freed if LoadXml throws before the list
        // takes it over.
        auto row = std::make_unique<MListBoxItem>();
        row->LoadXml(child);
        AddItem(row.release());
    }
    if (item.HasAttribute(MString("selected")))
        SelectItem(item.GetAttribute(MString("selected"), 0), false);
    if (item.HasAttribute(MString("checkboxes")))
        SetFlag(FlagItemChecks, item.GetAttribute(MString("checkboxes"), 0) != 0);
}
