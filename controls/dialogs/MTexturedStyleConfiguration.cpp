/*
 * The window configures a textured style and applies each change to it at once. Selecting a style
 * or changing a size goes through Apply. Apply starts from the style's saved settings, sets the
 * chosen style and both size factors, and test-decodes the colour scheme before it loads anything.
 * The colour buttons and the invert button write into the style through pointers and report to
 * OnColorsChanged. Preset buttons that load a scheme at once are rerouted through this window, so
 * their failures appear in a message box.
 */
#include "controls/dialogs/MTexturedStyleConfiguration.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/editors/MColorButton.h"
#include "controls/editors/MSelector.h"
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "ui/control/MCaptionButton.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/style/MTexturedStyle.h"

#include <utility>

namespace {

constexpr int32_t CaptionNormal = int32_t(MCaptionType::Normal);
constexpr uint8_t SingleLine = 0x18;

// The order matches the main-colour index i passed to GetMainColorPointer.
const char* const MainColorLabels[4] = {"Background", "Title & border", "Text & shapes", "Highlights"};

using StylePresets = MPresetManagerT<MBaseStylePresetManagerBase>;
using PresetClick = void (StylePresets::*)(MOnItemParams<MCaptionButton*>*);

// The preset manager's caption buttons that load a scheme at once (the presets
// button with Ctrl held), with the manager's handlers.
const std::pair<const char*, PresetClick> LoadingPresetButtons[] = {
    {"PresetsButton", &StylePresets::OnPresetsButtonClick},
    {"PresetPrevious", &StylePresets::OnPreviousPresetClick},
    {"PresetNext", &StylePresets::OnNextPresetClick},
    {"PresetRandom", &StylePresets::OnRandomPresetClick},
};

// The result serves both as the test for rerouting and as the handler that is called. A null
// result means the button is not one of these.
PresetClick FindPresetClick(const MString& button)
{
    for (const auto& [name, handler] : LoadingPresetButtons)
        if (button == MString(name))
            return handler;
    return nullptr;
}

} // namespace

MTexturedStyleConfiguration::MTexturedStyleConfiguration(MControl* parent, MTexturedStyle* style)
    : MBaseStyleConfiguration(parent, style),
      sizeX_(std::make_unique<MValueList>(MValueBinding<int32_t>(int32_t(2)), MInterfaceSizeNames, 9)),
      sizeY_(std::make_unique<MValueList>(MValueBinding<int32_t>(int32_t(2)), MInterfaceSizeNames, 9))
{
    auto* buttons = new MLayoutBottom(this);
    auto* column = new MLayoutVertical(this);

    styles_ = new MStringListBox(this, MString("styles"));
    styles_->SetCaption(TranslateText("Available styles"), CaptionNormal);
    styles_->SetMinVisibleRows(8);
    styles_->SetMinClientSizeX(300);
    MStringList names;
    style->GetStyleList(names);
    for (int32_t i = 0; i < names.GetCount(); ++i)
        styles_->AddItem(new MStringListBoxItem(names.GetItem(i)));
    // The row is selected before OnStyleSelected is attached, so building the window does not run
    // Apply.
    SelectCurrentStyle();
    styles_->OnSelectionChanged.AddHandler(this, &MTexturedStyleConfiguration::OnStyleSelected);
    column->AddControl(styles_);

    BuildSizePanel();
    BuildColorPanel();

    auto* ok = new MButton(this, MString("ok"), MContent(MStdIcon::Ok, 0));
    ok->SetMinClientSizeY(24);
    ok->SetModalValue(MModalValue::Ok);
    ok->SetHelp(
        TranslateText("<name><img icon=ok> button</name> accepts the settings and closes the window."));
    buttons->AddControl(ok);
    // Cancel goes to the base class's OnCancel. Ok only sets the modal value, so the settings
    // already applied stay.
    auto* cancel = new MButton(this, MString("cancel"), MContent(MStdIcon::Cancel, 0),
                               static_cast<MBaseStyleConfiguration*>(this), &MBaseStyleConfiguration::OnCancel);
    cancel->SetMinClientSizeY(24);
    cancel->SetHelp(TranslateText("<name><img icon=cancel> button</name> cancels any changes."));
    buttons->AddControl(cancel);

    // This runs last, after the list selection, so the presets belong to the style shown as
    // selected.
    UpdatePresetManager();
}

