/*
 * Tests MFile::GetSystemPath, which maps an integer kind to a folder path. When the sandbox root
 * variable names a root other than "/", every folder is expected to lie below that root. This
 * includes folders taken from the XDG user-directories file or from XDG_DATA_HOME that point
 * outside it. With the root set to "/" or unset, the plain system paths come back. Kinds without a
 * folder throw MException with a reason after a fixed prefix. The tests change environment
 * variables through EnvironmentScope objects held for a block.
 */
#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "tests/foundation/system/FileTestSupport.h"
#include "tests/support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using test::EnvironmentScope;
using test::MakeFile;

namespace {

// The root is read again on every call, so the values that EnvironmentScope sets inside a test are
// seen.
std::string Root() { return std::getenv("TARNWICK_SYSTEM_ROOT"); }

// GetSystemPath throws for kinds without a folder, so this helper throws too.
std::string Path(int kind) { return MFile::GetSystemPath(kind).ToUTF8(); }

std::string TemporaryBase()
{
    const char* value = std::getenv("TMPDIR");
    // An unset TMPDIR, an empty one, or one not starting with '/' falls back to /tmp. For example,
    // "tmp/x" gives "/tmp".
    std::string base = value && *value == '/' ? value : "/tmp";
    // One trailing slash is cut, so "/var/tmp/" gives "/var/tmp". "/" alone is kept because its
    // size is 1.
    if (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

TEST(MSystemFolders, EveryKindLiesBelowTheSandbox)
{
    struct Case {
        int kind;
        std::string below;
    };
    // Kind 13 has no folder and is checked with the throwing kinds. Kind 19 is the temporary base
    // placed under the root. Kind 20 is a private temporary folder under the data folder.
    const Case cases[] = {
        {0, "/var/lib/Tarnwick"},
        {1, "/home/.local/share/Tarnwick"},
        {2, "/home"},
        {3, "/home/Documents"},
        {4, "/home/Documents"},
        {5, "/opt"},
        {6, "/usr/local/lib"},
        {7, "/usr/local/share/applications"},
        {8, "/home/.local/share/applications"},
        {9, "/usr/local/share/applications"},
        {10, "/home/.local/share/applications"},
        {11, "/home/Desktop"},
        {12, "/home/Desktop"},
        {14, "/usr/local/share/fonts"},
        {15, "/home/Downloads"},
        {16, "/home/Music"},
        {17, "/home/Pictures"},
        {18, "/home/Videos"},
        {19, TemporaryBase()},
        {20, "/home/.local/share/Tarnwick/!temp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Path(c.kind), Root() + c.below) << "kind " << c.kind;
}

TEST(MSystemFolders, KindsWithoutAFolderThrow)
{
    // 13 is a gap and 21 lies just past kind 20. -1 and 1000 are out of range.
    for (const int kind : {13, 21, -1, 1000}) {
        try {
            MFile::GetSystemPath(kind);
            ADD_FAILURE() << "kind " << kind << " gave a folder";
        } catch (const MException& e) {
            const std::string message = e.GetMessage().ToUTF8();
            // rfind with position 0 only looks at the start, so this is a starts-with test.
            EXPECT_EQ(message.rfind("Could not retrieve system path. ", 0), 0u) << message;
            // The message must be longer than the prefix, so some reason text follows it.
            EXPECT_GT(message.size(), std::string("Could not retrieve system path. ").size())
                << "with the reason";
            EXPECT_EQ(e.GetCode(), MErrorGeneral);
        }
    }
}

TEST(MSystemFolders, PrivateTemporaryFolderIsCreated)
{
    const fs::path folder = Root() + "/home/.local/share/Tarnwick/!temp";
    // Removing the folder first makes the call below the one that has to create it.
    fs::remove_all(folder);
    EXPECT_EQ(Path(20), folder.string());
    EXPECT_TRUE(fs::is_directory(folder));
    // The second call finds the folder already there and must return the same path.
    EXPECT_EQ(Path(20), folder.string()) << "the same text on every call";
}

TEST(MSystemFolders, UserDirectoriesFileIsHonoured)
{
    // The random seed in the name gives each run its own config folder.
    const std::string config
        = Root() + "/config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    EnvironmentScope configHome("XDG_CONFIG_HOME", config);
    // The lines cover a comment, a UTF-8 name, an absolute path with a trailing slash, "$HOME/"
    // alone, leading spaces with escaped quotes, an unquoted relative value, and a key that only
    // starts with a known key.
    MakeFile(config + "/user-dirs.dirs",
             "# written by the desktop\n"
             "XDG_DOCUMENTS_DIR=\"$HOME/Meine Dokumente \xC3\x9C\"\n"
             "XDG_DESKTOP_DIR=\"/srv/desk/\"\n"
             "XDG_MUSIC_DIR=\"$HOME/\"\n"
             "  XDG_PICTURES_DIR=\"$HOME/say \\\"cheese\\\"\"\n"
             "XDG_VIDEOS_DIR=relative/ignored\n"
             "XDG_DOWNLOAD_DIR_EXTRA=\"$HOME/not this\"\n");
    const std::string home = Root() + "/home";
    EXPECT_EQ(Path(4), home + "/Meine Dokumente \xC3\x9C");
    // Kinds 3 and 4 both follow XDG_DOCUMENTS_DIR.
    EXPECT_EQ(Path(3), home + "/Meine Dokumente \xC3\x9C");
    EXPECT_EQ(Path(12), Root() + "/srv/desk") << "a folder outside home moves below the sandbox too";
    EXPECT_EQ(Path(16), home) << "a disabled folder is the home folder";
    EXPECT_EQ(Path(17), home + "/say \"cheese\"");
    // The unquoted relative videos entry is ignored, and the _EXTRA key does not set downloads, so
    // both keep their defaults.
    EXPECT_EQ(Path(18), home + "/Videos");
    EXPECT_EQ(Path(15), home + "/Downloads");
    fs::remove_all(config);
}

TEST(MSystemFolders, DataHomeOutsideTheSandboxMovesBelowIt)
{
    {
        // This data home already lies inside the root, so it is used as it is.
        EnvironmentScope dataHome("XDG_DATA_HOME", Root() + "/data home");
        EXPECT_EQ(Path(1), Root() + "/data home/Tarnwick");
        EXPECT_EQ(Path(10), Root() + "/data home/applications");
    }
    EnvironmentScope dataHome("XDG_DATA_HOME", "/elsewhere/share");
    // An absolute data home outside the root gets the root put in front of it.
    EXPECT_EQ(Path(1), Root() + "/elsewhere/share/Tarnwick");
}

TEST(MSystemFolders, WithoutTheSandboxTheSystemFoldersAreUsed)
{
    const std::string home = Root() + "/plain home";
    EnvironmentScope homeScope("HOME", home);
    {
        // A root of "/" counts as no sandbox: paths come back without a prefix.
        EnvironmentScope rootIsNoSandbox("TARNWICK_SYSTEM_ROOT", "/");
        EXPECT_EQ(Path(5), "/opt");
        EXPECT_EQ(Path(2), home);
    }
    // std::nullopt leaves the variable unset for the rest of the test.
    EnvironmentScope noRoot("TARNWICK_SYSTEM_ROOT", std::nullopt);
    EXPECT_EQ(Path(0), "/var/lib/Tarnwick");
    EXPECT_EQ(Path(1), home + "/.local/share/Tarnwick");
    EXPECT_EQ(Path(2), home);
    EXPECT_EQ(Path(4), home + "/Documents");
    EXPECT_EQ(Path(5), "/opt");
    EXPECT_EQ(Path(9), "/usr/local/share/applications");
    // Without a sandbox, kind 19 is just TMPDIR or /tmp.
    EXPECT_EQ(Path(19), TemporaryBase());
}
