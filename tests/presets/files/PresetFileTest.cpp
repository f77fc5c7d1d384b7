/*
 * Tests where MPresetManagerBase keeps its preset file and how it gathers copies into it. The file
 * name comes from the id, and ids that are not plain names are refused. An older copy in the
 * folder above is merged and deleted, and a missing per-user file is first copied from the
 * all-users folder. MergePresetFile replaces the target only when the merge succeeds. Files live
 * in a sandbox named by the TARNWICK_SYSTEM_ROOT environment variable, and each test uses its own
 * id.
 */
#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MAtomicFileStream.h"
#include "foundation/system/MFile.h"
#include "presets/files/MPresetManagerBase.h"
#include "tests/presets/files/PresetTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test::FileBytes;
using test::MessageOf;
using test::WriteFileBytes;

const char* const Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string Document(const std::string& body)
{
    return Declaration + std::string("<presets>") + body + "</presets>\n";
}

// The preset files of one id in the sandbox: the per-user file, the older
// copy in the folder above it and the all-users copy.
struct PresetFiles {
    // MFile::GetSystemPath(1) is the per-user folder and (0) the all-users folder, as the struct's
    // comment names them.
    MPresetManagerBase manager;
    fs::path user, older, global;

    explicit PresetFiles(const char* id)
    {
        manager.SetId(id);
        const std::string name = test::U8(manager.GetPresetFileName());
        const fs::path userFolder = test::U8(MFile::GetSystemPath(1));
        user = userFolder / name;
        older = userFolder.parent_path() / name;
        global = fs::path(test::U8(MFile::GetSystemPath(0))) / name;
    }
    // Removes all three files so later tests in the same sandbox start without them; paths that do
    // not exist are skipped by fs::remove.
    ~PresetFiles()
    {
        for (const fs::path& path : {user, older, global})
            fs::remove(path);
    }
};

// Every entry below the sandbox root.
std::set<std::string> SandboxEntries()
{
    // A snapshot of the sandbox, so a test can show that no file or folder was created or removed.
    std::set<std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(std::getenv("TARNWICK_SYSTEM_ROOT")))
        entries.insert(entry.path().string());
    return entries;
}

TEST(PresetFile, FileNameFollowsTheId)
{
    MPresetManagerBase manager;
    // The file name is the id followed by "presets.xml"; an empty id gives the name alone.
    EXPECT_EQ(test::U8(manager.GetPresetFileName()), "presets.xml");
    manager.SetId("Synth");
    EXPECT_EQ(test::U8(manager.GetPresetFileName()), "Synthpresets.xml");
    EXPECT_TRUE(manager.GetProbabilitySuffix().IsEmpty());
}

// Parent references, forward and back slashes, an absolute path and an embedded NUL must each
// throw MErrorInvalidArgument.
TEST(PresetFile, IdThatIsNoPlainFileNameIsRefusedBeforeAnyFileIsTouched)
{
    MString withNul = "a";
    withNul.AppendChar(MChar(char16_t(0)));
    const std::vector<MString> ids = {"../../outside", "sub/", "a\\b", "/abs", withNul};
    const std::set<std::string> before = SandboxEntries();
    for (const MString& id : ids) {
        MPresetManagerBase manager;
        manager.SetId(id);
        // Stays 0 when nothing is thrown, so a missing exception fails the expectation too.
        uint32_t code = 0;
        try {
            manager.GetPresetFilePath();
        } catch (const MException& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, uint32_t(MErrorInvalidArgument)) << test::U8(id);
    }
    EXPECT_EQ(SandboxEntries(), before);
}

// The older "A" does not replace the user's "a", so names match without regard to case. Only "b"
// is added, with ExchangeIndex=0, and the older copy is deleted.
TEST(PresetFile, OlderCopyIsMergedIntoTheUserFileAndDeleted)
{
    PresetFiles files("Older");
    WriteFileBytes(files.user, Document("<preset name=\"a\" v=\"user\"/>"));
    WriteFileBytes(files.older, Document("<preset name=\"A\" v=\"older\"/><preset name=\"b\"/>"));

    EXPECT_EQ(test::U8(files.manager.GetPresetFilePath()), files.user.string());
    EXPECT_FALSE(fs::exists(files.older));
    MXMLItem merged;
    merged.LoadFromFile(MString::FromUTF8(files.user.string()));
    EXPECT_EQ(test::Tree(merged), "presets{preset(name=a v=user) preset(ExchangeIndex=0 name=b)}");
    // Written by the indenting writer.
    EXPECT_EQ(FileBytes(files.user).rfind(Declaration + std::string("<presets>\n\t<preset "), 0), 0u);
}

// The local struct sets the global module for this test only and clears it even when an
// expectation fails.
TEST(PresetFile, WithAModuleNameTheOlderCopyLiesInTheUserDataFolder)
{
    // The file then lives in the module's sub-folder, and "the folder above"
    // is the per-user data folder itself.
    MModule module;
    module.SetName("Synth");
    struct GlobalModule {
        explicit GlobalModule(MModule& m) { MSetGlobalModule(&m); }
        ~GlobalModule() { MSetGlobalModule(nullptr); }
    } global(module);
    PresetFiles files("Module");
    // With a module, the file moves into the module's folder. The plain per-user path then plays
    // the older copy, which is merged and removed.
    const fs::path user = files.user.parent_path() / "Synth" / files.user.filename();
    WriteFileBytes(user, Document("<preset name=\"a\"/>"));
    WriteFileBytes(files.user, Document("<preset name=\"b\"/>"));
    const std::string path = test::U8(files.manager.GetPresetFilePath());

    EXPECT_EQ(path, user.string());
    EXPECT_FALSE(fs::exists(files.user));
    MXMLItem merged;
    merged.LoadFromFile(MString::FromUTF8(path));
    EXPECT_EQ(test::Tree(merged), "presets{preset(name=a) preset(ExchangeIndex=0 name=b)}");
    // PresetFiles does not know this folder, so it is removed here.
    fs::remove_all(user.parent_path());
}

