// The processor against hostile folders and faults: names, links, swapped
// folders, kills at every kind of step, modes and the log's path.
#include "setup/install/MInstallProcessor.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/system/MRegistryStore.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/install/ProcessorFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace test;

TEST_F(Processor, NamesFromTheScriptStayBelowTheDestination)
{
    const char* hostile[] = {"..", "../x", "/abs", "a/../../b", "a\\..\\b", "."};
    const fs::path d = work / "dest";
    for (const char* name : hostile) {
        struct Where {
            const char* what;
            std::function<void(MXMLItem&)> set;
        };
        const Where places[] = {
            {"file",
             [&](MXMLItem& f) { f.FindSubItem("file")->SetAttribute("name", MString::FromUTF8(name)); }},
            {"dir",
             [&](MXMLItem& f) { f.FindSubItem("dir")->SetAttribute("name", MString::FromUTF8(name)); }},
        };
        for (const Where& place : places) {
            FixturePayload fresh("basic");
            DisableAll(fresh.library);
            place.set(EnableIn(fresh.library, "Main", d));
            uint32_t code = 0;
            MInstallProcessor processor;
            ExceptionMessage(
                [&] { processor.PerformInstallation(fresh.library, &fresh.library, &display, false); },
                &code);
            EXPECT_EQ(code, 2u) << place.what << " " << name;
        }
        // The file name part of "path" names the file.
        MXMLItem& plugin = Enable("Plugin", work / "plugins");
        plugin.SetAttribute("path", MString::FromUTF8(std::string("build/") + name));
        uint32_t code = 0;
        ExceptionMessage([&] { Run(); }, &code);
        const MString part = MFile::GetFileName(MString::FromUTF8(std::string("build/") + name));
        EXPECT_EQ(code, part == MString("..") || part == MString(".") ? 2u : 0u) << "path " << name;
        plugin.SetAttribute("enabled", MString("0"));
    }
    // A hostile replacement extension still lands below the copy's folder.
    MXMLItem& plugin = Enable("Plugin", work / "plugins");
    plugin.SetAttribute("path", MString("Plugin.dll"));
    MXMLItem& copy = *plugin.FindSubItem("copy");
    copy.SetAttribute("enabled", MString("1"));
    copy.SetAttribute("currentpath", MString::FromUTF8((work / "bundles").string()));
    copy.FindSubItem("extension")->SetAttribute("dst", MString("/../../../canary/one"));
    ExceptionMessage([&] { Run(); });
    EXPECT_FALSE(fs::exists(work.parent_path() / "canary"));
}

TEST_F(Processor, SymbolicLinksAreNeverFollowed)
{
    const fs::path d = work / "dest";
    Enable("Main", d);
    fs::create_directories(d);
    // A link at a target is replaced by the file, never written through.
    fs::create_symlink(canary / "one.txt", d / "one.txt");
    // A link on the way to a target is refused; the question is answered Ignore.
    fs::create_symlink(canary, d / "docs");
    display.answer = [] { return MInstallDisplay::Ignore; };
    Run();
    EXPECT_FALSE(fs::is_symlink(d / "one.txt"));
    EXPECT_EQ(ReadBytes(d / "one.txt"), Source("src/one.txt"));
    EXPECT_EQ(display.questions.size(), 2u) << "two.txt and blob.bin lie behind the link";
    EXPECT_FALSE(fs::exists(canary / "deep"));

    // Uninstalling does not delete through the link either.
    Run(true);
    EXPECT_GE(errors, 1);
    EXPECT_TRUE(fs::is_symlink(d / "docs"));

    // A fixed tree leaves a link at its target alone.
    fs::remove_all(d);
    fs::create_directories(d);
    fs::create_symlink(canary / "one.txt", d / "one.txt");
    Files("Main").SetAttribute("rewritable", MString("0"));
    Run();
    EXPECT_TRUE(fs::is_symlink(d / "one.txt"));
}

TEST_F(Processor, ModeBitsAreAppliedWithoutSpecialOrWorldWritableBits)
{
    KeepOnly("tool.sh");
    Enable("Main", work / "dest");
    Files("Main").FindSubItem("file")->SetAttribute("mode", MString("4777"));
    Run();
    EXPECT_EQ(fs::status(work / "dest/tool.sh").permissions(), fs::perms(0755));
}

