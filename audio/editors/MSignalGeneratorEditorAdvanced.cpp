/*
 * Builds the advanced settings window, where every control is bound straight to a field of the
 * generator's operations or custom sample, so moving a control writes the generator at once. Each
 * control's change notification is forwarded to the window's own change event. The shape values
 * are also forwarded to the editor's OnAdvancedChange, and the harmonic controls to
 * HarmonicsEvent. The constructor builds the left column (custom sample and shape panels), the
 * right column (harmonics) and the collapsible transformations panel, then syncs the custom sample
 * panel's enabled state. Loading a sample or a preset regenerates the generator and lays the
 * window out again. A preset load first takes a snapshot of what it may change and restores it if
 * the exchange throws.
 */
#include "audio/editors/MSignalGeneratorEditorAdvanced.h"

#include "audio/editors/MEnvelopeEditor.h"
#include "audio/editors/MSignalGeneratorEditor.h"
#include "audio/files/MAudioFileReaders.h"
#include "audio/files/MSampleBuffer.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "controls/dialogs/MFileDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MAudioValues.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t SingleLine = 0x18;
constexpr int32_t CaptionSmall = 1;
constexpr int32_t CaptionNormal = 2;

// The mode the value controls are made in: the user's one unless a valid one is given.
int32_t UsableEditorMode(int32_t mode)
{
    // For example, -1 or 3 both fall back to the user's switch; that switch is returned as it is,
    // with no range check of its own.
    return mode >= 0 && mode <= 2 ? mode : MGetWindowsSwitches().editorMode;
}

MPanel* AddPanel(MControl* parent, const char* name, const char* caption, const char* help)
{
    auto* panel = new MPanel(parent, MString(name), true);
    panel->SetCaption(TranslateText(caption), CaptionNormal);
    if (help)
        panel->SetHelp(TranslateText(help));
    return panel;
}

// A percent or degree value over a generator field; the control owns it.
template <typename Value>
MValue* Bound(double& field, double min, double max)
{
    // The binding writes through to the field, so the generator changes while the control moves.
    // min and max form the value's range, such as -1 .. 1 for the shape values.
    return new Value(MValueBinding<double>(&field), min, max);
}

MControl* AddValueControl(int32_t mode, MControl* panel, const MString& name, MValue* value,
                          const MString& caption)
{
    // The control is built in the resolved editor mode, with the caption as its content.
    return MControl::CreateValueControl(mode, panel, name, value, true, MContent(caption, SingleLine));
}

// Everything a preset load may change, so that a preset that fails half way takes nothing over.
class OperationsBackup {
public:
    // Copies the operations struct, PeriodLength floats of the custom sample, the has-sample flag
    // and the depth. The generator is held by reference, so it must outlive the backup.
    explicit OperationsBackup(MSignalGenerator& generator)
        : generator_(generator),
          operations_(generator.GetOperations()),
          sample_(generator.GetCustomSample(), generator.GetCustomSample() + MSignalGenerator::PeriodLength),
          hasSample_(generator.GetHasCustomSample()),
          depth_(generator.GetCustomSampleDepth())
    {
    }
    // Writes every saved part back in place through the generator's reference getters, so that the
    // whole pre-load state returns together.
    void Restore()
    {
        MSignalGenerator::MOperations& operations = generator_.GetOperations();
        operations = operations_;
        // Copies exactly the PeriodLength floats taken in the constructor back into the
        // generator's own sample buffer.
        std::copy(sample_.begin(), sample_.end(), generator_.GetCustomSample());
        generator_.GetHasCustomSample() = hasSample_;
        generator_.GetCustomSampleDepth() = depth_;
    }

private:
    MSignalGenerator& generator_;
    MSignalGenerator::MOperations operations_;
    std::vector<float> sample_;
    bool hasSample_;
    double depth_;
};

const char* const kCustomSampleHelp
    = "<name>Custom sample panel</name> contains paramters of the custom sample you "
      "can load and mix with the other sources.";
const char* const kShapeHelp = "<name>Shape panel</name> contains paramters modifying shape of the signal.";
const char* const kHarmonicsHelp
    = "<name>Harmonics panel</name> lets you add separate harmonics of the original signal.";
