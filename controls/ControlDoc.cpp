/*
 * Fills an item with a control's help: its translated name and description become the
 * "controlname" and "control" attributes, and each usage line becomes a translated "controlitem"
 * child.
 */
#include "controls/ControlDoc.h"

#include "foundation/text/MTranslation.h"

void AddControlDoc(MXMLItem& item, const char* name, const char* description,
                   std::initializer_list<const char*> usage)
{
    item.SetAttribute(MString("controlname"), TranslateText(MString(name)));
    item.SetAttribute(MString("control"), TranslateText(MString(description)));
    for (const char* line : usage)
        (new MXMLItem(&item, MString("controlitem")))->SetText(TranslateText(MString(line)));
}
