// The configuration, component and directory pages inside the wizard over
// small scripts, on the headless layer. Each script starts with a one-text
// start page, so that nothing is installed while the window is built.
#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/dialogs/MDirectoryDialog.h"
#include "controls/edit/MEdit.h"
#include "foundation/streams/MMemoryStream.h"
#include "platform/window/VirtualKeys.h"
#include "setup/install/MInstallChoices.h"
#include "setup/install/MRegistration.h"
#include "setup/script/MPathMacros.h"
#include "setup/wizard/MComponentSetupPage.h"
#include "setup/wizard/MConfigurationSetupPage.h"
#include "setup/wizard/MDirectorySetupPage.h"
#include "tests/setup/wizard/WizardRun.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/NestedFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using namespace test;
namespace pw = platform::window;

// Each test works in its own folder named after the test, with empty user-data and registry
// folders, so paths remembered and entries registered by earlier tests do not change the pages'
// proposals. Build makes the script and the wizard over it. PageOf, ChildOf, Element and Attribute
// reach into them, and run holds the trace of the modal answers a test queues.
class ChoicePages : public testing::Test {
protected:
    void SetUp() override
    {
        work = SandboxRoot() / "choices" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove_all(UserData());
        // The registry: no installation of the fixture from an earlier test.
        fs::remove_all(fs::path(MFile::GetSystemPath(0).ToUTF8()));
        fs::create_directories(fs::path(MFile::GetSystemPath(0).ToUTF8()));
        WriteBytes(program, "#!/bin/sh\n");
    }
    void TearDown() override
    {
        // The wizard goes before the 64-bit override is set back to -1, so a test that forced a
        // 32-bit system with MOverrideWindows64Bit(0) does not pass that on.
        wizard.reset();
        MOverrideWindows64Bit(-1);
    }

    // The wizard over a script made of the body, shown on its start page.
    MSetupWindow& Build(const std::string& body)
    {
        // Every script carries the name "Choice Fixture", which the refusal box for an existing
        // installation quotes.
        const std::string markup = "<install name=\"Choice Fixture\"><onstart><info title=\"Start\"/></onstart>"
            + body + "</install>";
        // Build may be called again inside a test, once per case; each call replaces both the
        // script and the wizard.
        script = std::make_unique<MLargeResourceLibrary>();
        MMemoryStream stream(markup.data(), int32_t(markup.size()));
        script->LoadFromStream(stream);
        wizard = std::make_unique<MSetupWindow>(*script, MString::FromUTF8(program.string()));
        return *wizard;
    }
    template <typename Page>
    Page& PageOf(const char* id)
    {
        // A page of another type makes the reference dynamic_cast throw std::bad_cast, and a
        // missing id throws too. Either way the test fails with a message instead of dereferencing
        // null.
        for (int32_t i = 0; i < wizard->Pages.GetCount(); ++i)
            if (wizard->Pages.GetItem(i)->GetId() == id)
                return dynamic_cast<Page&>(*wizard->Pages.GetItem(i));
        throw std::runtime_error(std::string("no page ") + id);
    }
    static MControl* ChildOf(MControl& parent, const char* id)
    {
        // Only direct children are searched; a control nested deeper gives null.
        for (MControl* child : parent.GetChildren())
            if (child->GetId() == id)
                return child;
        return nullptr;
    }
    std::string Current() { return wizard->GetCurrentPage()->GetId().ToUTF8(); }
    MXMLItem& Element(const char* name, const char* id, const char* attribute = "id")
    {
        // The default attribute is "id"; files elements have none, so they are looked up by name,
        // as in Element("files", "Part 1", "name").
        return *script->FindSubItem(MString(name), MString(attribute), MString(id));
    }
    std::string Attribute(MXMLItem& element, const char* name) { return element.GetAttribute(name).ToUTF8(); }
    static std::string Str(const fs::path& path) { return path.string(); }
    // The longest path the system takes is 4,095 bytes: a folder below the
    // one given of the length given, in names of the letter given.
    static std::string PathOfLength(const fs::path& below, size_t length, char letter)
    {
        std::string path = Str(below);
        // Whole names of 200 letters (201 bytes with their slash) are added while more than 201
        // bytes remain, then one last name fills the rest exactly, so no name passes 200 bytes.
        // For a 50-byte folder and length 500 the path grows to 251, then 452, then "/" and 47
        // letters make 500. The length must exceed the folder's own path.
        while (length - path.size() > 201)
            path += "/" + std::string(200, letter);
        return path + "/" + std::string(length - path.size() - 1, letter);
    }

    fs::path work;
    // The program lies beside the per-test work folders, so clearing a work folder in SetUp leaves
    // it alone.
    fs::path program = SandboxRoot() / "choices-program";
    WizardRun run;
    std::unique_ptr<MLargeResourceLibrary> script;
    std::unique_ptr<MSetupWindow> wizard;
};

// A directory the files use, so that the directory page is shown.
const std::string UsedFolder = "<directory id=\"destination\" name=\"Folder\" default=\"{programfiles}/Fixture\"/>";