MTexturedStyleConfiguration::~MTexturedStyleConfiguration() = default;

void MTexturedStyleConfiguration::BuildSizePanel()
{
    auto* panel = new MPanel(this, MString("size"), true);
    panel->SetCaption(TranslateText("Size"), CaptionNormal);
    panel->SetLayoutRatioY(0);
    GetCurrentLayout()->AddControl(panel);
    auto* link = new MButton(panel, MString("Link"), MContent(MStdIcon::Link, 0));
    link->SetFlag(MButton::FlagSwitchable, true);
    // The link button is bound to link_, which starts at 1, so the two sizes start linked.
    link->SetSwitchedLink(MValueLink(&link_));
    (new MLayoutRight(panel))->AddControl(link);
    new MLayoutGrid(panel, 2);
    MValueList* values[2] = {sizeX_.get(), sizeY_.get()};
    const double factors[2] = {style_->GetResizeX(), style_->GetResizeY()};
    const char* names[2] = {"resizex", "resizey"};
    const char* labels[2] = {"X", "Y"};
    for (int32_t axis = 0; axis < 2; ++axis) {
        // MGetSizeStep turns the style's factor into a list index, the inverse of
        // MGetSizeStepFactor in Apply.
        values[axis]->SetIndex(MGetSizeStep(factors[axis]));
        auto* selector = new MSelector(panel, MString(names[axis]), values[axis]);
        // Slot 0 holds the axis (0 for X, 1 for Y), which OnSizeChanged reads to tell the
        // selectors apart.
        selector->GetSlots().Set(0, MTaggedHolder::Plain(uintptr_t(axis)));
        selector->NotifyEvents[NotifyChange].AddHandler(this, &MTexturedStyleConfiguration::OnSizeChanged);
        panel->AddLabel(TranslateText(labels[axis]), selector);
        sizeSelectors_[axis] = selector;
    }
}

void MTexturedStyleConfiguration::BuildColorPanel()
{
    auto* panel = new MPanel(this, MString("colors"), true);
    panel->SetCaption(TranslateText("Color settings"), CaptionNormal);
    panel->SetLayoutRatioY(0);
    GetCurrentLayout()->AddControl(panel);
    presets_.AddPresetButtons(panel, 1);
    // Those that load a scheme at once run through this window, which shows a failure in a box.
    for (MCaptionButton* button : panel->GetOwnCaptionButtons())
        if (FindPresetClick(button->GetName())) {
            // The manager's own target is removed, because keeping it beside the new handler would
            // run the preset action twice for one click.
            button->ClickEvent.RemoveTarget(static_cast<StylePresets*>(&presets_));
            button->ClickEvent.AddHandler(this, &MTexturedStyleConfiguration::OnPresetButtonClick);
        }
    // A preset applied by the manager raises this window's change notification.
    NotifyEvents[NotifyChange].ForwardFrom(presets_.PresetAppliedEvent);
    new MLayoutGrid(panel, 4);
    for (int32_t i = 0; i < 4; ++i) {
        // Each button edits main colour i of the style in place through MColorLink.
        auto* button = new MColorSelectButton(panel, "maincoloreditor" + MString::FromInt64(i),
                                              MColorLink(style_->GetMainColorPointer(i)));
        button->SetCaption(MStringFormatter(TranslateText("Main color {0}")).Arg(i).ToString(),
                           CaptionNormal);
        button->SetHelp(
            TranslateText("<name>Color button</name> shows a color editor to configure particular color."));
        button->SetMinClientSizeY(32);
        button->SetEnableSaveState(false);
        button->NotifyEvents[NotifyChange].AddHandler(static_cast<MBaseStyleConfiguration*>(this),
                                                      &MBaseStyleConfiguration::OnColorsChanged);
        panel->AddLabel(TranslateText(MainColorLabels[i]), button);
    }
    // The button toggles the style's invert flag directly. Its click handler only re-applies the
    // colours.
    auto* invert = new MCaptionButton(MString("InvertColors"), MContent(TranslateText("Invert"), SingleLine),
                                      true, MValueLink(style_->GetInvertColorsPointer()));
    invert->SetHelp(TranslateText(
        "<name>Invert button</name> toggles between the normal and inverted state, where bright "
        "colors become dark and vice versa."));
    invert->ClickEvent.AddHandler(this, &MTexturedStyleConfiguration::OnInvertClicked);
    panel->AddCaptionButton(invert);
}

