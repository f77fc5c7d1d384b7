// The signal generator editor's two pages as the built-in style paints them
// at factor 1.0 with sliders, side by side, against the committed golden image.
#include "audio/editors/MSignalGeneratorEditor.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MButton.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"

#include <gtest/gtest.h>

#include <memory>

TEST(SignalGeneratorEditorGolden, NormalAndHarmonicsPages)
{
    test::BuiltInStyleScene scene;
    MGetWindowsSwitches().editorMode = 0;
    auto window = std::make_unique<MControl>(nullptr, MString("signalgenerator"));
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString("signalgenerator"), true, MPoint(40, 30), MPoint(820, 380));
    auto* editor = new MSignalGeneratorEditor(window.get(), MString("editor"), MSignalGeneratorHolder());
    window->SetLayout(editor);
    MSignalGenerator& generator = editor->GetGenerator();
    generator.GetShapePosition() = 12.5;
    generator.GetSmoothness() = 0.2;

    const auto shoot = [&] {
        window->ResetSizes();
        window->Show();
        window->Relayout();
        window->Invalidate();
        scene.Windows().OnTimer();
        scene.Pump();
        return test::BuiltInStyleScene::Presented(window.get());
    };
    const MBitmap normal = shoot();
    generator.ConvertOutputToHarmonics();
    generator.GetHarmonics().Count = 24;
    editor->UpdateHarmonicLabels();
    editor->UpdateModeControls();
    const MBitmap harmonics = shoot();
    window.reset();
    MGetWindowsSwitches().editorMode = 2;
    EXPECT_TRUE(test::MatchesGolden(
        test::BuiltInStyleScene::SideBySide({&normal, &harmonics}, 8, MColor(255, 255, 255, 255)),
        "editors/signal_generator_pages_1.0.png"));
}
