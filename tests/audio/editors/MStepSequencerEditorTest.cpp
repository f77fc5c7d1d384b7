/*
 * Tests MStepSequencerEditor windows opened either over the fixture's own value array and count,
 * or over a MSignalGenerator's step items, count, types, quantization and base flag. Helpers open
 * an editor in the headless window system and draw a bar with a left press and release at a
 * computed graph point. Other helpers paint the graph into a bitmap and count the change
 * notifications an action posts, after delivering the queue. Each test sets the generator's or the
 * fixture's fields before Open, because the editor reads them when it is built. Plain and
 * generator editors are often run in one loop so the features that need a generator can be
 * compared.
 */
#include "audio/editors/MStepSequencerEditor.h"

#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MKnob.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "foundation/system/MRandom.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/presets/files/PresetTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MCaptionButton.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test::EventLog;

// A depth-first search through all descendants that returns the first control with the given id,
// or null.
MControl* FindStepControl(MControl* control, const char* id)
{
    for (MControl* child : control->GetChildren()) {
        if (child->GetId() == MString(id))
            return child;
        if (MControl* found = FindStepControl(child, id))
            return found;
    }
    return nullptr;
}

// Searches only the control's own caption buttons.
bool HasCaptionButton(MControl* control, const char* name)
{
    for (MCaptionButton* button : control->GetOwnCaptionButtons())
        if (button->GetName() == MString(name))
            return true;
    return false;
}

struct AxisEntries {
    std::vector<std::string> texts;
    std::vector<double> positions;
};

// Copies each entry's text as UTF-8 and its position, so whole axes can be compared with ==.
AxisEntries EntriesOf(const MAxisRendererList& axis)
{
    AxisEntries entries;
    for (int32_t i = 0; i < axis.GetEntryCount(); ++i) {
        entries.texts.push_back(axis.GetEntry(i).text.GetText().ToUTF8());
        entries.positions.push_back(axis.GetEntry(i).position);
    }
    return entries;
}

// from .. to by step, each text followed by the suffix.
std::vector<std::string> Labels(int from, int to, int step, const char* suffix)
{
    std::vector<std::string> texts;
    // Labels(-100, 100, 20, "%") gives the 11 texts "-100%" through "100%"; the bounds are
    // inclusive.
    for (int v = from; v <= to; v += step)
        texts.push_back(std::to_string(v) + suffix);
    return texts;
}

// Step editors over private steps or over a generator, shown in the headless window system.
class StepSequencerEditorTest : public test::ControlWindowTest {
protected:
    StepSequencerEditorTest()
    {
        // Both the private array and the generator get alternating 0.75 and -0.25, so the two
        // editor kinds start from equal data and Item1 reads -0.25.
        for (int i = 0; i < MStepSequencerEditor::MaxSteps; ++i)
            values[i] = generator.GetStepItems()[i] = float(i % 2 ? -0.25 : 0.75);
    }

    std::unique_ptr<MStepSequencerEditor> Open(bool withGenerator, int32_t mode = 2)
    {
        // The count and the items are passed by pointer, so the editor edits the generator's
        // storage or the fixture's count and values in place. mode defaults to 2, which builds the
        // button count control.
        auto editor = withGenerator
            ? std::make_unique<MStepSequencerEditor>(MString("StepEditor"), MString("Steps"),
                                                     &generator.GetStepItemCount(), generator.GetStepItems(),
                                                     mode, &generator, nullptr)
            : std::make_unique<MStepSequencerEditor>(MString("StepEditor"), MString("Steps"), &count, values,
                                                     mode, nullptr, nullptr);
        // Auto-saved state and screen centring are turned off before showing, and queued events
        // are delivered before the editor is returned.
        editor->SetAutoSaveState(false);
        editor->SetMoveToScreenCenter(false);
        ShowWindow(editor.get());
        Deliver();
        return editor;
    }