// Stops the process the way a crash or a kill -9 would, at the nth call of
// one kind of progress report.
class KillingDisplay : public RecordingDisplay {
public:
    enum Point { InsideFile, BetweenFiles };
    KillingDisplay(Point point, int after) : point_(point), countdown_(after) {}
    void SetItemProgress(int64_t maximum, int64_t value) override
    {
        if (point_ == InsideFile)
            Tick();
        RecordingDisplay::SetItemProgress(maximum, value);
    }
    void SetFileText(const MString& text) override
    {
        if (point_ == BetweenFiles)
            Tick();
        RecordingDisplay::SetFileText(text);
    }

private:
    void Tick()
    {
        if (--countdown_ == 0)
            raise(SIGKILL);
    }
    Point point_;
    int countdown_;
};

// A new version over an old one, stopped at each kind of fault: afterwards
// every file is the old one or the new one, whole, no temporary file is left,
// and a new run and then an uninstallation finish cleanly.
TEST_F(Processor, EveryFaultLeavesEachFileOldOrNewAndWhole)
{
    const fs::path d = work / "dest";
    const char* targets[][2] = {{"one.txt", "src/one.txt"},
                                {"empty.txt", "src/empty.txt"},
                                {"tool.sh", "src/tool.sh"},
                                {"docs/two.txt", "src/docs/two.txt"},
                                {"docs/deep/blob.bin", "src/blob.bin"}};
    auto writeOldVersion = [&] {
        fs::remove_all(d);
        for (const auto& target : targets)
            WriteBytes(d / target[0], std::string("old ") + target[0]);
    };
    const fs::path damaged = DamagedPayload("blob.bin", work / "damaged.lib");
    auto install = [&](const fs::path& library, MInstallDisplay& shown) {
        FixturePayload source("basic", library);
        DisableAll(source.library);
        EnableIn(source.library, "Main", d);
        MInstallProcessor processor;
        processor.PerformInstallation(source.library, &source.library, &shown, false);
    };
    const fs::path intact = fs::path(TARNWICK_SETUP_FIXTURES) / "basic/payload.lib";
    Enable("Main", d); // for the uninstallation

    struct Case {
        std::string label;
        std::function<int()> run; // the faulty run; how it ended
    };
    std::vector<Case> cases = {
        {"a flipped byte in an item", [&] { return InChild([&] { install(damaged, display); }); }},
        {"a full disk (file-size limit)",
         [&] {
             return InChild([&] {
                 std::signal(SIGXFSZ, SIG_IGN);
                 const rlimit limit {1000, 1000};
                 setrlimit(RLIMIT_FSIZE, &limit);
                 install(intact, display);
             });
         }},
        {"a folder the installer may not write",
         [&] {
             // Run as another user: everything is theirs but the deepest folder.
             for (const auto& entry : fs::recursive_directory_iterator(d))
                 lchown(entry.path().c_str(), 65534, 65534);
             lchown(d.c_str(), 65534, 65534);
             chown((d / "docs/deep").c_str(), 0, 0);
             return InChild([&] {
                 if (setgid(65534) != 0 || setuid(65534) != 0)
                     _exit(7);
                 install(intact, display);
             });
         }},
    };
    for (int n = 1; n <= 6; ++n) {
        for (const auto point : {KillingDisplay::InsideFile, KillingDisplay::BetweenFiles})
            cases.push_back({std::string(point == KillingDisplay::InsideFile ? "kill -9 inside file step "
                                                                             : "kill -9 before file ")
                                 + std::to_string(n),
                             [&, n, point] {
                                 return InChild([&] {
                                     KillingDisplay killer(point, n);
                                     install(intact, killer);
                                 });
                             }});
    }
    int changed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeOldVersion();
        const int ended = c.run();
        EXPECT_NE(ended, 7) << "the run could not become another user";
        for (const auto& target : targets) {
            const std::string bytes = ReadBytes(d / target[0]);
            const bool isNew = bytes == Source(target[1]);
            EXPECT_TRUE(isNew || bytes == std::string("old ") + target[0]) << target[0] << " holds a part";
            changed += isNew ? 1 : 0;
        }
        for (const auto& entry : fs::recursive_directory_iterator(d))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
        // A new run completes the installation, an uninstallation removes it all.
        lchown(d.c_str(), 0, 0);
        for (const auto& entry : fs::recursive_directory_iterator(d))
            lchown(entry.path().c_str(), 0, 0);
        install(intact, display);
        for (const auto& target : targets)
            EXPECT_EQ(ReadBytes(d / target[0]), Source(target[1])) << "after a new run: " << target[0];
        Run(true);
        EXPECT_FALSE(fs::exists(d)) << "the uninstallation left something";
    }
    EXPECT_GT(changed, 0) << "no fault point came after a file was replaced";
}

