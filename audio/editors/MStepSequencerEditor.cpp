/*
 * Edits a step sequence as a bar graph over the caller's count and values. The graph editor paints
 * either the bars or, when there is a generator, the generator's rendered step curve. A generator
 * also brings per-step shape buttons, a base switch, quantization and buttons for random values or
 * shapes. The constructor snapshots values, count and step types so that Cancel can restore them,
 * and presets store the same data and bound it again on load. Changes reach listeners through
 * PostChangeNotification, the NotifyChange event and ChangeEvent, which a given signal generator
 * editor forwards.
 */
#include "audio/editors/MStepSequencerEditor.h"

#include "audio/editors/MSignalGeneratorEditor.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MGraphEditor.h"
#include "audio/math/MVectorMath.h"
#include "controls/basic/MButton.h"
#include "foundation/core/MBasicMath.h"
#include "foundation/core/MNumeric.h"
#include "foundation/system/MRandom.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLSerializer.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "ui/control/MCaptionButton.h"
#include "ui/control/MControlContainer.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int CurveLength = MSignalGenerator::PeriodLength;
constexpr int IconSize = 32;
constexpr int32_t CaptionTextFlags = 0x18;

const char* const RandomValuesHelp
    = "<name><img icon=randomize> Random values button</name> generates random "
      "sequence of values, but keeps the shape of each step.";
const char* const RandomShapesHelp
    = "<name><img icon=randomize> Random shapes button</name> generates random "
      "sequence of shapes, but keeps the values of each step.";

// Modes 0 to 2 are used as given; any other value falls back to the user's editor mode from the
// window switches.
int32_t EffectiveEditorMode(int32_t mode)
{
    return mode >= 0 && mode <= 2 ? mode : MGetWindowsSwitches().editorMode;
}

MContent Caption(const char* text) { return MContent(TranslateText(MString(text)), CaptionTextFlags); }

} // namespace

MStepSequencerEditor::MStepSequencerEditor(const MString& name, const MString& caption, int* count,
                                           float* values, int32_t editorMode, MSignalGenerator* generator,
                                           MSignalGeneratorEditor* editor)
    : MWindow(nullptr, name, caption),
      countValue_(MValueBinding<int>(count), 2, MaxSteps),
      levelAxis_(0, 100, 20),
      curve_(std::make_unique<float[]>(CurveLength)),
      quantization_(MValueBinding<int>(1), TranslateText(MString("Off")))
{
    SetSaveSubControlState(false);
    SetCaptionType(int32_t(MCaptionType::Normal));
    SetShowHelp(8);
    // A signal generator editor hears of every drawn bar, and of each step as the graph posts it.
    if (editor) {
        editor->OnStepSequenceChange.ForwardFrom(ChangeEvent);
        this->owner = &editor->OnStepChange;
    }

    this->values = values;
    this->count = count;
    this->generator = generator;
    // Snapshots that OnCancel copies back over the live arrays.
    std::memcpy(savedValues_, values, sizeof savedValues_);
    savedCount_ = *count;
    if (generator)
        std::memcpy(savedTypes_, generator->GetStepTypes(), sizeof savedTypes_);
    // Bars span -1 .. 1 and grow from 0; UpdateAxes moves the base to -1 when the generator bases
    // steps on the lowest value.
    SetMinimum(-1);
    SetMaximum(1);
    SetBase(0);
    ChangeEvent.AddHandler(this, &MStepSequencerEditor::OnBarChanged);

    if (generator) {
        auto* base
            = new MCaptionButton(MString("StepBaseLowest"), Caption("Base on 0%"), true,
                                 MValueLink(reinterpret_cast<uint8_t*>(&generator->GetStepBaseLowest())));
        base->ClickEvent.AddHandler(this, &MStepSequencerEditor::OnBaseButton);
        AddCaptionButton(base);
    }

    graphEditor_ = new MGraphEditor(this, MString("graph"));
    graphEditor_->AddGraph(this);
    graphEditor_->SetMinClientSizeX(300);
    graphEditor_->SetMinClientSizeY(200);
    graphEditor_->HideZoomerX();
    graphEditor_->HideZoomerY();
    graphEditor_->SetMinorDivisionsX(0);
    SetLayout(graphEditor_);

    buttons_.Create(this, true);
    buttons_.cancel->ClickedEvent.AddHandler(this, &MStepSequencerEditor::OnCancelClick);

    presets_.SetOwnerAndId(this, MString("MStepSequence"), this);
    presets_.AddCaptionButtons(this);

    if (generator)
        CreateTypeButtons();

    // Four columns when the quantization control follows the count control, two otherwise.
    new MLayoutGrid(this, generator ? 4 : 2);
    countControl_ = CreateValueControl(EffectiveEditorMode(editorMode), this, MString("Count"), &countValue_,
                                       false, Caption("Number of steps"));
    if (countControl_)
        countControl_->NotifyEvents[NotifyChange].AddHandler(this, &MStepSequencerEditor::OnCountNotify);

    if (generator) {
        quantization_.Assign(MValueBinding<int>(&generator->GetStepQuantization()));
        // The model keeps whatever a file held; the labels and the snapping need 1 .. 100.
        quantization_.Clamp();
        quantizationControl_
            = CreateValueControl(EffectiveEditorMode(editorMode), this, MString("Quantization"),
                                 &quantization_, false, Caption("Quantization"));
        if (quantizationControl_)
            quantizationControl_->NotifyEvents[NotifyChange].AddHandler(
                this, &MStepSequencerEditor::OnQuantizationNotify);
        new MLayoutOccupyBorder(this, 0, 8, 0, 0);
        auto* row = new MLayoutTop(this);
        auto* randomValues
            = new MButton(this, MString("RandomValues"),
                          MContent(TranslateText(MString("Random values")), MStdIcon::Randomize), this,
                          &MStepSequencerEditor::OnRandomValuesClick);
        randomValues->SetHelp(TranslateText(MString(RandomValuesHelp)));
        row->AddControl(randomValues);
        auto* randomShapes
            = new MButton(this, MString("RandomShapes"),
                          MContent(TranslateText(MString("Random shapes")), MStdIcon::Randomize), this,
                          &MStepSequencerEditor::OnRandomShapesClick);
        randomShapes->SetHelp(TranslateText(MString(RandomShapesHelp)));
        row->AddControl(randomShapes);
    }
    UpdateAxes();
}

