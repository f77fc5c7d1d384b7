// A two-octave piano over a time line of four titles as the built-in style
// paints them at factor 1.0, against the committed golden image.
#include "controls/editors/MPiano.h"
#include "controls/scrolling/MTimeLine.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/value/MContent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(PianoGolden, TwoOctavesWithSelectedMarkedAndCurrentKeyOverATimeLine)
{
    test::BuiltInStyleScene scene;
    MTimeLine::Titles titles;
    for (const char* title : {"Welcome", "Licence", "Folder", "Install"})
        titles.Add(new MContent(MString(title), 0x19));

    std::vector<uint8_t> selected(10 * MPiano::KeysPerOctave), marked(10 * MPiano::KeysPerOctave);
    auto window = std::make_unique<MControl>(nullptr, MString("piano"));
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString("piano"), true, MPoint(40, 30), MPoint(340, 174));
    window->SetCaptionType(0);

    auto* piano = new MPiano(window.get(), MString("keys"));
    piano->SetOverlayControl(true);
    test::PlaceAt(piano, MPoint(60, 10), MPoint(2 * piano->GetOctaveWidth(), 84));
    selected[50] = 1; // D
    marked[54] = 1; // F sharp
    piano->SetSelectedKeys(selected.data(), int32_t(selected.size()), false);
    piano->SetMarkedKeys(marked.data(), int32_t(marked.size()), false);
    // With a selection attached the current key is not coloured: it is the key scrolled into the middle.
    piano->SetCurrentKey(MValueBinding<int32_t>(int32_t(57))); // A

    auto* line = new MTimeLine(window.get(), MString("steps"), &titles);
    line->SetOverlayControl(true);
    line->SetCurrentIndex(1);
    test::PlaceAt(line, MPoint(10, 104), MPoint(320, 60));

    window->Show();
    window->Relayout();
    scene.Pump();
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(window.get()),
                                    "editors/piano_time_line_1.0.png"));
}
