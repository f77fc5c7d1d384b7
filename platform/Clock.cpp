/*
 * Routes the platform's time queries through one installed ClockSource, falling back to the
 * built-in system clock when none is installed. SetClockSource swaps the source atomically and
 * returns the previous one; passing null brings back the system clock. VirtualClock keeps
 * monotonic and UTC time that move only when advanced. It turns microseconds into calendar fields
 * by plain arithmetic, without the C library's time zone handling.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {

namespace {

CalendarTime FromTm(const std::tm& t, long nanoseconds)
{
    // tm counts years from 1900 and months from 0; nanoseconds are truncated to milliseconds.
    return {t.tm_year + 1900,          t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
            int(nanoseconds / 1000000)};
}

class SystemClock final : public ClockSource {
public:
    uint64_t Milliseconds() override
    {
        timespec now {};
        // The monotonic clock does not jump when the wall clock is set, so differences between
        // readings stay meaningful.
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    }

    CalendarTime UniversalTime() override { return WallClock(gmtime_r); }
    CalendarTime LocalTime() override { return WallClock(localtime_r); }

private:
    // The wall clock split into calendar fields by gmtime_r or localtime_r.
    static CalendarTime WallClock(std::tm* (*split)(const std::time_t*, std::tm*))
    {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        std::tm t {};
        split(&now.tv_sec, &t);
        return FromTm(t, now.tv_nsec);
    }
};

SystemClock systemClock;
std::atomic<ClockSource*> installedSource {nullptr};

ClockSource& Source()
{
    // The acquire load pairs with the exchange in SetClockSource, so a newly installed source is
    // seen fully built.
    ClockSource* source = installedSource.load(std::memory_order_acquire);
    return source ? *source : systemClock;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian), for any day count.
void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    // Shifts the count so it starts on a March 1 that opens a 400-year era of 146097 days;
    // flooring the era keeps negative counts in the right era. Example: day 0 gives era 4,
    // dayOfEra 135080, yearOfEra 369, dayOfYear 306 and shiftedMonth 10, which is 1970-01-01.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153; // March = 0
    day = int(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = int(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Rounds toward negative infinity, unlike '/': FloorDivide(-1, 86400000000) is -1.
int64_t FloorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

} // namespace

ClockSource* SetClockSource(ClockSource* source) { return installedSource.exchange(source); }

uint64_t MonotonicMilliseconds() { return Source().Milliseconds(); }
CalendarTime UniversalTime() { return Source().UniversalTime(); }
CalendarTime LocalTime() { return Source().LocalTime(); }

CalendarTime CalendarFromMicroseconds(int64_t microseconds)
{
    const int64_t days = FloorDivide(microseconds, 86400000000);
    // Floor division keeps inDay within one day, so -1 microsecond reads as 1969-12-31
    // 23:59:59.999.
    const int64_t inDay = microseconds - days * 86400000000;
    CalendarTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    const int64_t milliseconds = inDay / 1000;
    t.hour = int(milliseconds / 3600000);
    t.minute = int(milliseconds / 60000 % 60);
    t.second = int(milliseconds / 1000 % 60);
    t.millisecond = int(milliseconds % 1000);
    return t;
}

VirtualClock::VirtualClock(uint64_t milliseconds, int64_t utcMicroseconds, int32_t localOffsetSeconds)
    : milliseconds_(milliseconds),
      utcMicroseconds_(utcMicroseconds),
      localOffsetSeconds_(localOffsetSeconds)
{
}

void VirtualClock::Advance(uint64_t milliseconds)
{
    // Both clocks advance together, so monotonic and calendar time stay in step.
    milliseconds_ += milliseconds;
    utcMicroseconds_ += int64_t(milliseconds) * 1000;
}

CalendarTime VirtualClock::UniversalTime() { return CalendarFromMicroseconds(utcMicroseconds_); }

CalendarTime VirtualClock::LocalTime()
{
    // Local time is UTC moved by a fixed offset, with no daylight-saving change.
    return CalendarFromMicroseconds(utcMicroseconds_ + int64_t(localOffsetSeconds_) * 1000000);
}

} // namespace platform