// Swaps a folder of the destination with a link to the canary tree, as fast
// as it can, while the work runs.
class Swapper {
public:
    Swapper(const fs::path& folder, const fs::path& link) : folder_(folder), link_(link)
    {
        thread_ = std::thread([this] {
            while (!stop_) {
                if (renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE) == 0)
                    ++swaps_;
                std::this_thread::yield(); // lets the work take the folder's lock now and then
            }
        });
    }
    ~Swapper() { Stop(); }
    int Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        // Back to the folder where it started.
        if (fs::is_symlink(folder_))
            renameat2(AT_FDCWD, folder_.c_str(), AT_FDCWD, link_.c_str(), RENAME_EXCHANGE);
        return swaps_;
    }

private:
    fs::path folder_;
    fs::path link_;
    std::atomic<bool> stop_ {false};
    std::atomic<int> swaps_ {0};
    std::thread thread_;
};

TEST_F(Processor, FoldersSwappedForLinksNeverLeadOutside)
{
    Watchdog watchdog("link race", std::chrono::seconds(120));
    // 2,000 files below one folder, all with the payload item of one.txt; the
    // installation writes the first 30 of them (a folder that is a link
    // costs each file its ten tries), the uninstallation removes all.
    const fs::path d = work / "dest";
    MXMLItem& files = Enable("Main", d);
    MXMLItem& item = *files.FindSubItem("file", "name", "one.txt");
    MXMLItem* sub = new MXMLItem(&files, "dir");
    sub->SetAttribute("name", MString("sub"));
    sub->SetAttribute("op", MString("create"));
    auto name = [](int i) { return "f" + std::to_string(i) + ".txt"; };
    for (int i = 0; i < 2000; ++i) {
        MXMLItem* file = new MXMLItem(sub, "file");
        file->Assign(item);
        file->SetName("file");
        file->SetAttribute("name", MString::FromUTF8(name(i)));
        file->SetAttribute("op", MString(i < 30 ? "create" : "leave"));
    }
    fs::create_directories(d / "sub");
    for (int i = 0; i < 2000; i += 7)
        WriteBytes(canary / name(i), "outside");
    fs::permissions(canary / "one.txt", fs::perms(0600));
    canaryBefore = SnapshotWithModes(canary);
    fs::create_directory_symlink(canary, d / "swap");
    display.answer = [] { return MInstallDisplay::Ignore; };
    {
        Swapper swapper(d / "sub", d / "swap");
        Run();
        EXPECT_GT(swapper.Stop(), 0);
    }
    EXPECT_EQ(SnapshotWithModes(canary), canaryBefore) << "the install reached outside";
    for (int i = 0; i < 2000; ++i)
        WriteBytes(d / "sub" / name(i), "installed");
    {
        Swapper swapper(d / "sub", d / "swap");
        Run(true);
        EXPECT_GT(swapper.Stop(), 0);
    }
    EXPECT_EQ(SnapshotWithModes(canary), canaryBefore) << "the uninstall reached outside";
    canaryBefore = Snapshot(canary);
}