    // A left press and release on bar i at the height of value.
    void DrawBar(MStepSequencerEditor& editor, int i, double value)
    {
        MGraphEditor* graph = editor.GetGraphEditor();
        MBarGraphGeometry g;
        // The geometry uses the editor's current count and value range: x is the middle of bar i
        // and y is the row of value.
        ASSERT_TRUE(g.Compute(graph, *editor.count, editor.GetMinimum(), editor.GetMaximum()));
        const MPoint at((g.BarLeft(i) + g.BarRight(i)) / 2, g.ValueToY(value));
        editor.DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftDown, graph->ControlToWindow(at), 0));
        editor.DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftUp, graph->ControlToWindow(at), 0));
        Deliver();
    }

    // The editor painted into a bitmap of the graph editor's size.
    MBitmap PaintGraph(MStepSequencerEditor& editor)
    {
        // Paints only the steps, through PaintSteps, onto white. Tests read the curve points after
        // this call.
        MGraphEditor* graph = editor.GetGraphEditor();
        MBitmap bitmap(graph->GetWidth(), graph->GetHeight());
        bitmap.Fill(MColor(255, 255, 255, 255));
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(graph, graph->GetStyle());
        drawer.SetTarget(&bitmap);
        drawer.ResetClipRect();
        editor.PaintSteps(graph, &drawer);
        return bitmap;
    }

    size_t Notifications(MStepSequencerEditor& editor, void (*action)(MStepSequencerEditor&))
    {
        // The log is fresh for each call, so the return value counts only this action's
        // notifications, and every sender must be the editor itself.
        EventLog log;
        editor.NotifyEvents[MControl::NotifyChange].AddHandler(&log, &EventLog::On);
        action(editor);
        Deliver();
        for (MObject* sender : log.senders)
            EXPECT_EQ(sender, static_cast<MControl*>(&editor));
        return log.senders.size();
    }

    float values[MStepSequencerEditor::MaxSteps];
    int count = 8;
    MSignalGenerator generator;
};

TEST_F(StepSequencerEditorTest, AxesFollowTheCountTheQuantizationAndTheBase)
{
    struct Case {
        const char* name;
        bool generator;
        bool baseLowest;
        int quantization;
        int count;
        std::vector<std::string> levels;
        double rangeMin, base;
    };
    // A quantization above 1 labels levels 0 to q - 1 instead of percentages. The base option
    // moves the graph's lower range to 0 and the base to -1, while the value range stays -1 to 1.
    const Case cases[] = {
        {"plain steps", false, false, 1, 8, Labels(-100, 100, 20, "%"), -1, 0},
        {"generator, quantization off", true, false, 1, 8, Labels(-100, 100, 20, "%"), -1, 0},
        {"generator, base on 0%", true, true, 1, 8, Labels(0, 100, 20, "%"), 0, -1},
        {"generator, quantization 5", true, false, 5, 8, Labels(0, 4, 1, ""), -1, 0},
        {"twelve steps, quantization 2", true, true, 2, 12, Labels(0, 1, 1, ""), 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the fixture count and the generator are set, so the plain case and the generator
        // cases see the same count.
        count = c.count;
        generator.GetStepItemCount() = c.count;
        generator.GetStepBaseLowest() = c.baseLowest;
        generator.GetStepQuantization() = c.quantization;
        auto editor = Open(c.generator);
        MGraphEditor* graph = editor->GetGraphEditor();

        const AxisEntries steps = EntriesOf(editor->GetStepLabels());
        ASSERT_EQ(steps.texts.size(), size_t(c.count + 1));
        for (int i = 0; i <= c.count; ++i) {
            EXPECT_EQ(steps.texts[i], std::to_string(i + 1));
            // Steps are labelled 1 to count + 1 at positions i / count, so with 8 steps "9" sits
            // at 1.0.
            EXPECT_DOUBLE_EQ(steps.positions[i], double(i) / c.count);
        }
        EXPECT_EQ(graph->GetAxisRendererX(), &editor->GetStepLabels());

        // Which level axis the graph uses depends on whether quantization is on.
        const MAxisRendererList& levels = c.quantization > 1
            ? static_cast<MAxisRendererList&>(editor->GetQuantizationLabels())
            : editor->GetLevelAxis();
        EXPECT_EQ(graph->GetAxisRendererY(), &levels);
        const AxisEntries shown = EntriesOf(levels);
        EXPECT_EQ(shown.texts, c.levels);
        EXPECT_DOUBLE_EQ(shown.positions.back(), 1.0);
        EXPECT_EQ(editor->GetQuantizationLabels().minorLines, c.quantization > 1);
        EXPECT_EQ(editor->GetSteps(), c.quantization);
        EXPECT_EQ(graph->GetRangeMinY(), c.rangeMin);
        EXPECT_EQ(graph->GetRangeMaxY(), 1);
        EXPECT_EQ(*editor->GetBase(), c.base);
        EXPECT_EQ(editor->GetMinimum(), -1);
        EXPECT_EQ(editor->GetMaximum(), 1);
    }
}

TEST_F(StepSequencerEditorTest, DrawnBarsSnapToTheQuantizationLevels)
{
    struct Case {
        int quantization;
        double drawn;
        double expected;
        double tolerance;
    };
    // Quantization 5 has the levels -1, -0.5, 0, 0.5 and 1, and a drawn value goes to the nearest:
    // 0.3 goes to 0.5, 0.2 goes to 0 and -0.8 goes to -1. Quantization 3 has -1, 0 and 1.
    // Quantization 1 keeps the drawn value within 0.02.
    const Case cases[] = {
        {5, 0.3, 0.5, 0}, {5, 0.2, 0, 0},   {5, -0.8, -1, 0},    {5, -0.6, -0.5, 0},    {5, 0.9, 1, 0},
        {3, 0.4, 0, 0},   {3, -0.6, -1, 0}, {1, 0.3, 0.3, 0.02}, {1, -0.7, -0.7, 0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quantization) + " at " + std::to_string(c.drawn));
        generator.GetStepQuantization() = c.quantization;
        auto editor = Open(true);
        DrawBar(*editor, 3, c.drawn);
        EXPECT_NEAR(generator.GetStepItems()[3], c.expected, c.tolerance);
    }
}

