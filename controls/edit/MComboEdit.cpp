/*
 * Couples an MEdit with a drop-down menu of fixed strings. The constructor docks a button at the
 * right edge. A click on it, or Up or Down in OnSystemEvent, pops the menu up at the control. The
 * menu's closed notification then copies the chosen entry's stored text into the edit with
 * SetText. SetItems rebuilds the menu from a string list, and LoadXmlAttributes feeds it from the
 * item children of an items sub-item.
 */
#include "controls/edit/MComboEdit.h"

#include "controls/basic/MButton.h"
#include "foundation/containers/MStringList.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "ui/layout/MLayoutSide.h"

namespace {

constexpr int32_t SingleLineCentred = 0x18;

} // namespace

// The caption is built from the text, while text_ keeps the plain string that OnMenuChoice later
// copies into the edit.
MComboEdit::MenuItem::MenuItem(const MString& text, int32_t id)
    : MMenuItem(MContent(text, SingleLineCentred), id),
      text_(text)
{
}

MComboEdit::MComboEdit(MControl* parent, const MString& name, const MString& text)
    : MEdit(parent, name, text, true),
      menu_(nullptr, MString())
{
    // The button and its layout are made in the constructor, so every combo edit has them before
    // any XML is loaded.
    CreateMenuButton();
}

MComboEdit::~MComboEdit() = default;

void MComboEdit::CreateMenuButton()
{
    menuButton_ = new MButton(this, MString("Menu"), MContent(MStdIcon::Downtriangle, uint8_t(0)));
    menuButton_->ClickedEvent.AddHandler(this, &MComboEdit::OnMenuButtonClick);
    menuButton_->SetUseParentHelp(true);
    // The choice is read when the menu closes, so a close without any choice also arrives here.
    menu_.NotifyEvents[NotifyClosed].AddHandler(this, &MComboEdit::OnMenuChoice);
    (new MLayoutRight(this))->AddControl(menuButton_);
}

void MComboEdit::SetItems(const MStringList& items)
{
    // Entries are replaced, not merged, and each id is the string's index in the new list,
    // counting from 0.
    menu_.RemoveAllItems();
    for (int32_t i = 0; i < items.GetCount(); ++i)
        menu_.AddItem(new MenuItem(items.GetItem(i), i));
}

void MComboEdit::OpenMenu() { menu_.Popup(this); }

bool MComboEdit::OnMenuButtonClick(MOnClickParams*)
{
    OpenMenu();
    return true;
}

bool MComboEdit::OnMenuChoice(MOnNotifyParams*)
{
    // A negative chosen index means the menu closed with no choice, and the text stays. SetText
    // posts no change notification.
    if (menu_.GetChosenIndex() >= 0)
        if (MenuItem* chosen = menu_.GetChosenItem())
            SetText(chosen->GetValueText());
    return true;
}

void MComboEdit::LoadXmlAttributes(MXMLItem& item)
{
    MEdit::LoadXmlAttributes(item);
    // With no item children the loop runs zero times, and SetItems still runs, which leaves the
    // menu empty.
    MXMLItem* items = item.GetOrAddSubItem(MString("items"));
    MStringList texts;
    for (int32_t i = 0; i < items->GetChildCount(); ++i) {
        MXMLItem& child = *items->GetChild(i);
        // Children with any other name are skipped.
        if (child.GetName() == MString("item"))
            texts.Add(child.GetAttribute(MString("text")));
    }
    SetItems(texts);
}

void MComboEdit::GenerateDoc(MXMLItem& item)
{
    MEdit::GenerateDoc(item);
    item.SetAttribute(MString("controlname"), TranslateText(MString("Combo-edit")));
    item.SetAttribute(
        MString("control"),
        TranslateText(MString("Combo-edit control is editable like normal editor, however you can use "
                              "button located on the right side to show a menu containing predefined "
                              "values ")));
    (new MXMLItem(&item, MString("controlitem")))
        ->SetText(
            TranslateText(MString("<control>Up, Down or Space key</control> or a click on the button shows "
                                  "the menu.")));
}

int32_t MComboEdit::OnSystemEvent(const MSystemEvent& event)
{
    namespace vk = platform::window;
    // Only key down opens the menu. The matching key up is consumed as well, so
    // MEdit::OnSystemEvent sees neither half of Up or Down.
    const bool menuKey = event.keyCode == vk::VK_UP || event.keyCode == vk::VK_DOWN;
    if (menuKey && event.kind == MSystemEvent::KeyDown) {
        OpenMenu();
        return 1;
    }
    if (menuKey && event.kind == MSystemEvent::KeyUp)
        return 1;
    return MEdit::OnSystemEvent(event);
}
