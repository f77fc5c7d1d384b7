#pragma once

#include <filesystem>
#include <string>

namespace test {

// The folder of the audio fixtures.
inline const std::filesystem::path AudioDataDir = std::filesystem::path(TARNWICK_TEST_DATA) / "audio";

// How a reader's message for a malformed file begins.
inline const std::string InvalidContents = "Invalid file contents. ";

} // namespace test
