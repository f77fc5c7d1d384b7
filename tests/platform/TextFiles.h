/*
 * Helpers that write a string to a file and read a whole file back, both in binary mode.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace test {

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A default-constructed iterator marks the end, so the whole stream is read.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace test
