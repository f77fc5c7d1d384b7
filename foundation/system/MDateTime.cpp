/*
 * Calendar date and time of day: conversion from the platform clock, day counting under the
 * Gregorian leap rule, and text in two forms. ToText and Parse use a year-month-day
 * hour:minute:second layout; the MFormat functions give a display form with the date day first.
 */
#include "foundation/system/MDateTime.h"

#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MStringScanner.h"
#include "foundation/text/MTranslation.h"
#include "platform/Clock.h"

#include <algorithm>

namespace {

// Days before each month, in common and in leap years.
constexpr int32_t daysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// The platform reports milliseconds, so microseconds are always a multiple of 1000, e.g. 250 ms
// becomes 250000.
MDateTime FromCalendar(const platform::CalendarTime& t)
{
    MDateTime result;
    result.date.year = uint16_t(t.year);
    result.date.month = uint8_t(t.month);
    result.date.day = uint8_t(t.day);
    result.time.hour = uint8_t(t.hour);
    result.time.minute = uint8_t(t.minute);
    result.time.second = uint8_t(t.second);
    result.time.microseconds = uint32_t(t.millisecond) * 1000;
    return result;
}

} // namespace

MString MTime::ToText() const
{
    return MStringFormatter("{0:02}:{1:02}:{2:02}").Arg(hour).Arg(minute).Arg(second).ToString();
}

void MTime::Parse(const MString& text)
{
    // The scanner leaves a field it does not reach as it was.
    char h = char(hour), m = char(minute), s = char(second);
    int micro = int(microseconds);
    MStringScanner("{0:02}:{1:02}:{2:02}.{3}", text).Get(h).Get(m).Get(s).Get(micro);
    hour = uint8_t(h);
    minute = uint8_t(m);
    second = uint8_t(s);
    microseconds = uint32_t(micro);
}

bool MDate::IsLeapYear() const
{
    // Years before 1 are never leap; otherwise the Gregorian rule holds: 1900 is not leap, 2000
    // and 2024 are.
    if (year < 1)
        return false;
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t MDate::GetDayOfYear() const
{
    // Clamping keeps a month outside 1..12 from indexing past the table; the result is zero-based,
    // e.g. 1 March of a leap year gives 0 + 60 = 60.
    const int m = std::clamp(int(month), 1, 12);
    return day - 1 + daysBeforeMonth[IsLeapYear()][m - 1];
}

int32_t MDate::GetDays() const
{
    // Days from 1 January of year 1 to this date, counting the leap days of all earlier years: for
    // 0002-01-01, y is 1 and the result is 365.
    const int32_t y = int32_t(year) - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + GetDayOfYear();
}

// Takes the zero-based day that GetDayOfYear returns: 59 in a common year first guesses February,
// moves on to March since 59 reaches before[2] = 59, and sets day 1.
void MDate::SetDayOfYear(int32_t dayOfYear)
{
    const int32_t* before = daysBeforeMonth[IsLeapYear()];
    // The first guess never passes the right month; a day beyond the year stays in December.
    int m = std::clamp(dayOfYear / 31 + 1, 1, 12);
    while (m < 12 && dayOfYear >= before[m])
        ++m;
    month = uint8_t(m);
    day = uint8_t(dayOfYear - before[m - 1] + 1);
}

MString MDate::ToText() const
{
    return MStringFormatter("{0:04}-{1:02}-{2:02}").Arg(year).Arg(month).Arg(day).ToString();
}

void MDate::Parse(const MString& text)
{
    short y = short(year);
    char m = char(month), d = char(day);
    MStringScanner("{0:04}-{1:02}-{2:02}", text).Get(y).Get(m).Get(d);
    year = uint16_t(y);
    month = uint8_t(m);
    day = uint8_t(d);
}

int MDateTime::Compare(const MDateTime& a, const MDateTime& b)
{
    // Only the sign of the difference is returned, so the result is -1, 0 or 1.
    const int64_t difference = a.ToMicroseconds() - b.ToMicroseconds();
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

MDateTime MDateTime::Now() { return FromCalendar(platform::LocalTime()); }

MDateTime MDateTime::NowUniversal() { return FromCalendar(platform::UniversalTime()); }

MString MDateTime::ToText() const { return date.ToText() + " " + time.ToText(); }

void MDateTime::Parse(const MString& text)
{
    MString trimmed = text;
    // Date and time are split at the first blank after trimming, so text without one throws before
    // either part changes.
    trimmed.Trim();
    const int32_t blank = trimmed.Find(u' ');
    if (blank < 0)
        throw MException(TranslateText("Invalid datetime format."));
    date.Parse(trimmed.Mid(0, blank));
    time.Parse(trimmed.Mid(blank + 1));
}

MString MFormatDate(const MDate& date)
{
    // Placeholder 2 is the day and 0 the year, so the date reads day.month.year.
    return MStringFormatter("{2}.{1}.{0}").Arg(date.year).Arg(date.month).Arg(date.day).ToString();
}

MString MFormatTime(int32_t hours, int32_t minutes, int32_t seconds)
{
    return MStringFormatter("{0}:{1;02}:{2;02}").Arg(hours).Arg(minutes).Arg(seconds).ToString();
}

MString MFormatTime(const MTime& time) { return MFormatTime(time.hour, time.minute, time.second); }

MString MFormatDateTime(const MDateTime& dateTime)
{
    return MFormatDate(dateTime.date) + " " + MFormatTime(dateTime.time);
}
