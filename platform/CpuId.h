#pragma once

#include <cstdint>

namespace platform {

struct CpuIdRegisters {
    uint32_t eax = 0;
    uint32_t ebx = 0;
    uint32_t ecx = 0;
    uint32_t edx = 0;
};

// Reads one leaf of the processor identification (sub-leaf 0); false (registers left zero)
// on a processor without that leaf or without the instruction.
bool ReadCpuIdLeaf(uint32_t leaf, CpuIdRegisters& registers);

} // namespace platform
