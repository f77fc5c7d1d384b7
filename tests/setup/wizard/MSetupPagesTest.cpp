// The information, licence and processing pages inside the wizard over the
// fixture script "wizard", on the headless layer.
#include "controls/basic/MCheckBox.h"
#include "controls/edit/MEdit.h"
#include "foundation/streams/MMemoryStream.h"
#include "platform/Directory.h"
#include "platform/window/VirtualKeys.h"
#include "setup/wizard/MLicenceSetupPage.h"
#include "setup/wizard/MProcessingSetupPage.h"
#include "tests/setup/wizard/WizardRun.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using namespace test;
namespace pw = platform::window;

using Trace = std::vector<std::string>;

// Fixture for the wizard's page tests; its two helpers edit the parsed fixture script before a
// test builds an MSetupWindow from it, so edits must come before construction or before run.Run.
class SetupPages : public WizardTest {
protected:
    // Adds the element that the mark-up holds.
    static void AddElement(MXMLItem& script, const std::string& markup)
    {
        // The new item is filled by parsing the mark-up and then attached as a child of script,
        // after the children already there, so its entries follow theirs in document order.
        auto* element = new MXMLItem;
        MMemoryStream stream(markup.data(), int32_t(markup.size()));
        element->LoadFromStream(stream);
        script.AddChild(element);
    }
    // Replaces the elements of its name by the one the mark-up holds.
    static void SetEvent(MXMLItem& script, const std::string& markup)
    {
        // The mark-up is parsed twice: this throwaway copy only supplies the element's name, so
        // every element of that name is removed first and the script is left holding just the one
        // that AddElement adds.
        MXMLItem parsed;
        MMemoryStream stream(markup.data(), int32_t(markup.size()));
        parsed.LoadFromStream(stream);
        script.RemoveSubItems(parsed.GetName());
        AddElement(script, markup);
    }
};

// GetDefaultTexts turns an info element into a title and text; the same start page answers every
// case, and only the error text reads the wizard's state.
TEST_F(SetupPages, InfoTextsByTypeTitleAndText)
{
    FixturePayload payload("wizard");
    MSetupWindow wizard(payload.library, MString::FromUTF8(program.string()));
    auto& page = dynamic_cast<MInfoSetupPage&>(*wizard.Pages.GetItem(0));
    struct Case {
        const char* info;
        std::string title;
        std::string text;
        bool logged = false; // the installation wrote its log
    };
    // Both error cases begin with this text; only a run that wrote its log appends the sentence
    // that names the log's path under UserData().
    const std::string errorText = "An error occured during installation. It is usually caused by corrupt "
                                  "installation files or insufficient rights.";
    // The introduction type ignores its own title and text, the type matches in upper case, a
    // custom type unescapes its attributes into mark-up, and an info without a type has an empty
    // title.
    const Case cases[] = {
        {"<info type=\"introduction\" title=\"Ignored\">Ignored</info>",
         "Welcome to Wizard Fixture installation wizard.",
         "<p>This wizard installs Wizard Fixture on your computer. Press \"Next >\" to go on, or \"Exit\" to "
         "leave "
         "the installation."},
        {"<info type=\"SUCCESS\"/>", "Installation successfully finished.",
         "<p>Thank you for choosing Wizard Fixture. For more information about Tarnwick products see "
         "<cgreen>" TARNWICK_WEB_ADDRESS "</cgreen>."},
        {"<info type=\"error\"/>", "Installation has not been completed.",
         errorText + "<p>The installation log tells what happened: <i>"
             + (UserData() / "InstallerLog.txt").string() + "</i>.",
         true},
        // A run that ended before its log (another run's lock) sends nobody to a log.
        {"<info type=\"error\"/>", "Installation has not been completed.", errorText},
        {"<info type=\"abort\"/>", "Installation has been aborted.",
         "You have aborted the installation. Launch the installation wizard again to install the software."},
        {"<info type=\"custom\" title=\"&lt;b&gt;Own&lt;/b&gt;\">Own &lt;b&gt;text&lt;/b&gt;</info>",
         "<b>Own</b>", "Own <b>text</b>"},
        {"<info>Untitled</info>", "", "Untitled"},
    };
    for (const Case& c : cases) {
        // Set on every pass, because the error cases differ only in this flag and the page reads
        // it from the wizard.
        wizard.InstallationLogged = c.logged;
        MXMLItem info;
        MMemoryStream stream(c.info, int32_t(std::strlen(c.info)));
        info.LoadFromStream(stream);
        const auto [title, text] = page.GetDefaultTexts(info);
        EXPECT_EQ(title.ToUTF8(), c.title) << c.info;
        EXPECT_EQ(text.ToUTF8(), c.text) << c.info;
    }
}

