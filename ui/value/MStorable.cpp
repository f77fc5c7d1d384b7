/*
 * Saves the value's text as an attribute under its name, and loads it back or falls back to the
 * default when the attribute is absent.
 */
#include "ui/value/MStorable.h"

#include "foundation/xml/MXMLItem.h"

// The base ignores the text; subclasses that hold a value override it.
void MStorable::SetValueString(const MString&) {}

bool MStorable::SaveAttribute(MXMLItem& item)
{
    item.SetAttribute(name_, GetValueString());
    return true;
}

void MStorable::LoadAttribute(MXMLItem& item)
{
    if (item.HasAttribute(name_))
        SetValueString(item.GetAttribute());
    else
        SetDefault();
}
