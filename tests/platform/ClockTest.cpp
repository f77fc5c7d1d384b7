/*
 * Tests the platform clock: a virtual clock installed with SetClockSource drives both the
 * monotonic and calendar readings until it is removed, and calendar conversion from microseconds
 * is checked at fixed points.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, VirtualSourceDrivesBothClocksUntilRemoved)
{
    // The monotonic start's low 32 bits are 5, so Milliseconds32 reads 5. Calendar time starts at
    // the epoch with a local offset of -3600 s.
    platform::VirtualClock clock(0x100000005ull, 0, -3600);
    platform::ClockSource* previous = platform::SetClockSource(&clock);
    EXPECT_EQ(previous, nullptr) << "the system clock is the default";

    EXPECT_EQ(platform::MonotonicMilliseconds(), 0x100000005ull);
    EXPECT_EQ(platform::Milliseconds32(), 5u) << "the 32-bit reading wraps";
    clock.Advance(1001);
    // Advancing by 1001 takes the 32-bit reading from 5 to 1006, and UTC to second 1, millisecond
    // 1.
    EXPECT_EQ(platform::Milliseconds32(), 1006u);
    const platform::CalendarTime utc = platform::UniversalTime();
    EXPECT_EQ(utc.second, 1);
    EXPECT_EQ(utc.millisecond, 1);
    const platform::CalendarTime local = platform::LocalTime();
    // One hour behind the epoch falls at 23:00 on the last day of 1969.
    EXPECT_EQ(local.year, 1969) << "one hour behind UTC";
    EXPECT_EQ(local.hour, 23);

    // Removing the source returns the one installed, and readings come from the system clock
    // again.
    EXPECT_EQ(platform::SetClockSource(nullptr), &clock);
    const uint64_t first = platform::MonotonicMilliseconds();
    EXPECT_GE(platform::MonotonicMilliseconds(), first) << "the system clock never goes back";
    EXPECT_GE(platform::UniversalTime().year, 2024);
}

TEST(Clock, CalendarFromMicroseconds)
{
    struct Case {
        int64_t microseconds;
        platform::CalendarTime expected;
    };
    // -1 µs landing on 1969-12-31 23:59:59.999 shows rounding down for negative times. The other
    // rows cover a leap day and the first and last instants of years 1 and 9999.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0}},
        {-1, {1969, 12, 31, 23, 59, 59, 999}},
        {951782400000000, {2000, 2, 29, 0, 0, 0, 0}},
        {1411628709250000, {2014, 9, 25, 7, 5, 9, 250}},
        {-62135596800000000, {1, 1, 1, 0, 0, 0, 0}},
        {253402300799999000, {9999, 12, 31, 23, 59, 59, 999}},
    };
    for (const Case& c : cases) {
        const platform::CalendarTime t = platform::CalendarFromMicroseconds(c.microseconds);
        const auto& e = c.expected;
        EXPECT_EQ(std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond),
                  std::tie(e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond))
            << c.microseconds;
    }
}