TEST_F(SetupPages, ExecuteEntriesRunInOrderAsTheyArePassed)
{
    FixturePayload payload("wizard");
    payload.library.RemoveSubItems(MString("licence"));
    // Entries before the first info run as the page is built; the ones between "First" and
    // "Second" run when Next leaves "First". Those with text become check boxes, the one with
    // enabled="0" neither runs nor gets a box, and the missing program leaves no line in the log.
    SetEvent(payload.library,
             "<onstart><execute destination=\"" + Recorder("before").string() + "\" wait=\"1\"/>"
             "<info title=\"First\"/>"
             "<execute destination=\"" + Recorder("silent").string() + "\" wait=\"1\"/>"
             "<execute destination=\"" + Recorder("offered").string() + "\" wait=\"1\">Run <b>offered</b></execute>"
             "<execute destination=\"" + Recorder("unticked").string() + "\" wait=\"1\">Run unticked</execute>"
             "<execute destination=\"" + Recorder("disabled").string() + "\" wait=\"1\" enabled=\"0\"/>"
             "<execute destination=\"" + (work / "missing").string() + "\"/>"
             "<info title=\"Second\"/></onstart>");
    const MCheckBox* lower = nullptr;
    const MCheckBox* upper = nullptr;
    // Runs once the window exists, so the check boxes can be read and the answers queued from
    // them.
    run.onBuilt = [&](MSetupWindow& wizard) {
        // Shown with its first text, the entry before it run.
        EXPECT_EQ(Log(), "before \n");
        auto& start = dynamic_cast<MInfoSetupPage&>(*wizard.Pages.GetItem(0));
        // Two boxes, for the two entries with text; the silent and the disabled entries get none.
        ASSERT_EQ(start.GetCheckBoxes().size(), 2u);
        // The list holds the later entry first: index 0 is "Run unticked", which lies lower on the
        // page.
        lower = start.GetCheckBoxes()[0];
        upper = start.GetCheckBoxes()[1];
        // Clicking the box clears its tick, so its entry is skipped on Next and its enabled
        // attribute is written back as "0".
        run.Click(lower->GetId().ToUTF8().c_str()); // "Run unticked"
        run.Click("Next");
        run.Click("Next");
        run.Click("Exit");
        run.Click("Yes", "next");
        run.Click("Exit");
    };
    // Called after each answered window; the trace's length says which answer has just been taken.
    run.onAnswer = [&](MControl*) {
        // The boxes in document order from the top.
        if (run.trace.size() == 1) {
            EXPECT_LT(upper->GetYInParent(), lower->GetYInParent());
        }
        if (run.trace.size() == 2) {
            EXPECT_EQ(Log(), "before \n"); // nothing ran while the box was unticked
        }
    };
    // The queue ends with "Exit" on the abort page, which makes Run return 2.
    EXPECT_EQ(run.Run(payload.library, program), 2);
    EXPECT_EQ(run.trace.at(2), "onstart \"Second\" [pNE] -> Next");
    EXPECT_EQ(Log(), "before \nsilent \noffered \n");
    // Children of onstart in order: execute "before", info "First", execute "silent", execute
    // "offered", execute "unticked", so index 4 is the entry whose box was cleared.
    auto* unticked = payload.library.FindSubItem(MString("onstart"))->GetChild(4);
    EXPECT_EQ(unticked->GetAttribute("enabled").ToUTF8(), "0");
}

TEST_F(SetupPages, AWebDestinationGoesToTheDesktopOpener)
{
    // A stand-in "xdg-open" first on the path records what it is given.
    const fs::path bin = work / "bin";
    fs::create_directories(bin);
    fs::copy_file(Recorder("xdg-open"), bin / "xdg-open");
    EnvironmentScope path("PATH", bin.string() + ":" + std::getenv("PATH"));
    FixturePayload payload("wizard");
    // The destination holds the {userdata} macro; the log shows it expanded to UserData() before
    // the opener is called.
    SetEvent(payload.library, "<onstart><execute destination=\"http://example.invalid/{userdata}\" wait=\"1\"/>"
                              "<info/></onstart>");
    // "Exit" on the start page, "Yes" to the question and "Exit" on the abort page: the three
    // lines of the trace.
    run.Click("Exit");
    run.Click("Yes", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, program), 2);
    EXPECT_EQ(Log(), "xdg-open http://example.invalid/" + UserData().string() + "\n");
    EXPECT_EQ(run.trace.size(), 3u);
}

