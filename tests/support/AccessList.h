#pragma once

#include <filesystem>
#include <string>

namespace test {

// Gives the entry the access list written in the system's short text form
// ("u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x"); with defaultList the folder's
// default list instead, which only what is made in it takes. False where the
// file system keeps no access lists (the caller skips then).
bool SetAccessList(const std::filesystem::path& entry, const char* text, bool defaultList = false);
// The entry's access list in that form; empty where none can be read.
std::string AccessListText(const std::filesystem::path& entry);

} // namespace test
