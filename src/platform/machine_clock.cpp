/*
 * Waits through the scheduler, and reads the monotonic clock for frame times and the real-time
 * clock for the calendar, keeping no state between calls.
 */
#include "platform/machine_clock.h"

#include <sched.h>

#include <cerrno>
#include <chrono>
#include <ctime>

namespace platform {

uint32_t MachineClock::milliseconds() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // Frame pacing subtracts stamps in unsigned arithmetic, so only the low 32 bits matter.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

void MachineClock::sleep(uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  // 1500 ms becomes 1 s and 500000000 ns, since nanosleep refuses a tv_nsec of a full second or
  // more.
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // The unslept rest goes back into left, so a signal neither shortens the wait nor starts it
  // over.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void MachineClock::yield() { sched_yield(); }

LocalTime MachineClock::localTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  const time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                   local.tm_sec,         static_cast<int32_t>(now.tv_nsec / 1000000), local.tm_wday};
}

int64_t MachineClock::secondsSinceEpoch() { return static_cast<int64_t>(std::time(nullptr)); }

}  // namespace platform
