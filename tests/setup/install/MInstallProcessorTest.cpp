#include "setup/install/MInstallProcessor.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/setup/install/InstallTestSupport.h"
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

std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<dir>";
    return entries;
}

// Entries with their modes, so a changed permission shows as well.
std::map<std::string, std::string> SnapshotWithModes(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info;
        lstat(entry.path().c_str(), &info);
        entries[entry.path().string()] = std::to_string(info.st_mode)
            + (entry.is_regular_file() ? ReadBytes(entry.path()) : std::string());
    }
    return entries;
}

// A copy of the fixture's payload with one byte flipped inside an item.
fs::path DamagedPayload(MXMLItem& library, const char* name, const fs::path& copy)
{
    MXMLItem::ItemList list;
    library.CollectSubItems("file", list);
    int64_t start = -1;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i)->GetAttribute("name") == MString(name))
            start = list.GetItem(i)->GetAttribute("filestart", int64_t(0));
    std::string bytes = ReadBytes(fs::path(TARNWICK_SETUP_FIXTURES) / "basic/payload.lib");
    bytes[size_t(start + 40)] ^= 0x10;
    WriteBytes(copy, bytes);
    return copy;
}

void DisableAll(MXMLItem& library)
{
    for (int32_t i = 0; i < library.GetChildCount(); ++i)
        if (library.GetChild(i)->GetName() == "files")
            library.GetChild(i)->SetAttribute("enabled", MString("0"));
}

MXMLItem& EnableIn(MXMLItem& library, const char* name, const fs::path& destination)
{
    MXMLItem& files = *library.FindSubItem("files", "name", name);
    files.SetAttribute("enabled", MString("1"));
    files.SetAttribute("currentpath", MString::FromUTF8(destination.string()));
    return files;
}

// Each test installs the "basic" fixture into its own folder of the sandbox;
// a canary tree outside every destination must never change.
class Processor : public testing::Test {
protected:
    void SetUp() override
    {
        work = SandboxRoot() / "work" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove_all(UserData().parent_path());
        fs::create_directories(UserData());
        canary = SandboxRoot() / "canary";
        fs::remove_all(canary);
        WriteBytes(canary / "two.txt", "canary bytes");
        WriteBytes(canary / "one.txt", "canary one");
        canaryBefore = Snapshot(canary);
        DisableAll(payload.library);
    }
    void TearDown() override { EXPECT_EQ(Snapshot(canary), canaryBefore) << "the canary tree changed"; }

