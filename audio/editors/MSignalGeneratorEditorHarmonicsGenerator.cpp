/*
 * Builds the harmonics generator window over a generator's harmonics settings, in three panels:
 * generator, post-processor and sample analyzer. Each value control is bound to a harmonics field;
 * its change runs OnParameterChanged and then ApplyChanges, which recomputes the harmonics,
 * refreshes the log and the period graph, regenerates the signal, and repaints and notifies the
 * editor. The same change is also forwarded to the editor's OnHarmonicsGeneratorChange. The loaded
 * sample and the period image are buffers inside the generator's harmonics, which the window only
 * points at. Its analyzer section is shown only while a sample is loaded, and UpdateSampleAnalyzer
 * switches that visibility and resizes the window.
 */
#include "audio/editors/MSignalGeneratorEditorHarmonicsGenerator.h"

#include "audio/editors/MSignalGeneratorEditor.h"
#include "audio/files/MAudioFileReaders.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/generator/MSignalGeneratorValues.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MSwitcher.h"
#include "controls/dialogs/MFileDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFileFilter.h"
#include "foundation/system/MRandom.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLSerializer.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MAudioValues.h"
#include "ui/value/MGuiNames.h"
#include "ui/value/MValueScaleSqr.h"
#include "ui/window/MWindows.h"

#include <memory>

namespace {

constexpr int32_t LineTextFlags = 0x18;

// Value controls exist for modes 0 .. 2 only; another mode is the user's.
int32_t ValueControlMode(int32_t requested)
{
    // For example, a request of 1 is kept. A request of -1 takes the user's mode, and if that mode
    // is also outside 0 .. 2, mode 2 is used.
    if (requested >= 0 && requested <= 2)
        return requested;
    const int32_t user = MGetWindowsSwitches().editorMode;
    return user >= 0 && user <= 2 ? user : 2;
}

MValuePercents* Percents(double& field, double min, double max, double initial)
{
    auto* value = new MValuePercents(MValueBinding<double>(&field), min, max);
    // initial becomes the value's default, separate from its range. For example, Fundamental
    // ranges over 0 .. 1 with default 0.75.
    value->SetDefault(initial);
    return value;
}

} // namespace

MSignalGeneratorEditorHarmonicsGenerator::MSignalGeneratorEditorHarmonicsGenerator(
    MSignalGenerator* generator, MSignalGeneratorEditor* editor, int32_t editorMode)
    : MWindow(editor, MString("SignalGenerator_Harmonics_Generator"), MString()),
      generator_(generator),
      editor_(editor),
      editorMode_(ValueControlMode(editorMode)),
      sampleBuffer_(&generator->GetHarmonics().LoadedSample),
      periodBuffer_(&generator->GetHarmonics().PeriodSample),
      levelAxis_(-100, 100, 50)
{
    SetCaption(TranslateText("Harmonics generator"), int32_t(MCaptionType::Normal));
    SetHelp(TranslateText(
        "<name>Harmonics generator</name> is a powerful tool, that can generate various harmonics-based "
        "timbres and even analyze a sample file and extract harmonics from it."));
    SetSaveSubControlState(false);
    closeRow_.Create(this);
    // Recomputing the sizes never makes the window lower than it is.
    SetFlag(FlagExactMinimalHeight, false);
    presets_.SetOwnerAndId(this, MString("MSignalGenerator_HarmonicGenerator"), this);
    presets_.AddCaptionButtons(this);

    // BuildAnalyzerPanel must come before UpdateSampleAnalyzer, which dereferences log_, both
    // graph editors and every analyzerControls_ entry that it creates.
    BuildGeneratorPanel();
    BuildPostProcessorPanel();
    BuildAnalyzerPanel();
    UpdateSampleAnalyzer();
}

MSignalGeneratorEditorHarmonicsGenerator::~MSignalGeneratorEditorHarmonicsGenerator() = default;