TEST_F(ChoicePages, TheConfigurationStoredByNextOrWhenThePageIsPassedOver)
{
    struct Case {
        const char* configurations;
        const char* tick; // the box ticked on the page, or null when the page is passed over
        const char* id;
        int32_t setup;
        int32_t x64;
        const char* after; // the page that follows
    };
    // A configuration with windows="0" is not offered. When exactly one is left, the page is
    // passed over and that one is stored; with two or more, the page waits for a tick. The setup
    // value then picks the next page: 1 leads to the components, 0 straight to the directories. In
    // the last case none is left, so the id stays empty with setup 1 and x64 0.
    const Case cases[] = {
        {"<configuration id=\"only\" name=\"Only\" setup=\"0\" x64=\"1\"/>", nullptr, "only", 0, 1,
         "directories"},
        {"<configuration id=\"a\" name=\"A\"/><configuration id=\"b\" name=\"B\" windows=\"0\"/>", nullptr,
         "a", 1, 0, "components"},
        {"<configuration id=\"a\" name=\"A\"/><configuration id=\"b\" name=\"B\"/>"
         "<configuration id=\"c\" name=\"C\" setup=\"0\">Third</configuration>",
         "c", "c", 0, 0, "directories"},
        {"<configuration id=\"a\" name=\"A\" setup=\"0\"/><configuration id=\"b\" name=\"B\" x64=\"1\"/>",
         "b", "b", 1, 1, "components"},
        {"<configuration id=\"win\" name=\"W\" windows=\"0\" setup=\"0\" x64=\"1\"/>"
         "<configuration id=\"full\" name=\"F\" setup=\"0\" x64=\"1\"/>",
         nullptr, "full", 0, 1, "directories"},
        // Nothing offered: the window keeps its defaults.
        {"<configuration id=\"a\" name=\"A\" windows=\"0\"/>", nullptr, "", 1, 0, "components"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configurations);
        Build(std::string(c.configurations) + UsedFolder + "<files name=\"Main\" destination=\"{destination}\"/>");
        auto& page = PageOf<MConfigurationSetupPage>("configuration");
        // Leaves the start page, landing on the configuration page or past it when that page is
        // passed over.
        wizard->OnNext();
        if (c.tick) {
            ASSERT_EQ(Current(), "configuration");
            // The first box offered is preselected, and ticking another unticks it.
            const auto& members = page.GetGroup().GetMembers();
            EXPECT_EQ(page.GetGroup().GetSelected(), members.front());
            EXPECT_EQ(members.front()->GetCheckState(), 1);
            auto* box = dynamic_cast<MCheckBox*>(ChildOf(page, c.tick));
            ASSERT_NE(box, nullptr);
            box->Toggle();
            EXPECT_EQ(members.front()->GetCheckState(), 0);
            EXPECT_EQ(box->GetCheckState(), 1);
            wizard->OnNext();
        }
        EXPECT_EQ(Current(), c.after);
        EXPECT_EQ(wizard->ConfigurationId.ToUTF8(), c.id);
        EXPECT_EQ(wizard->Setup, c.setup);
        EXPECT_EQ(wizard->X64, c.x64);
        // The 64-bit names exist only after a 64-bit choice.
        EXPECT_EQ(wizard->ExpandPathMacros(MString("{programfiles64}")) == "{programfiles64}", c.x64 == 0);
    }
}

TEST_F(ChoicePages, ASixtyFourBitConfigurationOnAThirtyTwoBitSystemIsRefused)
{
    // This forces a 32-bit system, so the x64 box is offered but disabled. The first round lists
    // it first; the second lists it second and ticks it by code.
    MOverrideWindows64Bit(0);
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first);
        run.trace.clear();
        const std::string wide = "<configuration id=\"wide\" name=\"Wide\" x64=\"1\"/>";
        const std::string narrow = "<configuration id=\"narrow\" name=\"Narrow\"/>";
        Build((first ? wide + narrow : narrow + wide) + UsedFolder
              + "<files name=\"Main\" destination=\"{destination}\"/>");
        auto& page = PageOf<MConfigurationSetupPage>("configuration");
        auto* wideBox = dynamic_cast<MCheckBox*>(ChildOf(page, "wide"));
        auto* narrowBox = dynamic_cast<MCheckBox*>(ChildOf(page, "narrow"));
        EXPECT_FALSE(wideBox->IsEnabled());
        if (!first)
            wideBox->Toggle(); // a disabled box ticked by code is still refused
        // The queued answers: Next off the start page, then Next on the configuration page, which
        // opens the error box. Then Button0 for the box, a tick of "narrow", and Next to the
        // components.
        for (const char* control : {"Next", "Next"})
            run.Click(control);
        run.Click("Button0", "next");
        run.Click("narrow");
        run.Click("Next");
        // With the queue used up, the components page is left unanswered and Run returns -99. The
        // trace then holds six entries, with the error box third.
        EXPECT_EQ(wizard->Run(), -99);
        ASSERT_EQ(run.trace.size(), 6u);
        EXPECT_EQ(run.trace[2], "box \"Error\" \"This configuration does not support 32-bit operating system.\" "
                                "-> Button0");
        EXPECT_EQ(run.trace[3], "configuration [PNE] -> narrow");
        EXPECT_EQ(run.trace[5], "components [PNE] -> unanswered");
        EXPECT_EQ(narrowBox->GetCheckState(), 1);
        EXPECT_EQ(wizard->ConfigurationId.ToUTF8(), "narrow");
        EXPECT_EQ(wizard->X64, 0);
    }
}

TEST_F(ChoicePages, AConfigurationWithoutIdOrNameEndsTheWindow)
{
    // Each round leaves out one of the two attributes, and building the wizard throws with that
    // attribute's name.
    for (const char* missing : {"id", "name"}) {
        const std::string configuration = std::string("<configuration ") + (std::string(missing) == "id" ? "" : "id=\"a\" ")
            + (std::string(missing) == "name" ? "" : "name=\"A\" ") + "/>";
        EXPECT_EQ(ExceptionMessage([&] { Build(configuration); }),
                  "Could not find required attribute (" + std::string(missing) + ").");
    }
}

// Like the payload's script: required resources and presets, two "VST
// plugins" elements, and copies for three other plugin kinds.
const std::string PluginComponents = UsedFolder
    + "<files name=\"Resources\" destination=\"{destination}\" required=\"1\"/>"
      "<files name=\"Presets\" destination=\"{destination}\" required=\"1\"/>"
      "<files name=\"VST plugins\" destination=\"{destination}\" required=\"0\">Plugins.<copy name=\"AU plugins\" "
      "destination=\"{destination}\" windows=\"0\"/><copy name=\"VST3 plugins\" destination=\"{destination}\" "
      "windows=\"1\"/></files>"
      "<files name=\"VST plugins\" destination=\"{destination}\" required=\"0\"><copy name=\"AU plugins\" "
      "destination=\"{destination}\" windows=\"0\"/><copy name=\"AAX plugins\" destination=\"{destination}\" "
      "windows=\"1\"/></files>";

