/*
 * Reads the processor's feature words into a file-local MSimdFeatures that MGetSimdFeatures hands
 * out and tests may overwrite, and runs plain scalar loops for the vector math.
 * MDetectSimdFeatures must run before the flags mean anything; until then all six are 0.
 */
#include "foundation/core/MNumeric.h"

#include "platform/CpuId.h"

namespace {

MSimdFeatures simdFeatures;

uint8_t Bit(uint32_t word, int bit) { return uint8_t((word >> bit) & 1); }

} // namespace

uint64_t MGetProcessorFeatureWords()
{
    platform::CpuIdRegisters r;
    platform::ReadCpuIdLeaf(1, r);
    // EDX goes to the high half and ECX to the low: edx 0x1 and ecx 0x2 give 0x0000000100000002.
    return uint64_t(r.edx) << 32 | r.ecx;
}

uint32_t MGetProcessorFeatureEdx() { return uint32_t(MGetProcessorFeatureWords() >> 32); }

void MDetectSimdFeatures()
{
    const uint64_t words = MGetProcessorFeatureWords();
    const auto ecx = uint32_t(words);
    const auto edx = uint32_t(words >> 32);
    simdFeatures.sse = Bit(edx, 25);
    simdFeatures.sse2 = Bit(edx, 26);
    simdFeatures.sse3 = Bit(ecx, 0);
    simdFeatures.ssse3 = Bit(ecx, 9);
    simdFeatures.sse41 = Bit(ecx, 19);
    simdFeatures.sse42 = Bit(ecx, 20);
}

const MSimdFeatures& MGetSimdFeatures() { return simdFeatures; }

void MSetSimdFeaturesForTesting(const MSimdFeatures& features) { simdFeatures = features; }

void MVectorSinCos(double* sinOut, double* cosOut, const double* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        // Each input is read into x before either output is written, so sinOut or cosOut may be
        // source itself.
        const double x = source[i];
        const double s = std::sin(x);
        const double c = std::cos(x);
        sinOut[i] = s;
        cosOut[i] = c;
    }
}

void MVectorScaleInPlace(double* values, int32_t count, double factor)
{
    for (int32_t i = 0; i < count; ++i)
        values[i] *= factor;
}

void MVectorNormalize2D(double* destination, const double* source, int32_t count)
{
    // Blocks of 256: the lengths of one block are worked out before it is divided.
    constexpr int32_t Block = 256;
    double lengths[Block];
    for (int32_t start = 0; start < count; start += Block) {
        // The last block takes what remains: a count of 600 pairs runs blocks of 256, 256 and 88,
        // and a count of zero or less runs none.
        const int32_t n = count - start < Block ? count - start : Block;
        const double* src = source + 2 * start;
        double* dst = destination + 2 * start;
        for (int32_t i = 0; i < n; ++i) {
            const double length = std::sqrt(src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1]);
            // The floor keeps a zero vector finite: (0, 0) becomes (0, 0) rather than NaN, while
            // (3, 4) has length 5 and becomes (0.6, 0.8).
            lengths[i] = length < 1e-10 ? 1e-10 : length;
        }
        for (int32_t i = 0; i < n; ++i) {
            dst[2 * i] = src[2 * i] / lengths[i];
            dst[2 * i + 1] = src[2 * i + 1] / lengths[i];
        }
    }
}
