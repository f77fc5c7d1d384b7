#include "setup/download/MDownloader.h"

#include "foundation/crypto/MSignature.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MRandom.h"
#include "tests/setup/download/MirrorServer.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/modes/RecordingDialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

using namespace test;

std::string Md5(const std::string& bytes)
{
    MMD5Stream digest;
    digest.Write(bytes.data(), int32_t(bytes.size()));
    digest.Finish();
    return digest.GetDigestHex().ToUTF8();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Bytes(size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char((i * 31 + size_t(seed) * 101) >> 2);
    return bytes;
}

struct RemoteFile {
    std::string path; // below the download folder
    std::string id;
    std::vector<std::string> parts;
    std::string Whole() const
    {
        std::string whole;
        for (const std::string& part : parts)
            whole += part;
        return whole;
    }
};

constexpr const char* ProductId = "PROD";

MString TestKey(const char* extension)
{
    MString text
        = MString::FromUTF8(ReadBytes(fs::path(TARNWICK_TEST_DATA).string() + "/keys/update" + extension));
    text.Trim();
    return text;
}

// The detached signature of the bytes with the test key, or with a secret key given.
std::string Signature(const std::string& bytes, const MSignature::SecretKey* other = nullptr)
{
    MSignature::SecretKey key;
    EXPECT_TRUE(MSignature::ParseHex(TestKey(".key"), key.data(), key.size()));
    const MSignature::Signature signature
        = MSignature::Sign(bytes.data(), bytes.size(), other ? *other : key);
    return std::string(signature.begin(), signature.end());
}

// The reply to a request for the index or its signature, else nothing.
std::string SignedIndex(const std::string& path, const std::string& index)
{
    if (path.ends_with("INDEX.ZIP"))
        return MirrorServer::Ok(index);
    if (path.ends_with("INDEX.ZIP.sig"))
        return MirrorServer::Ok(Signature(index));
    return std::string();
}

// Records as RecordingDialogs does, and runs onQuestion while a question waits for its answer.
class Dialogs : public RecordingDialogs {
public:
    bool AskQuestion(const MString& text) override
    {
        if (onQuestion)
            onQuestion();
        return RecordingDialogs::AskQuestion(text);
    }
    std::function<void()> onQuestion;
};

// The text a started test program writes to its marker file, once it is there (empty after 10 s).
std::string MarkerOnceWritten(const fs::path& marker)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadBytes(marker).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return ReadBytes(marker);
}

// A shell script that writes text to the marker file.
std::string Script(const fs::path& marker, const std::string& text)
{
    return "#!/bin/sh\necho " + text + " > '" + marker.string() + "'\n";
}

// Three mirrors ("m1" to "m3") of one product on one loopback server. Each
// request is answered by the test's handler, else from the product.
class Downloader : public testing::Test {
protected:
    Downloader() : server([this](const std::string& path) { return Answer(path); })
    {
        files = {{"bin/app.exe.part", "F1", {Bytes(3000, 1), Bytes(2500, 2), Bytes(10, 3)}},
                 {"Setup Product.exe", "F2", {Bytes(4000, 4), Bytes(1, 5)}}};
        work = SandboxRoot() / "download" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        program = work / "product-downloader.exe";
        folder = work / "product-downloader";
    }

    // The index of the files for the product; an older one gives no part sizes.
    std::string Index(bool lower = false, bool partSizes = true, const std::string& product = ProductId) const
    {
        int64_t size = 0;
        std::string xml = "<Index Product=\"" + product
            + "\" Size=\"SIZE\"><Directory>bin</Directory><Directory>bin/empty</Directory>";
        for (const RemoteFile& file : files) {
            size += int64_t(file.Whole().size());
            const std::string digest = lower ? Lower(Md5(file.Whole())) : Md5(file.Whole());
            xml += "<File ID=\"" + file.id + "\" md5=\"" + digest + "\">" + file.path;
            for (size_t i = 0; i < file.parts.size(); ++i) {
                const std::string part = lower ? Lower(Md5(file.parts[i])) : Md5(file.parts[i]);
                const std::string partSize
                    = partSizes ? " Size=\"" + std::to_string(file.parts[i].size()) + "\"" : "";
                xml += "<Part md5=\"" + part + "\"" + partSize + ">p" + std::to_string(i) + "</Part>";
            }
            xml += "</File>";
        }
        xml += "</Index>";
        xml.replace(xml.find("SIZE"), 4, std::to_string(size));
        return xml;
    }