TEST_F(ChoicePages, ComponentsLikeThePayloadsAsBoxesAndTheirEnabledAttributes)
{
    Build(PluginComponents);
    // Resources and Presets are required and get no box, and the AU plugins copies are not for
    // this system. That leaves three boxes, with both VST plugins elements sharing the first row,
    // whose element count is 2.
    auto& page = PageOf<MComponentSetupPage>("components");
    wizard->OnNext();
    ASSERT_EQ(Current(), "components");
    // Up to eight components are shown as boxes while the list stays hidden; the next test shows
    // nine switching to the list.
    EXPECT_FALSE(page.GetList()->IsVisible());
    ASSERT_EQ(page.GetBoxes().GetCount(), 3);
    const char* names[] = {"VST plugins", "VST3 plugins", "AAX plugins"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(page.GetBoxes().GetItem(i)->GetId().ToUTF8(), "CheckBox" + std::to_string(i));
        EXPECT_EQ(page.GetBoxes().GetItem(i)->GetCheckState(), 1);
        EXPECT_EQ(page.GetList()->GetItem(i)->name.ToUTF8(), names[i]);
    }
    EXPECT_EQ(page.GetList()->GetItem(0)->elements.GetCount(), 2);
    // Unticking the first box sets enabled to 0 on both VST plugins elements. The AU copies are 0
    // as foreign elements, while the VST3 and AAX copies keep their own ticked boxes and stay 1.
    page.GetBoxes().GetItem(0)->Toggle();
    wizard->OnNext();
    EXPECT_EQ(Current(), "directories");
    std::string enabled;
    MInstallChoices::ForEachComponentElement(*script, [&](MXMLItem& element) {
        enabled += element.GetAttribute("name").ToUTF8() + "=" + Attribute(element, "enabled") + ";";
    });
    EXPECT_EQ(enabled, "Resources=1;Presets=1;VST plugins=0;AU plugins=0;VST3 plugins=1;VST plugins=0;AU plugins=0;"
                       "AAX plugins=1;");
}

TEST_F(ChoicePages, EightComponentsAreBoxesAndNineAListTickedByTheUser)
{
    // Eight components stay boxes and nine switch to the checkable list. In both forms, unticking
    // items 1 and 7 leaves exactly those two with enabled 0.
    for (const int count : {8, 9}) {
        SCOPED_TRACE(count);
        std::string files;
        for (int i = 0; i < count; ++i)
            files += "<files name=\"Part " + std::to_string(i) + "\" destination=\"{destination}\"/>";
        Build(UsedFolder + files);
        auto& page = PageOf<MComponentSetupPage>("components");
        wizard->OnNext();
        EXPECT_EQ(page.GetList()->IsVisible(), count == 9);
        EXPECT_EQ(page.GetBoxes().GetCount(), count == 9 ? 0 : 8);
        if (count == 9) {
            ASSERT_EQ(page.GetList()->GetItemCount(), 9);
            for (int i = 0; i < 9; ++i)
                EXPECT_TRUE(page.GetList()->ItemHasCheckBox(i));
            page.GetList()->ToggleCheck(1);
            page.GetList()->ToggleCheck(7);
        } else {
            page.GetBoxes().GetItem(1)->Toggle();
            page.GetBoxes().GetItem(7)->Toggle();
        }
        wizard->OnNext();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(Attribute(Element("files", ("Part " + std::to_string(i)).c_str(), "name"), "enabled"),
                      i == 1 || i == 7 ? "0" : "1")
                << i;
    }
}

// The first element of a component decides its tick for every element of
// that name (in any case), copies included, whatever they list themselves.
TEST_F(ChoicePages, TheConfigurationsListPresetsTheTicks)
{
    struct Case {
        const char* chosen; // null: no configuration page
        const char* list;   // null: no "configurations"
        int32_t ticked;
    };
    // The chosen id is matched against the list's items in any case: "Full" in "full,demo" and
    // "full" in ",,FULL," both tick. Spaces are not trimmed, so "demo" misses in "full, demo"
    // while "full" still matches. An empty list ticks nothing, no list ticks the component, and a
    // list with no configuration chosen ticks nothing.
    const Case cases[] = {
        {"Full", "full,demo", 1},  {"demo", "full, demo", 0}, {"full", "", 0},
        {"full", nullptr, 1},      {nullptr, "full", 0},      {nullptr, nullptr, 1},
        {"demo", "full,,demo", 1}, {"x", "full,demo", 0},     {"full", "full, demo", 1},
        {"full", ",,FULL,", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen ? c.chosen : "-") + " in " + (c.list ? c.list : "-"));
        // The component has three elements: "Part", its copy listing "none", and "part" listing
        // "other". Only the first one's list decides, so all three get the same enabled value, as
        // the three-character string below checks.
        std::string body = UsedFolder + "<files name=\"Part\" destination=\"{destination}\""
            + (c.list ? std::string(" configurations=\"") + c.list + "\"" : std::string())
            + "><copy destination=\"{destination}\" configurations=\"none\"/></files>"
              "<files name=\"part\" destination=\"{destination}\" configurations=\"other\"/>";
        // A single configuration is passed over, so its page is never shown, yet its id is still
        // chosen.
        if (c.chosen)
            body = std::string("<configuration id=\"") + c.chosen + "\" name=\"One\"/>" + body;
        Build(body);
        wizard->OnNext();
        auto& page = PageOf<MComponentSetupPage>("components");
        // "Part" and "part" form one component, hence one box.
        ASSERT_EQ(page.GetBoxes().GetCount(), 1);
        EXPECT_EQ(page.GetBoxes().GetItem(0)->GetCheckState(), c.ticked);
        wizard->OnNext();
        std::string enabled;
        MInstallChoices::ForEachComponentElement(
            *script, [&](MXMLItem& element) { enabled += Attribute(element, "enabled"); });
        EXPECT_EQ(enabled, std::string(3, char('0' + c.ticked)));
    }
}

