/*
 * Tests the date and time value types, their text forms and parsing, and the clock readers Now,
 * NowUniversal, MGetMilliseconds and MStopwatch. Calendar arithmetic is checked against fixed
 * cases and against std::chrono's proleptic Gregorian calendar over two whole years. Clock tests
 * install a platform::VirtualClock through VirtualClockScope, so readings are exact and move only
 * when the test advances the clock.
 */
#include "foundation/system/MDateTime.h"
#include "foundation/core/MException.h"
#include "foundation/system/MStopwatch.h"
#include "foundation/system/MSystemError.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

namespace {

// Builds the aggregates from plain ints, narrowing each to its field's width, so cases read like
// dates and times.
MDate Date(int year, int month, int day) { return MDate {uint16_t(year), uint8_t(month), uint8_t(day)}; }

MTime Time(int hour, int minute, int second, uint32_t microseconds = 0)
{
    return MTime {uint8_t(hour), uint8_t(minute), uint8_t(second), microseconds};
}

std::string Text(const MString& s) { return s.ToUTF8(); }

// Installs a virtual clock for one test and puts the system clock back after.
class VirtualClockScope {
public:
    // SetClockSource hands back the source it replaced; the destructor restores it, so later tests
    // see the earlier clock even when an assertion ends this one early.
    explicit VirtualClockScope(platform::VirtualClock& clock) : previous_(platform::SetClockSource(&clock)) {}
    ~VirtualClockScope() { platform::SetClockSource(previous_); }

private:
    platform::ClockSource* previous_;
};

} // namespace

TEST(MDate, DaysAndDayOfYear)
{
    struct Case {
        MDate date;
        bool leap;
        int32_t dayOfYear;
        int32_t days;
    };
    // GetDays counts 0001-01-01 as day 0, so 0002-01-01 is 365. Day of year also starts at 0, so 1
    // March is 60 in leap 2000 (31 + 29) but 59 in 1900, which is not leap.
    const Case cases[] = {
        {Date(1, 1, 1), false, 0, 0},          {Date(1, 12, 31), false, 364, 364},
        {Date(2, 1, 1), false, 0, 365},        {Date(2000, 3, 1), true, 60, 730179},
        {Date(1900, 3, 1), false, 59, 693654}, {Date(2004, 12, 31), true, 365, 731945},
        {Date(1970, 1, 1), false, 0, 719162},
    };
    for (const Case& c : cases) {
        const std::string name = Text(c.date.ToText());
        EXPECT_EQ(c.date.IsLeapYear(), c.leap) << name;
        EXPECT_EQ(c.date.GetDayOfYear(), c.dayOfYear) << name;
        EXPECT_EQ(c.date.GetDays(), c.days) << name;
    }
    // 2400 is divisible by 400 and so leap; 2100 is divisible by 100 but not 400.
    EXPECT_FALSE(Date(0, 1, 1).IsLeapYear()) << "years below 1 are never leap years";
    EXPECT_TRUE(Date(2400, 1, 1).IsLeapYear());
    EXPECT_FALSE(Date(2100, 1, 1).IsLeapYear());
}

TEST(MDate, DayOfYearFollowsTheCalendarBothWays)
{
    // The standard library's proleptic Gregorian calendar is the reference.
    using namespace std::chrono;
    // For every day of 2023 and leap 2024, GetDays must equal the std::chrono distance from year
    // 1, and SetDayOfYear must undo GetDayOfYear.
    const sys_days firstDay = year(1) / January / 1;
    for (int y : {2023, 2024}) {
        const int length = y == 2024 ? 366 : 365;
        const sys_days newYear = year(y) / January / 1;
        for (int d = 0; d < length; ++d) {
            const year_month_day calendar(newYear + days(d));
            const MDate expected = Date(y, int(unsigned(calendar.month())), int(unsigned(calendar.day())));
            const std::string name = Text(expected.ToText());
            ASSERT_EQ(expected.GetDayOfYear(), d) << name;
            // Days since the first day: the distance between any two dates, across months.
            ASSERT_EQ(expected.GetDays(), (newYear + days(d) - firstDay).count()) << name;

            MDate date = Date(y, 1, 1);
            date.SetDayOfYear(d);
            ASSERT_EQ(int(date.month), int(expected.month)) << name;
            ASSERT_EQ(int(date.day), int(expected.day)) << name;
        }
    }
    // 400 exceeds the 365 days of 2023, and the month is expected to stop at 12.
    MDate beyond = Date(2023, 1, 1);
    beyond.SetDayOfYear(400);
    EXPECT_EQ(beyond.month, 12) << "a day beyond the year stays in December";
}

