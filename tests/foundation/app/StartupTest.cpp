// The start-up from main to the end of the process, seen from outside: a
// probe program with a module of its own (tests/programs/StartupProbe.cpp).
#include "foundation/core/MException.h"
#include "tests/foundation/app/AppTestSupport.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test::RunProgram;

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(StartupTest, ArgumentsReachTheModuleAsGiven)
{
    const test::ProgramResult run
        = RunProgram(TARNWICK_STARTUP_PROBE, {"two words", "Grüße \xE2\x82\xAC", "\"quoted\"", ""});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, run.out.find("name:")),
              Lines({"arg:two words", "arg:Grüße \xE2\x82\xAC", "arg:\"quoted\"", "arg:"}));
    EXPECT_TRUE(Contains(run.out, "name:startup-probe\n"));
    EXPECT_TRUE(Contains(run.out, "\ndestroyed\n"));
}

TEST(StartupTest, NoArgumentsGiveAnEmptyList)
{
    const test::ProgramResult run = RunProgram(TARNWICK_STARTUP_PROBE, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("name:", 0), 0u) << "no argument line before the name: " << run.out;
}

TEST(StartupTest, InitializeThatThrowsShowsTheMessageAndStillDestroysTheModule)
{
    const test::ProgramResult run = RunProgram(TARNWICK_STARTUP_PROBE, {}, {"PROBE_MODE=throw"});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, "X.\n");
    EXPECT_EQ(run.out, "destroyed\n");
}

TEST(StartupTest, WithoutAModuleTheProgramEndsWithMinusOne)
{
    const test::ProgramResult run = RunProgram(TARNWICK_STARTUP_PROBE, {"a"}, {"PROBE_MODE=nomodule"});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.out, "");
}

TEST(StartupTest, HardwareFaultsWriteTheCrashTextAndEndWith255)
{
    struct Case {
        const char* mode;
        const char* code;
    };
    const Case cases[] = {
        {"PROBE_MODE=fault", "code b."},
        {"PROBE_MODE=raise:8", "code 8."},
        {"PROBE_MODE=raise:7", "code 7."},
        {"PROBE_MODE=raise:4", "code 4."},
    };
    for (const Case& c : cases) {
        const test::ProgramResult run = RunProgram(TARNWICK_STARTUP_PROBE, {}, {c.mode});
        EXPECT_EQ(run.exitCode, 255) << c.mode << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, "An exception has occured in the application, "))
            << c.mode << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, std::string(c.code) + " Please")) << c.mode << ": " << run.err;
        EXPECT_FALSE(Contains(run.out, "destroyed")) << c.mode << ": the module is not touched after a fault";
    }
}

// A copy of a probe in a folder of the sandbox, where a resource file can lie beside it.
fs::path CopyProbe(const test::TempDir& dir, const char* probe, const std::string& name)
{
    const fs::path copy = dir.Path() / name;
    fs::copy_file(probe, copy);
    return copy;
}

// The program's file is the path the system gives only while that path
// names the file that runs: once the file was removed or replaced, the path
// names none or another file, and the module has no file.
TEST(StartupTest, TheProgramsFileIsKnownOnlyWhileItIsTheFileThatRuns)
{
    test::TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::string> settings;
        bool known;
    };
    const Case cases[] = {
        {"tool (deleted)", {}, true}, // named like the system's mark of a removed file
        {"removed", {"PROBE_MODE=removed"}, false},
        {"replaced", {"PROBE_MODE=replaced"}, false},
        // Another file at the name the system gives a removed file, on the same device.
        {"marked", {"PROBE_MODE=marked"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path copy = CopyProbe(dir, TARNWICK_STARTUP_PROBE, c.name);
        const test::ProgramResult run = RunProgram(copy.string(), {}, c.settings);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(Contains(run.out, "\npath:" + (c.known ? copy.string() : std::string()) + "\n"))
            << run.out;
    }
}

TEST(StartupTest, ResourceFileBesideTheProgramIsReadOnlyWithoutBuiltInResources)
{
    test::TempDir dir;
    const fs::path plain = CopyProbe(dir, TARNWICK_STARTUP_PROBE, "tool");
    test::WriteFile(dir.Path() / "tool.mrf", test::SmallLibraryWithOneResource());
    test::ProgramResult run = RunProgram(plain.string(), {});
    EXPECT_TRUE(Contains(run.out, "name:tool\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "path:" + plain.string() + "\n")) << run.out;
    EXPECT_TRUE(Contains(run.out, "resources:1\n")) << run.out;

    const fs::path linked = CopyProbe(dir, TARNWICK_STARTUP_PROBE_RESOURCES, "linked.bin");
    test::WriteFile(dir.Path() / "linked.mrf", test::SmallLibraryWithOneResource());
    run = RunProgram(linked.string(), {});
    EXPECT_TRUE(Contains(run.out, "name:linked\n")) << run.out;
    EXPECT_TRUE(Contains(run.out,
                         "resources:2\nroot:solution\nresource:first:first resource\n\n"
                         "resource:second:second resource, deflated when packed\n\ndestroyed\n"))
        << "the built-in block wins: " << run.out;
}

} // namespace
