/*
 * Builds a plain container control sized to its style's default.
 */
#include "ui/control/MControlContainer.h"

MControlContainer::MControlContainer(MControl* parent, const MString& name) : MControl(parent, name)
{
    ApplyStyleDefaultSize();
}
