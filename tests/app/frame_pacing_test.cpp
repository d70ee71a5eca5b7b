#include "app/frame_pacing.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/reset.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "support/fakes.h"

namespace {

std::vector<uint32_t> presents;  // the clock at every present
std::vector<bool> presentVsync;
platform::FakeClock* theClock = nullptr;

void recordPresent(bool vsync) {
  presents.push_back(theClock->now);
  presentVsync.push_back(vsync);
}

class FramePacingTest : public testing::Test {
 protected:
  void SetUp() override {
    App::ResetAll();
    presents.clear();
    presentVsync.clear();
    theClock = &s.clock;
    s.clock.set(100000);
    App::StartClocks();
  }
  void TearDown() override {
    App::ResetAll();
    theClock = nullptr;
  }
  // One game frame's pacing: choose the period, then pace and present; `work` ms of game work before.
  void frame(uint32_t work, bool skip = false) {
    s.clock.advance(work);
    App::ChooseFramePeriod();
    App::PaceAndPresent(skip, recordPresent);
  }
  platform::ScopedServices s;
};

TEST_F(FramePacingTest, ClocksStartAtProgramStart) {
  EXPECT_EQ(App::loopClock, 100000u);
  EXPECT_EQ(App::musicPollTime, 101000u);
  s.clock.advance(16);
  App::MeasureLoopPass();
  EXPECT_FLOAT_EQ(Engine::frameSeconds, 0.016f);
  EXPECT_EQ(App::loopClock, 100016u);
  // The clock wraps at 32 bits; the difference does not.
  App::loopClock = 0xFFFFFFF0u;
  s.clock.set(0x10);
  App::MeasureLoopPass();
  EXPECT_FLOAT_EQ(Engine::frameSeconds, 0.032f);
}

TEST_F(FramePacingTest, WithoutVsyncPeriodsRun17_16_17) {
  Engine::sRfMode = 0;
  std::vector<int32_t> periods;
  for (int i = 0; i < 6; ++i) {
    frame(2);
    periods.push_back(Engine::sSleepT);
  }
  EXPECT_EQ(periods, (std::vector<int32_t>{17, 16, 17, 17, 16, 17}));
  // The first paced frame has nothing to wait for; after it, each sleep fills its period exactly.
  EXPECT_EQ(s.clock.sleeps, (std::vector<uint32_t>{14, 15, 15, 14, 15}));
  ASSERT_EQ(presents.size(), 6u);
  EXPECT_EQ(presents[5] - presents[2], 50u);  // three frames take 50 ms
  EXPECT_FALSE(presentVsync[0]);
}

TEST_F(FramePacingTest, WithVsyncThePeriodIs14AndTheSequenceWaits) {
  frame(0);
  EXPECT_EQ(Engine::sSleepT, 14);
  frame(4);
  EXPECT_EQ(s.clock.sleeps.back(), 10u);
  EXPECT_TRUE(presentVsync.back());
  // A frame that took 20 ms sleeps 0 and presents at once.
  const uint32_t before = s.clock.now;
  frame(20);
  EXPECT_EQ(s.clock.sleeps.back(), 0u);
  EXPECT_EQ(presents.back(), before + 20);
  // The sequence did not move while vsync ran: the first frame without it is 17.
  Engine::sRfMode = 0;
  frame(0);
  EXPECT_EQ(Engine::sSleepT, 17);
}

TEST_F(FramePacingTest, SleepModes) {
  Engine::sRfMode = 0;
  frame(0);  // sets the frame start
  s.clock.stepPerRead = 1;

  Engine::sSleepW = 0;  // give up the time slice between polls
  const size_t before = s.clock.sleeps.size();
  frame(5);
  ASSERT_GT(s.clock.sleeps.size(), before);
  for (size_t i = before; i < s.clock.sleeps.size(); ++i) EXPECT_EQ(s.clock.sleeps[i], 0u);
  EXPECT_GE(presents.back() - presents[presents.size() - 2], 16u);

  // Period already over: no call at all.
  const size_t count = s.clock.sleeps.size();
  frame(40);
  EXPECT_EQ(s.clock.sleeps.size(), count);

  Engine::sSleepW = -1;  // busy wait: reads the clock, never sleeps
  const int reads = s.clock.reads;
  frame(3);
  EXPECT_EQ(s.clock.sleeps.size(), count);
  EXPECT_GT(s.clock.reads - reads, 5);
  EXPECT_GE(presents.back() - presents[presents.size() - 2], 16u);
}

TEST_F(FramePacingTest, SkippedFrameIsNeitherWaitedForNorShown) {
  frame(0);
  frame(2, true);
  EXPECT_EQ(presents.size(), 1u);
  EXPECT_TRUE(s.clock.sleeps.empty());
  EXPECT_EQ(App::pacing.frameStart, s.clock.now);  // the next period starts after it
}

TEST_F(FramePacingTest, NoPacingWithoutRefresh) {
  Engine::sRefrsh = 0;
  frame(0);
  frame(1);
  EXPECT_TRUE(presents.empty());
  EXPECT_TRUE(s.clock.sleeps.empty());
  EXPECT_EQ(App::pacing.frameCount, 0);
  Engine::sRefrsh = 1;
  frame(1);
  EXPECT_EQ(presents.size(), 1u);
}

TEST_F(FramePacingTest, FrameRateEveryTwoSecondsAndTheVsyncSwitch) {
  const uint32_t t0 = s.clock.now;
  App::CountFrame(t0);  // the window ends at program start: the first frame measures 0 frames
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 0.0f);
  for (int i = 1; i < 140; ++i) App::CountFrame(t0 + static_cast<uint32_t>(i));
  EXPECT_EQ(App::pacing.frameCount, 140);
  App::CountFrame(t0 + 1999);
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 0.0f);
  EXPECT_EQ(Engine::sRfMode, 1);
  App::CountFrame(t0 + 2000);
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 70.5f);
  EXPECT_EQ(Engine::sRfMode, 0);  // faster than 65: the vertical blank is not pacing us
}

