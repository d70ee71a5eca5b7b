#include "media/sound/sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/globals.h"
#include "support/fake_audio.h"
#include "support/fakes.h"
#include "support/sound_files.h"

namespace {

using platform::FakeAudio;
using Op = platform::FakeAudio::Op;

const platform::PcmFormat kMono8k{1, 8000, 16};

std::vector<uint8_t> ShortWave(const std::string& form = "WAVE") {
  std::vector<int16_t> samples(800);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 7);
  return testsound::Wave(kMono8k, testsound::Pcm16(samples), form);
}

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::services().audio = &audio;
    Engine::soundVolume = 0.9f;
    ASSERT_EQ(elSound::Init(), 1);
    services.files.put("hit.wav", ShortWave());
  }
  void TearDown() override {
    elSound::Release();
    Engine::soundVolume = 0.9f;
  }

  // The calls made from now on.
  void Forget() { audio.calls.clear(); }
  const elSound::SoundSlot& Slot(int32_t slot) { return *elSound::SlotAt(slot); }
  platform::BufferStatus Status(platform::SoundBuffer b) {
    platform::BufferStatus st;
    audio.status(b, st);
    return st;
  }

  platform::ScopedServices services;
  FakeAudio audio;
};

TEST(SoundVolume, LevelsAtAMasterVolumeGiveHundredthsOfADecibelWithinRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int32_t level;
    float master;
    int32_t volume;
  } cases[] = {
      // The default master is the float nearest 0.9, its product taken in double: -1001, not -1000.
      {10000, 0.9f, -1001}, {5000, 0.9f, -5501}, {0, 0.9f, -10000}, {10000, 1.0f, 0}, {5000, 1.0f, -5000},
      // Levels and masters beyond their ranges stay inside -10000..0.
      {20000, 0.9f, 0}, {-5, 0.9f, -10000}, {INT32_MAX, 0.9f, 0}, {INT32_MIN, 1.0f, -10000},
      {10000, 2.0f, 0}, {10000, nan, -10000}, {10000, -1.0f, -10000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(elSound::VolumeOf(c.level, c.master), c.volume) << c.level << " at " << c.master;
}

TEST_F(Sounds, AWaveSoundLoadsIntoTheFirstFreeSlotWithItsCopies) {
  services.files.put("tave.wav", ShortWave("TAVE"));
  services.files.put("tune.ogg", testsound::Ogg(2, 22050, 4000, testsound::Sine(440, 22050)));

  EXPECT_EQ(elSound::LoadObject("hit.wav", 3), 0);
  EXPECT_EQ(elSound::LoadObject("tave.wav", -2), 1);  // a negative count is its size
  EXPECT_EQ(elSound::LoadObject("tune.ogg", 0), 2);   // no copies makes one

  EXPECT_STREQ(Slot(0).name, "hit.wav");
  EXPECT_EQ(Slot(0).used, 1);
  EXPECT_EQ(Slot(0).mixCount, 3);
  EXPECT_EQ(Slot(0).mixRotation, 0);
  EXPECT_EQ(Slot(0).baseFrequency, 8000);
  EXPECT_EQ(Slot(1).mixCount, 2);
  EXPECT_EQ(Slot(2).mixCount, 1);
  EXPECT_EQ(Slot(2).mixRotation, -1);
  for (int32_t i = 0; i < 3; ++i) {
    const platform::BufferStatus st = Status(Slot(0).buffer[i]);
    EXPECT_EQ(st.bytes, 1600u);
    EXPECT_EQ(st.frequency, 8000);
    EXPECT_EQ(Slot(0).volume[i], 0);
  }
  // The Ogg file is decoded whole into 16-bit PCM of its own channels and rate.
  const platform::BufferStatus ogg = Status(Slot(2).buffer[0]);
  EXPECT_EQ(ogg.format, (platform::PcmFormat{2, 22050, 16}));
  EXPECT_EQ(ogg.bytes, 4000u * 4);
  EXPECT_EQ(Slot(2).baseFrequency, 22050);
  EXPECT_TRUE(services.boxes.boxes.empty());
}

TEST_F(Sounds, AFailedLoadShowsItsMessageAndLeavesTheSlotFree) {
  const std::string name30(26, 'n');
  services.files.put(name30 + ".wav", ShortWave());
  services.files.put(name30 + "x.wav", ShortWave());
  services.files.put("bad.wav", "RIFF....JUNK");

  struct Case {
    std::string name;
    int32_t copies;
    int32_t failCreations;
    const char* message;  // null: loads
  } cases[] = {
      {"hit.wav", 11, 0, "ミックス数が多過ぎます"},
      {"hit.wav", INT32_MIN, 0, "ミックス数が多過ぎます"},
      {"missing.wav", 1, 0, "WAVEリソースが見つかりません"},
      {"bad.wav", 1, 0, "WAVEリソースが見つかりません"},
      {"hit.wav", 3, 2, "サウンドバッファが生成できません"},  // the second copy cannot be made
      {name30 + "x.wav", 1, 0, "ファイル名またはリソース名が長すぎます"},
      {name30 + ".wav", 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.copies));
    services.boxes.boxes.clear();
    audio.failCreations = c.failCreations;
    const int32_t slot = elSound::LoadObject(c.name.c_str(), c.copies);
    audio.failCreations = 0;
    if (c.message == nullptr) {
      EXPECT_EQ(slot, 0);
      EXPECT_TRUE(services.boxes.boxes.empty());
      continue;
    }
    EXPECT_EQ(slot, elSound::kNoSound);
    EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(Slot(0).used, 0);
    EXPECT_EQ(Slot(0).name[0], '\0');
  }
  // Whatever a failed load made is gone again: only the last load's buffer lives.
  int32_t made = 0;
  for (const FakeAudio::Call& c : audio.calls)
    if ((c.op == Op::createBuffer || c.op == Op::duplicate) && c.buffer != 0) ++made;
  EXPECT_EQ(made - static_cast<int32_t>(audio.callsOf(Op::release).size()), 1);
}

