// The advanced settings window of the signal generator on the headless window
// layer in the built-in style: its panels follow the generator, every control
// edits its field and tells the window's events, the custom sample loads from
// an audio file (file dialog and error box answered by script), and presets
// are the generator's "Operations" exchange.
#include "audio/editors/MSignalGeneratorEditorAdvanced.h"

#include "audio/editors/MEnvelopeEditor.h"
#include "audio/editors/MSignalGeneratorEditor.h"
#include "audio/files/MAudioFileReaders.h"
#include "audio/files/MSampleBuffer.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "controls/dialogs/MFileDialog.h"
#include "controls/files/MFileSelector.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/WindowSystem.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "tests/controls/files/ScriptedFileDialogs.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/control/MControlContent.h"
#include "ui/control/MControlValue.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/value/MValue.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Advanced = MSignalGeneratorEditorAdvanced;
constexpr int N = MSignalGenerator::PeriodLength;

// Depth-first, pre-order search by id: the control itself is checked before its children, and the
// first match wins. It returns nullptr when nothing matches, so callers that dereference the
// result straight away (DepthEnabled, the layout lookups) rely on the name existing.
MControl* FindNamed(MControl* control, const std::string& name)
{
    if (control->GetId().ToUTF8() == name)
        return control;
    for (MControl* child : control->GetChildren())
        if (MControl* found = FindNamed(child, name))
            return found;
    return nullptr;
}

// Looks only at the control's own caption buttons, not at those of its children, and returns
// nullptr when none matches; LoadUsable dereferences the result without a check.
MCaptionButton* CaptionButtonNamed(MControl* control, const char* name)
{
    for (MCaptionButton* button : control->GetOwnCaptionButtons())
        if (button->GetName().ToUTF8() == name)
            return button;
    return nullptr;
}

// Counts the firings of an event and keeps their senders.
struct Senders : MEventTarget {
    // Each firing appends its sender, so the vector's size counts the firings and its contents, in
    // firing order, show which object sent each one.
    void On(MOnNotifyParams* params) { senders.push_back(params->sender); }
    std::vector<MObject*> senders;
};