// An older copy that does not parse is neither merged nor deleted, and the user file keeps its
// bytes.
TEST(PresetFile, OlderCopyThatCannotBeReadStays)
{
    PresetFiles files("Unreadable");
    const std::string user = Document("<preset name=\"a\"/>");
    WriteFileBytes(files.user, user);
    WriteFileBytes(files.older, "<presets><preset name=\"b\"/></other>");

    EXPECT_EQ(test::U8(files.manager.GetPresetFilePath()), files.user.string());
    EXPECT_TRUE(fs::exists(files.older));
    EXPECT_EQ(FileBytes(files.user), user);
}

// A missing per-user file is copied byte for byte from the all-users file. The older copy is
// merged into that copy later, and the all-users file is never changed.
TEST(PresetFile, MissingUserFileIsCopiedFromAllUsersFirst)
{
    PresetFiles files("Global");
    const std::string global = Document("<preset name=\"g\"/>");
    WriteFileBytes(files.global, global);
    EXPECT_EQ(test::U8(files.manager.GetPresetFilePath()), files.user.string());
    EXPECT_EQ(FileBytes(files.user), global);

    // Then the older copy goes into that copy.
    fs::remove(files.user);
    WriteFileBytes(files.older, Document("<preset name=\"o\"/>"));
    files.manager.GetPresetFilePath();
    MXMLItem merged;
    merged.LoadFromFile(MString::FromUTF8(files.user.string()));
    EXPECT_EQ(test::Tree(merged), "presets{preset(name=g) preset(ExchangeIndex=0 name=o)}");
    EXPECT_EQ(FileBytes(files.global), global);
}

// Fills every name the next atomic saves beside target would take with a
// directory. A probe beside it shows the temporary name of the current
// save: "<file>.<process>.<counter>.tmp", the counter growing by one a try.
void BlockTemporaryFiles(const fs::path& target)
{
    // Opening an atomic stream creates its temporary file, which the loop finds by the "probe."
    // prefix. The file is left to the stream when the block ends.
    std::string probeName;
    {
        MAtomicFileStream probe(MString::FromUTF8((target.parent_path() / "probe").string()));
        for (const auto& entry : fs::directory_iterator(target.parent_path()))
            if (entry.path().filename().string().rfind("probe.", 0) == 0)
                probeName = entry.path().filename().string();
    }
    ASSERT_FALSE(probeName.empty());
    // For "probe.123.7.tmp", rfind from index 10 finds the dot at 9, so the counter starts at 10
    // and is 7. The process part is substr(6, 3), which is "123". Directories 8 through 207 are
    // then created.
    const size_t counterStart = probeName.rfind('.', probeName.size() - 5) + 1;
    const std::string process = probeName.substr(6, counterStart - 7);
    const long counter = std::stol(probeName.substr(counterStart));
    for (long n = counter + 1; n <= counter + 200; ++n)
        fs::create_directory(target.string() + "." + process + "." + std::to_string(n) + ".tmp");
}

// Failures during the merge throw the missing-attribute message and leave the target's bytes
// unchanged.
TEST(PresetFile, MergePresetFileSavesOnlyAWholeSuccessfulMerge)
{
    const test::TempDir work;
    const fs::path target = work.Path() / "Apresets.xml";
    const fs::path source = work.Path() / "source.xml";
    const std::string original = Document("<preset name=\"a\"/>");
    const auto merge = [&] {
        return MPresetManagerBase::MergePresetFile(MString::FromUTF8(target.string()),
                                                   MString::FromUTF8(source.string()), 3);
    };
    struct Case {
        const char* what;
        std::string source;
        const char* message;
    };
    const std::vector<Case> failures = {
        {"unnamed source preset", Document("<preset name=\"b\"/><preset/>"),
         "Could not find required attribute (name)."},
        {"unnamed source folder", Document("<preset name=\"b\"/><Directory/>"),
         "Could not find required attribute (Name)."},
    };
    for (const Case& c : failures) {
        WriteFileBytes(target, original);
        WriteFileBytes(source, c.source);
        EXPECT_EQ(MessageOf([&] { merge(); }), c.message) << c.what;
        EXPECT_EQ(FileBytes(target), original) << c.what;
    }

    // Nothing new: the file is not rewritten.
    WriteFileBytes(source, Document("<preset name=\"A\" v=\"2\"/>"));
    EXPECT_EQ(merge(), 0);
    EXPECT_EQ(FileBytes(target), original);

    // A save that fails leaves the old file byte for byte.
    WriteFileBytes(source, Document("<preset name=\"b\"/>"));
    // With every temporary name taken by a directory, the atomic save fails with some error, and
    // the old file must remain intact.
    BlockTemporaryFiles(target);
    EXPECT_NE(MessageOf([&] { merge(); }), "");
    EXPECT_EQ(FileBytes(target), original);
}

} // namespace