MStepSequencerEditor::~MStepSequencerEditor()
{
    // The editor outlives these members as a child of the window: it must not reach them.
    graphEditor_->SetAxisRendererX(nullptr);
    graphEditor_->SetAxisRendererY(nullptr);
    graphEditor_->RemoveGraph(this);
}

void MStepSequencerEditor::CreateTypeButtons()
{
    auto* types = new MControlContainer(this, MString("Types"));
    (new MLayoutLeft(this))->AddControl(types);
    auto* top = new MLayoutTop(types);
    // -1 means no shape button is switched on; each button writes its index into paintType, or -1
    // when switched off.
    paintType = -1;
    MLayout* grid = nullptr;
    for (int t = 0; t < TypeCount; ++t) {
        // Each icon is drawn once and then reused from the cache.
        if (!typeIcons_[t])
            DrawTypeIcon(t);
        auto* button
            = new MButton(types, MString("Type") + MString::FromInt64(t), MContent(typeIcons_[t].get(), 0));
        button->SetFlag(MButton::FlagSwitchable, true);
        button->SetFlag(MButton::FlagUnswitchable, false);
        button->SetSwitchGroup(&paintType);
        button->SetSwitchedValue(t);
        button->SetUnswitchedValue(-1);
        button->ClickedEvent.AddHandler(this, &MStepSequencerEditor::OnTypeClick);
        // Type 0 sits alone in a top row, and the remaining types go into a four-column grid
        // beneath it.
        if (t == 0) {
            top->AddControl(button);
            grid = new MLayoutGrid(types, 4);
        } else {
            grid->AddControl(button);
        }
    }
}

// The shape under its outline: columns in the shape colour's opposite
// brightness, the outline in the opaque shape colour, both overlaid.
void MStepSequencerEditor::DrawTypeIcon(int type)
{
    auto bitmap = std::make_unique<MBitmap>(IconSize, IconSize);
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(this, GetStyle());
    drawer.SetTarget(bitmap.get());
    const MColor shape = drawer.GetShapeColor();
    const MColor under = shape.GetOppositeBrightness();
    MColor line = shape;
    line.a = 255;
    MColor clear = line;
    clear.a = 0;
    bitmap->Fill(clear);
    // One column for each 32nd table entry, so the 32 columns cover the table's first 32 * 32
    // entries.
    const float* table = MSignalShapes::Get().Step[type];
    constexpr int last = IconSize - 1;
    for (int x = 0; x < IconSize; ++x) {
        // A table value of 1 puts the column's top at row 0, and 0 leaves it on the bottom row.
        const int top = last - int(last * table[x * 32]);
        drawer.FillRectangle(MRect(x, top, x, last), under, MColorOp::Overlay);
    }
    const MLineStyle style(line, MColorOp::Overlay, 1);
    // The outline starts and ends on the bottom corners, so it closes the shape along the base.
    drawer.PolyLineAddPoint(MPointDouble(0, last), style);
    for (int x = 0; x < IconSize; ++x)
        drawer.PolyLineAddPoint(MPointDouble(x, last - last * double(table[x * 32])), style);
    drawer.PolyLineAddPoint(MPointDouble(last, last), style);
    drawer.PolyLineEnd();
    typeIcons_[type] = std::move(bitmap);
}

