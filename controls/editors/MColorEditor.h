#pragma once

#include "controls/basic/MCheckBox.h"
#include "controls/basic/MPanel.h"
#include "controls/editors/MColorButton.h"
#include "graphics/bitmap/MBitmap.h"
#include "presets/manager/MPresetManagerT.h"
#include "ui/value/MValueNumber.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class MContent;
class MEdit;
class MTracker;
class MXMLItem;

// The two-dimensional HSV field with its one-dimensional bar. The mode names
// the component the bar shows (0 hue, 1 saturation, 2 value); the field
// spans the other two. Dragging with the left button sets the components and
// posts the notify event.
class MColorEditorField : public MControl {
public:
    enum Mode : int32_t { ModeHue, ModeSaturation, ModeValue };
    static constexpr int32_t BarLeft = 272; // the bar's x in the client
    static constexpr int32_t BarWidth = 24;

    MColorEditorField(MControl* parent, const MString& name);
    ~MColorEditorField() override;

    // 312 x 256, unscaled: the field's pixels are the components.
    MPoint GetContentSize() override;
    void Paint(MDrawer& drawer) override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;

    // The field's colour, opaque.
    MColor GetColor() const;
    // Takes HSV from the colour (black and greys keep hue and saturation) and renders.
    void SetColor(MColor color);
    void SetMode(int32_t mode);
    int32_t GetMode() const { return mode_; }
    void SetHSV(uint8_t hue, uint8_t saturation, uint8_t value);
    uint8_t GetHue() const { return hue_; }
    uint8_t GetSaturation() const { return saturation_; }
    uint8_t GetValue() const { return value_; }
    const MBitmap& GetFieldBitmap() const { return field_; }
    const MBitmap& GetBarBitmap() const { return bar_; }

    // Takes value, and saturation and hue only where they still mean something.
    static void KeepHSV(MColor color, uint8_t& hue, uint8_t& saturation, uint8_t& value);

private:
    void RenderField();
    void RenderBar();
    // The marker's position in the field and the bar's value.
    MPoint GetMarker() const;
    uint8_t GetBarValue() const;

    uint8_t hue_ = 0;
    uint8_t saturation_ = 128;
    uint8_t value_ = 128;
    int32_t mode_ = ModeValue;
    MBitmap field_;
    MBitmap bar_;
};

// A panel for one colour with alpha: grey and HSV swatches, the HSV field,
// sliders for red, green, blue, alpha, hue, saturation and value, a
// hexadecimal entry (applied on Enter), clipboard copy and paste and colour
// presets. Every user change reaches all parts and posts the notify event once.
class MColorEditor : public MPanel {
public:
    enum Channel : int32_t { Red, Green, Blue, Alpha, Hue, Saturation, Value, ChannelCount };

    MColorEditor(MControl* parent, const MString& name, const MColorLink& color = MColorLink());
    ~MColorEditor() override;

    // "color": RRGGBBAA, or RRGGBB with alpha 255.
    void LoadXmlAttributes(MXMLItem& item) override;
    MPoint GetContentSize() override;
    void Paint(MDrawer& drawer) override;
    bool SaveState(MXMLItem& item) override;
    // Restores the colour only with FlagSaveSubControlState.
    void LoadState(MXMLItem& item) override;

    // The colour of the red, green, blue and alpha values.
    MColor GetColor() const;
    // Neither posts the notify event.
    void SetColor(const MColorLink& color) { Update(color, true); }
    void Update(const MColorLink& color, bool updateField);
    MColor* GetColorPointer() const { return color_.GetValuePointer(); }

    // Copies the colour to the clipboard as "TarnwickColor"; pastes it back.
    // Clipboard failures change nothing.
    void Copy();
    void Paste();

    // The preset manager's owner interface.
    bool StorePreset(MXMLItem* preset, int32_t count = 0, MControl* parent = nullptr, bool skipDialog = false);
    bool LoadPreset(MXMLItem* preset, int32_t unused);
    // A 48 x 24 (scaled) bitmap of the preset's colour, owned by the content.
    bool GetPresetPreview(MXMLItem* preset, MContent& content);

    int32_t GetChannel(Channel channel) const { return channels_[channel]; }
    MTracker* GetSlider(Channel channel) const { return sliders_[channel]; }
    MColorEditorField* GetField() const { return field_; }
    MEdit* GetHexEdit() const { return hex_; }
    const std::vector<MColorButton*>& GetSwatches() const { return swatches_; }
    MCheckBoxGroup& GetModelGroup() { return models_; }
    MPresetManagerT<MColorEditor>& GetPresetManager() { return presets_; }

    static uint32_t GetClipboardFormat();

private:
    void BuildSwatches();
    MColorButton* AddSwatch(MColor color);
    void BuildSliders();
    MTracker* AddSlider(Channel channel, const char* label);
    // The index of the selected model radio button, -1 without one.
    int32_t GetSelectedModel() const;

    bool OnRgbaSlider(MOnNotifyParams* params);
    bool OnHsvSlider(MOnNotifyParams* params);
    bool OnField(MOnNotifyParams* params);
    bool OnSwatch(MOnClickParams* params);
    bool OnModel(MOnNotifyParams* params);
    bool OnHex(MOnNotifyParams* params);
    void OnCopyClick(MOnItemParams<MCaptionButton*>* params);
    void OnPasteClick(MOnItemParams<MCaptionButton*>* params);

    std::array<int32_t, ChannelCount> channels_ {255, 255, 255, 255, 255, 255, 255};
    std::vector<std::unique_ptr<MValueNumber<int, int, 1, 0>>> values_;
    MColorLink color_;
    MCheckBoxGroup models_;
    std::array<MTracker*, ChannelCount> sliders_ {};
    std::vector<MColorButton*> swatches_;
    MColorEditorField* field_ = nullptr;
    MEdit* hex_ = nullptr;
    MPresetManagerT<MColorEditor> presets_;
};
