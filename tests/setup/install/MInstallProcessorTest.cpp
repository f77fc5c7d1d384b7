/*
 * Exercises the install processor through the Processor fixture. Each fixture test enables one or
 * more files elements with Enable, calls Run (passing true for an uninstall), and then checks four
 * things: the files on disk, the processor's log lines, what the display recorded, and the error
 * count. Tables of cases drive the operation, mode and folder combinations. LongestPathWritten is
 * called directly on XML parsed from memory. Damaged payloads are built with FixturePayload and
 * installed through PerformInstallation. Preset merging, user-data migration and log rotation are
 * checked on UserData().
 */
#include "setup/install/MInstallProcessor.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/modes/MSetupModes.h"
#include "setup/script/MPathMacros.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/install/ProcessorFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/NestedFolders.h"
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

// Enabling the Main element writes five counted files. The leave file kept.txt is logged but never
// written, so the log holds the whole sequence of steps in order.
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
    // Masking with perms::all drops the file type bits, so only the mode is compared; tool.sh is
    // expected to be executable and the others not.
    EXPECT_EQ(fs::status(d / "tool.sh").permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::status(d / "one.txt").permissions() & fs::perms::all, fs::perms(0644));

    const std::string D = d.string();
    std::vector<std::string> expected = {"Performing installation", "Initiating install to " + D};
    // For each created file the processor logs seven lines in a fixed order: the processing line,
    // its folder's creation, the existence check, the rewrite, creation, the byte count and
    // closing.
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
    // A directory is logged as processed and created before any of its files, and it carries no
    // existence or size lines.
    expected.push_back("Processing directory \"" + D + "/docs\" operation create");
    expected.push_back("Creating directory " + D + "/docs");
    // An update of a file that is not there yet logs the same lines as a create.
    file(D + "/docs", "two.txt", "update", 29);
    expected.push_back("Processing directory \"" + D + "/docs/deep\" operation create");
    expected.push_back("Creating directory " + D + "/docs/deep");
    file(D + "/docs/deep", "blob.bin", "create", 3000);
    expected.push_back("Processing file \"" + D + "/kept.txt\" operation leave");
    EXPECT_EQ(Log(), expected);
    EXPECT_EQ(display.status, (std::vector<std::string> {"Checking installation...", "Copying files..."}));
    // The maximum is the sum of the five counted sizes: 11 + 0 + 20 + 29 + 3000 = 3060. The leave
    // file adds nothing.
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
    // In install, create and update replace an existing file only in a rewritable folder, and
    // delete removes one only there. Leave never writes. In uninstall, each op deletes an existing
    // file in a rewritable folder. The op is matched in any case, as "CREATE" shows.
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
        // Each row gets its own folder, named by its number, so a file left by one row cannot
        // change the next.
        const fs::path d = work / std::to_string(row++);
        fs::create_directories(d);
        files.SetAttribute("currentpath", MString::FromUTF8(d.string()));
        files.RemoveAttribute("resolvedpath"); // another folder each row, not a moved one
        // Rewritable is an attribute of the files element, so it applies to every file the row
        // installs.
        files.SetAttribute("rewritable", MString(c.rewritable ? "1" : "0"));
        file.SetAttribute("op", MString::FromUTF8(c.op));
        // The pre-written "old bytes" are what a row whose after is "old" expects to find.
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
            // A line ending in a space names a file, so the row's target is appended. For example,
            // "Deleting file " becomes "Deleting file <work>/5/one.txt" in the sixth row.
            const std::string expected
                = std::string(c.line).back() == ' ' ? c.line + target.string() : c.line;
            EXPECT_TRUE(Logged(expected)) << where << ": " << expected;
        }
        // No row may count an error, not even the last one, which leaves a fixed file behind.
        EXPECT_EQ(errors, c.errors) << where;
    }
}

