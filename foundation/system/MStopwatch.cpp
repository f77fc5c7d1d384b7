/*
 * Reads the platform's millisecond clocks; the stopwatch's unsigned 32-bit difference stays right
 * when the counter wraps.
 */
#include "foundation/system/MStopwatch.h"

#include "platform/Clock.h"

uint64_t MGetMilliseconds() { return platform::MonotonicMilliseconds(); }

void MStopwatch::Start() { start_ = platform::Milliseconds32(); }

float MStopwatch::GetSeconds() const { return float(platform::Milliseconds32() - start_) * 0.001f; }
