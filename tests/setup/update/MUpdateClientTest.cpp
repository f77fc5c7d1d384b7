/*
 * Tests the update client against a loopback HTTP server that answers scripted steps in order. The
 * tests cover building server addresses and request paths, filtering the index by time, request
 * failures and size caps, signature and digest checks of the index and packages, and grafting a
 * package's file trees onto the saved state. They also cover post-install actions, the run lock,
 * stopping, and time limits. The Update fixture gives each test a fresh main folder and a minimal
 * saved state, and points the client at the server through an environment variable that TearDown
 * clears. A verified download takes two steps, the file and then its detached signature, so
 * request counts are checked against step counts.
 */
#include "setup/update/MUpdateClient.h"

#include "foundation/crypto/MSignature.h"
#include "foundation/streams/MMemoryStream.h"
#include "platform/Directory.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MRegistration.h"
#include "setup/update/MWebServer.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using namespace test;

const fs::path PackageFile = fs::path(TARNWICK_SETUP_FIXTURES) / "update-package/payload.lib";
const fs::path TestKeys = fs::path(TARNWICK_TEST_DATA) / "keys/update";
// The installation time used in the index test. An offer at exactly this time is not counted as
// newer; one a second later is.
const char* const InstalledTime = "2026-12-01 12:00:00";
// Every verification failure, whichever check failed, is expected to end with this one message.
const char* const NotVerified = "The update could not be verified. Nothing was installed.";