const char* const kTransformHelp
    = "<name>Shape transformation graph</name> lets you perform arbitrary modification on the graph shape. Y "
      "axis "
      "represents position in the source signal attached to position in the target signal. Basically this "
      "graph "
      "lets you modify the shape \"in time\". The best way to check what it does is simply to try it.";
const char* const kAmplitudeTransformHelp
    = "<name>Amplitude transformation graph</name> lets you perform arbitrary modification on the graph "
      "amplitude. X "
      "axis represents original values, Y axis defines resulting values. Basically this graph lets you "
      "modify the "
      "shape's level, vertical axis.The best way to check what it does is simply to try it.";

} // namespace

MSignalGeneratorEditorAdvanced::MSignalGeneratorEditorAdvanced(MSignalGenerator* generator,
                                                               MSignalGeneratorEditor* editor,
                                                               int32_t editorMode)
    : MWindow(nullptr, MString("SignalGenerator_AdvancedSettings"), TranslateText("Advanced settings")),
      generator_(generator)
{
    // The mode is resolved once, and every value control in the window is built in it.
    const int32_t mode = UsableEditorMode(editorMode);
    SetMinClientSizeX(300);
    SetSaveSubControlState(false);
    buttons_.Create(this, false);
    presets_.SetOwnerAndId(this, MString("MSignalGenerator_AdvancedSettings"));
    presets_.AddCaptionButtons(this);

    auto* left = new MContainer(this, MString("Left"));
    auto* right = new MContainer(this, MString("Right"));
    auto* columns = new MLayoutTop(this);
    columns->AddControl(left);
    columns->AddControl(right);
    // CreateLeft must run before UpdateCustomSamplePanel, because it sets customSamplePanel_,
    // which that call dereferences.
    CreateLeft(left, mode, editor);
    CreateHarmonics(right, mode);
    // The transformations panel becomes the window's layout through SetLayout inside this call.
    CreateTransformations();
    UpdateCustomSamplePanel();
}

MSignalGeneratorEditorAdvanced::~MSignalGeneratorEditorAdvanced() = default;

void MSignalGeneratorEditorAdvanced::CreateLeft(MControl* left, int32_t mode, MSignalGeneratorEditor* editor)
{
    customSamplePanel_ = AddPanel(left, "CustomSample", "Custom sample", kCustomSampleHelp);
    (new MLayoutTop(left))->AddControl(customSamplePanel_);
    // Depth is a percent over 0 .. 1, bound to the generator's custom sample depth. Unlike the
    // shape values, it is forwarded only to the window's change event and not to the editor.
    MControl* depth = AddValueControl(mode, customSamplePanel_, MString("Depth"),
                                      Bound<MValuePercents>(generator_->GetCustomSampleDepth(), 0, 1),
                                      TranslateText("Depth"));
    NotifyEvents[NotifyChange].ForwardFrom(depth->NotifyEvents[NotifyChange]);
    auto* load = new MCaptionButton(MString("Load"), MContent(TranslateText("Load sample"), SingleLine),
                                    false, MValueLink());
    // Clicking Load asks for a file and may replace the custom sample.
    load->ClickEvent.AddHandler(this, &MSignalGeneratorEditorAdvanced::OnLoadCustomSample);
    customSamplePanel_->AddCaptionButton(load);

    MPanel* shape = AddPanel(left, "Shape", "Shape", kShapeHelp);
    (new MLayoutTop(left))->AddControl(shape);
    // The grid has four columns in any non-zero mode and two in mode 0.
    new MLayoutGrid(shape, mode != 0 ? 4 : 2);
    MSignalGenerator::MOperations& operations = generator_->GetOperations();
    // field is a reference, so Bound ties each control to the generator's own operations member,
    // not to a copy.
    struct ShapeValue {
        const char* name;
        const char* caption;
        double& field;
        bool degrees;
    };
    const ShapeValue values[] = {
        {"Phase", "Phase", operations.Phase, true},
        {"Skew", "Skew", operations.Skew, false},
        {"FullSkew", "Full skew", operations.FullSkew, false},
        {"Halve", "Halve", operations.Halve, false},
    };
    for (const ShapeValue& v : values) {
        // Only Phase is shown in degrees. All four values range over -1 .. 1.
        MValue* value
            = v.degrees ? Bound<MValueDegreesFrom01>(v.field, -1, 1) : Bound<MValuePercents>(v.field, -1, 1);
        MControl* control = AddValueControl(mode, shape, MString(v.name), value, TranslateText(v.caption));
        NotifyEvents[NotifyChange].ForwardFrom(control->NotifyEvents[NotifyChange]);
        // With a null editor, only the window's own change event hears these controls.
        if (editor)
            editor->OnAdvancedChange.ForwardFrom(control->NotifyEvents[NotifyChange]);
    }
}