// A folder above the destination swapped for a link once the destinations
// are checked (when the run records itself first): the files go to the
// folder that was checked, and the link's target receives or loses nothing.
TEST_F(Processor, AFolderAboveTheDestinationSwappedAfterTheCheckLeadsNowhere)
{
    const fs::path above = work / "above";
    const fs::path moved = work / "above-moved";
    const fs::path elsewhere = work / "elsewhere";
    for (const bool uninstall : {false, true}) {
        SCOPED_TRACE(uninstall ? "uninstall" : "install");
        fs::remove_all(elsewhere);
        WriteBytes(elsewhere / "dest/one.txt", "not installed here");
        fs::create_directories(elsewhere / "dest/docs");
        const auto before = Snapshot(elsewhere);
        Enable("Main", above / "dest");
        MInstallProcessor processor;
        bool swapped = false;
        processor.SetJournal([&] {
            if (swapped)
                return;
            fs::rename(above, moved);
            fs::create_directory_symlink(elsewhere, above);
            swapped = true;
        });
        processor.PerformInstallation(payload.library, uninstall ? nullptr : &payload.library, &display,
                                      uninstall);
        EXPECT_TRUE(swapped);
        EXPECT_EQ(Snapshot(elsewhere), before);
        if (uninstall)
            EXPECT_TRUE(fs::is_empty(moved / "dest"));
        else
            EXPECT_EQ(ReadBytes(moved / "dest/docs/deep/blob.bin"), Source("src/blob.bin"));
        // Back in place for the next run.
        fs::remove(above);
        fs::rename(moved, above);
    }
}

TEST_F(Processor, APlantedLinkOrARelativeDestinationIsRefusedBeforeAnyWrite)
{
    struct Case {
        const char* label;
        std::function<fs::path()> plant; // returns the destination
        const char* message; // with {0} for the destination
    };
    const Case cases[] = {
        {"the installer's link to another user's folder",
         [&] {
             fs::create_directories(work / "theirs-too");
             chown((work / "theirs-too").c_str(), 65534, 65534);
             fs::create_directory_symlink(work / "theirs-too", work / "link");
             return work / "link";
         },
         "The destination folder \"{0}\" belongs to another user."},
        {"a destination owned by another user",
         [&] {
             fs::create_directories(work / "theirs");
             chown((work / "theirs").c_str(), 65534, 65534);
             return work / "theirs";
         },
         "The destination folder \"{0}\" belongs to another user."},
        {"a destination others may write",
         [&] {
             fs::create_directories(work / "open");
             fs::permissions(work / "open", fs::perms(0777));
             return work / "open";
         },
         "The destination folder \"{0}\" may be written by other users."},
        {"another user's link above the destination",
         [&] {
             fs::create_directory_symlink(canary, work / "theirs-link");
             lchown((work / "theirs-link").c_str(), 65534, 65534);
             return work / "theirs-link" / "inst";
         },
         "The destination folder \"{0}\" is reached through another user's link."},
        {"an unknown macro", [&] { return fs::path("{destnation}/extra"); },
         "The destination \"{0}\" of Main is not an absolute folder."},
        {"a relative folder", [&] { return fs::path("relative/extra"); },
         "The destination \"{0}\" of Main is not an absolute folder."},
    };
    fs::current_path(work);
    for (const Case& c : cases) {
        const fs::path destination = c.plant();
        Enable("Main", destination);
        const auto before = Snapshot(work);
        std::string expected = c.message;
        expected.replace(expected.find("{0}"), 3, destination.string());
        EXPECT_EQ(ExceptionMessage([&] { Run(); }), expected) << c.label;
        EXPECT_EQ(Snapshot(work), before) << c.label << ": something was written";
        EXPECT_EQ(ExceptionMessage([&] { Run(true); }), expected) << c.label << " (uninstall)";
    }
    fs::current_path(SandboxRoot());

    // An uninstallation refuses a destination that now resolves elsewhere.
    const fs::path d = work / "moved";
    Enable("Main", d);
    Run();
    fs::rename(d, work / "moved-away");
    fs::create_directories(work / "elsewhere");
    fs::create_directory_symlink(work / "elsewhere", d);
    Files("Main").SetAttribute("currentpath",
                               MString::FromUTF8((work / "elsewhere/..").string() + "/moved-away"));
    EXPECT_EQ(ExceptionMessage([&] { Run(true); }),
              "The destination folder \"" + (work / "elsewhere/..").string()
                  + "/moved-away\" now leads elsewhere.");
    EXPECT_TRUE(fs::exists(work / "moved-away/one.txt"));

    // A link of the installing user above the destination (a system layout
    // such as /opt) or at it (a folder the user keeps elsewhere) is followed,
    // there and back.
    fs::create_directories(work / "real-place");
    fs::create_directory_symlink(work / "real-place", work / "mine");
    for (const fs::path& destination : {work / "mine" / "inst", work / "mine"}) {
        SCOPED_TRACE(destination.string());
        Enable("Main", destination);
        EXPECT_EQ(ExceptionMessage([&] { Run(); }), "no exception");
        const fs::path placed = work / "real-place" / destination.lexically_relative(work / "mine");
        EXPECT_TRUE(fs::exists(placed / "one.txt"));
        EXPECT_EQ(ExceptionMessage([&] { Run(true); }), "no exception");
        EXPECT_EQ(errors, 0) << "the user's link is no failure";
        EXPECT_FALSE(fs::exists(placed / "one.txt"));
        EXPECT_TRUE(fs::is_symlink(work / "mine"));
    }
}