// What xml.etree reads from a stored preset: the attributes of each element by its path.
std::map<std::string, std::string> ReadBack(MXMLItem& preset)
{
    // The whole preset is written to memory as UTF-8 text so that it can be handed to the oracle
    // script as a single argument.
    MMemoryStream stream;
    preset.SaveToStream(stream, true, "utf-8");
    const std::string document(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    // The script answers with one line per element: the element's path, a space, then its
    // attributes, e.g. "preset/CustomSample Depth=0.375".
    std::istringstream text(test::RunPythonScript("audio/generator/generator_xml_oracle.py", {document}));
    std::map<std::string, std::string> attributes;
    for (std::string line; std::getline(text, line);) {
        // The line is split at its first space, so the attribute text may hold further spaces. A
        // path that appears twice keeps only its last line.
        const size_t space = line.find(' ');
        attributes[line.substr(0, space)] = line.substr(space + 1);
    }
    return attributes;
}

// Each test gets a fresh scene, dialog script and generator. The user's editorMode is set to 2 on
// entry and on exit, so tests that change it do not leak their setting into later tests.
class AdvancedWindowTest : public testing::Test {
protected:
    AdvancedWindowTest() { MGetWindowsSwitches().editorMode = 2; }
    ~AdvancedWindowTest() override { MGetWindowsSwitches().editorMode = 2; }

    // Builds the window over the given generator with no owner and with state auto-saving off. The
    // handlers are attached only after the first pump, so the counts start from the shown window.
    std::unique_ptr<Advanced> Open(MSignalGenerator& g, int32_t mode)
    {
        auto window = std::make_unique<Advanced>(&g, nullptr, mode);
        window->SetAutoSaveState(false);
        window->Show();
        scene.Pump();
        window->NotifyEvents[MControl::NotifyChange].AddHandler(&notifies, &Senders::On);
        window->HarmonicsEvent.AddHandler(&harmonics, &Senders::On);
        return window;
    }
    // Notifications are queued; running the global event processor is what delivers them to the
    // Senders, so every count is checked only after this call.
    void Deliver() { MEventProcessor::GetGlobal()->ProcessEvents(); }

    // The next file dialog picks the file of the folder; a null name cancels it.
    void AnswerFile(const char* name)
    {
        // The handler is given the modal window that opens. A window that is not a file dialog, or
        // a null name, is closed with Cancel. The name is captured as a raw pointer, which holds
        // because every caller passes a literal or nullptr.
        dialogs.other = [this, name](MControl* window) {
            auto* dialog = dynamic_cast<MFileDialog*>(window);
            if (!dialog || !name) {
                window->EndModal(int32_t(MModalValue::Cancel));
                return;
            }
            // Records the dialog's id, caption and first filter caption, joined by single spaces,
            // for the check in the first test.
            seenDialog = dialog->GetId().ToUTF8() + " " + dialog->GetCaption().ToUTF8() + " "
                + dialog->GetFilterCaption(0).ToUTF8();
            // Points the selector at the fixture folder and clears the path, then selects the file
            // and confirms as the user would.
            dialog->GetFileSelector()->SetRootPath(MString::FromUTF8(Folder().string()));
            dialog->SetPath(MString(), false);
            dialog->GetFileSelector()->SelectFileName(MString(name));
            dialog->OnOk();
            // Wakes the loop, which ended or waits for the next turn.
            platform::window::PostMessage(nullptr, platform::window::WM_NULL, 0, 0);
        };
    }
    // The fixture WAV files of the audio readers' suite and a text file named
    // "x.wav", written once: the file dialog remembers the folder from run to run.
    static void SetUpTestSuite()
    {
        // Runs once for the whole suite. The fixture script writes the WAV files and their
        // ".expected" raw float data into this folder, and the test-load reads
        // odd_list.wav.expected back from it.
        Folder() = std::filesystem::path(std::getenv("TARNWICK_SYSTEM_ROOT")) / "advanced-fixtures";
        std::filesystem::create_directories(Folder());
        test::RunPythonScript("audio/files/write_audio_fixtures.py", {Folder().string()});
        // Text that no audio reader accepts, under an audio extension, so a load fails inside the
        // reader rather than in the dialog's filter.
        std::ofstream(Folder() / "x.wav") << "this is not audio\n";
    }
    // A function-local static lets the static suite setup and the instance helpers share one path
    // without a separate definition.
    static std::filesystem::path& Folder()
    {
        static std::filesystem::path folder;
        return folder;
    }

    // Checks enablement along the whole parent chain, so a disabled custom sample panel also
    // counts as disabling Depth inside it.
    static bool DepthEnabled(Advanced& window) { return FindNamed(&window, "Depth")->IsEnabledInChain(); }
    // The caption button's control may be null, and then the button does not count as usable. The
    // caption button itself must exist.
    static bool LoadUsable(Advanced& window)
    {
        MControl* button = CaptionButtonNamed(window.GetCustomSamplePanel(), "Load")->GetButtonControl();
        return button && button->IsVisible() && button->IsEnabledInChain();
    }

    // The headless scene is pumped after each show or layout change so that sizes and the layout
    // are up to date before they are read.
    test::BuiltInStyleScene scene;
    test::ScriptedFileDialogs dialogs;
    std::string seenDialog;
    MSignalGenerator generator;
    Senders notifies, harmonics;
};

TEST_F(AdvancedWindowTest, CustomSamplePanelIsEnabledByALoadedSampleScaledToPeakOne)
{
    // Mode 0 is the slider layout. A fresh generator has no custom sample, so the panel starts
    // disabled.
    auto window = Open(generator, 0);
    ASSERT_FALSE(generator.GetHasCustomSample());
    EXPECT_FALSE(DepthEnabled(*window)) << "no custom sample: Depth disabled";
    EXPECT_TRUE(LoadUsable(*window)) << "the Load caption button stays usable";
    EXPECT_EQ(window->GetCustomSamplePanel()->GetCaption().ToUTF8(), "Custom sample");

    // Snapshot of one period of output, compared later to prove the loaded sample changes the
    // waveform.
    const std::vector<float> before(generator.GetOutput(), generator.GetOutput() + N);
    AnswerFile("odd_list.wav"); // 100 stereo frames
    // Clicking the caption button opens the file dialog, which the script answers with the
    // odd_list fixture.
    window->FireCaptionButtonClick(CaptionButtonNamed(window->GetCustomSamplePanel(), "Load"));
    EXPECT_EQ(seenDialog, "File_AudioFileAnalysis Load custom sample Audio files (flac;mp3;wav)");
    // gtest streams the message only when the check fails, and then the log is not empty, so
    // front() is always valid there.
    EXPECT_TRUE(dialogs.log.empty()) << dialogs.log.front();
    ASSERT_TRUE(generator.GetHasCustomSample());
    EXPECT_TRUE(DepthEnabled(*window));
    EXPECT_TRUE(LoadUsable(*window));

    // The first channel, 100 frames spread over the period, scaled to peak 1.
    std::ifstream expected(Folder() / "odd_list.wav.expected", std::ios::binary);
    // The first 100 floats of the expected file are channel 0 of the fixture, used as the
    // reference for every output sample.
    std::vector<float> channel(100);
    expected.read(reinterpret_cast<char*>(channel.data()), 100 * sizeof(float));
    ASSERT_TRUE(expected);
    float peak = 0;
    for (float s : channel)
        peak = std::max(peak, std::fabs(s));
    const float* sample = generator.GetCustomSample();
    float loadedPeak = 0;
    // Output sample i takes frame i*100/N, rounded down, computed in 64 bits so the product cannot
    // overflow. For example, i = N/2 takes frame 50, and i = N-1 stays below frame 100 because
    // (N-1)*100 < N*100.
    for (int i = 0; i < N; ++i) {
        loadedPeak = std::max(loadedPeak, std::fabs(sample[i]));
        ASSERT_NEAR(sample[i], channel[size_t(int64_t(i) * 100 / N)] / peak, 1e-6) << "sample " << i;
    }
    // Scaling by the channel's largest magnitude leaves the loaded sample with a peak of exactly
    // 1.
    EXPECT_FLOAT_EQ(loadedPeak, 1.0f);

    // Depth is 0 until set, as the failed-load test shows, so the sample affects the output only
    // after depth is raised and the generator regenerated.
    generator.GetCustomSampleDepth() = 1;
    generator.Regenerate();
    EXPECT_FALSE(std::equal(before.begin(), before.end(), generator.GetOutput())) << "the sample is mixed in";
    Deliver();
    // The depth here is written straight into the field, not through a control, so the load is the
    // only change the window reports.
    EXPECT_EQ(notifies.senders.size(), 1u) << "one notification for the load";
}

TEST_F(AdvancedWindowTest, FailedOrCancelledLoadChangesNothing)
{
    // The reader's own message is the one shown.
    std::string message;
    // The expected error text is taken from the reader itself, so the check holds whatever wording
    // the reader uses. The error box logs it after an "Error: " prefix.
    try {
        MSampleBuffer buffer;
        MLoadAudioFile(buffer, MString::FromUTF8((Folder() / "x.wav").string()));
    } catch (const MException& e) {
        message = e.GetMessage().ToUTF8();
    }
    ASSERT_FALSE(message.empty());

    struct Case {
        const char* name;
        const char* file; // null: the dialog is cancelled
        bool hadSample;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"text file named x.wav", "x.wav", false, {"Error: " + message}},
        {"text file over a loaded sample", "x.wav", true, {"Error: " + message}},
        {"cancelled", nullptr, false, {}},
        {"cancelled over a loaded sample", nullptr, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSignalGenerator g;
        // A four-value ramp (0, 0.25, 0.5, 0.75) at depth 0.5 stands in for an existing sample
        // that a failed or cancelled load must keep untouched.
        if (c.hadSample) {
            MSampleBuffer ramp;
            ramp.SetSize(1, 4);
            for (int i = 0; i < 4; ++i)
                ramp.GetChannel(0)[i] = float(i) * 0.25f;
            g.SetCustomSample(ramp);
            g.GetCustomSampleDepth() = 0.5;
            g.Regenerate();
        }
        auto window = Open(g, 2);
        const std::vector<float> sample(g.GetCustomSample(), g.GetCustomSample() + N);
        const std::vector<float> output(g.GetOutput(), g.GetOutput() + N);
        // The panel's children are enabled exactly when the generator has a custom sample; that
        // state must survive the failed attempt.
        const bool panelEnabled = window->GetCustomSamplePanel()->GetFlag(MControl::FlagChildrenEnabled);
        EXPECT_EQ(panelEnabled, c.hadSample);
        dialogs.log.clear();
        notifies.senders.clear();
        AnswerFile(c.file);
        // Calls the load handler directly rather than through the caption button; the path through
        // the dialog is the same.
        window->OnLoadCustomSample();
        Deliver();
        EXPECT_EQ(dialogs.log, c.log);
        EXPECT_EQ(g.GetHasCustomSample(), c.hadSample);
        EXPECT_EQ(g.GetCustomSampleDepth(), c.hadSample ? 0.5 : 0.0);
        // Sample and output are compared element by element with no tolerance: a failed or
        // cancelled load must leave both untouched.
        EXPECT_TRUE(std::equal(sample.begin(), sample.end(), g.GetCustomSample()));
        EXPECT_TRUE(std::equal(output.begin(), output.end(), g.GetOutput()));
        EXPECT_EQ(window->GetCustomSamplePanel()->GetFlag(MControl::FlagChildrenEnabled), panelEnabled);
        EXPECT_TRUE(notifies.senders.empty());
    }
}

TEST_F(AdvancedWindowTest, TransformationsPanelOpensCollapsedWhenBothTransformationsAreOff)
{
    struct Case {
        bool transform, amplitude, collapsed;
    };
    // Only the row with both transformations off opens collapsed; either enable alone opens the
    // panel.
    const Case cases[]
        = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.transform << c.amplitude);
        MSignalGenerator g;
        g.GetOperations().TransformEnable = c.transform;
        g.GetOperations().AmplitudeTransformEnable = c.amplitude;
        auto window = Open(g, 0);
        auto* panel = FindNamed(window.get(), "Transformations");
        ASSERT_NE(panel, nullptr);
        // The Transformations panel is the window's client control, and the window keeps an exact
        // minimal height so that it can follow the collapse.
        EXPECT_EQ(window->GetClientControl(), panel);
        EXPECT_TRUE(panel->CanCollapse());
        EXPECT_EQ(panel->IsCollapsed(), c.collapsed);
        EXPECT_TRUE(window->GetFlag(MControl::FlagExactMinimalHeight));
        // Each editor's content follows its enable.
        EXPECT_EQ(window->GetTransformEditor()->GetFlag(MControl::FlagChildrenEnabled), c.transform);
        EXPECT_EQ(window->GetAmplitudeTransformEditor()->GetFlag(MControl::FlagChildrenEnabled), c.amplitude);
    }
}

