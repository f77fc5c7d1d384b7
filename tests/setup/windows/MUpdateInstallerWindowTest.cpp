/*
 * Checks the update manager window against a loopback server that replays scripted replies: the
 * index and its signature first, then each offered package followed by its signature. The fixture
 * writes a setup.state in a fresh main folder and makes it the current directory. It builds
 * windows that check signatures with the test key and runs them the way the update installer does.
 * Callbacks on each shown window and message box press buttons and give answers. Each case then
 * checks the boxes shown in order, the requests the server received and the state saved
 * afterwards.
 */
#include "setup/update/MUpdateInstallerWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MProgressBar.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "tests/setup/windows/WindowsTestSupport.h"
#include "tests/support/AccessList.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScopedGroups.h"
#include "ui/layout/MLayoutSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

using namespace test;

// A file and then its signature, as the update server serves them.
std::vector<ServerStep> Signed(const std::string& bytes, bool gated = false)
{
    // A gated reply is held until the test opens the gate, which the stop case relies on. The
    // signature always follows as an ordinary reply.
    return {gated ? Gated(HttpOk(bytes)) : Reply(HttpOk(bytes)), Reply(HttpOk(Signature(bytes)))};
}

// Joins step lists in the order given, so an index, its signature and each download make one
// script that the cases expect the server to play through in that order.
std::vector<ServerStep> Join(std::initializer_list<std::vector<ServerStep>> parts)
{
    std::vector<ServerStep> steps;
    for (const auto& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

// An offer named name; without a size of its own it offers the package (the fixture's unless given) by its
// size and digest.
std::string Offer(const std::string& name, const std::string& attributes, const std::string& text = "",
                  const std::string& package = ReadBytes(PackageFile))
{
    // An offer whose attributes already contain size= gets no size or digest added. Otherwise it
    // advertises the given package's byte count and SHA-256 hex. The failure cases vary this so
    // that a download either matches or does not.
    const std::string size = attributes.find("size=") != std::string::npos
        ? ""
        : " size=\"" + std::to_string(package.size()) + "\" sha256=\""
            + MSignature::Sha256Hex(package.data(), package.size()).ToUTF8() + "\"";
    // The file name is always the offer name plus .zip. The text becomes the description shown in
    // the list row.
    return "<update name=\"" + name + "\"" + size + " filename=\"" + name + ".zip\" " + attributes + ">" + text
        + "</update>";
}

// An installation whose "setup.state" lies in the current directory, and the
// update manager over it as RunUpdateInstaller runs it, checking downloads
// with the test key.
class UpdateWindow : public SetupWindowTest {
protected:
    // Each case gets its own folder under the sandbox, named after the case and wiped first, so
    // files left by an earlier run cannot change the state that gets loaded.
    UpdateWindow()
    {
        work = SandboxRoot() / "updatewindow" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        main = work / "Main";
        fs::create_directories(main);
        fs::create_directories(UserData());
        // The default state has an installation time and no package record; cases that need other
        // attributes rewrite it before building a window.
        WriteState("time=\"2026-12-01 12:00:00\"", "");
        // The window reads setup.state from the current directory, so that directory must be main
        // before any window is made; the destructor sets it back to the sandbox root.
        fs::current_path(main);
    }
    ~UpdateWindow() override { fs::current_path(SandboxRoot()); }

    // Rewrites the whole state file. rootAttributes go on the install element, and children go
    // after the single enabled Main file group, whose current path is main.
    void WriteState(const std::string& rootAttributes, const std::string& children)
    {
        WriteBytes(main / "setup.state",
                   "<install name=\"Product\" id=\"sample-1\" adminrights=\"0\" mainpath=\"" + main.string() + "\" "
                       + rootAttributes + "><files name=\"Main\" enabled=\"1\" currentpath=\"" + main.string()
                       + "\"/>" + children + "</install>");
    }
    // package goes to the constructor unchanged; nullptr gives the index-driven mode. The public
    // key is set before LoadUpdateIndex because the index and each download are checked against
    // signatures.
    std::unique_ptr<MUpdateInstallerWindow> MakeWindow(MXMLItem* package = nullptr)
    {
        auto window = std::make_unique<MUpdateInstallerWindow>(package);
        window->GetClient().SetUpdatePublicKey(UpdateKeyText(".pub"));
        return window;
    }
    // Shows the window, loads the index and runs it modally when it lists anything; its modal result.
    int32_t Run(MUpdateInstallerWindow& window)
    {
        // Show comes before the load because the load serves the window's tick. That tick is how a
        // click queued earlier gets delivered, as the exit-during-load case shows.
        window.Show();
        window.LoadUpdateIndex();
        // When no update and no package is listed, the window is never run modally and 0 is
        // returned; otherwise the modal result is returned.
        if (window.GetClient().GetUpdates().GetCount() + window.GetClient().GetPackages().GetCount() == 0)
            return 0;
        return window.ShowModal(MControl::OwnerKeep);
    }
    // Presses the process button of the update manager once it waits, and remembers the window.
    void PressProcess()
    {
        // The handler fires for every shown control. The comparison with pressed makes it click
        // Process only once per window. exitEnabled records the exit button at that moment, before
        // processing starts.
        onWindow = [this](MControl* shown) {
            auto* window = dynamic_cast<MUpdateInstallerWindow*>(shown);
            if (window && window != pressed) {
                pressed = window;
                exitEnabled = window->GetExitButton()->IsEnabled();
                Click(window->GetProcessButton());
            }
        };
    }
    MXMLItem SavedState()
    {
        MXMLItem state;
        state.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
        return state;
    }

    // Set by PressProcess; cases reset it to nullptr before a new window so that the new one gets
    // pressed too.
    MUpdateInstallerWindow* pressed = nullptr;
    bool exitEnabled = false;
    fs::path work;
    fs::path main;
    // The fixture package's bytes serve as the download body and, through Offer's default, as the
    // source of the advertised size and digest.
    const std::string package = ReadBytes(PackageFile);
};

TEST_F(UpdateWindow, TheSettingsPageListsTheOffersWithTheirSizesAndTheSummary)
{
    // The state's package time equals Known's time and its installation time equals Same's, so
    // neither is listed. Fix, one second newer, is listed. That leaves two updates (Fix, Big) and
    // two packages (Sounds, Huge).
    WriteState("time=\"2026-12-01 12:00:00\"", "<package time=\"2026-12-03 08:00:00\"/>");
    const std::string index = "<index product=\"sample-1\">"
        + Offer("Same", "time=\"2026-12-01 12:00:00\" size=\"1\"")
        + Offer("Fix", "time=\"2026-12-01 12:00:01\" size=\"10239\"", "First line\nsecond\r\nthird")
        + Offer("Big", "time=\"2026-12-02 08:05:09\" size=\"10240\"")
        + Offer("Known", "time=\"2026-12-03 08:00:00\" package=\"1\" size=\"5\"")
        + Offer("Sounds", "time=\"2026-12-04 09:00:00\" package=\"1\" size=\"10485760\"")
        + Offer("Huge", "time=\"2026-12-05 09:00:00\" package=\"1\" size=\"10737418240\"") + "</index>";
    LoopbackServer server(Signed(index));
    UseServer(server);
    auto window = MakeWindow();
    window->Show();
    window->LoadUpdateIndex();
    // Loading asks only for the index and then its signature; nothing else is fetched before
    // processing.
    EXPECT_EQ(RequestLines(server), (std::vector<std::string> {"GET /downloadupdate/?name=sample-1&op=getindex HTTP/1.0",
                                                                "GET /downloadupdate/?name=sample-1&op=getindex.sig HTTP/1.0"}));

    ASSERT_EQ(window->GetUpdatesListBox()->GetItemCount(), 2);
    ASSERT_EQ(window->GetPackagesListBox()->GetItemCount(), 2);
    auto& updates = window->GetClient().GetUpdates();
    // Line breaks of the description are gone: it shows as one paragraph.
    EXPECT_EQ(MUpdateInstallerWindow::ListBoxType::RowText(*updates.GetItem(0)).ToUTF8(),
              "<tr><td valign=center width=140><center>10239 B<center><i>1.12.2026 12:00:01</i></td><td><justify>"
              "<b>Fix</b></justify>First line second third</td></tr>");
    // 10239 bytes stays in bytes while 10240 shows as 10 kB, so the switch to kB lies between
    // them. 10485760 and 10737418240 likewise show as 10 MB and 10 GB.
    EXPECT_NE(MUpdateInstallerWindow::ListBoxType::RowText(*updates.GetItem(1)).ToUTF8().find(
                  "10 kB<center><i>2.12.2026 8:05:09</i>"),
              std::string::npos);
    auto& packages = window->GetClient().GetPackages();
    EXPECT_NE(MUpdateInstallerWindow::ListBoxType::RowText(*packages.GetItem(0)).ToUTF8().find("10 MB"),
              std::string::npos);
    EXPECT_NE(MUpdateInstallerWindow::ListBoxType::RowText(*packages.GetItem(1)).ToUTF8().find("10 GB"),
              std::string::npos);
    // Update rows have no check boxes; package rows have.
    EXPECT_FALSE(window->GetUpdatesListBox()->ItemHasCheckBox(0));
    EXPECT_TRUE(window->GetPackagesListBox()->ItemHasCheckBox(0));

    // Placeholders {0} to {5} mark the counts and sizes; expected replaces each three-character
    // placeholder in turn with its argument.
    const std::string summary = "<tr><td><p>Number of updates: {0}<p>Size: {1}</td><td><p>Number of packages: {2} "
                                "of {3}<p>Size: {4}</td><td valign=center><p><b>To download: <cgreen>{5}</cgreen>"
                                "</b>";
    const auto expected = [&](const char* a, const char* b, const char* c, const char* d, const char* e,
                              const char* f) {
        std::string text = summary;
        const char* args[] = {a, b, c, d, e, f};
        for (int i = 0; i < 6; ++i)
            text.replace(text.find("{" + std::to_string(i) + "}"), 3, args[i]);
        return text;
    };
    // The updates total 10239 + 10240 = 20479 bytes, which shows as 19 kB, so the display
    // truncates. No package is ticked, giving 0 B, and the download total equals the updates'
    // size.
    EXPECT_EQ(window->GetSummaryMarkup().ToUTF8(), expected("2", "19 kB", "0", "2", "0 B", "19 kB"));
    // The process count is the two updates alone; ticking one package raises it to three.
    EXPECT_EQ(window->GetProcessCount(), 2);
    // Ticking a package updates the summary at once (its check notification is delivered by the tick).
    window->GetPackagesListBox()->ToggleCheck(0);
    // RunFor lets the tick deliver the check notification before the summary is read.
    RunFor(50);
    // The ticked package adds 10 MB; the 19 kB of updates disappears in the rounding of the 10 MB
    // total.
    EXPECT_EQ(window->GetSummaryMarkup().ToUTF8(), expected("2", "19 kB", "1", "2", "10 MB", "10 MB"));
    EXPECT_EQ(window->GetProcessCount(), 3);
    EXPECT_TRUE(window->GetProcessButton()->IsEnabled());
}

TEST_F(UpdateWindow, OnlyPackagesNothingTickedDisablesTheProcessButton)
{
    // The index offers only one unticked package, so there is nothing to process at first: the
    // button starts disabled and the summary counts 0 of 1.
    LoopbackServer server(Signed("<index product=\"sample-1\">"
                                 + Offer("Sounds", "time=\"2026-12-04 09:00:00\" package=\"1\"")
                                 + "</index>"));
    UseServer(server);
    auto window = MakeWindow();
    window->Show();
    window->LoadUpdateIndex();
    EXPECT_FALSE(window->GetProcessButton()->IsEnabled());
    EXPECT_NE(window->GetSummaryMarkup().ToUTF8().find("Number of packages: 0 of 1"), std::string::npos);
}

TEST_F(UpdateWindow, NothingNewOrNoAddressShowsItsBoxAndTheWindowIsNotRun)
{
    {
        // Both offers match recorded times, one the package time and the other the installation
        // time, so nothing is listed and Run returns 0 after the information box.
        WriteState("time=\"2026-12-01 12:00:00\"", "<package time=\"2026-12-03 08:00:00\"/>");
        LoopbackServer server(Signed("<index product=\"sample-1\">"
                                     + Offer("Known", "time=\"2026-12-03 08:00:00\" package=\"1\"")
                                     + Offer("Old", "time=\"2026-12-01 12:00:00\"") + "</index>"));
        UseServer(server);
        auto window = MakeWindow();
        EXPECT_EQ(Run(*window), 0);
        EXPECT_EQ(boxes, std::vector<std::string> {"[Information] | No updates or packages are available at the "
                                                   "moment."});
        EXPECT_FALSE(window->HasFailed()) << "nothing to do is no failure";
    }
    boxes.clear();
    WriteState("", "");
    std::string state = ReadBytes(main / "setup.state");
    // Cuts the 14 characters of the id attribute, counting its leading space. Without it the
    // product has no update name, and the check ends in an error box that counts as a failure.
    state.replace(state.find(" id=\"sample-1\""), 14, "");
    WriteBytes(main / "setup.state", state);
    auto window = MakeWindow();
    EXPECT_EQ(Run(*window), 0);
    EXPECT_EQ(boxes, std::vector<std::string> {"[Error] | Sorry. This software does not support automatic "
                                               "updates."});
    EXPECT_TRUE(window->HasFailed()) << "a check that ends in the error box";
    // A state that another user could have written (it or its folder) is
    // named as such, a missing one as missing.
    const std::string refused = "The software definition file \"" + (main / "setup.state").string()
        + "\" could have been changed by another user. Nothing has been updated. "
        + test::UntrustedFileAdvice;
    struct Case {
        const char* label;
        std::function<void()> change;
        std::string message;
    };
    // The mode shows the owner's own group; the access list lets another user write.
    const test::ScopedGroups groups(std::map<unsigned, std::vector<long>> {{getegid(), {long(geteuid())}}});
    bool accessListKept = true; // false where the file system keeps none
    const Case cases[] = {
        {"a state others may write", [&] { fs::permissions(main / "setup.state", fs::perms(0666)); },
         refused},
        {"a main path others may write", [&] { fs::permissions(main, fs::perms(0777)); }, refused},
        {"a state another user may write through its access list",
         [&] {
             // SetAccessList returns false where the file system keeps no access list; the loop
             // then skips this case.
             accessListKept
                 = test::SetAccessList(main / "setup.state", "u::rw-,u:65534:rw-,g::r--,m::rw-,o::r--");
         },
         refused},
        {"no state", [&] { fs::remove(main / "setup.state"); },
         "Software definition file has not been found. Please reinstall the application."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a 0755 main folder and a freshly written 0644 state, so one case's
        // change does not carry into the next.
        fs::permissions(main, fs::perms(0755));
        WriteState("", "");
        fs::permissions(main / "setup.state", fs::perms(0644));
        c.change();
        // std::exchange tests the flag the change left and restores true for the following cases.
        if (!std::exchange(accessListKept, true))
            continue;
        // The window's constructor throws for a state it refuses or cannot find. The message is
        // compared directly, without showing the window.
        EXPECT_EQ(ExceptionMessage([] { MUpdateInstallerWindow window(nullptr); }), c.message);
    }
    // Restores the main folder mode that the second case opened up.
    fs::permissions(main, fs::perms(0755));
}

// The window manager's close request (Alt+F4) asks as "Exit" does: No keeps the window, Yes ends it.
TEST_F(UpdateWindow, TheWindowManagersCloseRequestIsTheExitButton)
{
    LoopbackServer server(
        Signed("<index product=\"sample-1\">" + Offer("New", "time=\"2026-12-04 09:00:00\"") + "</index>"));
    UseServer(server);
    auto window = MakeWindow();
    int32_t closes = 0;
    // The first two times the window waits, it gets a close request from the window manager. A
    // third wait ends it with -99, which would appear in Run's result if the second answer had not
    // ended the window.
    onWindow = [&](MControl* shown) {
        if (++closes > 2)
            shown->EndModal(-99);
        else
            platform::window::headless::RequestClose(MWindowSystemMSWindows::GetHandle(shown));
    };
    onBox = [&](MMessageDialogWindow*, const std::string&) {
        // The question is already recorded when onBox runs. The first answer is therefore No
        // (Button1), and the second is Yes (Button0), which ends the window with 1.
        return boxes.size() == 1 ? "Button1" : "Button0";
    };
    EXPECT_EQ(Run(*window), 1);
    const std::string question = "[Question] | Are you sure you want to close the application?";
    EXPECT_EQ(boxes, (std::vector<std::string> {question, question}));
}

TEST_F(UpdateWindow, AStopDuringTheFirstOfThreeUpdatesEndsItsDownloadAndStartsNoOther)
{
    const std::string index = "<index product=\"sample-1\">" + Offer("One", "time=\"2026-12-02 00:00:00\"")
        + Offer("Two", "time=\"2026-12-03 00:00:00\"") + Offer("Three", "time=\"2026-12-04 00:00:00\"")
        + "</index>";
    // The server holds the first package until the end of the test.
    LoopbackServer server(Join({Signed(index), {Gated(HttpOk(package))}}));
    UseServer(server);
    auto window = MakeWindow();
    // Runs each time the window waits. First it presses Process. Once processing has disabled that
    // button, it waits until the first download is held and presses Exit. A further wait after
    // processing has ended is a failure.
    onWindow = [&, pressed = false, exited = false](MControl* shown) mutable {
        if (shown != window.get())
            return;
        if (!pressed) {
            pressed = true;
            Click(window->GetProcessButton());
        } else if (!exited && !window->GetProcessButton()->IsEnabled()) {
            // The processing runs: its download reaches the gate without the window's help.
            exited = true;
            EXPECT_TRUE(server.WaitForGate()) << "the first package was not asked for";
            Click(window->GetExitButton());
        } else if (exited && !MIsModalWindowWorking(window.get())) {
            // The processing's end ends the window at once: one that waits on has lost that end.
            ADD_FAILURE() << "the window waits on after its processing ended";
            window->EndModal(1);
        }
    };
    // The user reads the notice while the stopped processing ends: its end
    // comes while the notice is up, and still ends the window.
    onBox = [&](MMessageDialogWindow*, const std::string& text) {
        if (text == "Program will terminate as soon as current update is installed.") {
            // Joining the processing thread here makes its end arrive while the notice box is
            // still open.
            EXPECT_TRUE(window->GetThread().Join());
        }
        return "Button0";
    };
    // Run returns 1 after the stop. The gate opens only afterwards, releasing the held reply.
    EXPECT_EQ(Run(*window), 1);
    server.OpenGate();
    // The processing's end may open its box over the notice before the notice waits for the user.
    ASSERT_EQ(boxes.size(), 3u);
    // The question always comes first. The notice and the closing box may come in either order, so
    // only those two are sorted.
    std::sort(boxes.begin() + 1, boxes.end());
    EXPECT_EQ(boxes, (std::vector<std::string> {
                         "[Question] | Are you sure you want to terminate the installation?",
                         "[Information] | Program will terminate as soon as current update is installed.",
                         "[Information] | Updates has been successfully installed."}));
    EXPECT_FALSE(window->HasFailed()) << "a stop is no failure";
    // The download under way ended at the stop: nothing was installed or recorded.
    EXPECT_EQ(SavedState().GetAttribute("time").ToUTF8(), "2026-12-01 12:00:00");
    EXPECT_FALSE(fs::exists(main / "new.txt"));
    const std::vector<std::string> lines = RequestLines(server);
    // Three requests: the index, its signature and the first update; Two and Three are never asked
    // for.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "GET /downloadupdate/?name=sample-1&op=getupdate&updatename=One HTTP/1.0");
}

// However many offers were installed, the total bar is full when the closing box says so.
TEST_F(UpdateWindow, TheTotalBarIsFullWhenTheLastOfferIsInstalled)
{
    // With one and with two offers; each offer fetches the package and its signature after the
    // signed index.
    for (int offers : {1, 2}) {
        SCOPED_TRACE(offers);
        boxes.clear();
        WriteState("time=\"2026-12-01 12:00:00\"", "");
        std::string index = "<index product=\"sample-1\">" + Offer("One", "time=\"2026-12-02 00:00:00\"");
        std::vector<ServerStep> steps = Signed(package);
        if (offers == 2) {
            index += Offer("Two", "time=\"2026-12-03 00:00:00\"");
            steps = Join({steps, Signed(package)});
        }
        LoopbackServer server(Join({Signed(index + "</index>"), steps}));
        UseServer(server);
        auto window = MakeWindow();
        pressed = nullptr;
        PressProcess();
        double totalAtTheEnd = 0.0;
        onBox = [&](MMessageDialogWindow*, const std::string&) {
            // The bar is read inside the closing box's callback, so it is checked at the moment
            // the box reports success.
            totalAtTheEnd = window->GetTotalProgress()->GetPosition();
            return "Button0";
        };
        EXPECT_EQ(Run(*window), 1);
        EXPECT_EQ(boxes,
                  std::vector<std::string> {"[Information] | Updates has been successfully installed."});
        EXPECT_EQ(totalAtTheEnd, 1.0);
        EXPECT_FALSE(window->HasFailed());
        // The last offer's time is the installation's.
        EXPECT_EQ(SavedState().GetAttribute("time").ToUTF8(),
                  offers == 2 ? "2026-12-03 00:00:00" : "2026-12-02 00:00:00");
    }
}

TEST_F(UpdateWindow, AnExitDuringTheIndexLoadEndsIt)
{
    // The server takes the index request and answers nothing until the client hangs up.
    LoopbackServer server({{ServerStep::Action::Silent, ""}});
    UseServer(server);
    auto window = MakeWindow();
    window->Show();
    // The click is delivered by the window's tick, which is due once the load serves the window.
    Click(window->GetExitButton());
    // Advancing the headless clock makes the tick due, so the queued Exit click is delivered
    // during LoadUpdateIndex. The load must then end without throwing and list nothing.
    platform::window::headless::GetClock().Advance(100);
    EXPECT_EQ(ExceptionMessage([&] { window->LoadUpdateIndex(); }), "no exception");
    EXPECT_EQ(boxes,
              std::vector<std::string> {"[Question] | Are you sure you want to close the application?"});
    EXPECT_EQ(window->GetClient().GetUpdates().GetCount() + window->GetClient().GetPackages().GetCount(), 0);
    // Only the index request went out; its signature was never asked for.
    EXPECT_EQ(RequestLines(server).size(), 1u);
}

TEST_F(UpdateWindow, ARestartEndsAfterItsOfferAndItsNoticeComesFirst)
{
    // After XML unescaping, showinfo is <b>Read me, and the recorded box reads Read me.
    const std::string index = "<index product=\"sample-1\">"
        + Offer("One", "time=\"2026-12-02 00:00:00\" restart=\"1\" showinfo=\"&lt;b&gt;Read me\"")
        + Offer("Two", "time=\"2026-12-03 00:00:00\"") + "</index>";
    LoopbackServer server(Join({Signed(index), Signed(package)}));
    UseServer(server);
    auto window = MakeWindow();
    PressProcess();
    EXPECT_EQ(Run(*window), 1);
    EXPECT_EQ(boxes, (std::vector<std::string> {
                         "[Information] | Read me",
                         "[Information] | The update requires the installer to exit. Please run the update "
                         "installer again later.",
                         "[Information] | Updates has been successfully installed."}));
    // The boxes of the processing thread were made on the GUI thread (this one) while the thread waited.
    for (const std::thread::id& id : boxThreads)
        EXPECT_EQ(id, std::this_thread::get_id());
    // Only One was installed, so the state takes its time. The four requests are the index, its
    // signature, One's package and that package's signature; Two is never fetched.
    EXPECT_EQ(SavedState().GetAttribute("time").ToUTF8(), "2026-12-02 00:00:00");
    EXPECT_EQ(RequestLines(server).size(), 4u);
}

TEST_F(UpdateWindow, FailuresEndTheProcessingInOneErrorBox)
{
    struct Case {
        const char* label;
        std::string offer;
        std::vector<ServerStep> downloads;
        std::string message;
    };
    // Each case puts a broken offer before a good one. The first failure must end processing
    // before Two is fetched, so the request count is the index pair plus the case's own downloads.
    const Case cases[] = {
        {"not a library", Offer("One", "time=\"2026-12-02 00:00:00\"", "", "not a library"),
         Signed("not a library"), "The update has not been downloaded correctly. Please try again."},
        {"not the package offered", Offer("One", "time=\"2026-12-02 00:00:00\""), Signed("not a library"),
         "The update could not be verified. Nothing was installed."},
        {"no file name",
         "<update name=\"One\" size=\"1\" time=\"2026-12-02 00:00:00\"/>",
         {},
         "Could not find required attribute (filename)."},
        {"execute outside", Offer("One", "time=\"2026-12-02 00:00:00\" execute=\"../../bin/sh\""),
         Signed(package), "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        boxes.clear();
        WriteState("time=\"2026-12-01 12:00:00\"", "");
        const std::string index = "<index product=\"sample-1\">" + c.offer
            + Offer("Two", "time=\"2026-12-03 00:00:00\"") + "</index>";
        LoopbackServer server(Join({Signed(index), c.downloads}));
        UseServer(server);
        auto window = MakeWindow();
        PressProcess();
        EXPECT_EQ(Run(*window), 1);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].substr(0, 10), "[Error] | ");
        // "no" marks a case whose wording is left unchecked; only the error prefix is checked.
        if (c.message != "no") {
            EXPECT_EQ(boxes[0].substr(10), c.message);
        }
        // The window keeps the text it showed, without the box's kind prefix.
        EXPECT_EQ(window->GetErrorText().ToUTF8(), boxes[0].substr(10));
        EXPECT_TRUE(window->HasFailed());
        EXPECT_EQ(RequestLines(server).size(), 2 + c.downloads.size());
    }
}

TEST_F(UpdateWindow, PackageModeAsksBeforeReinstallingAnUpdateOnly)
{
    // The fixture package as an in-memory stream, handed to both package-mode runs.
    MMemoryStream data(package.data(), int32_t(package.size()));
    // Builds the update information a package carries. package 0 marks an update only and 1 a
    // package; both carry the installation's own time.
    const auto information = [](const char* name, const char* packageFlag) {
        MXMLItem item;
        item.SetName("updateinformation");
        item.SetAttribute("name", name);
        item.SetAttribute("package", packageFlag);
        item.SetAttribute("time", "2026-12-01 12:00:00");
        return item;
    };
    PressProcess();
    bool exitEnabledAtTheEnd = true;
    // An update as old as the installation: "No" closes the window with 2 and installs nothing.
    MXMLItem same = information("Same build", "0");
    onBox = [](MMessageDialogWindow*, const std::string&) { return "Button1"; };
    MUpdateInstallerWindow::RunUpdateInstallerForPackage(same, data);
    // pressed being set shows that the window waited and Process was pressed before the
    // already-installed question came.
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The update has already been installed."), std::string::npos);
    EXPECT_FALSE(fs::exists(main / "new.txt"));

    // A package is installed without a question; the exit button is disabled once it runs,
    // and the total bar is full when the closing box says so.
    boxes.clear();
    double totalAtTheEnd = 0.0;
    onBox = [&](MMessageDialogWindow*, const std::string&) {
        exitEnabledAtTheEnd = pressed->GetExitButton()->IsEnabled();
        totalAtTheEnd = pressed->GetTotalProgress()->GetPosition();
        return "Button0";
    };
    // Reset so that PressProcess presses the new window and records its exit button before
    // processing starts.
    pressed = nullptr;
    MXMLItem extra = information("Extra sounds", "1");
    MUpdateInstallerWindow::RunUpdateInstallerForPackage(extra, data);
    // Enabled while the window waited for the press, disabled by the time the closing box showed.
    EXPECT_TRUE(exitEnabled);
    EXPECT_FALSE(exitEnabledAtTheEnd);
    EXPECT_EQ(totalAtTheEnd, 1.0);
    EXPECT_EQ(boxes, std::vector<std::string> {"[Information] | Updates has been successfully installed."});
    EXPECT_EQ(ReadBytes(main / "new.txt"), "The updated text.\n");
    MXMLItem saved = SavedState();
    // The state now holds a package record named after the installed package.
    ASSERT_NE(saved.FindSubItem("package"), nullptr);
    EXPECT_EQ(saved.FindSubItem("package")->GetAttribute("name").ToUTF8(), "Extra sounds");
}

} // namespace
