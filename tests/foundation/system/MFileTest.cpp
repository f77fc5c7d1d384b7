/*
 * Table-driven tests for the MFile path-text helpers, MSplitPath, MakeAbsolutePath,
 * JoinPathContained, IsURL and FormatSize. Each helper is wrapped as an Operation of two MStrings
 * so one table can drive them all, with the second argument ignored by helpers that take one.
 * Tests that depend on the process's current directory change it through CurrentDirectoryScope, or
 * by hand, and restore it before checking.
 */
#include "foundation/system/MFile.h"

#include "foundation/containers/MStringList.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Operation = std::function<MString(const MString&, const MString&)>;

// One table row: the helper's name and arguments are printed when the result differs from the
// expected text.
struct PathCase {
    const char* name;
    Operation operation;
    MString first;
    MString second;
    const char* expected;
};

// One-argument helpers are wrapped to fit the two-argument Operation signature; the second MString
// is ignored.
const Operation directory = [](const MString& p, const MString&) { return MFile::GetDirectory(p); };
const Operation fileName = [](const MString& p, const MString&) { return MFile::GetFileName(p); };
const Operation extension = [](const MString& p, const MString&) { return MFile::GetExtension(p); };
const Operation withoutExtension
    = [](const MString& p, const MString&) { return MFile::GetFileNameWithoutExtension(p); };
const Operation removeExtension = [](const MString& p, const MString&) { return MFile::RemoveExtension(p); };
// These helpers already take two MStrings and are stored directly.
const Operation changeExtension = MFile::ChangeExtension;
const Operation join = MFile::JoinPath;
const Operation relative = MFile::GetRelativePath;
const Operation native = [](const MString& p, const MString&) { return MFile::ToNativePath(p); };

// Runs with the process's current directory set to a directory of its own.
class CurrentDirectoryScope {
public:
    // Saves the current directory, then enters a new temporary folder; the destructor switches
    // back to the saved one.
    CurrentDirectoryScope() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir_.Path());
    }
    ~CurrentDirectoryScope() { std::filesystem::current_path(previous_); }
    // Returns the canonical form, the one the expected paths below are built from.
    std::string Path() const { return std::filesystem::canonical(dir_.Path()).string(); }

private:
    test::TempDir dir_;
    std::filesystem::path previous_;
};

} // namespace

TEST(MFile, PathTextTable)
{
    // Worked examples. JoinPath("a", "../../x"): the first ".." removes "a", and the second has
    // nothing left to climb, so "../x" remains. GetRelativePath("/a/c/d", "/a/b"): the two paths
    // share "/a", one step climbs out of b, and "c/d" follows, giving "../c/d".
    const PathCase cases[] = {
        // Taking a path apart: "\" is found first, else "/"
        {"GetDirectory", directory, "/a/b/c.txt", "", "/a/b"},
        {"GetDirectory", directory, "/x\\a/b", "", "/x"}, // the backslash is found first
        {"GetDirectory", directory, "a\\b\\c", "", "a\\b"},
        {"GetDirectory", directory, "file", "", ""},
        {"GetDirectory", directory, "/a", "", "/"}, // right below the root
        {"GetDirectory", directory, "\\a", "", "/"},
        {"GetDirectory", directory, "/", "", ""}, // walks upwards end at the root
        {"GetDirectory", directory, "", "", ""},
        {"GetFileName", fileName, "/a/b/c.txt", "", "c.txt"},
        {"GetFileName", fileName, "/x\\a/b", "", "a/b"},
        {"GetFileName", fileName, "plain", "", "plain"},
        {"GetFileName", fileName, "/a/", "", ""},
        {"GetExtension", extension, "/dir.x/file", "", ""},
        {"GetExtension", extension, "archive.tar.gz", "", "gz"},
        {"GetExtension", extension, "a\\b.TXT", "", "TXT"},
        {"GetExtension", extension, "name.", "", ""},
        {"GetFileNameWithoutExtension", withoutExtension, "archive.tar.gz", "", "archive.tar"},
        {"GetFileNameWithoutExtension", withoutExtension, "/dir.x/file", "", "file"},
        {"RemoveExtension", removeExtension, "/a/b.txt", "", "/a/b"},
        {"RemoveExtension", removeExtension, "a/b.", "", "a/b."}, // the dot stays
        {"RemoveExtension", removeExtension, "a.d/b", "", "a.d/b"},
        {"ChangeExtension", changeExtension, "a/b.txt", "xml", "a/b.xml"},
        {"ChangeExtension", changeExtension, "a.d/b", "xml", "a.d/b.xml"},
        {"ChangeExtension", changeExtension, "a/b.", "xml", "a/b.xml"},
        {"ChangeExtension", changeExtension, "b", "xml", "b.xml"},
        {"ChangeExtension", changeExtension, "a.d\\b", "xml", "a.d\\b.xml"},
        // Joining: "/" only, a leading run of ".." climbs out
        {"JoinPath", join, "a/b", "../c", "a/c"},
        {"JoinPath", join, "a", "../../x", "../x"},
        {"JoinPath", join, "/", "../x", "/../x"},
        {"JoinPath", join, "..", "..", "../.."},
        {"JoinPath", join, "a/..", "../x", "a/../../x"}, // a ".." directory cannot be shortened
        {"JoinPath", join, "a/", "/b", "a/b"},
        {"JoinPath", join, "", "b", "b"},
        {"JoinPath", join, "a", "", "a"},
        {"JoinPath", join, "/a", "..", "/"},
        {"JoinPath", join, "/a/b", "./c/../d", "/a/b/./c/../d"}, // only the leading run is resolved
        // Relative paths: the root is shared by two absolute paths
        {"GetRelativePath", relative, "/a/b/c", "/a", "b/c"},
        {"GetRelativePath", relative, "/a", "/a/b", ".."},
        {"GetRelativePath", relative, "/a/c/d", "/a/b", "../c/d"},
        {"GetRelativePath", relative, "/x", "/y", "../x"},
        {"GetRelativePath", relative, "/A/B", "/a/b", ""}, // equal as MString compares
        {"GetRelativePath", relative, "/a/B/c", "/a/b", "c"},
        {"GetRelativePath", relative, "a/b", "/a", "a/b"}, // relative vs absolute: nothing shared
        {"GetRelativePath", relative, "/a/b", "a", "/a/b"},
        {"GetRelativePath", relative, "a/b", "c", "a/b"},
        {"GetRelativePath", relative, "a/b", "", "a/b"},
        {"GetRelativePath", relative, "/", "/a", ".."},
        {"ToNativePath", native, "/a/b", "", "/a/b"},
    };
    // Each row prints the helper's name and both arguments when its result differs.
    for (const PathCase& c : cases)
        EXPECT_EQ(c.operation(c.first, c.second).ToUTF8(), c.expected)
            << c.name << "(\"" << c.first.ToUTF8() << "\", \"" << c.second.ToUTF8() << "\")";
}

