#pragma once

#include <string>

namespace platform {

// The system's text for the calling thread's last error (errno), in UTF-8;
// empty when the system has no description for it.
std::string LastErrorText();

} // namespace platform
