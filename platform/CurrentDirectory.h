#pragma once

#include <string>

namespace platform {

// The process's current directory as the system's bytes (UTF-8 by
// convention); empty when the system cannot tell it.
std::string CurrentDirectory();

} // namespace platform