TEST_F(Sounds, TheTableHoldsSeventySoundsAndNothingLoadsWithoutTheOutput) {
  for (int32_t i = 0; i < elSound::kSlots; ++i) ASSERT_EQ(elSound::LoadObject("hit.wav", 1), i);
  EXPECT_EQ(elSound::LoadObject("hit.wav", 1), elSound::kNoSound);
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{"オブジェクト数が多過ぎます"});

  // A released slot is taken again.
  elSound::ReleaseObject(12);
  EXPECT_EQ(Slot(12).used, 0);
  EXPECT_EQ(Slot(12).mixCount, 1);
  EXPECT_EQ(elSound::LoadObject("hit.wav", 1), 12);

  // Without an output every load fails quietly.
  elSound::Release();
  services.boxes.boxes.clear();
  audio.openResult = false;
  EXPECT_EQ(elSound::Init(), 0);
  elSound::OggStream* stream = reinterpret_cast<elSound::OggStream*>(1);
  EXPECT_EQ(elSound::LoadObject("hit.wav", 1), elSound::kNoSound);
  EXPECT_EQ(elSound::LoadObjectOgg("hit.wav", &stream, 1), elSound::kNoSound);
  EXPECT_EQ(stream, nullptr);
  EXPECT_TRUE(services.boxes.boxes.empty());
}

TEST_F(Sounds, PlaysInRotationRestartTheCurrentCopyAndAdvanceIt) {
  ASSERT_EQ(elSound::LoadObject("hit.wav", 3), 0);
  ASSERT_EQ(elSound::LoadObject("hit.wav", 1), 1);
  const auto& s = Slot(0);
  elSound::SetFrequency(0, 10, elSound::kAllCopies);
  elSound::SetPan(0, 500, elSound::kAllCopies);
  Forget();

  for (int32_t i = 0; i < 4; ++i) elSound::Play(0, -1);
  std::vector<FakeAudio::Call> plays = audio.callsOf(Op::play);
  ASSERT_EQ(plays.size(), 4u);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(plays[i].buffer, s.buffer[i % 3]);
  EXPECT_EQ(s.currentMix, 1);
  EXPECT_EQ(s.mixRotation, 0);
  EXPECT_EQ(s.frequency[2], 9000);  // -1 keeps what was set

  // -2 first puts every copy back to the sound's own frequency, the centre and the master volume.
  Forget();
  elSound::PlayLoop(0, elSound::kCurrentCopy);
  EXPECT_EQ(s.mixRotation, 1);
  EXPECT_EQ(s.currentMix, 2);
  for (int32_t i = 0; i < 3; ++i) {
    const platform::BufferStatus st = Status(s.buffer[i]);
    EXPECT_EQ(st.frequency, 8000);
    EXPECT_EQ(st.pan, 0);
    EXPECT_EQ(st.volume, -1001);
    EXPECT_EQ(s.volume[i], -1001);
  }
  EXPECT_TRUE(Status(s.buffer[1]).looping);
  EXPECT_EQ(audio.calls.back(), (FakeAudio::Call{Op::play, s.buffer[1], 1}));

  // A stop of all copies ends the rotation.
  elSound::Stop(0, -1);
  EXPECT_EQ(s.mixRotation, 0);
  EXPECT_FALSE(Status(s.buffer[1]).playing);

  // One copy: -1 and -2 restart the same buffer from its start, with no reset.
  audio.frames(100);
  Forget();
  elSound::Play(1, -1);
  audio.frames(100);
  elSound::Play(1, elSound::kCurrentCopy);
  const platform::SoundBuffer one = Slot(1).buffer[0];
  const std::vector<FakeAudio::Call> expected{
      {Op::stop, one}, {Op::setPosition, one, 0}, {Op::play, one, 0},
      {Op::stop, one}, {Op::setPosition, one, 0}, {Op::play, one, 0}};
  EXPECT_EQ(audio.calls, expected);
  EXPECT_EQ(Slot(1).mixRotation, -1);
}