TEST_F(AdvancedWindowTest, WindowHeightFollowsTheCollapsedPanel)
{
    auto window = Open(generator, 0);
    MControl* panel = FindNamed(window.get(), "Transformations");
    // The default generator has both transformations off, so the panel starts collapsed.
    ASSERT_TRUE(panel->IsCollapsed());
    const int32_t collapsed = window->GetHeight();
    panel->ToggleCollapsed();
    // Each toggle needs a pump before the window height reflects the new layout.
    scene.Pump();
    const int32_t open = window->GetHeight();
    EXPECT_GT(open, collapsed + 100) << "the envelope editors need room";
    panel->ToggleCollapsed();
    scene.Pump();
    EXPECT_EQ(window->GetHeight(), collapsed) << "the window shrinks back to its content";
}

// Every value control over its field: set through its value, the field
// changes and the window tells once (the harmonics event too for harmonics).
TEST_F(AdvancedWindowTest, EveryControlEditsItsFieldAndTellsTheWindow)
{
    MSignalGenerator::MOperations& op = generator.GetOperations();
    struct Case {
        std::string name;
        double* field;
        double min, max;
        int64_t tag; // -1: not a harmonic control
    };
    // Each case holds the field's range. The control's normalized position maps linearly onto it,
    // so position 0.75 gives min + 0.75*(max-min), e.g. 0.5 for Phase (-1 to 1) and 0.75 for
    // Depth.
    std::vector<Case> cases = {
        {"Depth", &generator.GetCustomSampleDepth(), 0, 1, -1},
        {"Phase", &op.Phase, -1, 1, -1},
        {"Skew", &op.Skew, -1, 1, -1},
        {"FullSkew", &op.FullSkew, -1, 1, -1},
        {"Halve", &op.Halve, -1, 1, -1},
    };
    // Harmonics are named from 2: index i becomes control "i+2" with tag 2i, and its phase
    // "i+2phase" with tag 2i+1. For example, i = 3 gives "5" with tag 6 and "5phase" with tag 7.
    for (int i = 0; i < MSignalGenerator::AddedHarmonics; ++i) {
        const std::string n = std::to_string(i + 2);
        cases.push_back({n, &op.Harmonic[i], -1, 1, 2 * i});
        cases.push_back({n + "phase", &op.HarmonicPhase[i], 0, 1, 2 * i + 1});
    }
    // All three modes are checked, because the value controls differ in type between modes but
    // must edit the same fields.
    for (int32_t mode : {0, 1, 2}) {
        auto window = Open(generator, mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " " << c.name);
            auto* control = dynamic_cast<MControlValue*>(FindNamed(window.get(), c.name));
            ASSERT_NE(control, nullptr);
            if (c.tag >= 0) {
                ASSERT_TRUE(control->GetSlots().Contains(Advanced::HarmonicTag));
                EXPECT_EQ(int64_t(control->GetSlots().Get(Advanced::HarmonicTag).GetValue()), c.tag);
            }
            notifies.senders.clear();
            harmonics.senders.clear();
            // The second move, back to 0.0, also leaves every field at its minimum for the next
            // mode's window over the same generator.
            control->SetNormalizedPosition(0.75);
            EXPECT_DOUBLE_EQ(*c.field, c.min + 0.75 * (c.max - c.min));
            control->SetNormalizedPosition(0.0);
            EXPECT_DOUBLE_EQ(*c.field, c.min);
            Deliver();
            // Two moves give two notifications, each sent by the control itself, not by the
            // window.
            EXPECT_EQ(notifies.senders, std::vector<MObject*>(2, control));
            EXPECT_EQ(harmonics.senders, std::vector<MObject*>(c.tag >= 0 ? 2 : 0, control));
        }
    }
}

