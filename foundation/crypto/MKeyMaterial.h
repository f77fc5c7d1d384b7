#pragma once

#include <cstdint>

// Fills the buffer from the operating system's random source. Keys are made
// from it so that they cannot be guessed from the time they were made.
void MFillKeyMaterial(void* buffer, int32_t count);
