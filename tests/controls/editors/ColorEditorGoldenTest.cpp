// The colour editor at a fixed colour with the value bar (mode 2), as the
// built-in style paints it at factor 1.0, against the committed golden image.
#include "controls/editors/MColorEditor.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ColorEditorGolden, FixedColourInValueMode)
{
    test::BuiltInStyleScene scene;
    auto window = std::make_unique<MControl>(nullptr, MString("coloreditor"));
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->InitializeWindow(nullptr, MString("Color"), true, MPoint(40, 30), MPoint(1, 1));
    auto* editor = new MColorEditor(window.get(), MString("editor"));
    window->SetLayout(editor);
    editor->SetColor(MColorLink(MColor(40, 120, 200, 255)));

    window->Show();
    window->Relayout();
    scene.Pump();
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(window.get()),
                                    "editors/color_editor_value_1.0.png"));
}
