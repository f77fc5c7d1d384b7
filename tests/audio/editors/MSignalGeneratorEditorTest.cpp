/*
 * Exercises the signal generator editor in a headless window. Each test opens an editor on its own
 * generator through the fixture's Open, then drives it the way a user would: clicks, typed values,
 * menu choices, XML and state loads, presets and documentation runs. It then checks the
 * generator's fields and its regenerated output. The helpers in the anonymous namespace find
 * controls by id, search rich text for icons, turn XML into text, compare whole output periods and
 * snapshot the harmonics settings. Handlers attached to the editor's change events record senders
 * or item indices, so tests can count notifications. Deliver is called after each interaction so
 * that posted changes are handled before anything is checked.
 */
#include "audio/editors/MSignalGeneratorEditor.h"

#include "audio/MAudioXmlLoader.h"
#include "audio/editors/MEnvelopeEditor.h"
#include "audio/editors/MSignalGeneratorViewer.h"
#include "audio/generator/MSignalGeneratorValues.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MKnob.h"
#include "controls/basic/MPanel.h"
#include "controls/lists/MMenu.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MClipboard.h"
#include "foundation/system/MRandom.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/stml/MSTML.h"
#include "graphics/stml/MSTMLTable.h"
#include "platform/window/Headless.h"
#include "platform/window/VirtualKeys.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MControlValue.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/layout/MXmlLoader.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MWindows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::EventLog;

// Records the item index of each MOnItemParams notification in arrival order, so a test can check
// which bar, step or harmonic an event named.
struct ItemLog : MEventTarget {
    void On(MOnItemParams<int>* params) { items.push_back(params->item); }
    std::vector<int> items;
};

// Depth-first search that visits a control before its children and returns the first id match.
// Where ids repeat, such as the two "edit" buttons, only the first in child order is found. Null
// means nothing in the subtree matched.
MControl* FindById(MControl* root, const char* id)
{
    if (root->GetId() == MString(id))
        return root;
    for (MControl* child : root->GetChildren())
        if (MControl* found = FindById(child, id))
            return found;
    return nullptr;
}

// The first standard icon in a rich text, -1 without one.
int32_t IconIn(const MSTMLItem* item)
{
    // An image counts only when its source is a standard icon. Any other image returns -1 at once
    // instead of falling through to the container branches.
    if (auto* image = dynamic_cast<const MSTMLImage*>(item))
        return image->source == MSTMLImage::StdIcon ? image->number : -1;
    if (auto* paragraph = dynamic_cast<const MSTMLParagraph*>(item)) {
        // Only runs that embed an object are searched, and each object is searched recursively.
        for (int32_t i = 0; i < paragraph->runs.GetCount(); ++i)
            if (const MSTMLObject* object = paragraph->runs.GetItem(i)->object)
                if (const int32_t icon = IconIn(object); icon >= 0)
                    return icon;
    } else if (auto* row = dynamic_cast<const MSTMLTableRow*>(item)) {
        // Rows are searched cell by cell, left to right, and the first icon found wins.
        for (int32_t i = 0; i < row->cells.GetCount(); ++i)
            if (const int32_t icon = IconIn(row->cells.GetItem(i)); icon >= 0)
                return icon;
    } else if (auto* container = dynamic_cast<const MSTMLContainer*>(item)) {
        for (int32_t i = 0; i < container->children.GetCount(); ++i)
            if (const int32_t icon = IconIn(container->children.GetItem(i)); icon >= 0)
                return icon;
    }
    // Text and any other item type hold no icon.
    return -1;
}

// Serialises an element through a memory stream so two trees can be compared as strings.
std::string XmlText(MXMLItem& item)
{
    MMemoryStream stream;
    item.SaveToStream(stream, true, "utf-8");
    // The string is built from the stream's size rather than a terminator, so every written byte
    // is kept.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// Exact comparison of every one of the PeriodLength samples. Two generators pass only if the same
// settings were regenerated to bit-identical output.
bool SameOutput(MSignalGenerator& a, MSignalGenerator& b)
{
    for (int i = 0; i < MSignalGenerator::PeriodLength; ++i)
        if (a.GetOutput()[i] != b.GetOutput()[i])
            return false;
    return true;
}

// The harmonics-generator settings that RandomizeHarmonicsSettings draws.
std::vector<double> HarmonicsSettings(MSignalGenerator& g)
{
    const MSignalGenerator::MHarmonics& h = g.GetHarmonics();
    // Seed is widened to double so all settings fit in one vector.
    std::vector<double> v {h.Harmonicity,        h.Slope,       h.Fullness,
                           h.FundamentalMinimum, h.SampleRatio, double(h.Seed)};
    // The post-process values follow the six scalars, so vector equality compares every field in a
    // fixed order.
    v.insert(v.end(), std::begin(h.PostProcess), std::end(h.PostProcess));
    return v;
}

// The constructor calls MAudioRegisterXmlLoader before any test body runs. The fixture keeps the
// open window, its editor and a log of the editor's NotifyChange events.
class SignalGeneratorEditorTest : public test::ControlWindowTest {
protected:
    SignalGeneratorEditorTest() { MAudioRegisterXmlLoader(); }

    // A window with an editor on its own generator, shown and laid out.
    MSignalGeneratorEditor* Open(int32_t editorMode = 0)
    {
        // The switch is global and is set before the editor is constructed. Reopening with another
        // value is how the tests get sliders for 0 and knobs for 1.
        MGetWindowsSwitches().editorMode = editorMode;
        window = MakeWindow("signalwindow", MPoint(900, 600));
        // A default-constructed holder gives the editor a generator of its own, which Generator()
        // reaches through the editor.
        editor = new MSignalGeneratorEditor(window.get(), MString("editor"), MSignalGeneratorHolder());
        window->SetLayout(editor);
        // Every NotifyChange the editor posts lands in changes. Tests clear it or count from a
        // known size.
        editor->NotifyEvents[MControl::NotifyChange].AddHandler(&changes, &EventLog::On);
        window->ResetSizes();
        ShowWindow(window.get());
        return editor;
    }
    MSignalGenerator& Generator() { return editor->GetGenerator(); }
    // Null when no control has the id or the control found is not a button.
    MButton* Named(MControl* root, const char* id) { return dynamic_cast<MButton*>(FindById(root, id)); }
    // A click that reaches the button's handlers, with the modifiers of the press.
    void ClickButton(MControl* button, uint8_t modifiers = 0)
    {
        // (2, 2) lies just inside the button's top-left corner. It is converted to window
        // coordinates because the window dispatches in its own coordinates.
        const MPoint at = button->ControlToWindow(MPoint(2, 2));
        button->GetWindow()->DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftDown, at, modifiers));
        button->GetWindow()->DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftUp, at, modifiers));
        // Runs queued notifications, so the click's effects are in place when ClickButton returns.
        Deliver();
    }

    std::unique_ptr<MControl> window;
    // Created with the window as parent and never deleted here. It is stale once window is reset,
    // until Open assigns a new one.
    MSignalGeneratorEditor* editor = nullptr;
    EventLog changes;
};