// Required elements and those not for this system are decided before the
// ticks; with the component page passed over the presets still decide.
TEST_F(ChoicePages, RequiredAndForeignElementsAreDecidedBeforeTheTicks)
{
    // Core is required even with an empty list, and Win is foreign. Opt's list lacks "full", so
    // Opt stays unticked, while its required copy Extra is installed regardless of its parent.
    const std::string components = UsedFolder
        + "<files name=\"Core\" destination=\"{destination}\" required=\"1\" configurations=\"\"/>"
          "<files name=\"Win\" destination=\"{destination}\" windows=\"0\"/>"
          "<files name=\"Opt\" destination=\"{destination}\" configurations=\"demo\">"
          "<copy name=\"Extra\" destination=\"{destination}\" required=\"1\"/></files>";
    // With setup 1 the component page is shown and passed with Next; with 0 it is skipped. The
    // same enabled values come out either way.
    for (const char* setup : {"1", "0"}) {
        SCOPED_TRACE(setup);
        Build(std::string("<configuration id=\"full\" name=\"Full\" setup=\"") + setup + "\"/>" + components);
        // Three Nexts cover the longest way, with the component page shown; the loop stops as soon
        // as the directories are reached.
        for (int step = 0; step < 3 && Current() != "directories"; ++step)
            wizard->OnNext();
        ASSERT_EQ(Current(), "directories");
        std::string enabled;
        MInstallChoices::ForEachComponentElement(*script, [&](MXMLItem& element) {
            enabled += element.GetAttribute("name").ToUTF8() + "=" + Attribute(element, "enabled") + ";";
        });
        EXPECT_EQ(enabled, "Core=1;Win=0;Opt=0;Extra=1;");
    }
}

TEST_F(ChoicePages, ForwardResetsTheTicksAndBackwardKeepsThem)
{
    Build("<configuration id=\"full\" name=\"Full\"/><configuration id=\"demo\" name=\"Demo\"/>" + UsedFolder
          + "<files name=\"Main\" destination=\"{destination}\" required=\"1\"/><files name=\"Extra\" destination=\"{destination}\" configurations=\"full\"/>");
    auto& page = PageOf<MComponentSetupPage>("components");
    MCheckBox* extra = nullptr;
    wizard->OnNext(); // onto the configurations
    wizard->OnNext(); // "full"
    // Main is required, so the only box is Extra's, preset ticked since "full" is in its list.
    extra = page.GetBoxes().GetItem(0);
    EXPECT_EQ(extra->GetCheckState(), 1);
    extra->Toggle();
    wizard->OnNext();
    EXPECT_EQ(Current(), "directories");
    // Going back from the directories keeps the user's untick.
    wizard->OnPrevious();
    EXPECT_EQ(Current(), "components");
    EXPECT_EQ(extra->GetCheckState(), 0);
    // Back onto the configuration page and forward again presets the ticks anew from "full",
    // undoing the untick.
    wizard->OnPrevious();
    wizard->OnNext();
    EXPECT_EQ(extra->GetCheckState(), 1);
    wizard->OnPrevious();
    // Choosing "demo" instead: Extra lists only "full", so its preset tick is 0.
    dynamic_cast<MCheckBox*>(ChildOf(PageOf<MConfigurationSetupPage>("configuration"), "demo"))->Toggle();
    wizard->OnNext();
    EXPECT_EQ(extra->GetCheckState(), 0);
}

TEST_F(ChoicePages, AllComponentsDecidedLeaveAnEmptyPageThatGoesOn)
{
    // Main is required and Other is foreign, so nothing is left to choose. The page is still
    // shown, empty, with its list hidden, and Next leaves it.
    Build(UsedFolder + "<files name=\"Main\" destination=\"{destination}\" required=\"1\"/>"
                       "<files name=\"Other\" destination=\"{destination}\" windows=\"0\"/>");
    auto& page = PageOf<MComponentSetupPage>("components");
    wizard->OnNext();
    EXPECT_EQ(Current(), "components");
    EXPECT_EQ(page.GetBoxes().GetCount(), 0);
    EXPECT_FALSE(page.GetList()->IsVisible());
    wizard->OnNext();
    EXPECT_EQ(Current(), "directories");
    // A files element without a name fails the build with the same message as a configuration
    // without one.
    EXPECT_EQ(ExceptionMessage([&] { Build("<files destination=\"x\"><copy destination=\"y\"/></files>"); }),
              "Could not find required attribute (name).");
}

TEST_F(ChoicePages, DirectoryRowsAvailabilityAndHiddenRows)
{
    // Of the four rows, "old" is foreign and "wide" needs a 64-bit configuration, so only
    // vstplugins and the hidden shared row get edits. Only vstplugins has text, hence its info
    // control. A names the row in capitals and still uses it.
    const std::string folders = "<directory id=\"vstplugins\" name=\"VST\" default=\"" + Str(work / "vst")
        + "\">Plugins.</directory><directory id=\"old\" name=\"Old\" default=\"/old\" windows=\"0\"/>"
          "<directory id=\"wide\" name=\"Wide\" default=\"/wide\" x64=\"1\"/>"
          "<directory id=\"shared\" name=\"Shared\" default=\""
        + Str(work / "shared") + "\" Hidden=\"1\" StoreSystemDefaults=\"1\"/>";
    Build(folders + "<files name=\"A\" destination=\"{VSTPLUGINS}/EQ\"/><files name=\"B\" destination=\"{old}/{wide}\"/>"
                    "<files name=\"C\" destination=\"x\"><copy name=\"D\" destination=\"{shared}/d\"/></files>");
    auto& page = PageOf<MDirectorySetupPage>("directories");
    ASSERT_EQ(page.GetEdits().GetCount(), 2);
    EXPECT_EQ(page.GetEdits().GetItem(0)->GetId(), "vstplugins");
    EXPECT_NE(ChildOf(page, "vstpluginsinfo"), nullptr);
    EXPECT_EQ(ChildOf(page, "sharedinfo"), nullptr);
    EXPECT_FALSE(page.GetEdits().GetItem(1)->IsVisible());
    // Off the start page and past the components; there is no configuration page.
    wizard->OnNext();
    wizard->OnNext();
    ASSERT_EQ(Current(), "directories");
    // Available is stored on each directory element: 1 for the rows in use, 0 for the foreign row
    // and the 64-bit one.
    EXPECT_EQ(Attribute(Element("directory", "vstplugins"), "Available"), "1");
    EXPECT_EQ(Attribute(Element("directory", "shared"), "Available"), "1");
    EXPECT_EQ(Attribute(Element("directory", "old"), "Available"), "0");
    EXPECT_EQ(Attribute(Element("directory", "wide"), "Available"), "0");
    EXPECT_EQ(page.GetEdits().GetItem(1)->GetText().ToUTF8(), Str(work / "shared"));
    wizard->OnPrevious();
    // CheckBox0 is A, the only user of vstplugins.
    dynamic_cast<MCheckBox*>(ChildOf(PageOf<MComponentSetupPage>("components"), "CheckBox0"))->Toggle();
    wizard->OnNext();
    // "A" unticked: the row is disabled, and the hidden row still counts.
    EXPECT_EQ(Current(), "directories");
    EXPECT_FALSE(page.GetEdits().GetItem(0)->IsEnabled());
    EXPECT_FALSE(page.GetBrowseButtons().GetItem(0)->IsEnabled());
    // The hidden row stays enabled because D, the copy inside C, still uses {shared}.
    EXPECT_TRUE(page.GetEdits().GetItem(1)->IsEnabled());
    wizard->OnNext();
    EXPECT_EQ(Attribute(Element("directory", "shared"), "path"), Str(work / "shared"));
    EXPECT_EQ(Attribute(Element("directory", "vstplugins"), "path"), Str(work / "vst"));
    MXMLItem remembered;
    // Only shared has StoreSystemDefaults, so only its path is written to the default paths file.
    remembered.LoadFromFile(MDirectorySetupPage::GetDefaultPathsFile());
    EXPECT_EQ(remembered.FindSubItem(MString("Path"), MString("id"), MString("shared"))->GetText().ToUTF8(),
              Str(work / "shared"));
    EXPECT_EQ(remembered.FindSubItem(MString("Path"), MString("id"), MString("vstplugins")), nullptr);
}

