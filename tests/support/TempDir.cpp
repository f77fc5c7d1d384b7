/*
 * Makes a unique directory below the system's temporary folder, removes it with everything below
 * it on destruction, and lists a folder's entries sorted by name.
 */
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace test {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside pattern's buffer, so pattern then holds the created path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace test