TEST_F(SignalGeneratorEditorTest, BuildsTheControlTree)
{
    Open();
    // "ModeHarmonics" appears twice; the second lookup only repeats the first.
    for (const char* id : {"Randomize",     "ModeShape",  "ConvertToHarmonics",
                           "ModeHarmonics", "ModeNormal", "ModeHarmonics",
                           "Trackers",      "Shape",      "EnvelopeDepth",
                           "Smoothness",    "StepDepth",  "Advanced",
                           "Viewer",        "Harmonics",  "spacer",
                           "Generator",     "Random",     "Magnitudes",
                           "Phases",        "GraphName"})
        EXPECT_NE(FindById(editor, id), nullptr) << id;
    EXPECT_EQ(editor->GetGrowAxes(), 3);
    EXPECT_EQ(editor->GetWindowEditorMode(), -1);
    // Each mode button carries its generator mode in slot 0: 0 for the shape page and 1 for
    // harmonics. These are the values GetMode reports after a click in
    // ModeButtonsSwitchPagesAndConvert.
    EXPECT_EQ(Named(editor, "ModeShape")->GetSlots().Get(0).GetValue(), 0u);
    EXPECT_EQ(Named(editor, "ModeHarmonics")->GetSlots().Get(0).GetValue(), 1u);
    // None of the four value controls offers a value menu. All of them except the main shape
    // accept typed text.
    for (auto which : {MSignalGeneratorEditor::ValueShape, MSignalGeneratorEditor::ValueCustomShape,
                       MSignalGeneratorEditor::ValueStepSequencer, MSignalGeneratorEditor::ValueSmoothness}) {
        MControl* control = editor->GetValueControl(which);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->GetFlag(MControlValue::FlagValueMenu)) << which;
        EXPECT_EQ(control->GetFlag(MControlValue::FlagTextEdit), which != MSignalGeneratorEditor::ValueShape);
    }
    EXPECT_FALSE(editor->GetValueControl(MSignalGeneratorEditor::ValueShape)
                     ->GetFlag(MControl::FlagAutoDetectMinimalSize));
    // The main shape shows the shape's name.
    EXPECT_EQ(editor->GetShapeValue().GetText().ToUTF8(), "Sine");
}

// Mode 0 builds the value controls as sliders; mode 1 builds them as knobs laid out in a grid.
TEST_F(SignalGeneratorEditorTest, ValueControlsFollowTheEditorMode)
{
    // Sliders are at least 100 pixels wide.
    Open(0);
    for (int32_t i = 0; i < 4; ++i) {
        // Casts 0 to 3 to ValueControl, so the four value controls must be numbered from 0.
        MControl* control = editor->GetValueControl(MSignalGeneratorEditor::ValueControl(i));
        EXPECT_GE(control->GetClientRect().GetWidth(), 100) << i;
    }
    // Knobs sit in the five-column grid each across two cells, labelled by themselves.
    window.reset();
    Open(1);
    auto* grid = dynamic_cast<MLayoutGrid*>(FindById(editor, "Trackers")->GetCurrentLayout());
    ASSERT_NE(grid, nullptr);
    using E = MSignalGeneratorEditor;
    // Each knob spans two columns, so the cell to its right reads null. Column 4 holds each row's
    // edit button.
    const struct {
        E::ValueControl which;
        int32_t column, row;
    } cells[] = {{E::ValueShape, 0, 0},
                 {E::ValueCustomShape, 2, 0},
                 {E::ValueSmoothness, 0, 1},
                 {E::ValueStepSequencer, 2, 1}};
    for (const auto& c : cells) {
        MControl* knob = editor->GetValueControl(c.which);
        EXPECT_NE(dynamic_cast<MKnob*>(knob), nullptr) << c.which;
        EXPECT_EQ(grid->GetCell(c.column, c.row), knob) << c.which;
        EXPECT_EQ(grid->GetCell(c.column + 1, c.row), nullptr) << c.which; // spanned
    }
    // These are the two "edit" buttons that StepSequencerWindowDrawsIntoTheGenerator collects from
    // the Trackers panel.
    EXPECT_EQ(grid->GetCell(4, 0)->GetId().ToUTF8(), "edit");
    EXPECT_EQ(grid->GetCell(4, 1)->GetId().ToUTF8(), "edit");
}

