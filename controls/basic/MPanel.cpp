/*
 * Sets up grouping controls that skip tab focus and pass the mouse to their parent; the container
 * is the non-panel variant.
 */
#include "controls/basic/MPanel.h"

#include "ui/value/MGuiNames.h"

MPanel::MPanel(MControl* parent, const MString& name, bool isPanel) : MControl(parent, name)
{
    SetTabStop(false);
    SetPassMouseToParent(true);
    SetControlType(int32_t(isPanel ? MControlType::Panel : MControlType::Empty));
    ApplyStyleDefaultSize();
    // Only the non-panel kind uses its parent's help.
    if (!isPanel) {
        SetHelpContainer(true);
        SetUseParentHelp(true);
    }
}

void MPanel::OnCollapsedChanged() { PostChange(); }

MContainer::MContainer(MControl* parent, const MString& name) : MPanel(parent, name, false) {}

MContainer::~MContainer() = default;
