#pragma once

#include "ui/control/MControl.h"

// Empty room of a fixed minimal client size that takes no spare space.
class MSpacer : public MControl {
public:
    MSpacer(MControl* parent, const MString& name, MPoint size);
};
