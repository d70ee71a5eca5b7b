/*
 * Restarts the shared generator's sequence; only Reset also puts back randomSeed, so Seed and
 * SeedWithTime leave that remembered seed alone.
 */
#include "core/random.h"

#include "platform/clock.h"
#include "platform/services.h"

namespace Random {

void Seed(uint32_t seed) { state = seed; }

void Reset() {
  randomSeed = kStartSeed;
  Seed(kStartSeed);
}

uint32_t WallSeconds() {
  platform::Clock* clock = platform::services().clock;
  return clock ? static_cast<uint32_t>(clock->secondsSinceEpoch()) : 0;
}

void SeedWithTime() { Seed(WallSeconds()); }

}  // namespace Random