void MStepSequencerEditor::UpdateAxes()
{
    // The renderer is detached before its label list is rebuilt and attached again afterwards.
    graphEditor_->SetAxisRendererX(nullptr);
    stepLabels_.Clear();
    const int n = *count;
    // n steps need n + 1 boundary labels; with n = 4, the labels 1 to 5 sit at 0, 0.25, 0.5, 0.75
    // and 1.
    for (int i = 0; i <= n; ++i)
        stepLabels_.AddEntry(MContent(MString::FromInt64(i + 1), 0), double(i) / n);
    graphEditor_->SetAxisRendererX(&stepLabels_);

    graphEditor_->SetAxisRendererY(nullptr);
    const bool fromLowest = generator && generator->GetStepBaseLowest();
    SetBase(fromLowest ? -1 : 0);
    graphEditor_->SetRangeYMin(fromLowest ? 0 : -1);

    const int q = generator ? quantization_.GetValue() : 1;
    // The bar graph snaps values to q levels; q = 1 leaves them continuous.
    SetSteps(q);
    if (q <= 1) {
        levelAxis_.Fill(fromLowest ? 0 : -100, 100, 20);
        graphEditor_->SetAxisRendererY(&levelAxis_);
    } else {
        quantizationLabels_.Clear();
        quantizationLabels_.minorLines = true;
        // With q = 5, the labels 0 to 4 sit at the fractions 0, 0.25, 0.5, 0.75 and 1.
        for (int i = 0; i < q; ++i)
            quantizationLabels_.AddEntry(MContent(MString::FromInt64(i), 0), double(i) / (q - 1));
        graphEditor_->SetAxisRendererY(&quantizationLabels_);
    }
    graphEditor_->Invalidate();
}

void MStepSequencerEditor::PaintSteps(MGraphEditor* editor, MDrawer* drawer)
{
    if (!generator) {
        MBarGraph::Paint(editor, drawer);
        return;
    }
    // The generator renders its steps into one period of CurveLength samples.
    generator->RenderSteps(curve_.get(), 1.0);
    const MRect area = editor->GetPlotArea().GetIntersection(drawer->GetClipRect());
    MDrawerClipScope clip(drawer, area, false);
    if (area.IsEmpty() || clip.IsEmpty())
        return;
    const MColor line = GetColor(editor, drawer);
    const MColor fill = line.WithScaledAlpha(100);
    const int32_t baseRow = MRoundToInt(editor->FractionToPixelY(*GetBase()));

    const int64_t width = area.GetWidth();
    curvePoints_.SetCount(area.GetWidth());
    int64_t previous = 0;
    for (int32_t x = area.x1; x <= area.x2; ++x) {
        // Maps the column to a sample index. Each later column takes the maximum of the samples
        // after the previous column's index up to its own, so a peak narrower than a pixel still
        // shows.
        const int64_t index = (int64_t(x - area.x1) * CurveLength) / width;
        float value = 0;
        if (x == area.x1)
            value = curve_[index];
        else if (index > previous)
            value = MVectorMax(curve_.get() + previous + 1, int32_t(index - previous));
        previous = index;
        const double v = MMaxOfMin(double(value), -1.0, 1.0);
        // Values from -1 .. 1 map to the graph fractions 0 .. 1 as (v + 1) / 2, so 0 lands at 0.5.
        curvePoints_.GetItem(x - area.x1) = MPointDouble(x, editor->FractionToPixelY((v + 1) * 0.5));
    }
    // The fill reaches to the row of the bar graph's base, so with the lowest base it starts at
    // the bottom.
    drawer->PaintHorizontalGraph(curvePoints_, baseRow, fill, MColorOp::Alphablend, MPoint());
    drawer->PaintHorizontalPolyLine(curvePoints_, MLineStyle(line, MColorOp::Alphablend, 2), MPoint());
}

void MStepSequencerEditor::OnStepsChanged()
{
    // The x labels depend on the count, so they are rebuilt before listeners are told.
    UpdateAxes();
    graphEditor_->Invalidate();
    PostChangeNotification();
}

