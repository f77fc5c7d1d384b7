// The wizard's page chain and navigation over the fixture script "wizard",
// run in real windows on the headless layer and answered from a queue.
#include "setup/wizard/MSetupWindow.h"

#include "foundation/events/MEvent.h"
#include "foundation/system/MRegistryKey.h"
#include "platform/window/Headless.h"
#include "setup/install/MRegistration.h"
#include "setup/modes/MSetupRun.h"
#include "setup/wizard/MProcessingSetupPage.h"
#include "tests/setup/modes/RecordingDialogs.h"
#include "tests/setup/wizard/WizardRun.h"
#include "tests/support/ExceptionMessage.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace test;
namespace pw = platform::window;

using Trace = std::vector<std::string>;

// Trace prefixes for the start page's first and second texts, used by most tests below.
const std::string Welcome = "onstart \"Welcome to Wizard Fixture installation wizard.\"";
const std::string Second = "onstart \"Second text\"";

using SetupWizard = WizardTest;

TEST_F(SetupWizard, ThePageChainFollowsTheScript)
{
    struct Case {
        std::vector<const char*> removed;
        const char* pages; // ids in order, "*" after a final page
        const char* shownFirst;
        bool installedByConstruction;
    };
    const Case cases[] = {
        {{}, "onstart licence configuration components directories processing onsuccess* onabort* onerror*", "onstart",
         false},
        {{"onstart"}, "licence configuration components directories processing onsuccess* onabort* onerror*",
         "licence", false},
        {{"licence"}, "onstart configuration components directories processing onsuccess* onabort* onerror*",
         "onstart", false},
        {{"onstart", "licence", "configuration", "files", "directory"}, "processing onsuccess* onabort* onerror*",
         "onsuccess", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pages);
        // The system path is removed before each case, so a setup.state found afterwards comes
        // from this construction.
        fs::remove_all(fs::path(MFile::GetSystemPath(0).ToUTF8()));
        FixturePayload payload("wizard");
        for (const char* name : c.removed)
            payload.library.RemoveSubItems(MString(name));
        MSetupWindow wizard(payload.library, MString::FromUTF8(program.string()));
        std::string pages;
        for (int32_t i = 0; i < wizard.Pages.GetCount(); ++i) {
            MSetupPage* page = wizard.Pages.GetItem(i);
            pages += (i ? " " : "") + page->GetId().ToUTF8() + (page->IsFinal ? "*" : "");
            // The abort and error pages stand outside the chain: they have neither a previous nor
            // a next page.
            const bool chained = page != wizard.AbortPage && page != wizard.ErrorPage;
            EXPECT_EQ(page->PreviousPage, chained && i > 0 ? wizard.Pages.GetItem(i - 1) : nullptr);
            // The last two pages are the abort and error pages, so the final chained page has no
            // next one. With 9 pages, onsuccess is index 6 and 7 < 7 fails.
            EXPECT_EQ(page->NextPage, chained && i + 1 < wizard.Pages.GetCount() - 2 ? wizard.Pages.GetItem(i + 1)
                                                                                    : nullptr);
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_TRUE(wizard.Pages.GetItem(0)->IsFirstPage());
        EXPECT_TRUE(wizard.ErrorPage->IsLastPage());
        // With nothing in front of it, the processing page installs during construction and the
        // wizard opens on onsuccess.
        EXPECT_EQ(wizard.GetCurrentPage()->GetId().ToUTF8(), c.shownFirst);
        // Without pages before it the processing page installs while the window is built.
        EXPECT_EQ(fs::exists(fs::path(MFile::GetSystemPath(0).ToUTF8()) / "setup.state"),
                  c.installedByConstruction);
    }
}

TEST_F(SetupWizard, NextAndPreviousWalkTheChainAndTheLicenceBoxGatesNext)
{
    FixturePayload payload("wizard");
    for (const char* answer : {"Next", "Next", "Next", "Prev", "Next", "Next", "licenceagree", "licenceagree",
                               "licenceagree", "Next", "Next", "Next", "Exit"})
        run.Click(answer);
    EXPECT_EQ(run.Run(payload.library, program), 2);
    // In the bracket a capital letter marks an enabled button and a small one a disabled button:
    // on the licence page "n" means "Next >" does nothing until the box is ticked.
    EXPECT_EQ(run.trace, (Trace {
                             Welcome + " [pNE] -> Next",
                             Second + " [pNE] -> Next",
                             "licence [PnE] -> Next", // disabled: nothing happens
                             "licence [PnE] -> Prev",
                             Welcome + " [pNE] -> Next", // back to the page's first text
                             Second + " [pNE] -> Next",
                             "licence [PnE] -> licenceagree",
                             "licence [PNE] -> licenceagree",
                             "licence [PnE] -> licenceagree",
                             "licence [PNE] -> Next",
                             "components [PNE] -> Next", // the one configuration is passed over
                             "directories [PNE] -> Next",
                             "onsuccess \"Installation successfully finished.\" [E] -> Exit",
                         }));
    EXPECT_EQ(ReadBytes(MainPath() / "one.txt"), "one\n");
    EXPECT_EQ(run.setupExePath, (MainPath() / "setup.exe").string());
    EXPECT_TRUE(fs::is_regular_file(MainPath() / "setup.state"));
}

// The keyboard alone: while the licence is not accepted its box has the focus,
// never "Exit", so Return and Space tick it; then "Next >" has it again. Each
// line of the trace ends with the control that had the focus. A key "held" is
// released only once what its press posted has been delivered, as a user's
// key on a display is.
TEST_F(SetupWizard, TheKeyboardTicksTheLicenceBoxAndGoesOnWithoutTheExitQuestion)
{
    struct Case {
        const char* label;
        std::vector<std::string> answers; // a key's name, "Return held", "click <control>" or "box <button>"
        Trace trace;
    };
    // The first two lines of every case: Return on the start page's two texts, with "Next >"
    // focused.
    const std::string start[] = {Welcome + " [pNE] -> (Next)", Second + " [pNE] -> (Next)"};
    const std::string onTheBox = "licence [PnE] -> (licenceagree)";
    const std::string ticked = "licence [PNE] -> (Next)";
    // Appended to every case: the queued "Exit", "Yes" and "Exit" after the last Return has
    // reached the components page.
    const Trace left = {"components [PNE] -> Exit (Next)",
                        "box \"Question\" \"Are you sure you want to exit the installation.\" -> Yes",
                        "onabort \"Installation has been aborted.\" [E] -> Exit (Exit)"};
    const Case cases[] = {
        {"Return four times",
         {"Return", "Return", "Return", "Return"},
         {start[0], start[1], onTheBox, ticked}},
        {"Return held on the box",
         {"Return", "Return", "Return held", "Return"},
         {start[0], start[1], "licence [PnE] -> Return held (licenceagree)", ticked}},
        {"Space on the box", {"Return", "Return", "Space", "Return"}, {start[0], start[1], onTheBox, ticked}},
        {"the box unticked by a click keeps the focus",
         {"Return", "Return", "click licenceagree", "click licenceagree", "Return", "Return"},
         {start[0], start[1], "licence [PnE] -> licenceagree (licenceagree)",
          "licence [PNE] -> licenceagree (Next)", onTheBox, ticked}},
        // Return clicks whichever button Tab moved to, not only "Next >".
        {"Tab to Exit, Return asks",
         {"Return", "Return", "Return", "Tab", "Return", "box No", "click Next"},
         {start[0], start[1], onTheBox, ticked, "licence [PNE] -> (Exit)",
          "box \"Question\" \"Are you sure you want to exit the installation.\" -> No",
          "licence [PNE] -> Next (Exit)"}},
        {"Tab to Previous, Return goes back",
         {"Return", "Return", "Tab", "Return", "Return", "Return", "Return", "Return"},
         {start[0], start[1], onTheBox, "licence [PnE] -> (Prev)", start[0], start[1], onTheBox, ticked}},
    };
    const std::map<std::string, int32_t> keys
        = {{"Return", pw::VK_RETURN}, {"Space", pw::VK_SPACE}, {"Tab", pw::VK_TAB}};
    // Formats the focused control's id as "(id)", or "(none)" when nothing has the focus.
    const auto focusOf = [](MControl* window) {
        MControl* focused = window->GetFocusedControl();
        return "(" + (focused ? focused->GetId().ToUTF8() : std::string("none")) + ")";
    };
    // A key's trace line ends with "-> ", so the focus follows it with no extra space, while a
    // click's line gets one.
    run.onAnswer = [&](MControl* window) {
        std::string& line = run.trace.back(); // a key's line ends with "-> "
        if (dynamic_cast<MSetupWindow*>(window))
            line += (line.back() == ' ' ? "" : " ") + focusOf(window);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        run.trace.clear();
        // The answers up to a held key are queued; the held key is pressed when the wizard waits for one.
        size_t next = 0;
        bool held = false;
        // Queues answers up to "Return held", which it leaves for the idle handler; only once
        // every answer is queued does it add the ending "Exit", "Yes", "Exit".
        const auto queueUpToHeld = [&] {
            while (next < c.answers.size()) {
                const std::string& answer = c.answers[next++];
                if (answer == "Return held") {
                    held = true;
                    return;
                }
                // The prefixes are 6 and 4 characters long; a "box" answer is queued for the next
                // dialog rather than the wizard.
                if (answer.rfind("click ", 0) == 0)
                    run.Click(answer.c_str() + 6);
                else if (answer.rfind("box ", 0) == 0)
                    run.Click(answer.c_str() + 4, "next");
                else
                    run.Key(keys.at(answer));
            }
            run.Click("Exit");
            run.Click("Yes", "next");
            run.Click("Exit");
        };
        // Runs when the modal loop waits with nothing queued: without a held key the loop is ended
        // with -99 and "unanswered" shows in the trace.
        MSetModalIdleHandler([&](MControl* window) {
            if (!held) {
                run.trace.push_back(WizardRun::Describe(window) + " -> unanswered");
                MWindows::Get()->GetWindowSystem()->EndModalLoop(window, -99);
                return;
            }
            held = false;
            run.trace.push_back(WizardRun::Describe(window) + " -> Return held " + focusOf(window));
            // The key goes down on the waiting window, and it comes up only after its posted
            // messages and the global events have been delivered; the rest of the answers are
            // queued after that.
            pw::headless::SetSystemFocus(MWindowSystemMSWindows::GetHandle(window));
            pw::headless::KeyDown(pw::VK_RETURN);
            window->ProcessPendingMessages();
            MEventProcessor::GetGlobal()->ProcessEvents();
            pw::headless::KeyUp(pw::VK_RETURN);
            queueUpToHeld();
        });
        queueUpToHeld();
        FixturePayload payload("wizard");
        // A box's answer that the wizard takes instead throws; the trace shows where.
        EXPECT_EQ(ExceptionMessage([&] { EXPECT_EQ(run.Run(payload.library, program), 2); }), "no exception");
        Trace expected = c.trace;
        expected.insert(expected.end(), left.begin(), left.end());
        EXPECT_EQ(run.trace, expected);
        // Every queued answer has been taken; the queue is cleared anyway before the next case.
        EXPECT_EQ(MCountModalAnswers(), 0);
        MClearModalAnswers();
    }
}

TEST_F(SetupWizard, ExitAsksTheScriptsQuestionAndYesShowsTheAbortPage)
{
    struct Case {
        const char* exitconfirm; // null: the attribute is missing
        std::string question;
    };
    const Case cases[] = {
        {"Leave the <b>fixture</b>?", "Leave the <b>fixture</b>?"},
        {nullptr, "Are you sure you want to exit the installation."},
    };
    for (const Case& c : cases) {
        fs::remove(work / "log");
        FixturePayload payload("wizard");
        if (c.exitconfirm)
            payload.library.SetAttribute("exitconfirm", MString::FromUTF8(c.exitconfirm));
        // The abort page runs what follows its first text when it is left.
        MXMLItem* onAbort = payload.library.FindSubItem(MString("onabort"));
        // Added after the abort page's first text, so the recorder runs when the abort page is
        // left and logs "aborted".
        auto* execute = new MXMLItem("execute");
        execute->SetAttribute("destination", MString::FromUTF8(Recorder("aborted").string()));
        execute->SetAttribute("wait", 1);
        onAbort->AddChild(execute);
        // 27 is Escape; its trace line has no action after "-> ", and the page stays as it was.
        run.Key(27); // Escape does nothing
        run.Click("Exit");
        run.Click("No", "next");
        run.Click("Next");
        run.Click("Exit");
        run.Click("Yes", "next");
        run.Click("Exit");
        EXPECT_EQ(run.Run(payload.library, program), 2);
        const std::string box = "box \"Question\" \"" + c.question + "\"";
        EXPECT_EQ(run.trace, (Trace {
                                 Welcome + " [pNE] -> ",
                                 Welcome + " [pNE] -> Exit",
                                 box + " -> No",
                                 Welcome + " [pNE] -> Next",
                                 Second + " [pNE] -> Exit",
                                 box + " -> Yes",
                                 "onabort \"Installation has been aborted.\" [E] -> Exit",
                             }));
        EXPECT_EQ(Log(), "aborted \n");
        // The abort came before the processing page, so the main path was never made.
        EXPECT_FALSE(fs::exists(MainPath()));
        run.trace.clear();
    }
}

// The window manager's close request (Alt+F4) is a click on "Exit": its
// question, the abort page, then the end. A request while the question is
// open leaves the wizard alone.
TEST_F(SetupWizard, TheWindowManagersCloseRequestIsTheExitButton)
{
    FixturePayload payload("wizard");
    pw::WindowHandle wizard = nullptr;
    // Keeps the wizard's platform handle, which the close requests below are sent to.
    run.onBuilt = [&](MSetupWindow& window) { wizard = MWindowSystemMSWindows::GetHandle(&window); };
    int32_t idles = 0;
    // Each idle sends a close request to the wizard. Idle 1 queues "No" for the question it
    // raises, idle 2 raises the question again, idle 3 queues "Yes" while the question is open,
    // and idle 4 closes the abort page.
    MSetModalIdleHandler([&](MControl* window) {
        run.trace.push_back(WizardRun::Describe(window) + " -> close request");
        switch (++idles) {
        case 1:
            run.Click("No", "next");
            break;
        case 3:
            run.Click("Yes", "next");
            break;
        case 5:
            // A fifth idle would end the loop with -99; the expected trace shows the run ending
            // before it.
            MWindows::Get()->GetWindowSystem()->EndModalLoop(window, -99);
            return;
        }
        pw::headless::RequestClose(wizard);
    });
    EXPECT_EQ(run.Run(payload.library, program), 2);
    const std::string box = "box \"Question\" \"Are you sure you want to exit the installation.\"";
    EXPECT_EQ(run.trace,
              (Trace {
                  Welcome + " [pNE] -> close request",
                  box + " -> No",
                  Welcome + " [pNE] -> close request",
                  box + " -> close request",
                  box + " -> Yes",
                  "onabort \"Installation has been aborted.\" [E] -> close request",
              }));
}

TEST_F(SetupWizard, AFailingPageSwitchShowsTheErrorPageAndOneBox)
{
    FixturePayload payload("wizard");
    // An execute without destination ahead of the first text: the start page cannot be shown.
    MXMLItem* onStart = payload.library.FindSubItem(MString("onstart"));
    // With the children deleted, this execute without a destination is the start page's only
    // entry, so building the page fails.
    auto* broken = new MXMLItem("execute");
    onStart->DeleteChildren();
    onStart->AddChild(broken);
    // Button0 answers the error box; "Exit" then leaves the error page.
    run.Click("Button0", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, program), 2);
    EXPECT_EQ(run.trace, (Trace {
                             "box \"Error\" \"Could not find required attribute (destination).\" -> Button0",
                             "onerror \"Installation has not been completed.\" [E] -> Exit",
                         }));
}