TEST_F(SetupPages, SearchForUpdatesStartsUntickedAndWritesEnabled)
{
    FixturePayload payload("wizard");
    // With no start or licence page, the components page is shown first and two OnNext calls reach
    // the success page.
    payload.library.RemoveSubItems(MString("onstart"));
    payload.library.RemoveSubItems(MString("licence"));
    // The script asks for the search to be enabled; building the page still leaves its box
    // unticked and writes "0" back, as the checks below show.
    payload.library.GetOrAddSubItem(MString("executeupdate"))->SetAttribute("enabled", 1);
    MXMLItem& update = *payload.library.FindSubItem(MString("executeupdate"));
    MSetupWindow wizard(payload.library, MString::FromUTF8(program.string()));
    // OnNext is called directly, with no modal loop running yet.
    wizard.OnNext(); // the components
    wizard.OnNext(); // the directories, then the installation
    auto& success = dynamic_cast<MInfoSetupPage&>(*wizard.GetCurrentPage());
    ASSERT_EQ(success.GetId(), "onsuccess");
    ASSERT_EQ(success.GetCheckBoxes().size(), 1u);
    EXPECT_EQ(success.GetCheckBoxes()[0]->GetCheckState(), 0);
    EXPECT_EQ(update.GetAttribute("enabled").ToUTF8(), "0");
    // Queued answers are taken by wizard.Run: the tick, then "Exit", which ends the run with 2 and
    // writes the ticked state back as "1".
    run.Click(success.GetCheckBoxes()[0]->GetId().ToUTF8().c_str());
    run.Click("Exit");
    EXPECT_EQ(wizard.Run(), 2);
    EXPECT_EQ(update.GetAttribute("enabled").ToUTF8(), "1");
}

TEST_F(SetupPages, TheLicenceTextAndItsAgreementBox)
{
    // A null agreetext leaves the attribute out, and the box then shows its default text.
    for (const char* agreetext : {static_cast<const char*>(nullptr), "I <b>accept</b>."}) {
        FixturePayload payload("wizard");
        payload.library.RemoveSubItems(MString("onstart"));
        if (agreetext)
            payload.library.FindSubItem(MString("licence"))->SetAttribute("agreetext", MString(agreetext));
        MSetupWindow wizard(payload.library, MString::FromUTF8(program.string()));
        auto& licence = dynamic_cast<MLicenceSetupPage&>(*wizard.GetCurrentPage());
        // CR LF ends one line, a NUL byte is a line break.
        EXPECT_EQ(licence.GetEdit()->GetText().ToUTF8(),
                  "Licence of the fixture.\nSecond line.\n\nAfter a NUL byte.\n");
        EXPECT_EQ(licence.GetAgreeBox()->GetContentRef().GetText().ToUTF8(),
                  agreetext ? agreetext : "I agree to the licence terms.");
        // The box starts unticked, and Next stays disabled until it is ticked.
        EXPECT_EQ(licence.GetAgreeBox()->GetCheckState(), 0);
        EXPECT_FALSE(licence.CanGoNext());
    }
    FixturePayload payload("wizard");
    // Without filesize the licence cannot be read, and building the wizard throws;
    // ExceptionMessage returns the thrown text.
    payload.library.FindSubItem(MString("licence"))->RemoveAttribute(MString("filesize"));
    EXPECT_EQ(ExceptionMessage([&] { MSetupWindow wizard(payload.library, MString::FromUTF8(program.string())); }),
              "Could not find required attribute (filesize).");
}