TEST(MFile, SplitPathDropsEmptyComponentsAndSplitsAtSlashOnly)
{
    // Splitting happens only at "/", and empty pieces from doubled and trailing slashes are
    // dropped; the backslash stays inside "b\c".
    const MStringList parts = MSplitPath("//a/b\\c//d/");
    ASSERT_EQ(parts.GetCount(), 3);
    EXPECT_EQ(parts.Join("|").ToUTF8(), "a|b\\c|d");
    // The root alone yields no components.
    EXPECT_EQ(MSplitPath("/").GetCount(), 0);
}

TEST(MFile, MakeAbsolutePathTable)
{
    CurrentDirectoryScope current;
    const std::string cwd = current.Path();
    // Backslashes become slashes and trailing separators are dropped; relative paths go under the
    // current directory, and "c:\Data" is treated as relative.
    const struct {
        MString path;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"/Data/x/", "/Data/x"},
        {"\\Data\\x\\", "/Data/x"},
        {"/", "/"}, // the root stays the root
        {"\\", "/"},
        {"x.txt", cwd + "/x.txt"},
        {"sub\\x.txt", cwd + "/sub/x.txt"},
        {"sub/", cwd + "/sub"},
        {"c:\\Data", cwd + "/c:/Data"}, // no drive letters here: relative
    };
    for (const auto& c : cases)
        EXPECT_EQ(MFile::MakeAbsolutePath(c.path).ToUTF8(), c.expected) << c.path.ToUTF8();
}

TEST(MFile, MakeAbsolutePathBelowTheRootAddsNoSecondSeparator)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    // With "/" as the current directory, joining must give "/x", not "//x".
    std::filesystem::current_path("/");
    const std::string made = MFile::MakeAbsolutePath("x").ToUTF8();
    // Restored before the check, so a failure does not leave the process at the root.
    std::filesystem::current_path(previous);
    EXPECT_EQ(made, "/x");
}

TEST(MFile, MakeAbsolutePathLeavesThePathRelativeWhenTheCurrentDirectoryIsGone)
{
    CurrentDirectoryScope outer;
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    // Removes the folder the process is in, so the current directory can no longer be found; the
    // path then only has its separators normalized and the trailing one dropped.
    std::filesystem::remove(outer.Path() + "/gone");
    EXPECT_EQ(MFile::MakeAbsolutePath("a\\b/").ToUTF8(), "a/b") << "not placed below the root";
}

TEST(MFile, MakeAbsolutePathKeepsNamesThatAreNotUTF8)
{
    CurrentDirectoryScope outer;
    // A directory whose name holds a byte that is no UTF-8: it must come back as that byte.
    const std::string name = "dir\xE9";
    std::filesystem::create_directory(name);
    std::filesystem::current_path(name);
    const std::string made = MFile::MakeAbsolutePath("f").ToUTF8();
    EXPECT_EQ(made, outer.Path() + "/" + name + "/f");
}