TEST_F(StepSequencerEditorTest, RandomValuesTakeOnlyTheQuantizationLevels)
{
    generator.GetStepItemCount() = 32;
    generator.GetStepQuantization() = 3;
    // The base option is not consulted: -1 is drawn with or without it.
    for (bool baseLowest : {false, true}) {
        SCOPED_TRACE(baseLowest ? "base on 0%" : "base at 0");
        generator.GetStepBaseLowest() = baseLowest;
        auto editor = Open(true);
        // Seeding the global generator fixes the random draws, so the set of seen values is
        // repeatable.
        MRandom::GetGlobal().Seed(1234);
        editor->OnRandomValues();
        std::set<float> seen(generator.GetStepItems(), generator.GetStepItems() + 32);
        // Thirty-two draws with three levels give exactly the set {-1, 0, 1}.
        EXPECT_EQ(seen, (std::set<float> {-1.0f, 0.0f, 1.0f}));
    }

    // Off: continuous values in the bipolar range, only within the count.
    count = 6;
    // Index 10 lies beyond the count of 6 and must stay untouched.
    values[10] = 0.125f;
    auto plain = Open(false);
    MRandom::GetGlobal().Seed(99);
    plain->OnRandomValues();
    std::set<float> seen(values, values + 6);
    // More than three distinct values among six shows the values are continuous rather than
    // quantized.
    EXPECT_GT(seen.size(), 3u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_GE(values[i], -1.0f);
        EXPECT_LE(values[i], 1.0f);
    }
    EXPECT_EQ(values[10], 0.125f);
}

