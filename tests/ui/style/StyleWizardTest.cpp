// The style wizard on the built-in style, driven by input injected through
// the headless window layer.
#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MStatic.h"
#include "controls/basic/MTracker.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/dialogs/MStyleWizard.h"
#include "controls/editors/MSelector.h"
#include "foundation/app/MModule.h"
#include "foundation/events/MEvent.h"
#include "graphics/bitmap/MBitmap.h"
#include "platform/window/Headless.h"
#include "presets/files/MPresetManagerBase.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "tests/ui/style/StyleFixture.h"
#include "ui/control/MControlValue.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/window/MModalAnswers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace pw = platform::window;

// A styles folder of copies of the built-in style, S0 to S9 unless told.
class StyleWizardTest : public testing::Test {
protected:
    // Ten copies S0 to S9 of the built-in style go into a temporary folder, which the style is
    // pointed at before S0 is put in force.
    StyleWizardTest()
    {
        // Starting at 2 rather than 0 makes choosing item 0 in the finishing test a real change
        // that the saved settings have to show.
        MGetWindowsSwitches().editorMode = 2;
        for (int i = 0; i < 10; ++i)
            fs::copy_file(TARNWICK_BUILTIN_STYLE, styles.Path() / ("S" + std::to_string(i) + ".mstyle"));
        Style().SetStylesDirectory(MString::FromUTF8(styles.Path().string()));
        UseStyle("S0");
    }
    ~StyleWizardTest() override
    {
        // The idle handler captures test locals by reference, so it is cleared before they go out
        // of scope.
        MSetModalIdleHandler(nullptr);
        // These paths come from the preset manager and MWindows, not from the temporary folder, so
        // they are removed here.
        for (int i = 0; i < 10; ++i)
            fs::remove(PresetFile("S" + std::to_string(i)));
        fs::remove(SharedSettings());
    }

    // The cast assumes the built-in scene's windows use a textured style.
    MTexturedStyle& Style() { return *static_cast<MTexturedStyle*>(scene.Windows().GetStyle()); }
    void UseStyle(const char* name)
    {
        MXMLItem settings;
        settings.SetAttribute(MString("Style"), MString(name));
        Style().LoadSettings(settings);
        // Parsing with the scene's windows applies the newly chosen style to them.
        Style().ParseStyle(&scene.Windows());
    }
    static fs::path PresetFile(const std::string& style)
    {
        MBaseStylePresetManager presets;
        presets.SetStyleName(MString::FromUTF8(style));
        return fs::path(presets.GetPresetFilePath().ToUTF8());
    }
    static fs::path SharedSettings() { return fs::path(MWindows::GetStyleSettingsFileName(false).ToUTF8()); }
    void Show(MControl* window)
    {
        window->Show();
        window->Relayout();
        // The pump lets the window be laid out and painted before any click is aimed at it.
        scene.Pump();
    }
    // This only injects the click into the headless layer; it is handled on the next pump, or by
    // the modal loop when called from an idle handler.
    static void QueueClick(MControl* control, std::optional<MPoint> point = std::nullopt)
    {
        const MPoint at = test::ControlWindowTest::ScreenPoint(control, point);
        pw::headless::Click(pw::headless::MouseButton::Left, pw::Point {at.x, at.y});
    }
    // A left click, then what it posted.
    void Click(MControl* control, std::optional<MPoint> point = std::nullopt)
    {
        QueueClick(control, point);
        scene.Pump();
        MEventProcessor::GetGlobal()->ProcessEvents();
        scene.Pump();
    }
    static MPoint ItemCentre(MSelector* selector, int32_t index)
    {
        const MRect r = selector->GetItemRect(index);
        // An integer midpoint: a rect from x1 = 10 to x2 = 31 gives x = 20.
        return MPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
    }
    void GoToPage(MStyleWizard& wizard, int32_t page)
    {
        // Next is clicked one page at a time; the assert then checks that the loop stopped on the
        // page itself and did not go past it.
        while (wizard.GetCurrentPage() < page)
            Click(wizard.GetNextButton());
        ASSERT_EQ(wizard.GetCurrentPage(), page);
    }

    test::TempDir styles;
    test::BuiltInStyleScene scene;
};

