/*
 * An empty control reserving a minimum client size; zero layout ratios keep it from taking spare
 * space.
 */
#include "controls/basic/MSpacer.h"

#include "ui/value/MGuiNames.h"

MSpacer::MSpacer(MControl* parent, const MString& name, MPoint size) : MControl(parent, name)
{
    SetControlType(int32_t(MControlType::Empty));
    SetMinClientSizeX(size.x);
    SetMinClientSizeY(size.y);
    SetLayoutRatio(MPoint(0, 0));
}
