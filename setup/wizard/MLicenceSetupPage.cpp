/*
 * Builds the licence page. The whole text of the payload item that the licence element addresses
 * goes into a read-only multi-line edit, placed between a header and the agree box. CanGoNext
 * follows the box, and each change of the box makes the window update its buttons and moves the
 * focus between the box and "Next >".
 */
#include "setup/wizard/MLicenceSetupPage.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/edit/MEdit.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MInstallDataItem.h"
#include "setup/install/MSetupContent.h"
#include "setup/script/MInstallScript.h"
#include "setup/wizard/MSetupWindow.h"
#include "setup/wizard/MStaticHeader.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

using namespace MSetupContent;

MLicenceSetupPage::MLicenceSetupPage(MSetupWindow* window, const MString& name, MXMLItem& licence)
    : MSetupPage(window, name)
{
    // Both attributes are read before the item is opened; their values are not kept here.
    MInstallScript::GetText(licence, "filestart");
    MInstallScript::GetText(licence, "filesize");
    const MString text = MInstallDataItem(GetInstallScript(), licence).ReadAllText(true);
    auto* header = new MStaticHeader(this, MString("header"),
                                     TranslateText(MString("Please read the following Licence Agreement. Use the "
                                                           "scrollbar to view the rest of the agreement.")));
    (new MLayoutTop(this))->AddControl(header);
    edit_ = new MMultiLineEdit(this, MString("licenceedit"), text, false);
    edit_->SetReadOnly(true);
    SetLayout(edit_);
    const MString agreeText = licence.HasAttribute(MString("agreetext"))
        ? licence.GetAttribute()
        : TranslateText(MString("I agree to the licence terms."));
    agree_ = new MCheckBox(this, MString("licenceagree"), MValueLink(uint8_t(0)), Line(agreeText));
    agree_->NotifyEvents[NotifyChange].AddHandler(this, &MLicenceSetupPage::OnAgreeChanged);
    (new MLayoutBottom(this))->AddControl(agree_);
}

// Nonzero only while the box is ticked; the window asks this both to enable "Next >" and before
// leaving.
int32_t MLicenceSetupPage::CanGoNext() { return agree_->GetCheckState() != 0; }

void MLicenceSetupPage::OnPageShown()
{
    // Disabling "Next >" has moved its focus on to "Exit": Return and Space belong to the box.
    if (!CanGoNext())
        agree_->SetFocus();
}

bool MLicenceSetupPage::OnAgreeChanged(MOnNotifyParams*)
{
    MSetupWindow* window = GetSetupWindow();
    // The buttons are updated first, so "Next >" is already enabled when it is given the focus.
    window->UpdateButtons(this);
    if (CanGoNext())
        window->NextButton->SetFocus();
    else
        agree_->SetFocus();
    return true;
}