TEST_F(ChoicePages, NoDirectoryInUseSkipsThePageBothWays)
{
    // Main's destination is a full path, and Other, the only user of {destination}, is foreign, so
    // no directory is in use.
    Build(UsedFolder + "<files name=\"Main\" destination=\"" + Str(work / "main") + "\"/>"
          + "<files name=\"Other\" destination=\"{destination}\" windows=\"0\"/>");
    auto& page = PageOf<MDirectorySetupPage>("directories");
    // Next from the start lands on the components, and SkipPage answers 1 for both of its
    // arguments.
    wizard->OnNext();
    ASSERT_EQ(Current(), "components");
    EXPECT_EQ(page.SkipPage(0), 1);
    EXPECT_EQ(page.SkipPage(1), 1);
    // The edit still gets its default, while the directory is marked unavailable.
    EXPECT_FALSE(page.GetEdits().GetItem(0)->GetText().IsEmpty());
    EXPECT_EQ(Attribute(Element("directory", "destination"), "Available"), "0");
}

// "Next >" keeps the page, with a box saying why, unless every folder in use
// is a full path where a folder can be made, with no name longer than the
// system takes, nor any path that the installation writes there: the folder
// as the installation reaches it (a link of the runner's followed) with the
// deepest file of the script below it. The check leaves nothing behind.
TEST_F(ChoicePages, NextRefusesAFolderThatCannotTakeTheInstallation)
{
    // Expected paths are built from the resolved work folder, so their byte lengths are those the
    // check measures after following links.
    const fs::path real = fs::canonical(work);
    WriteBytes(real / "file", "in the way");
    fs::create_directories(real / "here");
    struct Case {
        std::string typed;
        std::string box; // the start of the box's text, or empty: the page is left
    };
    const std::string relative = "The folder for \"Folder\" must be a full path beginning with \"/\".";
    // The longest name a file system takes is 255 bytes, whatever its characters.
    const std::string longest(255, 'n'), tooLong(256, 'n');
    // Each ä is two bytes in UTF-8, so 128 of them make a 256-byte name of 128 characters.
    std::string tooLongInCharacters; // 128 characters of two bytes each
    for (int i = 0; i < 128; ++i)
        tooLongInCharacters += "ä";
    // The box names the row and the start of the name: a path of thousands of characters would not fit it.
    const auto nameTooLong = [&](const std::string& shownName) {
        return "The folder for \"Folder\" cannot be created: its name \"" + shownName
            + "\u2026\" is longer than the 255 bytes a name may have.\"";
    };
    std::string shownInCharacters;
    for (int i = 0; i < 32; ++i)
        shownInCharacters += "ä";
    // ".." after a name that is no folder leads nowhere the system can go back from.
    const std::string backFromNothing = "The folder for \"Folder\" cannot be created: a \"..\" in its path "
                                        "follows a name that is not a folder.";
    // The deepest path the script writes below the folder is its copy's
    // "/t/guide/start.markdown", 23 bytes (the files element's own
    // "/doc/guide/start.md" and "/setup.state" are shorter).
    const size_t deepest = 23;
    // The prefix plus 2,100 × 2 bytes passes 4,095 although every added name is a single letter.
    std::string manyFolders = Str(real / "opt"); // 2,100 short names
    for (int i = 0; i < 2100; ++i)
        manyFolders += "/a";
    // More than 4,095 bytes in fewer than 4,095 characters: names of two-byte letters.
    std::string inTwoByteCharacters = Str(real / "wide");
    // Each round adds a slash and 100 é's, 201 bytes, until the path passes 4,095 bytes. The
    // assertion shows it is still under 4,095 characters, so a limit counted in characters would
    // let it through.
    while (inTwoByteCharacters.size() <= 4095) {
        inTwoByteCharacters += "/";
        for (int i = 0; i < 100; ++i)
            inTwoByteCharacters += "é";
    }
    ASSERT_LT(MString::FromUTF8(inTwoByteCharacters).GetLength(), 4095);
    // The runner's own link to a folder so deep that a folder below it has a
    // longer path than the system takes, however short the path typed.
    const fs::path far = PathOfLength(real / "far", 4000, 'f');
    fs::create_directories(far);
    fs::create_directory_symlink(far, real / "link");
    // The runner's links to folders at the bound less the deepest path with the folder typed below them
    // ("/T"), and one byte more: the program's own files fit below either.
    fs::create_directory_symlink(PathOfLength(real / "near", 4095 - deepest - 2, 'g'), real / "fits");
    fs::create_directories(fs::read_symlink(real / "fits"));
    fs::create_directory_symlink(PathOfLength(real / "near", 4095 - deepest - 2 + 1, 'h'),
                                 real / "overflows");
    fs::create_directories(fs::read_symlink(real / "overflows"));
    // The runner's link, through another in it, to a folder nested deeper than a path can name.
    const fs::path nested = work.string() + "-nested";
    fs::create_directories(nested);
    test::MakeNestedFolders(nested, 17);
    struct Removal {
        fs::path folder;
        ~Removal() { test::RemoveNestedFolders(folder); }
    } removal {nested};
    std::string fifteenth = Str(nested);
    for (int level = 0; level < 15; ++level)
        fifteenth += "/" + test::NestedFolderName();
    // A relative link two levels further down is placed at the fifteenth level, and "farther" in
    // the real folder links to it.
    fs::create_directory_symlink(test::NestedFolderName() + "/" + test::NestedFolderName(),
                                 fs::path(fifteenth) / "down");
    fs::create_directory_symlink(fs::path(fifteenth) / "down", real / "farther");
    const std::string pathTooLong = "The folder for \"Folder\" cannot be created: its path is longer than "
                                    "the 4,095 bytes a path may have.";
    const std::string pathBelowTooLong
        = "The folder for \"Folder\" cannot take the installation: the paths of "
          "the files installed in it would be longer than the 4,095 bytes a "
          "path may have.";
    // With deepest at 23, 4,072 bytes passes and 4,073 is refused as too long below, while 4,096
    // is refused as too long itself. ".." passes only after an existing folder, and an empty text
    // is refused as not a full path.
    const Case cases[] = {
        {Str(real / longest / "Tarnwick"), ""},
        {Str(real / tooLong / "Tarnwick"), nameTooLong(std::string(32, 'n'))},
        {Str(real / "new" / tooLongInCharacters), nameTooLong(shownInCharacters)},
        {PathOfLength(real / "deep", 3800, 'd') + "/" + std::string(256, 'b'),
         nameTooLong(std::string(32, 'b'))},
        {Str(real / "missing" / ".." / "y"), backFromNothing},
        {Str(real / "file" / ".." / "y"), backFromNothing},
        {Str(real / "here" / ".." / "y"), ""},
        {PathOfLength(real / "deep", 4095 - deepest, 'd'), ""},
        {PathOfLength(real / "deep", 4095 - deepest + 1, 'd'), pathBelowTooLong},
        {PathOfLength(real / "deep", 4095, 'd'), pathBelowTooLong},
        {PathOfLength(real / "deep", 4096, 'd'), pathTooLong},
        {inTwoByteCharacters, pathTooLong},
        {manyFolders, pathTooLong},
        {Str(real / "link" / std::string(200, 'b')), pathTooLong},
        {Str(real / "fits" / "T"), ""},
        {Str(real / "overflows" / "T"), pathBelowTooLong},
        {Str(real / "farther" / "Tarnwick"), pathTooLong},
        {"/proc/Tarnwick Sample", "The folder \"/proc/Tarnwick Sample\" cannot be created or written. "},
        {Str(real / "file" / "Tarnwick"), "The folder \"" + Str(real / "file" / "Tarnwick") + "\" cannot be"},
        {"relative/Tarnwick Sample", relative},
        {"", relative},
        {Str(real / "new" / "Tarnwick"), ""},
        {Str(real), ""},
    };
    // recursive_directory_iterator does not enter linked folders by default, so the listing covers
    // only what lies in work itself. What the links lead to is checked separately at the end.
    const auto listing = [&] {
        std::set<fs::path> entries;
        for (const auto& entry : fs::recursive_directory_iterator(work))
            entries.insert(entry.path());
        return entries;
    };
    Build(UsedFolder
          + "<files name=\"Main\" destination=\"{destination}/doc\" required=\"1\">"
            "<copy name=\"Text\" destination=\"{destination}/t\" required=\"1\">"
            "<extension src=\"md\" dst=\"markdown\"/></copy>"
            "<dir name=\"guide\" op=\"create\"><file name=\"start.md\" op=\"create\" filesize=\"0\"/></dir>"
            "</files>");
    auto& page = PageOf<MDirectorySetupPage>("directories");
    wizard->OnNext();
    wizard->OnNext();
    ASSERT_EQ(Current(), "directories");
    const std::set<fs::path> before = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        run.trace.clear();
        page.GetEdits().GetItem(0)->SetText(MString::FromUTF8(c.typed));
        // OnNext returns 1 to leave the page and 0 to keep it.
        EXPECT_EQ(page.OnNext(), c.box.empty() ? 1 : 0);
        if (c.box.empty()) {
            EXPECT_TRUE(run.trace.empty());
            // An accepted folder is stored in the directory element's path exactly as typed, not
            // resolved.
            EXPECT_EQ(Attribute(Element("directory", "destination"), "path"), c.typed);
        } else {
            ASSERT_EQ(run.trace.size(), 1u);
            // rfind at position 0 is a prefix test: boxes are compared by their start, since some
            // go on with details of the failure.
            EXPECT_EQ(run.trace[0].rfind("box \"Error\" \"" + c.box, 0), 0u) << run.trace[0];
        }
        EXPECT_EQ(listing(), before);
    }
    EXPECT_EQ(test::NamesInNestedFolder(nested, 17), std::vector<std::string>())
        << "nothing made through the link";
}

