/*
 * Builds the editing control for a signal generator, which the holder either shares or owns. A
 * left column holds Randomize, the two mode buttons and Convert. A switch layout shows either the
 * normal page or the harmonics page. The normal page has value sliders, edit buttons and a viewer;
 * the harmonics page has a harmonic count and magnitude and phase bar graphs. Four value objects
 * mirror generator fields: Actualise copies generator to values, and OnValueChange copies values
 * back, then Regenerated rebuilds and posts the change. Popup editors are kept in windows_ by
 * kind, and the shape menu is kept in menu_.
 */
#include "audio/editors/MSignalGeneratorEditor.h"

#include "audio/editors/MEnvelopeEditor.h"
#include "audio/editors/MSignalGeneratorEditorAdvanced.h"
#include "audio/editors/MSignalGeneratorEditorHarmonicsGenerator.h"
#include "audio/editors/MSignalGeneratorViewer.h"
#include "audio/generator/MSignalShapes.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MSpacer.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MValueButton.h"
#include "controls/lists/MMenu.h"
#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "presets/manager/MPresetManagerT.h"
#include "ui/control/MControlValue.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/layout/MLayoutSwitch.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MWindows.h"

namespace {

constexpr int32_t LineTextFlags = 0x18;
// The slot tag under which the mode buttons and the advanced window's harmonic controls carry their number.
constexpr uint32_t NumberTag = 0;

// Reads the number that SetTag stored on the sender. A sender that is not an MControl gives 0.
int32_t TagOf(MObject* sender)
{
    auto* control = dynamic_cast<MControl*>(sender);
    return control ? int32_t(control->GetSlots().Get(NumberTag).GetValue()) : 0;
}

void SetTag(MControl* control, int32_t tag)
{
    control->GetSlots().SetOrReplace(NumberTag, MTaggedHolder::Plain(uintptr_t(tag)));
}

} // namespace

// active_ points to the shared generator when one is given, otherwise to this holder's own_.
MSignalGeneratorHolder::MSignalGeneratorHolder(MSignalGenerator* shared, bool copy)
    : active_(shared ? shared : &own_),
      copy_(copy)
{
}

// active_ always starts at this object's own own_, never at other's, so a copy does not point into
// the holder it came from. A shared source is shared again. An owned source is copied only when
// copy_ is set; otherwise own_ keeps its default state.
MSignalGeneratorHolder::MSignalGeneratorHolder(const MSignalGeneratorHolder& other)
    : active_(&own_),
      copy_(other.copy_)
{
    if (other.IsShared())
        active_ = other.active_;
    else if (copy_)
        own_ = other.own_;
}

MSignalGeneratorEditor::MSignalGeneratorEditor(MControl* parent, const MString& name,
                                               const MSignalGeneratorHolder& holder, int32_t, int32_t)
    : MControl(parent, name),
      holder_(holder),
      shapeValue_(MValueBinding<double>(-1.0), 0.01, 0.0, 15.0),
      customShapeValue_(MValueBinding<double>(0.0), 0.0, 1.0),
      stepSequencerValue_(MValueBinding<double>(0.0), 0.0, 1.0),
      smoothnessValue_(MValueBinding<double>(0.0), 0.0, 1.0)
{
    // The text hook serves two jobs. With empty text it returns the display name for the current
    // shape position. With text it parses that text into the value and returns an empty string.
    shapeValue_.SetIncrements(0.01, 0.1);
    shapeValue_.SetTextHook([](MValue& value, const MString& text) {
        auto& shape = static_cast<MValueStepDouble&>(value);
        if (text.IsEmpty())
            return MGetSignalShapeName(shape.GetValue());
        shape.ParseText(text);
        return MString();
    });
    SetTabStop(false);
    SetControlType(int32_t(MControlType::Control));
    ApplyStyleDefaultSize();
    SetHelpContainer(true);

    // The preset manager belongs to the generator. When a preset is applied, OnPresetApplied lays
    // the editor out again and posts a change.
    MPresetManagerT<MSignalGenerator>& presets = GetGenerator().GetPresetManager();
    presets.AddCaptionButtons(this);
    presets.PresetAppliedEvent.AddHandler(this, &MSignalGeneratorEditor::OnPresetApplied);

    BuildLeftColumn();
    // Both page containers are registered with the switch before they are filled.
    // UpdateModeControls later shows only the one whose index equals the generator's mode.
    auto* pages = new MLayoutSwitch(this);
    pages_[PageNormal] = new MContainer(this, MString("ModeNormal"));
    pages_[PageHarmonics] = new MContainer(this, MString("ModeHarmonics"));
    pages->AddControl(pages_[PageNormal]);
    pages->AddControl(pages_[PageHarmonics]);
    BuildNormalPage();
    BuildHarmonicsPage();
    // Runs last because it dereferences magnitudesEditor_ and phasesEditor_, which only
    // BuildHarmonicsPage creates.
    UpdateHarmonicLabels();
}

