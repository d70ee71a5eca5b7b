#include "platform/steady_clock.h"

#include <sched.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace platform {

uint32_t SteadyClock::milliseconds() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Frame pacing subtracts stamps in unsigned arithmetic, so only the low 32 bits matter.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

void SteadyClock::sleep(uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void SteadyClock::yield() { sched_yield(); }

}  // namespace platform