TEST_F(Sounds, SettersTakeTheCopyArgumentAndKeepValuesInRange) {
  ASSERT_EQ(elSound::LoadObject("hit.wav", 3), 0);
  const auto& s = Slot(0);
  struct Case {
    int32_t steps;
    int32_t hz;
  } frequencies[] = {{5, 8500}, {-79, 100}, {-80, 100}, {-1000, 100}, {INT32_MIN, 100},
                     {920, 100000}, {921, 100000}, {INT32_MAX, 100000}};
  for (const Case& c : frequencies) {
    elSound::SetFrequency(0, c.steps, 1);
    EXPECT_EQ(s.frequency[1], c.hz) << c.steps;
    EXPECT_EQ(Status(s.buffer[1]).frequency, c.hz) << c.steps;
  }
  EXPECT_EQ(s.frequency[0], 8000);

  elSound::SetPan(0, 20000, 2);
  EXPECT_EQ(Status(s.buffer[2]).pan, 10000);
  elSound::SetPan(0, INT32_MIN, 2);
  EXPECT_EQ(s.pan[2], -10000);

  // -2 is the current copy, other negatives all copies.
  elSound::Play(0, -1);  // the current copy is now 1
  elSound::SetVolume(0, 5000, elSound::kCurrentCopy);
  EXPECT_EQ(s.volume[0], 0);
  EXPECT_EQ(s.volume[1], -5501);
  elSound::SetVolume(0, 0, -7);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Status(s.buffer[i]).volume, -10000);
  Engine::soundVolume = 1.0f;
  elSound::ResetVolume(0, 0);
  EXPECT_EQ(s.volume[0], 0);

  // A slot outside the table, a free slot and a copy beyond the slot's copies are ignored.
  Forget();
  for (int32_t slot : {-1, 1, 69, 70, INT32_MAX, INT32_MIN}) {
    elSound::Play(slot, -1);
    elSound::PlayLoop(slot, 0);
    elSound::Stop(slot, -1);
    elSound::SetFrequency(slot, 3, -1);
    elSound::SetPan(slot, 3, -1);
    elSound::SetVolume(slot, 3, -1);
    elSound::ResetVolume(slot, -1);
    elSound::ReleaseObject(slot);
  }
  for (int32_t copy : {3, 9, 10, INT32_MAX}) {
    elSound::Play(0, copy);
    elSound::Stop(0, copy);
    elSound::SetFrequency(0, 3, copy);
    elSound::SetPan(0, 3, copy);
    elSound::SetVolume(0, 3, copy);
  }
  EXPECT_TRUE(audio.calls.empty());
}

TEST_F(Sounds, ReleaseGivesEveryBufferBackAndClosesTheOutput) {
  ASSERT_EQ(elSound::LoadObject("hit.wav", 2), 0);
  ASSERT_EQ(elSound::LoadObject("hit.wav", 1), 1);
  elSound::Play(0, 0);
  Forget();
  elSound::Release();
  EXPECT_EQ(audio.callsOf(Op::release).size(), 3u);
  EXPECT_EQ(audio.calls.back().op, Op::close);
  EXPECT_EQ(elSound::soundState.ready, 0);
  EXPECT_EQ(Slot(0).used, 0);
  Forget();
  elSound::Play(0, 0);
  elSound::Release();
  EXPECT_TRUE(audio.calls.empty());
}

// An Ogg stream plays through one second of buffer refilled half by half each frame.
class OggStreams : public Sounds {
 protected:
  static constexpr int32_t kRate = 44100;
  static constexpr int32_t kFrame = 735;  // a 60th of a second

  // The whole stream decoded in one go: what the output plays, once or looping.
  std::vector<int16_t> Decoded(const std::vector<uint8_t>& file) {
    elSound::OggDecoderPtr d = elSound::OpenOgg(file);
    std::vector<int16_t> pcm(static_cast<size_t>(elSound::OggTotalFrames(*d)) * 2);
    bool ended = false;
    elSound::ReadOggData(*d, reinterpret_cast<uint8_t*>(pcm.data()), static_cast<int32_t>(pcm.size() * 2), false,
                         ended);
    return pcm;
  }