MSignalGeneratorEditor::~MSignalGeneratorEditor()
{
    // The windows edit the generator's data: they go before it.
    menu_.reset();
    // These resets run in the destructor body, before any member is destroyed.
    for (std::unique_ptr<MControl>& window : windows_)
        window.reset();
}

void MSignalGeneratorEditor::BuildLeftColumn()
{
    auto* column = new MLayoutLeft(this);
    // Both lambdas capture the column by reference. Buttons appear from top to bottom in the order
    // they are added: Randomize, Normal, Convert, Harmonics.
    auto addButton = [&](const char* name, const MContent& content, const char* help) {
        auto* button = new MButton(this, MString(name), content);
        button->SetHelp(TranslateText(help));
        column->AddControl(button);
        return button;
    };
    auto addModeButton = [&](const char* name, const char* text, int32_t mode, const char* help) {
        MButton* button = addButton(name, MContent(TranslateText(text), LineTextFlags), help);
        button->SetFont(int32_t(MStdFont::Bold));
        button->SetFlag(MButton::FlagSwitchable, true);
        // The tag carries the mode number; OnModeSwitch reads it back through TagOf to set the
        // generator's mode.
        SetTag(button, mode);
        button->NotifyEvents[NotifyChange].AddHandler(this, &MSignalGeneratorEditor::OnModeSwitch);
        // modeButtons_ is indexed by mode value, and UpdateModeControls compares that same index
        // with GetMode().
        modeButtons_[mode] = button;
    };

    MButton* randomize
        = addButton("Randomize", MContent(MStdIcon::Randomize, 0),
                    "<name><img icon=randomize> Randomize button</name> generates random settings.");
    randomize->SetLayoutRatioY(0);
    randomize->ClickedEvent.AddHandler(this, &MSignalGeneratorEditor::OnRandomPreset);
    addModeButton(
        "ModeShape", "Normal", MSignalGenerator::Normal,
        "<name>Normal button</name> switches the generator into the normal mode, which lets you the edit "
        "shape of the oscillator. This is especially advantageous for low-frequency oscillators, where "
        "the shape matters despite it doesn't have any physical meaning.");
    convert_
        = addButton("ConvertToHarmonics", MContent(MStdIcon::Downthick, 0),
                    "<name><img icon=downthick> Convert button</name> converts the current shape into "
                    "harmonic-based representation. Note that since the number of harmonics is limited, the "
                    "result will not perfectly resemble the original shape.");
    convert_->SetLayoutRatioY(0);
    convert_->ClickedEvent.AddHandler(this, &MSignalGeneratorEditor::OnConvert);
    addModeButton(
        "ModeHarmonics", "Harmonics", MSignalGenerator::Harmonics,
        "<name>Harmonics button</name> switches the generator into the harmonics mode, which lets you "
        "edit levels and phases of individual harmonics. This is especially advantageous for "
        "high-frequency oscillators, hence sound generators.");
}

MControl* MSignalGeneratorEditor::AddValueControl(int32_t mode, MControl* parent, ValueControl which,
                                                  const char* name, const char* caption, MValue* value,
                                                  const char* help)
{
    MControl* control = CreateValueControl(mode, parent, MString(name), value, false,
                                           MContent(TranslateText(caption), LineTextFlags));
    // The slot is written even when no control was created. Every later user of valueControls_
    // therefore checks for null.
    valueControls_[which] = control;
    if (!control)
        return nullptr;
    control->SetHelp(TranslateText(help));
    control->SetFlag(MControlValue::FlagValueMenu, false);
    if (mode == 0)
        control->SetMinClientSizeX(100);
    // Each value control, not only the shape one, forwards its change to OnShapeValueChange. It
    // also drives OnValueChange, which pushes all four values into the generator.
    OnShapeValueChange.ForwardFrom(control->NotifyEvents[NotifyChange]);
    control->NotifyEvents[NotifyChange].AddHandler(this, &MSignalGeneratorEditor::OnValueChange);
    return control;
}

MButton* MSignalGeneratorEditor::AddEditButton(MControl* parent, MStdIcon icon, const char* help)
{
    auto* button = new MButton(parent, MString("edit"), MContent(TranslateText("Edit"), icon));
    button->SetHelp(TranslateText(help));
    button->SetLayoutRatioX(0);
    // The button goes into whatever layout the parent reports as current at call time. The call
    // order in BuildNormalPage therefore decides where each edit button sits.
    parent->GetCurrentLayout()->AddControl(button);
    return button;
}

