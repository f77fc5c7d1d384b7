#pragma once

#include "controls/basic/MButtonRows.h"
#include "foundation/events/MEvent.h"
#include "presets/manager/MPresetManagerT.h"
#include "ui/control/MWindow.h"

#include <cstdint>

class MEnvelope;
class MEnvelopeEditorControl;
class MPanel;
class MSignalGenerator;
class MSignalGeneratorEditor;
class MXMLItem;

// The "Advanced settings" window of the signal generator editor: the custom
// sample, the shape modifiers, harmonics 2 to 8 and the two transformation
// envelopes, bound to the generator's fields. It computes nothing: every
// change is applied at once and told through the notify event (and, for the
// harmonic controls, HarmonicsEvent), on which the editor regenerates.
class MSignalGeneratorEditorAdvanced : public MWindow {
public:
    // The harmonic controls carry this under slot tag 0: 2i for the level and
    // 2i + 1 for the phase of harmonic i + 2.
    static constexpr uint32_t HarmonicTag = 0;

    // An editor mode outside 0 .. 2 means the user's editor mode. A null editor
    // is told nothing beyond the window's own events.
    MSignalGeneratorEditorAdvanced(MSignalGenerator* generator, MSignalGeneratorEditor* editor,
                                   int32_t editorMode);
    ~MSignalGeneratorEditorAdvanced() override;

    // The preset manager's owner interface; a preset is the generator's "Operations" exchange.
    bool StorePreset(MXMLItem* preset, int32_t presetCount, MControl* parent, bool skipDialog);
    // Regenerates and lays the window out again, without a notification.
    bool LoadPreset(MXMLItem* preset, int32_t unused);

    // Asks for an audio file and takes its first channel as the custom sample.
    void OnLoadCustomSample(MOnItemParams<MCaptionButton*>* params = nullptr);
    // The custom sample panel's content is enabled exactly while there is a custom sample.
    void UpdateCustomSamplePanel();

    MSignalGenerator* GetGenerator() const { return generator_; }
    MPanel* GetCustomSamplePanel() const { return customSamplePanel_; }
    MEnvelopeEditorControl* GetTransformEditor() const { return transformEditor_; }
    MEnvelopeEditorControl* GetAmplitudeTransformEditor() const { return amplitudeTransformEditor_; }
    const MOkCancelButtonRow& GetButtonRow() const { return buttons_; }
    MPresetManagerT<MSignalGeneratorEditorAdvanced>& GetPresetManager() { return presets_; }

private:
    void CreateLeft(MControl* left, int32_t mode, MSignalGeneratorEditor* editor);
    void CreateHarmonics(MControl* right, int32_t mode);
    void CreateTransformations();
    MEnvelopeEditorControl* AddTransformEditor(MControl* panel, const char* name, const char* caption,
                                               MEnvelope& envelope, bool& enable, const char* help);
    void OnEnableClick(MOnItemParams<MCaptionButton*>* params);

    MOkCancelButtonRow buttons_;
    MSignalGenerator* generator_;
    MEnvelopeEditorControl* transformEditor_ = nullptr; // a child
    MEnvelopeEditorControl* amplitudeTransformEditor_ = nullptr; // a child
    MPanel* customSamplePanel_ = nullptr; // a child

public:
    // Fired (through the controls' posts) when a harmonic level or phase changes; sender: that control.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> HarmonicsEvent;

private:
    MPresetManagerT<MSignalGeneratorEditorAdvanced> presets_;
};