// An editor built from an XML element takes its shape position from the type attribute, matched by
// shape name. Its mode stays Normal.
TEST_F(SignalGeneratorEditorTest, ElementTypeSetsTheShapePosition)
{
    struct Case {
        const char* name;
        const char* type; // null: no attribute
        double position;
    };
    // With no attribute the generator keeps its default position of 5. The lower-case "mess" still
    // maps to 15, so the name match ignores case.
    const Case cases[] = {
        {"no attributes", nullptr, 5.0},
        {"Saw", "Saw", 12.0},
        {"first", "Exponential", 0.0},
        {"last, folded case", "mess", 15.0},
        {"name with spaces", "Sine power 8", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own host window, so no editor or generator state carries over between
        // cases.
        auto host = MakeWindow("host", MPoint(900, 600));
        MXMLItem root(MString("window"));
        auto* element = new MXMLItem(&root, MString("signalgeneratoreditor"));
        if (c.type)
            element->SetAttribute(MString("type"), MString(c.type));
        // Creates the editor from the element and appends it as the host's last child, which
        // back() then picks up.
        host->LoadXmlChildren(root, true);
        auto* loaded = dynamic_cast<MSignalGeneratorEditor*>(host->GetChildren().back());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetGenerator().GetShapePosition(), c.position);
        EXPECT_EQ(loaded->GetGenerator().GetMode(), MSignalGenerator::Normal);
        host->SetLayout(loaded);
        host->ResetSizes();
        ShowWindow(host.get());
        // Once laid out and shown, the shape control, the visible page, the switched mode button
        // and the enabled convert button all agree on Normal mode.
        EXPECT_EQ(loaded->GetShapeValue().GetValue(), c.position);
        EXPECT_TRUE(loaded->GetPage(MSignalGeneratorEditor::PageNormal)->IsVisibleOnScreen());
        EXPECT_FALSE(loaded->GetPage(MSignalGeneratorEditor::PageHarmonics)->IsVisibleOnScreen());
        EXPECT_TRUE(loaded->GetModeButton(MSignalGenerator::Normal)->IsSwitched());
        EXPECT_FALSE(loaded->GetModeButton(MSignalGenerator::Harmonics)->IsSwitched());
        EXPECT_TRUE(loaded->GetConvertButton()->IsEnabled());
    }
}

// An unknown type raises an MException with code 0 whose message quotes the rejected name, and it
// leaves the generator as it was.
TEST_F(SignalGeneratorEditorTest, UnknownTypeThrowsAndChangesNothing)
{
    Open();
    // 7.5 is not a default position, so an untouched generator is easy to tell apart.
    Generator().GetShapePosition() = 7.5;
    // An unknown name, an empty name and a near miss of a known name ("Sine power 8" is accepted
    // elsewhere) must each throw.
    for (const char* type : {"Sawtooth", "", "Sine power 16"}) {
        MXMLItem element(MString("signalgeneratoreditor"));
        element.SetAttribute(MString("type"), MString(type));
        try {
            editor->LoadXmlAttributes(element);
            ADD_FAILURE() << "no exception for \"" << type << "\"";
        } catch (const MException& e) {
            EXPECT_EQ(e.GetCode(), 0);
            // The message must contain the type between double quotes, so an empty type must show
            // up as "".
            EXPECT_NE(e.GetMessage().ToUTF8().find(std::string("\"") + type + "\""), std::string::npos)
                << e.GetMessage().ToUTF8();
        }
        EXPECT_EQ(Generator().GetShapePosition(), 7.5) << type;
    }
}

TEST_F(SignalGeneratorEditorTest, ResetStateSetsDepthsWithoutRegenerating)
{
    Open();
    // Non-default mode, depth and count, so that every reset value is observable.
    Generator().GetMode() = MSignalGenerator::Harmonics;
    Generator().GetEnvelopeDepth() = 0.9;
    Generator().GetHarmonics().Count = 5;
    editor->ResetState();
    EXPECT_EQ(Generator().GetMode(), MSignalGenerator::Normal);
    EXPECT_EQ(Generator().GetHarmonics().Count, 32);
    EXPECT_EQ(Generator().GetEnvelopeDepth(), 0.25);
    EXPECT_EQ(Generator().GetStepDepth(), 0.25);
    EXPECT_EQ(Generator().GetSmoothness(), 0.5);
    // The period is still the one of the three depths at 0.
    MSignalGenerator expected(Generator());
    // The chained assignment sets all three depths to 0.
    expected.GetEnvelopeDepth() = expected.GetStepDepth() = expected.GetSmoothness() = 0;
    expected.Regenerate();
    EXPECT_TRUE(SameOutput(expected, Generator()));
}

TEST_F(SignalGeneratorEditorTest, StateKeepsTheSettingsInValue)
{
    Open();
    // 12.25 falls between whole shape positions, so the text written to the state shows any
    // rounding.
    Generator().SetShape(12.25, 1.0, 1.0);
    Generator().GetEnvelopeDepth() = 0.4;
    MXMLItem state(MString("state"));
    // Regenerated before saving, so the second editor's output can be compared with this one.
    Generator().Regenerate();
    EXPECT_TRUE(editor->SaveState(state));
    MXMLItem* value = state.FindSubItem(MString("value"));
    ASSERT_NE(value, nullptr);
    // The shape position is stored as the value attribute of a "value" sub-item.
    EXPECT_EQ(value->GetAttribute(MString("value"), MString()).ToUTF8(), "12.25");

    // Into a second editor, regenerated.
    auto other = MakeWindow("other", MPoint(900, 600));
    auto* second = new MSignalGeneratorEditor(other.get(), MString("second"), MSignalGeneratorHolder());
    // LoadState restores the position and the envelope depth, and it regenerates. The output then
    // matches the first generator sample for sample.
    second->LoadState(state);
    EXPECT_EQ(second->GetGenerator().GetShapePosition(), 12.25);
    EXPECT_EQ(second->GetGenerator().GetEnvelopeDepth(), 0.4);
    EXPECT_TRUE(SameOutput(second->GetGenerator(), Generator()));

    // Without "value" every setting the element carries takes its default.
    second->GetGenerator().GetMode() = MSignalGenerator::Harmonics;
    second->GetGenerator().GetNormalize() = false;
    MXMLItem empty(MString("state"));
    second->LoadState(empty);
    EXPECT_EQ(second->GetGenerator().GetMode(), MSignalGenerator::Normal);
    EXPECT_TRUE(second->GetGenerator().GetNormalize());
    EXPECT_EQ(second->GetGenerator().GetEnvelopeDepth(), 0.0);
}