TEST(MDateTime, SecondsMicrosecondsAndCompare)
{
    const MDateTime start {Time(0, 0, 0), Date(1, 1, 1)};
    EXPECT_EQ(start.ToSeconds(), 0);
    const MDateTime later {Time(7, 5, 9, 250), Date(1, 1, 2)};
    // One day plus 7:05:09 is 86400 + 25509 = 111909 seconds; ToMicroseconds adds the 250
    // microseconds that ToSeconds drops.
    EXPECT_EQ(later.ToSeconds(), 86400 + 7 * 3600 + 5 * 60 + 9);
    EXPECT_EQ(later.ToMicroseconds(), int64_t(86400 + 7 * 3600 + 5 * 60 + 9) * 1000000 + 250);
    EXPECT_EQ(later.time.GetSeconds(), 7 * 3600 + 5 * 60 + 9);

    const MDateTime oneMicroLater {Time(7, 5, 9, 251), Date(1, 1, 2)};
    // The two values differ only by one microsecond, so Compare must look below whole seconds.
    EXPECT_EQ(MDateTime::Compare(later, oneMicroLater), -1);
    EXPECT_EQ(MDateTime::Compare(oneMicroLater, later), 1);
    EXPECT_EQ(MDateTime::Compare(later, later), 0);
    EXPECT_TRUE(oneMicroLater.IsLaterThan(later));
    EXPECT_FALSE(later.IsLaterThan(later));
}

TEST(MDateTime, TextForms)
{
    // ToText writes zero-padded year-month-day and time, while the MFormat functions write
    // day.month.year and an unpadded hour.
    EXPECT_EQ(Text(Time(7, 5, 9, 123456).ToText()), "07:05:09") << "microseconds are not written";
    EXPECT_EQ(Text(Date(2014, 9, 25).ToText()), "2014-09-25");
    EXPECT_EQ(Text(Date(33, 1, 2).ToText()), "0033-01-02");
    EXPECT_EQ(Text((MDateTime {Time(23, 59, 0), Date(2014, 9, 25)}).ToText()), "2014-09-25 23:59:00");
    EXPECT_EQ(Text(MFormatTime(7, 5, 3)), "7:05:03");
    EXPECT_EQ(Text(MFormatTime(Time(17, 45, 0))), "17:45:00");
    EXPECT_EQ(Text(MFormatDate(Date(2014, 9, 25))), "25.9.2014");
    EXPECT_EQ(Text(MFormatDateTime(MDateTime {Time(7, 5, 3), Date(2014, 9, 25)})), "25.9.2014 7:05:03");
}

TEST(MDateTime, TextRoundTrips)
{
    const char* const texts[]
        = {"2014-09-25 07:05:09", "0001-01-01 00:00:00", "9999-12-31 23:59:59", "2000-02-29 12:30:45"};
    for (const char* text : texts) {
        MDateTime value;
        value.Parse(MString(text));
        EXPECT_EQ(Text(value.ToText()), text);
    }
    MDateTime padded;
    padded.Parse(MString("  2014-09-25 07:05:09 \n"));
    EXPECT_EQ(Text(padded.ToText()), "2014-09-25 07:05:09") << "the text is trimmed first";
}

TEST(MDateTime, ParseWithoutBlankThrows)
{
    // None of these, once trimmed, is a date and a time joined by a blank, and all fail alike with
    // MErrorGeneral and one message.
    for (const char* text : {"2014-09-25T07:05:09", "", "   ", "2014-09-25"}) {
        MDateTime value;
        try {
            value.Parse(MString(text));
            ADD_FAILURE() << "no exception for '" << text << "'";
        } catch (const MException& e) {
            EXPECT_EQ(Text(e.GetMessage()), "Invalid datetime format.");
            EXPECT_EQ(e.GetCode(), MErrorGeneral);
        }
    }
}