void MTexturedStyleConfiguration::OnInvertClicked(MOnItemParams<MCaptionButton*>*) { OnColorsChanged(); }

void MTexturedStyleConfiguration::OnPresetButtonClick(MOnItemParams<MCaptionButton*>* params)
{
    // Only buttons for which FindPresetClick found a handler are connected here, so the member
    // pointer is not null.
    try {
        (presets_.*FindPresetClick(params->item->GetName()))(params);
    } catch (const MException& e) {
        // A scheme that cannot be decoded fails before anything is applied.
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), SingleLine), this);
    }
}

void MTexturedStyleConfiguration::SelectCurrentStyle()
{
    const MString current = static_cast<MTexturedStyle*>(style_)->GetCurrentStyleName();
    // The first row whose text equals the current style name is selected. With no match, the
    // selection is left as it was.
    for (int32_t i = 0; i < styles_->GetItemCount(); ++i)
        if (styles_->GetItem(i)->GetText() == current) {
            styles_->SelectItem(i, false);
            break;
        }
}

void MTexturedStyleConfiguration::UpdatePresetManager()
{
    // With no row selected, the preset manager keeps its previous style name.
    if (MStringListBoxItem* row = styles_->GetSelectedItem())
        presets_.SetStyleName(row->GetText());
}

void MTexturedStyleConfiguration::Apply(bool styleChanged)
{
    // The settings start from the style's own saved state, so every attribute not set below keeps
    // its current value.
    MXMLItem settings;
    style_->SaveSettings(settings);
    MStringListBoxItem* row = styles_->GetSelectedItem();
    if (row)
        settings.SetAttribute(MString("Style"), row->GetText());
    settings.SetAttribute(MString("ResizeX"), MGetSizeStepFactor(sizeX_->GetIndex()));
    settings.SetAttribute(MString("ResizeY"), MGetSizeStepFactor(sizeY_->GetIndex()));
    // Default colours are requested only for a newly chosen style, so a size change keeps the
    // user's colours.
    if (styleChanged)
        settings.SetAttribute(MString("SetDefaultColors"), MString("1"));
    MXMLItem scheme;
    try {
        // The scheme is decoded into a throw-away item before the style is touched. If it throws,
        // the list is reset to the style in force and nothing else changes.
        style_->ReadColorScheme(settings, scheme);
    } catch (const MException& e) {
        // A colour scheme that cannot be decoded changes nothing: the style in force stays chosen.
        SelectCurrentStyle();
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), SingleLine), this);
        return;
    }
    PrepareStyleChange();
    // With no row selected there is no Style attribute, so only the base class loads the settings.
    if (row)
        style_->LoadSettings(settings);
    else
        style_->MBaseStyle::LoadSettings(settings);
    ApplyStyle();
    UpdatePresetManager();
    if (GetStyle() != style_)
        Relayout();
}

bool MTexturedStyleConfiguration::OnStyleSelected(MOnNotifyParams*)
{
    Apply(true);
    return true;
}

bool MTexturedStyleConfiguration::OnSizeChanged(MOnNotifyParams* params)
{
    // A null params or a sender that is not a control skips the link step, but the sizes are still
    // applied.
    auto* selector = params ? dynamic_cast<MControl*>(params->sender) : nullptr;
    if (link_ && selector) {
        // For example, with the link on and X moved to index 4, Y is set to 4 and its selector is
        // refreshed. Apply then writes both factors.
        const int32_t axis = int32_t(selector->GetSlots().Get(0).GetValue());
        MValueList& changed = axis == 0 ? *sizeX_ : *sizeY_;
        MValueList& other = axis == 0 ? *sizeY_ : *sizeX_;
        other.SetIndex(changed.GetIndex());
        sizeSelectors_[1 - axis]->Actualise();
    }
    Apply(false);
    return true;
}

// The style opens its configuration window; defined here, beside the window.
bool MTexturedStyle::ShowConfiguration(MControl* parent)
{
    // The window lives on the stack and runs modally, and its changed flag becomes the result.
    MTexturedStyleConfiguration configuration(parent, this);
    configuration.ShowModal(MControl::OwnerKeep);
    return configuration.IsChanged();
}