TEST_F(SetupWizard, NextShowsTheErrorOfAPageThatHasNotToldTheUser)
{
    FixturePayload payload("wizard");
    // An entry without destination after the first text: "Next >" on it fails.
    MXMLItem* onStart = payload.library.FindSubItem(MString("onstart"));
    // With the second child removed, "Next >" on the first text reaches the appended execute and
    // fails there.
    onStart->RemoveChild(onStart->GetChild(1));
    onStart->AddChild(new MXMLItem("execute"));
    run.Click("Next");
    run.Click("Button0", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, program), 2);
    EXPECT_EQ(run.trace,
              (Trace {
                  Welcome + " [pNE] -> Next",
                  "box \"Error\" \"Could not find required attribute (destination).\" -> Button0",
                  "onerror \"Installation has not been completed.\" [E] -> Exit",
              }));
}

TEST_F(SetupWizard, AnErrorPageThatFailsItselfEndsTheWizardAfterItsBox)
{
    FixturePayload payload("wizard");
    // Both the start page and the error page fail, so after the second box nothing is left to show
    // and the wizard ends without an "Exit".
    for (const char* name : {"onstart", "onerror"}) {
        MXMLItem* element = payload.library.FindSubItem(MString(name));
        element->DeleteChildren();
        element->AddChild(new MXMLItem("execute"));
    }
    run.Click("Button0", "next");
    run.Click("Button0", "next");
    bool failed = false;
    // Read once the window is built, after the start page has already failed.
    run.onBuilt = [&](MSetupWindow& wizard) { failed = wizard.HasFailed(); };
    EXPECT_EQ(run.Run(payload.library, program), 2);
    const std::string box = "box \"Error\" \"Could not find required attribute (destination).\" -> Button0";
    EXPECT_EQ(run.trace, (Trace {box, box})) << "one box for the error page, one for the start page";
    EXPECT_TRUE(failed);
}

