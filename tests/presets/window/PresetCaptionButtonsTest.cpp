// The caption buttons of an editor that owns presets.
#include "platform/window/Headless.h"
#include "platform/window/VirtualKeys.h"
#include "presets/manager/MPresetManagerT.h"
#include "tests/presets/window/PresetWindowFixture.h"
#include "ui/control/MCaptionButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::NamedOwner;
using test::U8;

// "name" with "^" for the upper-case flag, "~" for the automatic size, "|" for a gap after it, "@w" for a
// fixed width.
std::vector<std::string> Buttons(MControl* control)
{
    // Each button becomes one string: its name followed by a marker for each flag it has, always
    // in the order "^", "~", "|", then "@width". For example, "Random^~|" means upper case,
    // automatic size and a gap after it.
    std::vector<std::string> out;
    // The buttons are listed in the order the control holds them, so the expected vectors also fix
    // the button order.
    for (MCaptionButton* button : control->GetOwnCaptionButtons()) {
        std::string s = U8(button->GetName());
        if (button->GetFlag(MCaptionButton::FlagUpperCase))
            s += "^";
        if (button->GetFlag(MCaptionButton::FlagAutoSize))
            s += "~";
        if (button->GetFlag(MCaptionButton::FlagSeparated))
            s += "|";
        // A fixed width of zero means no fixed width, so "@" appears only for a non-zero width.
        if (button->GetFixedMinClientSize().x)
            s += "@" + std::to_string(button->GetFixedMinClientSize().x);
        // Every listed button must also not be switchable and must have help text; any test that
        // lists buttons makes these checks.
        EXPECT_FALSE(button->IsSwitchable());
        EXPECT_FALSE(button->GetHelp().IsEmpty());
        out.push_back(s);
    }
    return out;
}

std::string CaptionOf(MCaptionButton* button)
{
    const MContent& caption = button->GetCaption();
    // The icon counts only when the image is a standard icon with a non-zero id. So "Presets+icon"
    // means the text "Presets" with an icon, and a bare name means no icon.
    const bool icon = caption.GetData().imageKind == MContentData::KindStdIcon && caption.GetData().imageId != 0;
    return U8(caption.GetText()) + (icon ? "+icon" : "");
}

class PresetCaptionButtons : public test::PresetWindowTest {
protected:
    NamedOwner named;
};

TEST_F(PresetCaptionButtons, TheEditorsSetsInOrderWithTheirSettings)
{
    auto full = MakeWindow("Full", MPoint(300, 200));
    // In the full set the presets button has a fixed width of 160 and no automatic size. It sits
    // between the upper-case "Random" button and the preset stepping buttons.
    named.manager.AddCaptionButtons(full.get());
    EXPECT_EQ(Buttons(full.get()),
              (std::vector<std::string> {"Random^~|", "PresetsButton@160", "PresetPrevious^~", "PresetNext^~",
                                         "PresetRandom^~|", "Copy^~", "Paste^~|"}));

    auto plain = MakeWindow("Plain", MPoint(300, 200));
    // A width of 0 gives an automatically sized presets button with no fixed width and no
    // upper-case flag.
    named.manager.AddPresetButtons(plain.get(), 0);
    EXPECT_EQ(Buttons(plain.get()),
              (std::vector<std::string> {"PresetsButton~", "PresetPrevious^~", "PresetNext^~", "PresetRandom^~|"}));

    auto wide = MakeWindow("Wide", MPoint(300, 200));
    // Any other width becomes the presets button's fixed width, as 250 does here.
    named.manager.AddPresetButtons(wide.get(), 250);
    EXPECT_EQ(Buttons(wide.get()).front(), "PresetsButton@250");
}

TEST_F(PresetCaptionButtons, ThePresetsButtonShowsTheCurrentNameAsWritten)
{
    test::WritePresetFile(named.manager, "<preset name=\"MiXed Case\" level=\"2\"/>");
    auto before = MakeWindow("Before", MPoint(300, 200));
    // No preset is current yet, so even the sized form shows "Presets" with its icon.
    EXPECT_EQ(CaptionOf(named.manager.AddPresetButtons(before.get(), 1)), "Presets+icon");

    // Stepping once makes the file's only preset current.
    ASSERT_TRUE(named.manager.StepPreset(1));
    auto sized = MakeWindow("Sized", MPoint(300, 200));
    // The sized form then shows the preset's name with its case as written in the file, and no
    // icon.
    EXPECT_EQ(CaptionOf(named.manager.AddPresetButtons(sized.get(), 1)), "MiXed Case");
    // The plain form starts with "Presets" even with a current preset; the next load names it.
    auto plain = MakeWindow("Plain", MPoint(300, 200));
    auto* button = named.manager.AddPresetButtons(plain.get(), 0);
    EXPECT_EQ(CaptionOf(button), "Presets+icon");
    // The plain button made before this load still changes its caption to the loaded name.
    ASSERT_TRUE(named.manager.StepPreset(1));
    EXPECT_EQ(CaptionOf(button), "MiXed Case");
}

TEST_F(PresetCaptionButtons, CtrlClickLoadsARandomPresetAndAPlainClickOpensTheWindow)
{
    test::WritePresetFile(named.manager, "<preset name=\"only\" level=\"5\"/>");
    named.manager.AddCaptionButtons(editor.get());
    // Index 1 is the presets button, by the order the first test checks.
    MCaptionButton* presets = editor->GetOwnCaptionButtons()[1];

    // Control is held down only around the click, so only this click sees the modifier.
    platform::window::headless::KeyDown(platform::window::VK_CONTROL);
    editor->FireCaptionButtonClick(presets);
    platform::window::headless::KeyUp(platform::window::VK_CONTROL);
    // Level 5 comes from the file's only preset, so a random load can only pick that one. No
    // preset window is opened.
    EXPECT_EQ(named.level, 5);
    EXPECT_EQ(named.manager.GetPresetWindow(), nullptr);

    editor->FireCaptionButtonClick(presets);
    // A plain click opens the window, and pumping lets it become visible.
    Pump();
    auto* window = named.manager.GetPresetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_EQ(window->GetOwnerWindow(), editor.get());

    // The other buttons forward to the manager.
    named.level = 0;
    // Index 3 is the "next" button. From the only preset, stepping on brings level 5 back.
    editor->FireCaptionButtonClick(editor->GetOwnCaptionButtons()[3]); // next
    EXPECT_EQ(named.level, 5);
}

TEST_F(PresetCaptionButtons, ADestroyedPresetsButtonIsForgotten)
{
    test::WritePresetFile(named.manager, "<preset name=\"a\" level=\"1\"/>");
    {
        auto first = MakeWindow("First", MPoint(300, 200));
        auto second = MakeWindow("Second", MPoint(300, 200));
        named.manager.AddPresetButtons(first.get(), 1);
        auto* kept = named.manager.AddPresetButtons(second.get(), 1);
        // Destroying the window of the first button leaves the manager's presets button unchanged,
        // because the manager holds the last button added.
        first.reset(); // not the button the manager holds
        EXPECT_EQ(named.manager.GetPresetsButton(), kept);
    }
    // Leaving the scope destroys the second window, and with it the button the manager held, so
    // the manager's pointer is cleared.
    EXPECT_EQ(named.manager.GetPresetsButton(), nullptr);
    // Loads after the editor went touch no button (the sanitizer would see it).
    EXPECT_TRUE(named.manager.StepPreset(1));
    EXPECT_TRUE(named.manager.LoadRandomPreset());
}

} // namespace
