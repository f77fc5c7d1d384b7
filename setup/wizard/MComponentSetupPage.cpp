/*
 * Builds the component page. Each offered files or copy element of the install script joins a list
 * item by its "name". The page shows either the list itself, when there are more than MaxBoxes
 * items, or one check box per item made from the item's STML content, with the list hidden.
 * IsTicked and SetTicked use the boxes when any exist and the list otherwise, so both layouts
 * share the same indices. ApplyConfiguration sets the ticks from the chosen configuration, and
 * OnNext copies them to every element of each component.
 */
#include "setup/wizard/MComponentSetupPage.h"

#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "setup/install/MInstallChoices.h"
#include "setup/script/MInstallScript.h"
#include "setup/wizard/MSetupWindow.h"
#include "setup/wizard/MStaticHeader.h"
#include "ui/layout/MLayoutSide.h"

using namespace MInstallScript;

namespace {

constexpr uint8_t LeftCentre = 1;

} // namespace

// The description comes from the first element only; later elements with the same name are
// appended without changing it.
MComponentListBoxItem::MComponentListBoxItem(MXMLItem& first, const MString& name)
    : name(name), description(first.GetText())
{
    elements.Add(&first);
}

std::unique_ptr<MSTML> MComponentListBoxItem::CreateSTML(MControl*, bool) const
{
    // For example, name "Docs" with text "Manuals" gives "<b>Docs</b><justify>Manuals".
    return std::make_unique<MSTML>(
        MStringFormatter(MString("<b>{0}</b><justify>{1}")).Arg(name).Arg(description).ToString());
}

MComponentSetupPage::MComponentSetupPage(MSetupWindow* window, const MString& name) : MSetupPage(window, name)
{
    auto* header = new MStaticHeader(
        this, MString("header"), TranslateText(MString("Select components you want to install, then click Next.")));
    (new MLayoutTop(this))->AddControl(header);
    list_ = new MComponentListBox(this, MString("componentpanel"));
    list_->EnsureItemList();
    list_->SetFlag(MListBoxBase::FlagItemChecks, true);
    list_->SetItemHeight(0);
    // Items are created here in script order, and the boxes below are made in item order, so box i
    // always stands for list item i.
    MInstallChoices::ForEachComponentElement(GetInstallScript(), [this](MXMLItem& element) { AddComponents(element); });

    auto* column = new MLayoutVertical(this);
    const int32_t count = list_->GetItemCount();
    // Nine components keep the visible list and make no boxes; eight make eight boxes. An empty
    // boxes_ is what IsTicked and SetTicked test.
    if (count > MaxBoxes) {
        column->AddControl(list_);
        list_->SetVisible(true);
        return;
    }
    list_->SetVisible(false);
    for (int32_t i = 0; i < count; ++i) {
        // GetContent builds the item's STML once and hands out copies sharing it, so each box
        // shows the same document as its row.
        MContent content = list_->GetItem(i)->GetContent(0);
        content.SetAlignment(LeftCentre);
        auto* box = new MCheckBox(this, MStringFormatter(MString("CheckBox{0}")).Arg(i).ToString(), MValueLink(uint8_t(1)), content);
        column->AddControl(box);
        box->SetPlastic(true);
        box->SetLayoutRatioY(100);
        box->SetMinClientSizeX(400);
        box->SetMinClientSizeY(0);
        box->SetAutoDetectMinimalSize(false);
        box->SetUpperCaseText(false);
        boxes_.Add(box);
    }
}

void MComponentSetupPage::AddComponents(MXMLItem& element)
{
    // Elements that DecideUnofferedElement settles get no row.
    if (MInstallChoices::DecideUnofferedElement(element))
        return;
    const MString name = GetText(element, "name");
    MComponentListBoxItem* component = nullptr;
    // This is a linear search by name. An element with a name already seen joins that component
    // instead of adding a row, so one tick drives both elements.
    for (int32_t i = 0; i < list_->GetItemCount() && !component; ++i)
        if (list_->GetItem(i)->name == name)
            component = list_->GetItem(i);
    if (component)
        component->elements.Add(&element);
    else
        list_->GetItemList()->Add(new MComponentListBoxItem(element, name));
    // Every added element is marked enabled here; OnNext overwrites the mark with the tick.
    MInstallScript::SetFlag(element, "enabled", true);
}

void MComponentSetupPage::ApplyConfiguration()
{
    const MString& configurationId = GetSetupWindow()->ConfigurationId;
    for (int32_t i = 0; i < list_->GetItemCount(); ++i)
        SetTicked(i, MInstallChoices::IsComponentTicked(*list_->GetItem(i)->elements.GetItem(0), configurationId));
}

int32_t MComponentSetupPage::SkipPage(int32_t direction)
{
    // Ticks are reset only for direction 0; for any other direction the current ticks stay.
    if (direction == 0)
        ApplyConfiguration();
    // The page is skipped (1) when the chosen configuration's Setup is 0. The reset above still
    // runs first, so the elements get ticks even when the page is never shown.
    return GetSetupWindow()->Setup == 0;
}

int32_t MComponentSetupPage::OnNext()
{
    for (int32_t i = 0; i < list_->GetItemCount(); ++i) {
        const MComponentListBoxItem& component = *list_->GetItem(i);
        for (int32_t j = 0; j < component.elements.GetCount(); ++j)
            component.elements.GetItem(j)->SetAttribute("enabled", IsTicked(i) ? 1 : 0);
    }
    return 1;
}

bool MComponentSetupPage::IsTicked(int32_t component) const
{
    if (boxes_.IsEmpty())
        return list_->GetItemCheckState(component) != 0;
    return boxes_.GetItem(component)->GetCheckState() != 0;
}

void MComponentSetupPage::SetTicked(int32_t component, bool ticked)
{
    if (boxes_.IsEmpty()) {
        list_->GetItem(component)->SetCheckState(ticked);
        list_->Invalidate();
    } else {
        boxes_.GetItem(component)->SetCheckState(MValueLink(uint8_t(ticked)));
    }
}
