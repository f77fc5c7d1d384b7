#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

// A fresh directory that is removed with everything below it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The names of the entries of a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

} // namespace test