TEST(MTime, ParseReadsMicrosecondsAndStopsQuietly)
{
    MTime full;
    full.Parse(MString("12:05:09.250"));
    EXPECT_EQ(full.hour, 12);
    EXPECT_EQ(full.minute, 5);
    EXPECT_EQ(full.second, 9);
    EXPECT_EQ(full.microseconds, 250u) << "the field after the point is read as it stands";

    // Fields the text does not reach keep their values; a field without digits
    // reads as 0 and ends the reading.
    struct Case {
        const char* text;
        MTime expected;
    };
    // Each case starts from 11:22:33.44 and compares the whole value through GetMicroseconds. In
    // "12:xx:09" the minute reads 0 and reading stops, so the second keeps 33.
    const Case cases[] = {
        {"12:05", Time(12, 5, 33, 44)}, {"12", Time(12, 22, 33, 44)}, {"12:xx:09", Time(12, 0, 33, 44)},
        {"1:2:3", Time(1, 2, 3, 44)},   {"", Time(11, 22, 33, 44)},
    };
    for (const Case& c : cases) {
        MTime time = Time(11, 22, 33, 44);
        time.Parse(MString(c.text));
        EXPECT_EQ(time.GetMicroseconds(), c.expected.GetMicroseconds()) << c.text;
    }

    // The day is not in the text and keeps 31, giving 2014-09-31.
    MDate date = Date(1999, 12, 31);
    date.Parse(MString("2014-9"));
    EXPECT_EQ(Text(date.ToText()), "2014-09-31");
}

TEST(MDateTime, NowReadsTheInstalledClock)
{
    // 2014-09-25 07:05:09.250 UTC, local time two hours ahead.
    platform::VirtualClock clock(0, 1411628709250000, 2 * 3600);
    VirtualClockScope scope(clock);

    EXPECT_EQ(Text(MDateTime::NowUniversal().ToText()), "2014-09-25 07:05:09");
    // The clock's 250 ms appear as 250000 microseconds.
    EXPECT_EQ(MDateTime::NowUniversal().time.microseconds, 250000u) << "milliseconds become microseconds";
    EXPECT_EQ(Text(MDateTime::Now().ToText()), "2014-09-25 09:05:09");
    // Advance takes milliseconds: 24 * 3600 * 1000 is one day, moving the date to the 26th.
    clock.Advance(24 * 3600 * 1000);
    EXPECT_EQ(Text(MDateTime::NowUniversal().date.ToText()), "2014-09-26");
}

TEST(MStopwatch, MeasuresOnTheMillisecondClockAcrossItsWrap)
{
    platform::VirtualClock clock(0x1FFFFFF00ull);
    VirtualClockScope scope(clock);

    // MGetMilliseconds returns the full 64-bit reading, not its low 32 bits.
    EXPECT_EQ(MGetMilliseconds(), 0x1FFFFFF00ull);
    MStopwatch stopwatch;
    EXPECT_EQ(stopwatch.GetSeconds(), 0.0f);
    clock.Advance(0x200); // the 32-bit reading wraps to 0x100
    // 0x1FFFFFF00 + 0x200 = 0x200000100, whose low 32 bits are 0x100; the stopwatch still measures
    // 0x200 = 512 ms, that is 0.512 s.
    EXPECT_FLOAT_EQ(stopwatch.GetSeconds(), 0.512f);
    // Start restarts the measurement, so only the following 1500 ms count.
    stopwatch.Start();
    clock.Advance(1500);
    EXPECT_FLOAT_EQ(stopwatch.GetSeconds(), 1.5f);
}

TEST(MGetLastErrorText, DescribesTheLastError)
{
    // MGetLastErrorText reads errno: a known code gives the system's description, and a number
    // without one gives the fixed fallback text.
    errno = ENOENT;
    EXPECT_EQ(Text(MGetLastErrorText()), "No such file or directory");
    errno = 987654;
    EXPECT_EQ(Text(MGetLastErrorText()), "No error description available.");
}
