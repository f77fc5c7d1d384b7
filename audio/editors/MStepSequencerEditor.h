#pragma once

#include "audio/generator/MSignalShapes.h"
#include "audio/graphs/MAxisRenderer.h"
#include "audio/graphs/MBarGraph.h"
#include "controls/basic/MButtonRows.h"
#include "foundation/containers/MList.h"
#include "presets/manager/MPresetManagerT.h"
#include "ui/control/MWindow.h"
#include "ui/value/MValueIntWithSpecialValue0.h"

#include <array>
#include <cstdint>
#include <memory>

class MBitmap;
class MButton;
class MGraphEditor;
class MSignalGenerator;
class MSignalGeneratorEditor;

// The window in which a step sequence is edited: up to 32 values between -1
// and 1 drawn as bars. With a generator the steps also have shapes, chosen
// with the type buttons, and the graph shows the generator's step curve
// instead of the bars. Cancel restores the steps as they were when the
// window was built. Its notification event fires with every edited bar.
class MStepSequencerEditor : public MWindow, public MBarGraph<MStepSequencerGraphBase> {
public:
    static constexpr int MaxSteps = 32;
    static constexpr int TypeCount = MSignalShapes::StepCount;

    // An editor mode outside 0 .. 2 takes the user's mode. The generator and
    // the editor may be null.
    MStepSequencerEditor(const MString& name, const MString& caption, int* count, float* values,
                         int32_t editorMode, MSignalGenerator* generator, MSignalGeneratorEditor* editor);
    ~MStepSequencerEditor() override;

    // The preset owner's routines.
    bool StorePreset(MXMLItem* node, int32_t presetCount, MControl* parent, bool skipDialog);
    bool LoadPreset(MXMLItem* node, int32_t);

    void UpdateAxes();
    // The bars without a generator, else the generator's step curve.
    using MWindow::Paint;
    void Paint(MGraphEditor* editor, MDrawer* drawer) override { PaintSteps(editor, drawer); }
    void PaintSteps(MGraphEditor* editor, MDrawer* drawer);

    void OnStepsChanged();
    void OnQuantizationChanged();
    void OnRandomValues();
    void OnRandomShapes();
    void OnCancel();

    MGraphEditor* GetGraphEditor() const { return graphEditor_; }
    MControl* GetCountControl() const { return countControl_; }
    MControl* GetQuantizationControl() const { return quantizationControl_; }
    MSignalGenerator* GetGenerator() const { return generator; }
    const MOkCancelButtonRow& GetButtonRow() const { return buttons_; }
    MPresetManagerT<MStepSequencerEditor>& GetPresetManager() { return presets_; }
    MAxisRendererList& GetStepLabels() { return stepLabels_; }
    MAxisRendererPercents& GetLevelAxis() { return levelAxis_; }
    MAxisRendererList& GetQuantizationLabels() { return quantizationLabels_; }
    // The picture of a step type; null before it is drawn (never without a generator).
    MBitmap* GetTypeIcon(int type) const { return typeIcons_[type].get(); }
    int GetQuantization() const { return quantization_.GetValue(); }
    const MList<MPointDouble>& GetCurvePoints() const { return curvePoints_; }

private:
    MObject* Sender() { return static_cast<MControl*>(this); }
    void PostChangeNotification() { MWindow::PostChange(); }
    void CreateTypeButtons();
    void DrawTypeIcon(int type);

    bool OnBarChanged(MOnItemParams<int>*);
    void OnBaseButton(MOnItemParams<MCaptionButton*>*) { OnStepsChanged(); }
    bool OnCountNotify(MOnNotifyParams*);
    bool OnQuantizationNotify(MOnNotifyParams*);
    bool OnTypeClick(MOnClickParams*);
    bool OnRandomValuesClick(MOnClickParams*);
    bool OnRandomShapesClick(MOnClickParams*);
    bool OnCancelClick(MOnClickParams*);

    MOkCancelButtonRow buttons_;
    MPresetManagerT<MStepSequencerEditor> presets_;
    float savedValues_[MaxSteps] = {};
    int8_t savedTypes_[MaxSteps] = {};
    int savedCount_ = 0;
    MGraphEditor* graphEditor_ = nullptr; // a child
    MControl* countControl_ = nullptr; // a child
    MValueNumber<int, int, 1, 0> countValue_;
    MAxisRendererList stepLabels_;
    MAxisRendererPercents levelAxis_;
    MAxisRendererList quantizationLabels_;
    std::array<std::unique_ptr<MBitmap>, TypeCount> typeIcons_;
    std::unique_ptr<float[]> curve_;
    MList<MPointDouble> curvePoints_;
    MValueIntWithSpecialValue0 quantization_;
    MControl* quantizationControl_ = nullptr; // a child
};
