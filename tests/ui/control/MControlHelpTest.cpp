/*
 * Tests how controls build and show help: the help text assembled from a control's own help, its
 * caption buttons, its visible children and any help containers; when the help caption button is
 * kept; what the help key and ShowHelp open; how a close request consults QueryClose; when the
 * screenshot button writes numbered PNG files; and that a caption button click reaches its
 * handler. The fixture installs a modal-answer observer that records each modal window shown, so
 * tests assert on the recorded strings. Expected help texts are built from the shared markup
 * pieces below and must match the builder's output character for character.
 */
#include "controls/basic/MStatic.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/app/MModule.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/Headless.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MCaptionButton.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace test;

namespace {

namespace headless = platform::window::headless;

// Every help fragment in the expected text is preceded by Separator, including the first one right
// after Header.
const std::string Separator = "<justify><s/></justify>";
// Header opens every non-empty help text the tests expect; a text with no help and no usage part
// has no Header at all.
const std::string Header
    = "<tagset name=\"name\"><b><cred></tagset><tagset name=\"shortcut\"><p><cgreen></tagset>"
      "<tagset name=\"shortcutnop\"><cgreen></tagset><tagset name=\"control\"><cgreen></tagset>"
      "<tagset name=\"value\"><cgreen></tagset><tagset name=\"reference\"><cred><i></tagset>"
      "<tagset name=\"symbol\"><cgreen></tagset><tagset name=\"example\"><i></tagset>"
      "<tagset name=\"range\"><cgreen></tagset>";
// Hint ends the text only when more than the control's own help was collected, as in the group
// case; own help alone gets no Hint.
const std::string Hint = "<p/><p><i><cgreen>"
    + Translated("Move mouse cursor on a control and press F1 to get "
                 "detailed info about it. If the F1 key is captured by "
                 "another application, try using Ctrl+F1 or Ctrl+H.")
    + "</cgreen></i></p>";
// Meaning is expected only when the help text is followed by a usage part, as in the parent-help
// case.
const std::string Meaning
    = "<center invert=1 singleline=1><l2>" + Translated("Control meaning") + "</l2></center>";
// Usage opens a table row and cell; the expected strings close them with "</td></tr>" after the
// usage items.
const std::string Usage = "<center invert=1 singleline=1><l2>" + Translated("General control usage")
    + "</l2></center><tr><td><justify></justify>";

// A control with a general usage part in its documentation.
class UsageControl : public MControl {
public:
    using MControl::MControl;
    // Base documentation is generated first, then the "control" attribute and two "controlitem"
    // children are added. The expected output shows the attribute text followed by each item as an
    // <li>, in creation order.
    void GenerateDoc(MXMLItem& item) override
    {
        MControl::GenerateDoc(item);
        item.SetAttribute(MString("control"), MString("Drag it."));
        for (const char* text : {"one", "two"})
            (new MXMLItem(&item, MString("controlitem")))->SetText(MString(text));
    }
    // Returning true adds the usage part to the help text and counts as something to show when
    // deciding whether the help button is kept.
    bool HasUsageHelp() override { return true; }
};

// A window that answers the close request as told and counts the questions.
class AskingWindow : public MControl {
public:
    using MControl::MControl;
    // Counts every call so a test can check that each close attempt asks exactly once; the answer
    // comes from allow.
    bool QueryClose() override
    {
        ++asked;
        return allow;
    }
    int asked = 0;
    bool allow = false;
};

class MControlHelp : public ControlWindowTest {
protected:
    MControlHelp()
    {
        // Each modal window passes through here. dynamic_cast separates message dialogs from the
        // help viewer.
        MSetModalAnswerObserver([this](MControl* window, const MModalAnswer&) {
            auto* dialog = dynamic_cast<MMessageDialogWindow*>(window);
            // A message dialog with a text static records its text; any other window records
            // "viewer:" plus its caption, e.g. "viewer:" followed by the translated "Information"
            // for the help viewer.
            shown.push_back(dialog && dialog->GetTextStatic()
                                ? dialog->GetTextStatic()->GetContent().GetText().ToUTF8()
                                : "viewer:" + window->GetCaption().ToUTF8());
        });
    }
    // Removes the observer because its lambda captures this and would otherwise outlive the
    // fixture.
    ~MControlHelp() override { MSetModalAnswerObserver(nullptr); }

