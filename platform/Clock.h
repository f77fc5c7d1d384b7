#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// A calendar reading of the wall clock, broken down into its fields.
struct CalendarTime {
    int year = 1970;
    int month = 1; // 1-12
    int day = 1; // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Where the clocks read their time. The system source is used unless another
// one is installed (the headless window system and tests install a virtual one).
class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Milliseconds of a monotonic clock; never goes back.
    virtual uint64_t Milliseconds() = 0;
    virtual CalendarTime UniversalTime() = 0;
    virtual CalendarTime LocalTime() = 0;
};

// Installs a clock source (not owned; it must outlive its installation), or
// the system clock again for nullptr. Returns the source that was installed before
// (nullptr for the system clock).
ClockSource* SetClockSource(ClockSource* source);

// CLOCK_MONOTONIC in milliseconds (or the installed source's).
uint64_t MonotonicMilliseconds();
// The same clock cut to 32 bits: it wraps after 49.7 days, so only unsigned
// differences of two readings are meaningful.
inline uint32_t Milliseconds32() { return uint32_t(MonotonicMilliseconds()); }
CalendarTime UniversalTime();
CalendarTime LocalTime();

// A clock that moves only when told to. Its wall clock starts at the given UTC
// time (microseconds since 1970-01-01) and its local time is that plus a fixed offset.
class VirtualClock : public ClockSource {
public:
    explicit VirtualClock(uint64_t milliseconds = 0, int64_t utcMicroseconds = 0,
                          int32_t localOffsetSeconds = 0);

    void Advance(uint64_t milliseconds);
    void SetMilliseconds(uint64_t milliseconds) { milliseconds_ = milliseconds; }
    void SetUniversalMicroseconds(int64_t utcMicroseconds) { utcMicroseconds_ = utcMicroseconds; }

    uint64_t Milliseconds() override { return milliseconds_; }
    CalendarTime UniversalTime() override;
    CalendarTime LocalTime() override;

private:
    std::atomic<uint64_t> milliseconds_;
    std::atomic<int64_t> utcMicroseconds_;
    const int32_t localOffsetSeconds_;
};

// Breaks microseconds since 1970-01-01 (UTC, proleptic Gregorian) into calendar fields.
CalendarTime CalendarFromMicroseconds(int64_t microseconds);

} // namespace platform