MControl* MSignalGeneratorEditorHarmonicsGenerator::AddValueControl(MControl* parent, const char* name,
                                                                    const char* caption, MValue* value,
                                                                    const char* help)
{
    MControl* control = CreateValueControl(editorMode_, parent, MString(name), value, true,
                                           MContent(TranslateText(caption), LineTextFlags));
    control->SetHelp(TranslateText(help));
    // Every control made here is watched, so its change both recomputes in the window and reaches
    // the editor.
    WatchValueControl(control);
    return control;
}

void MSignalGeneratorEditorHarmonicsGenerator::WatchValueControl(MControl* control)
{
    // The window recomputes first, so that whoever the editor tells sees the new harmonics.
    control->NotifyEvents[NotifyChange].AddHandler(
        this, &MSignalGeneratorEditorHarmonicsGenerator::OnParameterChanged);
    // With a null editor, only the window recomputes.
    if (editor_)
        editor_->OnHarmonicsGeneratorChange.ForwardFrom(control->NotifyEvents[NotifyChange]);
}

void MSignalGeneratorEditorHarmonicsGenerator::BuildGeneratorPanel()
{
    MSignalGenerator::MHarmonics& h = generator_->GetHarmonics();
    auto* panel = new MPanel(this, MString("Generator"), true);
    panel->SetCaption(TranslateText("Generator"), int32_t(MCaptionType::Normal));
    panel->SetHelp(TranslateText(
        "<name>Generator panel</name> contains parameters of the harmonics generator. By touching any "
        "of the parameters, the harmonics are changed, however only <reference>Random "
        "seed</reference> button changes the structure completely. Other parameters can be used to "
        "tweak the results."));
    (new MLayoutTop(this))->AddControl(panel);
    // The grid has four columns in any non-zero mode and two in mode 0.
    new MLayoutGrid(panel, editorMode_ != 0 ? 4 : 2);
    AddValueControl(
        panel, "Harmonicity", "Harmonicity", Percents(h.Harmonicity, -1, 1, 0.5),
        "<name>Harmonicity</name> controls the ratio between natural harmonics and those, which sound "
        "disharmonically (despite the title \"harmonics\"). Assuming 1st harmonic is the fundamental, 2nd "
        "harmonic "
        "is 1 octave above, 4th is 2 octaves above, both can be considered very natural. 3rd harmonic is a 1 "
        "octave "
        "and 5th above the fundamental, and is still pretty harmonic, but less than octaves. 5th harmonic is "
        "2 "
        "octaves and major 3rd above the fundamental. Such a tone may sound very disharmonic in minor scales "
        "for "
        "example. Higher harmonics are often very disharmonic and create a typical ringing timbres. <p>When "
        "harmonicity parameter is set to 100%, only octaves are allowed. By lowering the value more and more "
        "disharmonic harmonics are created and with 0% all frequencies are allowed. For values below 0% "
        "disharmonics are preferred, hence you can expect more ringing timbres.");
    AddValueControl(
        panel, "Slope", "Slope", Percents(h.Slope, -1, 1, -0.5),
        "<name>Slope</name> defines the amount of higher harmonics compared to lower ones. When 0%, the "
        "higher harmonics have the same levels as lower ones. Typically you use values below 0%, which "
        "attenuates the higher harmonics making the resulting sound darker. Similarly values above 0% "
        "make the sound brighter.");
    AddValueControl(
        panel, "Fullness", "Fullness", Percents(h.Fullness, 0, 1, 0.5),
        "<name>Fullness</name> controls the number of generated harmonics. With values around 0% the "
        "resulting timbers will contain only a few harmonics making the sound clear. Higher values "
        "increase number of harmonics making the timbre rich.");
    AddValueControl(
        panel, "FundamentalMinimum", "Fundamental", Percents(h.FundamentalMinimum, 0, 1, 0.75),
        "<name>Fundamental</name> controls the minimum level of the fundamental (1st harmonic). Most "
        "sounds have the fundamental very strong as it carries the pitch.");

    // The seed button is not a value control and is not watched. Its handler calls ApplyChanges
    // itself, which still posts the editor's change.
    auto* seed
        = new MButton(panel, MString("NewSeed"), MContent(TranslateText("Random seed"), MStdIcon::Randomize));
    seed->SetHelp(TranslateText(
        "<name>Random seed button</name> generates a new series of harmonics. Pressing this button "
        "will create a whole new timbre."));
    seed->ClickedEvent.AddHandler(this, &MSignalGeneratorEditorHarmonicsGenerator::OnNewSeed);
    (new MLayoutBottom(panel))->AddControl(seed);
}

