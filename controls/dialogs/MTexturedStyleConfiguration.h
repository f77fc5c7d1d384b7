#pragma once

#include "controls/lists/MListBox.h"
#include "ui/style/MBaseStyleConfiguration.h"
#include "ui/value/MValueList.h"

#include <cstdint>
#include <memory>

class MSelector;
class MTexturedStyle;

// The style configuration window: the styles of the styles folder, the two
// size factors (linked or each on its own), the four main colours with
// inversion and the style's colour-scheme presets.
class MTexturedStyleConfiguration : public MBaseStyleConfiguration {
public:
    MTexturedStyleConfiguration(MControl* parent, MTexturedStyle* style);
    ~MTexturedStyleConfiguration() override;

    // The presets of the style selected in the list.
    void UpdatePresetManager();
    // Applies the selected style and the two sizes; a new style brings its own colours.
    void Apply(bool styleChanged);
    bool OnStyleSelected(MOnNotifyParams* params);
    // With the link on, the other size follows the changed one.
    bool OnSizeChanged(MOnNotifyParams* params);

    MStringListBox* GetStylesList() const { return styles_; }
    MValueList& GetSizeX() { return *sizeX_; }
    MValueList& GetSizeY() { return *sizeY_; }
    MSelector* GetSizeSelector(int32_t axis) const { return sizeSelectors_[axis]; }
    bool IsLinked() const { return link_ != 0; }

private:
    // The row of the style in force, without notification.
    void SelectCurrentStyle();
    void BuildSizePanel();
    void BuildColorPanel();
    void OnInvertClicked(MOnItemParams<MCaptionButton*>* params);
    // The preset buttons that load a scheme at once; their failures are shown in a box.
    void OnPresetButtonClick(MOnItemParams<MCaptionButton*>* params);

    MStringListBox* styles_ = nullptr;
    std::unique_ptr<MValueList> sizeX_;
    std::unique_ptr<MValueList> sizeY_;
    uint8_t link_ = 1;
    MSelector* sizeSelectors_[2] = {};
};
