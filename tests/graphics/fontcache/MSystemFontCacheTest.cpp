#include "graphics/font/MSystemFontList.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFont.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <climits>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path ToPath(const MString& path) { return fs::path(path.ToUTF8()); }

// The box families are installed into the sandbox before the first lookup
// scans: four faces in the system's fonts folder, the bold-only family in the
// program's own "Fonts" data folder.
class SystemFontCache : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const fs::path systemFonts = ToPath(MFile::GetSystemPath(14)) / "tarnwick";
        fs::create_directories(systemFonts);
        for (const char* face : {"TarnwickBox-Regular.ttf", "TarnwickBox-Bold.ttf", "TarnwickBox-Italic.ttf",
                                 "TarnwickBox-Semibold.ttf"})
            fs::copy_file(test::BoxFontFile(face), systemFonts / face, fs::copy_options::overwrite_existing);
        const fs::path dataFonts = ToPath(MModule::GetDataPath_Global("Fonts"));
        fs::copy_file(test::BoxFontFile("TarnwickBoldOnly-Bold.ttf"), dataFonts / "TarnwickBoldOnly-Bold.ttf",
                      fs::copy_options::overwrite_existing);
    }

    void SetUp() override { fs::remove(CacheFile()); }

    // Named without a copy of the all-users cache.
    static fs::path CacheFile()
    {
        return ToPath(MModule::GetDataPath_User(MString(), false)) / "SystemFonts.cache";
    }

    static MFontDescriptor Lookup(const char* family, bool bold, bool italic, bool anyStyle)
    {
        MFontDescriptor d;
        GetSystemFontDescriptor(family, bold, italic, anyStyle, d);
        return d;
    }

    static std::string LookupFailure(const char* family, bool bold, bool italic, bool anyStyle)
    {
        try {
            Lookup(family, bold, italic, anyStyle);
        } catch (const MException& e) {
            EXPECT_EQ(e.GetCode(), 0u);
            return e.GetMessage().ToUTF8();
        }
        return "found";
    }

    static std::string FileName(const MFontDescriptor& d) { return ToPath(d.GetPath()).filename().string(); }

    static void WriteCache(const std::string& attributes)
    {
        test::WriteFile(CacheFile(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MSystemFontCache " + attributes
                                         + "/>\n");
    }

    // Files of the font packages that scripts/install-deps.sh installs.
    static std::vector<std::string> InstalledFontFiles()
    {
        return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                "/usr/share/fonts/truetype/liberation2/LiberationSerif-BoldItalic.ttf"};
    }

    static bool IsValidXml(const fs::path& file)
    {
        return std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()) == 0;
    }
};

} // namespace

// Runs first in this program, before anything has scanned.
TEST_F(SystemFontCache, ACachedAnswerNeedsNoScanAndNoFile)
{
    test::WriteFile(CacheFile(),
                    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                    "<MSystemFontCache GhostFamilyB0=\"/nowhere/ghost-bold.ttf\"/>\n");
    const MFontDescriptor d = Lookup("Ghost Family", true, false, false);
    EXPECT_EQ(d.GetPath().ToUTF8(), "/nowhere/ghost-bold.ttf");
    EXPECT_EQ(d.GetFamily().ToUTF8(), "Ghost Family") << "the caller's spelling";
    EXPECT_TRUE(d.IsBold());
    EXPECT_FALSE(d.IsItalic());
    EXPECT_EQ(MFont::GetSystemFontCount(), 0) << "a cache hit does not scan";
}

