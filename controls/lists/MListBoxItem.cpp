/*
 * Defines how rows are built, loaded from XML and measured; both row types measure their content
 * with MComputeContentHeight at the width the list passes.
 */
#include "controls/lists/MListBoxItem.h"

#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControlContent.h"

MListBoxItem::MListBoxItem() { caption.SetSingleLine(true); }

MListBoxItem::MListBoxItem(const MContent& content) : caption(content) { caption.SetSingleLine(true); }

void MListBoxItem::LoadXml(MXMLItem& item)
{
    caption.LoadXml(item);
    // Only the low two bits are kept, so check="5" stores 1.
    if (item.HasAttribute(MString("check")))
        SetCheckState(item.GetAttribute(MString("check"), 0));
    // A feature is set when the low byte of its attribute is nonzero, so "256" clears it.
    const auto bitFrom = [&](const char* name, auto set) {
        if (item.HasAttribute(MString(name)))
            (this->*set)((item.GetAttribute(MString(name), 0) & 0xFF) != 0);
    };
    bitFrom("hascheckbox", &MListBoxItem::SetHasCheckBox);
    bitFrom("enabled", &MListBoxItem::SetEnabled);
    bitFrom("selected", &MListBoxItem::SetSelected);
}

int32_t MListBoxItem::MeasureHeight(MControl* control, int32_t width, uint8_t) const
{
    return MComputeContentHeight(control, caption, width);
}

// The measured content is the one GetContent builds from the text.
int32_t MStringListBoxItem::MeasureHeight(MControl* control, int32_t width, uint8_t state) const
{
    return MComputeContentHeight(control, GetContent(state), width);
}