// Every destination to be made is judged by the folder it would be made in
// before any is made: one missing in a folder that others may write refuses
// the run, naming that folder, and the sound one before it is not made.
TEST_F(Processor, ADestinationToBeMadeInAFolderOthersMayWriteRefusesTheRunBeforeAnyIsMade)
{
    fs::create_directories(work / "open");
    fs::permissions(work / "open", fs::perms(0777));
    Enable("Main", work / "sound").SetAttribute("createpath", 1);
    Enable("Presets", work / "open" / "presets").SetAttribute("createpath", 1);
    EXPECT_EQ(ExceptionMessage([&] { Run(); }),
              "The destination folder \"" + (work / "open").string() + "\" may be written by other users.");
    EXPECT_FALSE(fs::exists(work / "sound"));
    EXPECT_TRUE(fs::is_empty(work / "open"));
}

// A folder that the run finds below a destination (a sticky destination
// passes the rule) is judged as a destination is: another user's folder, or
// one that others may write, ends the installation before anything is
// written in it; the uninstallation deletes nothing at or below it, counts
// each record there as left and logs why.
TEST_F(Processor, AFolderFoundBelowADestinationIsJudgedLikeOne)
{
    const fs::path d = work / "dest";
    struct Case {
        const char* label;
        fs::perms mode;
        bool theirs;
        const char* reason;
    };
    const Case cases[] = {
        {"another user's folder", fs::perms(0755), true, "\" belongs to another user."},
        {"another user's sticky folder", fs::perms(01777), true, "\" belongs to another user."},
        {"a folder others may write", fs::perms(0777), false, "\" may be written by other users."},
    };
    const auto plant = [&](const Case& c) {
        fs::permissions(d / "docs", c.mode);
        return !c.theirs || chown((d / "docs").c_str(), 65534, 65534) == 0;
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(d);
        Enable("Main", d);
        fs::create_directories(d / "docs");
        fs::permissions(d, fs::perms(01777));
        if (!plant(c)) {
            skipped = true;
            continue;
        }
        const std::string refusal = "The destination folder \"" + (d / "docs").string() + c.reason;
        EXPECT_EQ(ExceptionMessage([&] { Run(); }), refusal);
        EXPECT_TRUE(fs::is_empty(d / "docs")) << "written into the folder found";

        // Installed while the folder was the runner's, removed after it changed hands.
        ASSERT_EQ(chown((d / "docs").c_str(), geteuid(), getegid()), 0);
        fs::permissions(d / "docs", fs::perms(0755));
        Run();
        ASSERT_TRUE(plant(c));
        Run(true);
        EXPECT_FALSE(fs::exists(d / "one.txt"));
        EXPECT_EQ(ReadBytes(d / "docs/two.txt"), Source("src/docs/two.txt"));
        EXPECT_TRUE(ReadBytes(d / "docs/deep/blob.bin") == Source("src/blob.bin"));
        // docs/two.txt, docs/deep/blob.bin, docs/deep, docs and the destination that holds them.
        EXPECT_EQ(errors, 5);
        EXPECT_TRUE(Logged("Leaving " + (d / "docs/two.txt").string() + ": " + refusal));
        EXPECT_TRUE(Logged("Leaving " + (d / "docs").string() + ": " + refusal));
        // What is left is not said to be deleted.
        EXPECT_FALSE(Logged("Deleting file " + (d / "docs/two.txt").string()));
        EXPECT_FALSE(Logged("Deleting directory " + (d / "docs/deep").string()));
        EXPECT_FALSE(Logged("Deleting directory " + (d / "docs").string()));
    }
    if (skipped)
        GTEST_SKIP() << "folders cannot be given to another user here: their rows did not run";
}

