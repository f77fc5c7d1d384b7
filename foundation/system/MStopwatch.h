#pragma once

#include <cstdint>

// Milliseconds of the system's monotonic clock.
uint64_t MGetMilliseconds();

// Measures time from its start on the 32-bit millisecond clock; differences
// stay right across the clock's wrap.
class MStopwatch {
public:
    MStopwatch() { Start(); }
    void Start();
    float GetSeconds() const;

private:
    uint32_t start_ = 0;
};
