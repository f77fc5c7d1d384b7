/*
 * Loads a tree control from XML. After the base attributes it builds a new owned root from the
 * first "item" child and selects the item marked there. It then applies the check box, root and
 * open flags.
 */
#include "controls/lists/MTreeControl.h"

MTreeControl::MTreeControl(MControl* parent, const MString& name) : MTreeControlT(parent, name) {}

MTreeControl::~MTreeControl() = default;

void MTreeControl::LoadXmlAttributes(MXMLItem& element)
{
    MTreeControlT::LoadXmlAttributes(element);
    // CreateRoot goes through SetRoot, which deletes any previous owned root and clears the
    // selection and top row.
    CreateRoot();
    SetFlag(FlagOwnsItems, true);
    MXMLItem* first = nullptr;
    for (int32_t i = 0; i < element.GetChildCount() && !first; ++i)
        if (element.GetChild(i)->GetName() == MString("item"))
            first = element.GetChild(i);
    if (!first)
        first = new MXMLItem(&element, MString("item"));
    MTreeControlItem* marked = GetRoot()->LoadXml(*first);
    Actualise();
    // The marked item is selected without posting a selection change.
    if (marked)
        SetSelected(marked, false);
    if (element.HasAttribute(MString("checkboxes")))
        SetFlag(FlagCheckBoxes, element.GetAttribute(MString("checkboxes"), 0) != 0);
    if (element.HasAttribute(MString("showroot")))
        SetFlag(FlagShowRoot, element.GetAttribute(MString("showroot"), 0) != 0);
    if (element.HasAttribute(MString("open")))
        OpenAll(GetRoot(), element.GetAttribute(MString("open"), 0) != 0);
}