TEST_F(Processor, CopiesMapExtensionsAndHonourTheirSwitches)
{
    const fs::path plugins = work / "plugins";
    const fs::path bundles = work / "bundles";
    MXMLItem& files = Enable("Plugin", plugins);
    MXMLItem& copy = *files.FindSubItem("copy");
    // The copy is enabled and given its own destination, so one payload file is written twice
    // under two names.
    copy.SetAttribute("enabled", MString("1"));
    copy.SetAttribute("currentpath", MString::FromUTF8(bundles.string()));
    Run();
    EXPECT_EQ(ReadBytes(plugins / "Plugin.dll"), Source("src/one.txt")) << "the name comes from \"path\"";
    EXPECT_EQ(ReadBytes(bundles / "Plugin.vst3"), Source("src/one.txt"))
        << "the first pair applies, any case";
    EXPECT_FALSE(fs::exists(bundles / "Plugin.other"));

    // A copy for the other system is neither counted nor copied, but its folder is made.
    fs::remove_all(work);
    // The copy is marked as not for Windows, so it is skipped. Only the 11 bytes of Plugin.dll are
    // counted toward the total.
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
    // With "build/" the part after the last separator is empty, so no file name can be formed.
    files.SetAttribute("path", MString("build/"));
    uint32_t code = 0;
    // ExceptionMessage stores the thrown code in code; this failure is expected to carry code 2.
    ExceptionMessage([&] { Run(); }, &code);
    EXPECT_EQ(code, 2u);
}

TEST_F(Processor, PluginBundlesGetTheirInnerLayout)
{
    MXMLItem& files = Enable("Plugin", work / "plugins");
    MXMLItem& copy = *files.FindSubItem("copy");
    copy.SetAttribute("enabled", MString("1"));
    // Mapping to this extension turns the copy into a bundle with a Contents folder inside it.
    copy.FindSubItem("extension")->SetAttribute("dst", MString("aaxplugin"));
    for (const char* folder : {"bundles", "bundles (x86)"}) {
        copy.SetAttribute("currentpath", MString::FromUTF8((work / folder).string()));
        Run();
        // A destination whose name contains "(x86)" expects the Win32 folder inside the bundle;
        // any other destination expects x64.
        const char* architecture = std::string(folder).find("(x86)") == std::string::npos ? "x64" : "Win32";
        EXPECT_EQ(ReadBytes(work / folder / "Plugin.aaxplugin/Contents" / architecture / "Plugin.aaxplugin"),
                  Source("src/one.txt"))
            << folder;
    }
    // This uninstall runs with the copy still pointing at the "(x86)" folder left by the last loop
    // pass, so that bundle is the one checked.
    Run(true);
    EXPECT_FALSE(fs::exists(work / "bundles (x86)/Plugin.aaxplugin")) << "the bundle goes as a whole";
}

// A destination below the runner's link to a folder deeper than a path can
// name, with no directory page in front: the run fails, and nothing is
// written there.
TEST_F(Processor, ADestinationBelowALinkToAFolderNoPathCanNameFails)
{
    const fs::path nested = work.string() + "-nested";
    // A link left by an earlier run would make create_directory_symlink throw, so it is removed
    // first.
    fs::remove_all(work / "farther");
    fs::create_directories(nested);
    MakeNestedFolders(nested, 17);
    // The destructor removes the nested folders even if the test body throws before its end.
    struct Removal {
        fs::path folder;
        ~Removal() { RemoveNestedFolders(folder); }
    } removal {nested};
    fs::path fifteenth = nested;
    for (int level = 0; level < 15; ++level)
        fifteenth /= NestedFolderName();
    // The relative target is resolved from the fifteenth folder, so "down" points two levels
    // deeper, at the seventeenth.
    fs::create_directory_symlink(NestedFolderName() + "/" + NestedFolderName(), fifteenth / "down");
    // Paths through "farther" pass through both links, so the destination's real place is
    // seventeen levels below nested.
    fs::create_directory_symlink(fifteenth / "down", work / "farther");
    Enable("Main", work / "farther" / "x");
    const std::string error = ExceptionMessage([&] { Run(); });
    // A result of 0 from rfind with position 0 means the message begins with the quoted path and
    // the sentence after it.
    EXPECT_EQ(error.rfind("Could not create path \"" + (work / "farther" / "x").string() + "\". ", 0), 0u)
        << error;
    // The deepest folder must stay empty: a failed run leaves no partial folder or file there.
    EXPECT_EQ(NamesInNestedFolder(nested, 17), std::vector<std::string>());
}

