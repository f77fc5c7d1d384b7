#pragma once

#include "foundation/text/MString.h"

#include <cstdint>

// A time of day with microseconds.
struct MTime {
    uint8_t hour = 0; // 0-23
    uint8_t minute = 0;
    uint8_t second = 0;
    uint32_t microseconds = 0;

    // Seconds of the day and microseconds of the day.
    int32_t GetSeconds() const { return (hour * 60 + minute) * 60 + second; }
    int64_t GetMicroseconds() const { return int64_t(GetSeconds()) * 1000000 + microseconds; }

    // "07:05:09"; the microseconds are not written.
    MString ToText() const;
    // Reads "hh:mm:ss.micro" as far as the text matches; fields the text does
    // not reach keep their values.
    void Parse(const MString& text);
};

// A calendar date of the proleptic Gregorian calendar.
struct MDate {
    uint16_t year = 1;
    uint8_t month = 1; // 1-12
    uint8_t day = 1; // 1-31

    bool IsLeapYear() const;
    // Days since January 1 of the year (0 for January 1).
    int32_t GetDayOfYear() const;
    // Days since 0001-01-01.
    int32_t GetDays() const;
    // Sets month and day from a day of the year counted from 0 (the year is set already).
    void SetDayOfYear(int32_t dayOfYear);

    // "2014-09-25".
    MString ToText() const;
    void Parse(const MString& text);
};

struct MDateTime {
    MTime time;
    MDate date;

    int64_t ToSeconds() const { return int64_t(date.GetDays()) * 86400 + time.GetSeconds(); }
    int64_t ToMicroseconds() const { return int64_t(date.GetDays()) * 86400000000 + time.GetMicroseconds(); }
    // -1, 0 or 1 as a is earlier than, equal to or later than b.
    static int Compare(const MDateTime& a, const MDateTime& b);
    bool IsLaterThan(const MDateTime& other) const { return Compare(*this, other) > 0; }

    // The local and the universal time of the wall clock, to the millisecond.
    static MDateTime Now();
    static MDateTime NowUniversal();

    // The date's text, one blank, the time's text.
    MString ToText() const;
    // Splits the trimmed text at its first blank into date and time; throws
    // "Invalid datetime format." when it has none.
    void Parse(const MString& text);
};

// Display forms: "25.9.2014", "7:05:03" and the two joined by a blank.
MString MFormatDate(const MDate& date);
MString MFormatTime(int32_t hours, int32_t minutes, int32_t seconds);
MString MFormatTime(const MTime& time);
MString MFormatDateTime(const MDateTime& dateTime);
