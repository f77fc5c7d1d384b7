/*
 * Implements caption buttons: a base button whose on/off state sits behind a value link and is
 * written to or read from an XML item under the button's name, and an "Enable" button that copies
 * that state onto a controlled control. The Enable button applies the state when it is built,
 * after every loaded state and on each click, and then lays the controlled control out again.
 */
#include "ui/control/MCaptionButton.h"

#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"
#include "ui/control/MControlContent.h"

MCaptionButton::MCaptionButton(const MString& name, const MContent& caption, bool switchable,
                               const MValueLink& switched)
    : caption_(caption),
      switched_(switched),
      name_(name)
{
    // Every new button starts visible, enabled, documented, auto-sized and upper-case, and shows
    // its switch state; only switchability comes from the caller.
    for (int32_t flag :
         {FlagVisible, FlagShowSwitchState, FlagEnabled, FlagDocumented, FlagAutoSize, FlagUpperCase})
        SetFlag(flag, true);
    SetFlag(FlagSwitchable, switchable);
}

void MCaptionButton::SetCaption(const MContent& content)
{
    caption_ = content;
    // Only a button control that is an MControlContent takes the new content and recomputes its
    // sizes; with any other control, or none yet, only the stored caption changes.
    if (auto* control = dynamic_cast<MControlContent*>(buttonControl_)) {
        control->SetContent(content);
        control->RecomputeSizes();
    }
    if (owner_)
        owner_->Relayout();
}

void MCaptionButton::SetSwitchedCaption(const MContent& content)
{
    switchedCaption_ = content;
    SetFlag(FlagHasSwitchedCaption, true);
}

void MCaptionButton::SetSwitched(bool on) { switched_.Assign(MValueLink(uint8_t(on ? 1 : 0))); }

bool MCaptionButton::SaveState(MXMLItem& item) const
{
    if (!IsSwitchable())
        return false;
    item.SetAttribute(name_, GetSwitched() ? 1 : 0);
    return true;
}

void MCaptionButton::LoadState(MXMLItem& item)
{
    // The current state is passed as the default, and any non-zero value reads as switched, so an
    // attribute of 2 switches the button on.
    if (IsSwitchable())
        SetSwitched(item.GetAttribute(name_, GetSwitched() ? 1 : 0) != 0);
}

MCaptionButtonEnable::MCaptionButtonEnable(const MValueLink& switched, MControl* controlled,
                                           const MContent& caption)
    : MCaptionButton(MString("Enable"), caption, true, switched),
      controlled_(controlled)
{
    // Applied here so the controlled control agrees with the link's starting value before any
    // click.
    ApplyState();
    ClickEvent.AddHandler(this, &MCaptionButtonEnable::OnClick);
}

void MCaptionButtonEnable::ApplyState()
{
    if (!controlled_)
        return;
    // Any mode other than ModeChildrenEnabled, not only ModeEnabled, switches the control's own
    // enabled state.
    if (mode_ == ModeChildrenEnabled) {
        controlled_->SetFlag(MControl::FlagChildrenEnabled, GetSwitched());
    } else {
        controlled_->SetEnabled(GetSwitched());
    }
}

void MCaptionButtonEnable::LoadState(MXMLItem& item)
{
    MCaptionButton::LoadState(item);
    ApplyState();
}

void MCaptionButtonEnable::OnClick(MOnItemParams<MCaptionButton*>*)
{
    ApplyState();
    if (controlled_)
        controlled_->Relayout();
}
