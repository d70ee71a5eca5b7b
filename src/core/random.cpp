#include "core/random.h"

#include <ctime>

namespace Random {

void Seed(uint32_t seed) { state = seed; }

void Reset() {
  randomSeed = kStartSeed;
  Seed(kStartSeed);
}

void SeedWithTime() { Seed(static_cast<uint32_t>(std::time(nullptr))); }

}  // namespace Random