void MSignalGeneratorEditorHarmonicsGenerator::BuildPostProcessorPanel()
{
    // The five post-processing values are indices 0 to 4 of the generator's PostProcess array, in
    // panel order: Sharpen, Noise, Clean, Compress, Harmonize.
    double* post = generator_->GetHarmonics().PostProcess;
    auto* panel = new MPanel(this, MString("PostProcessor"), true);
    panel->SetCaption(TranslateText("Post-processor"), int32_t(MCaptionType::Normal));
    panel->SetHelp(TranslateText(
        "<name>Post-processor panel</name> contains parameters of the harmonics post-processor. The "
        "generator and sample analyzer first create a series of harmonics, the timbre. These harmonics "
        "are mixed depending on the <reference>Sample ratio</reference> parameter. After that the "
        "post-processor is engaged, which can further transform the harmonics in several ways."));
    GetCurrentLayout()->AddControl(panel);
    new MLayoutGrid(panel, editorMode_ != 0 ? 4 : 2);
    AddValueControl(
        panel, "Sharpen", "Sharpen", Percents(post[0], -1, 1, 0),
        "<name>Sharpen</name> is a sort of soft compression/expanding unit. Values below 0% increase the "
        "level of silent harmonics, while values above 0% increase their level.");
    AddValueControl(
        panel, "Noise", "Noise", Percents(post[1], 0, 1, 0),
        "<name>Noise</name> defines amount of noise added to the timbre. Noise can make the results "
        "dirty providing much richer timbres.");
    AddValueControl(panel, "Clean", "Clean", Percents(post[2], 0, 1, 0),
                    "<name>Clean</name> controls the threshold of a gate. It basically attenuates or removes "
                    "harmonics below this level making the output cleaner.");
    AddValueControl(
        panel, "Compress", "Compress", Percents(post[3], 0, 1, 0),
        "<name>Compress</name> smallers dynamic range of the harmonics by increasing levels of the "
        "silent ones, but keeping levels of the loud ones.");
    AddValueControl(
        panel, "Harmonize", "Harmonize", Percents(post[4], 0, 1, 0),
        "<name>Harmonize</name> creates additional higher harmonics from existing ones. This is "
        "especially useful to transform rich dirty disharmonic timbres into similarly rich but more "
        "harmonic timbres.");
}

MGraphEditor* MSignalGeneratorEditorHarmonicsGenerator::AddGraphEditor(MControl* panel, const char* name,
                                                                       const char* caption, const char* help)
{
    auto* editor = new MGraphEditor(panel, MString(name));
    editor->SetCaption(TranslateText(caption), int32_t(MCaptionType::Small));
    editor->SetMinClientSizeX(250);
    editor->SetMinClientSizeY(150);
    editor->SetHelp(TranslateText(help));
    return editor;
}

