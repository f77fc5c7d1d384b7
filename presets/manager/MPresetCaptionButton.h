/*
 * Builds the caption buttons that an editor shows for its preset manager and handles clicks on the
 * presets button. AddPresetButtons creates the presets button, keeps it in presetsButton_ as the
 * MPresetsButtonDisplay that UpdatePresetsButton writes to, and subscribes
 * OnPresetsButtonDestroyed to its DestroyedEvent so the pointer is dropped when the button goes.
 * The other buttons are plain caption buttons made by AppendCaptionButton, each wired to one of
 * the manager's click handlers.
 */
#pragma once

// The caption buttons of an editor that owns presets. Included by
// MPresetManagerT.h after the manager's class.

#include "foundation/core/MValueLink.h"
#include "foundation/text/MTranslation.h"
#include "presets/manager/MPresetManagerT.h"
#include "presets/manager/MPresetsButtonDisplay.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControl.h"
#include "ui/value/MContent.h"

// The presets button: a caption button that tells its manager when it goes,
// so the manager never updates a destroyed button.
template <typename Owner>
class MPresetManagerT<Owner>::MPresetManagerCaptionButton : public MCaptionButton, public MPresetsButtonDisplay {
public:
    MPresetManagerCaptionButton(MPresetManagerT* manager, const MString& name, const MContent& caption)
        : MCaptionButton(name, caption, false, MValueLink(uint8_t(0))),
          manager_(manager)
    {
    }
    // Firing inside this destructor's body, before the base destructors run, keeps the object
    // whole, so the handler's dynamic_cast of the sender to MPresetsButtonDisplay still succeeds.
    ~MPresetManagerCaptionButton() override { DestroyedEvent.Fire(MOnNotifyParams(this)); }

    // Reached through UpdatePresetsButton whenever the current preset changes.
    void ShowPresetCaption(const MContent& caption) override { SetCaption(caption); }
    MPresetManagerT* GetManager() const { return manager_; }

    // Fired by the destructor (sender: the button).
    NotifyEvent DestroyedEvent;

private:
    MPresetManagerT* manager_;
};

namespace presets_detail {

// An icon-only caption button with its click handler and help, appended to the control's caption.
template <typename Manager>
MCaptionButton* AppendCaptionButton(MControl* control, const char* name, const MContent& caption, Manager* manager,
                                    void (Manager::*handler)(MOnItemParams<MCaptionButton*>*), const char* help)
{
    auto* button = new MCaptionButton(MString(name), caption, false, MValueLink(uint8_t(0)));
    // Clicks go straight to the manager's member handler.
    button->ClickEvent.AddHandler(manager, handler);
    control->AddCaptionButton(button);
    button->SetHelp(TranslateText(MString(help)));
    // Returned so callers can set further flags, such as FlagSeparated on the last button of a
    // group.
    return button;
}

} // namespace presets_detail