TEST_F(SystemFontCache, KeysKeepOnlyAsciiLettersAndDigits)
{
    struct Case {
        const char* family;
        bool bold, italic;
        const char* key;
    };
    const Case cases[] = {
        {"Times New Roman", true, false, "TimesNewRomanB0"},
        {"Times New Roman", true, true, "TimesNewRomanBI"},
        {"Arial", false, false, "Arial00"},
        {"Arial", false, true, "Arial0I"},
        {"Tarnwick-Box 2", false, false, "TarnwickBox200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MSystemFontCacheKey(c.family, c.bold, c.italic).ToUTF8(), c.key) << c.family;
    // Accented letters are dropped, so two families that differ only there share a key.
    EXPECT_EQ(MSystemFontCacheKey(MString::FromUTF8("Caf\xC3\xA9 Sans"), false, false).ToUTF8(), "CafSans00");
    EXPECT_EQ(MSystemFontCacheKey("Caf Sans", false, false).ToUTF8(), "CafSans00");
}

TEST_F(SystemFontCache, StylesOfAFamilyAndTheirCacheEntries)
{
    struct Case {
        bool bold, italic, anyStyle;
        const char* file;
        const char* key;
    };
    const Case cases[] = {
        {false, false, false, "TarnwickBox-Regular.ttf", "TarnwickBox00"},
        {true, false, false, "TarnwickBox-Bold.ttf", "TarnwickBoxB0"},
        {false, true, false, "TarnwickBox-Italic.ttf", "TarnwickBox0I"},
        {true, true, true, "TarnwickBox-Regular.ttf", "TarnwickBoxBI"}, // the face with the fewest flags
    };
    EXPECT_EQ(LookupFailure("Tarnwick Box", true, true, false),
              "Font Tarnwick Box was not found in the system with correct styles.");
    for (const Case& c : cases) {
        const MFontDescriptor d = Lookup("tarnwick box", c.bold, c.italic, c.anyStyle);
        EXPECT_EQ(FileName(d), c.file) << c.key;
        EXPECT_EQ(d.GetFamily().ToUTF8(), "Tarnwick Box") << "the file's own family";
        MXMLItem cache;
        cache.LoadFromFile(MString::FromUTF8(CacheFile().string()));
        EXPECT_EQ(cache.GetName().ToUTF8(), "MSystemFontCache");
        EXPECT_EQ(ToPath(cache.GetAttribute(c.key, "")).filename().string(), c.file) << c.key;
    }
    EXPECT_TRUE(IsValidXml(CacheFile()));
    EXPECT_EQ(FileName(Lookup("Tarnwick Box Semibold", false, false, false)), "TarnwickBox-Semibold.ttf");
}

TEST_F(SystemFontCache, BoldOnlyFamilyServesOtherStylesOnlyWhenAllowed)
{
    EXPECT_EQ(LookupFailure("Tarnwick Bold Only", false, false, false),
              "Font Tarnwick Bold Only was not found in the system with correct styles.");
    const MFontDescriptor d = Lookup("Tarnwick Bold Only", false, false, true);
    EXPECT_EQ(FileName(d), "TarnwickBoldOnly-Bold.ttf");
    EXPECT_TRUE(d.IsBold());
    MXMLItem cache;
    cache.LoadFromFile(MString::FromUTF8(CacheFile().string()));
    EXPECT_EQ(ToPath(cache.GetAttribute("TarnwickBoldOnly00", "")).filename().string(),
              "TarnwickBoldOnly-Bold.ttf");
    // Now the regular key answers even without any style allowed.
    EXPECT_EQ(FileName(Lookup("Tarnwick Bold Only", false, false, false)), "TarnwickBoldOnly-Bold.ttf");
}

TEST_F(SystemFontCache, UnknownFamilyIsNotFound)
{
    EXPECT_EQ(LookupFailure("No Such Family Here", false, false, true),
              "Font No Such Family Here was not found in the system.");
    EXPECT_FALSE(fs::exists(CacheFile())) << "a failed lookup writes nothing";
}

// The fonts that scripts/install-deps.sh installs serve every family of the
// other platform in every style, whatever else the machine holds.
TEST_F(SystemFontCache, FamiliesOfTheOtherPlatformResolveToInstalledOnes)
{
    struct Case {
        const char* family;
        bool bold, italic;
        const char* file;
    };
    const Case cases[] = {
        {"Arial", false, false, "LiberationSans-Regular.ttf"},
        {"Arial", true, true, "LiberationSans-BoldItalic.ttf"},
        {"Times New Roman", true, false, "LiberationSerif-Bold.ttf"},
        {"Courier New", false, true, "LiberationMono-Italic.ttf"},
        {"Tahoma", false, false, "DejaVuSans.ttf"},
        {"Verdana", true, false, "DejaVuSans-Bold.ttf"},
    };
    for (const Case& c : cases) {
        const MFontDescriptor d = Lookup(c.family, c.bold, c.italic, false);
        EXPECT_EQ(FileName(d), c.file) << c.family << " " << c.bold << c.italic;
        EXPECT_EQ(d.IsBold(), c.bold) << c.family;
        EXPECT_EQ(d.IsItalic(), c.italic) << c.family;
    }
    for (const char* family : {"Segoe UI", "MS Sans Serif", "Microsoft Sans Serif"})
        for (const bool bold : {false, true})
            for (const bool italic : {false, true}) {
                const MFontDescriptor d = Lookup(family, bold, italic, false);
                EXPECT_TRUE(fs::is_regular_file(ToPath(d.GetPath()))) << family << " " << bold << italic;
                EXPECT_EQ(d.IsBold(), bold) << family << " " << FileName(d);
                EXPECT_EQ(d.IsItalic(), italic) << family << " " << FileName(d);
            }
    MXMLItem cache;
    cache.LoadFromFile(MString::FromUTF8(CacheFile().string()));
    EXPECT_TRUE(cache.HasAttribute("Arial00")) << "the key is the requested family's";
    EXPECT_TRUE(IsValidXml(CacheFile()));
}

// Installed faces in place of a scan, for lookups that open no file.
struct InstalledFace {
    const char* family;
    bool bold, italic;
    const char* file;
};

class InstalledFaces {
public:
    explicit InstalledFaces(const std::vector<InstalledFace>& faces)
    {
        MSystemFontList& list = MGetSystemFontList();
        list.Clear();
        for (const InstalledFace& face : faces) {
            auto* d = new MFontDescriptor;
            d->SetFamily(face.family);
            d->SetStyleFlag(MFontDescriptor::BoldFlag, face.bold);
            d->SetStyleFlag(MFontDescriptor::ItalicFlag, face.italic);
            d->SetPath(MString("/fonts/") + face.file);
            list.Add(d);
        }
        list.Sort();
        list.SetScanned();
    }
    ~InstalledFaces() { MGetSystemFontList().Clear(); } // the next miss scans the machine again
    InstalledFaces(const InstalledFaces&) = delete;
    InstalledFaces& operator=(const InstalledFaces&) = delete;
};

// A stand-in with the style asked for comes first, in the table's order;
// where none has it, the first stand-in installed serves it, even where the
// caller allows no other style: no file has the family asked for at all.
TEST_F(SystemFontCache, EitherFontPackageAloneServesTheOtherPlatformsFamilies)
{
    const std::vector<InstalledFace> dejaVuCore = {
        {"DejaVu Sans Book", false, false, "DejaVuSans.ttf"},
        {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu Serif Book", false, false, "DejaVuSerif.ttf"},
        {"DejaVu Serif", true, false, "DejaVuSerif-Bold.ttf"},
        {"DejaVu Sans Mono Book", false, false, "DejaVuSansMono.ttf"},
    };
    const std::vector<InstalledFace> liberationSans = {
        {"Liberation Sans", false, false, "LiberationSans-Regular.ttf"},
        {"Liberation Sans", true, false, "LiberationSans-Bold.ttf"},
        {"Liberation Sans", false, true, "LiberationSans-Italic.ttf"},
        {"Liberation Sans Bold Italic", true, true, "LiberationSans-BoldItalic.ttf"},
    };
    std::vector<InstalledFace> both = dejaVuCore;
    both.insert(both.end(), liberationSans.begin(), liberationSans.end());
    struct Case {
        const char* installed;
        const std::vector<InstalledFace>& faces;
        const char* family;
        bool bold, italic;
        const char* file;
    };
    const Case cases[] = {
        {"DejaVu core", dejaVuCore, "Arial", false, false, "DejaVuSans.ttf"},
        {"DejaVu core", dejaVuCore, "Arial", true, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu core", dejaVuCore, "Segoe UI", false, true, "DejaVuSans.ttf"},
        {"DejaVu core", dejaVuCore, "Times New Roman", true, true, "DejaVuSerif.ttf"},
        {"DejaVu core", dejaVuCore, "Courier New", true, false, "DejaVuSansMono.ttf"},
        {"Liberation Sans", liberationSans, "Tahoma", false, true, "LiberationSans-Italic.ttf"},
        {"Liberation Sans", liberationSans, "Verdana", true, true, "LiberationSans-BoldItalic.ttf"},
        {"Liberation Sans", liberationSans, "Times New Roman", false, false, "not found"},
        {"both", both, "Segoe UI", false, true, "LiberationSans-Italic.ttf"},
        {"both", both, "Tahoma", true, false, "DejaVuSans-Bold.ttf"},
        {"both", both, "Arial", false, false, "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        const InstalledFaces installed(c.faces);
        fs::remove(CacheFile());
        std::string answer;
        try {
            answer = FileName(Lookup(c.family, c.bold, c.italic, false));
        } catch (const MException& e) {
            answer = "not found";
            EXPECT_EQ(e.GetMessage().ToUTF8(),
                      std::string("Font ") + c.family + " was not found in the system.");
        }
        EXPECT_EQ(answer, c.file) << c.installed << ": " << c.family << " " << c.bold << c.italic;
    }
}

TEST_F(SystemFontCache, RepeatedLookupDoesNotWriteAgain)
{
    Lookup("Tarnwick Box", true, false, false);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(CacheFile(), old);
    const std::string before = test::ReadFile(CacheFile());
    EXPECT_EQ(FileName(Lookup("Tarnwick Box", true, false, false)), "TarnwickBox-Bold.ttf");
    EXPECT_EQ(fs::last_write_time(CacheFile()), old);
    EXPECT_EQ(test::ReadFile(CacheFile()), before);
}

TEST_F(SystemFontCache, DamagedCacheCountsAsAMissAndIsReplaced)
{
    test::WriteFile(CacheFile(), "<MSystemFontCache TarnwickBox00=\"/nowhere");
    EXPECT_EQ(FileName(Lookup("Tarnwick Box", false, false, false)), "TarnwickBox-Regular.ttf");
    EXPECT_TRUE(IsValidXml(CacheFile()));
}

TEST_F(SystemFontCache, ScannedListIsSortedAndHoldsBothFolders)
{
    MFont::EnsureSystemFontsScanned();
    const MSystemFontList& list = MGetSystemFontList();
    std::set<std::string> listed;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        listed.insert(list.GetItem(i).GetPath().ToUTF8());
    for (const std::string& file : InstalledFontFiles())
        EXPECT_EQ(listed.count(file), 1u) << file;
    for (int32_t i = 1; i < list.GetCount(); ++i)
        EXPECT_LE(MCompareSystemFonts(list.GetItem(i - 1), list.GetItem(i)), 0) << i;
    EXPECT_GE(list.FindFamily("Tarnwick Bold Only"), 0) << "the data folder's fonts";
    EXPECT_GE(list.FindFamily("TARNWICK BOX"), 0) << "the sandbox fonts folder";
    EXPECT_GE(list.FindFamily("Liberation Sans"), 0) << "the system's fonts";
    EXPECT_LT(list.FindFamily("Tarnwick"), 0);
    EXPECT_EQ(&MFont::GetFirstSystemFont(), &list.GetItem(0));
}

// A program that may yet be refused holds the cache's writes: its lookups
// read the cache file where it exists, but make no data folder (nor the
// all-users one that the scan lists) and write nothing; what they find is
// written once the writes are direct again. A refused run drops it, and
// nothing is written in it from then on, whatever it asks later.
TEST_F(SystemFontCache, HeldWritesMakeNothingUntilTheyAreDirectAgain)
{
    const fs::path userData = ToPath(MFile::GetSystemPath(1));
    const fs::path globalData = ToPath(MFile::GetSystemPath(0));
    const fs::path aside = globalData.string() + ".aside";
    fs::remove_all(userData);
    fs::rename(globalData, aside);
    MGetSystemFontList().Clear(); // the next miss scans
    const auto nothingMade = [&] { return !fs::exists(userData) && !fs::exists(globalData); };

    EXPECT_EQ(test::InChild([] {
                  MSetSystemFontCacheWrites(MSystemFontCacheWrites::Held);
                  Lookup("Tarnwick Box", false, true, false);
                  MSetSystemFontCacheWrites(MSystemFontCacheWrites::Never);
                  MSetSystemFontCacheWrites(MSystemFontCacheWrites::Direct);
                  Lookup("Tarnwick Box", false, false, false);
              }),
              0);
    EXPECT_TRUE(nothingMade()) << "the refused run";

    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Held);
    EXPECT_EQ(FileName(Lookup("Tarnwick Box", true, false, false)), "TarnwickBox-Bold.ttf");
    EXPECT_TRUE(nothingMade());
    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Direct);
    MXMLItem cache;
    cache.LoadFromFile(MString::FromUTF8(CacheFile().string()));
    EXPECT_EQ(ToPath(cache.GetAttribute("TarnwickBoxB0", "")).filename().string(), "TarnwickBox-Bold.ttf");

    fs::remove_all(globalData);
    fs::rename(aside, globalData);
    MGetSystemFontList().Clear(); // scanned again with the data folder's fonts
}

// The all-users data folder, and with it its "Fonts" folder, put aside for a
// test: a run that may not make it finds no such folder.
class GlobalDataAside {
public:
    GlobalDataAside()
    {
        fs::rename(global_, aside_);
        MGetSystemFontList().Clear(); // the next miss scans
    }
    ~GlobalDataAside()
    {
        fs::remove_all(global_);
        fs::rename(aside_, global_);
        MGetSystemFontList().Clear(); // scanned again with the data folder's fonts
    }
    GlobalDataAside(const GlobalDataAside&) = delete;
    GlobalDataAside& operator=(const GlobalDataAside&) = delete;

private:
    const fs::path global_ = ToPath(MFile::GetSystemPath(0));
    const fs::path aside_ = global_.string() + ".aside";
};

// Without the data folder's "Fonts" folder the scan still lists only the
// font folders: the bold-only family, now in a folder of the test's own
// outside them, is not found, and every face listed lies in a font folder.
TEST_F(SystemFontCache, AScanWithoutTheDataFontsFolderListsOnlyTheFontFolders)
{
    const GlobalDataAside aside;
    const std::string folders[] = {"/usr/share/fonts/", MFile::GetSystemPath(14).ToUTF8() + "/"};
    for (const MSystemFontCacheWrites writes : {MSystemFontCacheWrites::Held, MSystemFontCacheWrites::Direct}) {
        const int exitCode = test::InChild([&] {
            test::Watchdog watchdog("a scan of the font folders", std::chrono::seconds(60));
            MSetSystemFontCacheWrites(writes);
            if (LookupFailure("Tarnwick Bold Only", false, false, true)
                != "Font Tarnwick Bold Only was not found in the system.")
                _exit(10);
            const MSystemFontList& list = MGetSystemFontList();
            for (int32_t i = 0; i < list.GetCount(); ++i) {
                const std::string path = list.GetItem(i).GetPath().ToUTF8();
                if (!path.starts_with(folders[0]) && !path.starts_with(folders[1])) {
                    std::fprintf(stderr, "listed outside the font folders: %s\n", path.c_str());
                    _exit(11);
                }
            }
            _exit(list.FindFamily("Liberation Sans") >= 0 && list.FindFamily("Tarnwick Box") >= 0 ? 0 : 12);
        });
        EXPECT_EQ(exitCode, 0) << (writes == MSystemFontCacheWrites::Held ? "held" : "direct")
                               << " (10: found outside, 11: listed outside, 12: a font folder left out)";
    }
}

// The window manager's words for a machine without any font: the folders
// looked in, in the scan's order, and a package that brings fonts.
TEST_F(SystemFontCache, TheMessageForAMachineWithoutFontsNamesTheFoldersAndAPackage)
{
    EXPECT_EQ(MNoSystemFontsMessage().ToUTF8(),
              "No fonts are available on the system. No font file was found in /usr/share/fonts, "
                  + MFile::GetSystemPath(14).ToUTF8() + ", " + MModule::GetDataPath_Global("Fonts").ToUTF8()
                  + ". Install a font package, such as fonts-dejavu-core, and start the program again.");
}

// Something other than a font file named like one, or named by the cache,
// is passed over: opening a FIFO would wait for a writer for good.
TEST_F(SystemFontCache, AFifoNamedLikeAFontIsPassedOver)
{
    test::Watchdog watchdog("lookups beside a FIFO", std::chrono::seconds(60));
    const fs::path fifo = ToPath(MFile::GetSystemPath(14)) / "tarnwick" / "TarnwickFifo.ttf";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Not even opened without waiting: that would let a writer waiting at
    // the FIFO go on as if a reader had come.
    const int opens = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(opens, 0);
    ASSERT_GE(inotify_add_watch(opens, fifo.c_str(), IN_OPEN), 0);
    MGetSystemFontList().Clear();
    EXPECT_EQ(FileName(Lookup("Tarnwick Box", false, false, false)), "TarnwickBox-Regular.ttf");

    WriteCache("TarnwickBoxB0=\"" + fifo.string() + "\" TarnwickBox0I=\"/dev/null\"");
    EXPECT_EQ(FileName(Lookup("Tarnwick Box", true, false, false)), "TarnwickBox-Bold.ttf") << "a cached FIFO";
    EXPECT_EQ(FileName(Lookup("Tarnwick Box", false, true, false)), "TarnwickBox-Italic.ttf") << "a cached device";
    MXMLItem cache;
    cache.LoadFromFile(MString::FromUTF8(CacheFile().string()));
    EXPECT_EQ(ToPath(cache.GetAttribute("TarnwickBoxB0", "")).filename().string(), "TarnwickBox-Bold.ttf");

    MFontDescriptor named;
    named.SetPath(MString::FromUTF8(fifo.string()));
    MFont font;
    EXPECT_THROW(font.OpenFile(named), MException) << "the engine opens no FIFO";
    char event[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_LT(read(opens, event, sizeof event), 0) << "the FIFO was opened";
    close(opens);
    fs::remove(fifo);
    MGetSystemFontList().Clear();
}

// The cache names files the installer's engine opens, as root too: a cache
// that another user could have written answers nothing, whether it is the
// user's own, the all-users one that a user's cache starts as a copy of, or
// the one that a held run's answers join at its end.
TEST_F(SystemFontCache, ACacheThatAnotherUserCouldHaveWrittenIsNotBelieved)
{
    struct Case {
        const char* what;
        unsigned mode;
        bool otherOwner;
        bool link;
        bool believed;
    };
    const Case cases[] = {
        {"the runner's own", 0644, false, false, true},
        {"writable by everyone", 0666, false, false, false},
        {"another user's", 0644, true, false, false},
        {"a link to the runner's own", 0644, false, true, false},
    };
    enum class Use { Lookup, AllUsersCopy, HeldRunsEnd };
    const std::pair<Use, const char*> uses[] = {{Use::Lookup, "looked up"},
                                                {Use::AllUsersCopy, "all users'"},
                                                {Use::HeldRunsEnd, "a held run's end"}};
    const fs::path globalCache = ToPath(MModule::GetDataPath_File_Global("SystemFonts.cache", false));
    for (const auto& [use, useName] : uses) {
        for (const Case& c : cases) {
            if (c.otherOwner && geteuid() != 0)
                continue; // only the administrator can give a file away
            SCOPED_TRACE(std::string(c.what) + ", " + useName);
            fs::remove(CacheFile());
            const fs::path cache = use == Use::AllUsersCopy ? globalCache : CacheFile();
            const fs::path written = c.link ? fs::path(cache.string() + ".target") : cache;
            test::WriteFile(written, "<MSystemFontCache GhostFamilyB0=\"/nowhere/ghost-bold.ttf\"/>\n");
            ASSERT_EQ(chmod(written.c_str(), c.mode), 0);
            if (c.otherOwner) {
                ASSERT_EQ(chown(written.c_str(), 65534, 65534), 0);
            }
            if (c.link)
                fs::create_symlink(written, cache);
            if (use == Use::HeldRunsEnd) {
                MSetSystemFontCacheWrites(MSystemFontCacheWrites::Held);
                Lookup("Tarnwick Box", false, false, false);
                MSetSystemFontCacheWrites(MSystemFontCacheWrites::Direct);
                const std::string merged = test::ReadFile(CacheFile());
                EXPECT_NE(merged.find("TarnwickBox00"), std::string::npos) << merged;
                EXPECT_EQ(merged.find("GhostFamilyB0") != std::string::npos, c.believed) << merged;
            } else {
                EXPECT_EQ(LookupFailure("Ghost Family", true, false, false),
                          c.believed ? "found" : "Font Ghost Family was not found in the system.");
                if (use == Use::AllUsersCopy && !c.believed && fs::exists(CacheFile())) {
                    EXPECT_EQ(test::ReadFile(CacheFile()).find("GhostFamily"), std::string::npos)
                        << "taken as the runner's own";
                }
                if (use == Use::AllUsersCopy) {
                    // Passed over, the all-users file still leaves the user a cache of their own.
                    Lookup("Tarnwick Box", false, false, false);
                    EXPECT_TRUE(fs::exists(CacheFile())) << "no cache path for the user";
                }
            }
            fs::remove(cache);
            fs::remove(written);
        }
    }
}

// While the writes are held a cache file that already exists stays as it
// is, byte for byte: the new answers reach it once the writes are direct
// again, and never in a run whose writes ended as Never.
TEST_F(SystemFontCache, HeldLookupsLeaveAnExistingCacheFileAlone)
{
    WriteCache("GhostFamilyB0=\"/nowhere/ghost-bold.ttf\"");
    const std::string before = test::ReadFile(CacheFile());
    EXPECT_EQ(test::InChild([] {
                  MSetSystemFontCacheWrites(MSystemFontCacheWrites::Held);
                  Lookup("Tarnwick Box", false, true, false);
                  MSetSystemFontCacheWrites(MSystemFontCacheWrites::Never);
                  MSetSystemFontCacheWrites(MSystemFontCacheWrites::Direct);
                  Lookup("Tarnwick Box", true, false, false);
              }),
              0);
    EXPECT_EQ(test::ReadFile(CacheFile()), before) << "the refused run";

    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Held);
    EXPECT_EQ(FileName(Lookup("Tarnwick Box", false, true, false)), "TarnwickBox-Italic.ttf");
    EXPECT_EQ(FileName(Lookup("Ghost Family", true, false, false)), "ghost-bold.ttf") << "the file is still read";
    EXPECT_EQ(test::ReadFile(CacheFile()), before) << "the held run";
    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Direct);
    MXMLItem cache;
    cache.LoadFromFile(MString::FromUTF8(CacheFile().string()));
    EXPECT_EQ(ToPath(cache.GetAttribute("TarnwickBox0I", "")).filename().string(), "TarnwickBox-Italic.ttf");
    EXPECT_EQ(cache.GetAttribute("GhostFamilyB0", "").ToUTF8(), "/nowhere/ghost-bold.ttf") << "kept";
}

// Held lookups on several threads, each of its own families, add answers
// while the others read them (the sanitizers watch); all reach the file.
TEST_F(SystemFontCache, HeldLookupsOnSeveralThreadsKeepEveryAnswer)
{
    test::Watchdog watchdog("held lookups on four threads");
    const char* families[] = {"Tarnwick Box", "Liberation Sans", "Liberation Mono", "Tarnwick Bold Only"};
    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Held);
    std::atomic<int> found {0};
    std::vector<std::thread> threads;
    for (const char* family : families)
        threads.emplace_back([&found, family] {
            for (int i = 0; i < 20; ++i) {
                Lookup(family, i % 2 == 1, i % 4 >= 2, true);
                ++found;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found.load(), 80);
    EXPECT_FALSE(fs::exists(CacheFile())) << "nothing written while held";
    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Direct);
    MXMLItem cache;
    cache.LoadFromFile(MString::FromUTF8(CacheFile().string()));
    for (const char* family : families)
        for (const bool bold : {false, true})
            for (const bool italic : {false, true})
                EXPECT_TRUE(cache.HasAttribute(MSystemFontCacheKey(family, bold, italic))) << family << bold << italic;
}

TEST(MSystemFontList, SearchLandsOnAnyEntryOfTheFamily)
{
    MSystemFontList list;
    const char* families[] = {"B", "A", "C", "A", "D"};
    for (int i = 0; i < 5; ++i) {
        auto* d = new MFontDescriptor;
        d->SetFamily(families[i]);
        d->SetStyleFlag(MFontDescriptor::BoldFlag, i == 1);
        list.Add(d);
    }
    list.Sort();
    EXPECT_EQ(list.GetItem(0).GetFamily().ToUTF8(), "A");
    EXPECT_FALSE(list.GetItem(0).IsBold()) << "regular before bold";
    EXPECT_TRUE(list.GetItem(1).IsBold());
    const int32_t a = list.FindFamily("a");
    EXPECT_TRUE(a == 0 || a == 1);
    EXPECT_EQ(list.FindFamily("D"), 4);
    EXPECT_EQ(list.FindFamily("E"), -1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(SystemFontCache, OpenSystemFontEmulatesTheMissingStyle)
{
    MFont font;
    font.OpenSystemFont("Tarnwick Bold Only", false, true, true);
    font.SetSize(-20, 0);
    EXPECT_TRUE(font.IsBold());
    EXPECT_TRUE(font.IsItalic()) << "italic emulated on the bold file";
    EXPECT_EQ(font.GetGlyph(u'a')->GetAdvance(), 10);

    MFont boldItalic;
    boldItalic.OpenSystemFont("Tarnwick Box", true, true, true);
    boldItalic.SetSize(-20, 0);
    EXPECT_EQ(boldItalic.GetStyleFlags(), 3);
    EXPECT_EQ(boldItalic.GetGlyph(u'a')->GetAdvance(), 13) << "bold stretched from the regular file";
    EXPECT_THROW(boldItalic.OpenSystemFont("No Such Family Here", false, false, true), MException);
}
