// The style configuration window on the built-in style, driven by input
// injected through the headless window layer.
#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/dialogs/MTexturedStyleConfiguration.h"
#include "controls/editors/MSelector.h"
#include "foundation/events/MEvent.h"
#include "foundation/resources/MResourceLibrary.h"
#include "platform/window/Headless.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "tests/ui/style/PaintLog.h"
#include "tests/ui/style/StyleFixture.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/control/MCaptionButton.h"
#include "ui/style/MBaseStylePresetManager.h"
#include "ui/window/MModalAnswers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using test::Hex;

namespace {

namespace fs = std::filesystem;
namespace pw = platform::window;

// Counts the notifications of one event.
struct ChangeCounter : MEventTarget {
    // Number of OnChange calls so far; a test expects zero when the event must not fire.
    int count = 0;
    bool OnChange(MOnNotifyParams*)
    {
        ++count;
        return true;
    }
};

// The built-in style as "Minimalistic" of a styles folder that also holds
// "Other", a style of other colours.
class StyleConfigurationTest : public testing::Test {
protected:
    // Each test gets a fresh temporary styles folder holding two style files. It selects
    // "Minimalistic" through settings and parses it against the scene's windows, so Style() starts
    // every test on the built-in style.
    StyleConfigurationTest()
    {
        // The built-in style is copied under the name the settings pick, so it appears in the
        // styles list beside "Other".
        fs::copy_file(TARNWICK_BUILTIN_STYLE, styles.Path() / "Minimalistic.mstyle");
        fs::copy_file(test::CompleteStyleFile(), styles.Path() / "Other.mstyle");
        Style().SetStylesDirectory(MString::FromUTF8(styles.Path().string()));
        MXMLItem settings;
        settings.SetAttribute(MString("Style"), MString("Minimalistic"));
        // LoadSettings picks the style and ParseStyle then reads it; tests that change settings
        // repeat both steps in this order.
        Style().LoadSettings(settings);
        Style().ParseStyle(&scene.Windows());
    }
    ~StyleConfigurationTest() override
    {
        // Clears any idle handler a test installed, so later modal loops do not run it.
        MSetModalIdleHandler(nullptr);
        // Removes both styles' preset files, so schemes written by one test do not carry over to
        // the next.
        for (const char* style : {"Minimalistic", "Other"}) {
            MBaseStylePresetManager presets;
            presets.SetStyleName(MString(style));
            fs::remove(fs::path(presets.GetPresetFilePath().ToUTF8()));
        }
    }

