#pragma once

#include "setup/wizard/MSetupPage.h"

class MCheckBox;
class MMultiLineEdit;
class MXMLItem;

// The licence agreement: the text of the payload item that the licence
// element addresses, read-only, and the box that must be ticked before
// "Next >" is enabled.
class MLicenceSetupPage : public MSetupPage {
public:
    // A licence element without "filestart" or "filesize", or a damaged item, throws.
    MLicenceSetupPage(MSetupWindow* window, const MString& name, MXMLItem& licence);

    int32_t CanGoNext() override;
    bool OnAgreeChanged(MOnNotifyParams* params);

    MCheckBox* GetAgreeBox() const { return agree_; }
    MMultiLineEdit* GetEdit() const { return edit_; }

private:
    MCheckBox* agree_ = nullptr;
    MMultiLineEdit* edit_ = nullptr;
};
