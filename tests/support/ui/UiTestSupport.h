#pragma once

#include "tests/support/ui/FlatStyle.h"
#include "tests/support/ui/RecordingWindowSystem.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace test {

inline std::string Text(const MRect& r)
{
    std::ostringstream s;
    s << "(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ")";
    return s.str();
}

inline std::string Text(const MPoint& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// A window manager with the recording window system and the flat style,
// installed as the process's one for the test.
class UiTest : public testing::Test {
protected:
    UiTest()
    {
        auto system = std::make_unique<RecordingWindowSystem>();
        auto flat = std::make_unique<FlatStyle>();
        windowSystem = system.get();
        style = flat.get();
        windows.SetWindowSystem(std::move(system));
        windows.SetStyle(std::move(flat));
        MWindows::SetGlobal(&windows);
    }
    ~UiTest() override { MWindows::SetGlobal(nullptr); }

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