TEST_F(StyleWizardTest, ListsTheFirstEightStylesAndSelectsTheOneInForce)
{
    struct Case {
        const char* style;
        int32_t selected;
    };
    // Ten styles exist but only S0 to S7 are listed, so S3 is selected at index 3 while S8 has no
    // entry and gives -1.
    for (const Case& c : {Case {"S3", 3}, Case {"S8", -1}}) {
        SCOPED_TRACE(c.style);
        UseStyle(c.style);
        MStyleWizard wizard(MString("StyleWizard"));
        std::vector<std::string> names;
        for (int32_t i = 0; i < wizard.GetStyleNames().GetCount(); ++i)
            names.push_back(wizard.GetStyleNames().GetItem(i).ToUTF8());
        EXPECT_EQ(names, (std::vector<std::string> {"S0", "S1", "S2", "S3", "S4", "S5", "S6", "S7"}));
        EXPECT_EQ(wizard.GetStyleSelector()->GetItemCount(), 8);
        EXPECT_EQ(wizard.GetStyleSelector()->GetSelectedIndex(), c.selected);
        // The wizard fits the screen as it is: the style in force was not replaced.
        EXPECT_EQ(Style().GetCurrentStyleName().ToUTF8(), c.style);
    }
}

TEST_F(StyleWizardTest, SizeStepWritesOneFactorForBothAxesAndReLaysOutEveryWindow)
{
    // A window that is not part of the wizard, with a known minimal content size of 200 x 100,
    // shows that a size change re-lays out every window.
    auto other = std::make_unique<MControl>(nullptr, MString("other"));
    other->SetAutoSaveState(false);
    other->InitializeWindow(nullptr, MString("Other"), true, MPoint(0, 0), MPoint(1, 1));
    auto* content = new MControl(other.get(), MString("content"));
    content->SetMinClientSizeX(200);
    content->SetMinClientSizeY(100);
    other->SetLayout(content);
    Show(other.get());
    const MPoint before = other->GetMinimalSize();

    MStyleWizard wizard(MString("StyleWizard"));
    Show(&wizard);
    GoToPage(wizard, 2);
    // Item 3 of the size selector is the 1.2 step, which is written for both axes.
    Click(wizard.GetSizeSelector(), ItemCentre(wizard.GetSizeSelector(), 3));
    EXPECT_DOUBLE_EQ(wizard.GetSettings().GetAttribute(MString("ResizeX"), 0.0), 1.2);
    EXPECT_DOUBLE_EQ(wizard.GetSettings().GetAttribute(MString("ResizeY"), 0.0), 1.2);
    EXPECT_DOUBLE_EQ(Style().GetResizeX(), 1.2);
    EXPECT_DOUBLE_EQ(Style().GetResizeY(), 1.2);
    const MPoint after = other->GetMinimalSize();
    // At 1.2, a content of 200 x 100 needs at least 240 x 120, hence growth of 40 and 20.
    EXPECT_GE(after.x - before.x, 40) << before.x << " -> " << after.x;
    EXPECT_GE(after.y - before.y, 20) << before.y << " -> " << after.y;
}

TEST_F(StyleWizardTest, ColourSchemesOfTheChosenStyle)
{
    // The presets as written, and as the preset window stores named ones: compressed.
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        UseStyle("S0");
        // The schemes are written for S2 while S0 is in force, so the wizard has to read them from
        // the style chosen on the page.
        test::WriteColorSchemes("S2",
                                "<preset name=\"Warm\" MainColor0=\"804020FF\"/>"
                                "<preset name=\"Cold\" MainColor0=\"204080FF\"/>",
                                compressed);
        MStyleWizard wizard(MString("StyleWizard"));
        Show(&wizard);
        GoToPage(wizard, 1);
        MSelector* schemes = wizard.GetColorSchemeSelector();

        // Choosing S2 at index 2 replaces the scheme list with its two presets.
        Click(wizard.GetStyleSelector(), ItemCentre(wizard.GetStyleSelector(), 2));
        ASSERT_EQ(schemes->GetItemCount(), 2);
        // Each scheme shows its preview: the first cell, 24 x 24 pixels, in the
        // first main colour (blended onto the item, so within 1).
        scene.Windows().OnTimer(); // the GUI tick paints what changed
        scene.Pump();
        const MBitmap shown = scene.Presented(&wizard);
        const MColor colors[2] = {MColor(0x80, 0x40, 0x20, 255), MColor(0x20, 0x40, 0x80, 255)};
        for (int32_t i = 0; i < 2; ++i) {
            const MRect cell = schemes->GetItemRect(i);
            const MPoint origin = schemes->ControlToWindow(cell.GetTopLeft());
            int32_t pixels = 0;
            // The loop counts the pixels of each item within 1 of the scheme colour on every
            // channel; 24 * 24 = 576 of them means at least the whole first cell.
            for (int32_t y = 0; y < cell.GetHeight(); ++y)
                for (int32_t x = 0; x < cell.GetWidth(); ++x) {
                    const MColor p = shown.GetPixel(origin.x + x, origin.y + y);
                    pixels += std::abs(p.r - colors[i].r) <= 1 && std::abs(p.g - colors[i].g) <= 1
                        && std::abs(p.b - colors[i].b) <= 1;
                }
            EXPECT_GE(pixels, 24 * 24) << "scheme " << i;
        }
        // Choosing Cold, at index 1, records the style, the default-colours switch and the scheme,
        // and applies its colour at once.
        Click(schemes, ItemCentre(schemes, 1));
        EXPECT_EQ(wizard.GetSettings().GetAttribute(MString("Style"), MString()).ToUTF8(), "S2");
        EXPECT_EQ(wizard.GetSettings().GetAttribute(MString("SetDefaultColors"), 0), 1);
        EXPECT_EQ(wizard.GetSettings().GetAttribute(MString("ColorScheme"), -1), 1);
        EXPECT_EQ(Style().GetMainColor(0).ToString().ToUTF8(), "204080FF");

        // A style without a preset file has only the placeholder.
        Click(wizard.GetStyleSelector(), ItemCentre(wizard.GetStyleSelector(), 5));
        ASSERT_EQ(schemes->GetItemCount(), 1);
        EXPECT_EQ(wizard.GetSettings().GetAttribute(MString("Style"), MString()).ToUTF8(), "S5");
        EXPECT_EQ(wizard.GetSettings().GetAttribute(MString("ColorScheme"), -1), 0);
        EXPECT_EQ(Style().GetCurrentStyleName().ToUTF8(), "S5");
    }
}

