#pragma once

// Runs the peer tools that serve as oracles (python3, bzip2, md5sum, openssl)
// on bytes made by a test, through files in a temporary directory.

#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace test {

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The standard output of a shell command fed with the bytes on its standard
// input; nothing when the command fails.
inline std::optional<std::string> RunTool(const std::string& command, const std::string& input)
{
    TempDir dir;
    const std::string path = dir.Path().string();
    WriteFile(dir.Path() / "in", input);
    const std::string line = command + " < '" + path + "/in' > '" + path + "/out'";
    if (std::system(line.c_str()) != 0)
        return std::nullopt;
    return ReadFile(dir.Path() / "out");
}

// Runs a python3 program (Debian's own interpreter) with the bytes on its
// standard input (sys.stdin.buffer) and returns what it wrote to sys.stdout.buffer.
inline std::optional<std::string> RunPython(const std::string& program, const std::string& input)
{
    TempDir scripts;
    const std::filesystem::path script = scripts.Path() / "oracle.py";
    WriteFile(script, program);
    return RunTool("/usr/bin/python3 '" + script.string() + "'", input);
}

} // namespace test
