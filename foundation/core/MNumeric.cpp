#include "foundation/core/MNumeric.h"

#include "platform/CpuId.h"

namespace {

MSimdFeatures simdFeatures;

uint8_t Bit(uint32_t word, int bit) { return uint8_t((word >> bit) & 1); }

} // namespace

void MDetectSimdFeatures()
{
    platform::CpuIdRegisters r;
    platform::ReadCpuIdLeaf(1, r);
    simdFeatures.sse = Bit(r.edx, 25);
    simdFeatures.sse2 = Bit(r.edx, 26);
    simdFeatures.sse3 = Bit(r.ecx, 0);
    simdFeatures.ssse3 = Bit(r.ecx, 9);
    simdFeatures.sse41 = Bit(r.ecx, 19);
    simdFeatures.sse42 = Bit(r.ecx, 20);
}

const MSimdFeatures& MGetSimdFeatures() { return simdFeatures; }
