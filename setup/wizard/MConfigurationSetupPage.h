#pragma once

#include "controls/basic/MCheckBox.h"
#include "setup/wizard/MSetupPage.h"

// The setup type: one box for each configuration offered on this system, of
// which exactly one is chosen; "Next >" stores the choice in the window's
// ConfigurationId, Setup and X64. Skipped when at most one is offered.
class MConfigurationSetupPage : public MSetupPage {
public:
    // A configuration without "id" or "name" throws.
    MConfigurationSetupPage(MSetupWindow* window, const MString& name);

    int32_t SkipPage(int32_t direction) override;
    int32_t CanGoNext() override;
    // A 64-bit configuration on a 32-bit system is refused with a box and an
    // exception that keeps the wizard on the page. With nothing offered the
    // window keeps its defaults.
    int32_t OnNext() override;

    bool OnBoxChanged(MOnNotifyParams* params);
    const MCheckBoxGroup& GetGroup() const { return group_; }
    int32_t GetCount() const { return count_; }

private:
    MCheckBoxGroup group_;
    int32_t count_ = 0;
    bool is64_;
};