    // The cast is unchecked, so every test relies on the scene's style being an MTexturedStyle.
    MTexturedStyle& Style() { return *static_cast<MTexturedStyle*>(scene.Windows().GetStyle()); }
    void Show(MControl* window)
    {
        // The window is shown and laid out before pumping, so the item and control rectangles the
        // click helpers read are valid.
        window->Show();
        window->Relayout();
        scene.Pump();
    }
    // A left click at the point of the control (its centre when not given), then what it posted.
    void Click(MControl* control, std::optional<MPoint> point = std::nullopt)
    {
        const MPoint at = test::ControlWindowTest::ScreenPoint(control, point);
        pw::headless::Click(pw::headless::MouseButton::Left, pw::Point {at.x, at.y});
        // The first pump delivers the injected input, ProcessEvents runs the handlers it posted,
        // and the second pump delivers what those handlers did to the windows.
        scene.Pump();
        MEventProcessor::GetGlobal()->ProcessEvents();
        scene.Pump();
    }
    // A click whose handler shows an error box, answered at once; the box's text.
    std::string ClickToErrorBox(MControl* control, std::optional<MPoint> point = std::nullopt)
    {
        std::string shown;
        // The observer sees every modal answered during the click, but only a message box records
        // its text, so shown stays empty when no error box appears.
        MSetModalAnswerObserver([&](MControl* dialog, const MModalAnswer&) {
            if (auto* box = dynamic_cast<MMessageDialogWindow*>(dialog))
                shown = box->GetTextStatic()->GetContent().GetText().ToUTF8();
        });
        // The answer is queued before the click, because the box is modal and opens inside Click.
        test::AnswerEnd("", MModalValue::Ok);
        Click(control, point);
        // Removed afterwards, so later modal windows in the test are not observed.
        MSetModalAnswerObserver(nullptr);
        return shown;
    }
    // Integer midpoint: (10,20)-(31,41) gives (20,30).
    static MPoint Centre(MRect r) { return MPoint((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2); }
    void ClickItem(MSelector* selector, int32_t index) { Click(selector, Centre(selector->GetItemRect(index))); }
    // The row must exist; its rectangle's centre becomes the click point relative to the list.
    static MPoint RowCentre(MStringListBox* list, const char* text)
    {
        return Centre(list->GetItemRect(list->FindItemByText(MString(text))));
    }
    void ClickRow(MStringListBox* list, const char* text) { Click(list, RowCentre(list, text)); }
    // Depth-first search of all descendants that returns the first child with that id. The parent
    // itself is not compared, and nullptr means no match.
    static MControl* Child(MControl* parent, const char* id)
    {
        for (MControl* child : parent->GetChildren()) {
            if (child->GetId() == MString(id))
                return child;
            if (MControl* found = Child(child, id))
                return found;
        }
        return nullptr;
    }
    // The control standing for a caption button of the colour panel.
    static MControl* CaptionButton(MControl* window, const char* name)
    {
        // The first caption button of the "colors" panel whose name matches wins; nullptr means
        // none did.
        for (MCaptionButton* button : Child(window, "colors")->GetOwnCaptionButtons())
            if (button->GetName() == MString(name))
                return button->GetButtonControl();
        return nullptr;
    }

    // Declared before scene, so the styles folder still exists while the scene is destroyed, since
    // members are destroyed in reverse order.
    test::TempDir styles;
    test::BuiltInStyleScene scene;
};

// One click on the X selector must set both factors and move the Y selector, without the Y
// selector sending its own change, which would apply the size a second time.
TEST_F(StyleConfigurationTest, LinkedSizesMoveTogetherInOneApply)
{
    MTexturedStyleConfiguration configuration(nullptr, &Style());
    Show(&configuration);
    // Counts change notifications from the Y selector, which must stay at zero when it only
    // follows X.
    ChangeCounter ySelector;
    configuration.GetSizeSelector(1)->NotifyEvents[MControl::NotifyChange].AddHandler(&ySelector,
                                                                                       &ChangeCounter::OnChange);
    ASSERT_TRUE(configuration.IsLinked());
    // Index 4 gives the factor 1.4 on both axes, as the checks below expect.
    ClickItem(configuration.GetSizeSelector(0), 4);
    EXPECT_EQ(configuration.GetSizeX().GetIndex(), 4);
    EXPECT_EQ(configuration.GetSizeY().GetIndex(), 4);
    EXPECT_EQ(configuration.GetSizeSelector(1)->GetSelectedIndex(), 4);
    EXPECT_DOUBLE_EQ(Style().GetResizeX(), 1.4);
    EXPECT_DOUBLE_EQ(Style().GetResizeY(), 1.4);
    EXPECT_EQ(ySelector.count, 0) << "the follower applied again";
    EXPECT_TRUE(configuration.IsChanged());
}

TEST_F(StyleConfigurationTest, UnlinkedSizesChangeIndependently)
{
    MTexturedStyleConfiguration configuration(nullptr, &Style());
    Show(&configuration);
    // The "Link" control toggles linking, which starts on, as the previous test asserts.
    Click(Child(&configuration, "Link"));
    ASSERT_FALSE(configuration.IsLinked());
    // With linking off, X index 3 gives 1.2 and leaves Y at 1.0; Y index 1 then gives 0.9 and
    // leaves X at 1.2.
    ClickItem(configuration.GetSizeSelector(0), 3);
    EXPECT_DOUBLE_EQ(Style().GetResizeX(), 1.2);
    EXPECT_DOUBLE_EQ(Style().GetResizeY(), 1.0);
    ClickItem(configuration.GetSizeSelector(1), 1);
    EXPECT_DOUBLE_EQ(Style().GetResizeX(), 1.2);
    EXPECT_DOUBLE_EQ(Style().GetResizeY(), 0.9);
}

TEST_F(StyleConfigurationTest, AnotherStyleBringsItsOwnColours)
{
    const std::string otherColor = "5A6A7FFF"; // the fixture definition's first colour
    MTexturedStyleConfiguration configuration(nullptr, &Style());
    Show(&configuration);
    *Style().GetMainColorPointer(0) = MColor(1, 2, 3, 255);
    configuration.OnColorsChanged();
    ASSERT_EQ(Hex(Style().GetMainColor(0)), "010203FF");
    // Switching style replaces the altered colour with Other's own and moves the presets to that
    // style's settings id.
    ClickRow(configuration.GetStylesList(), "Other");
    EXPECT_EQ(Style().GetCurrentStyleName().ToUTF8(), "Other");
    EXPECT_EQ(Hex(Style().GetMainColor(0)), otherColor);
    EXPECT_EQ(configuration.GetPresets().GetId().ToUTF8(), "StyleSettings_Other");
}

// The scheme in force is the second one; the second of "Other" cannot be
// decoded: choosing "Other" says why in a box and changes nothing.
TEST_F(StyleConfigurationTest, AStyleWhoseColourSchemeIsDamagedChangesNothing)
{
    // Minimalistic gets two plain schemes. Other gets compressed schemes whose entry at index 1 is
    // damaged, the index the settings below select.
    test::WriteColorSchemes("Minimalistic",
                            "<preset name=\"A\" MainColor0=\"101010FF\"/>"
                            "<preset name=\"B\" MainColor0=\"202020FF\"/>",
                            false);
    test::WriteColorSchemes("Other",
                            "<preset name=\"A\" MainColor0=\"303030FF\"/>"
                            "<preset name=\"Damaged\" MainColor0=\"404040FF\"/>",
                            true, 1);
    MXMLItem settings;
    settings.SetAttribute(MString("Style"), MString("Minimalistic"));
    // The settings pick scheme 1, so its colour 202020FF is in force before the window opens.
    settings.SetAttribute(MString("SetDefaultColors"), MString("1"));
    settings.SetAttribute(MString("ColorScheme"), MString("1"));
    Style().LoadSettings(settings);
    Style().ParseStyle(&scene.Windows());
    ASSERT_EQ(Hex(Style().GetMainColor(0)), "202020FF");

    MTexturedStyleConfiguration configuration(nullptr, &Style());
    Show(&configuration);
    MStringListBox* list = configuration.GetStylesList();
    EXPECT_EQ(ClickToErrorBox(list, RowCentre(list, "Other")),
              "Source compressed stream has invalid content.");
    // Nothing from the failed choice sticks: style name, colour, list selection and changed flag
    // all stay as before.
    EXPECT_EQ(Style().GetCurrentStyleName().ToUTF8(), "Minimalistic");
    EXPECT_EQ(Hex(Style().GetMainColor(0)), "202020FF");
    EXPECT_EQ(list->GetSelectedItem()->GetText().ToUTF8(), "Minimalistic");
    EXPECT_FALSE(configuration.IsChanged());
}

// The caption buttons that load a colour scheme straight away: one that cannot
// be decoded says why in a box and changes nothing; the others still load, and
// a plain click on the presets button still opens the preset window.
TEST_F(StyleConfigurationTest, PresetButtonsSayWhyADamagedSchemeChangesNothing)
{
    const char* const twoSchemes
        = "<preset name=\"A\" MainColor0=\"101010FF\"/><preset name=\"B\" MainColor0=\"202020FF\"/>";
    // One caption button per case, with the schemes written for it, the index of the damaged
    // scheme, and whether Control is held.
    struct Case {
        const char* button;
        bool control; // held during the click
        std::string presets;
        int32_t damaged;
    };
    const Case cases[] = {
        // From no current scheme, the previous one is the one before the last.
        {"PresetPrevious", false, twoSchemes + std::string("<preset name=\"C\"/>"), 1},
        {"PresetNext", false, twoSchemes, 0},
        {"PresetRandom", false, "<preset name=\"A\" MainColor0=\"101010FF\"/>", 0},
        {"PresetsButton", true, "<preset name=\"A\" MainColor0=\"101010FF\"/>", 0},
    };
    // The colour before any case; every failing case must leave it unchanged.
    const std::string colour = Hex(Style().GetMainColor(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each case rewrites Minimalistic's schemes, compressed with one damaged, then opens a new
        // window so the buttons read the new file.
        test::WriteColorSchemes("Minimalistic", c.presets, true, c.damaged);
        MTexturedStyleConfiguration configuration(nullptr, &Style());
        Show(&configuration);
        // Control is held on the presets button so it loads a scheme at once, unlike the plain
        // click at the end, which opens the preset window.
        if (c.control)
            pw::headless::KeyDown(pw::VK_CONTROL);
        const std::string shown = ClickToErrorBox(CaptionButton(&configuration, c.button));
        if (c.control)
            pw::headless::KeyUp(pw::VK_CONTROL);
        EXPECT_EQ(shown, "Source compressed stream has invalid content.");
        EXPECT_EQ(Hex(Style().GetMainColor(0)), colour);
        // A failed load leaves no preset current.
        EXPECT_TRUE(configuration.GetPresets().GetCurrentPreset().name.IsEmpty());
        EXPECT_FALSE(configuration.IsChanged());
        pw::headless::GetClock().Advance(1000); // a new click, not the second of a double-click
    }

    MTexturedStyleConfiguration configuration(nullptr, &Style());
    Show(&configuration);
    // Written after the window opens. From no current scheme, Next loads index 0 ("A"), as the
    // PresetNext case shows, so the damaged entry at index 1 is not touched.
    test::WriteColorSchemes("Minimalistic", twoSchemes, true, 1);
    Click(CaptionButton(&configuration, "PresetNext"));
    EXPECT_EQ(Hex(Style().GetMainColor(0)), "101010FF");
    EXPECT_EQ(configuration.GetPresets().GetCurrentPreset().name.ToUTF8(), "A");
    pw::headless::GetClock().Advance(1000);
    // The preset window opens with the damaged scheme among the others, to delete or replace it.
    Click(CaptionButton(&configuration, "PresetsButton"));
    EXPECT_NE(configuration.GetPresets().GetPresetWindow(), nullptr);
}

TEST_F(StyleConfigurationTest, CancelRestoresWhatWasInForceAndStillAnswersChanged)
{
    // Main colours 0 to 3 as they are before the window opens; cancel must bring all four back.
    const std::string colors[4] = {Hex(Style().GetMainColor(0)), Hex(Style().GetMainColor(1)),
                                   Hex(Style().GetMainColor(2)), Hex(Style().GetMainColor(3))};
    // Each time the modal loop would wait: what the last click posted is
    // delivered, then the next click is queued for the loop to handle.
    int step = 0;
    // The idle handler drives the whole modal session: step 0 picks Other, step 1 clicks size
    // index 6 on X, and step 2 inverts colours. Step 3 changes colour 2, checks the state and
    // clicks cancel.
    MSetModalIdleHandler([&](MControl* window) {
        // Delivers what the previous click posted before the next click is queued.
        MEventProcessor::GetGlobal()->ProcessEvents();
        auto* configuration = dynamic_cast<MTexturedStyleConfiguration*>(window);
        // ASSERT_NE returns only from this lambda, not from the test.
        ASSERT_NE(configuration, nullptr);
        auto queueClick = [](MControl* control, std::optional<MPoint> point = std::nullopt) {
            const MPoint at = test::ControlWindowTest::ScreenPoint(control, point);
            pw::headless::Click(pw::headless::MouseButton::Left, pw::Point {at.x, at.y});
        };
        // step counts the waits; after the cancel click the loop ends with step at 4.
        switch (step++) {
        case 0: {
            MStringListBox* list = configuration->GetStylesList();
            queueClick(list, Centre(list->GetItemRect(list->FindItemByText(MString("Other")))));
            break;
        }
        case 1:
            queueClick(configuration->GetSizeSelector(0), Centre(configuration->GetSizeSelector(0)->GetItemRect(6)));
            break;
        case 2:
            queueClick(CaptionButton(configuration, "InvertColors"));
            break;
        case 3:
            *Style().GetMainColorPointer(2) = MColor(9, 8, 7, 255);
            configuration->OnColorsChanged();
            EXPECT_EQ(Style().GetCurrentStyleName().ToUTF8(), "Other");
            // Size index 6 was clicked on X only; linking gives Y the same 1.8.
            EXPECT_DOUBLE_EQ(Style().GetResizeY(), 1.8);
            EXPECT_EQ(Style().GetInvertColors(), 1);
            queueClick(Child(configuration, "cancel"));
            break;
        default:
            // The cancel button ends the window before this; a stuck run ends here.
            window->EndModal(int32_t(MModalValue::None));
        }
    });
    // Per the test's name, ShowConfiguration still answers true after cancel because changes were
    // made during the session.
    EXPECT_TRUE(Style().ShowConfiguration(nullptr));
    EXPECT_EQ(step, 4) << "the cancel button ended the window";
    EXPECT_EQ(Style().GetCurrentStyleName().ToUTF8(), "Minimalistic");
    EXPECT_DOUBLE_EQ(Style().GetResizeX(), 1.0);
    EXPECT_DOUBLE_EQ(Style().GetResizeY(), 1.0);
    EXPECT_EQ(Style().GetInvertColors(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Hex(Style().GetMainColor(i)), colors[i]) << i;
}

// The style reads a factor beyond the last step as the last step, so the
// window shows what the style paints with.
TEST_F(StyleConfigurationTest, FactorAboveTheLastStepShowsAsTheLastStep)
{
    // Starting from the current saved settings keeps the style name, so only the two factors
    // change.
    MXMLItem settings;
    Style().SaveSettings(settings);
    // 3.0 lies beyond the last step: the selectors show index 8 and the style uses 2.5.
    settings.SetAttribute(MString("ResizeX"), 3.0);
    settings.SetAttribute(MString("ResizeY"), 3.0);
    Style().LoadSettings(settings);
    Style().ParseStyle(&scene.Windows());
    // The window is never shown; the selector indexes are read from the style when the window is
    // built.
    MTexturedStyleConfiguration configuration(nullptr, &Style());
    for (int axis = 0; axis < 2; ++axis)
        EXPECT_EQ(configuration.GetSizeSelector(axis)->GetSelectedIndex(), 8) << axis;
    EXPECT_EQ(configuration.GetSizeX().GetText().ToUTF8(), "250%");
    EXPECT_DOUBLE_EQ(Style().GetResizeX(), 2.5);
    // Reading 3.0 as 2.5 does not count as a change made in the window.
    EXPECT_FALSE(configuration.IsChanged());
}

TEST_F(StyleConfigurationTest, GoldenWindowAtFactorOne)
{
    MTexturedStyleConfiguration configuration(nullptr, &Style());
    // Without saved state or centring, the rendered image does not depend on earlier runs or on
    // the screen.
    configuration.SetAutoSaveState(false);
    configuration.SetMoveToScreenCenter(false);
    Show(&configuration);
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(&configuration),
                                    "style/configuration_window_1.0.png"));
}

} // namespace
