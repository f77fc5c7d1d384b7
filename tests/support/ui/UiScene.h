#pragma once

#include "tests/support/ui/FlatStyle.h"
#include "tests/support/ui/RecordingWindowSystem.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindows.h"

#include <memory>

namespace test {

// A window manager with the recording window system and the flat style,
// installed as the process's one while the scene lives (tests and benchmarks).
struct UiScene {
    UiScene()
    {
        auto system = std::make_unique<RecordingWindowSystem>();
        auto flat = std::make_unique<FlatStyle>();
        windowSystem = system.get();
        style = flat.get();
        windows.SetWindowSystem(std::move(system));
        windows.SetStyle(std::move(flat));
        MWindows::SetGlobal(&windows);
    }
    ~UiScene() { MWindows::SetGlobal(nullptr); }
    UiScene(const UiScene&) = delete;
    UiScene& operator=(const UiScene&) = delete;

    // A window with a native window of the size, without a state file, not yet shown.
    static std::unique_ptr<MControl> MakeWindow(const char* id, MPoint size, MPoint position = MPoint())
    {
        auto window = std::make_unique<MControl>(nullptr, MString(id));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString(id), true, position, size);
        return window;
    }

    MWindows windows;
    RecordingWindowSystem* windowSystem = nullptr;
    FlatStyle* style = nullptr;
};

} // namespace test