void MSignalGeneratorEditor::BuildNormalPage()
{
    MContainer* page = pages_[PageNormal];
    page->SetHelp(MModule::LoadDocumentation(MString("F_SignalGenerator_Normal")));
    auto* trackers = new MContainer(page, MString("Trackers"));
    (new MLayoutTop(page))->AddControl(trackers);
    auto* right = new MLayoutRight(trackers);
    // The value controls and edit buttons created below are placed into the grid in this order:
    // shape, custom shape, its edit button, smoothness, step sequencer, its edit button.
    new MLayoutGrid(trackers, 5);

    // The same editor mode is used to create all four value controls. Mode 0 also gives each
    // control a minimum width of 100 in AddValueControl.
    const int32_t mode = MGetWindowsSwitches().editorMode;
    MControl* shape = AddValueControl(
        mode, trackers, ValueShape, "Shape", "Main shape", &shapeValue_,
        "<name>Main shape</name> controls the main shape used by the signal generator. There are several "
        "predefined shapes, such as sine, triangle or rectangle, which you can choose from or even "
        "interpolate "
        "between using this control.");
    // CreateValueControl may return null, so the shape-specific setup is skipped in that case.
    // Text editing is turned off, and a double click opens the shape menu instead.
    if (shape) {
        shape->SetFlag(MControlValue::FlagTextEdit, false);
        shape->SetAutoDetectMinimalSize(false);
        shape->ClickEvents[DoubleLeft].AddHandler(this, &MSignalGeneratorEditor::OnSignalTypeMenuRequest);
    }
    AddValueControl(
        mode, trackers, ValueCustomShape, "EnvelopeDepth", "Custom shape", &customShapeValue_,
        "<name>Custom shape</name> controls the amount of custom shape blended to the main shape.");
    MButton* customEdit
        = AddEditButton(trackers, MStdIcon::Graph,
                        "<name><img icon=graph> Edit button</name> shows the custom shape editor.");
    customEdit->ClickedEvent.AddHandler(this, &MSignalGeneratorEditor::OnCustomShapeEdit);
    customEdit->DocumentationEvent.AddHandler(this, &MSignalGeneratorEditor::OnCustomShapeDocumentation);
    AddValueControl(mode, trackers, ValueSmoothness, "Smoothness", "Smoothness", &smoothnessValue_,
                    "<name>Smoothness</name> controls the amount of smoothing. Many shapes, especially those "
                    "produced by step "
                    "sequencer, have rough edges, which may be advantageous, but when used to modulate "
                    "certain parameters, the "
                    "output may be clicking or causing other artifacts. Smoothness helps it by smoothing the "
                    "whole signal "
                    "shape out and removing these rough edges.");
    AddValueControl(
        mode, trackers, ValueStepSequencer, "StepDepth", "Step sequencer", &stepSequencerValue_,
        "<name>Step sequencer</name> controls the amount of step sequencer shape blended to the main "
        "shape (which has already been blended with the custom shape).");
    MButton* stepEdit
        = AddEditButton(trackers, MStdIcon::Analyse,
                        "<name><img icon=analyse> Edit button</name> shows the step sequencer editor.");
    stepEdit->ClickedEvent.AddHandler(this, &MSignalGeneratorEditor::OnStepSequencerEdit);
    stepEdit->DocumentationEvent.AddHandler(this, &MSignalGeneratorEditor::OnStepSequencerDocumentation);

    auto* advanced
        = new MButton(trackers, MString("Advanced"), MContent(TranslateText("Advanced"), LineTextFlags));
    advanced->SetHelp(TranslateText(
        "<name>Advanced button</name> displays an additional window with more advanced settings "
        "for post-processing the signal shape, such as harmonics or custom transformations."));
    right->AddControl(advanced);
    advanced->ClickedEvent.AddHandler(this, &MSignalGeneratorEditor::OnAdvancedEdit);
    advanced->DocumentationEvent.AddHandler(this, &MSignalGeneratorEditor::OnAdvancedDocumentation);

    MSignalGenerator& generator = GetGenerator();
    viewer_ = new MSignalGeneratorViewer(page, MString("Viewer"), &generator);
    viewer_->SetPhase(&generator.GetOperations().Phase);
    // The viewer becomes the page's layout and takes the space under the trackers. It draws the
    // generator directly and edits its phase through the pointer set above.
    page->SetLayout(viewer_);
    OnViewerPhaseChange.ForwardFrom(viewer_->ChangeEvent);
    // A phase change in the viewer is forwarded outward and also runs OnValueChange. That
    // regenerates the signal with the current slider values.
    viewer_->ChangeEvent.AddHandler(this, &MSignalGeneratorEditor::OnValueChange);
    viewer_->ClickEvents[ClickRight].AddHandler(this, &MSignalGeneratorEditor::OnSignalTypeMenuRequest);
}

MGraphEditor* MSignalGeneratorEditor::AddBarGraphEditor(MControl* page, const char* name, const char* help,
                                                        MBarGraph<BarGraphArrayBase>& graph, float* values,
                                                        const char* title)
{
    auto* editor = new MGraphEditor(page, MString(name));
    editor->SetHelp(TranslateText(help));
    editor->HideZoomerX();
    editor->HideZoomerY();
    editor->SetFlag(MGraphEditor::FlagLabelsX, false);
    editor->SetMinorDivisionsX(0);
    editor->SetControlType(int32_t(MControlType::NoBackground));
    // The graph works directly on the generator's harmonic array. Through the count pointer it
    // follows harmonics.Count, so a new count changes the number of bars without binding again.
    graph.SetValues(values);
    graph.SetCountPointer(&GetGenerator().GetHarmonics().Count);
    editor->AddGraph(&graph);
    auto* caption
        = new MStatic(editor, MString("GraphName"), MContent(TranslateText(title), LineTextFlags), false);
    (new MLayoutLeft(editor))->AddControl(caption);
    // Any bar edit triggers OnGraphChange, which regenerates the signal and posts a change.
    graph.ChangeEvent.AddHandler(this, &MSignalGeneratorEditor::OnGraphChange);
    return editor;
}

