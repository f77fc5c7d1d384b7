#include "foundation/streams/MAtomicFileStream.h"
#include "foundation/core/MException.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TempDir.h"

#include "tests/foundation/streams/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using test::CodeOf;
using test::ReadFile;
using test::WriteFile;

MString PathText(const fs::path& path) { return MString::FromUTF8(path.string()); }

} // namespace

TEST(MAtomicFileStream, CommitReplacesTheFileWhole)
{
    test::TempDir dir;
    const fs::path path = dir.Path() / "settings.xml";
    WriteFile(path, "old contents that are longer");
    {
        MAtomicFileStream file(PathText(path));
        file.Write("new", 3);
        EXPECT_EQ(ReadFile(path), "old contents that are longer") << "nothing changes before the commit";
        EXPECT_EQ(test::NamesIn(dir.Path()).size(), 2u) << "the temporary file lies beside the target";
        file.Commit();
    }
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string> {"settings.xml"});

    // A new file is created with the usual permissions of new files.
    const fs::path fresh = dir.Path() / "fresh.xml";
    const fs::path usual = dir.Path() / "usual";
    WriteFile(usual, "");
    {
        MAtomicFileStream file(PathText(fresh));
        file.Write("x", 1);
        file.Commit();
    }
    EXPECT_EQ(ReadFile(fresh), "x");
    EXPECT_EQ(fs::status(fresh).permissions(), fs::status(usual).permissions());
}

// The replaced file lends its mode only as far as the new one stays the
// writer's: a file that others could write (and so could have planted) does
// not hand that on, nor a set-id or sticky bit.
TEST(MAtomicFileStream, TheNewFileKeepsTheOldModeWithoutWritesOfOthersOrSetIdBits)
{
    test::TempDir dir;
    const fs::path path = dir.Path() / "setup.state";
    const struct {
        fs::perms old;
        fs::perms kept;
    } cases[] = {
        {fs::perms(0600), fs::perms(0600)},  {fs::perms(0644), fs::perms(0644)},
        {fs::perms(0755), fs::perms(0755)},  {fs::perms(0666), fs::perms(0644)},
        {fs::perms(0660), fs::perms(0640)},  {fs::perms(06777), fs::perms(0755)},
        {fs::perms(01622), fs::perms(0600)},
    };
    for (const auto& c : cases) {
        WriteFile(path, "old");
        fs::permissions(path, c.old);
        MAtomicFileStream file(PathText(path));
        file.Write("new", 3);
        file.Commit();
        EXPECT_EQ(fs::status(path).permissions(), c.kept) << std::oct << unsigned(c.old);
    }
}

TEST(MAtomicFileStream, WithoutCommitTheOldFileStays)
{
    test::TempDir dir;
    const fs::path path = dir.Path() / "state";
    WriteFile(path, "old");
    {
        MAtomicFileStream file(PathText(path));
        file.Write("half written", 12);
    } // an exception left the writer here
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string> {"state"});
}

TEST(MAtomicFileStream, FailuresNameTheTargetAndLeaveItAlone)
{
    test::TempDir dir;
    std::string message;
    // No folder to put the temporary file in.
    const fs::path missing = dir.Path() / "missing" / "file.xml";
    EXPECT_EQ(CodeOf([&] { MAtomicFileStream file(PathText(missing)); }, &message), 0x101);
    EXPECT_NE(message.find(missing.string()), std::string::npos) << message;
    EXPECT_NE(message.find("could not be created"), std::string::npos) << message;

    // A folder stands where the file should go: the rename fails at the commit.
    const fs::path folder = dir.Path() / "folder";
    fs::create_directory(folder);
    WriteFile(folder / "inside", "kept");
    MAtomicFileStream file(PathText(folder));
    file.Write("data", 4);
    EXPECT_EQ(CodeOf([&] { file.Commit(); }, &message), 0x101);
    EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
    EXPECT_EQ(ReadFile(folder / "inside"), "kept");
    EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string> {"folder"}) << "the temporary file is gone";
    EXPECT_EQ(file.GetPath().ToUTF8(), folder.string());
}
