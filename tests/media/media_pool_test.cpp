#include "media/music/media_pool.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/scene_loader.h"
#include "media/sound/sounds.h"
#include "platform/ffmpeg_media.h"
#include "support/fake_audio.h"
#include "support/fakes.h"
#include "support/media_files.h"

namespace {

using platform::FakeAudio;
using Op = platform::FakeAudio::Op;
using testmedia::RampLeft;

constexpr int32_t kRampFrames = 22050;         // half a second
constexpr int64_t kRampDuration = 5'000'000;   // in media time

// A file that opens with a length it chose and no sound: what a video of unknown length looks like.
class NoSoundOfLength final : public platform::MediaFiles {
 public:
  explicit NoSoundOfLength(int64_t duration) : duration_(duration) {}
  std::unique_ptr<platform::MediaDecoder> open(const std::string&) override {
    struct Decoder final : platform::MediaDecoder {
      int64_t length = 0;
      bool hasAudio() const override { return false; }
      int64_t duration() const override { return length; }
      bool seek(int64_t) override { return false; }
      int32_t decode(int16_t*, int32_t) override { return 0; }
    };
    auto d = std::make_unique<Decoder>();
    d->length = duration_;
    return d;
  }

 private:
  int64_t duration_;
};

// The pool over FFmpeg and the fake output, its worker run by hand (Pass) between renders.
class MediaPool : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::ResetGlobals();
    platform::services().audio = &audio;
    platform::services().media = &platform::ffmpegMedia();
    ASSERT_EQ(elSound::Init(), 1);
    elMedia::Streams().setThreaded(false);
    elMedia::ResetMedia();
    services.files.put("ramp.wav", testmedia::RampWave(kRampFrames));
    services.files.put("still.y4m", testmedia::SilentVideo(5, 10));  // half a second
    services.files.put("notes.txt", std::string_view("not a media file"));
  }
  void TearDown() override {
    elMedia::ResetMedia();
    elMedia::Streams().setThreaded(true);
    elSound::Release();
    Engine::ResetGlobals();
  }

  static void Pass() { elMedia::Streams().service(); }
  // The left samples of the next frames, the worker refilling between pieces as it would.
  std::vector<int16_t> Left(int32_t frames) {
    std::vector<int16_t> left;
    while (frames > 0) {
      const int32_t n = std::min(frames, 4096);
      const std::vector<int16_t> out = audio.frames(n);
      for (int32_t j = 0; j < n; ++j) left.push_back(out[2 * static_cast<size_t>(j)]);
      frames -= n;
      Pass();
    }
    return left;
  }
  static std::vector<int16_t> Ramp(int64_t from, int32_t count) {
    std::vector<int16_t> v;
    for (int32_t j = 0; j < count; ++j) v.push_back(RampLeft(from + j));
    return v;
  }
  // The stream buffers made so far, in the order the instances started.
  std::vector<platform::SoundBuffer> Buffers() const {
    std::vector<platform::SoundBuffer> b;
    for (const FakeAudio::Call& c : audio.callsOf(Op::createStream)) b.push_back(c.buffer);
    return b;
  }
  platform::BufferStatus Status(platform::SoundBuffer b) {
    platform::BufferStatus st;
    audio.status(b, st);
    return st;
  }
  static elMedia::MediaPlayerSlot& Slot(int16_t s) { return *elMedia::SlotAt(s); }

  FakeAudio audio;
  platform::ScopedServices services;
};

TEST_F(MediaPool, OpensAFileAsUpTo63InstancesAndRefusesWhatCannotPlay) {
  EXPECT_EQ(elMedia::Open("ramp.wav", 1), 0);
  EXPECT_EQ(Slot(0).instanceCount, 1);
  EXPECT_EQ(Slot(0).duration, kRampDuration);
  EXPECT_EQ(elMedia::Open("RAMP.WAV", 100), 1);
  EXPECT_EQ(Slot(1).instanceCount, 63);

  for (const char* name : {"missing.wav", "notes.txt"}) EXPECT_EQ(elMedia::Open(name, 1), elMedia::kNoSlot) << name;
  EXPECT_EQ(elMedia::Open("ramp.wav", 0), elMedia::kNoSlot);
  EXPECT_EQ(elMedia::Open("ramp.wav", -5), elMedia::kNoSlot);
  EXPECT_EQ(Slot(2).open, 0);
  // Opened instances that do not play hold nothing in the output.
  EXPECT_TRUE(audio.callsOf(Op::createStream).empty());

  for (int32_t i = 2; i < elMedia::kSlots; ++i) ASSERT_EQ(elMedia::Open("ramp.wav", 1), i);
  EXPECT_EQ(elMedia::Open("ramp.wav", 1), elMedia::kNoSlot);
  elMedia::Close(5);
  EXPECT_EQ(elMedia::Open("ramp.wav", 1), 5);
}