// A colour scheme whose data cannot be decoded is listed with a blank preview;
// choosing it says why in a box and changes nothing, and the others still apply.
TEST_F(StyleWizardTest, ADamagedColourSchemeIsListedAndChangesNothing)
{
    // The last argument damages the preset at position 1, "Damaged"; the other two stay readable.
    test::WriteColorSchemes("S2",
                            "<preset name=\"Warm\" MainColor0=\"804020FF\"/>"
                            "<preset name=\"Damaged\" MainColor0=\"FF0000FF\"/>"
                            "<preset name=\"Cold\" MainColor0=\"204080FF\"/>",
                            true, 1);
    UseStyle("S2");
    const std::string colour = Style().GetMainColor(0).ToString().ToUTF8();

    MStyleWizard wizard(MString("StyleWizard")); // lists the schemes of the style in force
    Show(&wizard);
    GoToPage(wizard, 1);
    MSelector* schemes = wizard.GetColorSchemeSelector();
    ASSERT_EQ(schemes->GetItemCount(), 3);
    // A second manager for S2 shows what the wizard listed: the damaged entry gets a blank, fully
    // transparent bitmap of the same size as a good preview.
    MBaseStylePresetManager presets;
    presets.SetOwnerStyle(&Style());
    presets.SetStyleName(MString("S2"));
    MXMLItem document;
    ASSERT_TRUE(presets.LoadPresetDocument(document));
    std::vector<MContent> entries;
    presets.FillPresetEntries(document, entries, 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].GetText().ToUTF8(), "Damaged");
    const auto* blank = static_cast<const MBitmap*>(entries[1].GetData().image);
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->GetSize(), static_cast<const MBitmap*>(entries[0].GetData().image)->GetSize());
    EXPECT_EQ(blank->GetPixel(0, 0).ToString().ToUTF8(), "00000000");

    std::string shown;
    // The observer copies the text of whatever message box is answered, so the reason can be
    // checked after the click.
    MSetModalAnswerObserver([&](MControl* dialog, const MModalAnswer&) {
        if (auto* box = dynamic_cast<MMessageDialogWindow*>(dialog))
            shown = box->GetTextStatic()->GetContent().GetText().ToUTF8();
    });
    // An Ok answer is set up before the click that opens the box.
    test::AnswerEnd("", MModalValue::Ok);
    Click(schemes, ItemCentre(schemes, 1));
    // Cleared so later dialogs are not written into the local string.
    MSetModalAnswerObserver(nullptr);
    EXPECT_EQ(shown, "Source compressed stream has invalid content.");
    // Neither the selection, the settings, the colour nor the style moves after the failed choice.
    EXPECT_EQ(schemes->GetSelectedIndex(), 0) << "the scheme in force stays chosen";
    EXPECT_FALSE(wizard.GetSettings().HasAttribute(MString("SetDefaultColors")));
    EXPECT_EQ(Style().GetMainColor(0).ToString().ToUTF8(), colour);
    EXPECT_EQ(Style().GetCurrentStyleName().ToUTF8(), "S2");

    pw::headless::GetClock().Advance(1000); // a new click, not the second of a double-click
    // The scheme after the damaged one still applies normally.
    Click(schemes, ItemCentre(schemes, 2));
    EXPECT_EQ(wizard.GetSettings().GetAttribute(MString("ColorScheme"), -1), 2);
    EXPECT_EQ(Style().GetMainColor(0).ToString().ToUTF8(), "204080FF");
}

