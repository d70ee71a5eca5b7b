// The engine's clocks: a millisecond counter that wraps at 32 bits, as frame pacing expects, and the
// calendar time of the machine, which scripts read and the random generator is seeded from.
#pragma once

#include <cstdint>

namespace platform {

// A moment of the local calendar.
struct LocalTime {
  int32_t year = 0;          // e.g. 2026
  int32_t month = 0;         // 1..12
  int32_t day = 0;           // 1..31
  int32_t hour = 0;          // 0..23
  int32_t minute = 0;        // 0..59
  int32_t second = 0;        // 0..60 (a leap second)
  int32_t milliseconds = 0;  // 0..999
  int32_t weekday = 0;       // 0 Sunday .. 6 Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t milliseconds() = 0;   // wraps modulo 2^32
  virtual void sleep(uint32_t ms) = 0;   // 0 gives up the rest of the time slice
  virtual void yield() = 0;
  // The date and time in the machine's time zone, to the millisecond.
  virtual LocalTime localTime() = 0;
  // Whole seconds since 1970-01-01 00:00 UTC.
  virtual int64_t secondsSinceEpoch() = 0;
};

}  // namespace platform
