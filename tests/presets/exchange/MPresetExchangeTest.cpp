/*
 * Tests the online preset exchange of the preset manager against a loopback HTTP server. A
 * "receive" request is answered with a deflated document as hexadecimal text, which is merged into
 * the preset file; a "send" request then carries the manager's own presets. ProgressLog and the
 * ExchangeProgressWindow fixture replace the global progress display factory, so each test records
 * what the exchange reports and can cancel at a chosen report. Their destructors reset the factory
 * so later tests see the default. Requests are decoded by a Python oracle, and saved files are
 * compared as trees with the LastOnlineExchange stamp removed.
 */
#include "controls/basic/MButton.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MStatic.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MHexaStream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MDateTime.h"
#include "presets/exchange/MProgressDisplay.h"
#include "tests/presets/PresetManagerFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using test::FileBytes;
using test::MessageOf;
using test::NamedOwner;
using test::ServerStep;

// Every case below where the exchange fails at the server, or is cancelled while receiving,
// reaches the caller with this message.
const char* const NoServer = "Could not access the preset exchange server.";

// Stands in for the progress window (which needs a window system) and
// records what the exchange shows; from the given call on it behaves as a
// progress window whose Cancel was confirmed.
struct ProgressLog {
    // A negative cancelFrom never cancels. The factory lambda captures this, so the log must
    // outlive every exchange that runs while it is installed.
    explicit ProgressLog(int cancelFromCall = -1) : cancelFrom(cancelFromCall)
    {
        // Opening is pushed straight into calls rather than through Call, so it never throws; the
        // step count is cut to an int, so 6.0 prints as "6".
        MSetProgressDisplayFactory([this](MControl*, const MContent& info, double steps) {
            calls.push_back("open:" + test::U8(info.GetText()) + ":" + std::to_string(int(steps)));
            return std::make_unique<Display>(*this);
        });
    }
    ~ProgressLog() { MSetProgressDisplayFactory(nullptr); }

    struct Display : MProgressDisplay {
        explicit Display(ProgressLog& log) : log(log) {}
        // line is the info line index, so "info0" is the first line.
        void SetInfoText(int32_t line, const MContent& content) override
        {
            log.Call("info" + std::to_string(line) + ":" + test::U8(content.GetText()));
        }
        void AdvanceProgress(double delta) override { log.Call("advance" + std::to_string(int(delta))); }
        // Hide bypasses Call, so a cancel that is armed never stops the hide from being recorded.
        void Hide() override { log.calls.push_back("hide"); }
        ProgressLog& log;
    };

    // Throws once calls.size() reaches cancelFrom. With cancelFrom 1, "open" is stored as call 0
    // and the first advance throws. With cancelFrom 3, "open", "advance1" and "info0" are stored
    // and the second advance throws.
    void Call(const std::string& call)
    {
        if (cancelFrom >= 0 && int(calls.size()) >= cancelFrom)
            throw MException("Processing has been cancelled.");
        calls.push_back(call);
    }

    int cancelFrom;
    std::vector<std::string> calls;
};

