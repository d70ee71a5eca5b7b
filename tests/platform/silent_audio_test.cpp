/*
 * Drives the silent audio backend with a fake millisecond clock, so each expected play position
 * follows from clock steps alone and no test has to wait. Buffers made by OneSecond are started
 * with play() and read back through status(); positions are in bytes, two for each 16-bit mono
 * frame. The fixture's helpers unpack the status and fail the test when status() refuses the
 * handle.
 */
#include "platform/silent_audio.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fakes.h"

namespace platform {
namespace {

constexpr PcmFormat kMono16{1, 44100, 16};

struct SilentAudioTest : testing::Test {
  FakeClock clock;
  SilentAudio audio{clock};

  // rate * 2 bytes hold rate frames of 16-bit mono, so one pass takes 1000 ms at that rate.
  SoundBuffer OneSecond(int32_t rate) {
    return audio.createStream(PcmFormat{1, rate, 16}, static_cast<uint32_t>(rate * 2));
  }
  uint32_t Position(SoundBuffer b) {
    BufferStatus s;
    EXPECT_TRUE(audio.status(b, s));
    return s.playPosition;
  }
  bool Playing(SoundBuffer b) {
    BufferStatus s;
    EXPECT_TRUE(audio.status(b, s));
    return s.playing;
  }
};

TEST_F(SilentAudioTest, PlayPositionsRunOnTheClocksTime) {
  clock.set(5000);
  ASSERT_TRUE(audio.open());
  EXPECT_FALSE(audio.audible());
  const SoundBuffer once = OneSecond(44100);
  const SoundBuffer held = OneSecond(44100);
  audio.play(once, false);
  clock.advance(250);
  EXPECT_EQ(Position(once), 11025u * 2);
  EXPECT_EQ(Position(held), 0u);  // a stopped buffer stays where it is
  clock.advance(749);
  EXPECT_EQ(Position(once), 44055u * 2);  // 999 ms are 44055.9 frames
  EXPECT_TRUE(Playing(once));
  AudioNotice n;
  EXPECT_FALSE(audio.pollNotice(n));
  clock.advance(1);
  ASSERT_TRUE(audio.pollNotice(n));
  EXPECT_EQ(n.buffer, once);
  EXPECT_FALSE(Playing(once));
  EXPECT_EQ(Position(once), 0u);
}

TEST_F(SilentAudioTest, LoopsRateChangesAndTheClocksWrapKeepTime) {
  // 256 ms before the 32-bit count returns to zero, so the 1500 ms step ends at 1244.
  clock.set(0xFFFFFF00u);
  audio.open();
  const SoundBuffer loop = OneSecond(22050);
  audio.play(loop, true);
  clock.advance(1500);  // across the clock's wrap: 66150 output frames, 33075 of the buffer's
  // 33075 frames less one full pass of 22050 leave 11025.
  EXPECT_EQ(Position(loop), 11025u * 2);

  const SoundBuffer b = OneSecond(44100);
  audio.play(b, false);
  clock.advance(100);
  audio.setFrequency(b, 88200);  // the 100 ms before count at the old rate
  clock.advance(100);
  EXPECT_EQ(Position(b), (4410u + 8820u) * 2);
}

TEST_F(SilentAudioTest, TimeCountsFromOpen) {
  const SoundBuffer early = OneSecond(44100);
  audio.play(early, true);
  clock.advance(300);
  audio.open();  // starts from nothing: the earlier buffer is gone
  EXPECT_FALSE(audio.play(early, true));
  const SoundBuffer b = OneSecond(44100);
  audio.play(b, true);
  EXPECT_EQ(Position(b), 0u);
  clock.advance(10);
  EXPECT_EQ(Position(b), 441u * 2);
}

}  // namespace
}  // namespace platform
