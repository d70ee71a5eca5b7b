#include "core/random.h"

#include <gtest/gtest.h>

#include "platform/services.h"
#include "support/fakes.h"

TEST(Random, SeedOneGivesTheEnginesSequence) {
  Random::Seed(1);
  const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int32_t e : expected) EXPECT_EQ(Random::Next(), e);
}

TEST(Random, ReseedingRepeatsTheSequence) {
  Random::Seed(12345);
  int32_t first[5];
  for (int32_t& v : first) v = Random::Next();
  for (int i = 0; i < 100; ++i) Random::Next();
  Random::Seed(12345);
  for (int32_t v : first) EXPECT_EQ(Random::Next(), v);

  // Seed 0 is a valid state, not a request for the clock.
  Random::Seed(0);
  EXPECT_EQ(Random::Next(), 38);
}

TEST(Random, StaysWithinFifteenBits) {
  Random::Seed(0xFFFFFFFFu);
  for (int i = 0; i < 100000; ++i) {
    const int32_t v = Random::Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, Random::kMax);
  }
  Random::Seed(1);
  const double r = Random::Fraction();
  EXPECT_DOUBLE_EQ(r, 41 / 32768.0);
}

// The window creation seeds from the clock's wall time: its low 32 bits, 0 without a clock.
TEST(Random, SeedWithTimeTakesTheClocksSeconds) {
  platform::ScopedServices services;
  services.clock.epochSeconds = 0x1'2345'6789;
  Random::SeedWithTime();
  EXPECT_EQ(Random::state, 0x2345'6789u);
  platform::services().clock = nullptr;
  Random::SeedWithTime();
  EXPECT_EQ(Random::state, 0u);
  Random::Seed(1);
}
