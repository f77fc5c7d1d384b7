/*
 * Checks the numeric helpers against fixed tables: rounding, saturating int conversions, tolerant
 * comparisons, integer log and root, angle wrapping, byte swaps, memory fill and compare, wrapping
 * subtraction, and processor feature flags. The SIMD test changes the process-wide feature table
 * and restores it by detecting again, so later tests see the real flags.
 */
#include "foundation/core/MNumeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {
constexpr double pi = 3.14159265358979323846;
}

TEST(MNumeric, RoundingSendsHalvesUpward)
{
    struct Case {
        double x;
        int expected;
    };
    // Each expected value equals floor(x + 0.5): 2.5 -> 3, but -2.5 -> -2 and -1.5 -> -1, because
    // halves always go toward positive infinity.
    const Case cases[] = {{2.5, 3},      {-2.5, -2}, {2.4999, 2}, {-0.5, 0},  {-0.51, -1}, {0.0, 0},
                          {-2.4999, -2}, {1e-30, 0}, {7.0, 7},    {-7.0, -7}, {0.5, 1},    {-1.5, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(MRoundToInt(c.x), c.expected) << "x = " << c.x;
        EXPECT_EQ(MRound(c.x), double(c.expected)) << "x = " << c.x;
    }
    EXPECT_EQ(MCeilToInt(2.1), 3);
    EXPECT_EQ(MCeilToInt(-2.9), -2);
}

TEST(MNumeric, ConversionsOutsideTheIntRangeSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values outside int clamp to INT_MAX or INT_MIN, and NaN maps to 0.
    EXPECT_EQ(MRoundToInt(1e12), INT_MAX);
    EXPECT_EQ(MRoundToInt(-1e12), INT_MIN);
    EXPECT_EQ(MRoundToInt(nan), 0);
    EXPECT_EQ(MCeilToInt(std::numeric_limits<double>::infinity()), INT_MAX);
    // 2147483646.5 rounds up to 2147483647, which is INT_MAX exactly.
    EXPECT_EQ(MRoundToInt(2147483646.5), INT_MAX);
    EXPECT_EQ(MTruncateToInt(-2147483648.0), INT_MIN);
    // Truncation drops the fraction toward zero, so -3.9 becomes -3, not -4.
    EXPECT_EQ(MTruncateToInt(-3.9), -3);
    EXPECT_EQ(MSqrtInt(-4), 0);
}

TEST(MNumeric, ComparisonsUseTheAbsoluteTolerance)
{
    EXPECT_FALSE(MIsLess(1.0, 1.0));
    // A difference of 1e-19 is outside the tolerance and counts as less; 1e-21 is inside and
    // counts as equal.
    EXPECT_TRUE(MIsLess(0.0, 1e-19));
    EXPECT_FALSE(MIsLess(0.0, 1e-21));
    EXPECT_TRUE(MIsLessOrEqual(1.0 + 1e-30, 1.0));
    EXPECT_TRUE(MIsLessOrEqual(1e-21, 0.0));
    EXPECT_FALSE(MIsLessOrEqual(1e-19, 0.0));
    EXPECT_EQ(MCompareDouble(1e-21, 0), 0);
    EXPECT_EQ(MCompareDouble(-1e-21, 0), 0);
    EXPECT_EQ(MCompareDouble(1e-19, 0), 1);
    EXPECT_EQ(MCompareDouble(-1e-19, 0), -1);
    EXPECT_TRUE(MIsEqualEps(1.0, 1.05, 0.1));
    // The actual gap 1.1 - 1.0 slightly exceeds 0.1 - 1e-12, so the two are not equal within that
    // eps.
    EXPECT_FALSE(MIsEqualEps(1.0, 1.1, 0.1 - 1e-12));
}

TEST(MNumeric, IntegerLogarithmAndSquareRoot)
{
    const std::pair<int, int> logs[]
        = {{1, 0}, {2, 1}, {3, 1}, {1023, 9}, {1024, 10}, {0, 0}, {-8, 0}, {INT_MAX, 30}};
    for (auto [n, k] : logs)
        EXPECT_EQ(MLog2Int(n), k) << "n = " << n;
    // Also floored: 46340 squared is 2147395600, which fits in int, while 46341 squared would
    // exceed INT_MAX.
    const std::pair<int, int> roots[] = {{15, 3}, {16, 4}, {0, 0}, {1, 1}, {INT_MAX, 46340}};
    for (auto [n, r] : roots)
        EXPECT_EQ(MSqrtInt(n), r) << "n = " << n;
    EXPECT_FLOAT_EQ(MSqrt(2.0f), 1.41421356f);
    EXPECT_DOUBLE_EQ(MLog2(8.0), 3.0);
    // The result takes the sign of the dividend, as C fmod does: -7 = -2 * 3 - 1.
    EXPECT_DOUBLE_EQ(MFmod(-7.0, 3.0), -1.0);
}

TEST(MNumeric, WrapAngleFoldsWholeTurns)
{
    struct Case {
        double x;
        double expected;
    };
    // Whole turns of 2 pi are removed; exactly pi and -pi swap to the opposite sign, and 5 pi +
    // 0.25 lands on 0.25 - pi.
    const Case cases[] = {{7.0, 7.0 - 2 * pi},
                          {-4.0, -4.0 + 2 * pi},
                          {pi, -pi},
                          {-pi, pi},
                          {1.5 * pi, -0.5 * pi},
                          {-1.5 * pi, 0.5 * pi},
                          {3.0, 3.0},
                          {-3.0, -3.0},
                          {0.0, 0.0},
                          {5 * pi + 0.25, pi + 0.25 - 2 * pi}};
    for (const Case& c : cases)
        EXPECT_NEAR(MWrapAngle(c.x), c.expected, 1e-12) << "x = " << c.x;
    // Beyond the 32-bit turn count the result stays finite.
    EXPECT_TRUE(std::isfinite(MWrapAngle(1e15)));
}

TEST(MNumeric, ByteSwaps)
{
    // Only the low 16 bits are swapped: 0x5678 becomes 0x7856, and the high half is dropped.
    EXPECT_EQ(MSwapBytes16(0x12345678u), 0x7856u);
    EXPECT_EQ(MSwapBytes16(int32_t(0x12345678)), 0x7856);
    // -1 yields 0xFFFF with no sign extension into the upper bits.
    EXPECT_EQ(MSwapBytes16(int32_t(-1)), 0xFFFF);
    EXPECT_EQ(MSwapBytes32(0x12345678u), 0x78563412u);
    EXPECT_EQ(MSwapBytes32(int32_t(0x12345678)), int32_t(0x78563412));
    EXPECT_EQ(MSwapBytes32(int32_t(0x000000FF)), int32_t(0xFF000000));
}

TEST(MNumeric, MemoryHelpersWithEmptyCountsTouchNothing)
{
    char a[4] = {'a', 'b', 'c', 'd'};
    MFillMemory(a, 'x', 0);
    MFillMemory(a, 'x', -5);
    EXPECT_EQ(MCompareMemory(a, "abcd", 4), 0);
    EXPECT_EQ(MCompareMemory(a, "zzzz", 0), 0);
    MFillMemory(a + 1, 'x', 2);
    EXPECT_EQ(MCompareMemory(a, "axxd", 4), 0);
    EXPECT_LT(MCompareMemory("abc", "abd", 3), 0);

    const char* text = "hello";
    EXPECT_EQ(MFindByte(text, 'l'), text + 2);
    EXPECT_EQ(MFindByte(text, 'z'), nullptr);
    EXPECT_EQ(MSubtract(5, 7), -2);
    // INT_MIN - 1 wraps around to INT_MAX instead of being undefined.
    EXPECT_EQ(MSubtract(INT_MIN, 1), INT_MAX);
}

TEST(MNumeric, SimdFlagsMatchTheProcessor)
{
    MDetectSimdFeatures();
    const MSimdFeatures& f = MGetSimdFeatures();
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    EXPECT_EQ(f.sse != 0, __builtin_cpu_supports("sse") != 0);
    EXPECT_EQ(f.sse2 != 0, __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(f.sse3 != 0, __builtin_cpu_supports("sse3") != 0);
    EXPECT_EQ(f.ssse3 != 0, __builtin_cpu_supports("ssse3") != 0);
    EXPECT_EQ(f.sse41 != 0, __builtin_cpu_supports("sse4.1") != 0);
    EXPECT_EQ(f.sse42 != 0, __builtin_cpu_supports("sse4.2") != 0);
#endif
    // The high 32 bits hold the EDX feature word and the low 32 bits the ECX word.
    const uint64_t words = MGetProcessorFeatureWords();
    EXPECT_EQ(MGetProcessorFeatureEdx(), uint32_t(words >> 32));
    EXPECT_EQ(f.sse, (words >> (32 + 25)) & 1) << "SSE is EDX bit 25";
    EXPECT_EQ(f.sse41, (words >> 19) & 1) << "SSE4.1 is ECX bit 19";
    EXPECT_EQ(MHasSSE(), f.sse != 0);
    EXPECT_EQ(MHasSSE2(), f.sse2 != 0);
    for (uint8_t flag : {f.sse, f.sse2, f.sse3, f.ssse3, f.sse41, f.sse42})
        EXPECT_LE(flag, 1) << "every flag is a 0 or 1 byte";

    MSimdFeatures cleared;
    // A default-constructed MSimdFeatures is expected to have every flag cleared, so MHasSSE and
    // MHasSSE2 must report false.
    MSetSimdFeaturesForTesting(cleared);
    EXPECT_FALSE(MHasSSE());
    EXPECT_FALSE(MHasSSE2());
    MDetectSimdFeatures();
    EXPECT_EQ(MGetSimdFeatures().sse, (words >> (32 + 25)) & 1) << "detection restores the flags";
}