// An HTTP reply with the body.
std::string HttpReply(const std::string& body)
{
    // Status 200 with a text/plain header, then a blank line and the body exactly as given.
    return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

// The reply to "receive": the document deflated, as hexadecimal text.
std::string ReceivedPresets(const char* document)
{
    // The document is parsed, saved deflated as utf-8, then each packed byte is written as
    // hexadecimal text that forms the reply body.
    MXMLItem item;
    test::ParseXml(item, document);
    MMemoryStream packed;
    item.SaveCompressed(packed, "utf-8");
    MMemoryStream text;
    MHexaStream(text).Write(packed.GetData(), int32_t(packed.GetSize()));
    return HttpReply(std::string(reinterpret_cast<const char*>(text.GetData()), size_t(text.GetSize())));
}

// Plain http on the loopback address; the path is only the part the request line carries.
std::string Address(uint16_t port) { return "http://127.0.0.1:" + std::to_string(port) + "/exchange.php"; }

// The form of a request as the oracle decodes it.
std::string DecodedForm(const std::string& request)
{
    // The oracle script takes a file path, so the raw request is first written to a temporary
    // file. Its output is one "key=value" line per form field, with "data:" followed by an
    // indented tree.
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "request";
    std::ofstream(path, std::ios::binary) << request;
    return test::RunPythonScript("presets/exchange/exchange_form_oracle.py", {path.string()});
}

// The preset file as a tree, with the stamp taken out: "" when it had none.
std::string WithoutStamp(const std::string& bytes, std::string& stamp)
{
    MXMLItem document;
    test::ParseXml(document, bytes.c_str());
    // An absent stamp reads as the empty default. The attribute is then removed so two files saved
    // at different times compare equal.
    stamp = test::U8(document.GetAttribute("LastOnlineExchange", ""));
    document.RemoveAttribute("LastOnlineExchange");
    return test::Tree(document);
}

// Root-level presets, a folder with a nested empty folder, and a "Proposals" folder. "Old" already
// has an exchange index. The first test shows which of these get sent.
const char* const OwnPresets
    = "<preset name=\"Lead\" level=\"1\"/>"
      "<preset name=\"Old\" level=\"2\" ExchangeIndex=\"0\"/>"
      "<preset name=\"Preset 3\" level=\"3\"/>"
      "<Directory Name=\"Bank\"><preset name=\"Pad\" level=\"4\"/><Directory Name=\"Sub\"/>"
      "</Directory>"
      "<Directory Name=\"Proposals\"><preset name=\"my PRESET\" level=\"5\"/></Directory>";

// Received R3, R5 and R7 meet a file whose root index is 5. R3 is dropped and R5 and R7 are
// merged, so 2 is returned. Merged presets and the root get 8, one above the highest received
// index, 7. Own presets get ExchangeIndex=0.
TEST(PresetExchange, ReceivesMergesAndSendsOwnPresets)
{
    NamedOwner owner;
    test::WritePresetFile(owner.manager, OwnPresets, " ExchangeIndex=\"5\"");
    ProgressLog progress;
    test::LoopbackServer server(
        {test::Reply(ReceivedPresets("<presets><preset name=\"R3\" ExchangeIndex=\"3\"/>"
                                     "<preset name=\"R5\" ExchangeIndex=\"5\"/><Directory Name=\"Shared\">"
                                     "<preset name=\"R7\" ExchangeIndex=\"7\"/></Directory></presets>")),
         test::Reply(HttpReply(" ok\r\nignored\r\n"))});

    // The reply to "send" is accepted with a leading blank and lines after the first. Later tests
    // also accept "OK" but refuse "OKAY".
    EXPECT_EQ(owner.manager.PerformOnlineExchange(MString::FromUTF8(Address(server.Port())), nullptr), 2);

    const std::vector<std::string>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The server saw two requests in order: receive, then send.
    EXPECT_EQ(DecodedForm(requests[0]), "id=TestNamed\ncmd=receive\n");
    // The send happens after the merge: the Shared folder is present but without R7. The root
    // still carries the old index 5, and "*" is how the oracle shows the stamp. Old, Preset 3 and
    // my PRESET are not sent, though the Proposals folder is.
    EXPECT_EQ(DecodedForm(requests[1]),
              "id=TestNamed\ncmd=send\ndata:\n"
              " presets ExchangeIndex=5 LastOnlineExchange=*\n"
              "  preset level=1 name=Lead\n"
              "  Directory Name=Bank\n"
              "   preset level=4 name=Pad\n"
              "   Directory Name=Sub\n"
              "  Directory Name=Proposals\n"
              "  Directory Name=Shared\n");
    std::string stamp;
    EXPECT_EQ(
        WithoutStamp(FileBytes(test::PresetFileOf(owner.manager)), stamp),
        "presets(ExchangeIndex=8){preset(ExchangeIndex=0 level=1 name=Lead) preset(ExchangeIndex=0 level=2 "
        "name=Old) preset(ExchangeIndex=0 level=3 name=Preset 3) Directory(Name=Bank){preset(ExchangeIndex=0 "
        "level=4 name=Pad) Directory(Name=Sub)} Directory(Name=Proposals){preset(ExchangeIndex=0 level=5 "
        "name=my PRESET)} preset(ExchangeIndex=8 name=R5) Directory(Name=Shared){preset(ExchangeIndex=8 "
        "name=R7)}}");
    MDateTime parsed;
    parsed.Parse(MString::FromUTF8(stamp));
    // The stamp must parse as a date within a minute of now.
    EXPECT_LE(MDateTime::Now().ToSeconds() - parsed.ToSeconds(), 60) << stamp;
    // Six steps in total: one advance before the info line switches to "Performing", five after
    // it, then hide.
    EXPECT_EQ(progress.calls,
              (std::vector<std::string> {"open:Searching for internet connection for online "
                                         "preset exchange:6",
                                         "advance1", "info0:Performing online preset exchange", "advance1",
                                         "advance1", "advance1", "advance1", "advance1", "hide"}));
}

// A reply holding only the root merges nothing and returns 0, yet the own preset is still sent and
// the root index still becomes 1.
TEST(PresetExchange, RootOnlyReplyMergesNothingAndSends)
{
    NamedOwner owner;
    ProgressLog progress;
    test::WritePresetFile(owner.manager, "<preset name=\"Lead\"/>");
    test::LoopbackServer server(
        {test::Reply(ReceivedPresets("<presets Server=\"1\"/>")), test::Reply(HttpReply("OK"))});
    EXPECT_EQ(owner.manager.PerformOnlineExchange(MString::FromUTF8(Address(server.Port())), nullptr), 0);
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_NE(DecodedForm(server.Requests()[1]).find("  preset name=Lead\n"), std::string::npos);
    std::string stamp;
    EXPECT_EQ(WithoutStamp(FileBytes(test::PresetFileOf(owner.manager)), stamp),
              "presets(ExchangeIndex=1){preset(ExchangeIndex=0 name=Lead)}");
}

// Only one request is made here, because no send follows. "Preset 1" is also left without an
// ExchangeIndex.
TEST(PresetExchange, NothingToSendStillSavesTheIndex)
{
    NamedOwner owner;
    ProgressLog progress;
    test::WritePresetFile(owner.manager, "<preset name=\"Preset 1\"/>");
    // Indexes beyond the integer range are clamped.
    test::LoopbackServer server({test::Reply(
        ReceivedPresets("<presets><preset name=\"Far\" ExchangeIndex=\"9999999999\"/></presets>"))});
    // The single received preset counts as merged, so 1 is returned.
    EXPECT_EQ(owner.manager.PerformOnlineExchange(MString::FromUTF8(Address(server.Port())), nullptr), 1);
    EXPECT_EQ(server.Requests().size(), 1u);
    std::string stamp;
    // The clamped index 2147483647 is stored on the root as is, with no one-above increment past
    // the int range.
    EXPECT_EQ(
        WithoutStamp(FileBytes(test::PresetFileOf(owner.manager)), stamp),
        "presets(ExchangeIndex=2147483647){preset(name=Preset 1) preset(ExchangeIndex=2147483647 name=Far)}");
}

// The listener is destroyed on return, so nothing listens on the port afterwards unless another
// process takes it.
uint16_t ClosedPort()
{
    test::LoopbackServer listener({});
    return listener.Port();
}

// StampOnly: the file differs from before only by the new stamp. Unchanged: the file is byte for
// byte the same.
enum class Outcome { StampOnly, Unchanged };

struct FailureCase {
    const char* what;
    std::vector<ServerStep> steps; // empty: nothing listens
    int cancelFromCall;
    const char* message; // "" when the exchange returns 0 without throwing
    Outcome outcome;
    const char* presets = OwnPresets;
};

TEST(PresetExchange, FailuresKeepTheFile)
{
    const std::string received
        = ReceivedPresets("<presets><preset name=\"R\" ExchangeIndex=\"1\"/></presets>");
    // 16 MiB plus two more characters of valid hexadecimal digits, so this reply fails only
    // through its size.
    std::string overCap = HttpReply(std::string(size_t(16) << 20, '0') + "00");
    // Failures before anything is merged (no server, bad body, 404, over the cap, cancel at the
    // first advance) still write the stamp. Failures from the merge on leave the file untouched.
    // The 404 case reuses a valid body, so only the status differs.
    const FailureCase cases[] = {
        {"no server", {}, -1, NoServer, Outcome::StampOnly},
        {"not hexadecimal", {test::Reply(HttpReply("<presets/>"))}, -1, NoServer, Outcome::StampOnly},
        {"not found",
         {test::Reply("HTTP/1.0 404 Not Found\r\n\r\n" + received.substr(received.find("\r\n\r\n") + 4))},
         -1,
         NoServer,
         Outcome::StampOnly},
        {"over the cap", {test::Reply(overCap)}, -1, NoServer, Outcome::StampOnly},
        {"cancel while receiving", {test::Reply(received)}, 1, NoServer, Outcome::StampOnly},
        {"unnamed received preset",
         {test::Reply(ReceivedPresets("<presets><preset name=\"A\"/><preset level=\"1\"/></presets>"))},
         -1,
         "",
         Outcome::Unchanged},
        {"send refused",
         {test::Reply(received), {ServerStep::Action::CloseAtOnce, ""}},
         -1,
         NoServer,
         Outcome::Unchanged},
        {"send not ok",
         {test::Reply(received), test::Reply(HttpReply("OKAY\r\n"))},
         -1,
         NoServer,
         Outcome::Unchanged},
        {"cancel after receiving",
         {test::Reply(received)},
         3,
         "Processing has been cancelled.",
         Outcome::Unchanged},
        {"own preset without name",
         {test::Reply(received)},
         -1,
         "Could not find required attribute (name).",
         Outcome::Unchanged,
         "<preset name=\"Lead\"/><preset level=\"1\"/>"},
    };
    // Each case gets a fresh owner, file and progress log, because the factory and file are global
    // to a test.
    for (const FailureCase& c : cases) {
        NamedOwner owner;
        test::WritePresetFile(owner.manager, c.presets);
        const std::string before = FileBytes(test::PresetFileOf(owner.manager));
        ProgressLog progress(c.cancelFromCall);
        std::unique_ptr<test::LoopbackServer> server;
        uint16_t port = 0;
        // An empty step list means nothing listens, so a closed port is used instead of a server.
        if (c.steps.empty()) {
            port = ClosedPort();
        } else {
            server = std::make_unique<test::LoopbackServer>(c.steps);
            port = server->Port();
        }
        int32_t result = -1;
        EXPECT_EQ(MessageOf([&] {
                      result = owner.manager.PerformOnlineExchange(MString::FromUTF8(Address(port)), nullptr);
                  }),
                  c.message)
            << c.what;
        // The return value is only meaningful when nothing was thrown; in that case it must be 0.
        if (!*c.message) {
            EXPECT_EQ(result, 0) << c.what;
        }
        if (server) {
            // One request per scripted step shows the exchange went exactly as far as the case
            // expects, no further.
            EXPECT_EQ(server->Requests().size(), c.steps.size()) << c.what;
        }
        const std::string after = FileBytes(test::PresetFileOf(owner.manager));
        if (c.outcome == Outcome::Unchanged) {
            EXPECT_EQ(after, before) << c.what;
            continue;
        }
        std::string stamp, none;
        // With StampOnly, the trees must match once the stamp is removed from both, and the after
        // file must carry a non-empty stamp.
        EXPECT_EQ(WithoutStamp(after, stamp), WithoutStamp(before, none)) << c.what;
        EXPECT_FALSE(stamp.empty()) << c.what;
    }
}

// An https address is refused with an exception before the file is touched; no server is needed.
TEST(PresetExchange, OnlyPlainHttpAddresses)
{
    NamedOwner owner;
    test::WritePresetFile(owner.manager, OwnPresets);
    const std::string before = FileBytes(test::PresetFileOf(owner.manager));
    EXPECT_THROW(owner.manager.PerformOnlineExchange("https://127.0.0.1/exchange.php", nullptr), MException);
    EXPECT_EQ(FileBytes(test::PresetFileOf(owner.manager)), before);
}

struct GateCase {
    const char* address;
    const char* root;
    bool due;
};

// Checks the gate only, with a fixed now and an interval of 7. An empty address is never due, even
// with an old stamp. No stamp is due. A stamp exactly 7 days old is not due, and one second older
// is. An unparsable stamp throws.
TEST(PresetExchange, GateRunsOncePerInterval)
{
    MDateTime now;
    now.Parse("2026-03-10 12:00:00");
    const GateCase cases[] = {
        {"", "<presets/>", false},
        {"", "<presets LastOnlineExchange=\"2020-01-01 00:00:00\"/>", false},
        {"http://x/", "<presets/>", true},
        {"http://x/", "<presets LastOnlineExchange=\"2026-03-03 12:00:00\"/>", false}, // exactly 7 days
        {"http://x/", "<presets LastOnlineExchange=\"2026-03-03 11:59:59\"/>", true},
        {"http://x/", "<presets LastOnlineExchange=\"2026-03-09 12:00:00\"/>", false},
    };
    for (const GateCase& c : cases) {
        MXMLItem root;
        test::ParseXml(root, c.root);
        EXPECT_EQ(MPresetManagerBase::IsOnlineExchangeDue(root, c.address, 7, now), c.due)
            << c.address << c.root;
    }
    MXMLItem damaged;
    test::ParseXml(damaged, "<presets LastOnlineExchange=\"yesterday\"/>");
    EXPECT_THROW(MPresetManagerBase::IsOnlineExchangeDue(damaged, "http://x/", 7, now), MException);
}

// ExchangeIfDue returns 0 and leaves the file alone while the address is empty. A failing exchange
// is swallowed: it returns 0 instead of throwing, yet the stamp is saved.
TEST(PresetExchange, ManagerExchangesOnlyWithAnAddressAndDropsFailures)
{
    NamedOwner owner;
    ProgressLog progress;
    test::WritePresetFile(owner.manager, OwnPresets);
    const std::string before = FileBytes(test::PresetFileOf(owner.manager));
    MXMLItem document;
    test::ParseXml(document, before.c_str());
    EXPECT_EQ(owner.manager.ExchangeIfDue(document, nullptr), 0); // the default address is empty
    EXPECT_EQ(FileBytes(test::PresetFileOf(owner.manager)), before);

    owner.manager.SetExchange(MString::FromUTF8(Address(ClosedPort())), 7);
    EXPECT_EQ(owner.manager.ExchangeIfDue(document, nullptr), 0);
    std::string stamp, none;
    EXPECT_EQ(WithoutStamp(FileBytes(test::PresetFileOf(owner.manager)), stamp), WithoutStamp(before, none));
    EXPECT_FALSE(stamp.empty());

    test::LoopbackServer server(
        {test::Reply(ReceivedPresets("<presets><preset name=\"New\" ExchangeIndex=\"1\"/></presets>")),
         test::Reply(HttpReply("OK"))});
    owner.manager.SetExchange(MString::FromUTF8(Address(server.Port())), 7);
    // The gate reads the document passed in, which was parsed before any stamp was written. So the
    // exchange is still due right after the failed one, and merges "New".
    EXPECT_EQ(owner.manager.ExchangeIfDue(document, nullptr), 1);
}

// The progress window itself, watched at each report of the exchange: the
// first info line, the bar and whether the window is shown.
class ExchangeProgressWindow : public test::ControlWindowTest {
protected:
    // Wraps the real window display. Watch runs before info and advance, so it records the state
    // before each change, and after hide, so it records the hidden window.
    struct WatchedDisplay : MProgressWindowDisplay {
        WatchedDisplay(MControl* parent, const MContent& info, double steps, ExchangeProgressWindow& test)
            : MProgressWindowDisplay(parent, info, steps),
              test(test)
        {
        }
        void SetInfoText(int32_t line, const MContent& content) override
        {
            test.Watch("info", GetWindow());
            MProgressWindowDisplay::SetInfoText(line, content);
        }
        void AdvanceProgress(double delta) override
        {
            test.Watch("advance", GetWindow());
            MProgressWindowDisplay::AdvanceProgress(delta);
        }
        void Hide() override
        {
            MProgressWindowDisplay::Hide();
            test.Watch("hide", GetWindow());
        }
        ExchangeProgressWindow& test;
    };

    ExchangeProgressWindow()
    {
        MSetProgressDisplayFactory([this](MControl* parent, const MContent& info, double steps) {
            return std::make_unique<WatchedDisplay>(parent, info, steps, *this);
        });
    }
    ~ExchangeProgressWindow() override { MSetProgressDisplayFactory(nullptr); }

    void Watch(const char* call, MProgressWindow& window)
    {
        if (call == std::string("info") && cancelAtInfo) {
            test::AnswerClick("", "Button0"); // Yes, cancel
            Click(window.GetCancelButton());
            Deliver();
        }
        const MProgressBar* bar = window.GetBar(0);
        watched.push_back(std::string(call) + " " + test::U8(window.GetInfoLine(0)->GetContent().GetText())
                          + " " + std::to_string(int(bar->GetValue())) + "/"
                          + std::to_string(int(bar->GetMaximum()))
                          + (window.IsVisible() ? " shown" : " hidden")
                          + (window.GetCancelButton()->IsVisible() ? "" : " without Cancel"));
    }

    bool cancelAtInfo = false;
    std::vector<std::string> watched;
};

// At each report the window shows the state before that report. So the info call still sees the
// "Searching" text at 1/6, and only the hide sees 6/6 and a hidden window.
TEST_F(ExchangeProgressWindow, ShowsEachStepAndHidesAtTheEnd)
{
    NamedOwner owner;
    test::WritePresetFile(owner.manager, "<preset name=\"Lead\"/>");
    test::LoopbackServer server(
        {test::Reply(ReceivedPresets("<presets Server=\"1\"/>")), test::Reply(HttpReply("OK"))});
    EXPECT_EQ(owner.manager.PerformOnlineExchange(MString::FromUTF8(Address(server.Port())), nullptr), 0);
    const std::string searching = "Searching for internet connection for online preset exchange";
    const std::string performing = "Performing online preset exchange";
    EXPECT_EQ(watched,
              (std::vector<std::string> {
                  "advance " + searching + " 0/6 shown",
                  "info " + searching + " 1/6 shown",
                  "advance " + performing + " 1/6 shown",
                  "advance " + performing + " 2/6 shown",
                  "advance " + performing + " 3/6 shown",
                  "advance " + performing + " 4/6 shown",
                  "advance " + performing + " 5/6 shown",
                  "hide " + performing + " 6/6 hidden",
              }));
}

// Cancelling at the first info line is treated like a cancel while receiving. The caller gets the
// server message and the file gains only the stamp.
TEST_F(ExchangeProgressWindow, ConfirmedCancelWhileReceivingKeepsOnlyTheStamp)
{
    NamedOwner owner;
    test::WritePresetFile(owner.manager, OwnPresets);
    const std::string before = FileBytes(test::PresetFileOf(owner.manager));
    cancelAtInfo = true;
    test::LoopbackServer server(
        {test::Reply(ReceivedPresets("<presets><preset name=\"R\" ExchangeIndex=\"1\"/></presets>"))});
    EXPECT_EQ(MessageOf([&] {
                  owner.manager.PerformOnlineExchange(MString::FromUTF8(Address(server.Port())), nullptr);
              }),
              NoServer);
    // Nothing was reported after the cancel.
    EXPECT_EQ(watched.size(), 2u);
    // Zero remaining answers shows the queued "Yes, cancel" was consumed by a confirmation.
    EXPECT_EQ(MCountModalAnswers(), 0);
    std::string stamp, none;
    EXPECT_EQ(WithoutStamp(FileBytes(test::PresetFileOf(owner.manager)), stamp), WithoutStamp(before, none));
    EXPECT_FALSE(stamp.empty());
}

} // namespace
