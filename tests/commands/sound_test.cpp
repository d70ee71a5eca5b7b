#include "commands/sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scene_tables.h"
#include "media/sound/sounds.h"
#include "support/audio_opcodes.h"
#include "support/fake_audio.h"
#include "support/fakes.h"
#include "support/script_fixture.h"
#include "support/sound_files.h"

namespace {

using namespace audio_opcodes;
using platform::FakeAudio;
using Op = platform::FakeAudio::Op;
using testing_script::kF0;
using testing_script::kI0;
using testing_script::ScriptTest;


// A scene of two wave sounds (the second of three copies) and an audio table of a tune and an Ogg stream.
class SoundCommands : public ScriptTest {
 protected:
  void SetUp() override {
    platform::services().audio = &audio;
    ASSERT_EQ(elSound::Init(), 1);
    ScriptTest::SetUp();  // the command table as a start-up with a sound output builds it
    std::vector<int16_t> samples(400, 1000);
    services.files.put("a.wav", testsound::Wave({1, 22050, 16}, testsound::Pcm16(samples)));
    services.files.put("bgm.ogg", testsound::Ogg(1, 22050, 30000, testsound::Sine(300, 22050)));
    Scene::SoundTable = {elSound::LoadObject("a.wav", 1), elSound::LoadObject("a.wav", 3)};
    Scene::soundCount = 2;
    Scene::AudioTable.assign(2, Scene::AudioEntry{});
    Scene::AudioTable[0].type = Scene::Audio::Tune;
    Scene::AudioTable[1].type = Scene::Audio::OggStream;
    elSound::OggStream* stream = nullptr;
    Scene::AudioTable[1].streamSound = elSound::LoadObjectOgg("bgm.ogg", &stream, 1);
    Scene::AudioTable[1].stream = stream;
    Scene::audioCount = 2;
    ASSERT_EQ(Scene::AudioTable[1].streamSound, 2);
    audio.calls.clear();
  }
  void TearDown() override {
    elSound::CloseStream(static_cast<elSound::OggStream*>(Scene::AudioTable[1].stream));
    Scene::SoundTable.clear();
    Scene::soundCount = 0;
    Scene::AudioTable.clear();
    Scene::audioCount = 0;
    elSound::Release();
    ScriptTest::TearDown();
  }

  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](1, a1, a2, a3, a4);
  }
  platform::BufferStatus Status(int32_t slot, int32_t copy) {
    platform::BufferStatus st;
    audio.status(elSound::SlotAt(slot)->buffer[copy], st);
    return st;
  }

  FakeAudio audio;
  platform::ScopedServices services;
};

TEST_F(SoundCommands, SoundPlaysTheCurrentCopyAtTheMasterVolumeInRotation) {
  Script::VarSet(1, kI0, 1.0f);
  Run(kSound, 0, kI0);           // the variable names wave sound 1
  Run(kSound, 1, 0, 1);          // looping
  const elSound::SoundSlot& s = *elSound::SlotAt(1);
  // The command's own product is single precision: -1000 at the default master, where a level's is -1001.
  EXPECT_EQ(s.volume[0], -1000);
  EXPECT_EQ(s.volume[1], -1000);
  EXPECT_EQ(s.volume[2], 0);
  EXPECT_TRUE(Status(1, 0).playing);
  EXPECT_FALSE(Status(1, 0).looping);
  EXPECT_TRUE(Status(1, 1).looping);
  EXPECT_EQ(s.currentMix, 2);

  Run(kStopSound, 1);
  EXPECT_FALSE(Status(1, 0).playing);
  EXPECT_FALSE(Status(1, 1).playing);
  EXPECT_TRUE(services.boxes.boxes.empty());
}

TEST_F(SoundCommands, AWaveSoundOutsideTheSceneShowsItsMessageAndPlaysNothing) {
  for (int32_t id : {2, -1, INT32_MIN}) {
    Run(kSound, id);
    Run(kSoundWithParams, id);
    Run(kStopSound, id);
  }
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>(6, std::string(Cmd::kSoundRangeMessage)));
  EXPECT_TRUE(audio.calls.empty());
}

TEST_F(SoundCommands, SoundWithParamsShapesTheCurrentCopyThenPlaysIt) {
  Script::VarSet(1, kI0, 5000.0f);
  Script::VarSet(1, kI0 + 1, -300.0f);  // steps below 100 Hz
  Script::VarSet(1, kI0 + 2, 2500.0f);
  Run(kSoundWithParams, 1, kI0, kI0 + 1, kI0 + 2);
  const elSound::SoundSlot& s = *elSound::SlotAt(1);
  // The play with the current copy first resets every copy, so what was set lasts only through it.
  EXPECT_EQ(s.mixRotation, 1);
  EXPECT_EQ(s.currentMix, 1);
  const std::vector<FakeAudio::Call> volumes = audio.callsOf(Op::setVolume);
  ASSERT_FALSE(volumes.empty());
  EXPECT_EQ(volumes.front(), (FakeAudio::Call{Op::setVolume, s.buffer[0], -5501}));
  EXPECT_EQ(audio.callsOf(Op::setFrequency).front(), (FakeAudio::Call{Op::setFrequency, s.buffer[0], 100}));
  EXPECT_EQ(audio.callsOf(Op::setPan).front(), (FakeAudio::Call{Op::setPan, s.buffer[0], 2500}));
  EXPECT_EQ(audio.calls.back(), (FakeAudio::Call{Op::play, s.buffer[0], 0}));
}

