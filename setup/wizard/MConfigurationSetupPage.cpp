/*
 * Lists each "configuration" child of the install script whose "windows" is not 0 as a check box
 * in one MCheckBoxGroup. Each box keeps a pointer to its element in a slot. Changing a box asks
 * the window to refresh its buttons, and Next stays unavailable until the group has a selection.
 * OnNext reads the selected box's element back from its slot, copies "id", "setup" and "x64" into
 * the window, and then builds the path macros.
 */
#include "setup/wizard/MConfigurationSetupPage.h"

#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "graphics/stml/MSTML.h"
#include "setup/install/MSetupContent.h"
#include "setup/script/MInstallScript.h"
#include "setup/script/MPathMacros.h"
#include "setup/wizard/MSetupWindow.h"
#include "setup/wizard/MStaticHeader.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MContent.h"

#include <memory>

using namespace MInstallScript;
using namespace MSetupContent;

namespace {

// The slot under which a box keeps its configuration element.
constexpr uint32_t ElementTag = 0;
constexpr uint8_t LeftCentre = 1;

} // namespace

MConfigurationSetupPage::MConfigurationSetupPage(MSetupWindow* window, const MString& name)
    : MSetupPage(window, name), is64_(MIsWindows64Bit())
{
    auto* header = new MStaticHeader(
        this, MString("header"), TranslateText(MString("Click the type of setup you prefer, then click Next.")));
    (new MLayoutTop(this))->AddControl(header);
    auto* column = new MLayoutVertical(this);
    MXMLItem& script = GetInstallScript();
    for (int32_t i = 0; i < script.GetChildCount(); ++i) {
        MXMLItem& configuration = *script.GetChild(i);
        // Children with another name, or with "windows" 0, get no box and are not counted.
        if (configuration.GetName() != "configuration" || GetInteger(configuration, "windows") == 0)
            continue;
        MContent label(std::make_unique<MSTML>(MStringFormatter(MString("<b>{0}</b><justify>{1}"))
                                                   .Arg(GetText(configuration, "name"))
                                                   .Arg(configuration.GetText())
                                                   .ToString()));
        label.SetAlignment(LeftCentre);
        auto* box = new MCheckBox(this, GetText(configuration, "id"), MValueLink(uint8_t(1)), label);
        // OnNext reads this slot to get the configuration back, so it never has to search the
        // script by the box's name.
        box->GetSlots().Set(ElementTag, MTaggedHolder::Plain(&configuration));
        box->NotifyEvents[NotifyChange].AddHandler(this, &MConfigurationSetupPage::OnBoxChanged);
        box->SetPlastic(true);
        box->SetLayoutRatioY(100);
        box->SetMinClientSizeX(400);
        box->SetMinClientSizeY(0);
        box->SetAutoDetectMinimalSize(false);
        box->SetUpperCaseText(false);
        group_.Add(box);
        column->AddControl(box);
        // Disabled boxes are counted too. A page whose single box is disabled is therefore still
        // skipped.
        ++count_;
        // A 64-bit configuration on a 32-bit system stays listed but cannot be chosen.
        if (GetInteger(configuration, "x64") && !is64_)
            box->SetEnabled(false);
    }
}

// For example, one offered configuration returns 1 and the page is skipped; two return 0.
int32_t MConfigurationSetupPage::SkipPage(int32_t) { return count_ <= 1; }

int32_t MConfigurationSetupPage::CanGoNext() { return group_.GetSelected() != nullptr; }

int32_t MConfigurationSetupPage::OnNext()
{
    MCheckBox* selected = group_.GetSelected();
    // Without a selection nothing is written into the window and the page is accepted.
    if (!selected)
        return 1;
    MXMLItem& configuration = *selected->GetSlots().Get(ElementTag).GetPointer<MXMLItem>();
    MSetupWindow& window = *GetSetupWindow();
    window.ConfigurationId = GetText(configuration, "id");
    window.Setup = GetInteger(configuration, "setup");
    window.X64 = GetInteger(configuration, "x64");
    // The choice is stored before this check, so a refusal leaves the refused configuration's
    // ConfigurationId, Setup and X64 in the window.
    if (window.X64 && !is64_) {
        MMessageDialogWindow::ShowError(
            Line(TranslateText(MString("This configuration does not support 32-bit operating system."))),
            this);
        // The error box has already been shown, so the exception carries empty texts.
        throw MException(MString(), MString(), 0);
    }
    // The macros are built only after the new choice is stored, so they see its values.
    window.CreatePathMacros();
    return 1;
}

bool MConfigurationSetupPage::OnBoxChanged(MOnNotifyParams*)
{
    GetSetupWindow()->UpdateButtons(this);
    return true;
}
