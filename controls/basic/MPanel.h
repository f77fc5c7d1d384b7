#pragma once

#include "ui/control/MControl.h"

// A grouping control that leaves focus and mouse to its parent: a styled
// panel, or a plain help-sharing area. Collapsing it posts its notify event.
class MPanel : public MControl {
public:
    MPanel(MControl* parent, const MString& name, bool isPanel);
    void OnCollapsedChanged() override;
};

// An invisible panel that only groups its children.
class MContainer : public MPanel {
public:
    MContainer(MControl* parent, const MString& name);
    ~MContainer() override;
};