TEST_F(FramePacingTest, RateExactly65KeepsVsyncAndNovsyncHoldsIt) {
  const uint32_t t0 = s.clock.now;
  App::CountFrame(t0);
  for (int i = 1; i < 130; ++i) App::CountFrame(t0 + 1);
  App::CountFrame(t0 + 2000);
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 65.0f);
  EXPECT_EQ(Engine::sRfMode, 1);

  // With "-novsync" the measure never touches it (a script could not have turned it on either).
  Engine::noVsyncSwitch = 1;
  Engine::sRfMode = 1;
  for (int i = 0; i < 200; ++i) App::CountFrame(t0 + 2001);
  App::CountFrame(t0 + 4000);
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 100.5f);
  EXPECT_EQ(Engine::sRfMode, 1);
}

TEST_F(FramePacingTest, FrameCountCapsAt999) {
  const uint32_t t0 = s.clock.now;
  App::CountFrame(t0);
  for (int i = 0; i < 5000; ++i) App::CountFrame(t0 + 1);
  App::CountFrame(t0 + 2000);
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 499.5f);
}

TEST_F(FramePacingTest, FrameRateWindowAcrossTheClockWrap) {
  s.clock.set(0xFFFFFF00u);
  App::StartClocks();
  App::CountFrame(0xFFFFFF00u);
  for (int i = 0; i < 9; ++i) App::CountFrame(0xFFFFFF01u);
  App::CountFrame(0xFFFFFF00u + 1999);  // past the wrap, window not over
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 0.0f);
  App::CountFrame(0xFFFFFF00u + 2000);
  EXPECT_FLOAT_EQ(Engine::sFpsDat, 5.5f);
}

}  // namespace
