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
    if (!__get_cpuid(leaf, &a, &b, &c, &d))
        return false;
    registers = {a, b, c, d};
    return true;
#else
    (void)leaf;
    return false;
#endif
}

} // namespace platform
