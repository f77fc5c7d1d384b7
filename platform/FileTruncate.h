#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// Flushes the file and sets its length; false when the system refuses.
bool TruncateFile(std::FILE* file, int64_t length);

} // namespace platform