void MSignalGeneratorEditor::BuildHarmonicsPage()
{
    MContainer* page = pages_[PageHarmonics];
    page->SetHelp(MModule::LoadDocumentation(MString("F_SignalGenerator_Harmonics")));
    auto* column = new MLayoutLeft(page);

    MSignalGenerator::MHarmonics& harmonics = GetGenerator().GetHarmonics();
    // The count is bound straight to harmonics.Count and limited to 1 through MaxHarmonics. Its
    // default value is 32.
    auto* count = new MValueNumber<int, int, 1, 0>(MValueBinding<int>(&harmonics.Count), 1,
                                                   MSignalGenerator::MaxHarmonics);
    count->SetDefault(32);
    auto* countButton = new MValueButton(page, MString("Harmonics"), count, true);
    countButton->SetLayoutBorderX(8);
    auto* label = static_cast<MControlContent*>(page->AddLabel(TranslateText("Harmonics"), countButton));
    label->SetLayoutRatioX(100);
    label->SetLayoutPlacement(0);
    label->GetContentRef().SetTextFlags(0x19);
    // A new count regenerates the signal and rebuilds the axis labels through
    // OnHarmonicCountChange.
    countButton->NotifyEvents[NotifyChange].AddHandler(this, &MSignalGeneratorEditor::OnHarmonicCountChange);

    column->AddControl(new MSpacer(page, MString("spacer"), MPoint(8, 8)));
    auto* generatorButton
        = new MButton(page, MString("Generator"), MContent(TranslateText("Generator"), MStdIcon::Settings));
    generatorButton->SetHelp(
        TranslateText("<name><img icon=process> button</name> shows a powerful harmonics generator, which "
                      "can create unlimited number of various timbres and even analyze a sample and "
                      "extract harmonics from it."));
    generatorButton->SetMinClientSizeX(32);
    column->AddControl(generatorButton);
    generatorButton->ClickedEvent.AddHandler(this, &MSignalGeneratorEditor::OnHarmonicsGeneratorEdit);
    generatorButton->DocumentationEvent.AddHandler(this, &MSignalGeneratorEditor::OnHarmonicsGeneratorDocumentation);
    auto* random
        = new MButton(page, MString("Random"), MContent(TranslateText("Randomize"), MStdIcon::Randomize));
    random->SetHelp(TranslateText(
        "<name>Randomize button</name> selects random parameters for the harmonics generator, so you "
        "can use it to instantly get a random sound character. Hold <control>Ctrl</control> to "
        "slightly modify existing generator settings instead of completely changing them."));
    column->AddControl(random);
    random->ClickedEvent.AddHandler(this, &MSignalGeneratorEditor::OnRandomizeHarmonics);

    auto* graphs = new MLayoutVertical(page);
    magnitudesEditor_ = AddBarGraphEditor(page, "Magnitudes",
                                          "<name>Magnitudes graph</name> contains levels of the individual "
                                          "harmonics. Highlighted bars are octaves, "
                                          "thus 1st, 2nd, 4th, 8th etc.",
                                          magnitudes_, harmonics.Magnitudes, "Level");
    phasesEditor_ = AddBarGraphEditor(page, "Phases",
                                      "<name>Phases graph</name> contains phases of the individual "
                                      "harmonics. Highlighted bars are octaves, thus "
                                      "1st, 2nd, 4th, 8th etc.",
                                      phases_, harmonics.Phases, "Phase");
    graphs->AddControl(magnitudesEditor_);
    graphs->AddControl(phasesEditor_);
    // Bar edits are forwarded outward as magnitude or phase changes, in addition to the
    // OnGraphChange handler set in AddBarGraphEditor.
    OnMagnitudeChange.ForwardFrom(magnitudes_.ChangeEvent);
    OnHarmonicPhaseChange.ForwardFrom(phases_.ChangeEvent);
}

void MSignalGeneratorEditor::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    // Without a type attribute, only the base attributes are loaded.
    if (!item.HasAttribute(MString("type")))
        return;
    const MString type = item.GetAttribute(MString("type"), MString());
    // The shape position becomes the name's index in MainNames. For example, the name at index 2
    // sets the position to 2.0. A name that is not in the list throws and leaves the generator
    // unchanged.
    const int32_t shape = MSignalShapes::MainNames.Find(type);
    if (shape < 0)
        throw MException(
            MStringFormatter(TranslateText("Unknown signal shape \"{0}\".")).Arg(type).ToString(), 0);
    MSynchronizationLocker locker = WriteLock();
    GetGenerator().GetShapePosition() = double(shape);
}

