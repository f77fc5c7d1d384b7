#include "setup/uninstall/MUninstallWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/basic/MProgressBar.h"
#include "controls/edit/MEdit.h"
#include "foundation/crypto/MSignature.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MDateTime.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MRegistryKey.h"
#include "platform/Directory.h"
#include "platform/Socket.h"
#include "setup/install/MRegistration.h"
#include "setup/update/MWebServer.h"
#include "tests/setup/windows/WindowsTestSupport.h"
#include "tests/support/Refusals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <sstream>

namespace {

using namespace test;

const std::string Completed = "[Information] | Uninstallation has been completed.";

// The partial text, then a line for each path named.
std::string Partial(const std::vector<fs::path>& named, const std::string& more)
{
    std::string text = Completed
        + "\nSome of the files could not be deleted. You may delete them manually, but they are completely "
          "harmless.";
    for (const fs::path& path : named)
        text += "\n" + path.string();
    return text + (more.empty() ? "" : "\n" + more);
}

// Every file below the root but the install log and those below skipped, by path, with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root, const fs::path& skipped = {})
{
    std::map<std::string, std::string> files;
    for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry)
        if (entry->path() == skipped)
            entry.disable_recursion_pending();
        else if (entry->is_regular_file() && entry->path().filename() != "InstallerLog.txt")
            files[entry->path().string()] = ReadBytes(entry->path());
    return files;
}

// The sample product installed with its default choices; the uninstaller runs
// in its main path. Its feedback note goes to a loopback address.
class Uninstaller : public SetupWindowTest {
protected:
    Uninstaller()
    {
        work = SandboxRoot() / "uninstaller" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
    }
    ~Uninstaller() override { fs::current_path(SandboxRoot()); }

    void Install()
    {
        InstallSample();
        fs::current_path(SampleMainPath());
    }
    static MXMLItem State()
    {
        MXMLItem state;
        MRegistration::LoadState(MString::FromUTF8(SampleMainPath().string()), state);
        return state;
    }
    // Ticks the reasons, types the comment and presses the button of the uninstaller once it waits.
    void Answer(std::vector<int> reasons, const char* comment, const char* button)
    {
        onWindow = [=, this, done = false](MControl* shown) mutable {
            auto* window = dynamic_cast<MUninstallWindow*>(shown);
            if (!window || done)
                return;
            done = true;
            shownWindow = window;
            if (noteTimeLimit.count() > 0)
                window->SetNoteTimeLimit(noteTimeLimit);
            for (int reason : reasons)
                Click(window->GetReasonCheckBox(reason));
            window->GetCommentsEdit()->SetText(MString::FromUTF8(comment));
            Click(MString(button) == "Update" ? window->GetUpdateButton()
                      : MString(button) == "Cancel" ? window->GetCancelButton()
                                                    : window->GetUninstallButton());
        };
    }

    fs::path work;
    MUninstallWindow* shownWindow = nullptr;
    // In place of the note's own time limit when set.
    std::chrono::milliseconds noteTimeLimit {0};
};

TEST_F(Uninstaller, TheNoteTextAndItsCheck)
{
    Install();
    struct Case {
        std::vector<int> reasons;
        const char* comment;
        const char* text;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{}, " \t\n ", ""},
        {{}, "  Too loud.\n", "\n\nToo loud."},
        {{1, 4}, "", "It is too complicated for me.\nIt does not work... <i>(please specify what it does)</i>\n\n\n"},
        {{6}, "x", "Something else... <i>(please specify)</i>\n\n\nx"},
    };
    for (const Case& c : cases) {
        MUninstallWindow window;
        for (int reason : c.reasons)
            window.GetReasonCheckBox(reason)->Toggle();
        window.GetCommentsEdit()->SetText(MString::FromUTF8(c.comment));
        EXPECT_EQ(window.GetNoteText().ToUTF8(), c.text) << c.comment;
    }
    // The year times the multiplier as a signed 32-bit product.
    EXPECT_EQ(MUninstallWindow::GetNoteCheckText(1).ToUTF8(), "1234567");
    EXPECT_EQ(MUninstallWindow::GetNoteCheckText(2026).ToUTF8(), std::to_string(int32_t(2026u * 1234567u)));
    EXPECT_LT(int32_t(2026u * 1234567u), 0);
}

