/*
 * Tests SpawnProcess with waiting: it reports each exit code, and it finds a bare program name
 * only when asked to search PATH.
 */
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(Process, WaitingGivesTheExitCode)
{
    struct Case {
        const char* script;
        int code;
    };
    // A shell killed by signal 9 is reported as 128 + 9 = 137.
    const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"exit 255", 255}, {"kill -9 $$", 128 + 9}};
    for (const Case& c : cases) {
        int code = -1;
        ASSERT_TRUE(platform::SpawnProcess("/bin/sh", {"sh", "-c", c.script}, false, true, code)) << c.script;
        EXPECT_EQ(code, c.code) << c.script;
    }
}

TEST(Process, PathIsSearchedOnlyWhenAsked)
{
    int code = -1;
    EXPECT_TRUE(platform::SpawnProcess("true", {"true"}, true, true, code));
    EXPECT_EQ(code, 0);
    // Cleared so the ENOENT check shows that this failed call set it.
    errno = 0;
    EXPECT_FALSE(platform::SpawnProcess("true", {"true"}, false, true, code));
    EXPECT_EQ(errno, ENOENT);
}
