// The installer's "corrupt" question as the program shows it: the standard
// question box painted by the built-in style, rendered headless, against the
// committed golden image (which the X11 run of the program also equals).
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"
#include "setup/modes/MSetupModes.h"
#include "setup/modes/MSetupWindowDialogs.h"
#include "tests/support/GoldenImage.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

#include <gtest/gtest.h>

#include <memory>

namespace pw = platform::window;

namespace {

// What the headless back-end presents in the window.
std::unique_ptr<MBitmap> Presented(MControl* window)
{
    const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(window);
    const MPoint size = window->GetSize();
    auto image = std::make_unique<MBitmap>(size.x, size.y);
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x) {
            const uint32_t p = pw::headless::GetPresentedPixel(handle, pw::Point {x, y});
            *image->GetPixelAddress(x, y) = MColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
        }
    return image;
}

TEST(SetupBoxGolden, TheCorruptDataQuestionInTheBuiltInStyle)
{
    ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    std::unique_ptr<MBitmap> shown;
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
        MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) { shown = Presented(window); });
        MQueueModalAnswer(MModalAnswer {MModalAnswer::Kind::Click, MString(), MString("No"), 0, MString()});
        MSetupWindowDialogs dialogs;
        EXPECT_FALSE(dialogs.AskQuestion(MCorruptDataQuestion()));
        MSetModalAnswerObserver(nullptr);
        MClearModalAnswers();
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    pw::Shutdown();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(test::MatchesGolden(*shown, "setup/golden/corrupt_question.png"));
}

} // namespace