uint8_t MSignalGeneratorEditor::GetGrowAxes() { return 3; }

void MSignalGeneratorEditor::UpdateRectangles()
{
    // A new caption lays its owner out again, which comes back here: that pass keeps the caption.
    if (!refreshingCaption_) {
        refreshingCaption_ = true;
        GetGenerator().GetPresetManager().UpdatePresetsButton();
        refreshingCaption_ = false;
    }
    // After the base layout, Actualise runs on every layout pass. It copies the generator into the
    // values and regenerates each time.
    MControl::UpdateRectangles();
    Actualise();
}

void MSignalGeneratorEditor::Actualise()
{
    MControl::Actualise();
    MSignalGenerator& generator = GetGenerator();
    const std::pair<MValueNumber<double, double, 0, 0>*, double> values[] = {
        {&shapeValue_, generator.GetShapePosition()},
        {&customShapeValue_, generator.GetEnvelopeDepth()},
        {&stepSequencerValue_, generator.GetStepDepth()},
        {&smoothnessValue_, generator.GetSmoothness()},
    };
    // Each value is set from its generator field and then clamped to its own range. An
    // out-of-range field is therefore shown clamped, while the generator keeps its value until the
    // next OnValueChange.
    for (const auto& [value, field] : values) {
        value->Assign(MValueBinding<double>(field));
        value->Clamp();
    }
    for (MControl* control : valueControls_)
        if (control)
            control->Actualise();
    // Regenerates after the values are refreshed, then repaints and syncs the mode buttons, pages
    // and Convert button.
    generator.Regenerate();
    Invalidate();
    UpdateModeControls();
}

void MSignalGeneratorEditor::GenerateDoc(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MString text = GetHelp();
    // The module documentation is added only when the control has help text; empty help writes an
    // empty info attribute.
    if (!text.IsEmpty())
        text += MModule::LoadDocumentation(MString("F_SignalGenerator"));
    item.SetAttribute(MString("info"), text);
}

void MSignalGeneratorEditor::ResetState()
{
    MControl::ResetState();
    MSignalGenerator& generator = GetGenerator();
    // Reset runs first, and the three fields below are then set to fixed starting values: custom
    // shape 0.25, step sequencer 0.25, smoothness 0.5. The value objects are not refreshed here;
    // that happens in the next Actualise.
    generator.Reset();
    generator.GetEnvelopeDepth() = 0.25;
    generator.GetStepDepth() = 0.25;
    generator.GetSmoothness() = 0.5;
}

void MSignalGeneratorEditor::GenerateDocCallback(void* context)
{
    // The harmonics page is shown on a converted copy of the user's shape; the
    // settings go back afterwards, so documenting changes nothing.
    MSignalGenerator& generator = GetGenerator();
    const MSignalGenerator kept(generator);
    generator.ConvertOutputToHarmonics();
    Actualise();
    // The generator is restored even when documenting throws, and the exception is then passed on.
    try {
        DocumentWindow(pages_[PageHarmonics], *static_cast<MDocumentationContext*>(context), MString("#"), 1);
    } catch (...) {
        generator = kept;
        Actualise();
        throw;
    }
    generator = kept;
    Actualise();
}

bool MSignalGeneratorEditor::SaveState(MXMLItem& item)
{
    MControl::SaveState(item);
    // The generator is stored in a "value" child item, which is created if it does not exist.
    GetGenerator().StoreXML(*item.GetOrAddSubItem(MString("value")));
    return true;
}

void MSignalGeneratorEditor::LoadState(MXMLItem& item)
{
    MControl::LoadState(item);
    MSignalGenerator& generator = GetGenerator();
    // If there is no "value" child, GetOrAddSubItem adds an empty one, and the generator loads
    // from that.
    generator.LoadXML(*item.GetOrAddSubItem(MString("value")));
    generator.Regenerate();
}

void MSignalGeneratorEditor::UpdateModeControls()
{
    const int32_t mode = GetGenerator().GetMode();
    // Both modeButtons_ and pages_ are indexed by mode value. The button and page whose index
    // equals GetMode() are switched on and shown; the other pair is switched off and hidden.
    for (int32_t i = 0; i < 2; ++i) {
        if (modeButtons_[i])
            modeButtons_[i]->SetSwitched(mode == i);
        if (pages_[i])
            pages_[i]->SetVisible(mode == i);
    }
    if (convert_)
        convert_->SetEnabled(mode == MSignalGenerator::Normal);
}