// A holder either shares an external generator, makes a fresh default one, or copies its
// generator's contents, depending on how it was built.
TEST_F(SignalGeneratorEditorTest, HolderCopiesShareOrCopyTheGenerator)
{
    MSignalGenerator external;
    // A holder built on an external generator passes the same pointer on to its copies.
    MSignalGeneratorHolder shared(&external);
    MSignalGeneratorHolder sharedCopy(shared);
    EXPECT_EQ(&sharedCopy.Get(), &external);

    MSignalGeneratorHolder own;
    own.Get().GetShapePosition() = 9;
    // Copying a default holder makes a new generator with default settings: the position reads 5,
    // not the 9 set on the source.
    MSignalGeneratorHolder fresh(own);
    EXPECT_NE(&fresh.Get(), &own.Get());
    EXPECT_EQ(fresh.Get().GetShapePosition(), 5.0);

    // The true argument makes copies clone the generator's settings, so the 9 carries over into a
    // separate object.
    MSignalGeneratorHolder copying(nullptr, true);
    copying.Get().GetShapePosition() = 9;
    MSignalGeneratorHolder copied(copying);
    EXPECT_NE(&copied.Get(), &copying.Get());
    EXPECT_EQ(copied.Get().GetShapePosition(), 9.0);
    // Each own generator keeps a preset manager bound to itself.
    EXPECT_EQ(copied.Get().GetPresetManager().GetOwner(), &copied.Get());
    EXPECT_EQ(copying.Get().GetPresetManager().GetOwner(), &copying.Get());
}

TEST_F(SignalGeneratorEditorTest, ValueControlsWriteTheGenerator)
{
    Open();
    EventLog shapeChanges;
    editor->OnShapeValueChange.AddHandler(&shapeChanges, &EventLog::On);
    // In editor mode 0 the smoothness control is an MControlValue with a text-editable value.
    auto* smoothness
        = static_cast<MControlValue*>(editor->GetValueControl(MSignalGeneratorEditor::ValueSmoothness));
    // Typed as a percentage: "40" becomes a smoothness of 0.4.
    smoothness->GetValue()->SetText(MString("40"));
    smoothness->PostChange();
    Deliver();
    EXPECT_DOUBLE_EQ(Generator().GetSmoothness(), 0.4);
    // One edit posts exactly one NotifyChange and one OnShapeValueChange.
    EXPECT_EQ(changes.senders.size(), 1u);
    EXPECT_EQ(shapeChanges.senders.size(), 1u);
    // A copy regenerated from the same settings matches, so the editor regenerated after the edit.
    MSignalGenerator expected(Generator());
    expected.Regenerate();
    EXPECT_TRUE(SameOutput(expected, Generator()));
}

TEST_F(SignalGeneratorEditorTest, ModeButtonsSwitchPagesAndConvert)
{
    Open();
    const struct {
        const char* button;
        int mode;
    } steps[] = {{"ModeHarmonics", 1}, {"ModeHarmonics", 1}, {"ModeShape", 0}};
    size_t posted = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        ClickButton(Named(editor, step.button));
        EXPECT_EQ(Generator().GetMode(), step.mode);
        EXPECT_EQ(editor->GetPage(MSignalGeneratorEditor::PageNormal)->IsVisibleOnScreen(), step.mode == 0);
        EXPECT_EQ(editor->GetPage(MSignalGeneratorEditor::PageHarmonics)->IsVisibleOnScreen(),
                  step.mode == 1);
        EXPECT_EQ(editor->GetModeButton(0)->IsSwitched(), step.mode == 0);
        EXPECT_EQ(editor->GetModeButton(1)->IsSwitched(), step.mode == 1);
        EXPECT_EQ(editor->GetConvertButton()->IsEnabled(), step.mode == 0);
        // The change count must grow at every step, including the repeated click.
        EXPECT_GT(changes.senders.size(), posted);
        posted = changes.senders.size();
    }
    // Convert takes the shape's harmonics into Harmonics mode.
    Generator().GetShapePosition() = 12;
    Generator().Regenerate();
    MSignalGenerator expected(Generator());
    // The expected magnitudes come from converting a copy of the same regenerated output.
    expected.ConvertOutputToHarmonics();
    ClickButton(editor->GetConvertButton());
    EXPECT_EQ(Generator().GetMode(), MSignalGenerator::Harmonics);
    EXPECT_TRUE(editor->GetModeButton(1)->IsSwitched());
    EXPECT_FALSE(editor->GetConvertButton()->IsEnabled());
    // All MaxHarmonics magnitudes are compared exactly, not just the first Count of them.
    for (int i = 0; i < MSignalGenerator::MaxHarmonics; ++i)
        ASSERT_EQ(Generator().GetHarmonics().Magnitudes[i], expected.GetHarmonics().Magnitudes[i]) << i;
}

