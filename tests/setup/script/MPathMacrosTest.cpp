/*
 * Tests MPathMacros expansion. An {id} is matched without regard to case and becomes a system
 * folder or an added directory value, while an unknown id stays as written. The 64-bit names exist
 * only after Create(true). Values that name themselves stop after a bounded number of passes and
 * within MaxExpandedLength. SystemRoot points the system-root environment variable at another
 * folder for one test, which changes what MFile::GetSystemPath returns, and restores the saved
 * value when it is destroyed.
 */
#include "setup/script/MPathMacros.h"

#include "foundation/system/MFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Points the system folders at another root for one test.
class SystemRoot {
public:
    // The folder is created before the variable points at it, so the system paths derived from it
    // can be found.
    explicit SystemRoot(const std::string& path) : previous_(std::getenv("TARNWICK_SYSTEM_ROOT"))
    {
        std::filesystem::create_directories(path);
        setenv("TARNWICK_SYSTEM_ROOT", path.c_str(), 1);
    }
    // Writes the saved text back with setenv.
    ~SystemRoot() { setenv("TARNWICK_SYSTEM_ROOT", previous_.c_str(), 1); }

private:
    std::string previous_;
};

// Converts the result to UTF-8 so it compares directly with std::string expectations.
std::string Expand(const MPathMacros& macros, const char* text) { return macros.Expand(text).ToUTF8(); }

TEST(MPathMacros, ExpandsSystemFoldersAndDirectories)
{
    MPathMacros macros;
    macros.Create(false);
    const std::string programs = MFile::GetSystemPath(5).ToUTF8();
    const std::string userData = MFile::GetSystemPath(1).ToUTF8();
    // The value itself holds a macro, so using {destination} expands {userdata} as well.
    macros.Add("destination", "{userdata}/Product");
    macros.Add("destination", "/elsewhere");
    struct Case {
        const char* text;
        std::string expected;
    };
    // The uppercase row shows that id matching ignores case. An unknown id, or a folder the system
    // lacks, is left in the text braces and all.
    const Case cases[] = {
        {"{programfiles}/a", programs + "/a"},
        {"{PROGRAMFILES}/a", programs + "/a"},
        {"{programfiles32}", programs},
        {"{programfiles64}", "{programfiles64}"}, // no 64-bit names without a 64-bit choice
        {"{destination}/x", userData + "/Product/x"}, // the first entry wins, expanded fully
        {"{.exe}", ".exe"},
        {"{nosuchid}", "{nosuchid}"},
        {"{system}", "{system}"}, // a folder this system does not have
        {"{temp}", MFile::GetSystemPath(19).ToUTF8()},
        {"no macro", "no macro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(macros, c.text), c.expected) << c.text;
}

// Under a root whose name ends in " (x86)", system folder 5 contains that part. After
// Create(true), {programfiles} and {programfiles64} give <sandbox>/Root/opt without it, while
// {programfiles32} keeps it.
TEST(MPathMacros, A64BitChoiceDropsTheX86PartFromThePlainAndThe64Names)
{
    // The test environment must already set this variable, because its value is the base of both
    // expected paths.
    const std::string sandbox = std::getenv("TARNWICK_SYSTEM_ROOT");
    SystemRoot root(sandbox + "/Root (x86)");
    const std::string with = MFile::GetSystemPath(5).ToUTF8();
    const std::string without = sandbox + "/Root/opt";
    // Guards the premise: without " (x86)" in the path, the comparisons below would prove nothing.
    ASSERT_NE(with.find(" (x86)"), std::string::npos);

    MPathMacros macros;
    macros.Create(false);
    EXPECT_EQ(Expand(macros, "{programfiles}"), with);
    EXPECT_EQ(Expand(macros, "{programfiles32}"), with);
    EXPECT_EQ(Expand(macros, "{programfiles64}"), "{programfiles64}");

    // Calling Create again with true changes the results, so the 64-bit names become defined from
    // here on.
    macros.Create(true);
    EXPECT_EQ(Expand(macros, "{programfiles}"), without);
    EXPECT_EQ(Expand(macros, "{programfiles64}"), without);
    EXPECT_EQ(Expand(macros, "{programfiles32}"), with);
    EXPECT_EQ(Expand(macros, "{components64}"), sandbox + "/Root/usr/local/lib");
    EXPECT_TRUE(MIsWindows64Bit());
}

// Two entries exist, so expansion makes two passes plus one more: three passes, each putting one
// more 'a' in front, which gives "aaa{self}".
TEST(MPathMacros, ValuesNamingThemselvesEndWithinTheBounds)
{
    MPathMacros macros;
    macros.Add("self", "a{self}");
    macros.Add("double", "{double}{double}");
    const std::string self = Expand(macros, "{self}");
    EXPECT_EQ(self, "aaa{self}"); // one pass per entry and one more
    // Each pass doubles the text, so the test only checks that the result stays within
    // MaxExpandedLength and still holds an unexpanded name.
    const std::string doubled = Expand(macros, "{double}");
    EXPECT_LE(doubled.size(), size_t(MPathMacros::MaxExpandedLength));
    EXPECT_NE(doubled.find("{double}"), std::string::npos);
}

} // namespace
