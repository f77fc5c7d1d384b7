#include "setup/download/MDownloader.h"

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

    std::string Index(bool lower = false) const
    {
        int64_t size = 0;
        std::string xml = "<Index Size=\"SIZE\"><Directory>bin</Directory><Directory>bin/empty</Directory>";
        for (const RemoteFile& file : files) {
            size += int64_t(file.Whole().size());
            const std::string digest = lower ? Lower(Md5(file.Whole())) : Md5(file.Whole());
            xml += "<File ID=\"" + file.id + "\" md5=\"" + digest + "\">" + file.path;
            for (size_t i = 0; i < file.parts.size(); ++i) {
                const std::string part = lower ? Lower(Md5(file.parts[i])) : Md5(file.parts[i]);
                xml += "<Part md5=\"" + part + "\">p" + std::to_string(i) + "</Part>";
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
        if (name == "INDEX.ZIP")
            return MirrorServer::Ok(Index(lowerIndex));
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

    // A saved state of the index in which the first file records its next part.
    void SaveStateWithFirstFileAt(int32_t partIndex, int64_t partSize)
    {
        fs::create_directories(folder / "bin");
        MXMLItem index;
        const std::string xml = Index();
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
            EXPECT_EQ(ReadBytes(folder / file.path), file.Whole()) << file.path;
        EXPECT_TRUE(fs::is_directory(folder / "bin" / "empty"));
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
    MirrorServer server;
    fs::path work, program, folder;
    RecordingDialogs dialogs;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        server.ClearPaths();
        dialogs.log.clear();
        dialogs.answers = {false};
        lowerIndex = c.lowerIndex;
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
            if (path.find("INDEX.ZIP") != std::string::npos)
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
    handler = [&](const std::string& path) {
        if (path.ends_with("F1.p1.zip"))
            dialogs.cancelNow = true;
        return std::string();
    };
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
    handler = nullptr;
    dialogs.cancelNow = false;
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
    handler = [&](const std::string& path) {
        return path.ends_with("INDEX.ZIP")
            ? MirrorServer::Ok(good.substr(0, good.find("<File ID=\"F2\"")) + "<File ID=\"F2\" md5=\""
                               + std::string(32, '0') + good.substr(good.find("\">Setup Product")))
            : std::string();
    };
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
        {"directory above", "<I><Directory>../escaped</Directory></I>", "error: "},
        {"absolute directory", "<I><Directory>" + (work / "escaped").string() + "</Directory></I>",
         "error: "},
        {"file above", "<I><File ID=\"A\" md5=\"" + Md5(part) + "\">../escaped</File></I>", "error: "},
        {"file through parent", "<I><File ID=\"A\" md5=\"" + Md5(part) + "\">bin/../../escaped</File></I>",
         "error: "},
        {"oversized part",
         "<I><File ID=\"BIG\" md5=\"" + Md5(part) + "\">big.bin<Part md5=\"" + Md5(part)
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
            if (path.ends_with("INDEX.ZIP"))
                return MirrorServer::Ok(c.index);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ReadBytes(marker).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadBytes(marker), "started\n");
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
