// The shell form of a machine without fonts (tests/support/WithoutFonts.h),
// which the installer's runs use: the folder is hidden for the command alone.
#include "tests/support/WithoutFonts.h"
#include "tests/setup/program/SetupProgramFixture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace test;

// Whether the mount table of this process's namespace holds a mount on the folder.
bool HasMountOn(const fs::path& folder)
{
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point == folder.string())
            return true;
    }
    return false;
}

// Many systems mount "/" shared, so that a mount made in a namespace copied
// from it appears in the first one too. The command's namespace keeps its
// mount to itself: run from a namespace of the test's own whose mounts are
// all shared (cut off from the machine's before), the folder is hidden for
// the command and stays as it was outside.
TEST(WithoutFonts, TheShellFormHidesTheFolderOnlyForItsCommandWhereTheMountsAreShared)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the folder is hidden in a mount namespace, which only the administrator may make";
    if (!PrivateMountsPossible())
        GTEST_SKIP() << NoPrivateMounts;
    TempDir dir;
    const fs::path folder = dir.Path() / "fonts";
    fs::create_directories(folder);
    WriteBytes(folder / "font.ttf", "a font");
    const int code = InChild([&] {
        if (!HideFolders({}) || mount(nullptr, "/", nullptr, MS_REC | MS_SHARED, nullptr) != 0)
            _exit(10);
        if (std::system(WithFolderHidden("test ! -e " + Quoted(folder / "font.ttf"), folder).c_str()) != 0)
            _exit(11);
        if (HasMountOn(folder))
            _exit(12);
        if (!fs::exists(folder / "font.ttf"))
            _exit(13);
    });
    EXPECT_EQ(code, 0) << "10: no namespace with shared mounts, 11: not hidden for the command, "
                          "12: a mount left on the folder outside, 13: the font hidden outside";
}

} // namespace