// The wizard's end, as the program's exit code: installed, aborted or failed.
TEST_F(SetupWizard, TheWizardsEndIsTheExitCode)
{
    struct Case {
        const char* label;
        std::vector<const char*> answers; // "next:" answers the next box
        bool brokenStart;
        int32_t code;
    };
    // Code 0 for an installation, and the named codes for an abort and for a failure.
    const Case cases[] = {
        {"installed", {"Next", "Next", "licenceagree", "Next", "Next", "Next", "Exit"}, false, 0},
        {"aborted", {"Next", "Next", "Exit", "next:Yes", "Exit"}, false, MSetupExitAborted},
        {"failed", {"next:Button0", "Exit"}, true, MSetupExitFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FixturePayload payload("wizard");
        if (c.brokenStart) {
            MXMLItem* onStart = payload.library.FindSubItem(MString("onstart"));
            onStart->DeleteChildren();
            onStart->AddChild(new MXMLItem("execute"));
        }
        for (const char* answer : c.answers) {
            const std::string text = answer;
            // "next:" is five characters long; what follows it answers the next box, not the
            // wizard.
            if (text.rfind("next:", 0) == 0)
                run.Click(answer + 5, "next");
            else
                run.Click(answer);
        }
        RecordingDialogs dialogs;
        // MRunSetupWizard returns the exit code itself, unlike run.Run, which returns the modal
        // result.
        EXPECT_EQ(MRunSetupWizard(payload.library, MString::FromUTF8(program.string()), dialogs), c.code);
        EXPECT_EQ(MCountModalAnswers(), 0);
    }
}

// The keyboard alone installs: the success page hides "Next >", which had
// the keyboard, and hands it to "Exit", so the last Return ends the wizard.
TEST_F(SetupWizard, ReturnOnEveryPageInstallsAndEndsOnTheSuccessPage)
{
    FixturePayload payload("wizard");
    // Seven Returns: two start texts, tick the licence box, Next, components, directories, and
    // "Exit" on the success page.
    for (int page = 0; page < 7; ++page)
        run.Key(pw::VK_RETURN);
    EXPECT_EQ(run.Run(payload.library, program), 2) << "ended by \"Exit\" on the last page";
    // A key answer leaves nothing after "-> ".
    EXPECT_EQ(run.trace.back(), "onsuccess \"Installation successfully finished.\" [E] -> ")
        << "the success page takes the last Return";
    EXPECT_TRUE(fs::is_regular_file(MainPath() / "setup.state"));
}

TEST_F(SetupWizard, ASuccessPageWithoutTextIsSkippedAndEndsTheWizardWithOne)
{
    FixturePayload payload("wizard");
    // With no children the success page has no text to show; it is skipped and the wizard ends
    // with 1 after the six answers.
    payload.library.FindSubItem(MString("onsuccess"))->DeleteChildren();
    for (const char* answer : {"Next", "Next", "licenceagree", "Next", "Next", "Next"})
        run.Click(answer);
    EXPECT_EQ(run.Run(payload.library, program), 1);
    EXPECT_EQ(run.trace.size(), 6u);
    EXPECT_TRUE(fs::is_regular_file(MainPath() / "setup.state"));
}

TEST_F(SetupWizard, ExitingOnTheLicencePageInstallsNothing)
{
    FixturePayload payload("wizard");
    // The third "Next" is disabled on the unticked licence page, so "Exit" is clicked there,
    // before anything is installed.
    for (const char* answer : {"Next", "Next", "Exit"})
        run.Click(answer);
    run.Click("Yes", "next");
    run.Click("Exit");
    EXPECT_EQ(run.Run(payload.library, program), 2);
    EXPECT_EQ(run.trace.back(), "onabort \"Installation has been aborted.\" [E] -> Exit");
    EXPECT_FALSE(fs::exists(MainPath()));
    EXPECT_TRUE(run.setupExePath.empty());
}

TEST_F(SetupWizard, PredecessorsAreUninstalledOnlyAfterYes)
{
    // A registered product whose "setup.exe" records its arguments.
    const fs::path old = work / "old";
    fs::create_directories(old);
    // The recorder copied as setup.exe logs its name and arguments when it is called.
    fs::copy_file(Recorder("setup.exe"), old / "setup.exe");
    WriteBytes(old / "setup.state", "<install name=\"Old Product\"/>");
    MXMLItem registered("install");
    registered.SetAttribute("name", MString("Old Product"));
    // Registers the old product's uninstall entry pointing at that setup.exe.
    ASSERT_EQ(ExceptionMessage([&] {
                  MRegistration::WriteUninstallEntry(registered, MString::FromUTF8((old / "setup.exe").string()));
              }),
              "no exception");
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        fs::remove(work / "log");
        run.trace.clear();
        FixturePayload payload("wizard");
        // Only "Old Product" is registered, so the question lists just that one.
        for (const char* name : {"Old Product", "Never Installed"}) {
            auto* uninstall = new MXMLItem("uninstall");
            uninstall->SetText(MString(name));
            payload.library.AddChild(uninstall);
        }
        // The first queued answer goes to the uninstall question, which comes before the first
        // page.
        run.Click(yes ? "Yes" : "No", "next");
        run.Click("Exit");
        run.Click("Yes", "next");
        run.Click("Exit");
        EXPECT_EQ(ExceptionMessage([&] { EXPECT_EQ(run.Run(payload.library, program), 2); }), "no exception");
        ASSERT_FALSE(run.trace.empty());
        EXPECT_EQ(run.trace.front(), std::string("box \"Question\" \"Setup needs to uninstall following software from "
                                                 "your computer.\n\nOld Product\n\nDo you want to proceed?\" -> ")
                                         + (yes ? "Yes" : "No"));
        // The old setup.exe is called with "uninstall" only after "Yes".
        EXPECT_EQ(Log(), yes ? "setup.exe uninstall\n" : "");
    }
}

TEST_F(SetupWizard, AScriptWithoutNameShowsTheRequiredAttributeMessage)
{
    FixturePayload payload("wizard");
    // Without the script's name the wizard cannot start: it returns the failure code after one
    // error dialog.
    payload.library.RemoveAttribute(MString("name"));
    RecordingDialogs dialogs;
    EXPECT_EQ(MRunSetupWizard(payload.library, MString::FromUTF8(program.string()), dialogs),
              MSetupExitFailed);
    EXPECT_EQ(dialogs.log, std::vector<std::string> {"error: Could not find required attribute (name)."});
}

} // namespace
