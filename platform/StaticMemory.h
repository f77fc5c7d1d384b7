#pragma once

#include <cstddef>

namespace platform {

// True when the size bytes at address lie in a read-only part of a program
// image loaded at start-up (string literals, constant tables). Such memory is
// never written and lives until the process ends, so it may be borrowed.
// Anything else (stack, heap, writable data, later-loaded libraries) is false.
bool IsStaticReadOnlyMemory(const void* address, std::size_t size);

} // namespace platform