TEST_F(MediaPool, ADriveLetterNameIsLookedUpInTheGameFolderOnly) {
  EXPECT_EQ(elMedia::Open("C:\\ramp.wav", 1), 0);
  EXPECT_EQ(Slot(0).path, services.files.hostPath("ramp.wav"));
  EXPECT_EQ(elMedia::Open("D:ramp.wav", 1), 1);
  for (const char* name : {"C:\\..\\ramp.wav", "C:\\sub\\..\\..\\ramp.wav", "C:", "C:\\"})
    EXPECT_EQ(elMedia::Open(name, 1), elMedia::kNoSlot) << name;
}

TEST_F(MediaPool, APlayingInstanceIsNotRestartedAndAStopThenPlayStartsOver) {
  const int16_t s = elMedia::Open("ramp.wav", 1);
  elMedia::Play(s, elMedia::kAllInstances);
  Pass();
  EXPECT_EQ(Left(1000), Ramp(0, 1000));
  elMedia::Play(s, elMedia::kAllInstances);
  elMedia::PlayLoop(s, 0);  // a playing instance keeps its mode too
  Pass();
  EXPECT_EQ(Left(10), Ramp(1000, 10));
  EXPECT_EQ(Buffers().size(), 1u);
  EXPECT_EQ(Slot(s).looping[0], 0);

  elMedia::Stop(s, elMedia::kAllInstances);
  EXPECT_EQ(Slot(s).playing[0], 0);
  Pass();
  EXPECT_EQ(audio.callsOf(Op::release).size(), 1u);  // a stopped instance holds no buffer
  elMedia::Play(s, 0);
  Pass();
  EXPECT_EQ(Left(3), Ramp(0, 3));
}

TEST_F(MediaPool, AnInstancePlayedOnceStopsAtItsEndAndALoopingOneGoesOnWithoutAGap) {
  const int16_t s = elMedia::Open("ramp.wav", 2);
  elMedia::Play(s, 0);
  Pass();
  EXPECT_EQ(Left(kRampFrames - 1), Ramp(0, kRampFrames - 1));
  EXPECT_FALSE(elMedia::EventsWaiting());
  std::vector<int16_t> last = Ramp(kRampFrames - 1, 1);
  last.resize(10, 0);  // silence behind the end
  EXPECT_EQ(Left(10), last);
  EXPECT_TRUE(elMedia::EventsWaiting());
  EXPECT_EQ(Slot(s).playing[0], 1);  // until the pump hears of it
  elMedia::PumpEvents();
  EXPECT_EQ(Slot(s).playing[0], 0);
  EXPECT_FALSE(elMedia::EventsWaiting());

  elMedia::PlayLoop(s, 1);
  Pass();
  EXPECT_EQ(Left(kRampFrames - 5), Ramp(0, kRampFrames - 5));
  std::vector<int16_t> across = Ramp(kRampFrames - 5, 5);
  const std::vector<int16_t> again = Ramp(0, 5);
  across.insert(across.end(), again.begin(), again.end());
  EXPECT_EQ(Left(10), across);
  Left(3 * kRampFrames);
  EXPECT_FALSE(elMedia::EventsWaiting());
  EXPECT_EQ(Slot(s).playing[1], 1);
  EXPECT_EQ(Slot(s).looping[1], 1);
}

TEST_F(MediaPool, SeekGoesToItsShareOfTheDurationAndStaysInsideIt) {
  const int16_t s = elMedia::Open("ramp.wav", 2);
  struct Case {
    int32_t position;
    int64_t at;
  };
  for (const Case& c : {Case{5000, kRampDuration / 2}, Case{2000, kRampDuration / 5}, Case{20000, kRampDuration},
                        Case{-300, 0}, Case{INT32_MIN, 0}}) {
    elMedia::Seek(s, c.position, 1);
    EXPECT_EQ(Slot(s).position[1], c.at) << c.position;
  }
  // The slot's own seek keeps a position from anywhere inside the file as well.
  Slot(s).Seek(INT32_MAX, elMedia::kAllInstances);
  EXPECT_EQ(Slot(s).position[0], kRampDuration);

  // A stopped instance starts where it was sent; a playing one jumps.
  elMedia::Seek(s, 2000, 0);
  elMedia::Play(s, 0);
  Pass();
  EXPECT_EQ(Left(3), Ramp(4410, 3));
  elMedia::Seek(s, 5000, 0);
  Pass();
  EXPECT_EQ(Left(3), Ramp(11025, 3));
  // The stop rewinds.
  elMedia::Stop(s, 0);
  EXPECT_EQ(Slot(s).position[0], 0);

  // At the very end a single play is over at once.
  elMedia::Play(s, 0);
  Pass();
  elMedia::Seek(s, 10000, 0);
  Pass();
  EXPECT_EQ(Left(4), std::vector<int16_t>(4, 0));
  EXPECT_TRUE(elMedia::EventsWaiting());
}