void MSignalGeneratorEditorHarmonicsGenerator::BuildAnalyzerPanel()
{
    MSignalGenerator::MHarmonics& h = generator_->GetHarmonics();
    auto* panel = new MPanel(this, MString("SampleAnalyzer"), true);
    panel->SetCaption(TranslateText("Sample analyzer"), int32_t(MCaptionType::Normal));
    panel->SetHelp(TranslateText(
        "<name>Sample analyzer panel</name> contains paramters of the sample analyzer. If there is "
        "no sample loaded, the sample analyzer is turned off. Note that the samples are not stored "
        "with the plugin settings, only path to the target sample file is stored, so it can be used "
        "only on the same computer. However generated harmonics are not destroyed until you modify "
        "the settings somehow."));
    SetLayout(panel);

    new MLayoutGrid(panel, 6);
    // The sample ratio, averaging and detection mode controls are kept in analyzerControls_, so
    // that UpdateSampleAnalyzer can hide or show them together.
    analyzerControls_[SampleRatioControl] = AddValueControl(
        panel, "SampleRatio", "Sample ratio", Percents(h.SampleRatio, 0, 1, 1),
        "<name>Sample ratio</name> controls the ratio between the harmonics generator and the sample "
        "analyzer. When "
        "this is 0% the sample analyzer is disabled. When this is 100% the harmonics generator is disabled.");
    // Averaging ranges over 1 .. 256, with default 1, and is bound to SampleAveraging. It is then
    // wrapped in MValueScaleSqr, which takes ownership of it through the move.
    auto averaging = std::make_unique<MValueNumber<double, double, 0, 0>>(
        MValueBinding<double>(&h.SampleAveraging), 1.0, 256.0);
    averaging->SetFormat(MString("{0.1}x"));
    averaging->SetDefault(1.0);
    analyzerControls_[AveragingControl]
        = AddValueControl(panel, "SampleAveraging", "Averaging", new MValueScaleSqr(std::move(averaging)),
                          "<name>Averaging</name> controls number of iterations when extracting the sample "
                          "harmonics. When a single "
                          "iteration is taken, it is very prone to errors, because the tiny little part of "
                          "the signal doesn't carry "
                          "enough information to extract its structure accurately enough. By using multiple "
                          "iterations, the errors "
                          "are diminished and the true signal starts being dominant. Note that higher value "
                          "requires more CPU when "
                          "generating the harmonics. It has no effect on actual processing.");
    // The switcher is not made through AddValueControl, so it gets its label through AddLabel and
    // is watched by hand just below.
    auto* detection = new MSwitcher(
        panel, MString("DetectionMode"),
        new MValueEnum<MSignalGenerator::MHarmonicDetectionMode>(MValueBinding<int32_t>(&h.DetectionMode)),
        true);
    detection->SetHelp(
        TranslateText("<name>Detection mode</name> controls the algorithm used to detect signal "
                      "properties. <value>Quick</value> "
                      "mode is the most efficient when it comes to CPU power, however provides the least "
                      "accurate results. All "
                      "other modes have similar CPU requirements, but provide different results, mainly "
                      "in terms of harmonic "
                      "accuracy. There is no general comparison of audio quality, so you should "
                      "experiment or simply leave the "
                      "default value."));
    panel->AddLabel(TranslateText("Detection mode"), detection);
    WatchValueControl(detection);
    analyzerControls_[DetectionModeControl] = detection;

    auto* file = new MButton(panel, MString("File"), MContent(TranslateText("Load file"), LineTextFlags));
    file->SetHelp(TranslateText("<name>Load file button</name> lets you select a sample file to analyzer."));
    file->ClickedEvent.AddHandler(this, &MSignalGeneratorEditorHarmonicsGenerator::OnLoadFile);
    (new MLayoutTop(panel))->AddControl(file);

    // The log shows the generator's AnalysisMessage. It is read-only, and ApplyChanges refreshes
    // it after every recomputation.
    log_ = new MMultiLineEdit(panel, MString("Log"), MString(), false);
    log_->SetControlType(int32_t(MControlType::Panel));
    log_->SetReadOnly(true);
    log_->SetRows(2);
    log_->SetLayoutRatioY(0);
    log_->SetText(h.AnalysisMessage);
    (new MLayoutBottom(panel))->AddControl(log_);

    auto* graphs = new MLayoutHorizontal(panel);
    sampleEditor_ = AddGraphEditor(panel, "Sample", "Sample",
                                   "<name>Sample graph</name> shows the analyzed sample and contains a "
                                   "position mark which shows the position "
                                   "in the sample which is analyzed and the harmonics are extracted from. "
                                   "You can drag this vertical line to "
                                   "specify this position.");
    // The mark is bound to SamplePosition. Dragging it fires ChangeEvent, which runs ApplyChanges,
    // so the harmonics are extracted again at the new position.
    positionMark_.SetValue(&h.SamplePosition);
    positionMark_.SetStyleColor(MStdColor::Red);
    positionMark_.ChangeEvent.AddHandler(this, &MSignalGeneratorEditorHarmonicsGenerator::OnParameterChanged);
    sampleEditor_->AddGraph(&positionMark_);
    sampleEditor_->AddGraph(&sampleImage_);
    sampleEditor_->SetAxisRendererY(&levelAxis_);
    // Both graphs show levels over -1 .. 1 against the shared axis.
    sampleEditor_->SetRangeY(-1, 1);
    sampleEditor_->SetFlag(MGraphEditor::FlagLabelsX, false);
    graphs->AddControl(sampleEditor_);
    // A sample already held in the generator is reused as it is. Only an empty buffer makes
    // ReloadSample read the stored path.
    if (sampleBuffer_->IsEmpty())
        ReloadSample();

    periodEditor_
        = AddGraphEditor(panel, "SamplePeriod", "Period",
                         "<name>Period graph</name> shows the image of one period of the analyzed signal.");
    periodEditor_->AddGraph(&periodImage_);
    periodEditor_->SetAxisRendererY(&levelAxis_);
    periodEditor_->SetRangeY(-1, 1);
    periodEditor_->SetFlag(MGraphEditor::FlagLabelsX, false);
    graphs->AddControl(periodEditor_);
}