TEST(MFile, JoinPathContainedAcceptsPlainNamesOnly)
{
    const struct {
        MString relative;
        const char* expected; // null: refused
    } cases[] = {
        {"a/b", "/base/a/b"},
        {"a\\b", "/base/a/b"},
        {"name.txt", "/base/name.txt"},
        {"...", "/base/..."},
        {"a..b/c", "/base/a..b/c"},
        {"..", nullptr},
        {"a/../b", nullptr},
        {"a\\..\\b", nullptr},
        {"/etc", nullptr},
        {"\\etc", nullptr},
        {"a/./b", nullptr},
        {".", nullptr},
        {"a//b", nullptr},
        {"a/", nullptr},
        {"", nullptr},
        {MString::FromUnits(u"a\0b", 3), nullptr}, // NUL inside
        // Characters that look like raw "." and "/" bytes are plain characters of one name.
        {MString::FromUnits(u"\U0010FE2E\U0010FE2E", 4), "/base/\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAE"},
        {MString::FromUnits(u"a\U0010FE2Fb", 4),
         "/base/a\xF4\x8F\xB8\xAF"
         "b"},
    };
    for (const auto& c : cases) {
        std::string message;
        MString joined;
        // CodeOf gives -1 when the call throws nothing, otherwise the thrown code, and fills
        // message with the error text.
        const int64_t code
            = test::CodeOf([&] { joined = MFile::JoinPathContained("/base", c.relative); }, &message);
        if (c.expected) {
            EXPECT_EQ(code, -1) << c.relative.ToUTF8() << ": " << message;
            EXPECT_EQ(joined.ToUTF8(), c.expected);
        } else {
            EXPECT_EQ(code, MErrorInvalidArgument) << "accepted: " << c.relative.ToUTF8();
            // A refused name must appear in quotes in the error message.
            EXPECT_NE(message.find("\"" + c.relative.ToUTF8() + "\""), std::string::npos) << message;
        }
    }
    // A trailing slash on the base adds no second separator; with an empty base the relative path
    // comes back unchanged.
    EXPECT_EQ(MFile::JoinPathContained("/base/", "a").ToUTF8(), "/base/a");
    EXPECT_EQ(MFile::JoinPathContained("", "a/b").ToUTF8(), "a/b");
}

// What reaches the disk is the name that was checked: one component below the base.
TEST(MFile, ContainedNamesReachTheDiskAsOneComponent)
{
    const test::TempDir dir;
    const std::filesystem::path base = dir.Path() / "base";
    std::filesystem::create_directory(base);
    const struct {
        std::u16string name;
        std::string onDisk;
    } cases[] = {
        {u"a\U0010FE2Fb",
         "a\xF4\x8F\xB8\xAF"
         "b"},
        {u"\U0010FE2E\U0010FE2E\U0010FE2Fescaped", // "../escaped" if written as bytes
         "\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAF"
         "escaped"},
    };
    for (const auto& c : cases) {
        // After the join, CreatePath makes the folder. NamesIn must then show exactly one entry
        // below base and nothing new beside it, so the name neither climbed out nor split into
        // folders.
        const MString joined = MFile::JoinPathContained(
            MString::FromUTF8(base.string()), MString::FromUnits(c.name.data(), int32_t(c.name.size())));
        MFile::CreatePath(joined);
        EXPECT_EQ(test::NamesIn(base), std::vector<std::string> {c.onDisk});
        EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string> {"base"});
        // Clears the entry so the next case starts with an empty base.
        std::filesystem::remove_all(base / c.onDisk);
    }
}

TEST(MFile, IsURLFindsTheSchemeSeparatorAnywhere)
{
    EXPECT_TRUE(MFile::IsURL("http://example.invalid/x"));
    EXPECT_TRUE(MFile::IsURL("FILE://x"));
    // ":/" is not enough; only "://" counts as the scheme separator.
    EXPECT_FALSE(MFile::IsURL("/a/b:/c"));
    EXPECT_FALSE(MFile::IsURL(""));
}

TEST(MFile, FormatSizeTable)
{
    // Values below 10240 stay in B; from there the value is divided by 1024 and the remainder
    // dropped, moving up one unit each time it reaches 10240, with GB the largest unit. So
    // 10485759 gives 10239 kB, 3221225472 gives 3072 MB, and INT64_MAX gives 8589934591 GB.
    const struct {
        int64_t bytes;
        const char* expected;
    } cases[] = {
        {0, "0 B"},
        {-5, "-5 B"},
        {10239, "10239 B"},
        {10240, "10 kB"},
        {10485759, "10239 kB"},
        {10485760, "10 MB"},
        {3221225472, "3072 MB"},
        {10737418239, "10239 MB"},
        {10737418240, "10 GB"},
        {INT64_MAX, "8589934591 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MFile::FormatSize(c.bytes).ToUTF8(), c.expected) << c.bytes;
}
