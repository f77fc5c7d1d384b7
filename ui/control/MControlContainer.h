#pragma once

#include "ui/control/MControl.h"

// The plain container control (the XML element "control"), of its style's default size.
class MControlContainer : public MControl {
public:
    MControlContainer(MControl* parent, const MString& name);
};