TEST_F(StepSequencerEditorTest, RandomShapesNeedAGenerator)
{
    auto plain = Open(false);
    const std::vector<float> before(values, values + 32);
    // Without a generator, random shapes post nothing and change no values.
    EXPECT_EQ(Notifications(*plain, [](MStepSequencerEditor& e) { e.OnRandomShapes(); }), 0u);
    EXPECT_EQ(std::vector<float>(values, values + 32), before);

    generator.GetStepItemCount() = 10;
    generator.GetStepTypes()[12] = 7;
    auto editor = Open(true);
    MRandom::GetGlobal().Seed(5);
    // One notification. Every type within the count falls in [0, TypeCount), more than three
    // distinct types appear, and type 12, beyond the count of 10, keeps 7.
    EXPECT_EQ(Notifications(*editor, [](MStepSequencerEditor& e) { e.OnRandomShapes(); }), 1u);
    std::set<int> types;
    for (int i = 0; i < 10; ++i) {
        EXPECT_GE(generator.GetStepTypes()[i], 0);
        EXPECT_LT(generator.GetStepTypes()[i], MStepSequencerEditor::TypeCount);
        types.insert(generator.GetStepTypes()[i]);
    }
    EXPECT_GT(types.size(), 3u);
    EXPECT_EQ(generator.GetStepTypes()[12], 7);
}

TEST_F(StepSequencerEditorTest, CancelRestoresAllStepsAndTheCount)
{
    for (bool withGenerator : {false, true}) {
        SCOPED_TRACE(withGenerator ? "generator" : "plain");
        float* steps = withGenerator ? generator.GetStepItems() : values;
        int& n = withGenerator ? generator.GetStepItemCount() : count;
        n = 8;
        for (int i = 0; i < 32; ++i)
            steps[i] = float(i) / 64;
        generator.GetStepTypes()[3] = 4;
        generator.GetStepTypes()[20] = 9;
        // The types at 3 and 20 are set before Open, so only they and zeros can come back on
        // cancel.
        auto editor = Open(withGenerator);

        // Edits inside and beyond the count, a new count, new types.
        MRandom::GetGlobal().Seed(3);
        // Edits reach inside the count, beyond it at index 25, and the count itself, which
        // OnStepsChanged raises to 20. The memset then sets all 32 one-byte types to 1.
        editor->OnRandomValues();
        steps[25] = -0.5f;
        n = 20;
        editor->OnStepsChanged();
        std::memset(generator.GetStepTypes(), 1, 32);
        const MButton* cancel = editor->GetButtonRow().cancel;
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetId().ToUTF8(), "cancelbutton");
        EXPECT_EQ(Notifications(*editor,
                                [](MStepSequencerEditor& e) {
                                    MButton* b = e.GetButtonRow().cancel;
                                    // The cancel is triggered by firing the button's ClickedEvent
                                    // directly.
                                    b->ClickedEvent.Fire(MOnClickParams(b, 0, 0));
                                }),
                  1u);
        // Cancel restores the count of 8 and all 32 values, including index 25 beyond the count.
        EXPECT_EQ(n, 8);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(steps[i], float(i) / 64) << i;
        // The types are the generator's: restored only when the window has one.
        EXPECT_EQ(generator.GetStepTypes()[3], withGenerator ? 4 : 1);
        EXPECT_EQ(generator.GetStepTypes()[20], withGenerator ? 9 : 1);
        EXPECT_EQ(generator.GetStepTypes()[0], withGenerator ? 0 : 1);
        // Clearing the types makes the generator iteration expect 0 at index 0 again after the
        // plain iteration left them at 1.
        std::memset(generator.GetStepTypes(), 0, 32);
    }
}

