#pragma once

#include <cstddef>

namespace platform {

// Fills the buffer from the operating system's random source, which is meant
// for key material; false (errno set) when the source fails.
bool FillSystemRandom(void* buffer, std::size_t count);

} // namespace platform