    std::string Answer(const std::string& path)
    {
        if (handler)
            if (std::string reply = handler(path); !reply.empty())
                return reply;
        const std::string prefix = "/PROD/";
        const size_t at = path.find(prefix);
        if (at == std::string::npos)
            return MirrorServer::NotFound();
        const std::string name = path.substr(at + prefix.size());
        if (std::string reply = SignedIndex(name, Index(lowerIndex, partSizes)); !reply.empty())
            return reply;
        for (const RemoteFile& file : files)
            for (size_t i = 0; i < file.parts.size(); ++i)
                if (name == file.id + ".p" + std::to_string(i) + ".zip")
                    return MirrorServer::Ok(file.parts[i]);
        return MirrorServer::NotFound();
    }

    std::string Definition(const std::vector<std::string>& mirrors) const
    {
        std::string xml = std::string("<Downloader ID=\"") + ProductId + "\">";
        for (const std::string& mirror : mirrors)
            xml += "<Mirror>" + server.Address(mirror) + "</Mirror>";
        return xml + "</Downloader>";
    }
    std::string Definition() const { return Definition({"m1", "m2/", "m3"}); }

    void Run(const std::string& definition)
    {
        MMemoryStream stream;
        stream.Write(definition.data(), int32_t(definition.size()));
        stream.Rewind();
        MDownloader downloader(MString::FromUTF8(program.string()), dialogs);
        downloader.SetPublicKey(publicKey);
        downloader.SetTimeLimits(std::chrono::seconds(10), partAllowance);
        downloader.Run(stream);
    }

    // The mirror and the name of each part request, in order.
    std::vector<std::string> PartRequests()
    {
        std::vector<std::string> parts;
        for (const std::string& path : server.Paths())
            if (path.find("INDEX.ZIP") == std::string::npos)
                parts.push_back(path.substr(1, 2) + " " + path.substr(path.rfind('/') + 1));
        return parts;
    }

    // The names of the part requests, in order.
    std::vector<std::string> PartNames()
    {
        std::vector<std::string> names;
        for (const std::string& request : PartRequests())
            names.push_back(request.substr(3));
        return names;
    }

    // The download folder as the downloader makes it, with a folder below.
    void MakeFolder(const fs::path& below = {})
    {
        fs::create_directories(folder / below);
        fs::permissions(folder, fs::perms::owner_all);
    }

    // A saved state of the index in which the first file records its next
    // part, beside the signed index it was made from.
    void SaveStateWithFirstFileAt(int32_t partIndex, int64_t partSize)
    {
        MakeFolder("bin");
        MXMLItem index;
        const std::string xml = Index();
        WriteBytes(folder / "INDEX.ZIP", xml);
        WriteBytes(folder / "INDEX.ZIP.sig", Signature(xml));
        MMemoryStream bytes;
        bytes.Write(xml.data(), int32_t(xml.size()));
        bytes.Rewind();
        index.LoadFromStream(bytes);
        index.FindSubItem("File")->SetAttribute("NextPartIndex", partIndex);
        index.FindSubItem("File")->SetAttribute("NextPartSize", partSize);
        index.SaveCompressedToFile(MString::FromUTF8((folder / "downloader.dat").string()), "utf-8");
    }

    // The mirror the run starts with: the next draw of the program's generator.
    static int32_t StartMirror()
    {
        MRandom copy(MRandom::GetGlobal().GetState());
        return copy.Index(3);
    }

    void ExpectDownloaded()
    {
        for (const RemoteFile& file : files)
            EXPECT_EQ(Md5(ReadBytes(folder / file.path)), Md5(file.Whole())) << file.path;
        EXPECT_TRUE(fs::is_directory(folder / "bin" / "empty"));
    }

