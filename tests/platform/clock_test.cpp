#include <gtest/gtest.h>

#include <ctime>

#include "platform/machine_clock.h"
#include "support/fakes.h"

namespace platform {
namespace {

TEST(FakeClock, WrapsAt32BitsAndElapsedTimeSurvivesTheWrap) {
  FakeClock clock;
  clock.set(0xFFFFFFF0u);
  uint32_t start = clock.milliseconds();
  clock.advance(0x20);
  EXPECT_EQ(clock.milliseconds(), 0x10u);
  EXPECT_EQ(clock.milliseconds() - start, 0x20u);
}

TEST(FakeClock, MovesOnlyWhenToldAndRecordsSleeps) {
  FakeClock clock;
  EXPECT_EQ(clock.milliseconds(), 0u);
  EXPECT_EQ(clock.milliseconds(), 0u);
  clock.sleep(16);
  clock.sleep(0);
  clock.yield();
  EXPECT_EQ(clock.milliseconds(), 16u);
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{16, 0}));
  EXPECT_EQ(clock.yields, 1);

  // A wait that reads the clock in a loop ends when each reading moves it on.
  clock.stepPerRead = 1;
  uint32_t start = clock.milliseconds();
  int spins = 0;
  while (clock.milliseconds() - start < 17) ++spins;
  EXPECT_EQ(spins, 16);
}

TEST(MachineClock, SleepsAtLeastAsLongAsAsked) {
  MachineClock clock;
  uint32_t start = clock.milliseconds();
  clock.sleep(15);
  uint32_t slept = clock.milliseconds() - start;
  EXPECT_GE(slept, 15u);
  EXPECT_LT(slept, 5000u);
  clock.sleep(0);
  clock.yield();
  EXPECT_GE(clock.milliseconds() - start, slept);
}

// The calendar agrees with the C library's for the same moment, and its fields are in range.
TEST(MachineClock, CalendarIsTheLocalTimeOfTheWallClock) {
  MachineClock clock;
  const int64_t before = clock.secondsSinceEpoch();
  const LocalTime t = clock.localTime();
  const int64_t after = clock.secondsSinceEpoch();
  EXPECT_LE(after - before, 1);
  tm want{};
  const time_t seconds = static_cast<time_t>(before);
  localtime_r(&seconds, &want);
  EXPECT_EQ(t.year, want.tm_year + 1900);
  EXPECT_EQ(t.month, want.tm_mon + 1);
  EXPECT_EQ(t.day, want.tm_mday);
  EXPECT_EQ(t.weekday, want.tm_wday);
  EXPECT_GE(t.milliseconds, 0);
  EXPECT_LE(t.milliseconds, 999);
  EXPECT_GE(before, 1700000000);  // after late 2023
}

}  // namespace
}  // namespace platform