// The deepest path that a pass writes below its destination, named as the
// copying names it: folders flattened or kept (a bundle, a '.' in the
// destination), extensions mapped, and a plug-in bundle file at its inner place.
TEST(LongestPathWritten, NamesTheDeepestPathAsTheCopyingDoes)
{
    // The plug-in case expects the x64 folder inside its bundle, so the 64-bit setting is forced
    // for these cases and reset at the end.
    MOverrideWindows64Bit(1);
    // The tree nests blob.bin two folders deep under docs and keeps Plugin.txt at the top. Its
    // folder name decides whether flattening keeps that folder.
    const auto tree = [](const char* folder) {
        return std::string("<dir name=\"docs\" op=\"create\"><dir name=\"") + folder
            + "\" op=\"create\"><file name=\"blob.bin\" op=\"create\" filesize=\"0\"/></dir></dir>"
              "<file name=\"Plugin.txt\" op=\"create\" filesize=\"0\"/>";
    };
    const std::string aax
        = "<copy name=\"C\" enabled=\"1\"><extension src=\"txt\" dst=\"aaxplugin\"/></copy>";
    struct Case {
        const char* what;
        std::string files;
        bool copy; // the copy's pass, else the files element's
        const char* destination;
        const char* deepest; // below the destination
    };
    // When flattened, the longest name at the top wins: "/Plugin.txt" has 11 characters against 9
    // for "/blob.bin".
    const Case cases[] = {
        {"the tree", "<files name=\"F\">" + tree("deep") + "</files>", false, "/d", "/docs/deep/blob.bin"},
        {"flattened", "<files name=\"F\" ignoresubdirs=\"1\">" + tree("deep") + "</files>", false, "/d",
         "/Plugin.txt"},
        {"flattened but a bundle",
         "<files name=\"F\" ignoresubdirs=\"1\">" + tree("deep.bundle") + "</files>", false, "/d",
         "/deep.bundle/blob.bin"},
        {"not flattened in a destination with a '.'",
         "<files name=\"F\" ignoresubdirs=\"1\">" + tree("deep") + "</files>", false, "/d.x",
         "/docs/deep/blob.bin"},
        {"a plug-in bundle file", "<files name=\"F\" ignoresubdirs=\"1\">" + aax + tree("deep") + "</files>",
         true, "/d", "/Plugin.aaxplugin/Contents/x64/Plugin.aaxplugin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MXMLItem files;
        MMemoryStream stream(c.files.data(), int32_t(c.files.size()));
        files.LoadFromStream(stream);
        // The copy case measures the copy element's pass; every other case measures the files
        // element itself.
        MXMLItem& pass = c.copy ? *files.FindSubItem("copy") : files;
        // The expected length is the destination plus the deepest tail. For "/d" and
        // "/docs/deep/blob.bin" that is 2 + 19 = 21.
        EXPECT_EQ(MInstallProcessor::LongestPathWritten(files, pass, MString(c.destination)),
                  std::string(c.destination).size() + std::string(c.deepest).size());
    }
    MOverrideWindows64Bit(-1);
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
        // Each case starts from a freshly set-up fixture, so only the one attribute removed below
        // is missing.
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
        // The attribute is restored after the run so that it stays present in the next case.
        const MString saved = element->GetAttribute(c.attribute);
        element->RemoveAttribute(c.attribute);
        // The message names the missing attribute exactly, with no path or element in it.
        EXPECT_EQ(ExceptionMessage([&] { Run(); }),
                  std::string("Could not find required attribute (") + c.attribute + ").")
            << c.attribute;
        element->SetAttribute(c.attribute, saved);
    }
}

