#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

// Folders nested below the one given, each named NestedFolderName(), made
// step by step by descriptor, so that they may lie deeper than a path can
// name (beyond the 4,095 bytes of PATH_MAX).
const std::string& NestedFolderName();
void MakeNestedFolders(const std::filesystem::path& below, int depth);
// The names in the nested folder at the depth given, sorted.
std::vector<std::string> NamesInNestedFolder(const std::filesystem::path& below, int depth);
// Removes the nested folders below the one given with everything in them
// (std::filesystem cannot name what lies that deep).
void RemoveNestedFolders(const std::filesystem::path& below);

} // namespace test