TEST_F(MediaPool, AFileGoneBeforeItPlaysEndsItsInstance) {
  const int16_t s = elMedia::Open("ramp.wav", 2);
  std::filesystem::remove(services.files.hostPath("ramp.wav"));
  elMedia::Play(s, 0);
  elMedia::PlayLoop(s, 1);
  Pass();
  elMedia::PumpEvents();  // the looping one is sent back to its start: there is nothing to go back to
  Pass();
  elMedia::PumpEvents();
  EXPECT_EQ(Slot(s).playing[0], 0);
  EXPECT_TRUE(audio.callsOf(Op::createStream).empty());
}

TEST_F(MediaPool, RateVolumeAndBalanceFollowTheirScalesAndLimits) {
  const int16_t s = elMedia::Open("ramp.wav", 1);
  struct RateCase {
    int32_t rate;
    double speed;
  };
  for (const RateCase& c : {RateCase{0, 0.0001}, RateCase{-7, 0.0001}, RateCase{20000, 2.0}, RateCase{10000, 1.0}}) {
    elMedia::SetRate(s, c.rate, elMedia::kAllInstances);
    EXPECT_DOUBLE_EQ(Slot(s).rate[0], c.speed) << c.rate;
  }
  struct VolumeCase {
    int32_t level;
    int32_t volume;
  };
  for (const VolumeCase& c : {VolumeCase{15000, -1001}, VolumeCase{10000, -1001}, VolumeCase{5000, -5501},
                              VolumeCase{-5, -10000}, VolumeCase{0, -10000}}) {
    elMedia::SetVolume(s, c.level, elMedia::kAllInstances);
    EXPECT_EQ(Slot(s).volume[0], c.volume) << c.level;
  }
  elMedia::ResetVolume(s, elMedia::kAllInstances);
  EXPECT_EQ(Slot(s).volume[0], -1001);
  for (const auto& [balance, kept] : {std::pair{20000, 10000}, std::pair{-20000, -10000}, std::pair{-2500, -2500}}) {
    elMedia::SetBalance(s, balance, elMedia::kAllInstances);
    EXPECT_EQ(Slot(s).balance[0], kept) << balance;
  }

  // A playing instance plays with them, and follows later changes.
  elMedia::SetRate(s, 20000, 0);
  elMedia::Play(s, 0);
  Pass();
  const platform::SoundBuffer b = Buffers().at(0);
  EXPECT_EQ(Status(b).frequency, 88200);
  EXPECT_EQ(Status(b).volume, -1001);
  EXPECT_EQ(Status(b).pan, -2500);
  elMedia::SetRate(s, 0, 0);
  elMedia::SetVolume(s, 5000, 0);
  elMedia::SetBalance(s, 300, 0);
  Pass();
  EXPECT_EQ(Status(b).frequency, platform::kFrequencyMin);  // the slowest the output plays
  EXPECT_EQ(Status(b).volume, -5501);
  EXPECT_EQ(Status(b).pan, 300);

  // Closed slots and numbers outside the pool take nothing.
  elMedia::Close(s);
  elMedia::SetVolume(s, 5000, 0);
  EXPECT_EQ(Slot(s).volume[0], 0);
  for (int16_t bad : {int16_t{-1}, elMedia::kNoSlot, int16_t{32767}}) {
    elMedia::Play(bad, 0);
    elMedia::SetVolume(bad, 1, 0);
    elMedia::Seek(bad, 1, 0);
    elMedia::Close(bad);
  }
  EXPECT_EQ(elMedia::SlotAt(elMedia::kNoSlot), nullptr);
}

TEST_F(MediaPool, InstancesBeyondTheCountAreIgnored) {
  const int16_t s = elMedia::Open("ramp.wav", 2);
  for (int32_t i : {2, 63, 64, 5000, INT32_MAX}) {
    elMedia::Play(s, i);
    elMedia::Seek(s, 5000, i);
    elMedia::SetVolume(s, 1, i);
  }
  EXPECT_EQ(Slot(s).playing, (std::array<uint8_t, 64>{}));
  EXPECT_EQ(Slot(s).position[2], 0);
  EXPECT_EQ(Slot(s).volume[2], 0);
}