// Announces the exact body length; for example, Ok("<index/>") sends "Content-Length: 8".
std::string Ok(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::string NotFound = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";

// Reads the key file named by the base path plus the extension, and trims it so a trailing newline
// does not reach the hex parser.
MString KeyText(const char* extension)
{
    MString text = MString::FromUTF8(ReadBytes(TestKeys.string() + extension));
    text.Trim();
    return text;
}

// The detached signature of the bytes with the committed test key, or with a secret key given.
std::string Signature(const std::string& bytes, const MSignature::SecretKey* other = nullptr)
{
    // The committed secret key is parsed even when another key is given. The check is EXPECT, not
    // ASSERT, so a parse failure is recorded and signing still goes on.
    MSignature::SecretKey key;
    EXPECT_TRUE(MSignature::ParseHex(KeyText(".key"), key.data(), key.size()));
    const MSignature::Signature signature
        = MSignature::Sign(bytes.data(), bytes.size(), other ? *other : key);
    // Returns the raw signature bytes; the fixture signatures read from disk are checked elsewhere
    // to be 64 bytes.
    return std::string(signature.begin(), signature.end());
}

// A file and then its signature, as the update server serves them.
std::vector<ServerStep> Signed(const std::string& bytes)
{
    // The client asks for the file first and its signature second, so the replies must come in
    // that order.
    return {Reply(Ok(bytes)), Reply(Ok(Signature(bytes)))};
}

// Concatenates step lists so that one server can serve several downloads in sequence.
std::vector<ServerStep> Join(std::initializer_list<std::vector<ServerStep>> parts)
{
    std::vector<ServerStep> steps;
    for (const auto& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

std::string FirstLines(const std::string& request)
{
    // Gives the request line and the Host line, up to and including the second newline. If the
    // request has fewer than two newlines, second is npos and second + 1 wraps to 0, so the result
    // is empty.
    const size_t second = request.find('\n', request.find('\n') + 1);
    return request.substr(0, second + 1);
}

void Parse(MXMLItem& item, const std::string& xml)
{
    // Wraps the string's bytes in a memory stream so XML can be parsed without a file.
    MMemoryStream stream(xml.data(), int32_t(xml.size()));
    item.LoadFromStream(stream);
}

// Records the text of each information box and counts OfferInstalled calls, for the tests to
// check.
class Notifier : public MUpdateNotifier {
public:
    void ShowInformation(const MString& text) override { boxes.push_back(text.ToUTF8()); }
    void OfferInstalled() override { ++installed; }
    std::vector<std::string> boxes;
    int installed = 0;
};

// An installation in the sandbox with its "setup.state" current, and the
// update server on a loopback port.
class Update : public testing::Test {
protected:
    void SetUp() override
    {
        work = SandboxRoot() / "update" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        main = work / "Main";
        fs::create_directories(main);
        fs::create_directories(UserData());
        // Every test starts from the default state; a test that needs root attributes calls
        // LoadState again.
        LoadState("");
    }
    // Clearing the variable keeps a later test from inheriting the port of a server that has
    // already stopped.
    void TearDown() override { unsetenv("TARNWICK_WEB_SERVER"); }

    // A state whose first files element recorded a path ending in a file name.
    void LoadState(const std::string& rootAttributes)
    {
        // The rootAttributes text is spliced into the root tag (for example updateaddress or
        // time). The files element records old.txt and the old dir, and its currentpath ends in
        // lib.dll, so the grafting tests can see the file name cut off and the old records
        // replaced.
        Parse(state,
              "<install name=\"Product\" id=\"sample-1\" mainpath=\"" + main.string() + "\" " + rootAttributes
                  + "><files name=\"Main\" enabled=\"1\" currentpath=\"" + (main / "lib.dll").string()
                  + "\"><file name=\"old.txt\" op=\"create\"/><dir name=\"old\" op=\"create\"/></files>"
                    "</install>");
    }
    void UseServer(const LoopbackServer& server)
    {
        // Points the client at the server's loopback port. The client picks this up when
        // BuildServerAddress runs in Client.
        setenv("TARNWICK_WEB_SERVER", ("127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
    }
    // A client that checks downloads with the test key, or one without a key.
    std::unique_ptr<MUpdateClient> Client(bool withKey = true)
    {
        auto client = std::make_unique<MUpdateClient>(state);
        // An empty text leaves the client without a key to check downloads with. The key is set
        // before BuildServerAddress, which can throw, as the address test shows.
        client->SetUpdatePublicKey(withKey ? KeyText(".pub") : MString());
        client->BuildServerAddress();
        return client;
    }
    // An offer of the package (the fixture's unless given) by its size and digest.
    static std::string Offer(const std::string& attributes,
                             const std::string& package = ReadBytes(PackageFile))
    {
        // The size and sha256 are computed from the same bytes the server will send, so only a
        // deliberate change makes them disagree. Extra attributes are placed after the filename.
        return "<update name=\"Fix\" size=\"" + std::to_string(package.size()) + "\" sha256=\""
            + MSignature::Sha256Hex(package.data(), package.size()).ToUTF8() + "\" filename=\"fix.1.zip\" "
            + attributes + "/>";
    }

    fs::path work;
    fs::path main;
    MXMLItem state;
    MInstallProcessor processor;
    RecordingDisplay display;
    Notifier notifier;
};

TEST_F(Update, ServerAddressForms)
{
    setenv("TARNWICK_WEB_SERVER", "updates.example.invalid", 1);
    struct Case {
        const char* rootAttributes;
        const char* server;
        const char* path;
    };
    const Case cases[] = {
        {"", "updates.example.invalid", "/downloadupdate/?name=sample-1&"},
        {"updateaddress=\"H\"", "H", "/?"},
        {"updateaddress=\"H/a/b\"", "H", "/a/b/?"},
        {"updateaddress=\"H/a/\"", "H", "/a/?"},
        {"updateaddress=\"H:8080/x\"", "H:8080", "/x/?"},
        {"updateaddress=\"http://H/a\"", "H", "/a/?"},
    };
    for (const Case& c : cases) {
        LoadState(c.rootAttributes);
        const auto client = Client();
        EXPECT_EQ(client->GetServer().ToUTF8(), c.server) << c.rootAttributes;
        EXPECT_EQ(client->GetRequestPath().ToUTF8(), c.path) << c.rootAttributes;
    }
    LoadState("");
    // The default address form needs the id, so building the address without it throws the
    // required-attribute message.
    state.RemoveAttribute("id");
    MUpdateClient client(state);
    EXPECT_EQ(ExceptionMessage([&] { client.BuildServerAddress(); }),
              "Could not find required attribute (id).");
    // The client speaks plain HTTP only: another scheme is refused, never sent in clear text instead.
    LoadState("updateaddress=\"https://H/a\"");
    MUpdateClient secure(state);
    EXPECT_EQ(ExceptionMessage([&] { secure.BuildServerAddress(); }),
              "Unsupported address scheme in \"https://H/a\".");
}

// One reply per address form, all from the same server. Each request line adds op=getindex to the
// path the address test built.
TEST_F(Update, IndexRequestBytes)
{
    LoopbackServer server(
        {Reply(Ok("<index/>")), Reply(Ok("<index/>")), Reply(Ok("<index/>")), Reply(Ok("<index/>"))});
    UseServer(server);
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const char* forms[] = {nullptr, "/a/b", "/a/", ""};
    for (const char* form : forms) {
        LoadState(form ? "updateaddress=\"" + host + form + "\"" : "");
        // A key-less client accepts the index without asking for a signature, and an index with no
        // offers makes LoadUpdateIndex return false.
        EXPECT_FALSE(Client(false)->LoadUpdateIndex());
    }
    const auto& requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string hostLine = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\n";
    EXPECT_EQ(FirstLines(requests[0]),
              "GET /downloadupdate/?name=sample-1&op=getindex HTTP/1.0\n" + hostLine);
    EXPECT_EQ(FirstLines(requests[1]), "GET /a/b/?op=getindex HTTP/1.0\n" + hostLine);
    EXPECT_EQ(FirstLines(requests[2]), "GET /a/?op=getindex HTTP/1.0\n" + hostLine);
    EXPECT_EQ(FirstLines(requests[3]), "GET /?op=getindex HTTP/1.0\n" + hostLine);
}

// The offers sit at the installed time, one second after it, a day before it, and two package
// offers. The <other> element is not an offer and never counts.
TEST_F(Update, TheIndexListsWhatIsNewerThanTheInstallation)
{
    const std::string index = "<index product=\"sample-1\">" + Offer("time=\"2026-12-01 12:00:00\"")
        + Offer("time=\"2026-12-01 12:00:01\"") + Offer("time=\"2026-11-30 12:00:00\"")
        + Offer("time=\"2026-12-02 08:00:00\" package=\"1\"")
        + Offer("time=\"2026-12-03 08:00:00\" package=\"1\"")
        + "<other time=\"2030-01-01 00:00:00\"/></index>";
    struct Case {
        std::string rootAttributes;
        std::string recordedPackageTime;
        int updates;
        int packages;
    };
    // Row 1: only the offer a second later is newer, and both packages count. Rows 2 and 3: with
    // no time or an unreadable one, all three updates count. A recorded package time drops the
    // package offer at that same time, leaving one. Row 4 shows that the root time filters updates
    // only.
    const Case cases[] = {
        {std::string("time=\"") + InstalledTime + "\"", "", 1, 2},
        {"", "", 3, 2},
        {"time=\"not a time\"", "2026-12-02 08:00:00", 3, 1},
        {"time=\"2027-01-01 00:00:00\"", "2026-12-02 08:00:00", 0, 1},
    };
    std::vector<ServerStep> steps;
    for (size_t i = 0; i < std::size(cases); ++i)
        steps.push_back(Reply(Ok(index)));
    LoopbackServer server(steps);
    UseServer(server);
    for (const Case& c : cases) {
        LoadState(c.rootAttributes);
        if (!c.recordedPackageTime.empty())
            (new MXMLItem(state, "package"))->SetAttribute("time", MString::FromUTF8(c.recordedPackageTime));
        const auto client = Client(false);
        // True whenever any update or package is offered.
        EXPECT_EQ(client->LoadUpdateIndex(), c.updates + c.packages > 0);
        EXPECT_EQ(client->GetUpdates().GetCount(), c.updates) << c.rootAttributes;
        EXPECT_EQ(client->GetPackages().GetCount(), c.packages) << c.rootAttributes;
    }
}

// Each row checks both the exception text and that every scripted step was requested, so a client
// that stopped early or asked again would also fail.
TEST_F(Update, RequestFailures)
{
    const std::string redirect = "HTTP/1.0 302 Found\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n";
    struct Case {
        const char* label;
        std::vector<ServerStep> steps;
        std::string message;
    };
    std::vector<Case> cases = {
        {"not found",
         {Reply("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")},
         "Could not download a file from the update server."},
        {"no XML", {Reply(Ok("plain text"))}, "Could not connect the server. Please try again later."},
        {"five redirects", {}, "no exception"},
        {"six redirects", {}, "Could not download a file from the update server."},
    };
    // Five redirects are followed and the index is then read without error. The sixth-redirect row
    // expects the download failure after six requests.
    for (int i = 0; i < 5; ++i)
        cases[2].steps.push_back(Reply(redirect));
    cases[2].steps.push_back(
        Reply(Ok("<index product=\"sample-1\">" + Offer("time=\"2030-01-01 00:00:00\"") + "</index>")));
    for (int i = 0; i < 6; ++i)
        cases[3].steps.push_back(Reply(redirect));
    for (Case& c : cases) {
        LoopbackServer server(c.steps);
        UseServer(server);
        EXPECT_EQ(ExceptionMessage([&] { Client(false)->LoadUpdateIndex(); }), c.message) << c.label;
        EXPECT_EQ(server.Requests().size(), c.steps.size()) << c.label;
    }

    // A body that passes the cap without announcing its length stops there.
    {
        // The reply has no Content-Length, so only the size cap can end the read; the padding
        // alone is MaxIndexSize bytes after the "<index>" text.
        const std::string endless
            = "HTTP/1.0 200 OK\r\n\r\n<index>" + std::string(size_t(MWebServer::MaxIndexSize), ' ');
        LoopbackServer server({Reply(endless)});
        UseServer(server);
        uint32_t code = 0;
        EXPECT_EQ(ExceptionMessage([&] { Client(false)->LoadUpdateIndex(); }, &code),
                  "The download is larger than the installer accepts.");
        // The exception's code distinguishes the cap from other download failures.
        EXPECT_EQ(code, 256u);
    }

    // The server is destroyed at the end of the block, so a connection to its port is refused.
    uint16_t closedPort = 0;
    {
        LoopbackServer closed({});
        closedPort = closed.Port();
    }
    setenv("TARNWICK_WEB_SERVER", ("127.0.0.1:" + std::to_string(closedPort)).c_str(), 1);
    EXPECT_EQ(ExceptionMessage([&] { Client(false)->LoadUpdateIndex(); }),
              "Could not connect to the update server. The computer probably does not have internet access. "
              "Please check https://www.tarnwick.invalid for potential updates.");
}

// One server serves two signed copies of the package: the first for a plain update, the second for
// a package offer. The update's filename "A.B.zip" is requested as updatename=A.B, and its
// signature as A.B.sig.
TEST_F(Update, APackageIsDownloadedGraftedInstalledAndRecorded)
{
    // The package and the signature that the build made for it.
    const std::string package = ReadBytes(PackageFile);
    const std::string signature = ReadBytes(PackageFile.string() + ".sig");
    ASSERT_FALSE(package.empty());
    ASSERT_EQ(signature.size(), 64u);
    const std::vector<ServerStep> signedPackage = {Reply(Ok(package)), Reply(Ok(signature))};
    LoopbackServer server(Join({signedPackage, signedPackage}));
    UseServer(server);
    const auto client = Client();
    MXMLItem offers;
    Parse(offers,
          "<index product=\"sample-1\">" + Offer("time=\"2026-12-05 10:00:00\" filename=\"A.B.zip\"")
              + Offer("time=\"2026-12-06 10:00:00\" package=\"1\" showinfo=\"&lt;b&gt;Read me\"")
              + "</index>");
    MXMLItem& update = *offers.GetChild(0);
    MXMLItem& packageOffer = *offers.GetChild(1);

    // False means the offer asked for no restart.
    EXPECT_FALSE(client->DownloadUpdate(update, processor, &display, &notifier));
    EXPECT_EQ(ReadBytes(main / "new.txt"), "The updated text.\n");
    // The package's executable bit survives the installation.
    EXPECT_NE(fs::status(main / "bin/tool").permissions() & fs::perms::owner_exec, fs::perms::none);
    MXMLItem saved;
    saved.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
    // A plain update stamps its time on the root of the saved state.
    EXPECT_EQ(saved.GetAttribute("time").ToUTF8(), "2026-12-05 10:00:00");
    MXMLItem& files = *saved.GetSubItem("files");
    // The recorded path lost its file name; the installed trees are the package's.
    EXPECT_EQ(files.GetAttribute("currentpath").ToUTF8(), main.string());
    EXPECT_EQ(files.FindSubItem("file", "name", "old.txt"), nullptr);
    EXPECT_EQ(files.FindSubItem("dir", "name", "old"), nullptr);
    EXPECT_EQ(files.FindSubItem("copy"), nullptr);
    EXPECT_NE(files.FindSubItem("file", "name", "new.txt"), nullptr);
    // The package's second files element has no installed partner, so nothing named Extra is
    // added.
    EXPECT_EQ(saved.FindSubItem("files", "name", "Extra"), nullptr);

    // A package offer records its time in a package element and leaves the root time at the
    // update's time.
    EXPECT_FALSE(client->DownloadUpdate(packageOffer, processor, &display, &notifier));
    saved.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
    MXMLItem* record = saved.FindSubItem("package");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetAttribute("time").ToUTF8(), "2026-12-06 10:00:00");
    EXPECT_EQ(saved.GetAttribute("time").ToUTF8(), "2026-12-05 10:00:00");
    EXPECT_EQ(notifier.installed, 2);
    // The showinfo text was escaped in the offer, so the box shows the unescaped "<b>Read me".
    EXPECT_EQ(notifier.boxes, std::vector<std::string> {"<b>Read me"});

    const auto& requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find('\n')),
              "GET /downloadupdate/?name=sample-1&op=getupdate&updatename=A.B HTTP/1.0");
    EXPECT_EQ(requests[1].substr(0, requests[1].find('\n')),
              "GET /downloadupdate/?name=sample-1&op=getupdate&updatename=A.B.sig HTTP/1.0");
    // The log holds readable lines only, although two processors wrote it.
    const std::string log = ReadBytes(UserData() / "InstallerLog.txt");
    EXPECT_NE(log.find("Performing installation"), std::string::npos);
    EXPECT_EQ(log.find('\0'), std::string::npos);
}

// The installed files elements that a package does not replace keep their
// trees, whose items lie in the installation's own payload, not in the
// package: the user's preset file among them stays as it was, and the
// update goes on.
TEST_F(Update, APresetFileThatThePackageDoesNotCarryStaysAsItWas)
{
    const fs::path presets = work / "Presets";
    const std::string users = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Mpresets>\n"
                              "\t<preset name=\"Mine\" gain=\"0.3\"/>\n</Mpresets>\n";
    WriteBytes(presets / "Mpresets.xml", users);
    // The first two pair with the package's files elements, the third with none.
    Parse(state,
          "<install name=\"Product\" id=\"sample-1\" mainpath=\"" + main.string()
              + "\"><files name=\"Main\" enabled=\"1\" currentpath=\"" + main.string()
              + "\"/><files name=\"Extra\" enabled=\"1\" currentpath=\"" + main.string()
              + "\"/><files name=\"Presets\" enabled=\"1\" rewritable=\"0\" currentpath=\"" + presets.string()
              + "\"><file name=\"Mpresets.xml\" op=\"create\" filestart=\"0\" filesize=\"97\"/>"
                "</files></install>");
    MXMLItem offer;
    Parse(offer, Offer("time=\"2026-12-05 10:00:00\""));
    const std::string package = ReadBytes(PackageFile);
    // InstallUpdate is given the package bytes directly, so no download or signature check takes
    // place.
    MMemoryStream data(package.data(), int32_t(package.size()));
    // ExceptionMessage returns "no exception" when the lambda returns normally.
    EXPECT_EQ(ExceptionMessage(
                  [&] { MUpdateClient(state).InstallUpdate(offer, data, processor, &display, &notifier); }),
              "no exception");
    EXPECT_EQ(ReadBytes(main / "new.txt"), "The updated text.\n");
    // The third files element has no partner in the package, so its file is left byte for byte,
    // and no backup is made.
    EXPECT_EQ(ReadBytes(presets / "Mpresets.xml"), users);
    EXPECT_FALSE(fs::exists(presets / "Mpresets.xmlbackup"));
}

// A package that carries the preset file: the installed files element it is
// grafted onto merges the package's presets into the user's file as an
// installation does (the shipped ones replaced, the user's own kept, the old
// file kept as the backup).
TEST_F(Update, APresetFileThatThePackageCarriesIsMergedIntoTheUsersOwn)
{
    const fs::path presets = work / "Presets";
    const std::string users
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Mpresets>\n"
          "\t<preset name=\"Shipped\" gain=\"1\"/>\n\t<preset name=\"Mine\" gain=\"0.3\"/>\n"
          "</Mpresets>\n";
    WriteBytes(presets / "Mpresets.xml", users);
    Parse(state,
          "<install name=\"Product\" id=\"sample-1\" mainpath=\"" + main.string()
              + "\"><files name=\"Main\" enabled=\"1\" currentpath=\"" + main.string()
              + "\"/><files name=\"Presets\" enabled=\"1\" rewritable=\"0\" currentpath=\"" + presets.string()
              + "\"><file name=\"Mpresets.xml\" op=\"create\" filestart=\"0\" filesize=\"97\"/>"
                "</files></install>");
    const std::string package = ReadBytes(fs::path(TARNWICK_SETUP_FIXTURES) / "update-presets/payload.lib");
    MXMLItem offer;
    Parse(offer, Offer("time=\"2026-12-05 10:00:00\"", package));
    MMemoryStream data(package.data(), int32_t(package.size()));
    EXPECT_EQ(ExceptionMessage(
                  [&] { MUpdateClient(state).InstallUpdate(offer, data, processor, &display, &notifier); }),
              "no exception");

    // The backup holds the user's file exactly as it was before the merge.
    EXPECT_EQ(ReadBytes(presets / "Mpresets.xmlbackup"), users);
    MXMLItem merged;
    merged.LoadFromFile(MString::FromUTF8((presets / "Mpresets.xml").string()));
    const auto gain = [&](const char* name) {
        MXMLItem* preset = merged.FindSubItem("preset", "name", name);
        return preset ? preset->GetAttribute("gain").ToUTF8() : std::string("<none>");
    };
    EXPECT_EQ(gain("Mine"), "0.3") << "the user's own preset is kept";
    // Shipped had gain 1 in the user's file and now has the package's 0.8.
    EXPECT_EQ(gain("Shipped"), "0.8") << "a shipped preset is replaced";
    EXPECT_EQ(gain("New in the update"), "0.5") << "a new preset is added";
}

TEST_F(Update, PostInstallActions)
{
    struct Case {
        const char* label;
        const char* attributes;
        std::string message;
        bool marker;
        bool restart;
    };
    // A program below the main path runs and leaves the marker file. A restart request returns
    // true and shows one box. A program path with a step up, or an absolute one, is refused.
    const Case cases[] = {
        {"a program below the main path", "execute=\"bin/tool\"", "no exception", true, false},
        {"restart", "restart=\"1\"", "no exception", false, true},
        {"a step out", "execute=\"../x\"", "", false, false},
        {"an absolute program", "execute=\"/bin/sh\"", "", false, false},
    };
    const std::string package = ReadBytes(PackageFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The main folder is not cleared between cases, so the files each case checks are removed
        // here first.
        for (const char* name : {"marker", "new.txt", "setup.state"})
            fs::remove(main / name);
        notifier.boxes.clear();
        MXMLItem offer;
        Parse(offer, Offer(std::string("time=\"2026-12-05 10:00:00\" ") + c.attributes));
        MMemoryStream data(package.data(), int32_t(package.size()));
        bool restart = false;
        uint32_t code = 0;
        const std::string message = ExceptionMessage(
            [&] {
                restart = MUpdateClient(state).InstallUpdate(offer, data, processor, &display, &notifier);
            },
            &code);
        // An empty message in a row means any message, as long as the code is 2.
        if (c.message.empty())
            EXPECT_EQ(code, 2u) << message; // refused by the contained join
        else
            EXPECT_EQ(message, c.message);
        // A refused program name is refused before anything is installed or recorded.
        EXPECT_EQ(fs::exists(main / "new.txt"), !c.message.empty());
        EXPECT_EQ(fs::exists(main / "setup.state"), !c.message.empty());
        EXPECT_EQ(fs::exists(main / "marker"), c.marker);
        EXPECT_EQ(restart, c.restart);
        EXPECT_EQ(notifier.boxes.size(), c.restart ? 1u : 0u);
    }
}

TEST_F(Update, WaitsForNoOtherRunOfTheProduct)
{
    const std::string package = ReadBytes(PackageFile);
    MXMLItem offer;
    Parse(offer, Offer("time=\"2026-12-05 10:00:00\""));
    auto install = [&] {
        MMemoryStream data(package.data(), int32_t(package.size()));
        return ExceptionMessage([&] { MUpdateClient(state).InstallUpdate(offer, data, processor, &display, &notifier); });
    };
    {
        // An installer or uninstaller of the same product holds the run lock.
        platform::RunLock other;
        // While other holds the product's lock, the install must refuse before writing anything.
        MRegistration::LockProduct(other, state, 0);
        EXPECT_EQ(install(), "Another installation of Product is running.");
        EXPECT_FALSE(fs::exists(main / "new.txt"));
        EXPECT_FALSE(fs::exists(main / "setup.state"));
    }
    // Once other leaves its block, the same install succeeds.
    EXPECT_EQ(install(), "no exception");
    EXPECT_TRUE(fs::exists(main / "new.txt"));
}

TEST_F(Update, ARestartEndsTheProcessingAfterItsOffer)
{
    const std::string package = ReadBytes(PackageFile);
    const std::string index = "<index product=\"sample-1\">"
        + Offer("time=\"2026-12-05 10:00:00\" restart=\"1\"") + Offer("time=\"2026-12-06 10:00:00\"")
        + "</index>";
    LoopbackServer server(Join({Signed(index), Signed(package)}));
    UseServer(server);
    const auto client = Client();
    ASSERT_TRUE(client->LoadUpdateIndex());
    // Four requests are made: the index and its signature, then the package and its signature. The
    // second offer is never downloaded because the restart ends the processing and returns 1.
    EXPECT_EQ(client->ProcessUpdates(processor, &display, &notifier, nullptr, nullptr), 1);
    EXPECT_EQ(server.Requests().size(), 4u);
    EXPECT_EQ(notifier.boxes,
              std::vector<std::string> {
                  "The update requires the installer to exit. Please run the update installer again later."});

    // A stop asked for before the first offer installs nothing.
    EXPECT_EQ(client->ProcessUpdates(processor, &display, &notifier, nullptr, [] { return true; }), 0);
    EXPECT_EQ(notifier.installed, 1);
}

TEST_F(Update, BadDownloads)
{
    const std::string overCap
        = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(MWebServer::MaxPackageSize + 1) + "\r\n\r\n";
    const std::string notALibrary = "not a library at all";
    LoopbackServer server(Join({{{ServerStep::Action::ReplyAndHold, overCap}}, Signed(notALibrary)}));
    UseServer(server);
    const auto client = Client();
    MXMLItem offer;
    Parse(offer, Offer("time=\"2026-12-05 10:00:00\""));
    uint32_t code = 0;
    EXPECT_EQ(ExceptionMessage([&] { client->DownloadUpdate(offer, processor, &display, &notifier); }, &code),
              "The download is larger than the installer accepts.");
    EXPECT_EQ(code, 256u);
    // The offer is rebuilt from the non-library bytes so its size and digest match. The signature
    // matches too, and the failure then comes only from the content.
    Parse(offer, Offer("time=\"2026-12-05 10:00:00\"", notALibrary));
    EXPECT_EQ(ExceptionMessage([&] { client->DownloadUpdate(offer, processor, &display, &notifier); }),
              "The update has not been downloaded correctly. Please try again.");
    EXPECT_FALSE(fs::exists(main / "setup.state"));
}

TEST(UpdateGraft, PairsFilesElementsByPosition)
{
    MXMLItem installed;
    Parse(installed,
          "<install>"
          "<files name=\"A\" enabled=\"0\" currentpath=\"/x/lib.dll\"><file name=\"a\"/>"
          "<copy enabled=\"1\" currentpath=\"/y/b.c/z.so\"/><copy enabled=\"0\" "
          "currentpath=\"/w/v.so\"/></files>"
          "<files name=\"B\" enabled=\"1\" currentpath=\"/q\"><dir name=\"keep\"/></files>"
          "</install>");
    MXMLItem package;
    Parse(package,
          "<install><files removelastfilefrompath=\"1\"><file name=\"n\"/><copy/></files></install>");
    // A is disabled, yet its enabled copy is still cut: "/y/b.c/z.so" becomes "/y/b.c". The
    // disabled copy keeps its path.
    MUpdateClient::GraftFileTrees(installed, package);
    MXMLItem& a = *installed.GetChild(0);
    EXPECT_EQ(a.GetAttribute("currentpath").ToUTF8(), "/x/lib.dll"); // disabled: kept
    EXPECT_EQ(a.GetChild(0)->GetAttribute("currentpath").ToUTF8(), "/y/b.c");
    EXPECT_EQ(a.GetChild(1)->GetAttribute("currentpath").ToUTF8(), "/w/v.so");
    // A keeps its two copies, its file "a" is replaced by the package's "n", and the package's own
    // copy is not added.
    ASSERT_EQ(a.GetChildCount(), 3);
    EXPECT_EQ(a.GetChild(2)->GetAttribute("name").ToUTF8(), "n");
    // The second installed element has no partner and keeps its tree.
    EXPECT_NE(installed.GetChild(1)->FindSubItem("dir", "name", "keep"), nullptr);
}

TEST_F(Update, DownloadsAreCheckedAgainstTheirSignatures)
{
    const std::string index
        = "<index product=\"sample-1\">" + Offer("time=\"2030-01-01 00:00:00\"") + "</index>";
    const std::string package = ReadBytes(PackageFile);
    std::string tampered = package;
    // Flips the lowest bit of the middle byte, while the signature is made from the original
    // bytes.
    tampered[tampered.size() / 2] ^= 1;
    MSignature::PublicKey otherPublic;
    MSignature::SecretKey otherSecret;
    MSignature::GenerateKeyPair(otherPublic, otherSecret);
    // Another package the maker signed (the test key signs every fixture).
    const std::string other = ReadBytes(fs::path(TARNWICK_SETUP_FIXTURES) / "basic/payload.lib");
    const std::string otherSignature = ReadBytes(fs::path(TARNWICK_SETUP_FIXTURES) / "basic/payload.lib.sig");
    ASSERT_EQ(otherSignature.size(), 64u);
    const std::string offered = Offer("time=\"2026-12-05 10:00:00\"");
    struct Case {
        const char* label;
        bool package; // else the index
        std::vector<ServerStep> steps;
        std::string message;
        // Most rows use this offer of the unchanged package.
        std::string offer = Offer("time=\"2026-12-05 10:00:00\"");
    };
    // A signature with one extra byte is rejected, not truncated.
    const Case cases[] = {
        {"a good index", false, Signed(index), "no exception"},
        {"an index signed by another key",
         false,
         {Reply(Ok(index)), Reply(Ok(Signature(index, &otherSecret)))},
         NotVerified},
        {"an index without signature", false, {Reply(Ok(index)), Reply(NotFound)}, NotVerified},
        {"a signature too long", false, {Reply(Ok(index)), Reply(Ok(Signature(index) + "x"))}, NotVerified},
        {"a good package", true, Signed(package), "no exception"},
        {"a changed package", true, {Reply(Ok(tampered)), Reply(Ok(Signature(package)))}, NotVerified},
        {"a package signed by another key",
         true,
         {Reply(Ok(package)), Reply(Ok(Signature(package, &otherSecret)))},
         NotVerified},
        {"a package without signature", true, {Reply(Ok(package)), Reply(NotFound)}, NotVerified},
        {"another package the maker signed",
         true,
         {Reply(Ok(other)), Reply(Ok(otherSignature))},
         NotVerified},
        {"an offer without its digest", true, Signed(package), NotVerified,
         offered.substr(0, offered.find(" sha256=")) + offered.substr(offered.find("\" filename=") + 1)},
        {"an offer of another size", true, Signed(package), NotVerified,
         "<update name=\"Fix\" size=\"" + std::to_string(package.size() + 1)
             + offered.substr(offered.find("\" sha256="))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty main folder, so the existence checks below see only this
        // case's work.
        fs::remove_all(main);
        fs::create_directories(main);
        LoopbackServer server(c.steps);
        UseServer(server);
        const auto client = Client();
        MXMLItem offer;
        Parse(offer, c.offer);
        EXPECT_EQ(ExceptionMessage([&] {
                      if (c.package)
                          client->DownloadUpdate(offer, processor, &display, &notifier);
                      else
                          client->LoadUpdateIndex();
                  }),
                  c.message);
        const bool good = c.message == "no exception";
        EXPECT_EQ(fs::exists(main / "new.txt"), good && c.package) << "installed only when verified";
        EXPECT_EQ(fs::exists(main / "setup.state"), good && c.package);
        // A rejected index leaves the client's index empty; a good one holds its single offer.
        EXPECT_EQ(client->GetIndex().GetChildCount(), good && !c.package ? 1 : 0)
            << "parsed only when verified";
        EXPECT_EQ(server.Requests().size(), c.steps.size());
    }
}

TEST_F(Update, TheSignedIndexMustNameThisProduct)
{
    const std::string offers = Offer("time=\"2030-01-01 00:00:00\"") + "</index>";
    struct Case {
        const char* label;
        // With no id, the index must name the product by its name, and the address comes from
        // updateaddress, because the default address form needs the id.
        bool withId; // else the installation has only its name and "updateaddress"
        std::string root;
        std::string message;
    };
    const Case cases[] = {
        {"this product", true, "<index product=\"sample-1\">", "no exception"},
        {"another product of the maker", true, "<index product=\"sample-2\">", NotVerified},
        {"no product named", true, "<index>", NotVerified},
        {"an installation without id, by its name", false, "<index product=\"Product\">", "no exception"},
        {"an installation without id, another name", false, "<index product=\"sample-1\">", NotVerified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackServer server(Signed(c.root + offers));
        UseServer(server);
        // The address has to point at this case's server, whose port is only known once the server
        // exists.
        LoadState(c.withId ? "" : "updateaddress=\"127.0.0.1:" + std::to_string(server.Port()) + "\"");
        if (!c.withId)
            state.RemoveAttribute("id");
        const auto client = Client();
        EXPECT_EQ(ExceptionMessage([&] { client->LoadUpdateIndex(); }), c.message);
        EXPECT_EQ(client->GetUpdates().GetCount(), c.message == NotVerified ? 0 : 1);
    }
}

TEST_F(Update, WithoutAKeyOffersAreListedButNotInstalled)
{
    const std::string index = "<index product=\"sample-1\">"
        + Offer("time=\"2030-01-01 00:00:00\" execute=\"bin/tool\"") + "</index>";
    LoopbackServer server({Reply(Ok(index))});
    UseServer(server);
    const auto client = Client(false);
    // A key-less client still loads and lists the index.
    ASSERT_TRUE(client->LoadUpdateIndex());
    // Processing refuses before asking for the package, so a listed offer is never installed and
    // its execute action never runs.
    EXPECT_EQ(
        ExceptionMessage([&] { client->ProcessUpdates(processor, &display, &notifier, nullptr, nullptr); }),
        NotVerified);
    EXPECT_EQ(server.Requests().size(), 1u) << "no package is even downloaded";
    EXPECT_FALSE(fs::exists(main / "marker"));
    EXPECT_FALSE(fs::exists(main / "setup.state"));
}

TEST_F(Update, AStopEndsADownloadUnderWay)
{
    const std::string index
        = "<index product=\"sample-1\">" + Offer("time=\"2030-01-01 00:00:00\"") + "</index>";
    // The server takes the package request and never answers.
    LoopbackServer server(Join({Signed(index), {{ServerStep::Action::Silent, ""}}}));
    UseServer(server);
    const auto client = Client();
    ASSERT_TRUE(client->LoadUpdateIndex());
    // The first question comes before the offer; later ones come while its download waits.
    int questions = 0;
    // The callback returns false for the first three calls and true from the fourth on. The client
    // must ask it again while the silent download waits, or this call would never return.
    EXPECT_EQ(
        client->ProcessUpdates(processor, &display, &notifier, nullptr, [&] { return ++questions > 3; }), 0);
    EXPECT_GT(questions, 3);
    EXPECT_EQ(notifier.installed, 0);
    EXPECT_FALSE(fs::exists(main / "setup.state"));
}

TEST_F(Update, ASlowServerEndsWithinTheTimeLimits)
{
    // Enough bytes to pass every receive time-out's minimum once, then nothing
    // more until the client hangs up: only the transfer's time limit ends it.
    const std::string package(8192, 'p');
    // Announces a body longer than the 4096 bytes sent and then holds. Data keeps the receive
    // time-outs from ending the read first, so only the transfer limit can.
    const auto slow = [](size_t length) {
        return ServerStep {ServerStep::Action::ReplyAndHold,
                           "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n"
                               + std::string(4096, '<')};
    };
    struct Case {
        const char* label;
        bool package; // else the index
    };
    for (const Case& c : {Case {"the index", false}, Case {"a package", true}}) {
        SCOPED_TRACE(c.label);
        LoopbackServer server({slow(c.package ? package.size() : 1000000)});
        UseServer(server);
        const auto client = Client(false);
        // The client is built without a key, and the key is set for the package case only.
        client->SetUpdatePublicKey(c.package ? KeyText(".pub") : MString());
        client->SetTimeLimits(std::chrono::milliseconds(300), std::chrono::milliseconds(300));
        MXMLItem offer;
        Parse(offer, Offer("time=\"2026-12-05 10:00:00\"", package));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ExceptionMessage([&] {
                      if (c.package)
                          client->DownloadUpdate(offer, processor, &display, &notifier);
                      else
                          client->LoadUpdateIndex();
                  }),
                  "Timed out while waiting for data from the network.");
        // The server holds for ten seconds unless the client hangs up first.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // One request each: the index case never reaches its signature, and the package case never
        // reaches its own.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    EXPECT_FALSE(fs::exists(main / "setup.state"));
}

TEST(UpdateGraft, ACutPathStaysInsideTheInstallation)
{
    struct Case {
        const char* currentPath;
        const char* expected; // nullptr: refused
    };
    // "/opt/P.1/sub.d" is cut like a file name. For "/opt/P.1", a cut would reach /opt, outside
    // the main path, so it is refused. A path recorded outside the main path takes the cut as it
    // comes.
    const Case cases[] = {
        {"/opt/P.1/lib.so", "/opt/P.1"},
        {"/opt/P.1/sub.d", "/opt/P.1"},
        {"/opt/P.1", nullptr}, // would climb to /opt
        {"/usr/lib/plug.so", "/usr/lib"}, // recorded outside the main path: the server's cut applies
    };
    for (const Case& c : cases) {
        MXMLItem installed;
        Parse(installed,
              std::string("<install mainpath=\"/opt/P.1\"><files enabled=\"1\" currentpath=\"")
                  + c.currentPath + "\"/></install>");
        MXMLItem package;
        Parse(package, "<install><files removelastfilefrompath=\"1\"><file name=\"n\"/></files></install>");
        const std::string message
            = ExceptionMessage([&] { MUpdateClient::GraftFileTrees(installed, package); });
        const std::string path = installed.GetChild(0)->GetAttribute("currentpath").ToUTF8();
        if (c.expected) {
            EXPECT_EQ(message, "no exception") << c.currentPath;
            EXPECT_EQ(path, c.expected) << c.currentPath;
        } else {
            EXPECT_EQ(message,
                      "Installation log is not complete. Please download and use the newest installer. "
                      "There is no need to remove current installation.")
                << c.currentPath;
            // The refusal leaves the recorded path unchanged rather than cut.
            EXPECT_EQ(path, c.currentPath) << "unchanged";
        }
    }
}

} // namespace
