/*
 * Checks decoding of media files to 16-bit stereo at 44100 frames a second, first by calling the
 * decoder directly and then through a stream worker that feeds a mixer. Test files are written
 * through FakeFiles and opened by their host path. The ramp files number their frames across the
 * two sides, so a lost, repeated or shifted frame shows as a wrong value. In the threaded test the
 * worker fills a ring while the test thread renders from it, and the end comes back as an event to
 * be taken.
 */
#include "platform/media_streams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/ffmpeg_media.h"
#include "platform/machine_clock.h"
#include "platform/mixer.h"
#include "support/fakes.h"
#include "support/media_files.h"
#include "support/sound_files.h"

namespace {

using platform::MediaStreams;
using testmedia::RampLeft;

// The fixture has the same name as the interface it tests, so the interface must be written with
// platform:: here.
class MediaFiles : public ::testing::Test {
 protected:
  platform::MediaFiles& media = platform::ffmpegMedia();
  platform::FakeFiles files;
};

TEST_F(MediaFiles, AWaveFileDecodesSampleForSampleFromAnyPosition) {
  files.put("ramp.wav", testmedia::RampWave(40000));
  auto d = media.open(files.hostPath("ramp.wav"));
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->hasAudio());
  // Adding 22050, half the divisor, rounds the length to the nearest unit instead of down.
  EXPECT_EQ(d->duration(), (40000LL * platform::kMediaUnitsPerSecond + 22050) / 44100);  // to the frame
  std::vector<int16_t> out(2 * 50000);
  ASSERT_EQ(d->decode(out.data(), 35000), 35000);
  EXPECT_EQ(out[2 * 34999], RampLeft(34999));
  EXPECT_EQ(out[2 * 34999 + 1], 1);  // the right side counts the 32768s
  // Only 5000 of the 40000 frames are left after the first 35000, so the count falls short once
  // and is 0 from then on.
  EXPECT_EQ(d->decode(out.data(), 10000), 5000);
  EXPECT_EQ(d->decode(out.data(), 10000), 0);

  for (int64_t frame : {0, 11025, 30001, 39999}) {
    // The first seek also has to revive a decoder that has run to its end. The division rounds
    // down, so a time such as that of frame 30001 can fall just before the frame, and the decoder
    // must still start on that frame.
    ASSERT_TRUE(d->seek(frame * platform::kMediaUnitsPerSecond / 44100));
    ASSERT_EQ(d->decode(out.data(), 1), 1) << frame;
    EXPECT_EQ(out[0], RampLeft(frame)) << frame;
  }
}

// Both sides carry the one channel at its own level, as the mixer plays a mono wave sound.
TEST_F(MediaFiles, AMonoFileComesOutSampleForSampleOnBothSides) {
  std::vector<int16_t> samples(4000);
  // The sum is done unsigned and wraps; the cast brings it back to a signed sample, from -16000 at
  // j = 0 to 15992 at j = 3999.
  for (size_t j = 0; j < samples.size(); ++j) samples[j] = static_cast<int16_t>(j * 8 - 16000);
  files.put("mono.wav", testsound::Wave({1, 44100, 16}, testsound::Pcm16(samples)));
  auto d = media.open(files.hostPath("mono.wav"));
  ASSERT_TRUE(d);
  std::vector<int16_t> out(2 * samples.size());
  ASSERT_EQ(d->decode(out.data(), static_cast<int32_t>(samples.size())), static_cast<int32_t>(samples.size()));
  for (size_t j : {size_t{0}, size_t{1}, size_t{1999}, samples.size() - 1}) {
    EXPECT_EQ(out[2 * j], samples[j]) << j;
    EXPECT_EQ(out[2 * j + 1], samples[j]) << j;
  }
}