TEST_F(StepSequencerEditorTest, WithoutAGeneratorOnlyTheCountAndTheBarsRemain)
{
    for (bool withGenerator : {false, true}) {
        SCOPED_TRACE(withGenerator ? "generator" : "plain");
        auto editor = Open(withGenerator);
        // The type buttons run from Type0 to Type36, and none of them, the quantization control or
        // the random buttons exist without a generator.
        for (const char* id : {"Types", "Type0", "Type36", "Quantization", "RandomValues", "RandomShapes"})
            EXPECT_EQ(FindStepControl(editor.get(), id) != nullptr, withGenerator) << id;
        EXPECT_EQ(FindStepControl(editor.get(), "Type37"), nullptr);
        for (const char* id : {"graph", "Count", "okbutton", "cancelbutton"})
            EXPECT_NE(FindStepControl(editor.get(), id), nullptr) << id;
        // The base toggle is a caption button only with a generator; the presets button is always
        // present.
        EXPECT_EQ(HasCaptionButton(editor.get(), "StepBaseLowest"), withGenerator);
        EXPECT_TRUE(HasCaptionButton(editor.get(), "PresetsButton"));
        EXPECT_EQ(editor->GetPresetManager().GetId().ToUTF8(), "MStepSequence");
        for (int t = 0; t < MStepSequencerEditor::TypeCount; ++t) {
            MBitmap* icon = editor->GetTypeIcon(t);
            // Each type has a 32 x 32 icon only with a generator.
            ASSERT_EQ(icon != nullptr, withGenerator);
            if (icon) {
                EXPECT_EQ(icon->GetSize(), MPoint(32, 32));
            }
        }

        // The bars, or the curve over one point per plot column.
        const MBitmap painted = PaintGraph(*editor);
        const MRect plot = editor->GetGraphEditor()->GetPlotArea();
        // One curve point per plot column only with a generator.
        EXPECT_EQ(editor->GetCurvePoints().GetCount(), withGenerator ? plot.GetWidth() : 0);
        // Bar 0 holds 0.75 from base 0: the column at its middle is painted above the middle row.
        MBarGraphGeometry g;
        ASSERT_TRUE(g.Compute(editor->GetGraphEditor(), 8, -1, 1));
        const int32_t middle = (g.BarLeft(0) + g.BarRight(0)) / 2;
        EXPECT_NE(painted.GetPixel(middle, g.ValueToY(0.5)), MColor(255, 255, 255, 255));
    }
}

TEST_F(StepSequencerEditorTest, TypePicturesShowTheStepShapesFilledFromTheBottom)
{
    auto editor = Open(true);
    for (int t = 0; t < MStepSequencerEditor::TypeCount; ++t) {
        SCOPED_TRACE("type " + std::to_string(t));
        const MBitmap& icon = *editor->GetTypeIcon(t);
        const float* shape = MSignalShapes::Get().Step[t];
        // Samples every 32nd shape entry, clamped to columns 0 to 31. The value 1 maps to row 0
        // and 0 maps to row 31, so a value of 0.5 gives a top of 15.5.
        const auto top = [&](int x) { return 31 - 31 * double(shape[std::clamp(x, 0, 31) * 32]); };
        for (int x = 0; x < 32; ++x) {
            // The column under the shape is filled down to the bottom row ...
            if (shape[x * 32] >= 0) {
                EXPECT_GT(icon.GetPixel(x, 31).a, 0) << x;
            }
            // ... and nothing is drawn well above the outline.
            const double highest = std::min({top(x - 1), top(x), top(x + 1)});
            for (int y = 0; y < highest - 1.5; ++y)
                EXPECT_EQ(icon.GetPixel(x, y).a, 0) << x << "," << y;
        }
    }
}

TEST_F(StepSequencerEditorTest, ChosenTypeIsStampedOnDrawnBars)
{
    auto editor = Open(true);
    // No type chosen: values only.
    generator.GetStepTypes()[1] = 6;
    DrawBar(*editor, 1, 0.5);
    EXPECT_NEAR(generator.GetStepItems()[1], 0.5, 0.02);
    EXPECT_EQ(generator.GetStepTypes()[1], 6);

    auto* type5 = static_cast<MButton*>(FindStepControl(editor.get(), "Type5"));
    ASSERT_NE(type5, nullptr);
    // -1 means no type is chosen.
    EXPECT_EQ(editor->paintType, -1);
    Click(type5);
    Deliver();
    EXPECT_EQ(editor->paintType, 5);
    // A second click keeps the choice.
    Click(type5);
    Deliver();
    EXPECT_EQ(editor->paintType, 5);
    EXPECT_TRUE(type5->IsSwitched());

    DrawBar(*editor, 2, -0.5);
    DrawBar(*editor, 4, 0.25);
    EXPECT_NEAR(generator.GetStepItems()[2], -0.5, 0.02);
    EXPECT_NEAR(generator.GetStepItems()[4], 0.25, 0.02);
    EXPECT_EQ(generator.GetStepTypes()[2], 5);
    EXPECT_EQ(generator.GetStepTypes()[4], 5);
    // Bar 3 was not drawn, so its type stays 0.
    EXPECT_EQ(generator.GetStepTypes()[3], 0);
}