void MSignalGeneratorEditor::UpdateHarmonicLabels()
{
    // The label list is detached before it is cleared and rebuilt, so the graph editors never
    // render a list that is being changed.
    for (MGraphEditor* editor : {magnitudesEditor_, phasesEditor_})
        editor->SetAxisRendererX(nullptr);
    harmonicLabels_.Clear();
    // Produces n + 1 labels, 0 through n, spaced evenly over 0..1. For n = 4 they sit at 0, 0.25,
    // 0.5, 0.75 and 1. For n = 0 a single "0" label sits at 0, which avoids dividing by zero.
    const int n = GetGenerator().GetHarmonics().Count;
    if (n >= 0)
        for (int i = 0; i <= n; ++i)
            harmonicLabels_.AddEntry(MContent(MStringFormatter("{0}").Arg(i).ToString(), LineTextFlags),
                                     n ? double(i) / n : 0.0);
    for (MGraphEditor* editor : {magnitudesEditor_, phasesEditor_})
        editor->SetAxisRendererX(&harmonicLabels_);
    Invalidate();
}

// The shared end step of every edit: rebuild the signal, repaint, and post the change.
void MSignalGeneratorEditor::Regenerated()
{
    GetGenerator().Regenerate();
    Invalidate();
    PostChange();
}

bool MSignalGeneratorEditor::OnValueChange(MOnNotifyParams*)
{
    MSignalGenerator& generator = GetGenerator();
    // All four values are written back, not only the one that changed, so the generator always
    // matches the sliders after any edit.
    generator.GetShapePosition() = shapeValue_.GetValue();
    generator.GetEnvelopeDepth() = customShapeValue_.GetValue();
    generator.GetStepDepth() = stepSequencerValue_.GetValue();
    generator.GetSmoothness() = smoothnessValue_.GetValue();
    Regenerated();
    return true;
}

bool MSignalGeneratorEditor::OnModeSwitch(MOnNotifyParams* params)
{
    // The new mode is the tag that BuildLeftColumn stored on the clicked mode button.
    GetGenerator().GetMode() = TagOf(params->sender);
    GetGenerator().Regenerate();
    UpdateModeControls();
    // Switching modes shows a different page, so the editor is laid out again.
    Relayout();
    PostChange();
    return true;
}

bool MSignalGeneratorEditor::OnConvert(MOnClickParams*)
{
    GetGenerator().ConvertOutputToHarmonics();
    // Mode controls and layout are refreshed after the conversion, as in OnModeSwitch.
    UpdateModeControls();
    Relayout();
    PostChange();
    return true;
}

bool MSignalGeneratorEditor::OnRandomPreset(MOnClickParams*)
{
    GetGenerator().GetPresetManager().Randomize();
    return true;
}

bool MSignalGeneratorEditor::OnPresetApplied(MOnNotifyParams*)
{
    Relayout();
    PostChange();
    return true;
}

bool MSignalGeneratorEditor::OnHarmonicCountChange(MOnNotifyParams*)
{
    GetGenerator().Regenerate();
    UpdateHarmonicLabels();
    PostChange();
    return true;
}

bool MSignalGeneratorEditor::OnGraphChange(MOnItemParams<int>*)
{
    Regenerated();
    return true;
}

bool MSignalGeneratorEditor::OnRandomizeHarmonics(MOnClickParams* params)
{
    auto* button = dynamic_cast<MControl*>(params->sender);
    // Holding Ctrl uses 0.1 instead of 1.0, which changes the existing settings slightly. A sender
    // that is not a control always uses 1.0.
    const double amount = button && button->GetMouseButtons().IsControl() ? 0.1 : 1.0;
    MSignalGenerator& generator = GetGenerator();
    generator.RandomizeHarmonicsSettings(amount);
    // The harmonics are rebuilt from the new settings before the signal is regenerated.
    generator.GenerateHarmonics();
    Regenerated();
    OnHarmonicsGeneratorChange.Fire(MOnNotifyParams(this));
    return true;
}

bool MSignalGeneratorEditor::OnAdvancedHarmonicItem(MOnNotifyParams* params)
{
    const int32_t tag = TagOf(params->sender);
    // The tag holds both the harmonic and the kind of edit. Even tags are level edits and odd tags
    // are phase edits, and tag / 2 is the harmonic. For example, tag 6 is a level edit of harmonic
    // 3, and tag 7 is a phase edit of harmonic 3.
    ItemEvent& event = tag % 2 == 0 ? OnAdvancedHarmonicLevelChange : OnAdvancedHarmonicPhaseChange;
    event.Fire(MOnItemParams<int>(this, tag / 2));
    return true;
}

MControl* MSignalGeneratorEditor::ShowOwnedWindow(OwnedWindow kind, std::unique_ptr<MControl> window,
                                                  MControl* owner)
{
    // Only one window of each kind exists at a time: assigning the new window destroys any earlier
    // window of that kind. Ownership stays in windows_, and the returned pointer is only borrowed.
    windows_[kind] = std::move(window);
    windows_[kind]->ShowPopup(owner);
    return windows_[kind].get();
}

