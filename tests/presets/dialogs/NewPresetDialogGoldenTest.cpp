// The new-preset question as the built-in style paints it at factor 1.0,
// against the committed golden image (the x11 case compares the screen with
// the same image).
#include "foundation/xml/MXMLItem.h"
#include "platform/window/Headless.h"
#include "presets/dialogs/MAskNewPresetName.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowSystemMSWindows.h"

#include <gtest/gtest.h>

#include <optional>

namespace pw = platform::window;

TEST(NewPresetDialogGolden, ProposedNameAndInformation)
{
    test::BuiltInStyleScene scene;
    std::optional<MBitmap> shown;
    // Read once its modal loop waits, then closed: closing cancels.
    MSetModalIdleHandler([&](MControl* window) {
        shown.emplace(test::BuiltInStyleScene::Presented(window));
        pw::headless::RequestClose(MWindowSystemMSWindows::GetHandle(window));
    });
    MXMLItem preset("preset");
    preset.SetAttribute("info", "Slow attack, long release");
    EXPECT_FALSE(MAskNewPresetName(&preset, 4, nullptr, false));
    MSetModalIdleHandler(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(test::MatchesGolden(*shown, "presets/golden/new_preset_dialog_1.0.png"));
}