// Only the axes and the snapping change; the step values stay as they are, so no change is posted.
void MStepSequencerEditor::OnQuantizationChanged()
{
    UpdateAxes();
    graphEditor_->Invalidate();
}

void MStepSequencerEditor::OnRandomValues()
{
    const int q = quantization_.GetValue();
    const int n = *count;
    for (int i = 0; i < n; ++i) {
        // Without quantization, any bipolar value is allowed.
        if (q <= 1)
            values[i] = float(MRandomBipolar());
        else
            values[i] = float(2.0 * MRoundToInt(MRandomUnit() * (q - 1)) / (q - 1) - 1.0);
    }
    graphEditor_->Invalidate();
    PostChangeNotification();
}

void MStepSequencerEditor::OnRandomShapes()
{
    if (!generator)
        return;
    const int n = *count;
    // Only the first count steps get new shapes; the values stay as they are.
    for (int i = 0; i < n; ++i)
        generator->GetStepTypes()[i] = int8_t(MRandomIndex(TypeCount));
    graphEditor_->Invalidate();
    PostChangeNotification();
}

void MStepSequencerEditor::OnCancel()
{
    std::memcpy(values, savedValues_, sizeof savedValues_);
    *count = savedCount_;
    if (generator)
        std::memcpy(generator->GetStepTypes(), savedTypes_, sizeof savedTypes_);
    PostChangeNotification();
}

bool MStepSequencerEditor::StorePreset(MXMLItem* node, int32_t presetCount, MControl* parent, bool skipDialog)
{
    // Returns false when the name dialog is cancelled, and then nothing is written.
    if (!MAskNewPresetName(node, presetCount, parent, skipDialog))
        return false;
    MXMLSerializer s(node, true);
    s.Exchange(MString("Count"), *count);
    int q = quantization_.GetValue();
    s.Exchange(MString("Quantization"), q, 1);
    s.ExchangeArray(MString("Item"), values, MaxSteps);
    if (generator)
        s.Exchange(reinterpret_cast<uint8_t*>(generator->GetStepTypes()), *count, MString("Types"));
    return true;
}

bool MStepSequencerEditor::LoadPreset(MXMLItem* node, int32_t)
{
    MXMLSerializer s(node, false);
    // A preset's count and types are used as sizes and table indices: they are bounded first.
    int n = *count;
    // A preset without a count keeps the current count; a count of 0 or 500 is clamped to 2 or
    // MaxSteps.
    s.Exchange(MString("Count"), n);
    *count = MMaxOfMin(n, 2, int(MaxSteps));
    int q = 1;
    // Quantization defaults to 1 and is clamped to 1 .. 100, the range that the labels and the
    // snapping need.
    s.Exchange(MString("Quantization"), q, 1);
    *quantization_.GetValuePointer() = MMaxOfMin(q, 1, 100);
    s.ExchangeArray(MString("Item"), values, MaxSteps);
    if (generator) {
        int8_t* types = generator->GetStepTypes();
        s.Exchange(reinterpret_cast<uint8_t*>(types), *count, MString("Types"));
        for (int i = 0; i < *count; ++i)
            types[i] = int8_t(MMaxOfMin(int(types[i]), 0, TypeCount - 1));
    }
    PostChangeNotification();
    // The axes and the count control are refreshed after the load, because count and quantization
    // can both have changed.
    UpdateAxes();
    if (countControl_)
        countControl_->Actualise();
    graphEditor_->Invalidate();
    return true;
}

bool MStepSequencerEditor::OnBarChanged(MOnItemParams<int>*)
{
    // Every bar edit is re-fired as this control's change notification, with the event's sender
    // passed on.
    NotifyEvents[NotifyChange].Fire(MOnNotifyParams(Sender()));
    return true;
}

bool MStepSequencerEditor::OnCountNotify(MOnNotifyParams*)
{
    OnStepsChanged();
    return true;
}

bool MStepSequencerEditor::OnQuantizationNotify(MOnNotifyParams*)
{
    OnQuantizationChanged();
    return true;
}

bool MStepSequencerEditor::OnTypeClick(MOnClickParams*)
{
    // Refreshes the window after a shape button is clicked.
    Actualise();
    return true;
}

bool MStepSequencerEditor::OnRandomValuesClick(MOnClickParams*)
{
    OnRandomValues();
    return true;
}

bool MStepSequencerEditor::OnRandomShapesClick(MOnClickParams*)
{
    OnRandomShapes();
    return true;
}

bool MStepSequencerEditor::OnCancelClick(MOnClickParams*)
{
    OnCancel();
    return true;
}
