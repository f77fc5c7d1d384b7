// The downloader against what others may have put in its way: hostile index
// paths, unsigned or foreign indexes, folders, links and resume files.
#include "tests/setup/download/DownloaderFixture.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScopedGroups.h"

#include <grp.h>
#include <string>

namespace {

using namespace test;
using namespace test::download;

// Each case serves a signed index whose directory or file path would land outside the folder, or a
// part whose reply announces more than the largest part allowed; afterwards every entry under work
// must start with product-downloader, so anything written outside the folder shows up as a stray
// entry.
TEST_F(Downloader, HostilePathsAndOversizedPartsLeaveNothingOutsideTheFolder)
{
    struct Case {
        const char* name;
        std::string index;
        std::string error;
    };
    const std::string part = Bytes(100, 9);
    // The head announces MaxPartSize + 1 bytes but the body carries only 100, so refusing the part
    // has to rest on the announced length and not on the bytes that arrive.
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
        // Wiping work for each case keeps a file escaped in an earlier case from being blamed on
        // this one, and leaves the walk below seeing only this run's writes.
        fs::remove_all(work);
        fs::create_directories(work);
        dialogs.log.clear();
        server.ClearPaths();
        handler = [&](const std::string& path) {
            // A non-empty reply from SignedIndex answers the request; otherwise only paths naming
            // BIG get the oversized reply, and every other path gets the empty string, as in the
            // other handlers.
            if (std::string reply = SignedIndex(path, c.index); !reply.empty())
                return reply;
            return path.find("BIG") != std::string::npos ? tooLarge : std::string();
        };
        Run(Definition());
        // Only the prefix is compared: the path cases need just some error, while the oversized
        // case names the whole message, because running out of attempts for the part ends in the
        // no-mirrors error.
        EXPECT_EQ(dialogs.log.back().substr(0, c.error.size()), c.error) << dialogs.log.back();
        for (const auto& entry : fs::recursive_directory_iterator(work)) {
            const std::string relative = fs::relative(entry.path(), work).string();
            EXPECT_TRUE(relative.starts_with("product-downloader")) << relative;
        }
        if (c.name == std::string("oversized part")) {
            // The oversized part is asked for exactly MaxAttempts times in all, and none of its
            // bytes reach big.bin.
            EXPECT_EQ(PartRequests().size(), size_t(MDownloader::MaxAttempts));
            EXPECT_EQ(ReadBytes(folder / "big.bin"), "");
        }
    }
}

TEST_F(Downloader, TheIndexMustCarryTheMakersSignature)
{
    // A fresh key pair that the downloader was never given, used below to sign the forged index.
    MSignature::PublicKey otherPublic;
    MSignature::SecretKey otherSecret;
    MSignature::GenerateKeyPair(otherPublic, otherSecret);
    const char* const refused = "error: The download index could not be verified. Nothing was downloaded.";
    // The maker's index for another of their products, and one that names none.
    const std::string otherProduct = Index(false, true, "OTHER");
    std::string noProduct = Index();
    // 15 is the length of ` Product="PROD"`, so this index keeps everything but its product
    // attribute.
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
        // The signature and the index are served separately, so each case can pair an index with a
        // missing, forged or matching signature.
        handler = [&](const std::string& path) {
            if (path.ends_with("INDEX.ZIP.sig"))
                return c.signature();
            return path.ends_with("INDEX.ZIP") ? MirrorServer::Ok(c.index) : std::string();
        };
        const bool good = c.last == OfferText;
        EXPECT_EQ(Run(Definition()), good);
        EXPECT_EQ(dialogs.log.back(), c.last);
        // A refused index leaves no part requested and no downloader.dat written, so verification
        // comes before any fetch or saved state.
        EXPECT_EQ(PartRequests().size(), good ? 5u : 0u) << "parts asked for only after the check";
        EXPECT_EQ(fs::exists(folder / "downloader.dat"), good);
    }
}

TEST_F(Downloader, WithoutAKeyTheFilesAreDownloadedButNoProgramIsOffered)
{
    const fs::path marker = work / "marker";
    files[1].parts = {"#!/bin/sh\necho started > '" + marker.string() + "'\n"};
    // With an empty key the signature check is skipped: the files still download, but no .sig is
    // requested and the script in files[1] is never offered.
    publicKey = MString();
    Run(Definition());
    ExpectDownloaded();
    EXPECT_EQ(dialogs.log.back(), "information: The software has successfully been downloaded.");
    EXPECT_EQ(std::count(dialogs.log.begin(), dialogs.log.end(), OfferText), 0);
    for (const std::string& path : server.Paths())
        EXPECT_FALSE(path.ends_with(".sig")) << path;
}

