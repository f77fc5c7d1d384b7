// The downloader's ordinary runs: mirrors, digests, resuming, cancelling, time limits.
#include "tests/setup/download/DownloaderFixture.h"

#include "foundation/net/MHTTPStream.h"

namespace {

using namespace test;
using namespace test::download;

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
        EXPECT_TRUE(Run(Definition(c.mirrors)));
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
    EXPECT_TRUE(Run(Definition())) << "a cancelled download has not failed";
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

TEST_F(Downloader, MissingMirrorsAndIndexAreShownAsErrors)
{
    EXPECT_FALSE(Run("<Downloader ID=\"PROD\"/>"));
    EXPECT_EQ(dialogs.log.back(), "error: No mirrors are available. Please check your internet connection.");
    dialogs.log.clear();
    handler = [](const std::string&) { return MirrorServer::NotFound(); };
    EXPECT_FALSE(Run(Definition()));
    EXPECT_EQ(dialogs.log.back(),
              "error: Could not connect to any download server. Please check your internet connection.");
    EXPECT_EQ(server.Paths().size(), 3u);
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
    EXPECT_TRUE(Run(Definition())) << "a cancelled download has not failed";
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
    // then nothing until the client hangs up (or the mirror does); the part's
    // limit comes from the 3000 bytes the index names, whatever the mirror
    // announces. Requests refused at once may come before the held ones.
    using std::chrono::milliseconds;
    const std::string start = files[0].parts[0].substr(0, 1000);
    const std::string slow = "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + start;
    const std::string noMirror = "error: No mirrors are available. Please check your internet connection.";
    struct Case {
        const char* name;
        std::string reply;
        bool holdEvery; // else the first request only
        int hangUps;
        std::string last;
        int refusedFirst = 0; // requests answered "not found" before the first held one
        // The first attempt is refused at once, well before the part's limit,
        // which is long here so that reading to it would show.
        bool endsAtOnce = false;
        milliseconds allowance {300};
        int held = 2; // requests held
        // The mirror hangs up each held request at this share of the part's
        // limit (0: it waits for the client). The limit is long then, so that
        // an attempt run past the part's bound would show.
        double hangUpAt = 0;
        // Time allowed past the shared bound for a loaded machine: well short
        // of the mirror's own wait, which an unbounded read would run to, and
        // where the attempts themselves could run past the bound, short of
        // that too.
        milliseconds late {4000};
    };
    const std::vector<Case> cases = {
        {"more announced than the index names",
         "HTTP/1.0 200 OK\r\nContent-Length: 8192\r\n\r\n" + std::string(4096, 'x'), false, 1, "", 0, true,
         milliseconds(3000)},
        {"no length announced", "HTTP/1.0 200 OK\r\n\r\n" + start, false, 1, ""},
        {"every attempt slow", slow, true, 2, noMirror},
        {"slow after attempts that fail at once", slow, true, 2, noMirror, 3},
        {"every attempt ends by itself before the limit", slow, true, 1, noMirror, 0, false,
         milliseconds(4817), 4, 0.6, milliseconds(1500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        partAllowance = c.allowance;
        const milliseconds limit = c.allowance + MHTTPStream::TimeAtFloorRate(3000);
        bool answered = false, holdThis = false;
        std::vector<std::chrono::steady_clock::time_point> asked;
        handler = [&](const std::string& path) {
            if (!path.ends_with("F1.p0.zip"))
                return std::string();
            asked.push_back(std::chrono::steady_clock::now());
            if (int(asked.size()) <= c.refusedFirst)
                return MirrorServer::NotFound();
            if (answered && !c.holdEvery)
                return std::string();
            answered = holdThis = true;
            return c.reply;
        };
        server.HoldAfterReply([&](const std::string&) { return std::exchange(holdThis, false); },
                              c.hangUpAt > 0 ? int32_t(double(limit.count()) * c.hangUpAt)
                                             : LoopbackServer::WaitMs);
        const int hangUps = server.HangUps();
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(Definition()), c.last.empty());
        // The attempts of one part share a bound of twice the part's limit.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 2 * limit + c.late);
        EXPECT_EQ(server.HangUps() - hangUps, c.hangUps) << "the server's wait ran out first";
        const std::vector<std::string> parts = PartRequests();
        const size_t requests = size_t(c.refusedFirst + c.held);
        ASSERT_GE(parts.size(), requests);
        for (size_t i = 0; i < requests; ++i)
            EXPECT_EQ(parts[i].substr(3), "F1.p0.zip") << i;
        if (c.endsAtOnce) {
            ASSERT_GE(asked.size(), 2u);
            EXPECT_LT(asked[1] - asked[0], limit / 2) << "the over-long reply was read on";
        }
        if (c.last.empty()) {
            ExpectDownloaded();
        } else {
            EXPECT_EQ(parts.size(), requests);
            EXPECT_EQ(dialogs.log.back(), c.last);
        }
    }
    server.HoldAfterReply({});
}

// However large a size the signed index states for a part, the part has a
// time limit (that of the largest part accepted) and downloads within it.
TEST_F(Downloader, AnyPartSizeInTheIndexGivesThePartATimeLimit)
{
    const std::string stated = " Size=\"" + std::to_string(files[0].parts[0].size()) + "\"";
    for (const char* size : {"9223372036854775807", "4611686018427387904", "100000000000000"}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(MDownloader::PartTimeLimit(std::stoll(size)).count(),
                  MDownloader::PartTimeLimit(MDownloader::MaxPartSize).count());
        StartAfresh();
        std::string index = Index();
        index.replace(index.find(stated), stated.size(), std::string(" Size=\"") + size + "\"");
        handler = [&](const std::string& path) { return SignedIndex(path, index); };
        Run(Definition());
        ExpectDownloaded();
        EXPECT_EQ(
            PartNames(),
            (std::vector<std::string> {"F1.p0.zip", "F1.p1.zip", "F1.p2.zip", "F2.p0.zip", "F2.p1.zip"}));
        EXPECT_EQ(dialogs.log.back(), OfferText);
    }
}

TEST_F(Downloader, TheFirstSetupProgramIsOfferedAndStartsOnYes)
{
    // Sorted by name, "Setup Product.exe" comes before "setup-z.exe"; the
    // first runs and leaves a marker. "Aa-setup.exe" sorts before both, but
    // the index names it in a folder below: it is not offered.
    const fs::path marker = work / "marker";
    files[1].parts = {"#!/bin/sh\necho started > '" + marker.string() + "'\n"};
    files.push_back({"setup-z.exe", "F3", {"#!/bin/sh\necho wrong > '" + marker.string() + "'\n"}});
    files.push_back({"bin/Aa-setup.exe", "F4", {Script(marker, "below")}});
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
