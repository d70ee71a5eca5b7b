// The audio commands on media-file entries, run as a program's lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/sound.h"
#include "core/motion.h"
#include "core/scene_tables.h"
#include "media/music/media_pool.h"
#include "media/sound/sounds.h"
#include "platform/ffmpeg_media.h"
#include "support/fake_audio.h"
#include "support/fakes.h"
#include "support/media_files.h"
#include "support/script_fixture.h"

namespace {

using platform::FakeAudio;
using Op = platform::FakeAudio::Op;
using testing_script::kEnd;
using testing_script::kF0;
using testing_script::kI0;
using testing_script::kSetVar;
using testing_script::ScriptTest;

constexpr int32_t kAudio = gamedata::opcodeOf("Audio");
constexpr int32_t kStopAudio = gamedata::opcodeOf("StopAudio");
constexpr int32_t kSetAudioVolume = gamedata::opcodeOf("SetAudioVolume");
constexpr int32_t kSetAudioPan = gamedata::opcodeOf("SetAudioPan");
constexpr int32_t kToggleAudioPause = gamedata::opcodeOf("ToggleAudioPause");
constexpr int32_t kSeekAudio = gamedata::opcodeOf("SeekAudio");
constexpr int32_t kSetAudioRate = gamedata::opcodeOf("SetAudioRate");

constexpr int32_t kHolder = 7;  // the entry that holds event 1's program

// Audio entry 0 a media file of two instances, entry 1 a media file that did not open.
class MediaCommands : public ScriptTest {
 protected:
  // The audio and media services must be in place before elSound::Init and the opens below, which
  // work through them.
  void SetUp() override {
    platform::services().audio = &audio;
    platform::services().media = &platform::ffmpegMedia();
    ASSERT_EQ(elSound::Init(), 1);
    ScriptTest::SetUp();
    // Without the worker thread, streaming moves on only when Program calls service, so the checks
    // do not depend on timing.
    elMedia::Streams().setThreaded(false);
    elMedia::ResetMedia();
    services.files.put("ramp.wav", testmedia::RampWave(22050));
    Scene::AudioTable.assign(2, Scene::AudioEntry{});
    Scene::AudioTable[0].type = Scene::Audio::Media;
    Scene::AudioTable[0].mediaSlot = elMedia::Open("ramp.wav", 2);
    Scene::AudioTable[1].type = Scene::Audio::Media;
    // This name was never put among the fake files, so the open fails and gives kNoMediaSlot, as
    // asserted below.
    Scene::AudioTable[1].mediaSlot = elMedia::Open("missing.wav", 1);
    Scene::audioCount = 2;
    ASSERT_EQ(Scene::AudioTable[0].mediaSlot, 0);
    ASSERT_EQ(Scene::AudioTable[1].mediaSlot, Scene::kNoMediaSlot);
    Sprite(1, kHolder, 3);
  }
  void TearDown() override {
    elMedia::ResetMedia();
    // The streams object is shared beyond this fixture, so its threading is switched back on.
    elMedia::Streams().setThreaded(true);
    Scene::AudioTable.clear();
    Scene::audioCount = 0;
    elSound::Release();
    ScriptTest::TearDown();
  }

  // Event 1's program, written from line 0 with End behind it, run once.
  void Program(const std::vector<ScriptLine>& lines) {
    // Clears all lines first, so a shorter program leaves none of the previous one behind. The
    // lines given and the End after them must fit in these 50.
    for (int32_t i = 0; i < 50; ++i) Line(kHolder, i, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      const ScriptLine& l = lines[i];
      Line(kHolder, static_cast<int32_t>(i), l.opcode, l.A1, l.A2, l.A3, l.A4);
    }
    Line(kHolder, static_cast<int32_t>(lines.size()), kEnd);
    // Each call gets a full budget, so several programs in one test do not use up a common one.
    FreshRunBudget();
    Motion::RunProgramStill(1, E(1));
    // Runs after the program, so the fake device sees what the commands asked for before the test
    // looks.
    elMedia::Streams().service();
  }
  static const elMedia::MediaPlayerSlot& Player() { return *elMedia::SlotAt(0); }