TEST_F(MediaPool, AFileWithoutSoundRunsForItsLengthOnTheClock) {
  const int16_t s = elMedia::Open("still.y4m", 1);
  ASSERT_EQ(s, 0);
  EXPECT_EQ(Slot(s).duration, kRampDuration);
  elMedia::Play(s, 0);
  Pass();
  services.clock.advance(200);
  Pass();
  // Paused time does not count.
  elMedia::TogglePause(s, 0);
  Pass();
  services.clock.advance(5000);
  Pass();
  elMedia::TogglePause(s, 0);
  Pass();
  services.clock.advance(200);
  Pass();
  EXPECT_FALSE(elMedia::EventsWaiting());
  services.clock.advance(150);
  Pass();
  EXPECT_TRUE(elMedia::EventsWaiting());
  elMedia::PumpEvents();
  EXPECT_EQ(Slot(s).playing[0], 0);

  // A looping one goes round.
  elMedia::PlayLoop(s, 0);
  Pass();
  services.clock.advance(1300);
  Pass();
  EXPECT_FALSE(elMedia::EventsWaiting());
  EXPECT_EQ(Slot(s).playing[0], 1);
  EXPECT_TRUE(audio.callsOf(Op::createStream).empty());
}

TEST_F(MediaPool, AFileOfNoKnownLengthIsNeverDividedBy) {
  NoSoundOfLength unknown(0);
  platform::services().media = &unknown;
  const int16_t s = elMedia::Open("ramp.wav", 2);
  elMedia::Seek(s, 5000, elMedia::kAllInstances);
  EXPECT_EQ(Slot(s).position[0], 0);
  elMedia::Play(s, 0);
  elMedia::PlayLoop(s, 1);
  Pass();
  elMedia::PumpEvents();
  EXPECT_EQ(Slot(s).playing[0], 0);  // over as soon as it starts
  services.clock.advance(1000);
  Pass();
  elMedia::PumpEvents();
  EXPECT_EQ(Slot(s).playing[1], 1);  // looping at its start for ever
}

TEST_F(MediaPool, LosingTheFocusHoldsOnlyWhatPlaysAndRegainingItResumesOnlyThat) {
  const int16_t s = elMedia::Open("ramp.wav", 4);
  elMedia::Play(s, 0);
  elMedia::Play(s, 1);
  elMedia::TogglePause(s, 1);  // paused by a command
  Pass();
  const platform::SoundBuffer playing = Buffers().at(0), paused = Buffers().at(1);
  Left(500);

  elMedia::Activate(0);
  elMedia::Activate(0);  // no change: nothing toggles back
  Pass();
  EXPECT_FALSE(Status(playing).playing);
  EXPECT_FALSE(Status(paused).playing);
  EXPECT_EQ(Slot(s).playing[2], 0);
  // A play in the background starts held.
  elMedia::Play(s, 3);
  Pass();
  const platform::SoundBuffer late = Buffers().at(2);
  EXPECT_FALSE(Status(late).playing);

  elMedia::Activate(1);
  Pass();
  EXPECT_TRUE(Status(playing).playing);
  EXPECT_FALSE(Status(paused).playing);
  EXPECT_TRUE(Status(late).playing);
  EXPECT_EQ(Slot(s).playing[2], 0);
  EXPECT_EQ(Slot(s).paused[1], 1);
  EXPECT_EQ(Buffers().size(), 3u);
  // The held instance goes on from where it was.
  EXPECT_EQ(Status(playing).playPosition, 500u * 4);
}

TEST_F(MediaPool, TheLoaderOpensOneInstanceAtTheMusicVolumeAndTheReleaseClosesIt) {
  Scene::loaders = {};
  elMedia::Connect();
  Engine::musicVolume = 0.5f;
  const int16_t s = Scene::loaders.openMedia("ramp.wav", 1);
  Scene::loaders.resetMediaVolume(s, -9999);
  EXPECT_EQ(Slot(s).instanceCount, 1);
  EXPECT_EQ(Slot(s).volume[0], -5000);
  Scene::loaders.closeMedia(s);
  EXPECT_EQ(Slot(s).open, 0);
  // A failed open hands out the slot that names nothing, which every entry ignores.
  const int16_t none = Scene::loaders.openMedia("missing.wav", 1);
  EXPECT_EQ(none, elMedia::kNoSlot);
  Scene::loaders.resetMediaVolume(none, -9999);
  Scene::loaders.closeMedia(none);
  Scene::loaders = {};
}

}  // namespace
