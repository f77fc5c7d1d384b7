#pragma once

#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"
#include "ui/style/MBaseStylePresetManager.h"

#include <cstdint>

class MBaseStyle;

// The style configuration window without controls: it keeps the settings of
// the moment it opened, applies every change to the style and to the windows
// painted by it at once, and re-applies the kept settings on cancel.
class MBaseStyleConfiguration : public MControl {
public:
    // A top-level window owned by the parent's window.
    MBaseStyleConfiguration(MControl* parent, MBaseStyle* style);
    ~MBaseStyleConfiguration() override;

    // Set once any change was applied, cancel included.
    bool IsChanged() const { return changed_ != 0; }
    MBaseStyle* GetConfiguredStyle() const { return style_; }
    MBaseStylePresetManager& GetPresets() { return presets_; }
    MXMLItem& GetBackup() { return backup_; }

    // Copies the stored colours and the invert switch into the definition and applies it.
    bool OnColorsChanged(MOnNotifyParams* params = nullptr);
    void PrepareStyleChange();
    // Parses the definition again and re-initialises the windows painted by the style.
    void ApplyStyle();
    // Re-applies the kept settings and ends the modal run with cancel.
    bool OnCancel(MOnClickParams* params = nullptr);

protected:
    MBaseStyle* style_;
    uint8_t changed_ = 0;
    MBaseStylePresetManager presets_;
    MXMLItem backup_;
};