  FakeAudio audio;
  platform::ScopedServices services;
};

TEST_F(MediaCommands, PlayLoopsEveryInstanceAndLeavesThemAloneOnTheNextFrames) {
  Program({{kSetVar, kI0, 0, 0, 0}, {kAudio, 0, kI0, 1, 0}});
  EXPECT_EQ(Player().playing[0], 1);
  EXPECT_EQ(Player().playing[1], 1);
  EXPECT_EQ(Player().looping[1], 1);
  audio.frames(300);
  // Playing again each frame must neither open new streams nor rewind. There are still two
  // streams, one for each instance, and the first stands at 300 frames of 4 bytes, or byte 1200.
  for (int frame = 0; frame < 3; ++frame) Program({{kAudio, 0, 0, 1, 0}});
  EXPECT_EQ(audio.callsOf(Op::createStream).size(), 2u);
  platform::BufferStatus st;
  audio.status(audio.callsOf(Op::createStream)[0].buffer, st);
  EXPECT_EQ(st.playPosition, 300u * 4);

  Program({{kStopAudio, 0, 0, 0, 0}});
  EXPECT_EQ(Player().playing[0], 0);
  EXPECT_EQ(Player().playing[1], 0);
  // Played again after the stop with a zero in the third operand, the instance no longer loops.
  Program({{kAudio, 0, 0, 0, 0}});
  EXPECT_EQ(Player().looping[0], 0);
  EXPECT_TRUE(services.boxes.boxes.empty());
}

TEST_F(MediaCommands, VolumePanSeekAndRateTakeLiteralsOrVariables) {
  Script::VarSet(1, kI0, -20000.0f);
  Script::VarSet(1, kF0, 50.0f);         // seek half way
  Script::VarSet(1, kF0 + 1, 200.0f);    // twice the normal speed
  // A zero last operand uses the literal and a nonzero one names a variable. The pan variable of
  // -20000 is held at -10000.
  Program({{kSetAudioVolume, 0, 0, 5000, 0},
           {kSetAudioPan, 0, 0, 0, kI0},
           {kSeekAudio, 0, 0, 0, kF0},
           {kSetAudioRate, 0, 0, 0, kF0 + 1}});
  EXPECT_EQ(Player().volume[1], -5501);
  EXPECT_EQ(Player().balance[1], -10000);
  // The variable 50 is a plain percentage, half of a length of 5,000,000. The literal 2000 further
  // down is in hundredths, so it means 20 percent and gives 1,000,000.
  EXPECT_EQ(Player().position[1], 2'500'000);
  EXPECT_DOUBLE_EQ(Player().rate[1], 2.0);

  Program({{kSetAudioVolume, 0, 0, 15000, 0}, {kSeekAudio, 0, 0, 2000, 0}, {kSetAudioRate, 0, 0, 0, 0}});
  EXPECT_EQ(Player().volume[0], -1001);
  EXPECT_EQ(Player().position[0], 1'000'000);
  // A rate of 0 is raised to 0.0001, so the speed never becomes zero here.
  EXPECT_DOUBLE_EQ(Player().rate[0], 0.0001);
}

TEST_F(MediaCommands, ThePauseTogglesOnlyPlayingInstances) {
  // Nothing is playing yet, so the toggle must not leave a pause behind that would hold up the
  // play in the next program.
  Program({{kToggleAudioPause, 0, 0, 0, 0}});
  EXPECT_EQ(Player().paused[0], 0);
  Program({{kAudio, 0, 0, 0, 0}, {kToggleAudioPause, 0, 0, 0, 0}});
  EXPECT_EQ(Player().paused[0], 1);
  platform::BufferStatus st;
  audio.status(audio.callsOf(Op::createStream)[0].buffer, st);
  // The pause has to reach the device buffer as well as the slot's own flag.
  EXPECT_FALSE(st.playing);
  Program({{kToggleAudioPause, 0, 0, 0, 0}});
  EXPECT_EQ(Player().paused[0], 0);
  audio.status(audio.callsOf(Op::createStream)[0].buffer, st);
  EXPECT_TRUE(st.playing);
}

TEST_F(MediaCommands, AnEntryWhoseFileDidNotOpenAndIdsOutsideTheTableDoNothing) {
  // Entry 1 exists but has no media slot, while 2 and -1 lie on either side of the two-entry
  // table. The two messages expected at the end are one play for each of those two; entry 1 stays
  // silent.
  for (int32_t id : {1, 2, -1}) {
    Program({{kAudio, id, 0, 1, 0},
             {kStopAudio, id, 0, 0, 0},
             {kSetAudioVolume, id, 0, 100, 0},
             {kSetAudioPan, id, 0, 100, 0},
             {kToggleAudioPause, id, 0, 0, 0},
             {kSeekAudio, id, 0, 5000, 0},
             {kSetAudioRate, id, 0, 5000, 0}});
  }
  // Player 0 belongs to the valid entry, so these checks show that no bad id was taken for entry
  // 0.
  EXPECT_EQ(Player().playing[0], 0);
  EXPECT_EQ(Player().volume[0], 0);
  EXPECT_EQ(Player().position[0], 0);
  EXPECT_TRUE(audio.callsOf(Op::createStream).empty());
  // Only the play reports an id outside the table.
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>(2, std::string(Cmd::kAudioRangeMessage)));
}

}  // namespace