TEST_F(AdvancedWindowTest, EnableButtonsAndEnvelopeEditorsWorkOnTheGenerator)
{
    generator.GetOperations().TransformEnable = true; // the panel open, so the buttons are laid out
    auto window = Open(generator, 0);
    MSignalGenerator::MOperations& op = generator.GetOperations();
    struct Case {
        MEnvelopeEditorControl* editor;
        MEnvelope* envelope;
        bool* enable;
    };
    const Case cases[] = {
        {window->GetTransformEditor(), &op.Transform, &op.TransformEnable},
        {window->GetAmplitudeTransformEditor(), &op.AmplitudeTransform, &op.AmplitudeTransformEnable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor->GetId().ToUTF8());
        // The editor's graph holds a pointer to the generator's own envelope, so edits land in
        // place without a copy.
        EXPECT_EQ(c.editor->GetGraph().GetEnvelope(), c.envelope) << "edited in place";
        EXPECT_FALSE(c.editor->GetGraphEditor()->GetFlag(MControl::FlagDocumented));

        // The "Enable" button, clicked as the caption's button control is.
        MCaptionButton* enable = CaptionButtonNamed(c.editor, "Enable");
        ASSERT_NE(enable, nullptr);
        ASSERT_NE(enable->GetButtonControl(), nullptr);
        const bool was = *c.enable;
        // The switch is toggled to the opposite state and back. The switched state is set first
        // and then the click is fired, and each round must give one notification and matching
        // child enablement.
        for (bool expected : {!was, was}) {
            notifies.senders.clear();
            enable->SetSwitched(expected);
            c.editor->FireCaptionButtonClick(enable);
            Deliver();
            EXPECT_EQ(*c.enable, expected);
            EXPECT_EQ(c.editor->GetFlag(MControl::FlagChildrenEnabled), expected);
            EXPECT_EQ(notifies.senders.size(), 1u);
        }

        // A point drawn in the graph lands in the generator's envelope.
        notifies.senders.clear();
        const int32_t points = c.envelope->GetCount();
        MGraphEditor* graph = c.editor->GetGraphEditor();
        const MRect area = graph->GetClientRect();
        // The point is placed a third of the way across and a fifth of the way down the graph's
        // client area, which is well inside it.
        c.editor->GetGraph().InsertPoint(graph, area.x1 + area.GetWidth() / 3, area.y1 + area.GetHeight() / 5,
                                         0);
        EXPECT_EQ(c.envelope->GetCount(), points + 1);
        Deliver();
        EXPECT_EQ(notifies.senders.size(), 1u);
    }
}