TEST_F(Uninstaller, CancelChangesNothingAndPostsNothing)
{
    Install();
    uint16_t port = 0;
    const platform::SocketHandle listener = platform::ListenOnLoopback(port);
    setenv("TARNWICK_WEB_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    const auto before = Snapshot(SandboxRoot(), work);
    WriteBytes(UserData() / "InstallerLog.txt", "an older log\n");
    Answer({0, 2}, "comment", "Cancel");
    MUninstallWindow::Run();
    ASSERT_NE(shownWindow, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Snapshot(SandboxRoot(), work), before);
    // Looking leaves the last log as it was.
    EXPECT_EQ(ReadBytes(UserData() / "InstallerLog.txt"), "an older log\n");
    EXPECT_EQ(platform::AcceptConnection(listener, 0), platform::NoSocket);
    platform::CloseSocket(listener);
}

TEST_F(Uninstaller, ReasonsAndACommentGoOutAsOneNoteAndEverythingIsRemoved)
{
    for (const std::string reply : {"", "Wrong check."}) {
        SCOPED_TRACE(reply);
        Install();
        const std::string links = (fs::path(MFile::GetSystemPath(9).ToUTF8()) / "Tarnwick Sample").string();
        ASSERT_TRUE(fs::exists(links));
        ASSERT_TRUE(SampleEntryExists());
        // A server that refuses the note changes nothing of the removal.
        LoopbackServer server({Reply(HttpOk(reply))});
        UseServer(server);
        boxes.clear();
        Answer({1, 4}, "  Too loud.\n", "Uninstall");
        // The progress line shows once the removal runs, its bar clear of the button row.
        bool barShownBefore = true;
        MRect bar, buttons;
        onBox = [&](MMessageDialogWindow*, const std::string&) {
            bar = shownWindow->GetTotalProgressBar()->GetFrameRect();
            buttons = shownWindow->GetUninstallButton()->GetFrameRect();
            return "Button0";
        };
        onWindow = [answer = onWindow, &barShownBefore, first = true](MControl* shown) mutable {
            auto* window = dynamic_cast<MUninstallWindow*>(shown);
            if (window && first)
                barShownBefore = window->GetTotalProgressBar()->IsVisible()
                    || !window->GetInfoText()->GetContent().GetText().IsEmpty();
            first = first && !window;
            answer(shown);
        };
        MUninstallWindow::Run();
        EXPECT_FALSE(barShownBefore);
        EXPECT_LT(bar.y2, buttons.y1);
        // The setup program goes with the main path; the presets kept on purpose count as nothing left.
        EXPECT_EQ(boxes, std::vector<std::string> {Completed});
        EXPECT_FALSE(fs::exists(SampleMainPath()));
        EXPECT_TRUE(fs::exists(UserData() / "MSamplepresets.xml"));
        EXPECT_FALSE(fs::exists(links));
        fs::current_path(work); // the uninstaller's own folder is gone
        EXPECT_FALSE(SampleEntryExists());

        const std::string request = server.Request();
        EXPECT_EQ(request.substr(0, request.find('\n')), "POST /submitnoteprog.php HTTP/1.0");
        const fs::path body = work / "body.txt";
        WriteBytes(body, request.substr(request.find("\n\n") + 2));
        // The fields as a form parser reads them, the check as the maker's server computes it.
        const std::string check = "import hashlib, sys, urllib.parse\n"
                                  "f = urllib.parse.parse_qs(open(sys.argv[1]).read(), keep_blank_values=True)\n"
                                  "assert sorted(f) == ['email', 'hash', 'subject', 'text'], f\n"
                                  "assert f['subject'] == ['UNINSTALLATION - Tarnwick Sample'], f\n"
                                  "assert f['email'] == [''], f\n"
                                  "assert f['text'] == ['It is too complicated for me.\\nIt does not work... "
                                  "<i>(please specify what it does)</i>\\n\\n\\nToo loud.'], f\n"
                                  "y = int(sys.argv[2])\n"
                                  "c = (y * 1234567 + 2**31) % 2**32 - 2**31\n"
                                  "h = hashlib.md5((str(c) + f['subject'][0]).encode()).hexdigest()\n"
                                  "assert f['hash'][0].lower() == h, (f['hash'], h)\n";
        WriteBytes(work / "check.py", check);
        const int year = MDateTime::NowUniversal().date.year;
        EXPECT_EQ(std::system(("python3 " + (work / "check.py").string() + " " + body.string() + " "
                               + std::to_string(year))
                                  .c_str()),
                  0);
    }
}

TEST_F(Uninstaller, ASlowNoteServerHoldsNeitherTheRemovalNorTheEnd)
{
    Install();
    // Enough of a reply to pass the receive time-out's minimum once, then
    // nothing until the client hangs up (or ten seconds have passed).
    LoopbackServer server(
        {{ServerStep::Action::ReplyAndHold, "HTTP/1.0 200 OK\r\n\r\n" + std::string(4096, 'x')}});
    UseServer(server);
    noteTimeLimit = std::chrono::milliseconds(300);
    Answer({0}, "slow", "Uninstall");
    const auto start = std::chrono::steady_clock::now();
    MUninstallWindow::Run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(boxes, std::vector<std::string> {Completed});
    EXPECT_FALSE(fs::exists(SampleMainPath() / "setup.state"));
    EXPECT_FALSE(SampleEntryExists());
    EXPECT_EQ(RequestLines(server), std::vector<std::string> {"POST /submitnoteprog.php HTTP/1.0"});
    EXPECT_EQ(server.CountUnscriptedConnections(), 0) << "one note for the whole removal";
}

TEST_F(Uninstaller, FailuresOfTheRemovalAreReportedAndTheRestGoesOn)
{
    // Recorded files that cannot be deleted stay with their folders; the rest goes, and the
    // partial text names the first five of what stayed, the log all of it.
    Install();
    const fs::path doc = SampleMainPath() / "doc";
    for (const fs::path& file :
         {doc / "readme.md", doc / "guide" / "start.md", doc / "guide" / "advanced" / "options.md"}) {
        fs::remove(file);
        fs::create_directories(file / "inside");
    }
    Answer({}, "", "Uninstall");
    MUninstallWindow::Run();
    EXPECT_EQ(boxes,
              std::vector<std::string> {Partial({doc / "readme.md", doc / "guide" / "start.md",
                                                 doc / "guide" / "advanced" / "options.md",
                                                 doc / "guide" / "advanced", doc / "guide"},
                                                "and 2 more")});
    std::vector<std::string> logged;
    std::istringstream log(ReadBytes(UserData() / "InstallerLog.txt"));
    for (std::string line; std::getline(log, line);)
        if (line.rfind("Could not delete ", 0) == 0)
            logged.push_back(line.substr(17));
    EXPECT_EQ(logged.size(), 7u);
    EXPECT_EQ(logged.back(), SampleMainPath().string());
    EXPECT_TRUE(fs::exists(doc / "readme.md" / "inside"));
    EXPECT_FALSE(fs::exists(SampleMainPath() / "bin"));
    EXPECT_FALSE(fs::exists(SampleMainPath() / "setup.state"));
    EXPECT_FALSE(fs::exists(SampleMainPath() / "setup.exe"));
    EXPECT_FALSE(SampleEntryExists());

    // The uninstall entry is gone already: it counts as removed, and the state file is still deleted.
    Install();
    MXMLItem state = State();
    MRegistration::RemoveUninstallEntry(state);
    boxes.clear();
    Answer({}, "", "Uninstall");
    MUninstallWindow::Run();
    EXPECT_EQ(boxes, std::vector<std::string> {Completed});
    EXPECT_FALSE(fs::exists(SampleMainPath()));
}

// A machine store that another user could have written: the files go, the
// entry stays, and the closing box says so once, in the store's own words
// (its file and what its owner can do), without a key's path.
TEST_F(Uninstaller, AnEntryInAStoreThatCannotBeBelievedStaysAndTheClosingBoxSaysSo)
{
    Install();
    const fs::path store = fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Registry.xml";
    fs::permissions(store, fs::perms(0666));
    Answer({}, "", "Uninstall");
    EXPECT_TRUE(MUninstallWindow::Run());
    EXPECT_EQ(boxes,
              std::vector<std::string> {Completed
                                        + "\nThe product's entry in the list of installed software could "
                                          "not be removed. Registry store "
                                        + store.string() + " could have been changed by another user. "
                                        + UntrustedFileAdvice});
    EXPECT_FALSE(fs::exists(SampleMainPath()));
    fs::permissions(store, fs::perms(0644));
    MRegistryKey entry;
    EXPECT_NO_THROW(
        entry.Open(HKEY_LOCAL_MACHINE, MString(MRegistration::UninstallKey) + "\\Tarnwick Sample"));
}

// What is gone before the last deletes reach it counts as removed.
TEST_F(Uninstaller, ASetupProgramAlreadyGoneCountsAsRemoved)
{
    Install();
    fs::remove(SampleMainPath() / "setup.exe");
    Answer({}, "", "Uninstall");
    EXPECT_TRUE(MUninstallWindow::Run());
    EXPECT_EQ(boxes, std::vector<std::string> {Completed});
    EXPECT_FALSE(fs::exists(SampleMainPath()));
    const std::string log = ReadBytes(UserData() / "InstallerLog.txt");
    EXPECT_EQ(log.find("Could not delete"), std::string::npos) << log;
}

// The partial text names up to five of the paths that stayed and counts only
// those it leaves out; an uninstall entry that stays has a sentence of its
// own, after the files' and without it when no file stayed.
TEST(UninstallPartialText, NamesFivePathsAndCountsTheRestAndTheEntryApart)
{
    const std::string reason
        = "Cannot open registry key software. Registry store /x could have been changed.";
    const std::string entry
        = "The product's entry in the list of installed software could not be removed. " + reason;
    struct Case {
        int paths;
        const char* more;
        bool entryLeft;
    };
    const Case cases[]
        = {{4, "", false}, {5, "", false}, {6, "and 1 more", false}, {1, "", true}, {0, "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.paths) + (c.entryLeft ? " and the entry" : ""));
        MStringList undeleted;
        std::vector<fs::path> named;
        for (int i = 0; i < c.paths; ++i) {
            const fs::path path = "/opt/Product/file" + std::to_string(i) + ".txt";
            undeleted.Add(MString::FromUTF8(path.string()));
            if (i < 5)
                named.push_back(path);
        }
        const std::string shown = "[Information] | "
            + ShownText(MContent::FromSTML(
                MUninstallWindow::GetPartialText(undeleted, MString::FromUTF8(c.entryLeft ? reason : "")),
                0));
        if (!c.entryLeft)
            EXPECT_EQ(shown, Partial(named, c.more));
        else if (c.paths == 0)
            EXPECT_EQ(shown, Completed + "\n" + entry);
        else
            EXPECT_EQ(shown, Partial(named, c.more) + "\n" + entry);
    }
}

TEST_F(Uninstaller, UpdateOpensTheUpdateManagerAndWithoutUpdateThereIsNoButton)
{
    Install();
    // The program trusts the sample's key, as the sample's own installer does: the index comes with its
    // signature.
    MString publicKey = MString::FromUTF8(ReadBytes(fs::path(TARNWICK_SAMPLE_SOURCES) / "update.pub"));
    publicKey.Trim();
    MWebServer::SetUpdatePublicKey(publicKey);
    struct KeyReset {
        ~KeyReset() { MWebServer::SetUpdatePublicKey(MString()); }
    } keyReset;
    MString secret = MString::FromUTF8(ReadBytes(fs::path(TARNWICK_SAMPLE_SOURCES) / "update.key"));
    secret.Trim();
    MSignature::SecretKey key;
    ASSERT_TRUE(MSignature::ParseHex(secret, key.data(), key.size()));
    const std::string index = "<index product=\"tarnwick-sample\"/>";
    const MSignature::Signature signature = MSignature::Sign(index.data(), index.size(), key);
    LoopbackServer server(
        {Reply(HttpOk(index)), Reply(HttpOk(std::string(signature.begin(), signature.end())))});
    UseServer(server);
    Answer({}, "", "Update");
    MUninstallWindow::Run();
    EXPECT_EQ(boxes, std::vector<std::string> {"[Information] | No updates or packages are available at the moment."});
    EXPECT_EQ(RequestLines(server)[0], "GET /downloadupdate/?name=tarnwick-sample&op=getindex HTTP/1.0");
    EXPECT_TRUE(fs::exists(SampleMainPath() / "setup.state"));

    // Without "update" the window has Uninstall and Cancel only.
    MXMLItem state = State();
    state.RemoveAttribute("update");
    state.SaveToFile(MString::FromUTF8((SampleMainPath() / "setup.state").string()), false, "utf-8");
    MUninstallWindow window;
    EXPECT_EQ(window.GetUpdateButton(), nullptr);
    EXPECT_NE(window.GetUninstallButton(), nullptr);
    EXPECT_NE(window.GetCancelButton(), nullptr);
}

TEST_F(Uninstaller, WithoutAStateOnlyItsBoxShows)
{
    fs::current_path(work);
    Answer({}, "", "Uninstall");
    EXPECT_FALSE(MUninstallWindow::Run()) << "nothing could be removed";
    EXPECT_EQ(shownWindow, nullptr);
    EXPECT_EQ(boxes, std::vector<std::string> {"[Error] | Sorry. The software definition file has not been found."});
    WriteBytes(work / "setup.state", "<not xml");
    boxes.clear();
    EXPECT_FALSE(MUninstallWindow::Run());
    EXPECT_EQ(shownWindow, nullptr);
    EXPECT_EQ(boxes, std::vector<std::string> {"[Error] | Sorry. The software definition file has not been found."});
}

} // namespace

namespace {

// A removal that cannot begin (another run holds the product, a destination
// is refused) shows why, changes nothing and sends no note; one that stops on
// the way ends with the completion message that says files stay.
TEST_F(Uninstaller, ARemovalThatCannotBeginSaysWhyAndOneStoppedOnTheWaySaysWhatStays)
{
    const fs::path doc = SampleMainPath() / "doc";
    platform::RunLock other;
    struct Case {
        const char* label;
        std::function<void()> refuse;
        std::function<void()> undo;
        std::string box;
    };
    const Case cases[] = {
        {"another run holds the product",
         [&] {
             ASSERT_TRUE(
                 other.TryLock(MFile::JoinPath(MFile::GetSystemPath(0), "Tarnwick Sample.lock").ToUTF8()));
         },
         [&] { other.Unlock(); }, "[Error] | Another installation of Tarnwick Sample is running."},
        {"others may write a destination inside the main path",
         [&] { fs::permissions(doc, fs::perms(0777)); }, [&] { fs::permissions(doc, fs::perms(0755)); },
         "[Error] | The destination folder \"" + doc.string() + "\" may be written by other users."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Install();
        const auto installed = Snapshot(SampleMainPath());
        c.refuse();
        uint16_t port = 0;
        const platform::SocketHandle listener = platform::ListenOnLoopback(port);
        setenv("TARNWICK_WEB_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
        boxes.clear();
        Answer({0}, "why", "Uninstall");
        EXPECT_FALSE(MUninstallWindow::Run());
        EXPECT_EQ(boxes, std::vector<std::string> {c.box});
        EXPECT_EQ(Snapshot(SampleMainPath()), installed);
        EXPECT_TRUE(SampleEntryExists());
        EXPECT_EQ(platform::AcceptConnection(listener, 0), platform::NoSocket) << "no note for a refusal";
        platform::CloseSocket(listener);
        c.undo();
    }

    // A record without its operation ends the removal after the documentation is gone.
    MXMLItem state = State();
    state.FindSubItem("files", "name", "Program")
        ->GetSubItem("dir")
        ->GetSubItem("file")
        ->RemoveAttribute("op");
    state.SaveToFile(MString::FromUTF8((SampleMainPath() / "setup.state").string()), false, "utf-8");
    boxes.clear();
    Answer({}, "", "Uninstall");
    EXPECT_TRUE(MUninstallWindow::Run());
    EXPECT_EQ(boxes, std::vector<std::string> {Partial({}, "")});
    EXPECT_FALSE(fs::exists(SampleMainPath() / "doc"));
    EXPECT_TRUE(fs::exists(SampleMainPath() / "bin" / "tarnwick-sample"));
    EXPECT_TRUE(fs::exists(SampleMainPath() / "setup.state"));
}

// Two uninstaller windows of one installation: the second, pressed after the
// first has removed everything, finds no state and says so, as an
// uninstaller without a state does, whether the main path went or stays for
// the user's file; nothing is reported as removed, and nothing changes.
TEST_F(Uninstaller, ASecondWindowFindsTheStateGoneAndSaysSo)
{
    for (const bool userFile : {false, true}) {
        SCOPED_TRACE(userFile ? "the main path stays for the user's file" : "the main path is gone");
        Install();
        if (userFile)
            WriteBytes(SampleMainPath() / "mine.txt", "the user's");
        MUninstallWindow second;
        ASSERT_TRUE(second.IsStateLoaded());
        boxes.clear();
        Answer({}, "", "Uninstall");
        EXPECT_TRUE(MUninstallWindow::Run());
        EXPECT_EQ(boxes, std::vector<std::string> {Completed});
        ASSERT_EQ(fs::exists(SampleMainPath()), userFile);
        const auto left = userFile ? Snapshot(SampleMainPath()) : std::map<std::string, std::string> {};
        const std::string log = ReadBytes(UserData() / "InstallerLog.txt");

        boxes.clear();
        second.OnUninstall(nullptr);
        EXPECT_TRUE(second.HasFailed()) << "the run ends as a failed one";
        EXPECT_EQ(
            boxes,
            std::vector<std::string> {"[Error] | Sorry. The software definition file has not been found."});
        EXPECT_EQ(ReadBytes(UserData() / "InstallerLog.txt"), log);
        if (userFile) {
            EXPECT_EQ(Snapshot(SampleMainPath()), left);
        }
    }
}

} // namespace
