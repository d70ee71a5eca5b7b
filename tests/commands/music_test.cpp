/*
 * Exercises the music commands from script down to the synthesizer, with fakes standing in for
 * files, audio and MIDI. Stored tunes carry their own names as content, so a recorded play reveals
 * which file was read and whether it loops. Commands run either as program lines of a sprite or
 * directly through the command table, while the file name builder is tested without the fixture.
 */
#include "commands/music.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "media/music/music.h"
#include "media/sound/sounds.h"
#include "support/fake_audio.h"
#include "support/fake_midi.h"
#include "support/fakes.h"
#include "support/script_fixture.h"

namespace {

using testing_script::kI0;
using testing_script::ScriptTest;

constexpr int32_t kPlayMusic = gamedata::opcodeOf("PlayMusic");
constexpr int32_t kStopMusic = gamedata::opcodeOf("StopMusic");

// A file whose bytes say its name, so the synthesizer's play tells which file was read.
std::vector<uint8_t> Tune(const std::string& name) {
  std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd'};
  bytes.insert(bytes.end(), name.begin(), name.end());
  return bytes;
}

class MusicCommands : public ScriptTest {
 protected:
  void SetUp() override {
    // The fakes must be in place before the two Init calls; a failed ASSERT leaves SetUp at once,
    // so the script fixture is then not set up.
    platform::services().audio = &audio;
    platform::services().midi = &midi;
    ASSERT_EQ(elSound::Init(), 1);
    ASSERT_EQ(elMusic::Init(), 1);
    ScriptTest::SetUp();
    for (const char* name : {"music7.mid", "music-1.mid", "music0.mid"}) services.files.put(name, Tune(name));
  }
  void TearDown() override {
    elMusic::Release();
    elSound::Release();
    elMusic::ResetMusic();
    ScriptTest::TearDown();
  }
  // The file the synthesizer was last asked to play.
  std::string LastPlayed() const {
    // Skips the four header bytes that Tune puts before the name.
    return midi.plays.empty() ? "" : std::string(midi.plays.back().file.begin() + 4, midi.plays.back().file.end());
  }

  platform::ScopedServices services;
  platform::FakeAudio audio;
  platform::FakeMidi midi;
};

TEST(MusicFileName, IsMusicThenTheNumberInDecimalThenMid) {
  // INT_MIN gives the longest name, 20 characters plus the terminator, well within the 40-byte
  // buffer.
  const std::pair<int32_t, const char*> cases[] = {
      {7, "music7.mid"}, {0, "music0.mid"}, {-1, "music-1.mid"}, {INT_MAX, "music2147483647.mid"},
      {INT_MIN, "music-2147483648.mid"}};
  for (const auto& [n, name] : cases) {
    char buffer[40];
    Cmd::MusicFileName(n, buffer);
    EXPECT_STREQ(buffer, name) << n;
  }
}

TEST_F(MusicCommands, AProgramPlaysTunesByNumberLoopingOrOnceAndStopsThem) {
  Script::VarSet(1, kI0, -1.0f);
  Sprite(1, 7);
  Line(7, 0, kPlayMusic, 7, 0, 1);     // music7.mid, looping
  // A nonzero A2 names a variable that replaces A1, so the 3 is ignored and i0's -1 is used.
  Line(7, 1, kPlayMusic, 3, kI0, 0);   // the number from i0: music-1.mid, once
  Script::RunLines(1, R(1), E(7));
  ASSERT_EQ(midi.plays.size(), 2u);
  EXPECT_EQ(std::string(midi.plays[0].file.begin() + 4, midi.plays[0].file.end()), "music7.mid");
  EXPECT_TRUE(midi.plays[0].loop);
  EXPECT_EQ(LastPlayed(), "music-1.mid");
  EXPECT_FALSE(midi.plays[1].loop);
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_EQ(elMusic::musicLoop, 0);

  Line(7, 0, kStopMusic);
  // Overwrites the second play command, which would otherwise start music again after the stop.
  Line(7, 1, testing_script::kNop);
  Script::RunLines(1, R(1), E(7));
  EXPECT_EQ(elMusic::musicPlaying, 0);
  EXPECT_FALSE(midi.isPlaying);
}

TEST_F(MusicCommands, ANonZeroThirdOperandLoops) {
  // Negative and large values count as looping too, and musicLoop still ends as exactly 1.
  for (int32_t a3 : {1, -5, 1000}) {
    Script::CommandTable[kPlayMusic](1, 0, 0, a3, 0);
    EXPECT_EQ(LastPlayed(), "music0.mid") << a3;
    EXPECT_TRUE(midi.plays.back().loop) << a3;
    EXPECT_EQ(elMusic::musicLoop, 1) << a3;
  }
}

}  // namespace