TEST_F(Processor, IgnoringSubdirectoriesFlattensAllButBundles)
{
    MXMLItem& files = Enable("Main", work / "flat");
    // With ignoresubdirs set, files from docs and docs/deep land directly in the destination and
    // no docs folder is made.
    files.SetAttribute("ignoresubdirs", MString("1"));
    Run();
    EXPECT_TRUE(fs::exists(work / "flat/two.txt"));
    EXPECT_TRUE(fs::exists(work / "flat/blob.bin"));
    EXPECT_FALSE(fs::exists(work / "flat/docs"));

    // A folder whose name ends in ".bundle" keeps its own place and contents even while its parent
    // is flattened.
    files.FindSubItem("dir")->FindSubItem("dir")->SetAttribute("name", MString("deep.bundle"));
    // A new destination keeps the first pass's flattened files from meeting this check.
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

    // With no user file present, the shipped presets are written byte for byte.
    Run();
    EXPECT_EQ(ReadBytes(presets), Source("src/Mpresets.xml")) << "a new file is written";

    const std::string mine
        = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Mpresets><preset name=\"Mine\"/></Mpresets>\n";
    // Both user files now hold only "Mine". The shipped Mpresets.xml adds "Shipped" to its file;
    // the empty one adds nothing.
    WriteBytes(presets, mine);
    WriteBytes(empty, mine);
    Run();
    // The backup name is the file name with "backup" appended directly, with no separator.
    EXPECT_EQ(ReadBytes(UserData() / "Mpresets.xmlbackup"), mine) << "the backup holds the old bytes";
    MXMLItem merged;
    merged.LoadFromFile(MString::FromUTF8(presets.string()));
    EXPECT_NE(merged.FindSubItem("preset", "name", "Mine"), nullptr);
    EXPECT_NE(merged.FindSubItem("preset", "name", "Shipped"), nullptr);
    EXPECT_TRUE(Logged("Processing preset file " + presets.string()));
    EXPECT_EQ(ReadBytes(empty), mine) << "a merge that adds nothing leaves the file";
    EXPECT_FALSE(fs::exists(UserData() / "Memptypresets.xmlbackup"));

    fs::remove(UserData() / "Mpresets.xmlbackup");
    // A user file that does not parse is left untouched, and no backup is made of it.
    WriteBytes(presets, "<damaged");
    Run();
    EXPECT_EQ(ReadBytes(presets), "<damaged");
    EXPECT_FALSE(fs::exists(UserData() / "Mpresets.xmlbackup"));
}

TEST_F(Processor, UserDataIsMigratedFromTheFolderAboveOnce)
{
    const fs::path above = UserData().parent_path();
    // Only the names that match are moved up into UserData(); other.txt is not one of them, so it
    // stays.
    WriteBytes(above / "Mfoopresets.xml", "foo");
    WriteBytes(above / "mbar.presets.active", "bar");
    WriteBytes(above / "StepSequencepresets.xml", "steps");
    WriteBytes(above / "RErodevudAzuvuv/style/settings.xml", "style");
    WriteBytes(above / "other.txt", "stays");
    Enable("Presets", UserData());
    Run();
    EXPECT_EQ(ReadBytes(UserData() / "Mfoopresets.xml"), "foo");
    EXPECT_EQ(ReadBytes(UserData() / "mbar.presets.active"), "bar");
    // The moved StepSequencepresets.xml gains an "M" prefix at its new place.
    EXPECT_EQ(ReadBytes(UserData() / "MStepSequencepresets.xml"), "steps");
    EXPECT_EQ(ReadBytes(UserData() / "RErodevudAzuvuv/style/settings.xml"), "style");
    EXPECT_FALSE(fs::exists(above / "Mfoopresets.xml"));
    EXPECT_FALSE(fs::exists(above / "RErodevudAzuvuv"));
    EXPECT_EQ(ReadBytes(above / "other.txt"), "stays");

    const auto before = NamesIn(above);
    Run();
    EXPECT_EQ(NamesIn(above), before) << "a second run finds nothing to move";
    // After migration the folder above holds only the user-data folder itself and other.txt.
    EXPECT_EQ(before, (std::vector<std::string> {"Tarnwick", "other.txt"}));
    EXPECT_EQ(ReadBytes(UserData() / "Mfoopresets.xml"), "foo");
}

TEST_F(Processor, TheRewriteQuestionDecidesAboutAFileThatCannotBeOpened)
{
    KeepOnly("one.txt");
    const fs::path d = work / "dest";
    Enable("Main", d);
    const fs::path target = d / "one.txt";
    // Writing a file inside the target makes the target a directory, so the file cannot be opened
    // for writing.
    auto block = [&] { WriteBytes(target / "inside", "x"); };

    block();
    // The Yes answer removes the blocker before returning, so the retry that follows succeeds.
    // Exactly one question is asked, and it names the target.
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
    // Ignore skips the file and lets the run go on, logging both lines.
    display.answer = [] { return MInstallDisplay::Ignore; };
    Run();
    EXPECT_TRUE(Logged("File could NOT been created. Ignoring."));
    EXPECT_TRUE(Logged("File not open!"));

    // No ends the run with an exception, and the last log line says so.
    display.answer = [] { return MInstallDisplay::No; };
    EXPECT_NE(ExceptionMessage([&] { Run(); }), "no exception");
    EXPECT_EQ(Log().back(), "File could NOT been created. Terminating.");

    // An existing font that cannot be opened is skipped without asking.
    display.questions.clear();
    // Renaming the file element to a .ttf name makes it a font, which takes the path that asks no
    // question.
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
    // A file the processor never wrote keeps the destination from being empty, and that is the one
    // error counted.
    WriteBytes(d / "foreign.txt", "not ours");
    Run(true);
    EXPECT_EQ(errors, 1) << "the destination still holds the foreign file";
    EXPECT_EQ(ReadBytes(d / "foreign.txt"), "not ours");
    EXPECT_FALSE(fs::exists(d / "docs"));
    EXPECT_FALSE(fs::exists(d / "one.txt"));
    // The destination is still logged as being deleted, even though the foreign file keeps it in
    // place.
    EXPECT_TRUE(Logged("Deleting directory " + d.string()));
}