TEST_F(SignalGeneratorEditorTest, HarmonicCountRebuildsTheLabels)
{
    Open();
    auto* count = FindById(editor->GetPage(MSignalGeneratorEditor::PageHarmonics), "Harmonics");
    ASSERT_NE(count, nullptr);
    // Setting the count to 8 yields nine labels, 0 to 8, at positions i / 8. Label 4, for example,
    // sits at 0.5.
    static_cast<MControlValue*>(count)->GetValue()->SetText(MString("8"));
    count->PostChange();
    Deliver();
    EXPECT_EQ(Generator().GetHarmonics().Count, 8);
    const MAxisRendererList& labels = editor->GetHarmonicLabels();
    ASSERT_EQ(labels.GetEntryCount(), 9);
    for (int32_t i = 0; i <= 8; ++i) {
        EXPECT_EQ(labels.GetEntry(i).text.GetText().ToUTF8(), std::to_string(i));
        EXPECT_DOUBLE_EQ(labels.GetEntry(i).position, i / 8.0);
    }
    // The count edit posts a single NotifyChange even though the labels are rebuilt.
    EXPECT_EQ(changes.senders.size(), 1u);
}

TEST_F(SignalGeneratorEditorTest, EachDrawnBarRegeneratesAndNotifies)
{
    Open();
    // Switches to the harmonics page so the magnitudes graph is laid out and can be clicked.
    ClickButton(Named(editor, "ModeHarmonics"));
    changes.senders.clear();
    ItemLog bars;
    editor->OnMagnitudeChange.AddHandler(&bars, &ItemLog::On);
    MGraphEditor* graph = editor->GetMagnitudesEditor();
    const MRect plot = graph->GetPlotArea();
    for (int32_t k = 0; k < 2; ++k) {
        // Bars 0 and 1 of 32, at three quarters of the height.
        const MPoint at(plot.x1 + plot.GetWidth() * (2 * k + 1) / 64, plot.y1 + plot.GetHeight() / 4);
        graph->GetWindow()->DispatchSystemEvent(
            MSystemEvent(MSystemEvent::LeftDown, graph->ControlToWindow(at), 0));
        graph->GetWindow()->DispatchSystemEvent(
            MSystemEvent(MSystemEvent::LeftUp, graph->ControlToWindow(at), 0));
        Deliver();
        // Each click adds one OnMagnitudeChange naming the bar index.
        ASSERT_EQ(bars.items.size(), size_t(k + 1));
        EXPECT_EQ(bars.items.back(), k);
        // The 0.05 tolerance absorbs pixel rounding of the plot height.
        EXPECT_NEAR(Generator().GetHarmonics().Magnitudes[k], 0.75, 0.05);
        // Each drawn bar adds exactly one NotifyChange.
        EXPECT_EQ(changes.senders.size(), size_t(k + 1));
        MSignalGenerator expected(Generator());
        expected.Regenerate();
        EXPECT_TRUE(SameOutput(expected, Generator())) << k;
    }
}

TEST_F(SignalGeneratorEditorTest, RandomButtonNudgesWithCtrlAndRedrawsOtherwise)
{
    Open();
    ClickButton(Named(editor, "ModeHarmonics"));
    EventLog generatorChanges;
    editor->OnHarmonicsGeneratorChange.AddHandler(&generatorChanges, &EventLog::On);
    MButton* random = Named(editor->GetPage(MSignalGeneratorEditor::PageHarmonics), "Random");
    ASSERT_NE(random, nullptr);
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl ? "Ctrl" : "plain");
        // The expected result is built first on a copy: randomize with 0.1 for Ctrl and 1.0
        // otherwise, then generate the harmonics, then regenerate.
        MSignalGenerator expected(Generator());
        // Both global generators are reseeded before the copy and again before the click, so both
        // draws produce the same numbers.
        MRandom::GetGlobal().Seed(11);
        MRandom64::GetGlobal().Seed(12);
        expected.RandomizeHarmonicsSettings(ctrl ? 0.1 : 1.0);
        expected.GenerateHarmonics();
        expected.Regenerate();

        MRandom::GetGlobal().Seed(11);
        MRandom64::GetGlobal().Seed(12);
        // ClickButton passes no modifiers, so Ctrl reaches the editor only through the headless
        // key state held around the click.
        if (ctrl)
            platform::window::headless::KeyDown(platform::window::VK_CONTROL);
        ClickButton(random);
        if (ctrl)
            platform::window::headless::KeyUp(platform::window::VK_CONTROL);
        EXPECT_EQ(HarmonicsSettings(Generator()), HarmonicsSettings(expected));
        EXPECT_TRUE(SameOutput(expected, Generator()));
    }
    // One OnHarmonicsGeneratorChange for each of the two clicks.
    EXPECT_EQ(generatorChanges.senders.size(), 2u);
}

TEST_F(SignalGeneratorEditorTest, AdvancedHarmonicItemsSplitByTagParity)
{
    Open();
    ItemLog levels, phases;
    editor->OnAdvancedHarmonicLevelChange.AddHandler(&levels, &ItemLog::On);
    editor->OnAdvancedHarmonicPhaseChange.AddHandler(&phases, &ItemLog::On);
    // A plain control used only to carry a tag in slot 0, as an advanced-harmonics item would.
    MControl tagged(window.get(), MString("tagged"));
    for (const int tag : {0, 1, 4, 13}) {
        tagged.GetSlots().SetOrReplace(0, MTaggedHolder::Plain(uintptr_t(tag)));
        MOnNotifyParams params(&tagged);
        // Even tags go to the level event and odd tags to the phase event, with the item index tag
        // / 2. Tags 0 and 4 give levels 0 and 2; tags 1 and 13 give phases 0 and 6.
        editor->OnAdvancedHarmonicItem(&params);
    }
    EXPECT_EQ(levels.items, (std::vector<int> {0, 2}));
    EXPECT_EQ(phases.items, (std::vector<int> {0, 6}));
}