TEST_F(AdvancedWindowTest, EditorModeChoosesTheControlsAndTheShapeGrid)
{
    struct Case {
        int32_t mode;
        int32_t userMode;
        int32_t shapeColumns;
        bool sliders;
    };
    // Mode -1 defers to the user's editorMode (0 behaves like mode 0, 1 like mode 1). Mode 0 gives
    // trackers and 2 shape columns; the other rows give value buttons and 4 columns.
    const Case cases[] = {
        {0, 2, 2, true},  {1, 2, 4, false},  {2, 0, 4, false},
        {-1, 0, 2, true}, {-1, 1, 4, false}, {7, 2, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " user " << c.userMode);
        MGetWindowsSwitches().editorMode = c.userMode;
        auto window = Open(generator, c.mode);
        auto* shape = dynamic_cast<MLayoutGrid*>(FindNamed(window.get(), "Shape")->GetCurrentLayout());
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->GetColumns(), c.shapeColumns);
        for (const char* name : {"Depth", "Phase", "Skew", "FullSkew", "Halve"})
            EXPECT_NE(FindNamed(window.get(), name), nullptr) << name;

        // The harmonics grid has one row per added harmonic: a text label, then the level, then
        // the phase. Row r is named r+2.
        auto* grid = dynamic_cast<MLayoutGrid*>(FindNamed(window.get(), "Harmonics")->GetCurrentLayout());
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->GetColumns(), 3);
        ASSERT_EQ(grid->GetRowCount(), MSignalGenerator::AddedHarmonics);
        for (int32_t row = 0; row < MSignalGenerator::AddedHarmonics; ++row) {
            const std::string n = std::to_string(row + 2);
            MControl* label = grid->GetCell(0, row);
            MControl* level = grid->GetCell(1, row);
            MControl* phase = grid->GetCell(2, row);
            ASSERT_TRUE(label && level && phase);
            EXPECT_EQ(label->GetId().ToUTF8(), n + "Label");
            auto* text = dynamic_cast<MControlContent*>(label);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GetContent().GetText().ToUTF8(), n);
            EXPECT_EQ(level->GetId().ToUTF8(), n);
            EXPECT_EQ(phase->GetId().ToUTF8(), n + "phase");
            for (MControl* value : {level, phase})
                EXPECT_EQ(dynamic_cast<MTracker*>(value) != nullptr, c.sliders);
            for (MControl* value : {level, phase})
                EXPECT_EQ(dynamic_cast<MValueButton*>(value) != nullptr, !c.sliders);
        }
    }
}