// An item that cannot be read is a damaged installer, which the failure
// names before the reader's own message; so is a preset file's item that is
// to be merged into the user's file, which stays as it was.
TEST_F(Processor, DamagedPayloadsStopTheRunAndKeepWhatWasWritten)
{
    // Every failure message begins with this text for an empty argument, followed by the reader's
    // own message.
    const std::string corrupt = MCorruptInstallerText(MString()).ToUTF8();
    struct Case {
        const char* what;
        const char* file; // its item is damaged
        // The offset and mask are passed to DamagedPayload with the file's name to damage that
        // file's item in the library copy.
        int offset;
        uint8_t mask;
        const char* older; // an older file at its place, or none
        std::string message;
        const char* files = "Main";
        // These defaults apply to the Main rows; the preset row overrides both of them.
        const char* logged = "Error writing the file"; // the last line of the log
    };
    const std::string users = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Mpresets>\n"
                              "\t<preset name=\"Mine\" gain=\"0.3\"/>\n</Mpresets>\n";
    const Case cases[] = {
        {"a flipped byte inside the last item", "docs/deep/blob.bin", 40, 0x10, nullptr,
         "Source compressed stream has invalid content."},
        // The block gives as many bytes as before, of other text.
        {"a flipped bit that only the item's checksum shows", "one.txt", 35, 0x20, "older bytes",
         "Resource library file is corrupt."},
        {"a flipped bit in a preset file's item, over the user's presets", "Mpresets.xml", 46, 0x20,
         users.c_str(), "Resource library file is corrupt.", "Presets",
         "Error reading the preset file's item"},
    };
    const fs::path copy = work / "payload.lib";
    int row = 0;
    for (const Case& c : cases) {
        const fs::path dest = work / ("dest" + std::to_string(row++));
        const fs::path target = dest / c.file;
        // The damaged library is written to copy and loaded under the "basic" fixture name.
        FixturePayload damaged("basic", DamagedPayload(target.filename().c_str(), copy, c.offset, c.mask));
        DisableAll(damaged.library);
        // Only the case's element is enabled, writing into its own destination, so nothing else
        // runs before or after the damaged item.
        EnableIn(damaged.library, c.files, dest);
        if (c.older)
            WriteBytes(target, c.older);
        MInstallProcessor processor;
        // PerformInstallation is called directly with the library and the fixture's display, with
        // uninstall false, so the raw message is compared.
        EXPECT_EQ(ExceptionMessage([&] {
                      processor.PerformInstallation(damaged.library, &damaged.library, &display, false);
                  }),
                  corrupt + c.message)
            << c.what;
        EXPECT_EQ(Log().back(), c.logged) << c.what;
        if (c.older)
            EXPECT_EQ(ReadBytes(target), c.older) << c.what << ": the older file stays whole";
        else
            EXPECT_FALSE(fs::exists(target)) << c.what << ": no partial file is left";
        // The folder may hold only the older file, if there was one; no temporary file is left
        // beside it.
        EXPECT_EQ(NamesIn(target.parent_path()),
                  c.older ? std::vector<std::string> {target.filename().string()}
                          : std::vector<std::string> {})
            << c.what << ": nor a temporary one";
    }
    // The first case damaged the last item, so one.txt in dest0 was already complete before the
    // failure.
    EXPECT_EQ(ReadBytes(work / "dest0/one.txt"), Source("src/one.txt")) << "earlier files stay";

    // The last item cut short: the directory and its tail are intact, the item ends early.
    std::string bytes = ReadBytes(fs::path(TARNWICK_SETUP_FIXTURES) / "basic/payload.lib");
    uint64_t directorySize = 0;
    for (int i = 0; i < 8; ++i)
        directorySize |= uint64_t(uint8_t(bytes[bytes.size() - 12 + size_t(i)])) << (8 * i);
    // The directory sits just before a 28-byte tail, so it starts 28 bytes plus its size before
    // the end.
    const size_t directoryStart = bytes.size() - 28 - size_t(directorySize);
    // Removing 30 bytes just before the directory shortens the last item while keeping the
    // directory and tail readable.
    bytes.erase(directoryStart - 30, 30); // inside the Plugin element's item, the last one
    WriteBytes(copy, bytes);
    FixturePayload cut("basic", copy);
    DisableAll(cut.library);
    EnableIn(cut.library, "Main", work / "cut");
    EnableIn(cut.library, "Plugin", work / "cut-plugin");
    MInstallProcessor again;
    const std::string message
        = ExceptionMessage([&] { again.PerformInstallation(cut.library, &cut.library, &display, false); });
    // Either reader message is accepted for the shortened item.
    EXPECT_TRUE(message == corrupt + "Resource library file is corrupt."
                || message == corrupt + "Source compressed stream has invalid content.")
        << message;
    EXPECT_EQ(Log().back(), "Error writing the file");
    // Main's files are written before the Plugin item fails, so they stay.
    EXPECT_EQ(ReadBytes(work / "cut/docs/two.txt"), Source("src/docs/two.txt")) << "earlier files stay";

    // Cut at the end, the payload is no library at all.
    bytes.resize(bytes.size() - 5);
    WriteBytes(copy, bytes);
    EXPECT_EQ(ExceptionMessage([&] { FixturePayload short_("basic", copy); }),
              "Invalid large resource library format.");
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
        // Each case writes the files that a merge killed at a given step would leave in a freshly
        // emptied UserData().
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
        // A second run checks that merging again over the repaired state still keeps "Mine".
        Run();
        EXPECT_TRUE(hasMine()) << c.label << ": a second merge lost them";
    }

    // A FIFO at a preset file to merge is skipped, and nothing waits on it.
    Watchdog watchdog("preset FIFO", std::chrono::seconds(30));
    fs::remove(presets);
    ASSERT_EQ(mkfifo(presets.c_str(), 0644), 0);
    Run();
    // The FIFO is neither replaced nor read; it is logged as skipped.
    EXPECT_TRUE(fs::is_fifo(presets));
    EXPECT_TRUE(Logged("Skipping " + presets.string() + ": not a regular file"));
}

