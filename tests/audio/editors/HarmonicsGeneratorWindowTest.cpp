/*
 * Tests the harmonics generator window of the signal generator in a shown window: loading a sample
 * through the File button, load errors, presets that store and reload the sample path, reloading
 * on construction, the new-seed button, dragging the analysis position, layouts and control kinds
 * per editor mode, value controls that recompute the harmonics, and opening the window from the
 * signal generator editor. The fixture writes a generated WAV file and a broken one into a
 * temporary folder. It installs a modal idle handler that answers every modal: message boxes are
 * logged in errors and closed with OK, the file dialog is given the chosen path, and anything else
 * is cancelled. Open builds a new window over the fixture's generator, so H() reads the same
 * harmonics the window edits. Clicks and posted changes are followed by Deliver before their
 * results are read.
 */
#include "audio/editors/MSignalGeneratorEditor.h"
#include "audio/editors/MSignalGeneratorEditorHarmonicsGenerator.h"
#include "audio/generator/MSignalGenerator.h"
#include "audio/graphs/MGraphEditor.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MKnob.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "controls/dialogs/MFileDialog.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/edit/MEdit.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MRandom.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/layout/MLayoutGrid.h"
#include "ui/window/MDocumentationContext.h"
#include "ui/window/MModalAnswers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using test::ControlWindowTest;