// plant writes a runnable setup.exe and a compressed downloader.dat that marks it finished with
// matching digests, so a downloader that trusted the folder would offer the planted program
// without fetching anything.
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
    // The runner's group holds another user as well.
    std::optional<test::ScopedGroups> groups;
    // The map gives the runner's effective group two members, the runner's uid and the next one
    // up, which is what makes the 0770 case count as a group not the owner's alone.
    groups.emplace(
        std::map<unsigned, std::vector<long>> {{getegid(), {long(geteuid()), long(geteuid()) + 1}}});
    // The runner's own folder, planted, with a mode that lets others write.
    const auto plantedWithMode = [&](fs::perms mode) {
        // mode is captured by value because the returned lambda is called after plantedWithMode
        // has returned; folder and plant are captured by reference and live for the whole test.
        return [&, mode] {
            fs::create_directory(folder);
            plant();
            fs::permissions(folder, mode);
        };
    };
    struct Case {
        const char* name;
        std::function<void()> make;
        bool asRoot; // the case needs the administrator to hand the folder over
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"another user's folder",
         [&] {
             fs::create_directory(folder);
             plant();
             // Handing the folder to another owner needs chown rights, which is why this case is
             // marked asRoot.
             ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
         },
         true, "belongs to another user."},
        {"a folder others may write", plantedWithMode(fs::perms(0777)), false,
         "may be written by other users."},
        {"a folder its group may write", plantedWithMode(fs::perms(0770)), false,
         "may be written by its group \"" + std::string(getgrgid(getegid())->gr_name)
             + "\", which is not its owner's alone. " + test::UntrustedFolderAdvice},
        {"the runner's link to another user's folder",
         [&] {
             fs::create_directory(work / "elsewhere");
             // The link is the runner's, but its target is handed to another owner after planting,
             // so the ownership check has to follow the link to catch it.
             fs::create_directory_symlink(work / "elsewhere", folder);
             plant();
             ASSERT_EQ(chown((work / "elsewhere").c_str(), 65534, 65534), 0);
         },
         true, "belongs to another user."},
        {"another user's link to the runner's folder",
         [&] {
             fs::create_directory(work / "elsewhere");
             fs::permissions(work / "elsewhere", fs::perms(0700));
             fs::create_directory_symlink(work / "elsewhere", folder);
             plant();
             // lchown changes only the link's owner; the target stays the runner's and 0700, so
             // the refusal must come from the link itself, as the message says.
             ASSERT_EQ(lchown(folder.c_str(), 65534, 65534), 0);
         },
         true, "is reached through another user's link."},
    };
    for (const Case& c : cases) {
        // Cases needing root are skipped, not failed, when the runner is an ordinary user.
        if (c.asRoot && geteuid() != 0)
            continue;
        SCOPED_TRACE(c.name);
        StartAfresh();
        c.make();
        EXPECT_FALSE(Run(Definition()));
        EXPECT_EQ(dialogs.log.back(),
                  "error: The destination folder \"" + folder.string() + "\" " + c.reason);
        // No request at all reaches the server: the folder is refused before even the index is
        // fetched.
        EXPECT_EQ(server.Paths(), std::vector<std::string> {});
        EXPECT_EQ(std::count(dialogs.log.begin(), dialogs.log.end(), OfferText), 0);
        // Removing elsewhere lets the next case create it afresh with the runner as owner.
        fs::remove_all(work / "elsewhere");
    }

    // A group whose only member is the runner writes nothing the runner did not.
    groups.emplace(std::map<unsigned, std::vector<long>> {{getegid(), {long(geteuid())}}});
    StartAfresh();
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms(0770));
    EXPECT_TRUE(Run(Definition()));
    ExpectDownloaded();
    // reset ends the group override before the link cases below.
    groups.reset();

    // The runner's own link to a private folder of theirs is followed.
    StartAfresh();
    fs::create_directory(work / "elsewhere");
    fs::permissions(work / "elsewhere", fs::perms(0700));
    // Both the link and its 0700 target are the runner's, so the link is followed and the state is
    // written in the target.
    fs::create_directory_symlink(work / "elsewhere", folder);
    EXPECT_TRUE(Run(Definition()));
    ExpectDownloaded();
    EXPECT_TRUE(fs::exists(work / "elsewhere/downloader.dat"));
    fs::remove(folder);
    fs::remove_all(work / "elsewhere");

    // A new folder is the runner's alone.
    StartAfresh();
    Run(Definition());
    ExpectDownloaded();
    struct stat info {};
    // lstat looks at the folder entry itself, so the mode checked is that of the directory the
    // downloader created.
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
        // files[1] becomes a marker-writing script, under the product's program name or under
        // readme.txt, so the marker shows which program, if any, was started.
        files[1] = {c.indexNamesAProgram ? product : "readme.txt", "F2", {Script(marker, "started")}};
        // Another program in the folder, as a download or another user may have left it.
        MakeFolder();
        // a-setup.exe is executable and already in the folder but absent from the index, so
        // starting it would write "wrong" into the marker.
        WriteBytes(folder / "a-setup.exe", Script(marker, "wrong"));
        fs::permissions(folder / "a-setup.exe", fs::perms(0755));
        dialogs.answers = {true};
        // onQuestion runs while the offer waits; overwriting the program there means the
        // downloader must check its digest again after the answer, so the swapped script never
        // runs and the marker stays empty.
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

// Each case downloads everything, changes something, then runs again answering No; the second
// run's requests show what the resume file was still trusted for.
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
             // Flipping the low bit of the first byte keeps the size but breaks the digest, so
             // only F2's parts are fetched again while F1's still count.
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
        // Everything the server saw beyond part requests is the index and its signature, hence 2
        // when the resume file was disregarded and 0 otherwise.
        EXPECT_EQ(server.Paths().size() - PartNames().size(), c.indexAgain ? 2u : 0u)
            << "the index and its signature";
        EXPECT_EQ(dialogs.log.back(), OfferText);
    }
}

// A symlink planted at the index's only file points at victim outside the folder; the run must end
// in an error, leave victim's bytes alone and keep the link in place.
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
    // 13 is the length of `error: File "`, so only the start of the message is pinned.
    EXPECT_EQ(dialogs.log.back().substr(0, 13), "error: File \"") << dialogs.log.back();
    EXPECT_EQ(ReadBytes(victim), "not yours");
    EXPECT_TRUE(fs::is_symlink(folder / "sub" / "data.bin"));
}

} // namespace