TEST_F(SoundCommands, TheOggStreamEntryPlaysStopsAndIsShaped) {
  const elSound::SoundSlot& s = *elSound::SlotAt(2);
  Run(kAudio, 1, 0, 1);
  EXPECT_TRUE(Status(2, 0).playing);
  EXPECT_TRUE(Status(2, 0).looping);

  Run(kSetAudioVolume, 1, 0, 5000);
  EXPECT_EQ(s.volume[0], -5501);
  Script::VarSet(1, kI0, -20000.0f);
  Run(kSetAudioPan, 1, 0, 0, kI0);
  EXPECT_EQ(s.pan[0], -10000);

  // The pause stops and rewinds the buffer; the stop also starts the stream over.
  audio.frames(3000);
  Run(kToggleAudioPause, 1);
  EXPECT_FALSE(Status(2, 0).playing);
  EXPECT_EQ(Status(2, 0).playPosition, 0u);
  audio.calls.clear();
  Run(kStopAudio, 1);
  EXPECT_EQ(audio.callsOf(Op::write).size(), 1u);

  // Entries of other kinds and ids outside the table do nothing here; only the play reports the id.
  audio.calls.clear();
  for (int32_t id : {0, 2, -1}) {
    Run(kStopAudio, id);
    Run(kSetAudioVolume, id, 0, 100);
    Run(kSetAudioPan, id, 0, 100);
    Run(kToggleAudioPause, id);
  }
  Run(kAudio, 0, 0, 1);
  EXPECT_TRUE(audio.calls.empty());
  EXPECT_TRUE(services.boxes.boxes.empty());
  Run(kAudio, 2);
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{std::string(Cmd::kAudioRangeMessage)});
}

TEST_F(SoundCommands, SeekAndRateLeaveAPlayingStreamAndEveryOtherEntryAlone) {
  Run(kAudio, 1, 0, 1);
  audio.frames(3000);
  const platform::BufferStatus before = Status(2, 0);
  const elSound::SoundSlot& s = *elSound::SlotAt(2);
  const int32_t volume = s.volume[0];
  audio.calls.clear();
  Script::VarSet(1, kI0, 2.0f);
  for (int32_t id : {0, 1, 2, -1, INT32_MIN}) {
    Run(kSeekAudio, id, 0, 5000);
    Run(kSeekAudio, id, 0, 0, kI0);
    Run(kSetAudioRate, id, 0, 20000);
    Run(kSetAudioRate, id, 0, 0, kI0);
  }
  EXPECT_TRUE(audio.calls.empty());
  EXPECT_TRUE(services.boxes.boxes.empty());
  const platform::BufferStatus after = Status(2, 0);
  EXPECT_TRUE(after.playing);
  EXPECT_TRUE(after.looping);
  EXPECT_EQ(after.playPosition, before.playPosition);
  EXPECT_EQ(s.volume[0], volume);
}

// The position and the rate the seek and the rate commands hand to a media player or a tune.
TEST_F(SoundCommands, SeekPositionAndRateScaleTheVariableForMediaFilesOnly) {
  struct Case {
    int32_t type;
    float var;
    int32_t a3;
    int32_t a4;
    int32_t position;
  };
  const Case cases[] = {
      {Scene::Audio::Media, 50.0f, 7, kF0, 5000},   // half way, in ten-thousandths
      {Scene::Audio::Tune, 50.0f, 7, kF0, 50},      // a tune's position is whole
      {Scene::Audio::OggStream, 50.0f, 7, kF0, 0},  // other kinds: 0
      {0, 50.0f, 7, kF0, 0},
      {Scene::Audio::Media, 50.0f, -3, 0, -3},      // no variable: the literal, unscaled, for every kind
      {Scene::Audio::Tune, 50.0f, -3, 0, -3},
      {Scene::Audio::OggStream, 50.0f, 9, 0, 9},
      {Scene::Audio::Media, -0.019f, 0, kF0, -1},   // truncated toward zero
      {Scene::Audio::Tune, -1.9f, 0, kF0, -1},
  };
  ObjectRecord& self = *Script::Record(1);
  for (const Case& c : cases) {
    Script::VarSet(1, kF0, c.var);
    SCOPED_TRACE(testing::Message() << "type " << c.type << " a3 " << c.a3 << " a4 " << c.a4);
    EXPECT_EQ(Cmd::SeekPosition(self, c.type, c.a3, c.a4), c.position);
  }
  Script::VarSet(1, kF0 + 1, 200.0f);
  EXPECT_EQ(Cmd::AudioRate(self, 7, kF0 + 1), 20000);  // double speed
  EXPECT_EQ(Cmd::AudioRate(self, 7, 0), 7);
  Script::VarSet(1, kF0 + 1, 3e9f);
  EXPECT_EQ(Cmd::AudioRate(self, 7, kF0 + 1), INT32_MIN);
}

}  // namespace