TEST_F(SetupPages, TheLicenceShowsEveryCharacterOfAWordLongerThanALine)
{
    FixturePayload payload("wizard");
    payload.library.RemoveSubItems(MString("onstart"));
    // Starting at 31 characters and growing by 13, the loop stops after 44 steps, at 603
    // characters, far wider than the edit control.
    std::string address = "https://example.invalid/licence";
    while (address.size() < 600)
        address += "/terms-of-use";
    // "See " takes indexes 0 to 3, so the address itself begins at index 4.
    const MString text = MString::FromUTF8("See " + address);
    std::vector<MEditLine> lines;
    // Once the page is laid out, as the user sees it.
    run.onAnswer = [&](MControl* window) {
        auto* wizard = dynamic_cast<MSetupWindow*>(window);
        if (auto* licence = dynamic_cast<MLicenceSetupPage*>(wizard ? wizard->GetCurrentPage() : nullptr)) {
            licence->GetEdit()->SetText(text);
            lines = licence->GetEdit()->GetLines();
        }
    };
    // A single key answer, so the licence page is laid out and answered once before the run ends;
    // Run's result is not checked.
    run.Key(pw::VK_TAB);
    run.Run(payload.library, program);
    ASSERT_GT(lines.size(), 2u) << "the address is wider than the page";
    // {0, 3} is "See": the break falls at the space, which belongs to no line.
    EXPECT_EQ(lines[0], (MEditLine {0, 3})) << "the space at the first break is not shown";
    std::string shown;
    for (size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].start, i == 1 ? 4 : lines[i - 1].start + lines[i - 1].length) << "line " << i;
        shown += text.Mid(lines[i].start, lines[i].length).ToUTF8();
    }
    EXPECT_EQ(shown, address) << "the lines together show the whole address";
}

TEST_F(SetupPages, ProcessingPreparesEachDirectoryAndReportsEachFailure)
{
    FixturePayload payload("wizard");
    MSetupWindow wizard(payload.library, MString::FromUTF8(program.string()));
    // Index 5 is the processing page in the full chain: onstart, licence, configuration,
    // components, directories, processing.
    auto& processing = dynamic_cast<MProcessingSetupPage&>(*wizard.Pages.GetItem(5));
    // A plain file at work/file makes work/file/sub impossible to create.
    WriteBytes(work / "file", "a file, not a folder");
    // The script's directory elements are replaced by "first", whose path becomes MainPath; the
    // ones added below follow it.
    SetEvent(payload.library, "<directory id=\"first\" path=\"" + (work / "one").string() + "\"/>");
    // In order: a path that cannot be created, one marked unavailable, one without a path, and a
    // good one.
    for (const std::string& markup : {"<directory id=\"blocked\" path=\"" + (work / "file" / "sub").string() + "\"/>",
                                      std::string("<directory id=\"unused\" Available=\"0\" path=\"/nowhere\"/>"),
                                      std::string("<directory id=\"nopath\"/>"),
                                      "<directory id=\"second\" path=\"" + (work / "two").string() + "\"/>"})
        AddElement(payload.library, markup);
    // Two answers for the two error boxes, for "blocked" and for "nopath"; the unavailable entry
    // raises none.
    run.Click("Button0", "next");
    run.Click("Button0", "next");
    // SkipPage is called directly, so the directories are prepared outside a run and the boxes are
    // taken from the queue.
    EXPECT_EQ(processing.SkipPage(0), 0);
    ASSERT_EQ(run.trace.size(), 2u);
    EXPECT_TRUE(run.trace[0].starts_with("box \"Error\" \"Could not create path \"")) << run.trace[0];
    EXPECT_EQ(run.trace[1], "box \"Error\" \"Could not find required attribute (path).\" -> Button0");
    EXPECT_EQ(processing.MainPath.ToUTF8(), (work / "one").string());
    EXPECT_EQ(wizard.ExpandPathMacros(MString("{second}/x")).ToUTF8(), (work / "two" / "x").string());
    // The unavailable directory defines no macro, so its name stays in the text as written.
    EXPECT_EQ(wizard.ExpandPathMacros(MString("{unused}")).ToUTF8(), "{unused}");
    EXPECT_TRUE(fs::is_directory(work / "one"));
    EXPECT_TRUE(fs::is_directory(work / "two"));
}

