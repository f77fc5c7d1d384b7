// Every test program runs inside a sandbox: the system folders, the registry and
// the home folder all live below a temporary directory, never the real ones.
#include "platform/window/Headless.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string_view>

int main(int argc, char** argv)
{
    // A death test's child of the "threadsafe" style runs the program again and
    // never returns here: it keeps the sandbox of the run that started it
    // (given to it in the environment), so that it leaves no sandbox behind.
    const char* inherited = std::getenv("TARNWICK_SYSTEM_ROOT");
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
        deathTestChild
            = deathTestChild || std::string_view(argv[i]).starts_with("--gtest_internal_run_death_test");
    std::optional<test::TempDir> sandbox;
    if (!deathTestChild || !inherited || !*inherited)
        sandbox.emplace();
    const std::string root = sandbox ? sandbox->Path().string() : std::string(inherited);
    setenv("TARNWICK_SYSTEM_ROOT", root.c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    // The folder variables would point outside the sandbox.
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR",
          "XDG_DOWNLOAD_DIR", "XDG_MUSIC_DIR", "XDG_PICTURES_DIR", "XDG_VIDEOS_DIR"})
        unsetenv(name);
    setenv("TARNWICK_WINDOW_SYSTEM", "headless", 1);
    // Timers and clocks of the headless window system follow a virtual clock that tests drive.
    platform::window::headless::UseVirtualClock(true);

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