// Another user's link at the folder typed, or above it: the page refuses it by
// the folder rule, and nothing is made or removed where the link points, not
// even for a moment.
TEST_F(ChoicePages, NextMakesNothingThroughAnotherUsersLink)
{
    const fs::path real = fs::canonical(work);
    fs::create_directories(real / "elsewhere");
    fs::create_directory_symlink(real / "elsewhere", real / "E");
    // lchown gives the link itself, not its target, another owner. The call needs the rights to do
    // so, and the test stops without them.
    ASSERT_EQ(lchown((real / "E").c_str(), 65534, 65534), 0);
    Build(UsedFolder + "<files name=\"Main\" destination=\"{destination}\" required=\"1\"/>");
    auto& page = PageOf<MDirectorySetupPage>("directories");
    wizard->OnNext();
    wizard->OnNext();
    ASSERT_EQ(Current(), "directories");
    // Non-blocking, so read returns -1 at once when no event came. IN_CREATE and IN_DELETE on the
    // target catch even a folder made and removed again.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (real / "elsewhere").c_str(), IN_CREATE | IN_DELETE), 0);
    // The link appears once as a parent of the folder typed and once as the folder itself.
    for (const fs::path& typed : {real / "E" / "Tarnwick", real / "E"}) {
        SCOPED_TRACE(typed);
        run.trace.clear();
        page.GetEdits().GetItem(0)->SetText(MString::FromUTF8(typed.string()));
        EXPECT_EQ(page.OnNext(), 0);
        ASSERT_EQ(run.trace.size(), 1u);
        const std::string box = "box \"Error\" \"The destination folder \"" + Str(typed)
            + "\" is reached through another user's link.\"";
        EXPECT_EQ(run.trace[0].rfind(box, 0), 0u) << run.trace[0];
        char events[4096];
        EXPECT_LT(read(watch, events, sizeof events), 0)
            << "something was made or removed where the link points";
    }
    close(watch);
    EXPECT_TRUE(fs::is_empty(real / "elsewhere"));
}

