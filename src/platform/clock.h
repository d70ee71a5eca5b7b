// The engine's clock: a millisecond counter that wraps at 32 bits, as frame pacing expects.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t milliseconds() = 0;   // wraps modulo 2^32
  virtual void sleep(uint32_t ms) = 0;   // 0 gives up the rest of the time slice
  virtual void yield() = 0;
};

}  // namespace platform