void MSignalGeneratorEditorAdvanced::CreateHarmonics(MControl* right, int32_t mode)
{
    MPanel* panel = AddPanel(right, "Harmonics", "Harmonics", kHarmonicsHelp);
    (new MLayoutTop(right))->AddControl(panel);
    auto* grid = new MLayoutGrid(panel, 3);
    MSignalGenerator::MOperations& operations = generator_->GetOperations();
    // Harmonic i is shown and named as i + 2; for example, i = 0 gives controls "2" and "2phase".
    for (int32_t i = 0; i < MSignalGenerator::AddedHarmonics; ++i) {
        const MString number = MString::FromInt64(i + 2);
        MControl* level = MControl::CreateValueControlWithoutKnob(
            mode, panel, number, Bound<MValuePercents>(operations.Harmonic[i], -1, 1), true,
            MContent(number, SingleLine));
        // Phase ranges over 0 .. 1, shown in degrees, while the level ranges over -1 .. 1 in
        // percent.
        MValue* phaseValue = Bound<MValueDegreesFrom01>(operations.HarmonicPhase[i], 0, 1);
        MControl* phase = nullptr;
        // Mode 0 uses a tracker for the phase; every other mode uses a value button.
        if (mode == 0)
            phase = new MTracker(panel, number + MString("phase"), phaseValue, true);
        else
            phase = new MValueButton(panel, number + MString("phase"), phaseValue, true);
        grid->AddControl(phase);
        // For i = 3 (harmonic 5), the level is tagged 6 and the phase 7. The editor's
        // OnAdvancedHarmonicItem halves the tag back to 3 and uses its parity to choose the level
        // or the phase event.
        level->GetSlots().Set(HarmonicTag, MTaggedHolder::Plain(uintptr_t(2 * i)));
        phase->GetSlots().Set(HarmonicTag, MTaggedHolder::Plain(uintptr_t(2 * i + 1)));
        // Both controls feed the general change event and HarmonicsEvent alike.
        for (MControl* control : {level, phase}) {
            NotifyEvents[NotifyChange].ForwardFrom(control->NotifyEvents[NotifyChange]);
            HarmonicsEvent.ForwardFrom(control->NotifyEvents[NotifyChange]);
        }
    }
}

void MSignalGeneratorEditorAdvanced::CreateTransformations()
{
    MPanel* panel = AddPanel(this, "Transformations", "Transformations", nullptr);
    SetLayout(panel);
    new MLayoutHorizontal(panel);
    panel->SetCollapsable(true);
    // Recomputing the sizes may then shrink the window to its content, as when the panel collapses.
    SetFlag(FlagExactMinimalHeight, true);
    MSignalGenerator::MOperations& operations = generator_->GetOperations();
    transformEditor_ = AddTransformEditor(panel, "Transform", "Shape", operations.Transform,
                                          operations.TransformEnable, kTransformHelp);
    amplitudeTransformEditor_
        = AddTransformEditor(panel, "AmplitudeTransform", "Amplitude", operations.AmplitudeTransform,
                             operations.AmplitudeTransformEnable, kAmplitudeTransformHelp);
    // The panel starts collapsed only when both transformations are disabled. If either one is
    // enabled, it opens expanded.
    if (!operations.TransformEnable && !operations.AmplitudeTransformEnable)
        panel->SetCollapsed(true);
}