TEST_F(AdvancedWindowTest, PresetsStoreAndLoadTheOperations)
{
    MSignalGenerator::MOperations& op = generator.GetOperations();
    // Only these fields are moved from their defaults. Untouched ones such as FullSkew and
    // TransformEnable do not appear in the stored attributes below.
    op.Phase = 0.25;
    op.Skew = -0.5;
    op.Halve = 0.125;
    // Index 3 is stored as Harmonic5 because harmonic names start at 2.
    op.Harmonic[3] = 0.5;
    op.HarmonicPhase[3] = 0.75;
    op.AmplitudeTransformEnable = true;
    op.Transform.GetPoints().DeleteAll();
    // The shape envelope is reduced to its two end points, 0.0 and 0.5, so its point count can be
    // checked after loading.
    op.Transform.InitEnds(0.0, 0.5);
    auto source = Open(generator, 0);

    struct Case {
        const char* name;
        bool withSample;
    };
    // Both cases reuse the same generator and source window. The second case adds a three-value
    // sample at depth 0.375 before storing.
    for (const Case& c : {Case {"without a custom sample", false}, Case {"with a custom sample", true}}) {
        SCOPED_TRACE(c.name);
        if (c.withSample) {
            MSampleBuffer ramp;
            ramp.SetSize(1, 3);
            ramp.GetChannel(0)[0] = -0.5f, ramp.GetChannel(0)[1] = 0.25f, ramp.GetChannel(0)[2] = 0.5f;
            generator.SetCustomSample(ramp);
            generator.GetCustomSampleDepth() = 0.375;
        }
        MXMLItem preset(MString("preset"));
        ASSERT_TRUE(source->StorePreset(&preset, 3, nullptr, true));
        const auto stored = ReadBack(preset);
        ASSERT_TRUE(stored.count("preset/Operations"));
        EXPECT_EQ(stored.at("preset/Operations"),
                  "AmplitudeTransformEnable=1;Halve=0.125;Harmonic5=0.5;"
                  "HarmonicPhase5=0.75;Phase=0.25;Skew=-0.5");
        EXPECT_TRUE(stored.count("preset/Operations/Transform"));
        EXPECT_TRUE(stored.count("preset/Operations/AmplitudeTransform"));
        // The CustomSample element exists only when the generator has a sample, and it carries the
        // depth as an attribute.
        EXPECT_EQ(stored.count("preset/CustomSample"), size_t(c.withSample));
        if (c.withSample) {
            EXPECT_EQ(stored.at("preset/CustomSample"), "Depth=0.375");
        }

        // Loaded into a generator of defaults: the values, the panels, a new waveform, no notification.
        MSignalGenerator loaded;
        auto window = Open(loaded, 0);
        const std::vector<float> before(loaded.GetOutput(), loaded.GetOutput() + N);
        notifies.senders.clear();
        EXPECT_TRUE(window->LoadPreset(&preset, 0));
        Deliver();
        EXPECT_TRUE(notifies.senders.empty()) << "the editor is not told by the window";
        const MSignalGenerator::MOperations& got = loaded.GetOperations();
        EXPECT_EQ(got.Phase, 0.25);
        EXPECT_EQ(got.Skew, -0.5);
        EXPECT_EQ(got.Halve, 0.125);
        EXPECT_EQ(got.Harmonic[3], 0.5);
        EXPECT_EQ(got.HarmonicPhase[3], 0.75);
        EXPECT_TRUE(got.AmplitudeTransformEnable);
        EXPECT_EQ(got.Transform.GetCount(), op.Transform.GetCount());
        EXPECT_EQ(loaded.GetHasCustomSample(), c.withSample);
        EXPECT_EQ(window->GetCustomSamplePanel()->GetFlag(MControl::FlagChildrenEnabled), c.withSample);
        if (c.withSample) {
            EXPECT_TRUE(std::equal(loaded.GetCustomSample(), loaded.GetCustomSample() + N,
                                   generator.GetCustomSample()));
        }
        EXPECT_FALSE(std::equal(before.begin(), before.end(), loaded.GetOutput())) << "regenerated";
        // The source generator is regenerated only now, after its sample was set, so both outputs
        // come from the same settings.
        generator.Regenerate();
        EXPECT_TRUE(std::equal(loaded.GetOutput(), loaded.GetOutput() + N, generator.GetOutput()));
        // The controls show the loaded values once laid out again.
        EXPECT_EQ(static_cast<MControlValue*>(FindNamed(window.get(), "Phase"))->GetValue()->GetPosition(),
                  0.625);
    }
}

TEST_F(AdvancedWindowTest, CancelledPresetNameStoresNothing)
{
    auto window = Open(generator, 0);
    // The name prompt is replaced by one that always answers false, as a cancelled dialog would.
    // It is reset to nullptr afterwards so that later tests get the normal prompt.
    MSetAskForTextAndInformation([](const MContent&, MString&, MControl*, const MCharFilter::Interface&,
                                    const MString&, MString&) { return false; });
    MXMLItem preset(MString("preset"));
    // Asked to prompt for a name, StorePreset reports false and writes neither the Operations
    // element nor any attribute.
    EXPECT_FALSE(window->StorePreset(&preset, 0, window.get(), false));
    MSetAskForTextAndInformation(nullptr);
    EXPECT_EQ(preset.FindSubItem(MString("Operations")), nullptr);
    EXPECT_EQ(preset.GetAttributeCount(), 0);
}

// A preset whose custom sample cannot be read takes nothing over.
TEST_F(AdvancedWindowTest, BrokenPresetLeavesTheGeneratorAsItWas)
{
    generator.GetOperations().Phase = 0.5;
    auto window = Open(generator, 0);
    MXMLItem preset(MString("preset"));
    ASSERT_TRUE(window->StorePreset(&preset, 0, nullptr, true));
    // The stored preset is altered to a different phase and given custom sample text that cannot
    // be read as a sample, so LoadPreset throws.
    preset.FindSubItem(MString("Operations"))->SetAttribute(MString("Phase"), 0.25);
    preset.GetOrAddSubItem(MString("CustomSample"))->SetText(MString("0102"));
    const std::vector<float> output(generator.GetOutput(), generator.GetOutput() + N);
    EXPECT_THROW(window->LoadPreset(&preset, 0), MException);
    // The phase is still 0.5, not the preset's 0.25, so nothing from the preset is applied before
    // the sample fails.
    EXPECT_EQ(generator.GetOperations().Phase, 0.5);
    EXPECT_FALSE(generator.GetHasCustomSample());
    EXPECT_EQ(generator.GetCustomSampleDepth(), 0.0);
    EXPECT_TRUE(std::equal(output.begin(), output.end(), generator.GetOutput()));
}

