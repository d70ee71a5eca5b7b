// The machine's monotonic clock: the real form of platform::Clock.
#pragma once

#include "platform/clock.h"

namespace platform {

class SteadyClock final : public Clock {
 public:
  uint32_t milliseconds() override;  // milliseconds of the monotonic clock, low 32 bits
  void sleep(uint32_t ms) override;
  void yield() override;
};

}  // namespace platform
