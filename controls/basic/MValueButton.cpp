/*
 * Sets up the value button as an edit-type control that drags vertically, highlights on hover and
 * draws its level bar at a fixed translucency, and adds its translated name and description to
 * generated documentation.
 */
#include "controls/basic/MValueButton.h"

#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"

namespace {

constexpr uint8_t LevelBarAlpha = 50;

} // namespace

MValueButton::MValueButton(MControl* parent, const MString& name, MValue* value, bool ownsValue)
    : MControlValueVerticalDragging(parent, name, value, ownsValue)
{
    SetControlType(int32_t(MControlType::Edit));
    SetFillAlpha(LevelBarAlpha);
    SetHighlightOnHover(true);
    SetLayoutRatioY(0);
    ApplyStyleDefaultSize();
}

MValueButton::~MValueButton() = default;

uint8_t MValueButton::GetGrowAxes() { return 1; }

void MValueButton::GenerateDoc(MXMLItem& item)
{
    // The base class writes its attributes first; the two set here then add this control's
    // description and display name.
    MControlValueVerticalDragging::GenerateDoc(item);
    item.SetAttribute(
        MString("control"),
        TranslateText(
            MString("Value button is an alternative to the tracker and its main advantage is that it is very "
                    "small. In some cases the button simply serves as a clickable item and a menu is shown "
                    "when clicked. However mouse wheel and other controls still do work.")));
    item.SetAttribute(MString("controlname"), TranslateText(MString("Value button")));
}
