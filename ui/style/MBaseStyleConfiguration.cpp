/*
 * Carries out the style configuration window's changes on its style. The constructor opens a
 * top-level window, keeps the style's settings in backup_, and links the preset manager's
 * preset-applied event to OnColorsChanged. Each change then takes the same path: the settings are
 * written into the root of the definition, ParseStyle reads them again, and the owning window
 * manager re-applies the style to its windows. OnCancel uses the same path with the kept settings.
 */
#include "ui/style/MBaseStyleConfiguration.h"

#include "foundation/resources/MResourceLibrary.h"
#include "foundation/text/MTranslation.h"
#include "ui/style/MBaseStyle.h"
#include "ui/value/MGuiNames.h"
#include "ui/window/MWindows.h"

namespace {

// The window manager that realises the style: its owner, else the process's one.
MWindows* OwnerOf(MBaseStyle* style) { return style->GetOwner() ? style->GetOwner() : MWindows::Get(); }

} // namespace

MBaseStyleConfiguration::MBaseStyleConfiguration(MControl* parent, MBaseStyle* style)
    : MControl(nullptr, MString("MBaseStyleConfiguration")), style_(style)
{
    InitializeWindow(parent ? parent->GetWindow() : nullptr, TranslateText(MString("Style configuration")), true,
                     MPoint(0, 0), MPoint(1, 1));
    SetAutoSaveState(true);
    SetSaveSubControlState(false);
    // The snapshot is taken before anything can change, so OnCancel restores the settings as they
    // were when the window opened.
    style_->SaveSettings(backup_);
    presets_.SetOwnerStyle(style_);
    presets_.PresetAppliedEvent.AddHandler(this, &MBaseStyleConfiguration::OnColorsChanged);
}

MBaseStyleConfiguration::~MBaseStyleConfiguration() = default;

bool MBaseStyleConfiguration::OnColorsChanged(MOnNotifyParams*)
{
    // The colours go into the definition's root because ParseStyle builds the style from what the
    // root holds. GetResources throws when no library is loaded.
    MXMLItem& root = style_->GetResources();
    for (int32_t i = 0; i < 4; ++i)
        root.SetAttribute("MainColor" + MString::FromInt64(i), style_->GetMainColor(i).ToString());
    root.SetAttribute(MString("InvertColors"), int(style_->GetInvertColors()));
    ApplyStyle();
    Invalidate();
    return true;
}

void MBaseStyleConfiguration::PrepareStyleChange()
{
    if (MWindows* windows = OwnerOf(style_))
        windows->NotifyStyleChanging();
}

void MBaseStyleConfiguration::ApplyStyle()
{
    MWindows* windows = OwnerOf(style_);
    style_->ParseStyle(windows);
    // Set on every apply, the one run by OnCancel included, so IsChanged stays true after a cancel
    // that followed earlier changes.
    changed_ = 1;
    if (windows)
        windows->ReapplyStyle(style_);
}

bool MBaseStyleConfiguration::OnCancel(MOnClickParams*)
{
    // The window manager is told before LoadSettings rewrites the definition, not after the change
    // is already under way.
    PrepareStyleChange();
    style_->LoadSettings(backup_);
    ApplyStyle();
    EndModal(int32_t(MModalValue::Cancel));
    return true;
}
