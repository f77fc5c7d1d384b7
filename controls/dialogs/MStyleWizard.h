#pragma once

#include "controls/dialogs/MWizardWindow.h"
#include "foundation/containers/MStringList.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/style/MBaseStylePresetManager.h"
#include "ui/value/MAudioValues.h"
#include "ui/value/MValueList.h"

#include <vector>

class MSelector;

// The start-up wizard that lets the user choose the style and its colour
// scheme, the size and the editor mode, and shows some tips. Every choice is
// applied at once to the global style and all windows; cancelling keeps them.
class MStyleWizard : public MWizardWindow {
public:
    explicit MStyleWizard(const MString& name);
    ~MStyleWizard() override;

    // The colour schemes of the selected style, or the one placeholder item.
    void UpdateColorSchemes();
    // Loads the working settings into the style and re-applies it everywhere.
    void ApplySettings();
    bool OnStyleChanged(MOnNotifyParams* params);
    bool OnSizeChanged(MOnNotifyParams* params);
    bool OnEditorModeChanged(MOnNotifyParams* params);
    bool OnDemoValueChanged(MOnNotifyParams* params);
    // The control follows the others showing its value.
    void RegisterDemoControl(MControl* control);

    // Empty while no style of the list is selected.
    MString GetSelectedStyleName() const;
    MXMLItem& GetSettings() { return settings_; }
    const MStringList& GetStyleNames() const { return styleNames_; }
    MSelector* GetStyleSelector() const { return styleSelector_; }
    MSelector* GetColorSchemeSelector() const { return colorSchemeSelector_; }
    MSelector* GetSizeSelector() const { return sizeSelector_; }
    MSelector* GetEditorModeSelector() const { return editorModeSelector_; }
    const std::vector<MControl*>& GetDemoControls() const { return demoControls_; }

private:
    void BuildInfoPage(int32_t page, const char* name, const char* text);
    void BuildStylePage(MXMLItem& demonstration);
    void BuildSizePage(MXMLItem& demonstration);
    void BuildEditorModePage();
    void AddDemonstration(MControl* page, MXMLItem& demonstration);
    // The style and colour scheme that the settings name, without notification.
    void SelectStyleAndScheme();

    MXMLItem settings_;
    MStringList styleNames_;
    MSelector* styleSelector_ = nullptr;
    MSelector* colorSchemeSelector_ = nullptr;
    MBaseStylePresetManager presets_;
    MXMLItem presetDocument_;
    MValueList size_;
    MSelector* sizeSelector_ = nullptr;
    MSelector* editorModeSelector_ = nullptr;
    MValuePercents percents_;
    MValueVolume volume_;
    MValuePan panorama_;
    MValueFrequency frequency_;
    std::vector<MControl*> demoControls_; // children of the pages
};
