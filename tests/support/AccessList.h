#pragma once

#include <filesystem>

namespace test {

// Gives the entry the access list written in the system's short text form
// ("u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x"); with defaultList the folder's
// default list instead, which only what is made in it takes. False where the
// file system keeps no access lists (the caller skips then).
bool SetAccessList(const std::filesystem::path& entry, const char* text, bool defaultList = false);

} // namespace test