// The user data folder takes the log, "DefaultPaths.xml" (through the
// module's user data path) and the user's store only while it passes the rule
// of every folder the installer writes into: the installing user's own link
// is followed; another user's link there, another user's folder or one that
// others may write takes nothing, and the data path and the store name why.
TEST_F(Processor, AUserDataFolderThatTheFolderRuleRefusesTakesNoFile)
{
    const fs::path elsewhere = work / "elsewhere";
    fs::create_directories(elsewhere);
    fs::remove_all(UserData());
    fs::create_directory_symlink(elsewhere, UserData());
    // The installing user's own link is followed.
    {
        MInstallProcessor processor;
        processor.Log(MString("first line"));
        EXPECT_TRUE(fs::exists(elsewhere / "InstallerLog.txt"));
        EXPECT_EQ(ExceptionMessage([] { MModule::GetDataPath_User(MString(), false); }), "no exception");
    }
    fs::remove(elsewhere / "InstallerLog.txt");
    struct Case {
        const char* label;
        std::function<bool()> plant; // false when it cannot be done here
        const char* reason;
    };
    const Case cases[] = {
        {"another user's link", [&] { return lchown(UserData().c_str(), 65534, 65534) == 0; },
         "\" is reached through another user's link."},
        {"another user's folder", [&] { return chown(elsewhere.c_str(), 65534, 65534) == 0; },
         "\" belongs to another user."},
        {"a folder others may write",
         [&] {
             fs::permissions(elsewhere, fs::perms(0777));
             return true;
         },
         "\" may be written by other users."},
    };
    bool skipped = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (!c.plant()) {
            skipped = true;
            continue;
        }
        {
            MInstallProcessor processor;
            processor.Log(MString("first line"));
            EXPECT_FALSE(processor.HasLog());
        }
        const std::string refusal = "The destination folder \"" + UserData().string() + c.reason;
        EXPECT_EQ(ExceptionMessage([] { MModule::GetDataPath_User(MString(), false); }), refusal);
        EXPECT_EQ(ExceptionMessage([] {
                      MRegistryStore::Update(MRegistryRoot::CurrentUser, [](MRegistryNode&) { return true; });
                  }),
                  refusal);
        EXPECT_TRUE(fs::is_empty(elsewhere));
        lchown(UserData().c_str(), geteuid(), getegid());
        ASSERT_EQ(chown(elsewhere.c_str(), geteuid(), getegid()), 0);
        fs::permissions(elsewhere, fs::perms(0755));
    }
    if (skipped)
        GTEST_SKIP() << "links and folders cannot be given to another user here: their rows did not run";
}

TEST_F(Processor, ModesAreExplicitWhateverTheUmask)
{
    const mode_t saved = umask(0);
    const fs::path d = work / "dest";
    Enable("Main", d);
    Run();
    umask(saved);
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(d), fs::perms(0755));
    EXPECT_EQ(mode(d / "docs/deep"), fs::perms(0755));
    EXPECT_EQ(mode(d / "one.txt"), fs::perms(0644));
    EXPECT_EQ(mode(d / "tool.sh"), fs::perms(0755));
}

TEST_F(Processor, TheLogIsNeverWrittenThroughALink)
{
    const fs::path log = UserData() / "InstallerLog.txt";
    fs::create_symlink(canary / "one.txt", log);
    {
        MInstallProcessor processor;
        processor.Log("planted");
    }
    EXPECT_TRUE(fs::is_symlink(log));
    // A link planted after the log was opened is not followed either.
    fs::remove(log);
    MInstallProcessor processor;
    processor.Log("first");
    fs::rename(log, UserData() / "moved.txt");
    fs::create_symlink(canary / "one.txt", log);
    processor.Log("after the swap");
    EXPECT_EQ(ReadBytes(UserData() / "moved.txt"), "first\nafter the swap\n");
}

} // namespace