TEST_F(Processor, MigrationKeepsTheUsersNewerFilesAndSkipsFifos)
{
    Watchdog watchdog("migration FIFO", std::chrono::seconds(30));
    const fs::path above = UserData().parent_path();
    // A file already in UserData() is kept, so the older copy above is neither moved nor deleted.
    WriteBytes(above / "Mfoopresets.xml", "older copy");
    WriteBytes(UserData() / "Mfoopresets.xml", "the user's current presets");
    WriteBytes(above / "RErodevudAzuvuv/style.xml", "style");
    // A FIFO inside the folder means the folder cannot be copied, so the whole folder stays above
    // and nothing of it appears in UserData().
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

// A processor starts its log with its first line and keeps the one before as
// "InstallerLog.old.txt"; one that writes nothing leaves both as they were.
TEST_F(Processor, TheLogBeforeIsKeptAndLookingChangesNothing)
{
    const fs::path log = UserData() / "InstallerLog.txt";
    const fs::path old = UserData() / "InstallerLog.old.txt";
    fs::remove(old);
    WriteBytes(log, "the installation\n");
    {
        // A processor that logs nothing leaves the current log and the old one untouched.
        MInstallProcessor idle;
    }
    EXPECT_EQ(ReadBytes(log), "the installation\n");
    EXPECT_FALSE(fs::exists(old));
    {
        MInstallProcessor processor;
        // The first line logged moves the previous log to InstallerLog.old.txt and starts a new
        // log.
        processor.Log("the removal");
        processor.Log("its second line");
    }
    EXPECT_EQ(ReadBytes(log), "the removal\nits second line\n");
    EXPECT_EQ(ReadBytes(old), "the installation\n");
}

} // namespace