bool MSignalGeneratorEditorHarmonicsGenerator::OnParameterChanged(MOnNotifyParams*)
{
    ApplyChanges();
    return true;
}

void MSignalGeneratorEditorHarmonicsGenerator::ApplyChanges()
{
    MSignalGenerator::MHarmonics& h = generator_->GetHarmonics();
    // The harmonics are generated first. The log and the period image are read only afterwards, so
    // they show what this run left in AnalysisMessage and the period buffer.
    generator_->GenerateHarmonics();
    log_->SetText(h.AnalysisMessage);
    // The period image is rebound to the buffer on every recomputation, with an empty bitmap
    // binding.
    periodImage_.SetSource(periodBuffer_, MValueBinding<MBitmap>());
    periodEditor_->Invalidate();
    // The signal is regenerated after the harmonics, so it is built from the new ones.
    generator_->Regenerate();
    if (editor_) {
        editor_->Invalidate();
        editor_->PostChange();
    }
}

bool MSignalGeneratorEditorHarmonicsGenerator::OnNewSeed(MOnClickParams*)
{
    // A new 64-bit seed from the global generator is the only change here; ApplyChanges then
    // rebuilds the whole series from it.
    generator_->GetHarmonics().Seed = MRandom64::GetGlobal().Next();
    ApplyChanges();
    return true;
}

void MSignalGeneratorEditorHarmonicsGenerator::ReloadSample()
{
    const MString& path = generator_->GetHarmonics().SampleFilePath;
    // An empty stored path frees the buffer, which leaves the analyzer section hidden at the next
    // UpdateSampleAnalyzer.
    if (path.IsEmpty()) {
        sampleBuffer_->Free();
        return;
    }
    try {
        MLoadAudioFile(*sampleBuffer_, path);
    } catch (const MException&) {
        // A stored path that no longer loads leaves the analyzer off.
    }
}