TEST_F(StyleWizardTest, DemonstrationControlsOfOneValueFollowEachOther)
{
    MStyleWizard wizard(MString("StyleWizard"));
    Show(&wizard);
    GoToPage(wizard, 3);
    // Twelve controls are three panels of four values each, so indices 0, 4 and 8 are the first
    // value of each panel.
    ASSERT_EQ(wizard.GetDemoControls().size(), 12u);
    // Panels in mode order, each with percents, volume, panorama and frequency.
    auto* slider = dynamic_cast<MTracker*>(wizard.GetDemoControls()[0]);
    auto* knob = dynamic_cast<MControlValue*>(wizard.GetDemoControls()[4]);
    auto* button = dynamic_cast<MControlValue*>(wizard.GetDemoControls()[8]);
    ASSERT_TRUE(slider && knob && button);
    const MString before = button->GetContent().GetText();
    // The wheel over the slider steps its value.
    const MPoint at = test::ControlWindowTest::ScreenPoint(slider, std::nullopt);
    // The wheel over the slider changes the value, and the knob and the button, which show the
    // same value, must follow.
    pw::headless::Wheel(3, pw::Point {at.x, at.y});
    scene.Pump();
    MEventProcessor::GetGlobal()->ProcessEvents();
    const MString now = slider->GetValue()->GetText();
    EXPECT_NE(now.ToUTF8(), before.ToUTF8());
    EXPECT_EQ(knob->GetContent().GetText().ToUTF8(), now.ToUTF8());
    EXPECT_EQ(button->GetContent().GetText().ToUTF8(), now.ToUTF8());
}

TEST_F(StyleWizardTest, FinishingWritesTheSharedSettingsWithTheEditorMode)
{
    fs::remove(SharedSettings());
    int step = 0;
    // The handler runs on each idle of the wizard's modal loop: it processes pending events, then
    // queues one click, either the first editor mode on page 3 while the mode is not yet 0, or
    // Next.
    MSetModalIdleHandler([&](MControl* window) {
        MEventProcessor::GetGlobal()->ProcessEvents();
        auto* wizard = dynamic_cast<MStyleWizard*>(window);
        ASSERT_NE(wizard, nullptr);
        // After 20 steps the loop is ended with None, so a wizard that never finishes cannot hang
        // the test; the check after the run tells a forced end from a real finish.
        if (++step > 20) {
            window->EndModal(int32_t(MModalValue::None));
            return;
        }
        if (wizard->GetCurrentPage() == 3 && MGetWindowsSwitches().editorMode != 0)
            QueueClick(wizard->GetEditorModeSelector(), ItemCentre(wizard->GetEditorModeSelector(), 0));
        else
            QueueClick(wizard->GetNextButton());
    });
    // It returns true only when the wizard was finished.
    EXPECT_TRUE(scene.Windows().RunStyleWizard());
    EXPECT_LE(step, 20);
    ASSERT_TRUE(fs::exists(SharedSettings()));
    MXMLItem saved;
    saved.LoadFromFile(MString::FromUTF8(SharedSettings().string()));
    EXPECT_EQ(saved.GetName().ToUTF8(), "StyleConfiguration");
    // Item 0 of the editor-mode selector is saved as "Sliders", and the style in force, S0, is
    // kept.
    EXPECT_EQ(saved.GetAttribute(MString("EditorMode"), MString()).ToUTF8(), "Sliders");
    EXPECT_EQ(saved.GetAttribute(MString("Style"), MString()).ToUTF8(), "S0");
}

TEST_F(StyleWizardTest, CancellingWritesNothing)
{
    fs::remove(SharedSettings());
    // Cancelling on the very first idle must leave the shared settings file unwritten.
    MSetModalIdleHandler([](MControl* window) { window->EndModal(int32_t(MModalValue::Cancel)); });
    EXPECT_FALSE(scene.Windows().RunStyleWizard());
    EXPECT_FALSE(fs::exists(SharedSettings()));
}

} // namespace
