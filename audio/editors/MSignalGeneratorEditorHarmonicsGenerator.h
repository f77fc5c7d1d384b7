#pragma once

#include "audio/graphs/MAudioImageGraph.h"
#include "audio/graphs/MAxisRenderer.h"
#include "audio/graphs/MLineGraph.h"
#include "controls/basic/MButtonRows.h"
#include "presets/manager/MPresetManagerT.h"
#include "ui/control/MWindow.h"

#include <array>
#include <cstdint>

class MGraphEditor;
class MMultiLineEdit;
class MSampleBuffer;
class MSignalGenerator;
class MSignalGeneratorEditor;
class MXMLItem;

// The window that sets up a signal generator's harmonics generator: its
// parameters, the post-processor and the sample analyzer, with the analysed
// sample (a mark for the analysed position), one period of it and the
// analyzer's log. It computes nothing itself: after each change the
// generator makes the harmonics and the waveform, and the editor is told.
class MSignalGeneratorEditorHarmonicsGenerator : public MWindow {
public:
    enum AnalyzerControl : int32_t { SampleRatioControl, AveragingControl, DetectionModeControl };

    // editorMode: 0 sliders, 1 knobs, 2 value buttons; any other value means
    // the user's editor mode. The editor (may be null) owns the window.
    MSignalGeneratorEditorHarmonicsGenerator(MSignalGenerator* generator, MSignalGeneratorEditor* editor,
                                             int32_t editorMode);
    ~MSignalGeneratorEditorHarmonicsGenerator() override;

    // The preset manager's owner interface.
    bool StorePreset(MXMLItem* node, int32_t presetCount, MControl* parent, bool skipDialog);
    bool LoadPreset(MXMLItem* node, int32_t = 0);
    // New settings drawn after a random preset; the loaded sample goes.
    void Randomize();

    bool OnParameterChanged(MOnNotifyParams* params);
    bool OnNewSeed(MOnClickParams* params);
    bool OnLoadFile(MOnClickParams* params);

    int32_t GetEditorMode() const { return editorMode_; }
    MGraphEditor* GetSampleGraphEditor() const { return sampleEditor_; }
    MGraphEditor* GetPeriodGraphEditor() const { return periodEditor_; }
    MMultiLineEdit* GetLogEdit() const { return log_; }
    MControl* GetAnalyzerControl(AnalyzerControl which) const { return analyzerControls_[which]; }
    MAudioImageGraph& GetSampleImage() { return sampleImage_; }
    MAudioImageGraph& GetPeriodImage() { return periodImage_; }
    MLineGraphVertical<MGraphWithRangesBase<0, 1, 0, 1>>& GetPositionMark() { return positionMark_; }
    MPresetManagerT<MSignalGeneratorEditorHarmonicsGenerator>& GetPresetManager() { return presets_; }

private:
    void BuildGeneratorPanel();
    void BuildPostProcessorPanel();
    void BuildAnalyzerPanel();
    MGraphEditor* AddGraphEditor(MControl* panel, const char* name, const char* caption, const char* help);
    // A value control of the window's editor mode in the parent's current layout.
    MControl* AddValueControl(MControl* parent, const char* name, const char* caption, MValue* value,
                              const char* help);
    // Its changes recompute the harmonics and go on to the editor.
    void WatchValueControl(MControl* control);

    // The generator's harmonics, its waveform, the log and the period image; the editor is told.
    void ApplyChanges();
    // The sample named in the settings loaded again (failures are silent), or cleared without a name.
    void ReloadSample();
    // The analyzer's views shown only while a sample is loaded.
    void UpdateSampleAnalyzer();

    MSignalGenerator* generator_;
    MSignalGeneratorEditor* editor_;
    int32_t editorMode_;
    MCloseButtonRow closeRow_;
    MAudioImageGraph sampleImage_;
    MAudioImageGraph periodImage_;
    MGraphEditor* sampleEditor_ = nullptr; // children of the window
    MGraphEditor* periodEditor_ = nullptr;
    MMultiLineEdit* log_ = nullptr;
    std::array<MControl*, 3> analyzerControls_ {};
    MSampleBuffer* sampleBuffer_;
    MSampleBuffer* periodBuffer_;
    MLineGraphVertical<MGraphWithRangesBase<0, 1, 0, 1>> positionMark_;
    MAxisRendererPercents levelAxis_;
    MPresetManagerT<MSignalGeneratorEditorHarmonicsGenerator> presets_;
};