namespace {

using Window = MSignalGeneratorEditorHarmonicsGenerator;

// UTF-8 copies, so texts compare as std::string and print readably in failure messages.
std::string U8(const MString& text) { return text.ToUTF8(); }

// A mono 16-bit 44.1 kHz WAV of 220 Hz: a plain sine for the first second,
// with a strong third harmonic for the second, so the period depends on the
// position analysed.
void WriteTone(const std::filesystem::path& path)
{
    // 88200 frames at 44100 Hz make two seconds of sound.
    const int32_t frames = 88200;
    std::string data;
    for (int32_t i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        double v = 0.5 * std::sin(2 * M_PI * 220 * t);
        // From frame 44100 on, a 660 Hz tone (3 × 220) is added at 0.4; the peak of 0.5 + 0.4 =
        // 0.9 stays inside the 16-bit range after scaling by 32767.
        if (i >= frames / 2)
            v += 0.4 * std::sin(2 * M_PI * 660 * t);
        const auto s = int16_t(std::lround(v * 32767));
        // Samples are stored little-endian, low byte first, as WAV requires.
        data.push_back(char(s & 0xFF));
        data.push_back(char((s >> 8) & 0xFF));
    }
    // Little-endian encoders for the header's 32- and 16-bit fields.
    auto u32 = [](uint32_t v) { return std::string {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string {char(v), char(v >> 8)}; };
    std::ofstream out(path, std::ios::binary);
    // A canonical PCM WAV header: a RIFF size of 36 plus the data (the WAVE tag, the 24-byte fmt
    // chunk and the 8-byte data chunk header), a format chunk of 16 bytes, format 1 (PCM), 1
    // channel, 44100 Hz, 88200 bytes per second (44100 × 2), block align 2 and 16 bits, then the
    // data chunk.
    out << "RIFF" << u32(uint32_t(36 + data.size())) << "WAVEfmt " << u32(16) << u16(1) << u16(1)
        << u32(44100) << u32(88200) << u16(2) << u16(16) << "data" << u32(uint32_t(data.size())) << data;
}

// Depth-first search by id: each child is checked before its own children, and the first match
// wins; nullptr if none matches, which some callers dereference without checking.
MControl* FindNamed(MControl* root, const char* id)
{
    for (MControl* child : root->GetChildren()) {
        if (U8(child->GetId()) == id)
            return child;
        if (MControl* found = FindNamed(child, id))
            return found;
    }
    return nullptr;
}

class HarmonicsGeneratorWindowTest : public ControlWindowTest {
protected:
    HarmonicsGeneratorWindowTest()
    {
        tone = std::filesystem::path(temp.Path()) / "tone.wav";
        WriteTone(tone);
        broken = std::filesystem::path(temp.Path()) / "broken.wav";
        // A file that begins like a WAV but holds no usable chunks, for the failing load.
        std::ofstream(broken, std::ios::binary) << "RIFF....WAVEnothing here";
        // From here on, every modal opened during the test is answered by Answer, so no dialog
        // blocks the test.
        MSetModalIdleHandler([this](MControl* modal) { Answer(modal); });
    }

    Window& Open(int32_t mode = 0)
    {
        // Assigning the new window frees the previous one only after the new one is built; mode is
        // the requested editor mode.
        window = std::make_unique<Window>(&generator, nullptr, mode);
        PrepareWindow(window.get(), "SignalGenerator_Harmonics_Generator", MPoint(900, 700));
        ShowWindow(window.get());
        return *window;
    }
    // Through the "File" button, with the file dialog choosing the file.
    void LoadFile(const std::filesystem::path& file)
    {
        // Answer reads chosen when the file dialog opens, so it must be set before the click; an
        // empty path makes the dialog be cancelled.
        chosen = file;
        Click(FindNamed(window.get(), "File"));
        Deliver();
    }
    MSignalGenerator::MHarmonics& H() { return generator.GetHarmonics(); }
    // The two graph editors, the log and the three analyzer controls.
    std::vector<bool> AnalyzerVisibility()
    {
        return {window->GetSampleGraphEditor()->IsVisible(),
                window->GetPeriodGraphEditor()->IsVisible(),
                window->GetLogEdit()->IsVisible(),
                window->GetAnalyzerControl(Window::SampleRatioControl)->IsVisible(),
                window->GetAnalyzerControl(Window::AveragingControl)->IsVisible(),
                window->GetAnalyzerControl(Window::DetectionModeControl)->IsVisible()};
    }
    std::vector<float> Magnitudes()
    {
        // A snapshot of all MaxHarmonics magnitudes, so recomputations can be compared as vectors.
        return {H().Magnitudes, H().Magnitudes + MSignalGenerator::MaxHarmonics};
    }

    test::TempDir temp;
    std::filesystem::path tone, broken, chosen;
    std::vector<std::string> errors;
    MSignalGenerator generator;
    std::unique_ptr<Window> window;

private:
    void Answer(MControl* modal)
    {
        if (auto* box = dynamic_cast<MMessageDialogWindow*>(modal)) {
            // The file dialog's own complaints (a remembered folder of an
            // earlier test that is gone) are not the window's.
            if (!dynamic_cast<MFileDialog*>(box->GetOwnerWindow()))
                errors.push_back(U8(box->GetTextStatic()->GetContent().GetText()));
            modal->EndModal(int32_t(MModalValue::Ok));
        } else if (auto* files = dynamic_cast<MFileDialog*>(modal); files && !chosen.empty()) {
            files->SetPath(MString::FromUTF8(chosen.parent_path().string()), false);
            files->SetFileName(MString::FromUTF8(chosen.filename().string()), false);
            modal->EndModal(int32_t(MModalValue::Ok));
        } else {
            // Anything else is cancelled, including the file dialog when chosen is empty.
            modal->EndModal(int32_t(MModalValue::Cancel));
        }
    }
};

// Six flags, in the order AnalyzerVisibility lists its views.
const std::vector<bool> kHidden(6, false), kShown(6, true);

TEST_F(HarmonicsGeneratorWindowTest, TheAnalyzerIsShownOnlyWithALoadedSample)
{
    Open();
    EXPECT_EQ(AnalyzerVisibility(), kHidden);
    // A cancelled file dialog changes nothing.
    LoadFile({});
    EXPECT_EQ(AnalyzerVisibility(), kHidden);
    EXPECT_TRUE(H().SampleFilePath.IsEmpty());

    LoadFile(tone);
    EXPECT_EQ(AnalyzerVisibility(), kShown);
    EXPECT_EQ(U8(H().SampleFilePath), tone.string());
    EXPECT_EQ(H().LoadedSample.GetLength(), 88200);
    EXPECT_EQ(window->GetSampleImage().GetSource(), &H().LoadedSample);
    EXPECT_FALSE(H().PeriodSample.IsEmpty());
    EXPECT_EQ(U8(window->GetLogEdit()->GetText()), U8(H().AnalysisMessage));
    EXPECT_NE(U8(H().AnalysisMessage).find("analyzed successfully"), std::string::npos)
        << U8(H().AnalysisMessage);
    EXPECT_TRUE(errors.empty());

    // Randomize also drops the loaded sample, and the analyzer views hide with it.
    window->Randomize();
    EXPECT_TRUE(H().LoadedSample.IsEmpty());
    EXPECT_EQ(AnalyzerVisibility(), kHidden);
}

TEST_F(HarmonicsGeneratorWindowTest, AFailingLoadShowsTheErrorAndKeepsThePath)
{
    Open();
    LoadFile(tone);
    LoadFile(broken);
    // On a wrong count, the message shows the first and the last error.
    ASSERT_EQ(errors.size(), 1u) << errors[0] << " / " << errors.back();
    EXPECT_FALSE(errors[0].empty());
    // A failed load keeps the path of the last good file.
    EXPECT_EQ(U8(H().SampleFilePath), tone.string());
    // The views follow the buffer as the loader left it.
    EXPECT_EQ(AnalyzerVisibility(), H().LoadedSample.IsEmpty() ? kHidden : kShown);
    // A file that is not there fails the same way.
    LoadFile(std::filesystem::path(temp.Path()) / "missing.wav");
    // The missing file adds exactly one more error, and the path still stays.
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(U8(H().SampleFilePath), tone.string());
}

TEST_F(HarmonicsGeneratorWindowTest, PresetsReloadTheirSampleOrClearIt)
{
    Open();
    LoadFile(tone);
    // Values away from their defaults, which the exchange would leave out.
    H().SampleAveraging = 4;
    for (int i = 0; i < 5; ++i)
        H().PostProcess[i] = 0.125 * (i + 1);
    MXMLItem stored(MString("preset"));
    // The preset is stored into an XML item, whose attributes are checked by name below.
    ASSERT_TRUE(window->StorePreset(&stored, 0, nullptr, true));
    EXPECT_EQ(U8(stored.GetAttribute(MString("SampleFilePath"), MString())), tone.string());
    for (const char* name :
         {"Harmonicity", "Slope", "Fullness", "FundamentalMinimum", "Seed", "SampleRatio", "SamplePosition",
          "SampleAveraging", "DetectionMode", "PostProcess.Sharpen", "PostProcess.Noise", "PostProcess.Clean",
          "PostProcess.Compress", "PostProcess.Harmonize"})
        EXPECT_TRUE(stored.HasAttribute(MString(name))) << name;

    window->Randomize();
    ASSERT_EQ(AnalyzerVisibility(), kHidden);
    EXPECT_TRUE(window->LoadPreset(&stored));
    // Loading the preset reloads the file from its stored path, after Randomize had emptied the
    // sample.
    EXPECT_EQ(H().LoadedSample.GetLength(), 88200);
    EXPECT_EQ(H().SampleAveraging, 4);
    // 0.125 × 5 = 0.625 for PostProcess[4], which shows the post-process values came back from the
    // preset.
    EXPECT_EQ(H().PostProcess[4], 0.625);
    EXPECT_EQ(AnalyzerVisibility(), kShown);

    MXMLItem empty(MString("preset"));
    // An empty stored path clears the sample instead of keeping the current one.
    empty.SetAttribute(MString("SampleFilePath"), MString());
    EXPECT_TRUE(window->LoadPreset(&empty));
    EXPECT_TRUE(H().LoadedSample.IsEmpty());
    EXPECT_EQ(AnalyzerVisibility(), kHidden);

    // A path that does not load is dropped silently.
    MXMLItem gone(MString("preset"));
    gone.SetAttribute(MString("SampleFilePath"), MString::FromUTF8(broken.string()));
    EXPECT_TRUE(window->LoadPreset(&gone));
    // No error dialog appears for the broken path, unlike loading through the File button.
    EXPECT_TRUE(errors.empty()) << errors[0];
    EXPECT_EQ(AnalyzerVisibility(), H().LoadedSample.IsEmpty() ? kHidden : kShown);
}

TEST_F(HarmonicsGeneratorWindowTest, ConstructionReloadsTheStoredSample)
{
    // The path is set before the window exists, so only the constructor can have loaded the file.
    H().SampleFilePath = MString::FromUTF8(tone.string());
    Open();
    EXPECT_EQ(H().LoadedSample.GetLength(), 88200);
    EXPECT_EQ(AnalyzerVisibility(), kShown);
}

TEST_F(HarmonicsGeneratorWindowTest, RandomSeedStepsTheGlobalGeneratorOnEveryPress)
{
    Open();
    // A fixed seed, so the replica taken next produces the same values as the global generator.
    MRandom64::GetGlobal().Seed(5);
    // A replica of the global generator takes the same steps.
    MRandom64 replica = MRandom64::GetGlobal();
    MControl* button = FindNamed(window.get(), "NewSeed");
    ASSERT_NE(button, nullptr);
    std::vector<uint64_t> seeds;
    std::vector<std::vector<float>> series;
    for (int press = 0; press < 3; ++press) {
        Click(button);
        Deliver();
        // Each press is expected to take exactly one value from the global generator, so the
        // replica advanced once matches the new seed.
        seeds.push_back(replica.Next());
        EXPECT_EQ(H().Seed, seeds.back()) << press;
        series.push_back(Magnitudes());
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(series[0], series[1]);
    // The same seed and settings give the same harmonics again.
    H().Seed = seeds[0];
    // Restoring the first seed and recomputing must reproduce the first press's magnitudes, so the
    // harmonics depend only on seed and settings.
    window->OnParameterChanged(nullptr);
    EXPECT_EQ(Magnitudes(), series[0]);
}

TEST_F(HarmonicsGeneratorWindowTest, DraggingThePositionMarkAnalysesAnotherPeriod)
{
    Open();
    LoadFile(tone);
    MGraphEditor* editor = window->GetSampleGraphEditor();
    const MRect plot = editor->GetPlotArea();
    ASSERT_GT(plot.GetWidth(), 100);
    // The first 8192 samples of the analysed period, taken before the drag.
    const std::vector<float> before(H().PeriodSample.GetChannel(0), H().PeriodSample.GetChannel(0) + 8192);
    // The period image is rendered here so that, after the drag, an empty image shows it was
    // reset.
    window->GetPeriodImage().RenderImage(window->GetPeriodGraphEditor());
    ASSERT_FALSE(window->GetPeriodImage().GetImage().IsEmpty());

    // Window coordinates of a point 10 pixels below the plot's top, at a fraction of its width:
    // for a width of 201, 0.8 gives x1 + 160.
    auto at = [&](double fraction) {
        return editor->ControlToWindow(
            MPoint(plot.x1 + int32_t(fraction * (plot.GetWidth() - 1)), plot.y1 + 10));
    };
    // A nonzero result means the editor took the press on its position mark.
    EXPECT_NE(editor->OnSystemEvent(MSystemEvent(MSystemEvent::LeftDown, at(0.2), 0)), 0);
    editor->OnSystemEvent(MSystemEvent(MSystemEvent::MouseMove, at(0.8), 0));
    editor->OnSystemEvent(MSystemEvent(MSystemEvent::LeftUp, at(0.8), 0));
    // The position follows the release at once; Deliver then runs the new analysis.
    EXPECT_NEAR(H().SamplePosition, 0.8, 0.01);
    Deliver();
    // The period was taken at the new place: the harmonic of the second half is in it.
    const std::vector<float> after(H().PeriodSample.GetChannel(0), H().PeriodSample.GetChannel(0) + 8192);
    EXPECT_NE(after, before);
    EXPECT_EQ(U8(window->GetLogEdit()->GetText()), U8(H().AnalysisMessage));
    // The period picture was handed the buffer again, to be drawn anew.
    EXPECT_TRUE(window->GetPeriodImage().GetImage().IsEmpty());
    EXPECT_EQ(window->GetPeriodImage().GetSource(), &H().PeriodSample);
}

TEST_F(HarmonicsGeneratorWindowTest, GridsAndControlsFollowTheEditorMode)
{
    struct Case {
        int32_t mode;
        // used is the editor mode the window ends up with; columns is the column count of the
        // Generator and PostProcessor grids.
        int32_t user; // the user's editor mode setting
        int32_t used;
        int32_t columns;
    };
    const Case cases[]
        = {{0, 2, 0, 2}, {1, 2, 1, 4}, {2, 0, 2, 4}, {-1, 0, 0, 2}, {-1, 1, 1, 4}, {7, 2, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", user " << c.user);
        // The user's editor mode is a global switch, set before each window is built.
        MGetWindowsSwitches().editorMode = c.user;
        Open(c.mode);
        EXPECT_EQ(window->GetEditorMode(), c.used);
        const auto grid = [&](const char* panel) {
            // The panel's first layout as a grid, or -1 if it is not one.
            auto* layout = dynamic_cast<MLayoutGrid*>(FindNamed(window.get(), panel)->GetLayouts().at(0));
            return layout ? layout->GetColumns() : -1;
        };
        EXPECT_EQ(grid("Generator"), c.columns);
        EXPECT_EQ(grid("PostProcessor"), c.columns);
        EXPECT_EQ(grid("SampleAnalyzer"), 6);
        MControl* harmonicity = FindNamed(window.get(), "Harmonicity");
        // The Harmonicity control's class tells the mode: a tracker for 0, a knob for 1, a value
        // button otherwise.
        switch (c.used) {
        case 0:
            EXPECT_NE(dynamic_cast<MTracker*>(harmonicity), nullptr);
            break;
        case 1:
            EXPECT_NE(dynamic_cast<MKnob*>(harmonicity), nullptr);
            break;
        default:
            EXPECT_NE(dynamic_cast<MValueButton*>(harmonicity), nullptr);
        }
        // Each case builds its own window, so the previous one is freed first.
        window.reset();
    }
}

TEST_F(HarmonicsGeneratorWindowTest, ValueControlsWriteTheGeneratorAndRecompute)
{
    // Mode 2, where the value controls are value buttons.
    Open(2);
    auto* slope = dynamic_cast<MControlValue*>(FindNamed(window.get(), "Slope"));
    ASSERT_NE(slope, nullptr);
    const std::vector<float> before = Magnitudes();
    // The far end of the slider position is expected to set Slope to 1.0 once the posted change is
    // delivered.
    slope->GetValue()->SetPosition(1.0);
    slope->PostChange();
    Deliver();
    EXPECT_DOUBLE_EQ(H().Slope, 1.0);
    EXPECT_NE(Magnitudes(), before);
    // Reset restores the listed default.
    slope->GetValue()->SetDefault();
    // SetDefault writes the generator at once, with no Deliver.
    EXPECT_DOUBLE_EQ(H().Slope, -0.5);
}

// The signal generator editor opens the window from its Generator button and hears its changes.
TEST_F(HarmonicsGeneratorWindowTest, TheEditorsGeneratorButtonOpensTheWindow)
{
    auto host = MakeWindow("host", MPoint(900, 600));
    auto* editor = new MSignalGeneratorEditor(host.get(), MString("editor"), MSignalGeneratorHolder());
    host->SetLayout(editor);
    // The generator is switched to Harmonics and the mode controls updated, so the Generator
    // button is there to find.
    editor->GetGenerator().GetMode() = MSignalGenerator::Harmonics;
    ShowWindow(host.get());
    editor->UpdateModeControls();
    // Counts the editor's OnHarmonicsGeneratorChange notifications; returning true marks each one
    // as handled.
    struct Counter : MEventTarget {
        int32_t changes = 0;
        bool On(MOnNotifyParams*) { return ++changes, true; }
    } counter;
    editor->OnHarmonicsGeneratorChange.AddHandler(&counter, &Counter::On);
    MControl* button = FindNamed(editor, "Generator");
    const auto click = [&] {
        // A press and release two pixels inside the button, dispatched through the host window
        // like real mouse input.
        const MPoint at = button->ControlToWindow(MPoint(2, 2));
        host->DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftDown, at, 0));
        host->DispatchSystemEvent(MSystemEvent(MSystemEvent::LeftUp, at, 0));
        Deliver();
    };

    click();
    auto* opened
        = dynamic_cast<Window*>(editor->GetOwnedWindow(MSignalGeneratorEditor::HarmonicsGeneratorWindow));
    ASSERT_NE(opened, nullptr);
    // The opened window takes the user's editor mode, and its owner is the editor's window.
    EXPECT_EQ(opened->GetEditorMode(), MGetWindowsSwitches().editorMode);
    EXPECT_EQ(opened->GetOwnerWindow(), editor->GetWindow());
    auto* fullness = dynamic_cast<MControlValue*>(FindNamed(opened, "Fullness"));
    ASSERT_NE(fullness, nullptr);
    fullness->GetValue()->SetPosition(0.25);
    fullness->PostChange();
    Deliver();
    // One posted change in the window gives exactly one notification from the editor.
    EXPECT_EQ(counter.changes, 1);
    EXPECT_DOUBLE_EQ(editor->GetGenerator().GetHarmonics().Fullness, 0.25);

    // A second click replaces the window.
    click();
    EXPECT_NE(editor->GetOwnedWindow(MSignalGeneratorEditor::HarmonicsGeneratorWindow), nullptr);

    // The documentation builds a window of its own for the page and leaves the owned one.
    MControl* owned = editor->GetOwnedWindow(MSignalGeneratorEditor::HarmonicsGeneratorWindow);
    // The documentation switch is global, and it stays on for the rest of this test.
    MGetWindowsSwitches().documentation = true;
    MMemoryStream stream;
    MDocumentationContext context(&stream);
    auto* documented = dynamic_cast<MButton*>(button);
    ASSERT_NE(documented, nullptr);
    // Firing the button's documentation event writes the window's page into the memory stream.
    documented->DocumentationEvent.Fire(MOnItemParams<MDocumentationContext*>(documented, &context));
    EXPECT_GT(stream.GetSize(), 0);
    const std::string text(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
    EXPECT_NE(text.find("Harmonics generator"), std::string::npos);
    // Writing the documentation leaves the owned window in place.
    EXPECT_EQ(editor->GetOwnedWindow(MSignalGeneratorEditor::HarmonicsGeneratorWindow), owned);
}

} // namespace
