#pragma once

// The signal generator editor in a window of 820 x 380 at (40, 30), with
// sliders, a blend of Saw and Full saw smoothed by 20%; its harmonics page
// shows the converted shape's first 24 harmonics. The golden images of the
// two pages and their X11 read-back share it.

#include "audio/editors/MSignalGeneratorEditor.h"
#include "ui/window/MWindows.h"

#include <memory>

namespace test {

struct SignalGeneratorEditorScene {
    static constexpr int32_t Left = 40;
    static constexpr int32_t Top = 30;

    SignalGeneratorEditorScene()
    {
        MGetWindowsSwitches().editorMode = 0;
        window = std::make_unique<MControl>(nullptr, MString("signalgenerator"));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("signalgenerator"), true, MPoint(Left, Top),
                                 MPoint(820, 380));
        editor = new MSignalGeneratorEditor(window.get(), MString("editor"), MSignalGeneratorHolder());
        window->SetLayout(editor);
        MSignalGenerator& generator = editor->GetGenerator();
        generator.GetShapePosition() = 12.5;
        generator.GetSmoothness() = 0.2;
        window->ResetSizes();
    }
    ~SignalGeneratorEditorScene() { MGetWindowsSwitches().editorMode = 2; }

    void ShowHarmonicsPage()
    {
        MSignalGenerator& generator = editor->GetGenerator();
        generator.ConvertOutputToHarmonics();
        generator.GetHarmonics().Count = 24;
        editor->UpdateHarmonicLabels();
        editor->UpdateModeControls();
        window->Relayout();
        window->Invalidate();
    }

    std::unique_ptr<MControl> window;
    MSignalGeneratorEditor* editor = nullptr;
};

} // namespace test
