#pragma once

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// Runs an oracle script of the oracles folder beside this file with Debian's
// python3 (which has the python3-* modules), the input on its standard input;
// returns its standard output split into lines of blank-separated fields.
inline std::vector<std::vector<std::string>> RunOracle(const std::string& script,
                                                       const std::string& input = "")
{
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "oracles";
    TempDir temp;
    const std::filesystem::path in = temp.Path() / "in.txt", out = temp.Path() / "out.txt";
    std::ofstream(in) << input;
    const std::string command = "/usr/bin/python3 '" + (folder / script).string() + "' < '" + in.string()
        + "' > '" + out.string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "oracle failed: " << command;

    std::vector<std::vector<std::string>> lines;
    std::ifstream output(out);
    for (std::string line; std::getline(output, line);) {
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string field; fields >> field;)
            row.push_back(field);
        if (!row.empty())
            lines.push_back(row);
    }
    EXPECT_FALSE(lines.empty()) << "oracle printed nothing: " << command;
    return lines;
}

// Hexadecimal text to bytes, "-" for none.
inline std::string BytesFromHex(const std::string& hex)
{
    std::string bytes;
    if (hex == "-")
        return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(char(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string HexFromBytes(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex.empty() ? "-" : hex;
}

} // namespace test