void MSignalGeneratorEditor::OpenCustomShapeWindow()
{
    auto window = std::make_unique<MSignalGeneratorEnvelopeEditor>(&GetGenerator().GetCustomShape());
    // Each edit of the custom shape pushes the values and regenerates the signal. The same change
    // is also forwarded as OnCustomShapeChange.
    window->NotifyEvents[NotifyChange].AddHandler(this, &MSignalGeneratorEditor::OnValueChange);
    OnCustomShapeChange.ForwardFrom(window->NotifyEvents[NotifyChange]);
    ShowOwnedWindow(CustomShapeWindow, std::move(window), this);
}

bool MSignalGeneratorEditor::OnCustomShapeEdit(MOnClickParams*)
{
    OpenCustomShapeWindow();
    return true;
}

bool MSignalGeneratorEditor::OnCustomShapeDocumentation(MOnItemParams<MDocumentationContext*>* params)
{
    // A local window is built only so it can be documented; it is never shown and is destroyed on
    // return.
    MSignalGeneratorEnvelopeEditor window(&GetGenerator().GetCustomShape());
    DocumentSubWindow(&window, *params->item, MString(), -1);
    return true;
}

bool MSignalGeneratorEditor::OnSignalTypeMenuRequest(MOnClickParams*)
{
    ShowSignalTypeMenu();
    return true;
}

const MBitmap* MSignalGeneratorEditor::GetOrDrawShapeIcon(int32_t shape)
{
    // Each shape's icon is drawn once and then cached in shapeIcons_. Drawing uses menu_'s style,
    // so this must only be called while menu_ exists, as ShowSignalTypeMenu ensures.
    std::unique_ptr<MBitmap>& icon = shapeIcons_[shape];
    if (icon)
        return icon.get();
    icon = std::make_unique<MBitmap>(ShapeIconWidth, ShapeIconHeight);
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(menu_.get(), menu_->GetStyle());
    drawer.SetTarget(icon.get());
    MColor line = drawer.GetShapeColor();
    // The fill takes the opposite brightness at the line's original alpha. The line itself is then
    // made fully opaque.
    MColor fill = line.GetOppositeBrightness();
    fill.a = line.a;
    line.a = 255;
    MColor clear = line;
    clear.a = 0;
    icon->Fill(clear);
    const float* table = MSignalShapes::Get().Main[shape];
    const MLineStyle style(line, MColorOp::Overlay, 1);
    for (int32_t x = 0; x < ShapeIconWidth; ++x) {
        // The icon's width is spread over one period of the shape table.
        const double s = table[x * MSignalShapes::PeriodLength / ShapeIconWidth];
        // Row 12 is the zero line. s = 1 lands at row 0, s = 0 at row 12, and s = -1 at row 24.
        // The vertical fill runs from the curve to row 12.
        drawer.PolyLineAddPoint(MPointDouble(x, 12 - 12 * s), style);
        drawer.FillVerticalLine(x, 12 - int32_t(12 * s), 12, fill, MColorOp::Overlay);
    }
    drawer.PolyLineEnd();
    return icon.get();
}

void MSignalGeneratorEditor::ShowSignalTypeMenu()
{
    // A new menu is built each time, and it replaces and destroys any previous one.
    menu_ = std::make_unique<MMenu>(nullptr, MString("SignalTypeMenu"));
    menu_->SetColumnCount(2);
    for (int32_t shape = 0; shape < MSignalShapes::MainCount; ++shape) {
        auto* bitmap = const_cast<MBitmap*>(GetOrDrawShapeIcon(shape));
        // A shape's item id is its shape index. ApplyMenuChoice treats any id below MenuPresets as
        // a shape, so the shape ids must stay below that value.
        menu_->AddItem(new MMenuItem(MString(MSignalShapes::GetMainName(shape)), bitmap, shape));
    }
    menu_->AddSeparator();
    menu_->AddSeparator();
    menu_->AddItem(new MMenuItem(TranslateText("Presets"), TranslateText("Shows preset manager window."),
                                 MStdIcon::Presets, MenuPresets));
    menu_->AddItem(new MMenuItem(TranslateText("Randomize"),
                                 TranslateText("Generates random settings using presets."),
                                 MStdIcon::Randomize, MenuRandomize));
    // The icon shows the current normalize setting as a checked or unchecked box.
    menu_->AddItem(new MMenuItem(TranslateText("Normalize"), TranslateText("Normalize the shape?"),
                                 GetGenerator().GetNormalize() ? MStdIcon::Checkboxon : MStdIcon::Checkboxoff,
                                 MenuNormalize));
    menu_->NotifyEvents[NotifyClosed].AddHandler(this, &MSignalGeneratorEditor::OnMenuClosed);
    menu_->Popup(this);
}

bool MSignalGeneratorEditor::OnMenuClosed(MOnNotifyParams* params)
{
    // Only the close of the current menu is handled. A close event from a menu that has already
    // been replaced is ignored.
    if (menu_ && params->sender == menu_.get())
        ApplyMenuChoice(menu_->GetChosenIndex());
    return true;
}