TEST_F(SetupPages, TheRewriteQuestionAnsweredYesNoOrIgnore)
{
    struct Case {
        const char* answer;
        const char* endsOn;
        bool fileWritten;
        bool finished; // the wizard's SetupExePath is set
    };
    const Case cases[] = {
        {"Yes", "onsuccess", true, true}, // the folder in the way is removed before the second try
        {"Ignore", "onsuccess", false, true},
        {"No", "onerror", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::remove_all(SandboxRoot() / "opt");
        // A folder at the file's path keeps the file from being written and raises the rewrite
        // question.
        fs::create_directories(MainPath() / "one.txt");
        run.trace.clear();
        FixturePayload payload("wizard");
        payload.library.RemoveSubItems(MString("onstart"));
        payload.library.RemoveSubItems(MString("licence"));
        // On "Yes" the hook removes the blocking folder after the answer, so the second try can
        // write the file.
        run.onAnswer = [&](MControl* window) {
            if (dynamic_cast<MMessageDialogWindow*>(window) && std::string(c.answer) == "Yes")
                fs::remove_all(MainPath() / "one.txt");
        };
        run.Click("Next"); // the components
        run.Click("Next"); // the directories
        // "No" leads to an error box, answered with Button0; "Ignore" skips the file and goes on.
        run.Click(c.answer, "next");
        if (std::string(c.answer) == "No")
            run.Click("Button0", "next");
        run.Click("Exit");
        EXPECT_EQ(run.Run(payload.library, program), 2);
        ASSERT_GE(run.trace.size(), 4u);
        EXPECT_TRUE(run.trace[2].starts_with("box \"Question\" \"Could not rewrite file\n\n"
                                             + (MainPath() / "one.txt").string() + "\n\n"))
            << run.trace[2];
        // A trace line starts with the page id, so the text before the first space names the page
        // the run ended on.
        EXPECT_EQ(run.trace.back().substr(0, run.trace.back().find(' ')), c.endsOn);
        EXPECT_EQ(fs::is_regular_file(MainPath() / "one.txt"), c.fileWritten);
        // The bare setup program comes before the first file: a failed run leaves its uninstaller.
        EXPECT_TRUE(fs::is_regular_file(MainPath() / "setup.exe"));
        EXPECT_EQ(run.setupExePath.empty(), !c.finished);
    }
}

// Only a lock that another run holds is called another installation; a
// lock file that cannot be made is named with the system's reason. A run
// that ends there has written no log (another run's stays as it was), so
// its error page names none; a run that fails later names its log.
TEST_F(SetupPages, TheErrorPageNamesTheLogOnlyWhenTheRunWroteIt)
{
    // The lock file sits in the system path under the product's name; the same path is held by the
    // other run or blocked by a folder.
    const fs::path lock = fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Wizard Fixture.lock";
    // A second lock object plays the part of another run holding the lock.
    platform::RunLock other;
    struct Case {
        const char* label;
        std::function<void()> plant;
        std::string box; // the error box's text
        bool logged;
    };
    const Case cases[] = {
        {"another run holds the lock", [&] { ASSERT_TRUE(other.TryLock(lock.string())); },
         "Another installation of Wizard Fixture is running.", false},
        {"a folder at the lock's name", [&] { fs::create_directories(lock); },
         "Could not lock file \"" + lock.string() + "\". Is a directory", false},
        {"a file that cannot be written", [&] { fs::create_directories(MainPath() / "one.txt"); },
         "File \"" + (MainPath() / "one.txt").string()
             + "\" could not be created. Make sure there is no write-protected file already existing.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(SandboxRoot() / "opt");
        fs::remove_all(lock);
        // Each case starts with a log that another run wrote, so a run that writes no log leaves
        // these bytes as they are.
        WriteBytes(UserData() / "InstallerLog.txt", "another run's log\n");
        c.plant();
        run.trace.clear();
        FixturePayload payload("wizard");
        payload.library.RemoveSubItems(MString("onstart"));
        payload.library.RemoveSubItems(MString("licence"));
        std::string errorPage;
        run.onAnswer = [&](MControl* window) {
            auto* wizard = dynamic_cast<MSetupWindow*>(window);
            if (wizard && wizard->GetCurrentPage() == wizard->ErrorPage)
                errorPage = dynamic_cast<MInfoSetupPage&>(*wizard->ErrorPage).GetShownText().ToUTF8();
        };
        run.Click("Next"); // the components
        run.Click("Next"); // the directories
        // Only the third case gets as far as writing files, where the rewrite question comes
        // first.
        if (c.logged)
            run.Click("No", "next"); // the rewrite question
        run.Click("Button0", "next");
        run.Click("Exit");
        EXPECT_EQ(run.Run(payload.library, program), 2);
        const std::string box = "box \"Error\" \"" + c.box + "\" -> Button0";
        // The box may come anywhere in the trace, so it is searched for rather than expected at a
        // fixed place.
        EXPECT_NE(std::find(run.trace.begin(), run.trace.end(), box), run.trace.end())
            << box << " not in\n"
            << testing::PrintToString(run.trace);
        EXPECT_EQ(errorPage.find("The installation log tells what happened") != std::string::npos, c.logged)
            << errorPage;
        EXPECT_EQ(ReadBytes(UserData() / "InstallerLog.txt") == "another run's log\n", !c.logged);
        other.Unlock();
    }
    // The handler captures errorPage, a local of the loop body, by reference; clearing it keeps
    // the run from calling into a variable that no longer exists.
    run.onAnswer = nullptr;
}

} // namespace
