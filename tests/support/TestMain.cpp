// Every test program runs inside a sandbox: the system folders, the registry and
// the home folder all live below a temporary directory, never the real ones.
#include "platform/window/Headless.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    test::TempDir sandbox;
    const std::string root = sandbox.Path().string();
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
