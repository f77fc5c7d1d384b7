#pragma once

#include "setup/wizard/MSetupPage.h"

class MCheckBox;
class MMultiLineEdit;
class MXMLItem;

// The licence agreement: the text of the payload item that the licence
// element addresses, read-only, and the box that must be ticked before
// "Next >" is enabled. Until then the box has the keyboard focus, so that
// Return or Space ticks it instead of reaching "Exit"; ticked, the focus is
// on "Next >" again.
class MLicenceSetupPage : public MSetupPage {
public:
    // A licence element without "filestart" or "filesize", or a damaged item, throws.
    MLicenceSetupPage(MSetupWindow* window, const MString& name, MXMLItem& licence);

    int32_t CanGoNext() override;
    void OnPageShown() override;
    bool OnAgreeChanged(MOnNotifyParams* params);

    MCheckBox* GetAgreeBox() const { return agree_; }
    MMultiLineEdit* GetEdit() const { return edit_; }

private:
    MCheckBox* agree_ = nullptr;
    MMultiLineEdit* edit_ = nullptr;
};