TEST_F(AdvancedWindowTest, WindowIsBuiltAsNamed)
{
    auto window = Open(generator, 0);
    EXPECT_EQ(window->GetId().ToUTF8(), "SignalGenerator_AdvancedSettings");
    EXPECT_EQ(window->GetCaption().ToUTF8(), "Advanced settings");
    EXPECT_EQ(window->GetOwnerWindow(), nullptr);
    EXPECT_GE(window->GetMinClientSize().x, 300);
    EXPECT_FALSE(window->GetFlag(MControl::FlagSaveSubControlState));
    // There is an OK button but no Cancel, and the preset manager's id differs from the window's
    // own id.
    ASSERT_NE(window->GetButtonRow().ok, nullptr);
    EXPECT_EQ(window->GetButtonRow().ok->GetId().ToUTF8(), "okbutton");
    EXPECT_EQ(window->GetButtonRow().cancel, nullptr) << "every change is applied at once";
    EXPECT_EQ(window->GetPresetManager().GetId().ToUTF8(), "MSignalGenerator_AdvancedSettings");
    for (const char* name : {"Random", "PresetsButton", "Copy", "Paste"})
        EXPECT_NE(CaptionButtonNamed(window.get(), name), nullptr) << name;
    struct Panel {
        const char* name;
        const char* caption;
        const char* parent;
    };
    // The left column holds the custom sample and shape panels, the right column the harmonics,
    // and the Transformations panel sits directly in the window.
    for (const Panel& p :
         {Panel {"CustomSample", "Custom sample", "Left"}, Panel {"Shape", "Shape", "Left"},
          Panel {"Harmonics", "Harmonics", "Right"},
          Panel {"Transformations", "Transformations", "SignalGenerator_AdvancedSettings"}}) {
        MControl* panel = FindNamed(window.get(), p.name);
        ASSERT_NE(panel, nullptr) << p.name;
        EXPECT_EQ(panel->GetCaption().ToUTF8(), p.caption);
        EXPECT_EQ(panel->GetParent()->GetId().ToUTF8(), p.parent);
    }
    EXPECT_EQ(window->GetTransformEditor()->GetCaption().ToUTF8(), "Shape");
    EXPECT_EQ(window->GetAmplitudeTransformEditor()->GetCaption().ToUTF8(), "Amplitude");
}

// The window opened by the editor's "Advanced" button and the editor told by it.
class AdvancedFromEditorTest : public AdvancedWindowTest {
protected:
    // The host window owns the editor as its layout, and the editor works on the fixture's
    // generator through a holder. The handlers record regenerations, advanced changes and harmonic
    // items.
    AdvancedFromEditorTest() : host(std::make_unique<MWindow>(nullptr, MString("Host"), MString("Host")))
    {
        host->SetAutoSaveState(false);
        editor
            = new MSignalGeneratorEditor(host.get(), MString("Editor"), MSignalGeneratorHolder(&generator));
        host->SetLayout(editor);
        host->Show();
        scene.Pump();
        editor->NotifyEvents[MControl::NotifyChange].AddHandler(&editorNotifies, &Senders::On);
        editor->OnAdvancedChange.AddHandler(&advancedChanges, &Senders::On);
        editor->OnAdvancedHarmonicLevelChange.AddHandler(&items, &Items::OnLevel);
        editor->OnAdvancedHarmonicPhaseChange.AddHandler(&items, &Items::OnPhase);
    }
    ~AdvancedFromEditorTest() override
    {
        // Members are destroyed in reverse order, which would remove the handler targets before
        // the host. Resetting the host here tears the editor down while they still exist, and
        // Deliver then runs whatever that queued.
        host.reset();
        Deliver();
    }

    // A click on the "Advanced" button as the button reports it.
    Advanced* ClickAdvanced()
    {
        // Fires the button's clicked event with default parameters, then reads the editor's
        // owned-window slot. The cast yields null if no advanced window was opened.
        auto* button = dynamic_cast<MButton*>(FindNamed(editor, "Advanced"));
        EXPECT_NE(button, nullptr);
        button->ClickedEvent.Fire(MOnClickParams());
        scene.Pump();
        return dynamic_cast<Advanced*>(editor->GetOwnedWindow(MSignalGeneratorEditor::AdvancedWindow));
    }
    void ClearLogs()
    {
        editorNotifies.senders.clear();
        advancedChanges.senders.clear();
        items.log.clear();
    }

    struct Items : MEventTarget {
        // The item is the zero-based harmonic index, so control "5" is reported as item 3.
        void OnLevel(MOnItemParams<int>* p) { log.push_back("level " + std::to_string(p->item)); }
        void OnPhase(MOnItemParams<int>* p) { log.push_back("phase " + std::to_string(p->item)); }
        std::vector<std::string> log;
    };