TEST_F(MediaFiles, OtherRatesAndChannelsComeOutAsTheOutputsForm) {
  files.put("mono.ogg", testsound::Ogg(1, 22050, 22050, testsound::Sine(440, 22050)));
  auto d = media.open(files.hostPath("mono.ogg"));
  ASSERT_TRUE(d);
  EXPECT_NEAR(static_cast<double>(d->duration()), 1e7, 1e5);
  std::vector<int16_t> out(2 * 4096);
  int64_t frames = 0, n = 0;
  bool sides = true, heard = false;
  while ((n = d->decode(out.data(), 4096)) > 0) {
    for (int64_t j = 0; j < n; ++j) {
      sides = sides && out[2 * j] == out[2 * j + 1];  // mono on both sides
      // A loud sample must turn up somewhere, or plain silence of the right length would pass.
      heard = heard || out[2 * j] > 8000;
    }
    frames += n;
  }
  // The decoder keeps back the stream's first short block (its overlap): at most 256 source frames.
  EXPECT_NEAR(static_cast<double>(frames), 44100.0, 512.0);
  EXPECT_TRUE(sides);
  EXPECT_TRUE(heard);
}

TEST_F(MediaFiles, ASoundlessVideoOpensWithItsLengthAndWhatIsNoMediaDoesNot) {
  files.put("still.y4m", testmedia::SilentVideo(5, 10));
  auto d = media.open(files.hostPath("still.y4m"));
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->hasAudio());
  // Five pictures at ten a second last half a second.
  EXPECT_EQ(d->duration(), platform::kMediaUnitsPerSecond / 2);
  int16_t out[2];
  EXPECT_EQ(d->decode(out, 1), 0);

  files.put("notes.txt", std::string_view("plain words, no media"));
  files.put("empty.wav", std::string_view(""));
  EXPECT_FALSE(media.open(files.hostPath("notes.txt")));
  EXPECT_FALSE(media.open(files.hostPath("empty.wav")));
  EXPECT_FALSE(media.open(files.hostPath("missing.wav")));
}

// The worker on its own thread, feeding a mixer that this thread renders as a device would.
TEST(MediaStreamsThreaded, TheWorkerKeepsTheRingFedAndReportsTheEndThenGoes) {
  platform::FakeFiles files;
  constexpr int32_t kFrames = 3 * 32768 + 123;  // several rings' worth
  files.put("ramp.wav", testmedia::RampWave(kFrames));
  // The mixer and clock are declared before the streams, so they are destroyed after them and
  // outlive the worker that uses them.
  platform::Mixer mixer;
  mixer.open();
  platform::MachineClock clock;
  MediaStreams streams;
  const MediaStreams::Stream s =
      streams.start(platform::ffmpegMedia(), &mixer, clock, files.hostPath("ramp.wav"), MediaStreams::Settings{});
  EXPECT_TRUE(streams.workerRunning());

  // The ring plays nothing until the worker's first fill is in: the sound begins with the ramp's 1.
  std::vector<int16_t> out(2 * 1024);
  int64_t frame = -1;
  int64_t wrong = 0;
  // The period limit ends the test if the sound does not start or stalls. Otherwise the loop runs
  // 1024 frames past the ramp's end.
  for (int32_t period = 0; period < 5000 && frame < kFrames + 1024; ++period) {
    mixer.render(out.data(), 1024);
    for (int32_t j = 0; j < 1024; ++j) {
      const int16_t left = out[2 * static_cast<size_t>(j)];
      // The ramp's frame 0 is as silent as the wait before it, so counting starts at the value 1;
      // the increment below then makes this frame 1.
      if (frame < 0 && left == 1) frame = 0;
      if (frame < 0) continue;
      ++frame;
      if (frame < kFrames && (left != RampLeft(frame) || out[2 * static_cast<size_t>(j) + 1] != frame / 32768)) ++wrong;
    }
    // A period is about 23 ms of sound, so this renders faster than a device would but still
    // leaves the worker time to refill the ring.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Polls for about two seconds or longer, then returns the condition's last value, so a timeout
  // fails the caller's check.
  auto waitUntil = [](auto done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
  };
  EXPECT_GE(frame, kFrames);
  EXPECT_EQ(wrong, 0);
  ASSERT_TRUE(waitUntil([&] { return streams.eventsWaiting(); }));
  MediaStreams::Stream ended = 0;
  ASSERT_TRUE(streams.takeEnded(ended));
  EXPECT_EQ(ended, s);
  EXPECT_FALSE(streams.eventsWaiting());

  streams.stop(s);
  // The worker may leave some time after stop returns, so its end is waited for before the count
  // is read and the mixer closed.
  EXPECT_TRUE(waitUntil([&] { return !streams.workerRunning(); }));
  EXPECT_EQ(streams.streamCount(), 0u);
  mixer.close();
}

}  // namespace