void MSignalGeneratorEditor::ApplyMenuChoice(int32_t id)
{
    MSignalGenerator& generator = GetGenerator();
    // A negative index means no item was chosen, so nothing changes.
    if (id < 0)
        return;
    if (id < MenuPresets) {
        // The slider value and its control are updated along with the generator. SetShape keeps
        // the current FactorA and FactorB and changes only the shape.
        shapeValue_.Assign(MValueBinding<double>(double(id)));
        if (MControl* shape = valueControls_[ValueShape])
            shape->Actualise();
        generator.SetShape(double(id), generator.GetFactorA(), generator.GetFactorB());
        Invalidate();
        PostChange();
    } else if (id == MenuPresets) {
        generator.GetPresetManager().ShowPresetWindow(this);
    } else if (id == MenuRandomize) {
        generator.GetPresetManager().Randomize();
    } else if (id == MenuNormalize) {
        // Normalize is toggled and the signal rebuilt. The menu's checkbox reflects the new state
        // the next time the menu is built.
        generator.GetNormalize() = !generator.GetNormalize();
        Regenerated();
    }
}

bool MSignalGeneratorEditor::OnStepSequencerEdit(MOnClickParams*)
{
    OpenStepSequencerWindow();
    return true;
}

bool MSignalGeneratorEditor::OnStepSequencerDocumentation(MOnItemParams<MDocumentationContext*>* params)
{
    MSignalGeneratorStepSequencerEditor window(this);
    DocumentSubWindow(&window, *params->item, MString(), -1);
    return true;
}

void MSignalGeneratorEditor::OpenStepSequencerWindow()
{
    auto window = std::make_unique<MSignalGeneratorStepSequencerEditor>(this);
    window->NotifyEvents[NotifyChange].AddHandler(this, &MSignalGeneratorEditor::OnValueChange);
    ShowOwnedWindow(StepSequencerWindow, std::move(window), this);
}

void MSignalGeneratorEditor::OpenAdvancedWindow()
{
    auto window = std::make_unique<MSignalGeneratorEditorAdvanced>(&GetGenerator(), this, windowEditorMode_);
    window->NotifyEvents[NotifyChange].AddHandler(this, &MSignalGeneratorEditor::OnValueChange);
    window->HarmonicsEvent.AddHandler(this, &MSignalGeneratorEditor::OnAdvancedHarmonicItem);
    // Built without an owner: the editor's window becomes it.
    ShowOwnedWindow(AdvancedWindow, std::move(window), this);
}

bool MSignalGeneratorEditor::OnAdvancedEdit(MOnClickParams*)
{
    OpenAdvancedWindow();
    return true;
}

bool MSignalGeneratorEditor::OnAdvancedDocumentation(MOnItemParams<MDocumentationContext*>* params)
{
    MSignalGeneratorEditorAdvanced window(&GetGenerator(), this, windowEditorMode_);
    DocumentSubWindow(&window, *params->item, MString(), -1);
    return true;
}

// The step editor is bound directly to the generator's step count and step items. It uses the
// editor's window mode and takes the editor as its owner.
MSignalGeneratorStepSequencerEditor::MSignalGeneratorStepSequencerEditor(MSignalGeneratorEditor* editor)
    : MStepSequencerEditor(MString("SignalGenerator_StepSequencer"), TranslateText("Step sequencer"),
                           &editor->GetGenerator().GetStepItemCount(), editor->GetGenerator().GetStepItems(),
                           editor->GetWindowEditorMode(), &editor->GetGenerator(), editor)
{
    SetHelp(TranslateText(
        "<name>Signal generator step sequencer editor</name> controls the step sequencer shape. You can have "
        "various number of steps each with different value and shape. Note that for classic rectangular "
        "shapes the output can be very rough, hence it may be worth considering using "
        "<reference>Smoothness</reference> parameter to smooth the resulting shape out. This will cost "
        "additional CPU power of course, but it should be negligible unless you modulate any of the signal "
        "generator parameters."));
}

MSignalGeneratorStepSequencerEditor::~MSignalGeneratorStepSequencerEditor() = default;

void MSignalGeneratorEditor::OpenHarmonicsGeneratorWindow()
{
    // The window keeps the editor as the owner it was built with.
    ShowOwnedWindow(HarmonicsGeneratorWindow,
                    std::make_unique<MSignalGeneratorEditorHarmonicsGenerator>(&GetGenerator(), this,
                                                                               windowEditorMode_),
                    OwnerKeep);
}

bool MSignalGeneratorEditor::OnHarmonicsGeneratorEdit(MOnClickParams*)
{
    OpenHarmonicsGeneratorWindow();
    return true;
}

bool MSignalGeneratorEditor::OnHarmonicsGeneratorDocumentation(MOnItemParams<MDocumentationContext*>* params)
{
    // As with the other documentation handlers, this window exists only so it can be documented
    // and is never shown.
    MSignalGeneratorEditorHarmonicsGenerator window(&GetGenerator(), this, windowEditorMode_);
    DocumentSubWindow(&window, *params->item, MString(), -1);
    return true;
}
