// The music as the program wires it: started by the display set-up, kept going by the loop's passes,
// its sequencer's end brought back through the loop's queue to the window procedure, released by the
// shut-down before the sound output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/music/music.h"
#include "media/sound/sounds.h"
#include "support/engine_run.h"
#include "support/fake_audio.h"
#include "support/fake_midi.h"

namespace {

using enginerun::EngineRun;
using enginerun::kTwoScenes;

// Scene 1 plays music1.mid, looping, on its first frame.
constexpr std::string_view kPlayOnFirstFrame = R"(
line ev1.dat 1 0 JumpIfGreater 6 0 100 2
line ev1.dat 1 1 PlayMusic 1 0 1
)";

class MusicWiring : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    platform::services().audio = &audio;
    platform::services().midi = &midi;
    Game(std::string(kTwoScenes) + std::string(kPlayOnFirstFrame));
    services.files.put("music1.mid", std::string("MThd tune"));
    StartUp();
  }

  platform::FakeAudio audio;
  platform::FakeMidi midi;
};

TEST_F(MusicWiring, TheDisplaySetUpStartsTheSegmentPathAndTheLoopKeepsItsOutputFilled) {
  EXPECT_EQ(elMusic::directMusicMode, 1);
  EXPECT_STREQ(elSound::SlotAt(0)->name, "DirectMusic");
  RunLoop(20);
  ASSERT_EQ(midi.plays.size(), 1u);  // the first frame only
  EXPECT_TRUE(midi.plays[0].loop);
  const int64_t before = midi.rendered;
  audio.frames(4410);
  App::LoopStep();
  EXPECT_GE(midi.rendered, before + 4410);  // what the output took is made again in the next pass

  App::Shutdown();
  EXPECT_EQ(midi.closes, 1);
  EXPECT_EQ(elSound::SlotAt(0)->used, 0);
}

TEST_F(MusicWiring, TheSequencersEndGoesThroughTheWindowProcedureAndALoopingTuneStartsAgain) {
  elMusic::directMusicMode = 0;
  RunLoop(20);
  ASSERT_EQ(midi.plays.size(), 1u);
  EXPECT_FALSE(midi.plays[0].loop);
  midi.end();
  RunLoop(3);  // the pass that sees the end posts it; the next dispatches it
  ASSERT_EQ(midi.plays.size(), 2u);
  EXPECT_TRUE(midi.isPlaying);
  EXPECT_EQ(elMusic::musicPlaying, 1);
}

}  // namespace