// ---- The signal type menu ----

TEST_F(SignalGeneratorEditorTest, MenuListsTheShapesAndTheThreeActions)
{
    Open();
    editor->ShowSignalTypeMenu();
    MMenu* menu = editor->GetSignalTypeMenu();
    ASSERT_NE(menu, nullptr);
    // 21 items: shapes 0 to 15, two more items, then the three actions at positions 18 to 20.
    ASSERT_EQ(menu->GetItemCount(), 16 + 2 + 3);
    for (int32_t shape = 0; shape < 16; ++shape) {
        // Shape items use the shape index as their id, and each has a 54 by 25 picture.
        EXPECT_EQ(menu->GetItem(shape)->GetId(), shape);
        const MBitmap* icon = editor->GetShapeIcon(shape);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetWidth(), 54);
        EXPECT_EQ(icon->GetHeight(), 25);
    }
    // The actions carry ids 100 to 102. Position 20 (id 102) is the Normalize item used below.
    EXPECT_EQ(menu->GetItem(18)->GetId(), 100);
    EXPECT_EQ(menu->GetItem(19)->GetId(), 101);
    EXPECT_EQ(menu->GetItem(20)->GetId(), 102);
    // The pictures are drawn once per editor.
    const MBitmap* first = editor->GetShapeIcon(3);
    // Cancelled and delivered before reopening, so the second menu is a fresh one.
    menu->Cancel();
    Deliver();
    editor->ShowSignalTypeMenu();
    EXPECT_EQ(editor->GetShapeIcon(3), first);
    editor->GetSignalTypeMenu()->Cancel();
}

TEST_F(SignalGeneratorEditorTest, MenuChoicesApplyWhenTheMenuCloses)
{
    Open();
    // Non-default factors 0.7 and 1.3, so a menu choice that reset them would be detected.
    Generator().SetShape(5, 0.7, 1.3);
    changes.senders.clear();

    // Closed without a choice: nothing.
    editor->ShowSignalTypeMenu();
    // A cancelled menu changes nothing and posts no NotifyChange.
    editor->GetSignalTypeMenu()->Cancel();
    Deliver();
    EXPECT_EQ(Generator().GetShapePosition(), 5.0);
    EXPECT_TRUE(changes.senders.empty());

    // "Saw" keeps the factors.
    editor->ShowSignalTypeMenu();
    // SelectItem highlights item 12, "Saw", and ActivateCurrent applies it as if chosen.
    editor->GetSignalTypeMenu()->SelectItem(12, false);
    editor->GetSignalTypeMenu()->ActivateCurrent();
    Deliver();
    // The new position reaches both the generator and the shape control.
    EXPECT_EQ(Generator().GetShapePosition(), 12.0);
    EXPECT_EQ(editor->GetShapeValue().GetValue(), 12.0);
    EXPECT_EQ(Generator().GetFactorA(), 0.7);
    EXPECT_EQ(Generator().GetFactorB(), 1.3);
    EXPECT_EQ(changes.senders.size(), 1u);
    // A fresh generator given the same shape and factors matches, so choosing a shape also
    // regenerates.
    MSignalGenerator expected;
    expected.SetShape(12, 0.7, 1.3);
    EXPECT_TRUE(SameOutput(expected, Generator()));

    // "Normalize" shows the generator's flag and flips it.
    for (const bool normalize : {true, false}) {
        editor->ShowSignalTypeMenu();
        MMenu* menu = editor->GetSignalTypeMenu();
        // The caption's rich text carries the checkbox as a standard icon, which IconIn finds.
        const MContentData& caption = menu->GetItem(20)->caption.GetData();
        ASSERT_NE(caption.stml, nullptr);
        EXPECT_EQ(IconIn(caption.stml.get()),
                  int32_t(normalize ? MStdIcon::Checkboxon : MStdIcon::Checkboxoff));
        menu->SelectItem(20, false);
        menu->ActivateCurrent();
        Deliver();
        EXPECT_EQ(Generator().GetNormalize(), !normalize);
    }
}

// ---- Owned windows ----

TEST_F(SignalGeneratorEditorTest, CustomShapeWindowIsReplacedAndRegeneratesTheGenerator)
{
    Open();
    // A full envelope depth makes the custom shape affect the output; Actualise brings the editor
    // up to date.
    Generator().GetEnvelopeDepth() = 1.0;
    editor->Actualise();
    MSignalGenerator original(Generator());
    // Counts the open windows with the custom shape editor's id, to show a second open replaces
    // the window rather than adding one.
    auto count = [&] {
        int n = 0;
        for (MControl* w : windows->GetWindows())
            n += w->GetId() == MString("SignalGenerator_EnvelopeEditor");
        return n;
    };
    // The "edit" button on the Normal page opens the custom shape window.
    ClickButton(FindById(editor->GetPage(MSignalGeneratorEditor::PageNormal), "edit"));
    auto* first = dynamic_cast<MSignalGeneratorEnvelopeEditor*>(
        editor->GetOwnedWindow(MSignalGeneratorEditor::CustomShapeWindow));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(count(), 1);
    // Opening again must still leave a single such window.
    editor->OpenCustomShapeWindow();
    auto* second = dynamic_cast<MSignalGeneratorEnvelopeEditor*>(
        editor->GetOwnedWindow(MSignalGeneratorEditor::CustomShapeWindow));
    EXPECT_EQ(count(), 1);
    // The window's graph edits the generator's custom shape in place, so strokes need no copy
    // back.
    EXPECT_EQ(&second->GetGraph().GetEnvelope()[0], &Generator().GetCustomShape());

    // A stroke, then Cancel: each change regenerates from the shape at hand.
    EventLog shapeChanges;
    editor->OnCustomShapeChange.AddHandler(&shapeChanges, &EventLog::On);
    // Moving point 1 and posting a change stands in for a mouse stroke in the window.
    Generator().GetCustomShape().GetPoint(1).SetY(-0.5);
    second->PostChange();
    Deliver();
    EXPECT_FALSE(SameOutput(original, Generator()));
    // Cancel puts the shape back and regenerates, so the output equals the snapshot again.
    second->OnCancel();
    Deliver();
    EXPECT_TRUE(SameOutput(original, Generator()));
    // Two OnCustomShapeChange events: one for the stroke and one for the cancel.
    EXPECT_EQ(shapeChanges.senders.size(), 2u);
}

