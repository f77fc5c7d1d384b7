/*
 * Pins MRandom's 32-bit linear congruential sequence to exact values, along with the helpers that
 * scale its draws, and does the same for MRandom64's sequence and scaling, so a change to the step
 * or to which bits are taken shows up as a changed number. Each check builds a fresh generator
 * because every helper call advances the same state.
 */
#include "foundation/system/MRandom.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MRandom, SeedZeroGivesTheKnownSequence)
{
    MRandom random(0);
    // From seed 0 the state becomes 0 * 214013 + 2531011 = 2531011, and bits 16..30 of that are
    // 2531011 >> 16 = 38.
    EXPECT_EQ(random.Next15Bits(), 38u);
    EXPECT_EQ(random.GetState(), 2531011u) << "the first step from 0";
    const uint32_t expected[] = {7719, 21238, 2437, 8855, 11797, 8365, 32285};
    for (uint32_t value : expected)
        EXPECT_EQ(random.Next15Bits(), value);
}

TEST(MRandom, SameSeedSameSequenceAcrossHelpers)
{
    // Computed by hand from x = x * 214013 + 2531011 (mod 2^32) from 12345:
    // Index takes bits 16..31 modulo n, Unit and Bipolar bits 16..30.
    struct Draw {
        int32_t index;
        uint32_t unitBits;
        int32_t bipolarSteps;
    };
    const Draw expected[] = {{4, 19164, 9412}, {5, 5828, 7022}, {2, 5413, 12689}};
    MRandom random(12345);
    for (const Draw& d : expected) {
        EXPECT_EQ(random.Index(7), d.index);
        EXPECT_DOUBLE_EQ(random.Unit(), d.unitBits / 32767.0);
        // Third draw of the first round: the 16-bit output 58563 keeps bits 16..30 as 58563 -
        // 32768 = 25795, and 25795 - 16383 = 9412 steps of 1/16384.
        EXPECT_DOUBLE_EQ(random.Bipolar(), d.bipolarSteps / 16384.0);
    }
}

TEST(MRandom, IndexTakesSixteenBitsModuloN)
{
    // From 12345 the 16-bit outputs are 40352, 19164, 58563, 22125, 38596.
    MRandom random(12345);
    // 40352 % 10 = 2, 19164 % 10 = 4, 58563 % 10 = 3, and so on.
    const int32_t expected[] = {2, 4, 3, 5, 6};
    for (int32_t value : expected)
        EXPECT_EQ(random.Index(10), value);
    EXPECT_EQ(random.Index(1), 0);
    EXPECT_EQ(random.Index(0), 0) << "no choice to make is not a division by zero";
}

TEST(MRandom, UnitAndBipolarScaleTheFifteenBits)
{
    MRandom unit(0);
    EXPECT_DOUBLE_EQ(unit.Unit(), 38 / 32767.0);
    MRandom bipolar(0);
    EXPECT_DOUBLE_EQ(bipolar.Bipolar(), (38 - 16383) / 16384.0);
    MRandom power(0);
    EXPECT_DOUBLE_EQ(power.PowerBipolar(2.0), 2 * (38 / 32767.0) * (38 / 32767.0) - 1);
    MRandom bit(0);
    // Bit takes the lowest bit of the 15-bit draw: 38 is even and 7719 is odd.
    EXPECT_EQ(bit.Bit(), 0u); // 38
    EXPECT_EQ(bit.Bit(), 1u); // 7719
}

TEST(MRandom, OrZeroDrawsTwiceOnlyWhenTheFirstDrawIsAtMostP)
{
    // The first draw from 0 is 38/32767, above 0 and below 1.
    MRandom never(0);
    EXPECT_EQ(never.OrZero(0.0), 0.0);
    EXPECT_EQ(never.Next15Bits(), 7719u) << "a zero result costs one draw";

    MRandom always(0);
    EXPECT_DOUBLE_EQ(always.OrZero(1.0), 7719 / 32767.0) << "the result is the second draw";
}

TEST(MRandom, ValuesStayInTheirRanges)
{
    MRandom random(99);
    for (int i = 0; i < 10000; ++i) {
        const double u = random.Unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
        const double b = random.Bipolar();
        // Bipolar spans (0 - 16383)/16384 up to (32767 - 16383)/16384 = 1, so its lower bound lies
        // just above -1.
        ASSERT_GE(b, -16383 / 16384.0);
        ASSERT_LE(b, 1.0);
    }
}

TEST(MRandom64, SeedOneGivesTheKnownSequence)
{
    MRandom64 random(1);
    EXPECT_EQ(random.Next(), 1233742152635479ull);
    EXPECT_EQ(random.Next(), 5782442280045575614ull);
    EXPECT_EQ(random.Next(), 17993494588506250633ull);

    MRandom64 unit(1);
    // NextUnit divides the 64-bit draw by 2^64; NextBipolar divides it by 2^63 and subtracts 1.
    EXPECT_DOUBLE_EQ(unit.NextUnit(), 1233742152635479.0 / 18446744073709551616.0);
    MRandom64 bipolar(1);
    EXPECT_DOUBLE_EQ(bipolar.NextBipolar(), 1233742152635479.0 / 9223372036854775808.0 - 1.0);
}