    // Mode defaults to 0; the empty-help case also checks mode 1.
    static std::string Text(MControl* control, int32_t mode = 0)
    {
        return MWindows::BuildHelpText(mode, control).ToUTF8();
    }

    std::vector<std::string> shown;
};

// The child is created with parent as its parent, so it is found when the parent collects help; an
// empty help string means the child contributes nothing.
MControl* Child(MControl* parent, const char* id, const char* help)
{
    auto* child = new MControl(parent, MString(id));
    child->SetHelp(MString(help));
    return child;
}

TEST_F(MControlHelp, TextAssembly)
{
    auto window = MakeWindow("w", MPoint(300, 200));
    MControl* own = Child(window.get(), "own", "Own help.");
    // Own help alone gives Header, one Separator and the text.
    EXPECT_EQ(Text(own), Header + Separator + "Own help.") << "own help alone: no hint";

    MControl* group = Child(window.get(), "group", "Group.");
    Child(group, "a", "A.");
    // "silent" has empty help and is skipped. "hidden" is excluded by its visible flag. "inner"
    // has no help of its own but is a help container, so its child "B." is still collected.
    Child(group, "silent", "");
    MControl* hidden = Child(group, "hidden", "Hidden.");
    hidden->SetVisibleFlag(false);
    MControl* inner = Child(group, "inner", "");
    inner->SetHelpContainer(true);
    Child(inner, "b", "B.");
    auto* button = new MCaptionButton(MString("x"), MContent(), false, MValueLink());
    button->SetHelp(MString("Button."));
    group->AddCaptionButton(button);
    // Resulting order: the group's own help, then the caption button, then "A.", then "B." reached
    // through inner, and finally Hint.
    EXPECT_EQ(Text(group),
              Header + Separator + "Group." + Separator + "Button." + Separator + "A." + Separator + "B."
                  + Hint)
        << "caption buttons, then visible children in order, help containers recursively";
    // With FlagContributesHelp cleared, only the group's own text remains.
    group->SetFlag(MControl::FlagContributesHelp, false);
    EXPECT_EQ(Text(group), Header + Separator + "Group.") << "without flag 58 nothing is collected";

    MControl* parent = Child(window.get(), "parent", "Parent.");
    auto* usage = new UsageControl(parent, MString("usage"));
    usage->SetHelp(MString("Child."));
    // With parent help in use, "Parent." replaces "Child.". Because UsageControl also has usage
    // help, the Meaning heading and a "<p/>" come before the usage part.
    usage->SetUseParentHelp(true);
    EXPECT_EQ(Text(usage),
              Header + Meaning + Separator + "Parent." + "<p/>" + Usage + "Drag it.<li>one</li><li>two</li>"
                  + "</td></tr>")
        << "the parent's info replaces the child's; the child's usage part stays";

    auto* bare = new UsageControl(window.get(), MString("bare"));
    // Without any help text there is neither Meaning nor Separator, only Header followed by the
    // usage part.
    EXPECT_EQ(Text(bare), Header + Usage + "Drag it.<li>one</li><li>two</li></td></tr>")
        << "usage part alone";

    MControl* nothing = Child(window.get(), "nothing", "");
    // Empty help and no usage part give an empty string in both modes, without even Header.
    EXPECT_EQ(Text(nothing), "");
    EXPECT_EQ(Text(nothing, 1), "");
}

TEST_F(MControlHelp, HelpButtonKeptOnlyWithSomethingToShow)
{
    struct Case {
        const char* what;
        const char* help;
        bool container;
        const char* childHelp; // null: no child
        bool buttonHelp;
        bool usage;
        bool kept;
    };
    // The last case shows that a help container keeps no help button, even with a child and a
    // caption button that both have help.
    const Case cases[] = {
        {"own help", "Help.", false, nullptr, false, false, true},
        {"nothing", "", false, nullptr, false, false, false},
        {"a child with help", "", false, "Child.", false, false, true},
        {"a child without help", "", false, "", false, false, false},
        {"a caption button with help", "", false, nullptr, true, false, true},
        {"usage help", "", false, nullptr, false, true, true},
        {"help container, children with help", "", true, "Child.", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = MakeWindow("w", MPoint(300, 200));
        MControl* control = c.usage ? new UsageControl(window.get(), MString("c"))
                                    : new MControl(window.get(), MString("c"));
        control->SetHelp(MString(c.help));
        control->SetHelpContainer(c.container);
        // Both buttons are requested so the check can confirm that only ButtonHelp is ever
        // removed.
        control->SetShowHelp(MControl::ButtonHelp | MControl::ButtonClose);
        if (c.childHelp)
            Child(control, "child", c.childHelp);
        if (c.buttonHelp) {
            auto* button = new MCaptionButton(MString("x"), MContent(), false, MValueLink());
            button->SetHelp(MString("Button."));
            control->AddCaptionButton(button);
        }
        // The decision uses the state set up above: own help, children, caption buttons, usage and
        // the container flag.
        control->HideHelpButtonWithoutHelp();
        EXPECT_EQ((control->GetCaptionButtons() & MControl::ButtonHelp) != 0, c.kept);
        EXPECT_TRUE(control->GetCaptionButtons() & MControl::ButtonClose);
    }

    // At the next rectangle update, for a control with a caption only.
    auto window = MakeWindow("w", MPoint(300, 200));
    MControl* plain = Child(window.get(), "plain", "");
    MControl* captioned = Child(window.get(), "captioned", "");
    // Both controls have empty help. After showing, the captioned one has no caption buttons left,
    // while the plain one keeps ButtonHelp.
    captioned->SetCaption(MString("Captioned"), 1);
    for (MControl* control : {plain, captioned})
        control->SetShowHelp(MControl::ButtonHelp);
    ShowWindow(window.get());
    EXPECT_EQ(plain->GetCaptionButtons(), MControl::ButtonHelp);
    EXPECT_EQ(captioned->GetCaptionButtons(), 0);
}

TEST_F(MControlHelp, F1OpensTheHelpViewerAndNothingWithoutHelp)
{
    auto window = MakeWindow("w", MPoint(300, 200));
    MControl* helped = Child(window.get(), "helped", "<name>Helped</name> does things.");
    helped->SetPosition(MPoint(10, 10));
    helped->SetSize(MPoint(60, 40));
    MControl* silent = Child(window.get(), "silent", "");
    silent->SetPosition(MPoint(100, 10));
    silent->SetSize(MPoint(60, 40));
    ShowWindow(window.get());

    // The answer is queued before the key so the viewer's modal loop is ended by clicking
    // "okbutton". A modal answer count of 0 afterwards shows it was used.
    AnswerClick("", "okbutton");
    // The help key is sent to the window, but the control under the mouse decides what is shown,
    // so the mouse is moved over the control first.
    NativeMove(helped);
    NativeKey(window.get(), 112);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "viewer:" + Translated("Information"));
    EXPECT_EQ(MCountModalAnswers(), 0);

    shown.clear();
    NativeMove(silent);
    NativeKey(window.get(), 112);
    EXPECT_TRUE(shown.empty()) << "F1 over a control without help shows nothing";

    // ShowHelp with mode 1 on a control without help opens the "Sorry" message dialog instead of
    // nothing, so an Ok answer is queued for it.
    AnswerEnd("", MModalValue::Ok);
    silent->ShowHelp(1, silent);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Translated("Sorry, no help is defined for this control."));
}

