/*
 * Reads one processor identification leaf, failing where the leaf or instruction is absent.
 */
#include "platform/CpuId.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace platform {

bool ReadCpuIdLeaf(uint32_t leaf, CpuIdRegisters& registers)
{
    registers = {};
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // The top bit picks the basic or extended range; zero means no cpuid.
    const unsigned highest = __get_cpuid_max(leaf & 0x80000000u, nullptr);
    if (highest == 0 || leaf > highest)
        return false;
    __cpuid_count(leaf, 0, a, b, c, d);
    registers = {a, b, c, d};
    return true;
#else
    (void)leaf;
    return false;
#endif
}

} // namespace platform
