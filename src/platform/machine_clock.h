// The machine's clocks: the real form of platform::Clock. The millisecond counter is the monotonic
// clock; the calendar comes from the real-time clock and the local time zone.
#pragma once

#include "platform/clock.h"

namespace platform {

class MachineClock final : public Clock {
 public:
  uint32_t milliseconds() override;  // milliseconds of the monotonic clock, low 32 bits
  void sleep(uint32_t ms) override;
  void yield() override;
  LocalTime localTime() override;
  int64_t secondsSinceEpoch() override;
};

}  // namespace platform