void MSignalGeneratorEditorHarmonicsGenerator::UpdateSampleAnalyzer()
{
    // Visibility follows only whether the sample buffer holds data. The graphs, the log and each
    // analyzer control are shown or hidden together.
    const bool visible = !sampleBuffer_->IsEmpty();
    sampleEditor_->SetVisibleFlag(visible);
    periodEditor_->SetVisibleFlag(visible);
    log_->SetVisibleFlag(visible);
    for (MControl* control : analyzerControls_)
        control->SetVisible(visible);
    // The images are rebound only to buffers that hold data. An empty period buffer keeps its
    // previous source.
    if (!sampleBuffer_->IsEmpty())
        sampleImage_.SetSource(sampleBuffer_, MValueBinding<MBitmap>());
    if (!periodBuffer_->IsEmpty())
        periodImage_.SetSource(periodBuffer_, MValueBinding<MBitmap>());
    // Sizes are recomputed before the layout because the set of visible controls may have just
    // changed.
    RecomputeSizes();
    Relayout();
}

bool MSignalGeneratorEditorHarmonicsGenerator::OnLoadFile(MOnClickParams*)
{
    MFileFilter filter;
    filter.Add(TranslateText("Audio files"), MString("wav;mp3;flac"));
    MFileDialog dialog(MString("AudioFileAnalysis"), false, TranslateText("Analyse audio file"), &filter,
                       MString(), MFileDialog::MakeOptionFlags());
    // A cancelled dialog changes nothing but still reports the click as handled.
    if (dialog.ShowModal(this) != int32_t(MModalValue::Ok))
        return true;
    const MString path = dialog.GetSelectedFilePath();
    try {
        // The file is read straight into the generator's sample buffer. The path is stored only if
        // the load did not throw, so a failed file leaves the previous path in place.
        MLoadAudioFile(*sampleBuffer_, path);
        generator_->GetHarmonics().SampleFilePath = path;
        sampleImage_.SetSource(sampleBuffer_, MValueBinding<MBitmap>());
        sampleEditor_->Invalidate();
        // ApplyChanges analyses the new sample, regenerates the signal and tells the editor.
        ApplyChanges();
    } catch (const MException& e) {
        // After an error, control falls through to UpdateSampleAnalyzer, as it does after a
        // success.
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), LineTextFlags), this);
    }
    UpdateSampleAnalyzer();
    return true;
}

bool MSignalGeneratorEditorHarmonicsGenerator::StorePreset(MXMLItem* node, int32_t presetCount,
                                                           MControl* parent, bool skipDialog)
{
    if (!MAskNewPresetName(node, presetCount, parent, skipDialog))
        return false;
    MXMLSerializer serializer(node, true);
    generator_->ExchangeHarmonicsGenerator(serializer);
    return true;
}

bool MSignalGeneratorEditorHarmonicsGenerator::LoadPreset(MXMLItem* node, int32_t)
{
    // The exchange reads the preset into the harmonics settings, and an exception from it reaches
    // the caller. ReloadSample then uses whatever SampleFilePath holds after the exchange, before
    // the harmonics are recomputed and the analyzer visibility follows the buffer.
    MXMLSerializer serializer(node, false);
    generator_->ExchangeHarmonicsGenerator(serializer);
    ReloadSample();
    ApplyChanges();
    UpdateSampleAnalyzer();
    Relayout();
    return true;
}

void MSignalGeneratorEditorHarmonicsGenerator::Randomize()
{
    // The settings are randomized with amount 1.0 and the harmonics generated. Freeing the sample
    // then hides the analyzer section, and ApplyChanges generates once more and tells the editor.
    // The stored path is left as it is, so a later ReloadSample, as in LoadPreset, reads that file
    // again.
    generator_->RandomizeHarmonicsSettings(1.0);
    generator_->GenerateHarmonics();
    sampleBuffer_->Free();
    UpdateSampleAnalyzer();
    ApplyChanges();
    Relayout();
}