MEnvelopeEditorControl* MSignalGeneratorEditorAdvanced::AddTransformEditor(MControl* panel, const char* name,
                                                                           const char* caption,
                                                                           MEnvelope& envelope, bool& enable,
                                                                           const char* help)
{
    // The envelope editor works on the generator's envelope through the pointer, so drawing
    // changes the generator directly.
    auto* editor = new MEnvelopeEditorControl(panel, MString(name), &envelope);
    editor->SetCaption(TranslateText(caption), CaptionSmall);
    // The graph is described with its editor, not in a section of its own.
    editor->GetGraphEditor()->SetFlag(FlagDocumented, false);
    editor->SetHelp(TranslateText(help));
    panel->GetCurrentLayout()->AddControl(editor);
    NotifyEvents[NotifyChange].ForwardFrom(editor->NotifyEvents[NotifyChange]);

    static_assert(sizeof(bool) == 1, "the enable flags are bound as bytes");
    // The enable flag is bound as a single byte, which the static_assert above guarantees matches
    // bool. Toggling the button writes the generator's flag.
    auto* button = new MCaptionButtonEnable(MValueLink(reinterpret_cast<uint8_t*>(&enable)), editor,
                                            MContent(TranslateText("Enable"), MStdIcon::Enable));
    button->ClickEvent.AddHandler(this, &MSignalGeneratorEditorAdvanced::OnEnableClick);
    editor->AddCaptionButton(button);
    return editor;
}

void MSignalGeneratorEditorAdvanced::OnEnableClick(MOnItemParams<MCaptionButton*>* params)
{
    // Posts the window's change with the clicked button as sender, so that an enable toggle
    // reaches the same listeners as a value change.
    NotifyEvents[NotifyChange].Post(nullptr, MOnNotifyParams(params->sender));
}

void MSignalGeneratorEditorAdvanced::UpdateCustomSamplePanel()
{
    customSamplePanel_->SetFlag(FlagChildrenEnabled, generator_->GetHasCustomSample());
}

void MSignalGeneratorEditorAdvanced::OnLoadCustomSample(MOnItemParams<MCaptionButton*>*)
{
    MFileFilter filter;
    filter.Add(TranslateText("Audio files"), MString("wav;mp3;flac"));
    MString path;
    {
        MFileDialog dialog(MString("AudioFileAnalysis"), false, TranslateText("Load custom sample"), &filter,
                           MString(), MFileDialog::MakeOptionFlags());
        // Any result other than 1 leaves the generator and the window untouched.
        if (dialog.ShowModal(this) != 1)
            return;
        path = dialog.GetSelectedFilePath();
    }
    try {
        // Released on every way out, a failure of any kind included.
        MSampleBuffer sample;
        MLoadAudioFile(sample, path);
        // An MException shows an error and returns before regenerating, so nothing is redrawn or
        // posted. Exceptions of other types propagate to the caller.
        generator_->SetCustomSample(sample);
    } catch (const MException& error) {
        MMessageDialogWindow::ShowError(MContent(error.GetMessage(), SingleLine), this);
        return;
    }
    // Only a successful load gets here. It regenerates, re-enables the panel for the new sample,
    // lays out and tells the change listeners.
    generator_->Regenerate();
    UpdateCustomSamplePanel();
    Relayout();
    PostChange();
}

bool MSignalGeneratorEditorAdvanced::StorePreset(MXMLItem* preset, int32_t presetCount, MControl* parent,
                                                 bool skipDialog)
{
    // If no name is given, the function returns false and nothing is written into the preset.
    if (!MAskNewPresetName(preset, presetCount, parent, skipDialog))
        return false;
    // The same exchange serves both directions: true here for storing, false in LoadPreset for
    // reading.
    MXMLSerializer serializer(preset, true);
    generator_->ExchangeOperations(serializer);
    return true;
}

bool MSignalGeneratorEditorAdvanced::LoadPreset(MXMLItem* preset, int32_t)
{
    // The snapshot is taken before the exchange. On any exception it is restored and the exception
    // is rethrown, so a failed load leaves the operations and custom sample as they were and skips
    // the regeneration below.
    OperationsBackup backup(*generator_);
    try {
        MXMLSerializer serializer(preset, false);
        generator_->ExchangeOperations(serializer);
    } catch (...) {
        backup.Restore();
        throw;
    }
    generator_->Regenerate();
    UpdateCustomSamplePanel();
    Relayout();
    return true;
}