TEST_F(MControlHelp, CloseButtonAsksTheWindow)
{
    auto window = MakeWindow<AskingWindow>("asking", MPoint(300, 200));
    ShowWindow(window.get());
    // While allow is false, the window is asked once and stays visible.
    window->CloseIfAllowed();
    EXPECT_EQ(window->asked, 1);
    EXPECT_TRUE(window->IsVisible());
    window->allow = true;
    // Once allow is true, the same call asks again and hides the window.
    window->CloseIfAllowed();
    EXPECT_EQ(window->asked, 2);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(MControlHelp, ScreenshotOnlyWithCtrlShiftWithoutAlt)
{
    auto window = MakeWindow("w", MPoint(120, 80));
    ShowWindow(window.get());
    // count only counts ".png" entries, so other files in the user screenshot folder do not affect
    // the expected totals.
    const std::filesystem::path folder
        = std::filesystem::path(MModule::GetDataPath_User(MString("SCREENSHOTS"), false).ToUTF8());
    const auto count = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            n += entry.path().extension() == ".png";
        return n;
    };
    struct Case {
        std::vector<int32_t> keys;
        int files;
    };
    // Keys are held down around the button handler. The file count is cumulative: {}, {17} and
    // {17,18,16} add nothing, {17,16} writes the first file and {16,17} the second, so the press
    // order of those two keys does not matter.
    const Case cases[] = {{{}, 0}, {{17}, 0}, {{17, 18, 16}, 0}, {{17, 16}, 1}, {{16, 17}, 2}};
    for (const Case& c : cases) {
        for (int32_t key : c.keys)
            headless::KeyDown(key);
        window->OnScreenshotCaptionButton();
        for (int32_t key : c.keys)
            headless::KeyUp(key);
        // Events are pumped after the keys are released, before the folder is counted.
        Pump();
        EXPECT_EQ(count(), c.files);
    }
    // The two screenshots take two-digit names starting at 00.
    EXPECT_TRUE(std::filesystem::exists(folder / "00.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "01.png"));

    // Names run to 99; with all taken, 99 is overwritten.
    for (int n = 2; n < 100; ++n)
        std::ofstream(folder / ((n < 10 ? "0" : "") + std::to_string(n) + ".png"));
    // With 02 to 99 created as empty files there is no free name left. The next screenshot keeps
    // the count at 100 and gives 99.png content, while 98.png stays empty.
    headless::KeyDown(17);
    headless::KeyDown(16);
    window->OnScreenshotCaptionButton();
    headless::KeyUp(16);
    headless::KeyUp(17);
    EXPECT_EQ(count(), 100);
    EXPECT_GT(std::filesystem::file_size(folder / "99.png"), 0u);
    EXPECT_EQ(std::filesystem::file_size(folder / "98.png"), 0u);
}

TEST_F(MControlHelp, OwnCaptionButtonClickFiresItsEvent)
{
    auto window = MakeWindow("w", MPoint(300, 200));
    auto* button = new MCaptionButton(MString("x"), MContent(), false, MValueLink());
    window->AddCaptionButton(button);
    // The handler stores the sender and the item so the test can check both.
    struct Listener : MEventTarget {
        void OnClick(MOnItemParams<MCaptionButton*>* params)
        {
            sender = params->sender;
            item = params->item;
        }
        MObject* sender = nullptr;
        MCaptionButton* item = nullptr;
    } listener;
    button->ClickEvent.AddHandler(&listener, &Listener::OnClick);
    // The event's sender is the window that owns the button, not the button itself.
    window->FireCaptionButtonClick(button);
    EXPECT_EQ(listener.sender, window.get());
    EXPECT_EQ(listener.item, button);
}

} // namespace
