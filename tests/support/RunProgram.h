#pragma once

// Runs a program of the build with an argument vector (no word splitting),
// optional environment settings, and collects its exit code and output.

#include "platform/Process.h"
#include "tests/support/ExternalTool.h"
#include "tests/support/TempDir.h"

#include <string>
#include <vector>

namespace test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// settings are "NAME=value" words put before the program.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::vector<std::string>& settings = {})
{
    TempDir dir;
    const std::string out = (dir.Path() / "out").string();
    const std::string err = (dir.Path() / "err").string();
    // The shell only redirects; the words reach the program as given.
    std::vector<std::string> words = {"sh", "-c", "exec env \"$@\" >'" + out + "' 2>'" + err + "'", "sh"};
    words.insert(words.end(), settings.begin(), settings.end());
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProgramResult result;
    if (!platform::SpawnProcess("/bin/sh", words, false, true, result.exitCode))
        result.exitCode = -1;
    result.out = ReadFile(out);
    result.err = ReadFile(err);
    return result;
}

} // namespace test