    MXMLItem& Files(const char* name) { return *payload.library.FindSubItem("files", "name", name); }
    MXMLItem& Enable(const char* name, const fs::path& destination)
    {
        return EnableIn(payload.library, name, destination);
    }
    // Leaves only the named file in the Main element.
    void KeepOnly(const char* name)
    {
        MXMLItem& files = Files("Main");
        for (int32_t i = files.GetChildCount() - 1; i >= 0; --i)
            if (files.GetChild(i)->GetAttribute("name", "") != MString(name))
                files.RemoveChild(files.GetChild(i));
    }
    void Run(bool uninstall = false)
    {
        MInstallProcessor processor;
        processor.PerformInstallation(payload.library, uninstall ? nullptr : &payload.library, &display,
                                      uninstall);
        errors = processor.GetErrorCount();
    }
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadBytes(UserData() / "InstallerLog.txt"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& line)
    {
        const auto lines = Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string Source(const char* relative) { return ReadBytes(FixturePayload::Source("basic", relative)); }

    FixturePayload payload {"basic"};
    RecordingDisplay display;
    fs::path work;
    fs::path canary;
    std::map<std::string, std::string> canaryBefore;
    int32_t errors = 0;
};

TEST_F(Processor, InstallsEveryFileByteForByteWithItsLog)
{
    const fs::path d = work / "dest";
    Enable("Main", d);
    Run();
    EXPECT_EQ(ReadBytes(d / "one.txt"), Source("src/one.txt"));
    EXPECT_EQ(ReadBytes(d / "empty.txt"), "");
    EXPECT_EQ(ReadBytes(d / "docs/two.txt"), Source("src/docs/two.txt"));
    EXPECT_EQ(ReadBytes(d / "docs/deep/blob.bin"), Source("src/blob.bin"));
    EXPECT_FALSE(fs::exists(d / "kept.txt")) << "op leave is not installed";
    EXPECT_EQ(fs::status(d / "tool.sh").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::status(d / "one.txt").permissions() & fs::perms::all, fs::perms(0644));

    const std::string D = d.string();
    std::vector<std::string> expected = {"Performing installation", "Initiating install to " + D};
    auto file = [&](const std::string& dir, const std::string& name, const char* op, int size) {
        const std::string target = dir + "/" + name;
        for (const std::string& line :
             {"Processing file \"" + target + "\" operation " + op, "Creating directory " + dir,
              std::string("File exists = 0  rewritable = 1"), "Rewriting file " + target,
              std::string("File successfuly created"), "Writing file " + std::to_string(size),
              std::string("Success, closing the file")})
            expected.push_back(line);
    };
    file(D, "one.txt", "create", 11);
    file(D, "empty.txt", "create", 0);
    file(D, "tool.sh", "create", 20);
    expected.push_back("Processing directory \"" + D + "/docs\" operation create");
    expected.push_back("Creating directory " + D + "/docs");
    file(D + "/docs", "two.txt", "update", 29);
    expected.push_back("Processing directory \"" + D + "/docs/deep\" operation create");
    expected.push_back("Creating directory " + D + "/docs/deep");
    file(D + "/docs/deep", "blob.bin", "create", 3000);
    expected.push_back("Processing file \"" + D + "/kept.txt\" operation leave");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(display.status, (std::vector<std::string> {"Checking installation...", "Copying files..."}));
    EXPECT_EQ(display.totalMaximum, 11 + 0 + 20 + 29 + 3000);
    // Each line numbers the file being written, up to the last of the five counted.
    ASSERT_FALSE(display.fileLines.empty());
    EXPECT_EQ(display.fileLines.front(), "creating file " + D + "/one.txt (1 of 5)");
    EXPECT_EQ(display.fileLines.back(), "creating file " + D + "/docs/deep/blob.bin (5 of 5)");
}

TEST_F(Processor, OperationsByModeRewritableAndExistence)
{
    struct Case {
        bool uninstall;
        const char* op;
        bool rewritable;
        bool exists;
        const char* after; // "payload", "old" or "none"
        const char* line; // a log line that must be there, or ""
        int32_t errors;
    };
    const Case cases[] = {
        {false, "create", true, false, "payload", "File exists = 0  rewritable = 1", 0},
        {false, "create", true, true, "payload", "Pre-deleting file ", 0},
        {false, "CREATE", false, false, "payload", "File exists = 0  rewritable = 0", 0},
        {false, "create", false, true, "old", "File exists = 1  rewritable = 0", 0},
        {false, "update", true, true, "payload", "Pre-deleting file ", 0},
        {false, "delete", true, true, "none", "Deleting file ", 0},
        {false, "delete", false, true, "old", "", 0},
        {false, "delete", true, false, "none", "", 0},
        {false, "leave", true, true, "old", "", 0},
        {false, "leave", true, false, "none", "", 0},
        {true, "leave", true, true, "none", "Deleting file ", 0},
        {true, "create", true, true, "none", "Deleting file ", 0},
        {true, "create", true, false, "none", "", 0},
        {true, "create", false, true, "old", "", 0}, // kept on purpose with its folder: no failure
    };
    KeepOnly("one.txt");
    MXMLItem& files = Enable("Main", work);
    MXMLItem& file = *files.FindSubItem("file");
    int row = 0;
    for (const Case& c : cases) {
        const fs::path d = work / std::to_string(row++);
        fs::create_directories(d);
        files.SetAttribute("currentpath", MString::FromUTF8(d.string()));
        files.RemoveAttribute("resolvedpath"); // another folder each row, not a moved one
        files.SetAttribute("rewritable", MString(c.rewritable ? "1" : "0"));
        file.SetAttribute("op", MString::FromUTF8(c.op));
        if (c.exists)
            WriteBytes(d / "one.txt", "old bytes");
        Run(c.uninstall);
        const std::string where = std::string(c.uninstall ? "uninstall " : "install ") + c.op
            + (c.rewritable ? " rewritable" : " fixed") + (c.exists ? " existing" : " new");
        const fs::path target = d / "one.txt";
        if (std::string(c.after) == "none")
            EXPECT_FALSE(fs::exists(target)) << where;
        else
            EXPECT_EQ(ReadBytes(target), std::string(c.after) == "old" ? "old bytes" : Source("src/one.txt"))
                << where;
        if (*c.line) {
            const std::string expected
                = std::string(c.line).back() == ' ' ? c.line + target.string() : c.line;
            EXPECT_TRUE(Logged(expected)) << where << ": " << expected;
        }
        EXPECT_EQ(errors, c.errors) << where;
    }
}

TEST_F(Processor, CopiesMapExtensionsAndHonourTheirSwitches)
{
    const fs::path plugins = work / "plugins";
    const fs::path bundles = work / "bundles";
    MXMLItem& files = Enable("Plugin", plugins);
    MXMLItem& copy = *files.FindSubItem("copy");
    copy.SetAttribute("enabled", MString("1"));
    copy.SetAttribute("currentpath", MString::FromUTF8(bundles.string()));
    Run();
    EXPECT_EQ(ReadBytes(plugins / "Plugin.dll"), Source("src/one.txt")) << "the name comes from \"path\"";
    EXPECT_EQ(ReadBytes(bundles / "Plugin.vst3"), Source("src/one.txt"))
        << "the first pair applies, any case";
    EXPECT_FALSE(fs::exists(bundles / "Plugin.other"));

    // A copy for the other system is neither counted nor copied, but its folder is made.
    fs::remove_all(work);
    copy.SetAttribute("windows", MString("0"));
    Run();
    EXPECT_TRUE(fs::is_directory(bundles));
    EXPECT_TRUE(fs::is_empty(bundles));
    EXPECT_EQ(display.totalMaximum, 11);

    // A disabled files element still has its enabled copies made.
    fs::remove_all(work);
    copy.SetAttribute("windows", MString("1"));
    files.SetAttribute("enabled", MString("0"));
    Run();
    EXPECT_FALSE(fs::exists(plugins / "Plugin.dll"));
    EXPECT_TRUE(fs::exists(bundles / "Plugin.vst3"));

    // A "path" ending in a separator leaves no name.
    files.SetAttribute("enabled", MString("1"));
    files.SetAttribute("path", MString("build/"));
    uint32_t code = 0;
    ExceptionMessage([&] { Run(); }, &code);
    EXPECT_EQ(code, 2u);
}

TEST_F(Processor, PluginBundlesGetTheirInnerLayout)
{
    MXMLItem& files = Enable("Plugin", work / "plugins");
    MXMLItem& copy = *files.FindSubItem("copy");
    copy.SetAttribute("enabled", MString("1"));
    copy.FindSubItem("extension")->SetAttribute("dst", MString("aaxplugin"));
    for (const char* folder : {"bundles", "bundles (x86)"}) {
        copy.SetAttribute("currentpath", MString::FromUTF8((work / folder).string()));
        Run();
        const char* architecture = std::string(folder).find("(x86)") == std::string::npos ? "x64" : "Win32";
        EXPECT_EQ(ReadBytes(work / folder / "Plugin.aaxplugin/Contents" / architecture / "Plugin.aaxplugin"),
                  Source("src/one.txt"))
            << folder;
    }
    Run(true);
    EXPECT_FALSE(fs::exists(work / "bundles (x86)/Plugin.aaxplugin")) << "the bundle goes as a whole";
}

TEST_F(Processor, MissingRequiredAttributesEndTheRun)
{
    struct Case {
        const char* attribute;
        const char* files;
        const char* child; // "" for the files element itself
    };
    const Case cases[] = {
        {"currentpath", "Main", ""},    {"name", "Main", "file"},       {"op", "Main", "file"},
        {"op", "Main", "dir"},          {"filesize", "Main", "file"},   {"path", "Plugin", ""},
        {"src", "Plugin", "extension"}, {"dst", "Plugin", "extension"},
    };
    for (const Case& c : cases) {
        SetUp();
        Enable("Main", work / "main");
        Enable("Plugin", work / "plugins");
        MXMLItem& copy = *Files("Plugin").FindSubItem("copy");
        copy.SetAttribute("enabled", MString("1"));
        copy.SetAttribute("currentpath", MString::FromUTF8((work / "bundles").string()));
        MXMLItem* element = &Files(c.files);
        if (std::string(c.child) == "extension")
            element = element->FindSubItem("copy")->FindSubItem("extension");
        else if (*c.child)
            element = element->FindSubItem(c.child);
        const MString saved = element->GetAttribute(c.attribute);
        element->RemoveAttribute(c.attribute);
        EXPECT_EQ(ExceptionMessage([&] { Run(); }),
                  std::string("Could not find required attribute (") + c.attribute + ").")
            << c.attribute;
        element->SetAttribute(c.attribute, saved);
    }
}

TEST_F(Processor, IgnoringSubdirectoriesFlattensAllButBundles)
{
    MXMLItem& files = Enable("Main", work / "flat");
    files.SetAttribute("ignoresubdirs", MString("1"));
    Run();
    EXPECT_TRUE(fs::exists(work / "flat/two.txt"));
    EXPECT_TRUE(fs::exists(work / "flat/blob.bin"));
    EXPECT_FALSE(fs::exists(work / "flat/docs"));

    files.FindSubItem("dir")->FindSubItem("dir")->SetAttribute("name", MString("deep.bundle"));
    files.SetAttribute("currentpath", MString::FromUTF8((work / "bundle").string()));
    Run();
    EXPECT_TRUE(fs::exists(work / "bundle/two.txt"));
    EXPECT_TRUE(fs::exists(work / "bundle/deep.bundle/blob.bin"));

    // A '.' anywhere in the destination keeps the structure.
    files.SetAttribute("currentpath", MString::FromUTF8((work / "with.dot/dest").string()));
    Run();
    EXPECT_TRUE(fs::exists(work / "with.dot/dest/docs/two.txt"));
}

TEST_F(Processor, PresetFilesAreMergedIntoTheUsersOwn)
{
    Enable("Presets", UserData());
    const fs::path presets = UserData() / "Mpresets.xml";
    const fs::path empty = UserData() / "Memptypresets.xml";

    Run();
    EXPECT_EQ(ReadBytes(presets), Source("src/Mpresets.xml")) << "a new file is written";

    const std::string mine
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Mpresets><preset name=\"Mine\"/></Mpresets>\n";
    WriteBytes(presets, mine);
    WriteBytes(empty, mine);
    Run();
    EXPECT_EQ(ReadBytes(UserData() / "Mpresets.xmlbackup"), mine) << "the backup holds the old bytes";
    MXMLItem merged;
    merged.LoadFromFile(MString::FromUTF8(presets.string()));
    EXPECT_NE(merged.FindSubItem("preset", "name", "Mine"), nullptr);
    EXPECT_NE(merged.FindSubItem("preset", "name", "Shipped"), nullptr);
    EXPECT_TRUE(Logged("Processing preset file " + presets.string()));
    EXPECT_EQ(ReadBytes(empty), mine) << "a merge that adds nothing leaves the file";
    EXPECT_FALSE(fs::exists(UserData() / "Memptypresets.xmlbackup"));

    fs::remove(UserData() / "Mpresets.xmlbackup");
    WriteBytes(presets, "<damaged");
    Run();
    EXPECT_EQ(ReadBytes(presets), "<damaged");
    EXPECT_FALSE(fs::exists(UserData() / "Mpresets.xmlbackup"));
}

TEST_F(Processor, UserDataIsMigratedFromTheFolderAboveOnce)
{
    const fs::path above = UserData().parent_path();
    WriteBytes(above / "Mfoopresets.xml", "foo");
    WriteBytes(above / "mbar.presets.active", "bar");
    WriteBytes(above / "StepSequencepresets.xml", "steps");
    WriteBytes(above / "RErodevudAzuvuv/style/settings.xml", "style");
    WriteBytes(above / "other.txt", "stays");
    Enable("Presets", UserData());
    Run();
    EXPECT_EQ(ReadBytes(UserData() / "Mfoopresets.xml"), "foo");
    EXPECT_EQ(ReadBytes(UserData() / "mbar.presets.active"), "bar");
    EXPECT_EQ(ReadBytes(UserData() / "MStepSequencepresets.xml"), "steps");
    EXPECT_EQ(ReadBytes(UserData() / "RErodevudAzuvuv/style/settings.xml"), "style");
    EXPECT_FALSE(fs::exists(above / "Mfoopresets.xml"));
    EXPECT_FALSE(fs::exists(above / "RErodevudAzuvuv"));
    EXPECT_EQ(ReadBytes(above / "other.txt"), "stays");

    const auto before = NamesIn(above);
    Run();
    EXPECT_EQ(NamesIn(above), before) << "a second run finds nothing to move";
    EXPECT_EQ(before, (std::vector<std::string> {"Tarnwick", "other.txt"}));
    EXPECT_EQ(ReadBytes(UserData() / "Mfoopresets.xml"), "foo");
}

TEST_F(Processor, TheRewriteQuestionDecidesAboutAFileThatCannotBeOpened)
{
    KeepOnly("one.txt");
    const fs::path d = work / "dest";
    Enable("Main", d);
    const fs::path target = d / "one.txt";
    auto block = [&] { WriteBytes(target / "inside", "x"); };

    block();
    display.answer = [&] {
        fs::remove_all(target);
        return MInstallDisplay::Yes;
    };
    Run();
    EXPECT_EQ(display.questions.size(), 1u);
    EXPECT_NE(display.questions[0].find(target.string()), std::string::npos);
    EXPECT_EQ(ReadBytes(target), Source("src/one.txt"));

    fs::remove_all(target);
    block();
    display.answer = [] { return MInstallDisplay::Ignore; };
    Run();
    EXPECT_TRUE(Logged("File could NOT been created. Ignoring."));
    EXPECT_TRUE(Logged("File not open!"));

    display.answer = [] { return MInstallDisplay::No; };
    EXPECT_NE(ExceptionMessage([&] { Run(); }), "no exception");
    EXPECT_EQ(Log().back(), "File could NOT been created. Terminating.");

    // An existing font that cannot be opened is skipped without asking.
    display.questions.clear();
    Files("Main").FindSubItem("file")->SetAttribute("name", MString("font.ttf"));
    WriteBytes(d / "font.ttf" / "inside", "x");
    Run();
    EXPECT_TRUE(display.questions.empty());
    EXPECT_TRUE(Logged("File not open!"));
}

TEST_F(Processor, UninstallCountsWhatItCouldNotRemove)
{
    const fs::path d = work / "dest";
    Enable("Main", d);
    Run();
    WriteBytes(d / "foreign.txt", "not ours");
    Run(true);
    EXPECT_EQ(errors, 1) << "the destination still holds the foreign file";
    EXPECT_EQ(ReadBytes(d / "foreign.txt"), "not ours");
    EXPECT_FALSE(fs::exists(d / "docs"));
    EXPECT_FALSE(fs::exists(d / "one.txt"));
    EXPECT_TRUE(Logged("Deleting directory " + d.string()));
}

TEST_F(Processor, DamagedPayloadsStopTheRunAndKeepWhatWasWritten)
{
    // One flipped byte inside the last item.
    const fs::path copy = DamagedPayload(payload.library, "blob.bin", work / "payload.lib");
    FixturePayload damaged("basic", copy);
    DisableAll(damaged.library);
    EnableIn(damaged.library, "Main", work / "dest");
    MInstallProcessor processor;
    EXPECT_EQ(ExceptionMessage(
                  [&] { processor.PerformInstallation(damaged.library, &damaged.library, &display, false); }),
              "Source compressed stream has invalid content.");
    EXPECT_EQ(Log().back(), "Error writing the file");
    EXPECT_FALSE(fs::exists(work / "dest/docs/deep/blob.bin")) << "no partial file is left";
    EXPECT_EQ(NamesIn(work / "dest/docs/deep"), std::vector<std::string> {}) << "nor a temporary one";
    EXPECT_EQ(ReadBytes(work / "dest/one.txt"), Source("src/one.txt"));

    // The last item cut short: the directory and its tail are intact, the item ends early.
    std::string bytes = ReadBytes(fs::path(TARNWICK_SETUP_FIXTURES) / "basic/payload.lib");
    uint64_t directorySize = 0;
    for (int i = 0; i < 8; ++i)
        directorySize |= uint64_t(uint8_t(bytes[bytes.size() - 12 + size_t(i)])) << (8 * i);
    const size_t directoryStart = bytes.size() - 28 - size_t(directorySize);
    bytes.erase(directoryStart - 30, 30); // inside the Plugin element's item, the last one
    WriteBytes(copy, bytes);
    FixturePayload cut("basic", copy);
    DisableAll(cut.library);
    EnableIn(cut.library, "Main", work / "cut");
    EnableIn(cut.library, "Plugin", work / "cut-plugin");
    MInstallProcessor again;
    const std::string message
        = ExceptionMessage([&] { again.PerformInstallation(cut.library, &cut.library, &display, false); });
    EXPECT_TRUE(message == "Resource library file is corrupt."
                || message == "Source compressed stream has invalid content.")
        << message;
    EXPECT_EQ(Log().back(), "Error writing the file");
    EXPECT_EQ(ReadBytes(work / "cut/docs/two.txt"), Source("src/docs/two.txt")) << "earlier files stay";

    // Cut at the end, the payload is no library at all.
    bytes.resize(bytes.size() - 5);
    WriteBytes(copy, bytes);
    EXPECT_EQ(ExceptionMessage([&] { FixturePayload short_("basic", copy); }),
              "Invalid large resource library format.");
}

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
    const fs::path damaged = DamagedPayload(payload.library, "blob.bin", work / "damaged.lib");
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

TEST_F(Processor, APlantedLinkOrARelativeDestinationIsRefusedBeforeAnyWrite)
{
    struct Case {
        const char* label;
        std::function<fs::path()> plant; // returns the destination
        const char* message; // with {0} for the destination
    };
    const Case cases[] = {
        {"a link at the destination",
         [&] {
             fs::create_directory_symlink(canary, work / "link");
             return work / "link";
         },
         "The destination folder \"{0}\" is a link or belongs to another user."},
        {"a destination owned by another user",
         [&] {
             fs::create_directories(work / "theirs");
             chown((work / "theirs").c_str(), 65534, 65534);
             return work / "theirs";
         },
         "The destination folder \"{0}\" is a link or belongs to another user."},
        {"another user's link above the destination",
         [&] {
             fs::create_directory_symlink(canary, work / "theirs-link");
             lchown((work / "theirs-link").c_str(), 65534, 65534);
             return work / "theirs-link" / "inst";
         },
         "The destination folder \"{0}\" is a link or belongs to another user."},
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
                  + "/moved-away\" is a link or belongs to another user.");
    EXPECT_TRUE(fs::exists(work / "moved-away/one.txt"));

    // A link of the installing user above the destination (a system layout such as /opt) is followed.
    fs::create_directories(work / "real-place");
    fs::create_directory_symlink(work / "real-place", work / "mine");
    Enable("Main", work / "mine" / "inst");
    EXPECT_EQ(ExceptionMessage([&] { Run(); }), "no exception");
    EXPECT_TRUE(fs::exists(work / "real-place/inst/one.txt"));
}

TEST_F(Processor, AnotherUsersLinkAtTheUserDataFolderTakesNoFile)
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
    ASSERT_EQ(lchown(UserData().c_str(), 65534, 65534), 0);
    {
        MInstallProcessor processor;
        processor.Log(MString("first line"));
        EXPECT_FALSE(fs::exists(elsewhere / "InstallerLog.txt")) << "the log went through the link";
    }
    EXPECT_EQ(ExceptionMessage([] { MModule::GetDataPath_User(MString(), false); }),
              "The destination folder \"" + UserData().string() + "\" is a link or belongs to another user.");
    EXPECT_TRUE(fs::is_empty(elsewhere));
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

TEST_F(Processor, PresetFilesSurviveACrashedMergeAndAreNeverBlocking)
{
    Enable("Presets", UserData());
    const fs::path presets = UserData() / "Mpresets.xml";
    const std::string mine
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Mpresets><preset name=\"Mine\"/></Mpresets>\n";
    auto hasMine = [&] {
        MXMLItem merged;
        merged.LoadFromFile(MString::FromUTF8(presets.string()));
        return merged.FindSubItem("preset", "name", "Mine") != nullptr;
    };
    struct Case {
        const char* label;
        std::function<void()> leave; // what the killed merge left behind
    };
    const Case cases[] = {
        {"killed between the renames: only the merged file and the backup",
         [&] {
             WriteBytes(UserData() / "Mpresets.xml.merged", mine);
             WriteBytes(UserData() / "Mpresets.xmlbackup", mine);
         }},
        {"only the backup", [&] { WriteBytes(UserData() / "Mpresets.xmlbackup", mine); }},
        {"a stale merged file beside the user's file",
         [&] {
             WriteBytes(presets, mine);
             WriteBytes(UserData() / "Mpresets.xml.merged", "<stale/>");
         }},
    };
    for (const Case& c : cases) {
        fs::remove_all(UserData());
        fs::create_directories(UserData());
        c.leave();
        Run();
        EXPECT_TRUE(hasMine()) << c.label << ": the user's presets are lost";
        EXPECT_FALSE(fs::exists(UserData() / "Mpresets.xml.merged")) << c.label;
        Run();
        EXPECT_TRUE(hasMine()) << c.label << ": a second merge lost them";
    }

    // A FIFO at a preset file to merge is skipped, and nothing waits on it.
    Watchdog watchdog("preset FIFO", std::chrono::seconds(30));
    fs::remove(presets);
    ASSERT_EQ(mkfifo(presets.c_str(), 0644), 0);
    Run();
    EXPECT_TRUE(fs::is_fifo(presets));
    EXPECT_TRUE(Logged("Skipping " + presets.string() + ": not a regular file"));
}

TEST_F(Processor, MigrationKeepsTheUsersNewerFilesAndSkipsFifos)
{
    Watchdog watchdog("migration FIFO", std::chrono::seconds(30));
    const fs::path above = UserData().parent_path();
    WriteBytes(above / "Mfoopresets.xml", "older copy");
    WriteBytes(UserData() / "Mfoopresets.xml", "the user's current presets");
    WriteBytes(above / "RErodevudAzuvuv/style.xml", "style");
    ASSERT_EQ(mkfifo((above / "RErodevudAzuvuv/pipe").c_str(), 0644), 0);
    Enable("Presets", UserData());
    Run();
    EXPECT_EQ(ReadBytes(UserData() / "Mfoopresets.xml"), "the user's current presets");
    EXPECT_EQ(ReadBytes(above / "Mfoopresets.xml"), "older copy") << "the old file stays where it was";
    EXPECT_TRUE(Logged("Keeping " + (UserData() / "Mfoopresets.xml").string() + "; "
                       + (above / "Mfoopresets.xml").string() + " stays where it was"));
    EXPECT_EQ(ReadBytes(above / "RErodevudAzuvuv/style.xml"), "style")
        << "a folder that cannot be copied stays";
    EXPECT_FALSE(fs::exists(UserData() / "RErodevudAzuvuv"));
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

// A processor starts its log with its first line and keeps the one before as
// "InstallerLog.old.txt"; one that writes nothing leaves both as they were.
TEST_F(Processor, TheLogBeforeIsKeptAndLookingChangesNothing)
{
    const fs::path log = UserData() / "InstallerLog.txt";
    const fs::path old = UserData() / "InstallerLog.old.txt";
    fs::remove(old);
    WriteBytes(log, "the installation\n");
    {
        MInstallProcessor idle;
    }
    EXPECT_EQ(ReadBytes(log), "the installation\n");
    EXPECT_FALSE(fs::exists(old));
    {
        MInstallProcessor processor;
        processor.Log("the removal");
        processor.Log("its second line");
    }
    EXPECT_EQ(ReadBytes(log), "the removal\nits second line\n");
    EXPECT_EQ(ReadBytes(old), "the installation\n");
}

} // namespace
