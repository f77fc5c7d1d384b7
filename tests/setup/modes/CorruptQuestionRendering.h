#pragma once

// The installer's "corrupt" question as the program shows it: the standard
// question box painted by the built-in style, rendered headless. Shared by its
// golden image and by the X11 run of the program, which compares the screen
// with the rendering on a screen of the X server's size.
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"
#include "setup/modes/MSetupModes.h"
#include "setup/modes/MSetupWindowDialogs.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

#include <memory>
#include <optional>

namespace test {

struct CorruptQuestionRendering {
    std::unique_ptr<MBitmap> shown; // null when the box did not show
    bool answeredYes = true;
};

// The box as the headless back-end presents it, answered "No"; on the given
// screen, else on the back-end's own.
inline CorruptQuestionRendering RenderCorruptQuestion(
    const std::optional<platform::window::MonitorInfo>& screen = std::nullopt)
{
    namespace pw = platform::window;
    CorruptQuestionRendering rendering;
    if (!pw::Initialize(pw::BackendKind::Headless))
        return rendering;
    if (screen)
        pw::headless::SetMonitors({*screen});
    std::unique_ptr<MBitmap>& shown = rendering.shown;
    {
        // As the program starts: fonts, its resources, software painting, the built-in style.
        MInitFontEngine();
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        MModule module;
        MLoadGlobalResources(module);
        MWindows windows;
        windows.Initialize(&module);
        MWindows::SetGlobal(&windows);
        MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
            const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(window);
            const MPoint size = window->GetSize();
            shown = std::make_unique<MBitmap>(size.x, size.y);
            for (int32_t y = 0; y < size.y; ++y)
                for (int32_t x = 0; x < size.x; ++x) {
                    const uint32_t p = pw::headless::GetPresentedPixel(handle, pw::Point {x, y});
                    *shown->GetPixelAddress(x, y) = MColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
                }
        });
        MQueueModalAnswer(MModalAnswer {MModalAnswer::Kind::Click, MString(), MString("No"), 0, MString()});
        MSetupWindowDialogs dialogs;
        rendering.answeredYes = dialogs.AskQuestion(MCorruptDataQuestion());
        MSetModalAnswerObserver(nullptr);
        MClearModalAnswers();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    pw::Shutdown();
    return rendering;
}

} // namespace test