// ---- Presets ----

TEST_F(SignalGeneratorEditorTest, ClipboardCopyIsTheStoredElementWithTheCurrentPreset)
{
    Open();
    auto& presets = Generator().GetPresetManager();
    // One preset in the preset file; StepPreset(1) makes it current before copying.
    test::WritePresetFile(presets, "<preset name=\"Saw\" Mode=\"Normal\" value=\"12\"/>");
    ASSERT_TRUE(presets.StepPreset(1));
    ASSERT_TRUE(presets.ClipboardCopy());
    MXMLItem copied;
    MClipboard::GetXML(presets.GetClipboardFormat(), copied);
    MXMLItem stored(MString("MSignalGenerator"));
    Generator().StoreXML(stored);
    // The clipboard holds the same XML as StoreXML, including the current preset's id.
    EXPECT_EQ(XmlText(copied), XmlText(stored));
    EXPECT_FALSE(copied.GetAttribute(MString("CurrentPresetID"), MString()).IsEmpty());
}

TEST_F(SignalGeneratorEditorTest, PresetFromThePresetWindowLaysOutAndActualisesTheEditor)
{
    Open();
    auto& presets = Generator().GetPresetManager();
    test::WritePresetFile(presets, "<preset name=\"Saw\" Mode=\"Normal\" value=\"12\" Smoothness=\"0.3\"/>");
    changes.senders.clear();
    // The menu's "Presets" opens the window over the editor.
    editor->ApplyMenuChoice(MSignalGeneratorEditor::MenuPresets);
    auto* presetWindow = presets.GetPresetWindow();
    ASSERT_NE(presetWindow, nullptr);
    // Selects and loads the first preset in the window's document, the Saw preset written above.
    presetWindow->SelectPreset(presetWindow->GetDocument().GetChild(0));
    presetWindow->LoadSelectedPreset();
    Deliver();
    EXPECT_EQ(editor->GetShapeValue().GetValue(), 12.0);
    auto* smoothness
        = static_cast<MControlValue*>(editor->GetValueControl(MSignalGeneratorEditor::ValueSmoothness));
    // The smoothness value control reports the preset's 0.3.
    EXPECT_DOUBLE_EQ(static_cast<MValuePercents*>(smoothness->GetValue())->GetValue(), 0.3);
    EXPECT_EQ(presets.GetCurrentPreset().name.ToUTF8(), "Saw");
    // Loading a preset posts exactly one NotifyChange.
    EXPECT_EQ(changes.senders.size(), 1u);
}

