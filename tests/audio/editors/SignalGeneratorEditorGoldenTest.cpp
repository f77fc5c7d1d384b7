// The signal generator editor's two pages as the built-in style paints them
// at factor 1.0, against the committed golden images.
#include "tests/audio/editors/SignalGeneratorEditorScene.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"

#include <gtest/gtest.h>

TEST(SignalGeneratorEditorGolden, NormalAndHarmonicsPages)
{
    test::BuiltInStyleScene stage;
    test::SignalGeneratorEditorScene scene;
    scene.window->Show();
    scene.window->Relayout();
    stage.Pump();
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(scene.window.get()),
                                    "editors/signal_generator_normal_1.0.png"));
    scene.ShowHarmonicsPage();
    stage.Windows().OnTimer();
    stage.Pump();
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(scene.window.get()),
                                    "editors/signal_generator_harmonics_1.0.png"));
}