template <typename Owner>
typename MPresetManagerT<Owner>::MPresetManagerCaptionButton*
MPresetManagerT<Owner>::AddPresetButtons(MControl* control, int32_t width)
{
    using presets_detail::AppendCaptionButton;
    const bool sized = width != 0;
    // With width 0 the first caption is always "Presets" with its icon, even when a preset is
    // current; the name only appears once UpdatePresetsButton runs.
    const MContent caption = sized && !current_->name.IsEmpty() ? MContent(current_->name, 0x18)
                                                               : MContent(MString("Presets"), MStdIcon::Presets);
    auto* presets = new MPresetManagerCaptionButton(this, MString("PresetsButton"), caption);
    // Replaces any button held before; the destroyed handler below clears the pointer only when
    // the held button is the one that goes.
    presetsButton_ = presets;
    presets->SetFlag(MCaptionButton::FlagUpperCase, false);
    // Subscribed before the button is handed to the control, so its destruction is reported
    // however it happens.
    presets->DestroyedEvent.AddHandler(this, &MPresetManagerT::OnPresetsButtonDestroyed);
    if (sized) {
        presets->SetFlag(MCaptionButton::FlagAutoSize, false);
        // Any width of 1 or less, negative ones included, gives 160 pixels; 240 gives 240.
        presets->SetFixedMinClientSize(MPoint(width > 1 ? width : 160, 0));
    }
    presets->ClickEvent.AddHandler(this, &MPresetManagerT::OnPresetsButtonClick);
    control->AddCaptionButton(presets);
    presets->SetHelp(TranslateText(
        MString("<name><img icon=presets /> Presets button</name> displays a window where you can load and manage "
                "available presets. Hold <control>Ctrl</control> to load a random preset instead.")));
    AppendCaptionButton(control, "PresetPrevious", MContent(MStdIcon::Lefttriangle, 0), this,
                        &MPresetManagerT::OnPreviousPresetClick,
                        "<name><img icon=lefttriangle> Left arrow button</name> loads previous preset.");
    AppendCaptionButton(control, "PresetNext", MContent(MStdIcon::Righttriangle, 0), this,
                        &MPresetManagerT::OnNextPresetClick,
                        "<name><img icon=righttriangle> Right arrow button</name> loads next preset.");
    AppendCaptionButton(control, "PresetRandom", MContent(MStdIcon::Randomize, 0), this,
                        &MPresetManagerT::OnRandomPresetClick,
                        "<name><img icon=randomize> Randomize button</name> loads a random preset.")
        ->SetFlag(MCaptionButton::FlagSeparated, true);
    // Returned as the nested type so the caller can reach GetManager and DestroyedEvent.
    return presets;
}

template <typename Owner>
void MPresetManagerT<Owner>::AddRandomizeButton(MControl* control)
{
    // Unlike the icon-only buttons, this one also shows a translated "Random" label next to its
    // icon.
    presets_detail::AppendCaptionButton(
        control, "Random", MContent(TranslateText(MString("Random")), MStdIcon::Randomize), this,
        &MPresetManagerT::OnRandomizeClick,
        "<name><img icon=randomize> Random button</name> generates random settings using existing presets.")
        ->SetFlag(MCaptionButton::FlagSeparated, true);
}

template <typename Owner>
void MPresetManagerT<Owner>::AddClipboardButtons(MControl* control)
{
    using presets_detail::AppendCaptionButton;
    AppendCaptionButton(control, "Copy", MContent(MStdIcon::Clipboardcopy, 0), this, &MPresetManagerT::OnCopyClick,
                        "<name><img icon=clipboardcopy> button</name> copies the settings into the system clipboard.");
    AppendCaptionButton(control, "Paste", MContent(MStdIcon::Clipboardpaste, 0), this, &MPresetManagerT::OnPasteClick,
                        "<name><img icon=clipboardpaste> button</name> loads the settings from the system clipboard.")
        ->SetFlag(MCaptionButton::FlagSeparated, true);
}

template <typename Owner>
void MPresetManagerT<Owner>::AddCaptionButtons(MControl* control)
{
    // The call order sets the order of the buttons in the caption: Random, the presets group and
    // then the clipboard pair.
    AddRandomizeButton(control);
    // A width of 1 gives the presets button its fixed 160 pixels.
    AddPresetButtons(control, 1);
    AddClipboardButtons(control);
}

template <typename Owner>
void MPresetManagerT<Owner>::OnPresetsButtonClick(CaptionClickParams* params)
{
    // A sender that is not a control is ignored; otherwise Ctrl held loads a random preset and a
    // plain click opens the window as a popup of the button.
    auto* control = dynamic_cast<MControl*>(params->sender);
    if (control && control->GetMouseButtons().IsControl())
        LoadRandomPreset();
    else if (control)
        ShowPresetWindow(control);
}

template <typename Owner>
void MPresetManagerT<Owner>::OnPresetsButtonDestroyed(MOnNotifyParams* params)
{
    // A second editor's button may have replaced the one that goes.
    if (presetsButton_ == dynamic_cast<MPresetsButtonDisplay*>(params->sender))
        presetsButton_ = nullptr;
}