TEST_F(SignalGeneratorEditorTest, RandomizerPostProcessingRedrawsHarmonicsInHarmonicsModeOnly)
{
    Open();
    auto& presets = Generator().GetPresetManager();
    struct Case {
        const char* name;
        const char* mode;
        const char* allow;
        bool changed;
    };
    // The harmonics settings differ from a plain load only in Harmonics mode with post-processing
    // allowed.
    const Case cases[] = {
        {"harmonics", "Harmonics", "1", true},
        {"normal", "Normal", "1", false},
        {"not allowed", "Harmonics", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same preset is written twice into the category, because a draw needs two presets
        // there.
        const std::string preset = std::string("<preset name=\"p\" Mode=\"") + c.mode
            + "\"><Harmonics Count=\"16\" Harmonicity=\"0.5\" Slope=\"-0.5\" Fullness=\"0.5\" "
              "FundamentalMinimum=\"0.75\" Seed=\"7\" SampleRatio=\"1\" SamplePosition=\"0.2\"/></preset>";
        // A draw needs two presets in its category.
        test::WritePresetFile(presets,
                              std::string("<Directory Name=\"Randomizer\"><Directory Name=\"c\" "
                                          "Merge=\"0\" AllowPostProcessing=\"")
                                  + c.allow + "\">" + preset + preset + "</Directory></Directory>");
        // What the preset alone makes of the editor's generator.
        MSignalGenerator loaded(Generator());
        MMemoryStream stream(preset.data(), int32_t(preset.size()));
        MXMLItem element;
        ASSERT_TRUE(element.LoadFromStream(stream));
        loaded.LoadPreset(&element);
        // The Randomize button draws from the Randomizer category and may post-process the result.
        ClickButton(Named(editor, "Randomize"));
        EXPECT_EQ(Generator().GetMode(), loaded.GetMode());
        // A difference from the plain load shows that post-processing redrew the harmonics
        // settings.
        EXPECT_EQ(HarmonicsSettings(Generator()) != HarmonicsSettings(loaded), c.changed);
    }
}

// ---- Documentation ----

TEST_F(SignalGeneratorEditorTest, DocumentingTheHarmonicsPageKeepsTheUsersSettings)
{
    Open();
    // The documentation switch is global and stays on for the rest of this test.
    MGetWindowsSwitches().documentation = true;
    for (const int mode : {MSignalGenerator::Harmonics, MSignalGenerator::Normal}) {
        SCOPED_TRACE(mode);
        Generator().GetMode() = mode;
        Generator().GetShapePosition() = 12;
        Generator().GetHarmonics().Count = 12;
        for (int i = 0; i < 12; ++i)
            Generator().GetHarmonics().Magnitudes[i] = float(i % 3) / 2;
        Generator().Regenerate();
        editor->Actualise();
        MSignalGenerator before(Generator());
        MMemoryStream stream;
        MDocumentationContext context(&stream);
        // Documenting writes to the stream, but must leave mode, count, magnitudes, output and the
        // visible page as they were.
        editor->GenerateDocCallback(&context);
        EXPECT_EQ(Generator().GetMode(), mode);
        EXPECT_EQ(Generator().GetHarmonics().Count, 12);
        for (int i = 0; i < MSignalGenerator::MaxHarmonics; ++i)
            ASSERT_EQ(Generator().GetHarmonics().Magnitudes[i], before.GetHarmonics().Magnitudes[i]) << i;
        EXPECT_TRUE(SameOutput(before, Generator()));
        EXPECT_EQ(editor->GetPage(MSignalGeneratorEditor::PageHarmonics)->IsVisibleOnScreen(),
                  mode == MSignalGenerator::Harmonics);
        EXPECT_GT(stream.GetSize(), 0);
    }
}

TEST_F(SignalGeneratorEditorTest, StepSequencerWindowDrawsIntoTheGenerator)
{
    Open();
    // A full step depth makes the step values affect the output.
    Generator().GetStepDepth() = 1.0;
    editor->Actualise();
    ItemLog steps, sequence;
    editor->OnStepChange.AddHandler(&steps, &ItemLog::On);
    editor->OnStepSequenceChange.AddHandler(&sequence, &ItemLog::On);
    // Collects the two "edit" buttons in the Trackers panel; the second opens the step sequencer.
    std::vector<MControl*> edits;
    for (MControl* child : FindById(editor, "Trackers")->GetChildren())
        if (child->GetId() == MString("edit"))
            edits.push_back(child);
    ASSERT_EQ(edits.size(), 2u);
    ClickButton(edits[1]);
    auto* first = dynamic_cast<MSignalGeneratorStepSequencerEditor*>(
        editor->GetOwnedWindow(MSignalGeneratorEditor::StepSequencerWindow));
    ASSERT_NE(first, nullptr);
    // A second click keeps a step sequencer window in place rather than leaving none.
    ClickButton(edits[1]);
    auto* stepWindow = dynamic_cast<MSignalGeneratorStepSequencerEditor*>(
        editor->GetOwnedWindow(MSignalGeneratorEditor::StepSequencerWindow));
    ASSERT_NE(stepWindow, nullptr);
    EXPECT_EQ(stepWindow->GetId().ToUTF8(), "SignalGenerator_StepSequencer");
    EXPECT_EQ(stepWindow->GetGenerator(), &Generator());
    // Laid out so that the graph's plot area has its final size before a point is computed from
    // it.
    stepWindow->ResetSizes();
    stepWindow->Relayout();

    // Step 1 of 8 (-1) drawn to the top.
    changes.senders.clear();
    MGraphEditor* graph = stepWindow->GetGraphEditor();
    const MRect plot = graph->GetPlotArea();
    // With 8 steps, step 1 covers 1/8 to 2/8 of the width, centred at 3/16. y1 is the top of the
    // plot, which stands for the highest value, 1.0.
    const MPoint at = graph->ControlToWindow(MPoint(plot.x1 + plot.GetWidth() * 3 / 16, plot.y1));
    stepWindow->DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftDown, at, 0));
    stepWindow->DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftUp, at, 0));
    Deliver();
    // One click posts one OnStepChange and one OnStepSequenceChange, both naming step 1.
    EXPECT_EQ(steps.items, std::vector<int> {1});
    EXPECT_EQ(sequence.items, std::vector<int> {1});
    EXPECT_NEAR(Generator().GetStepItems()[1], 1.0, 0.05);
    EXPECT_EQ(changes.senders.size(), 1u);
    MSignalGenerator expected(Generator());
    expected.Regenerate();
    EXPECT_TRUE(SameOutput(expected, Generator()));
}

TEST_F(SignalGeneratorEditorTest, DocumentationRunLeavesTheGeneratorAsTheResetLeftIt)
{
    Open();
    MGetWindowsSwitches().documentation = true;
    // Returns the path of the written HTML page, which is then read back in full as binary.
    MString written = MControl::GenerateHtmlDocumentation(window.get());
    ASSERT_FALSE(written.IsEmpty());
    std::ifstream file(written.ToUTF8(), std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The harmonics page and the two Edit buttons' windows are documented.
    for (const char* help : {"Magnitudes graph", "Signal generator custom shape editor",
                             "Signal generator step sequencer editor"})
        EXPECT_NE(page.find(help), std::string::npos) << help;
    // The run resets the window first; the pages it documents change nothing after that.
    MSignalGenerator reset;
    reset.GetEnvelopeDepth() = reset.GetStepDepth() = 0.25;
    reset.GetSmoothness() = 0.5;
    EXPECT_EQ(Generator().GetMode(), MSignalGenerator::Normal);
    EXPECT_EQ(Generator().GetHarmonics().Count, 32);
    for (int i = 0; i < MSignalGenerator::MaxHarmonics; ++i)
        ASSERT_EQ(Generator().GetHarmonics().Magnitudes[i], reset.GetHarmonics().Magnitudes[i]) << i;
    EXPECT_EQ(Generator().GetEnvelopeDepth(), 0.25);
    EXPECT_EQ(Generator().GetSmoothness(), 0.5);
    // The custom shape window opened for the documentation is closed again after the run.
    EXPECT_EQ(editor->GetOwnedWindow(MSignalGeneratorEditor::CustomShapeWindow), nullptr);
}

} // namespace