TEST_F(StepSequencerEditorTest, StoredPresetsAsAnotherXmlReaderSeesThem)
{
    struct Case {
        const char* name;
        bool generator;
        int quantization;
        const char* expected; // Count, Quantization, items, Types names
    };
    // Each expected line gives the Count, the Quantization (None when it is absent, as with
    // quantization 1), the number of Item attributes and the sorted Types names. All 32 items are
    // stored whatever the count, while only the types set within the count appear.
    const Case cases[] = {
        {"plain", false, 1, "6 None 32 []"},
        {"generator", true, 1, "6 None 32 ['Types1', 'Types4']"},
        {"generator, quantization 4", true, 4, "6 4 32 ['Types1', 'Types4']"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        count = 6;
        generator.GetStepItemCount() = 6;
        generator.GetStepQuantization() = c.quantization;
        generator.GetStepTypes()[1] = 3;
        generator.GetStepTypes()[4] = 36;
        generator.GetStepTypes()[7] = 2; // beyond the count: not stored
        auto editor = Open(c.generator);
        MXMLItem preset(MString("preset"));
        ASSERT_TRUE(editor->StorePreset(&preset, 0, nullptr, true));
        // Python's ElementTree parses the canonical form of the stored item. The assert requires
        // the item names to be exactly Item0 to Item31 in either order.
        const auto seen = test::RunPython("import sys, xml.etree.ElementTree as ET\n"
                                          "e = ET.fromstring(sys.stdin.buffer.read())\n"
                                          "items = [k for k in e.attrib if k.startswith('Item')]\n"
                                          "assert items == ['Item%d' % i for i in range(32)] or "
                                          "sorted(items) == sorted('Item%d' % i for i in range(32))\n"
                                          "print(e.get('Count'), e.get('Quantization'), len(items),"
                                          " sorted(k for k in e.attrib if k.startswith('Types')))\n",
                                          test::Canonical(preset));
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(*seen, std::string(c.expected) + "\n");
        EXPECT_EQ(preset.GetAttribute(MString("Item1"), MString()).ToUTF8(), "-0.25");
    }

    // A cancelled name dialog stores nothing.
    auto editor = Open(false);
    // A text prompt that always returns false stands in for the name dialog. The hook is cleared
    // at the end so later tests get the normal prompt.
    MSetAskForTextAndInformation([](const MContent&, MString&, MControl*, const MCharFilter::Interface&,
                                    const MString&, MString&) { return false; });
    MXMLItem preset(MString("preset"));
    EXPECT_FALSE(editor->StorePreset(&preset, 3, editor.get(), false));
    EXPECT_FALSE(preset.HasAttribute(MString("Count")));
    MSetAskForTextAndInformation(nullptr);
}

TEST_F(StepSequencerEditorTest, LoadedPresetsAreBoundedAndNotify)
{
    generator.GetStepQuantization() = 7;
    generator.GetStepTypes()[2] = 9;
    auto editor = Open(true);
    MXMLItem preset;
    // Values come from attributes or from child elements with a value attribute. Count 99 becomes
    // 32 and type 80 becomes 36. The absent Item2 and Types2 become 0, and the absent quantization
    // becomes 1 in place of 7.
    test::ParseXml(preset,
                   "<preset Count=\"99\" Item0=\"0.5\" Types0=\"80\" Types1=\"12\">"
                   "<Item1 value=\"-0.75\"/><Types3 value=\"4\"/></preset>");
    EventLog log;
    editor->NotifyEvents[MControl::NotifyChange].AddHandler(&log, &EventLog::On);
    EXPECT_TRUE(editor->LoadPreset(&preset, 0));
    Deliver();
    EXPECT_EQ(log.senders.size(), 1u);
    EXPECT_EQ(generator.GetStepItemCount(), 32);
    EXPECT_EQ(generator.GetStepQuantization(), 1);
    EXPECT_EQ(generator.GetStepItems()[0], 0.5f);
    EXPECT_EQ(generator.GetStepItems()[1], -0.75f);
    EXPECT_EQ(generator.GetStepItems()[2], 0.0f);
    const int types[] = {36, 12, 0, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(generator.GetStepTypes()[i], types[i]) << i;
    // 32 steps give 33 step labels.
    EXPECT_EQ(EntriesOf(editor->GetStepLabels()).texts.size(), 33u);

    // A count below the range, a quantization above it; a missing count keeps the count.
    MXMLItem bounds;
    // Count -4 becomes 2 and quantization 1000 becomes 100, giving 100 level labels.
    test::ParseXml(bounds, "<preset Count=\"-4\" Quantization=\"1000\"/>");
    editor->LoadPreset(&bounds, 0);
    EXPECT_EQ(generator.GetStepItemCount(), 2);
    EXPECT_EQ(generator.GetStepQuantization(), 100);
    EXPECT_EQ(EntriesOf(editor->GetQuantizationLabels()).texts.size(), 100u);
    MXMLItem quantized;
    test::ParseXml(quantized, "<preset Quantization=\"3\"/>");
    // A preset without a count leaves the count at 2 but still sets the quantization.
    editor->LoadPreset(&quantized, 0);
    EXPECT_EQ(generator.GetStepItemCount(), 2);
    EXPECT_EQ(editor->GetSteps(), 3);
}

TEST_F(StepSequencerEditorTest, CurveColumnsAreTheMaximaOfTheRenderedSteps)
{
    generator.GetStepItemCount() = 8;
    for (int i = 0; i < 8; ++i)
        generator.GetStepItems()[i] = i % 2 ? -0.5f : 0.875f;
    // The types are one byte each, so memcpy copies 8 bytes.
    const int8_t types[8] = {0, 3, 7, 0, 12, 20, 36, 1};
    std::memcpy(generator.GetStepTypes(), types, 8);
    for (bool baseLowest : {false, true}) {
        SCOPED_TRACE(baseLowest ? "base on 0%" : "base at 0");
        generator.GetStepBaseLowest() = baseLowest;
        auto editor = Open(true);
        PaintGraph(*editor);
        MGraphEditor* graph = editor->GetGraphEditor();
        const MRect plot = graph->GetPlotArea();

        std::vector<float> table(MSignalGenerator::PeriodLength);
        // The reference is the generator's own rendered period at 1.0, so only the editor's
        // reduction to columns is under test.
        generator.RenderSteps(table.data(), 1.0);
        std::string input(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(float));
        // Column k covers table index idx[k] = k * len / width, rounded down. Column 0 takes t[0],
        // and each later column takes the maximum of the samples after the previous column's index
        // up to its own, clipped to [-1, 1].
        const auto maxima
            = test::RunPython("import sys, numpy as np\n"
                              "width = "
                                  + std::to_string(plot.GetWidth())
                                  + "\n"
                                    "t = np.frombuffer(sys.stdin.buffer.read(), dtype=np.float32)\n"
                                    "idx = (np.arange(width) * len(t)) // width\n"
                                    "out = [t[idx[0]]]\n"
                                    "for k in range(1, width):\n"
                                    "    part = t[idx[k - 1] + 1: idx[k] + 1]\n"
                                    "    out.append(part.max() if len(part) else 0.0)\n"
                                    "print(' '.join(repr(float(np.clip(v, -1, 1))) for v in out))\n",
                              input);
        ASSERT_TRUE(maxima.has_value());
        std::istringstream numbers(*maxima);
        const MList<MPointDouble>& points = editor->GetCurvePoints();
        ASSERT_EQ(points.GetCount(), plot.GetWidth());
        int32_t misses = 0;
        for (int32_t k = 0; k < plot.GetWidth(); ++k) {
            double v = 0;
            numbers >> v;
            // A value v maps to the fraction (v + 1) / 2 of the height, so -1 is the bottom and 1
            // the top.
            const double row = graph->FractionToPixelY((v + 1) * 0.5);
            EXPECT_EQ(points.GetItem(k).x, plot.x1 + k);
            // Points are counted as misses when they lie more than one pixel from the reference
            // row, and no miss is allowed.
            misses += std::fabs(points.GetItem(k).y - row) > 1.0;
        }
        EXPECT_EQ(misses, 0);
    }
}

TEST_F(StepSequencerEditorTest, EditorModesBuildTheirCountControl)
{
    struct Case {
        int32_t mode;
        int32_t userMode;
        const char* kind;
    };
    // Modes 0, 1 and 2 choose the tracker, the knob and the button whatever the user switch is.
    // Mode -1 follows the switch: 1 gives the knob and 0 the tracker.
    const Case cases[]
        = {{0, 2, "tracker"}, {1, 2, "knob"}, {2, 0, "button"}, {-1, 1, "knob"}, {-1, 0, "tracker"}};
    for (const Case& c : cases) {
        for (bool withGenerator : {false, true}) {
            SCOPED_TRACE(std::to_string(c.mode) + (withGenerator ? " generator" : " plain"));
            // The global editor-mode switch is read when the editor is built, so it is set before
            // Open.
            MGetWindowsSwitches().editorMode = c.userMode;
            auto editor = Open(withGenerator, c.mode);
            MControl* control = editor->GetCountControl();
            ASSERT_NE(control, nullptr);
            const std::string kind = dynamic_cast<MKnob*>(control) ? "knob"
                : dynamic_cast<MTracker*>(control)                 ? "tracker"
                : dynamic_cast<MValueButton*>(control)             ? "button"
                                                                   : "other";
            EXPECT_EQ(kind, c.kind);
            EXPECT_EQ(control->GetId().ToUTF8(), "Count");
            auto* grid = dynamic_cast<MLayoutGrid*>(control->GetContainingLayout());
            ASSERT_NE(grid, nullptr);
            // The count control's grid has 4 columns with a generator and 2 without, and only the
            // generator editor has a quantization control.
            EXPECT_EQ(grid->GetColumns(), withGenerator ? 4 : 2);
            EXPECT_EQ(editor->GetQuantizationControl() != nullptr, withGenerator);
        }
    }
}

TEST_F(StepSequencerEditorTest, NotificationsFollowEveryChangeButTheQuantization)
{
    auto editor = Open(true);
    struct Case {
        const char* name;
        void (*action)(MStepSequencerEditor&);
        size_t expected;
    };
    // Every action notifies once except a quantization change. An empty preset still notifies.
    const Case cases[] = {
        {"steps changed", [](MStepSequencerEditor& e) { e.OnStepsChanged(); }, 1},
        {"quantization changed", [](MStepSequencerEditor& e) { e.OnQuantizationChanged(); }, 0},
        {"random values", [](MStepSequencerEditor& e) { e.OnRandomValues(); }, 1},
        {"random shapes", [](MStepSequencerEditor& e) { e.OnRandomShapes(); }, 1},
        {"cancel", [](MStepSequencerEditor& e) { e.OnCancel(); }, 1},
        {"preset",
         [](MStepSequencerEditor& e) {
             MXMLItem preset(MString("preset"));
             e.LoadPreset(&preset, 0);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Notifications(*editor, c.action), c.expected);
    }

    // Every drawn bar, and the count control's and base button's changes.
    EventLog log;
    editor->NotifyEvents[MControl::NotifyChange].AddHandler(&log, &EventLog::On);
    DrawBar(*editor, 0, 0.5);
    DrawBar(*editor, 5, -0.5);
    // Each drawn bar notifies once.
    EXPECT_EQ(log.senders.size(), 2u);
    editor->GetCountControl()->PostChange();
    Deliver();
    EXPECT_EQ(log.senders.size(), 3u);
    for (MCaptionButton* button : editor->GetOwnCaptionButtons())
        if (button->GetName() == MString("StepBaseLowest")) {
            button->SetSwitched(!button->GetSwitched());
            // Toggling the base button and firing its click notifies once more.
            button->ClickEvent.Fire(
                MOnItemParams<MCaptionButton*>(static_cast<MControl*>(editor.get()), button));
        }
    Deliver();
    EXPECT_EQ(log.senders.size(), 4u);
}

} // namespace