  // Frames of output while the stream's play runs once before each 60th of a second.
  std::vector<int16_t> Run(int32_t slot, elSound::OggStream* stream, int32_t loop, int32_t steps) {
    std::vector<int16_t> out;
    for (int32_t i = 0; i < steps; ++i) {
      elSound::PlayStream(slot, stream, loop, -1);
      const std::vector<int16_t> f = audio.frames(kFrame);
      out.insert(out.end(), f.begin(), f.end());
    }
    return out;
  }

  // The first sample where out differs from the stream played from its start (looping), or -1.
  static int64_t FirstDifference(const std::vector<int16_t>& out, const std::vector<int16_t>& pcm, bool loop) {
    for (size_t i = 0; i < out.size(); ++i) {
      const int32_t want = (loop || i < pcm.size()) ? pcm[i % pcm.size()] : 0;
      if (std::abs(out[i] - want) > 1) return static_cast<int64_t>(i);
    }
    return -1;
  }

  void TearDown() override {
    elSound::CloseStream(stream);
    Sounds::TearDown();
  }

  elSound::OggStream* stream = nullptr;
};

TEST_F(OggStreams, ALoopingStreamRestartsSeamlesslyWhilePlayIsCalledEachFrame) {
  const std::vector<uint8_t> file = testsound::Ogg(2, kRate, kRate * 3 / 2, testsound::Sine(330, kRate));
  services.files.put("bgm.ogg", file);
  ASSERT_EQ(elSound::LoadObjectOgg("bgm.ogg", &stream, 1), 0);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->halfSize, kRate * 4 / 2);
  EXPECT_EQ(Status(Slot(0).buffer[0]).bytes, static_cast<uint32_t>(kRate * 4));

  const std::vector<int16_t> out = Run(0, stream, 1, 60 * 4);
  EXPECT_EQ(FirstDifference(out, Decoded(file), true), -1);
}

TEST_F(OggStreams, AStreamThatDoesNotLoopEndsInSilenceAndAStopRewindsIt) {
  // An odd rate in mono: each half holds whole frames.
  const int32_t rate = 11025;
  const std::vector<uint8_t> file = testsound::Ogg(1, rate, rate * 2 + 300, testsound::Sine(200, rate));
  services.files.put("voice.ogg", file);
  ASSERT_EQ(elSound::LoadObjectOgg("voice.ogg", &stream, 1), 0);
  EXPECT_EQ(stream->halfSize, 11024);  // half a second rounded down to whole frames
  EXPECT_EQ(Status(Slot(0).buffer[0]).format, (platform::PcmFormat{1, rate, 16}));

  Run(0, stream, 0, 60 * 3);
  EXPECT_EQ(stream->ended, 1);

  elSound::StopStream(0, stream);
  EXPECT_EQ(stream->lastHalf, 0);
  EXPECT_EQ(stream->ended, 0);
  const platform::BufferStatus st = Status(Slot(0).buffer[0]);
  EXPECT_FALSE(st.playing);
  EXPECT_EQ(st.playPosition, 0u);
  // The buffer holds the stream's first second again: the last write is the whole buffer from 0.
  const FakeAudio::Call last = audio.callsOf(Op::write).back();
  EXPECT_EQ(last.offset, 0u);
  EXPECT_EQ(last.value, stream->halfSize * 2);
}

TEST_F(OggStreams, AFailedStreamLoadLeavesNoStream) {
  services.files.put("bgm.ogg", testsound::Ogg(2, kRate, 1000, testsound::Sine(330, kRate)));
  stream = reinterpret_cast<elSound::OggStream*>(1);
  EXPECT_EQ(elSound::LoadObjectOgg("hit.wav", &stream, 1), elSound::kNoSound);  // not Ogg Vorbis
  EXPECT_EQ(stream, nullptr);
  EXPECT_TRUE(services.boxes.boxes.empty());
  audio.failCreations = 1;
  EXPECT_EQ(elSound::LoadObjectOgg("bgm.ogg", &stream, 1), elSound::kNoSound);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{"サウンドバッファが生成できません"});
  EXPECT_EQ(Slot(0).used, 0);
  // Nothing happens without a stream.
  Forget();
  elSound::PlayStream(0, nullptr, 1, -1);
  elSound::StopStream(0, nullptr);
  EXPECT_TRUE(audio.calls.empty());
}

}  // namespace