// The program folder (the first in use) holds "setup.exe" and "setup.state"
// as well, which a folder that takes nothing else below it must fit; another
// folder has only its own path to fit.
TEST_F(ChoicePages, NextRefusesAProgramFolderThatCannotTakeItsState)
{
    const fs::path real = fs::canonical(work);
    Build(UsedFolder
          + "<directory id=\"other\" name=\"Other\" default=\"{programfiles}/Other\"/>"
            "<files name=\"Main\" destination=\"{destination}\" required=\"1\"/>"
            "<files name=\"Other\" destination=\"{other}\" required=\"1\"/>");
    auto& page = PageOf<MDirectorySetupPage>("directories");
    wizard->OnNext();
    wizard->OnNext();
    ASSERT_EQ(Current(), "directories");
    // "/setup.state" is 12 bytes, so a program folder of 4,083 bytes ends at exactly 4,095 with it
    // and passes, while 4,084 is refused. The other folder may reach 4,095 itself and is refused
    // only at 4,096.
    const size_t state = std::string("/setup.state").size();
    struct Case {
        std::string program, other;
        std::string box; // empty: the page is left
    };
    const Case cases[] = {
        {PathOfLength(real / "program", 4095 - state, 'p'), PathOfLength(real / "other", 4095, 'o'), ""},
        {PathOfLength(real / "program", 4095 - state + 1, 'p'), Str(real / "other"),
         "The folder for \"Folder\" cannot take the installation: the paths of the files installed in it "
         "would "
         "be longer than the 4,095 bytes a path may have."},
        {Str(real / "program"), PathOfLength(real / "other", 4096, 'o'),
         "The folder for \"Other\" cannot be created: its path is longer than the 4,095 bytes a path may "
         "have."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        run.trace.clear();
        // Edit 0 is the program folder's row and edit 1 the Other row.
        page.GetEdits().GetItem(0)->SetText(MString::FromUTF8(c.program));
        page.GetEdits().GetItem(1)->SetText(MString::FromUTF8(c.other));
        EXPECT_EQ(page.OnNext(), c.box.empty() ? 1 : 0);
        ASSERT_EQ(run.trace.size(), c.box.empty() ? 0u : 1u);
        if (!c.box.empty()) {
            EXPECT_EQ(run.trace[0].rfind("box \"Error\" \"" + c.box + "\"", 0), 0u) << run.trace[0];
        }
    }
}

// One product, one installation: while the product is installed in another
// folder that still holds its state, "Next >" keeps the page with a box
// that names that folder; nothing is made in the folder typed.
TEST_F(ChoicePages, NextRefusesAnotherFolderWhileTheProductIsInstalled)
{
    Build(UsedFolder + "<files name=\"Main\" destination=\"{destination}\"/>");
    const fs::path installed = work / "installed";
    WriteBytes(installed / "setup.state", "<install name=\"Choice Fixture\"/>");
    fs::create_directory_symlink(installed, work / "link to installed");
    // The uninstall entry registers the installed folder, which is why the page proposes it.
    MRegistration::WriteUninstallEntry(*script, MString::FromUTF8(Str(installed / "setup.exe")));
    auto& page = PageOf<MDirectorySetupPage>("directories");
    wizard->OnNext();
    wizard->OnNext();
    ASSERT_EQ(Current(), "directories");
    EXPECT_EQ(page.GetEdits().GetItem(0)->GetText().ToUTF8(), Str(installed)) << "the proposal";
    const std::string refusal = "box \"Error\" \"Choice Fixture is already installed in \"" + Str(installed)
        + "\". To install it in another folder, uninstall it first; to install it again, keep that folder.\"";
    struct Case {
        const char* label;
        std::string typed;
        bool stateThere; // the installed folder still holds its state
        bool refused;
    };
    // A trailing separator or a link still leads to the installed folder, so neither counts as
    // another folder.
    const Case cases[] = {
        {"another folder", Str(work / "other" / "Fixture"), true, true},
        {"the installed folder", Str(installed), true, false},
        {"the installed folder, written with a trailing separator", Str(installed) + "/", true, false},
        {"the installed folder, reached through a link", Str(work / "link to installed"), true, false},
        {"another folder once the installation's state is gone", Str(work / "other" / "Fixture"), false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the last case removes the state, so every earlier case still sees it; nothing puts
        // it back.
        if (!c.stateThere)
            fs::remove(installed / "setup.state");
        run.trace.clear();
        page.GetEdits().GetItem(0)->SetText(MString::FromUTF8(c.typed));
        EXPECT_EQ(page.OnNext(), c.refused ? 0 : 1);
        if (c.refused) {
            ASSERT_EQ(run.trace.size(), 1u);
            EXPECT_EQ(run.trace[0].rfind(refusal, 0), 0u) << run.trace[0];
        } else {
            EXPECT_TRUE(run.trace.empty());
        }
        // Whether the page is refused or left, the check makes no folder at the path typed.
        EXPECT_FALSE(fs::exists(work / "other"));
    }
}

TEST_F(ChoicePages, TheInitialPathOfEachKindOfRow)
{
    fs::create_directories(work / "third-parent");
    fs::create_directories(work / "remembered");
    fs::create_directories(work / "remembered64");
    // Neither of the first two defaults has an existing parent, while the third's parent is made
    // above, so the stale row is offered the third.
    const std::string defaults = "default=\"" + Str(work / "none" / "first") + "\"><default>"
        + Str(work / "none" / "second") + "</default><default>" + Str(work / "third-parent" / "third")
        + "</default></directory>";
    // Written by other installations: kept when this one saves its own.
    WriteBytes(UserData() / "DefaultPaths.xml",
               "<DefaultPaths><Path id=\"other\">/elsewhere</Path><Path id=\"kept\">" + Str(work / "remembered")
                   + "</Path><Path id=\"kept64\">" + Str(work / "remembered64") + "</Path><Path id=\"stale\">"
                   + Str(work / "gone") + "</Path></DefaultPaths>");
    // Three rows: kept is remembered at an existing folder, stale is remembered at one that does
    // not exist and falls back on its defaults, and destination has one default.
    const std::string body = "<configuration id=\"narrow\" name=\"Narrow\"/>"
                             "<configuration id=\"wide\" name=\"Wide\" x64=\"1\"/>"
                             "<directory id=\"kept\" name=\"K\" StoreSystemDefaults=\"1\" "
        + defaults + "<directory id=\"stale\" name=\"S\" StoreSystemDefaults=\"1\" " + defaults
        + "<directory id=\"destination\" name=\"D\" default=\"{programfiles}/Fixture\"/>"
          "<files name=\"Main\" destination=\"{kept}{stale}{destination}\"/>";
    for (const bool x64 : {false, true}) {
        SCOPED_TRACE(x64);
        Build(body);
        wizard->OnNext();
        // The second round takes the 64-bit configuration, so the kept row is read from "kept64".
        if (x64)
            dynamic_cast<MCheckBox*>(ChildOf(PageOf<MConfigurationSetupPage>("configuration"), "wide"))
                ->Toggle();
        // Past the components and onto the directories.
        wizard->OnNext();
        wizard->OnNext();
        ASSERT_EQ(Current(), "directories");
        const auto& edits = PageOf<MDirectorySetupPage>("directories").GetEdits();
        EXPECT_EQ(edits.GetItem(0)->GetText().ToUTF8(), Str(work / (x64 ? "remembered64" : "remembered")));
        EXPECT_EQ(edits.GetItem(1)->GetText().ToUTF8(), Str(work / "third-parent" / "third"));
        // The first run installed into its first row: the second proposes that registered installation.
        EXPECT_EQ(edits.GetItem(2)->GetText().ToUTF8(),
                  x64 ? Str(work / "remembered") : MFile::GetSystemPath(5).ToUTF8() + "/Fixture");
        // Typed into the stale row, so the run saves it, as "stale" in the first round and
        // "stale64" in the second.
        edits.GetItem(1)->SetText(MString::FromUTF8(Str(work / "typed")));
        // One installation at a time: the first run's is let go, so that this one installs elsewhere.
        fs::remove(work / "remembered" / "setup.state");
        wizard->OnNext();
    }
    MXMLItem remembered;
    remembered.LoadFromFile(MDirectorySetupPage::GetDefaultPathsFile());
    std::string entries;
    for (int32_t i = 0; i < remembered.GetChildCount(); ++i)
        entries += remembered.GetChild(i)->GetAttribute("id").ToUTF8() + "=" + remembered.GetChild(i)->GetText().ToUTF8()
            + "\n";
    // Entries of other installations and the unchanged kept paths stay as they were; only the
    // stale rows carry the folder typed.
    EXPECT_EQ(entries, "other=/elsewhere\nkept=" + Str(work / "remembered") + "\nkept64=" + Str(work / "remembered64")
                           + "\nstale=" + Str(work / "typed") + "\nstale64=" + Str(work / "typed") + "\n");
}

// "Browse" answered through the queue: the directory dialog opens at the
// row's folder, the key Up picks the folder above it in the tree; Cancel
// leaves the row, OK takes the picked folder with the product's folder name.
TEST_F(ChoicePages, BrowseOpensTheDirectoryDialogAtTheRowsFolder)
{
    fs::create_directories(work / "a" / "Other");
    fs::create_directories(work / "a" / "Tarnwick");
    Build("<directory id=\"destination\" name=\"Folder\" default=\"" + Str(work / "a" / "Tarnwick")
          + "\"/><files name=\"Main\" destination=\"{destination}\"/>");
    std::vector<std::string> picked;
    // The hook sees each dialog before its answer is applied, so each round records the path
    // before Up and the path after it.
    run.onAnswer = [&](MControl* window) {
        if (auto* dialog = dynamic_cast<MDirectoryDialog*>(window))
            picked.push_back(dialog->GetSelectedPath().ToUTF8());
    };
    run.Click("Next");
    run.Click("Next");
    // Each round opens the dialog at the row's folder and presses Up, which moves the selection to
    // the sibling a/Other. It then presses Cancel in the first round and OK in the second.
    for (const char* button : {"cancelbutton", "okbutton"}) {
        run.Click("destinationbrowse");
        run.Key(pw::VK_UP, "next");
        run.Click(button, "next");
    }
    EXPECT_EQ(wizard->Run(), -99);
    EXPECT_EQ(Current(), "directories");
    const std::vector<std::string> expected = {Str(work / "a" / "Tarnwick"), Str(work / "a" / "Other"),
                                               Str(work / "a" / "Tarnwick"), Str(work / "a" / "Other")};
    EXPECT_EQ(picked, expected);
    // Only OK changed the row: the picked a/Other joined with the product's folder name.
    EXPECT_EQ(PageOf<MDirectorySetupPage>("directories").GetEdits().GetItem(0)->GetText().ToUTF8(),
              Str(work / "a" / "Other" / "Tarnwick"));
    // Every queued answer was taken.
    EXPECT_EQ(MCountModalAnswers(), 0);
}

TEST_F(ChoicePages, BrowsingKeepsTheProductsFolderName)
{
    struct Case {
        const char* from;
        const char* chosen;
        const char* shown;
    };
    // A chosen folder whose last name already is the product's folder name, in any case, is kept
    // as chosen. Otherwise that name is appended, with no doubled slash after the root.
    const Case cases[] = {
        {"/a/Tarnwick", "/b/TARNWICK", "/b/TARNWICK"},
        {"/a/Tarnwick", "/b/Tarnwick", "/b/Tarnwick"},
        {"/a/Tarnwick", "/", "/Tarnwick"},
        {"/a/Tarnwick", "/b", "/b/Tarnwick"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MJoinBrowsedPath(MString(c.from), MString(c.chosen)).ToUTF8(), c.shown) << c.from << " " << c.chosen;

}

} // namespace