    // No download folder, no requests, no boxes; the offer to run is answered No.
    void StartAfresh()
    {
        fs::remove_all(folder);
        server.ClearPaths();
        dialogs.log.clear();
        dialogs.answers = {false};
    }

    MXMLItem State()
    {
        MXMLItem state;
        state.LoadCompressedFromFile(MString::FromUTF8((folder / "downloader.dat").string()));
        return state;
    }

    std::vector<RemoteFile> files;
    std::function<std::string(const std::string&)> handler;
    bool lowerIndex = false;
    bool partSizes = true;
    // The key the downloader checks the index with, and the time a part may take beyond its bytes.
    MString publicKey = TestKey(".pub");
    std::chrono::milliseconds partAllowance = std::chrono::seconds(10);
    MirrorServer server;
    fs::path work, program, folder;
    Dialogs dialogs;
};

const char* const OfferText
    = "question: The software has successfully been downloaded. Do you want to run the "
      "installer now?";

TEST_F(Downloader, MirrorsAndDigestsOfTheIndex)
{
    struct Case {
        const char* name;
        std::vector<std::string> mirrors;
        bool lowerIndex;
        // A part request that fails once on the first mirror asked.
        bool firstPartFails;
        std::vector<std::string> indexRequests;
        bool partSizes = true;
    };
    const std::vector<Case> cases = {
        {"upper-case index", {"m1", "m2", "m3"}, false, false, {"/m1/PROD/INDEX.ZIP"}},
        {"lower-case index", {"m1/", "m2", "m3/"}, true, false, {"/m1/PROD/INDEX.ZIP"}},
        {"index only on the third mirror",
         {"dead1", "dead2", "m3"},
         false,
         false,
         {"/dead1/PROD/INDEX.ZIP", "/dead2/PROD/INDEX.ZIP", "/m3/PROD/INDEX.ZIP"}},
        {"a part wrong on the first mirror", {"m1", "m2", "m3"}, false, true, {"/m1/PROD/INDEX.ZIP"}},
        {"an older index without part sizes",
         {"m1", "m2", "m3"},
         false,
         false,
         {"/m1/PROD/INDEX.ZIP"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        lowerIndex = c.lowerIndex;
        partSizes = c.partSizes;
        bool failed = false;
        handler = [&](const std::string& path) {
            if (path.find("dead") != std::string::npos)
                return MirrorServer::NotFound();
            if (c.firstPartFails && !failed && path.find(".zip") != std::string::npos
                && path.find("INDEX") == std::string::npos) {
                failed = true;
                return MirrorServer::Ok("wrong bytes");
            }
            return std::string();
        };
        const int32_t start = StartMirror();
        Run(Definition(c.mirrors));
        ExpectDownloaded();
        EXPECT_EQ(dialogs.log.back(), OfferText);

        std::vector<std::string> indexRequests;
        for (const std::string& path : server.Paths())
            if (path.ends_with("INDEX.ZIP"))
                indexRequests.push_back(path);
        EXPECT_EQ(indexRequests, c.indexRequests);
        // Every part is asked once, from the starting mirror on; a failed
        // attempt moves to the next mirror for good.
        std::vector<std::string> expected;
        int32_t mirror = start;
        bool first = true;
        for (const RemoteFile& file : files)
            for (size_t i = 0; i < file.parts.size(); ++i) {
                const std::string name = file.id + ".p" + std::to_string(i) + ".zip";
                if (first && c.firstPartFails) {
                    expected.push_back(c.mirrors[size_t(mirror)].substr(0, 2) + " " + name);
                    mirror = (mirror + 1) % 3;
                }
                first = false;
                expected.push_back(c.mirrors[size_t(mirror)].substr(0, 2) + " " + name);
            }
        // Dead mirrors fail their part attempts too: only the live ones are followed here.
        if (c.name != std::string("index only on the third mirror")) {
            EXPECT_EQ(PartRequests(), expected);
        }

        MXMLItem state = State();
        EXPECT_EQ(state.GetAttribute("Downloaded").ToUTF8(), "9511");
        EXPECT_EQ(state.GetAttribute("DownloadedTotal").ToUTF8(), "9511");
    }
}

TEST_F(Downloader, CancelSavesTheStateAndTheNextRunResumesAtTheFollowingPart)
{
    // Cancel is pressed once the second part is written (the first position is the start's).
    dialogs.cancelAfter = 3;
    Run(Definition());
    EXPECT_EQ(PartRequests().size(), 2u);
    EXPECT_EQ(ReadBytes(folder / files[0].path), files[0].parts[0] + files[0].parts[1]);
    MXMLItem state = State();
    MXMLItem* first = state.FindSubItem("File");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetAttribute("NextPartIndex").ToUTF8(), "2");
    EXPECT_EQ(first->GetAttribute("NextPartSize").ToUTF8(), "5500");
    EXPECT_EQ(state.GetAttribute("DownloadedTotal").ToUTF8(), "5500");
    EXPECT_EQ(dialogs.log.back(), "progress hidden"); // no message

    // The next run asks for the following parts only.
    dialogs.cancelAfter = -1;
    server.ClearPaths();
    dialogs.answers = {false};
    Run(Definition());
    EXPECT_EQ(PartNames(), (std::vector<std::string> {"F1.p2.zip", "F2.p0.zip", "F2.p1.zip"}));
    ExpectDownloaded();
}

TEST_F(Downloader, StateOnDiskDecidesWhatIsFetchedAgain)
{
    dialogs.answers = {false};
    Run(Definition());
    ExpectDownloaded();

    // A finished file deleted from the folder is fetched again, the other is not.
    fs::remove(folder / files[1].path);
    server.ClearPaths();
    dialogs.answers = {false};
    Run(Definition());
    EXPECT_EQ(PartRequests().size(), 2u);
    ExpectDownloaded();

    // A damaged state file is deleted: the index and every part come again.
    WriteBytes(folder / "downloader.dat", "damaged");
    server.ClearPaths();
    dialogs.answers = {false};
    Run(Definition());
    EXPECT_EQ(PartRequests().size(), 5u);
    EXPECT_EQ(server.Paths().front().substr(3), "/PROD/INDEX.ZIP");
    ExpectDownloaded();
}

TEST_F(Downloader, AWholeFileMismatchStartsTheFileAgainFromItsFirstPart)
{
    // The state says one part is written, but the bytes on disk are not that part.
    SaveStateWithFirstFileAt(1, 3000);
    WriteBytes(folder / files[0].path, std::string(3000, 'x') + "unrecorded tail");
    dialogs.answers = {false};
    Run(Definition());
    ExpectDownloaded();
    EXPECT_EQ(PartNames(),
              (std::vector<std::string> {"F1.p1.zip", "F1.p2.zip", "F1.p0.zip", "F1.p1.zip", "F1.p2.zip",
                                         "F2.p0.zip", "F2.p1.zip"}));
    EXPECT_NE(std::find(dialogs.log.begin(), dialogs.log.end(), "info: Download failed, retrying..."),
              dialogs.log.end());

    // An index whose file digest no download can match ends after bounded passes.
    const std::string good = Index();
    const std::string wrongDigest = good.substr(0, good.find("<File ID=\"F2\"")) + "<File ID=\"F2\" md5=\""
        + std::string(32, '0') + good.substr(good.find("\">Setup Product"));
    handler = [&](const std::string& path) { return SignedIndex(path, wrongDigest); };
    fs::remove_all(folder);
    dialogs.log.clear();
    Run(Definition());
    EXPECT_EQ(dialogs.log.back(), "error: The downloaded file Setup Product.exe does not match its digest.");
}

TEST_F(Downloader, AFileShorterThanItsRecordedPartsStartsAgainAtOnce)
{
    SaveStateWithFirstFileAt(1, 3000);
    WriteBytes(folder / files[0].path, files[0].parts[0].substr(0, 2999));
    dialogs.answers = {false};
    Run(Definition());
    ExpectDownloaded();
    EXPECT_EQ(PartNames(),
              (std::vector<std::string> {"F1.p0.zip", "F1.p1.zip", "F1.p2.zip", "F2.p0.zip", "F2.p1.zip"}));
    EXPECT_THAT(dialogs.log, testing::Not(testing::Contains("info: Download failed, retrying...")))
        << "no download pass is lost";
}

TEST_F(Downloader, HostilePathsAndOversizedPartsLeaveNothingOutsideTheFolder)
{
    struct Case {
        const char* name;
        std::string index;
        std::string error;
    };
    const std::string part = Bytes(100, 9);
    const std::string tooLarge = "HTTP/1.0 200 OK\r\nContent-Length: "
        + std::to_string(MDownloader::MaxPartSize + 1) + "\r\n\r\n" + part;
    const std::vector<Case> cases = {
        {"directory above", "<I Product=\"PROD\"><Directory>../escaped</Directory></I>", "error: "},
        {"absolute directory",
         "<I Product=\"PROD\"><Directory>" + (work / "escaped").string() + "</Directory></I>", "error: "},
        {"file above", "<I Product=\"PROD\"><File ID=\"A\" md5=\"" + Md5(part) + "\">../escaped</File></I>",
         "error: "},
        {"file through parent",
         "<I Product=\"PROD\"><File ID=\"A\" md5=\"" + Md5(part) + "\">bin/../../escaped</File></I>",
         "error: "},
        {"oversized part",
         "<I Product=\"PROD\"><File ID=\"BIG\" md5=\"" + Md5(part) + "\">big.bin<Part md5=\"" + Md5(part)
             + "\">p0</Part></File></I>",
         "error: No mirrors are available. Please check your internet connection."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(work);
        fs::create_directories(work);
        dialogs.log.clear();
        server.ClearPaths();
        handler = [&](const std::string& path) {
            if (std::string reply = SignedIndex(path, c.index); !reply.empty())
                return reply;
            return path.find("BIG") != std::string::npos ? tooLarge : std::string();
        };
        Run(Definition());
        EXPECT_EQ(dialogs.log.back().substr(0, c.error.size()), c.error) << dialogs.log.back();
        for (const auto& entry : fs::recursive_directory_iterator(work)) {
            const std::string relative = fs::relative(entry.path(), work).string();
            EXPECT_TRUE(relative.starts_with("product-downloader")) << relative;
        }
        if (c.name == std::string("oversized part")) {
            EXPECT_EQ(PartRequests().size(), size_t(MDownloader::MaxAttempts));
            EXPECT_EQ(ReadBytes(folder / "big.bin"), "");
        }
    }
}

TEST_F(Downloader, MissingMirrorsAndIndexAreShownAsErrors)
{
    Run("<Downloader ID=\"PROD\"/>");
    EXPECT_EQ(dialogs.log.back(), "error: No mirrors are available. Please check your internet connection.");
    dialogs.log.clear();
    handler = [](const std::string&) { return MirrorServer::NotFound(); };
    Run(Definition());
    EXPECT_EQ(dialogs.log.back(),
              "error: Could not connect to any download server. Please check your internet connection.");
    EXPECT_EQ(server.Paths().size(), 3u);
}

TEST_F(Downloader, TheIndexMustCarryTheMakersSignature)
{
    MSignature::PublicKey otherPublic;
    MSignature::SecretKey otherSecret;
    MSignature::GenerateKeyPair(otherPublic, otherSecret);
    const char* const refused = "error: The download index could not be verified. Nothing was downloaded.";
    // The maker's index for another of their products, and one that names none.
    const std::string otherProduct = Index(false, true, "OTHER");
    std::string noProduct = Index();
    noProduct.erase(noProduct.find(" Product=\"PROD\""), 15);
    struct Case {
        const char* name;
        std::string index;
        std::function<std::string()> signature; // the reply to "INDEX.ZIP.sig"
        std::string last;
    };
    const std::vector<Case> cases = {
        {"unsigned", Index(), [] { return MirrorServer::NotFound(); }, refused},
        {"forged", Index(), [&] { return MirrorServer::Ok(Signature(Index(), &otherSecret)); }, refused},
        {"another product's", otherProduct, [&] { return MirrorServer::Ok(Signature(otherProduct)); },
         refused},
        {"naming no product", noProduct, [&] { return MirrorServer::Ok(Signature(noProduct)); }, refused},
        {"signed by the maker", Index(), [&] { return MirrorServer::Ok(Signature(Index())); }, OfferText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        handler = [&](const std::string& path) {
            if (path.ends_with("INDEX.ZIP.sig"))
                return c.signature();
            return path.ends_with("INDEX.ZIP") ? MirrorServer::Ok(c.index) : std::string();
        };
        Run(Definition());
        EXPECT_EQ(dialogs.log.back(), c.last);
        const bool good = c.last == OfferText;
        EXPECT_EQ(PartRequests().size(), good ? 5u : 0u) << "parts asked for only after the check";
        EXPECT_EQ(fs::exists(folder / "downloader.dat"), good);
    }
}

TEST_F(Downloader, WithoutAKeyTheFilesAreDownloadedButNoProgramIsOffered)
{
    const fs::path marker = work / "marker";
    files[1].parts = {"#!/bin/sh\necho started > '" + marker.string() + "'\n"};
    publicKey = MString();
    Run(Definition());
    ExpectDownloaded();
    EXPECT_EQ(dialogs.log.back(), "information: The software has successfully been downloaded.");
    EXPECT_EQ(std::count(dialogs.log.begin(), dialogs.log.end(), OfferText), 0);
    for (const std::string& path : server.Paths())
        EXPECT_FALSE(path.ends_with(".sig")) << path;
}

TEST_F(Downloader, CancelDuringAPartEndsTheDownloadAtOnce)
{
    // The second part's reply comes in part, and the connection is then held
    // until the client hangs up; Cancel is pressed meanwhile.
    handler = [&](const std::string& path) {
        if (!path.ends_with("F1.p1.zip"))
            return std::string();
        dialogs.cancelNow = true;
        return "HTTP/1.0 200 OK\r\nContent-Length: 2500\r\n\r\n" + files[0].parts[1].substr(0, 1000);
    };
    server.HoldAfterReply([](const std::string& path) { return path.ends_with("F1.p1.zip"); });
    Run(Definition());
    EXPECT_EQ(server.HangUps(), 1) << "the server's wait ran out first";
    EXPECT_EQ(PartRequests().size(), 2u);
    EXPECT_EQ(ReadBytes(folder / files[0].path), files[0].parts[0]);
    MXMLItem state = State();
    EXPECT_EQ(state.FindSubItem("File")->GetAttribute("NextPartIndex").ToUTF8(), "1");
    EXPECT_EQ(state.FindSubItem("File")->GetAttribute("NextPartSize").ToUTF8(), "3000");
    EXPECT_EQ(dialogs.log.back(), "progress hidden"); // no message
}

TEST_F(Downloader, APartHasTheTimeThatItsSizeInTheSignedIndexGives)
{
    // A held request for the first part gets its reply head and some bytes,
    // then nothing until the client hangs up; the part's limit comes from the
    // 3000 bytes the index names, whatever the mirror announces.
    partAllowance = std::chrono::milliseconds(300);
    const std::string start = files[0].parts[0].substr(0, 1000);
    struct Case {
        const char* name;
        std::string reply;
        bool holdEvery; // else the first request only
        int hangUps;
        std::string last;
    };
    const std::vector<Case> cases = {
        {"more announced than the index names",
         "HTTP/1.0 200 OK\r\nContent-Length: 8192\r\n\r\n" + std::string(4096, 'x'), false, 1, ""},
        {"no length announced", "HTTP/1.0 200 OK\r\n\r\n" + start, false, 1, ""},
        {"every attempt slow", "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + start, true, 2,
         "error: No mirrors are available. Please check your internet connection."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        bool answered = false, holdThis = false;
        handler = [&](const std::string& path) {
            if ((answered && !c.holdEvery) || !path.ends_with("F1.p0.zip"))
                return std::string();
            answered = holdThis = true;
            return c.reply;
        };
        server.HoldAfterReply([&](const std::string&) { return std::exchange(holdThis, false); });
        const int hangUps = server.HangUps();
        Run(Definition());
        EXPECT_EQ(server.HangUps() - hangUps, c.hangUps) << "the server's wait ran out first";
        // The attempts of one part share a bound of twice the part's limit.
        const std::vector<std::string> parts = PartRequests();
        ASSERT_GE(parts.size(), 2u);
        EXPECT_EQ(parts[0].substr(3), "F1.p0.zip");
        EXPECT_EQ(parts[1].substr(3), "F1.p0.zip");
        if (c.last.empty()) {
            ExpectDownloaded();
        } else {
            EXPECT_EQ(parts.size(), 2u);
            EXPECT_EQ(dialogs.log.back(), c.last);
        }
    }
    server.HoldAfterReply({});
}

TEST_F(Downloader, AFolderThatAnotherUserMayHaveFilledIsRefused)
{
    // What another user leaves there: their program, and a resume file that
    // marks it finished.
    const fs::path marker = work / "marker";
    const std::string program = Script(marker, "planted");
    const auto plant = [&] {
        WriteBytes(folder / "setup.exe", program);
        fs::permissions(folder / "setup.exe", fs::perms(0755));
        MXMLItem state;
        const std::string xml = "<Index Size=\"" + std::to_string(program.size())
            + "\"><File ID=\"f1\" md5=\"" + Md5(program) + "\" Finished=\"1\">setup.exe<Part md5=\""
            + Md5(program) + "\">0</Part></File></Index>";
        MMemoryStream bytes(xml.data(), int32_t(xml.size()));
        state.LoadFromStream(bytes);
        state.SaveCompressedToFile(MString::FromUTF8((folder / "downloader.dat").string()), "utf-8");
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        bool asRoot; // the case needs the administrator to hand the folder over
    };
    const std::vector<Case> cases = {
        {"another user's folder",
         [&] {
             fs::create_directory(folder);
             plant();
             ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
         },
         true},
        {"a folder others may write",
         [&] {
             fs::create_directory(folder);
             plant();
             fs::permissions(folder, fs::perms(0777));
         },
         false},
        {"a link to a folder",
         [&] {
             fs::create_directory(work / "elsewhere");
             fs::create_directory_symlink(work / "elsewhere", folder);
             plant();
         },
         false},
    };
    for (const Case& c : cases) {
        if (c.asRoot && geteuid() != 0)
            continue;
        SCOPED_TRACE(c.name);
        StartAfresh();
        c.make();
        Run(Definition());
        EXPECT_EQ(dialogs.log.back(),
                  "error: The destination folder \"" + folder.string()
                      + "\" is a link or belongs to another user.");
        EXPECT_EQ(server.Paths(), std::vector<std::string> {});
        EXPECT_EQ(std::count(dialogs.log.begin(), dialogs.log.end(), OfferText), 0);
    }

    // A new folder is the runner's alone.
    StartAfresh();
    Run(Definition());
    ExpectDownloaded();
    struct stat info {};
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Downloader, OnlyTheProgramThatTheSignedIndexNamesIsOffered)
{
    const fs::path marker = work / "marker";
    const std::string product = "Setup Product.exe";
    struct Case {
        const char* name;
        bool indexNamesAProgram;
        // Changes the downloaded program while the question waits.
        bool swapped;
        std::string last;
        std::string marker;
    };
    const std::vector<Case> cases = {
        {"a program beside it that sorts first", true, false, OfferText, "started\n"},
        {"an index without a program", false, false,
         "information: The software has successfully been downloaded.", ""},
        {"the program changed while the question waits", true, true,
         "error: The downloaded file Setup Product.exe does not match its digest.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        fs::remove(marker);
        files[1] = {c.indexNamesAProgram ? product : "readme.txt", "F2", {Script(marker, "started")}};
        // Another program in the folder, as a download or another user may have left it.
        MakeFolder();
        WriteBytes(folder / "a-setup.exe", Script(marker, "wrong"));
        fs::permissions(folder / "a-setup.exe", fs::perms(0755));
        dialogs.answers = {true};
        dialogs.onQuestion = [&] {
            if (c.swapped)
                WriteBytes(folder / product, Script(marker, "swapped"));
        };
        Run(Definition());
        dialogs.onQuestion = nullptr;
        EXPECT_EQ(dialogs.log.back(), c.last);
        if (!c.marker.empty())
            EXPECT_EQ(MarkerOnceWritten(marker), c.marker);
        else
            EXPECT_EQ(ReadBytes(marker), "");
    }
}

TEST_F(Downloader, AResumeFileCountsOnlyBesideItsSignedIndexAndForFilesThatStillMatch)
{
    const std::vector<std::string> everyPart
        = {"F1.p0.zip", "F1.p1.zip", "F1.p2.zip", "F2.p0.zip", "F2.p1.zip"};
    struct Case {
        const char* name;
        std::function<void()> change; // after a whole download
        bool indexAgain;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"a finished file changed since",
         [&] {
             std::string bytes = files[1].Whole();
             bytes[0] ^= 1;
             WriteBytes(folder / files[1].path, bytes);
         },
         false,
         {"F2.p0.zip", "F2.p1.zip"}},
        {"the signed index gone", [&] { fs::remove(folder / "INDEX.ZIP"); }, true, everyPart},
        {"a kept index that the maker did not sign", [&] { WriteBytes(folder / "INDEX.ZIP", Index() + " "); },
         true, everyPart},
        {"nothing changed", [] {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        Run(Definition());
        ExpectDownloaded();
        c.change();
        server.ClearPaths();
        dialogs.answers = {false};
        Run(Definition());
        ExpectDownloaded();
        EXPECT_EQ(PartNames(), c.parts);
        EXPECT_EQ(server.Paths().size() - PartNames().size(), c.indexAgain ? 2u : 0u)
            << "the index and its signature";
        EXPECT_EQ(dialogs.log.back(), OfferText);
    }
}

TEST_F(Downloader, ALinkPlantedAtAFileOfTheIndexIsNeverWrittenThrough)
{
    const fs::path victim = work / "victim.txt";
    WriteBytes(victim, "not yours");
    files = {{"sub/data.bin", "D", {Bytes(100, 7)}}};
    MakeFolder("sub");
    fs::create_symlink(victim, folder / "sub" / "data.bin");
    const std::string index
        = "<Index Product=\"PROD\" Size=\"100\"><Directory>sub</Directory><File ID=\"D\" md5=\""
        + Md5(files[0].Whole()) + "\">sub/data.bin<Part md5=\"" + Md5(files[0].parts[0])
        + "\">p0</Part></File></Index>";
    handler = [&](const std::string& path) { return SignedIndex(path, index); };
    Run(Definition());
    EXPECT_EQ(dialogs.log.back().substr(0, 13), "error: File \"") << dialogs.log.back();
    EXPECT_EQ(ReadBytes(victim), "not yours");
    EXPECT_TRUE(fs::is_symlink(folder / "sub" / "data.bin"));
}

TEST_F(Downloader, TheFirstSetupProgramIsOfferedAndStartsOnYes)
{
    // Sorted by name, "Setup Product.exe" comes before "setup-z.exe"; the
    // first runs and leaves a marker.
    const fs::path marker = work / "marker";
    files[1].parts = {"#!/bin/sh\necho started > '" + marker.string() + "'\n"};
    files.push_back({"setup-z.exe", "F3", {"#!/bin/sh\necho wrong > '" + marker.string() + "'\n"}});
    dialogs.answers = {true};
    Run(Definition());
    EXPECT_EQ(std::count(dialogs.log.begin(), dialogs.log.end(), OfferText), 1);
    EXPECT_EQ(MarkerOnceWritten(marker), "started\n");
    struct stat info {};
    ASSERT_EQ(stat((folder / "Setup Product.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    // Without a setup program the information box says it is done.
    files = {{"readme.txt", "R", {"text"}}};
    fs::remove_all(folder);
    dialogs.log.clear();
    Run(Definition());
    EXPECT_EQ(dialogs.log.back(), "information: The software has successfully been downloaded.");
}

} // namespace