    std::unique_ptr<MWindow> host;
    MSignalGeneratorEditor* editor = nullptr;
    Senders editorNotifies, advancedChanges;
    Items items;
};

TEST_F(AdvancedFromEditorTest, AdvancedButtonOpensOneWindowOwnedByTheEditorsWindow)
{
    Advanced* first = ClickAdvanced();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGenerator(), &generator);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(first->GetOwnerWindow(), host.get());
    // The second click replaces the first window, so the first pointer is not used after this.
    Advanced* second = ClickAdvanced();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "a new window replaces the one before";
    EXPECT_EQ(editor->GetOwnedWindow(MSignalGeneratorEditor::AdvancedWindow), second);
}

// The editor hands over no mode of its own: the window takes the user's.
TEST_F(AdvancedFromEditorTest, WindowTakesTheUsersEditorMode)
{
    // The editor passes -1, so the window falls back to the user's editorMode: 0 gives trackers, 2
    // gives value buttons.
    ASSERT_EQ(editor->GetWindowEditorMode(), -1);
    for (int32_t user : {0, 2}) {
        MGetWindowsSwitches().editorMode = user;
        Advanced* window = ClickAdvanced();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(dynamic_cast<MTracker*>(FindNamed(window, "Skew")) != nullptr, user == 0);
    }
}

// Each change regenerates once through the editor's value change handler; the
// shape values are told as advanced changes, the harmonics as their items.
TEST_F(AdvancedFromEditorTest, EveryChangeRegeneratesOnceThroughTheEditor)
{
    Advanced* window = ClickAdvanced();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* control;
        bool advancedChange;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        // A harmonic's phase shows only once the harmonic has a level.
        {"Phase", true, {}},
        {"Skew", true, {}},
        {"FullSkew", true, {}},
        {"Halve", true, {}},
        {"Depth", false, {}},
        {"5", false, {"level 3"}},
        {"5phase", false, {"phase 3"}},
        {"2", false, {"level 0"}},
        {"8", false, {"level 6"}},
        {"8phase", false, {"phase 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        auto* control = dynamic_cast<MControlValue*>(FindNamed(window, c.control));
        ASSERT_NE(control, nullptr);
        const std::vector<float> before(generator.GetOutput(), generator.GetOutput() + N);
        ClearLogs();
        // Moves to 0.9 if the position is below half, otherwise to 0.1, so every control really
        // changes value.
        control->SetNormalizedPosition(control->GetValue()->GetPosition() < 0.5 ? 0.9 : 0.1);
        Deliver();
        EXPECT_EQ(editorNotifies.senders.size(), 1u) << "one regeneration";
        EXPECT_EQ(advancedChanges.senders.size(), size_t(c.advancedChange));
        EXPECT_EQ(items.log, c.items);
        // Depth mixes nothing in without a custom sample.
        if (std::string(c.control) != "Depth") {
            EXPECT_FALSE(std::equal(before.begin(), before.end(), generator.GetOutput())) << "regenerated";
        }
    }

    // The enables and the envelope editors go the same way, without advanced changes.
    ClearLogs();
    // The transform enable goes through the editor the same way: one regeneration and no advanced
    // change.
    MCaptionButton* enable = CaptionButtonNamed(window->GetTransformEditor(), "Enable");
    enable->SetSwitched(true);
    window->GetTransformEditor()->FireCaptionButtonClick(enable);
    Deliver();
    EXPECT_TRUE(generator.GetOperations().TransformEnable);
    EXPECT_EQ(editorNotifies.senders.size(), 1u);
    EXPECT_TRUE(advancedChanges.senders.empty());

    // A loaded preset is not told by the window.
    MXMLItem preset(MString("preset"));
    // The stored preset is loaded straight back into the same window. The editor gets no
    // regeneration and no item events from it.
    ASSERT_TRUE(window->StorePreset(&preset, 0, nullptr, true));
    ClearLogs();
    window->LoadPreset(&preset, 0);
    Deliver();
    EXPECT_TRUE(editorNotifies.senders.empty());
    EXPECT_TRUE(items.log.empty());
}

TEST_F(AdvancedFromEditorTest, DocumentationRendersTheWindowAsASubWindow)
{
    MMemoryStream stream;
    MDocumentationContext context(&stream);
    // Depth 1 renders the window as part of the editor's own documentation page rather than as a
    // page of its own.
    context.depth = 1; // inside the editor's own documentation
    auto* button = dynamic_cast<MButton*>(FindNamed(editor, "Advanced"));
    ASSERT_NE(button, nullptr);
    // Generating the documentation builds the window on the stack, so the editor's owned-window
    // slot stays empty afterwards.
    button->GenerateDocCallback(&context);
    const std::string page(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    EXPECT_NE(page.find("subwindow"), std::string::npos) << page;
    EXPECT_NE(page.find("Custom sample panel"), std::string::npos);
    EXPECT_NE(page.find("Harmonics panel"), std::string::npos);
    EXPECT_EQ(editor->GetOwnedWindow(MSignalGeneratorEditor::AdvancedWindow), nullptr)
        << "built on the stack";
}

} // namespace
