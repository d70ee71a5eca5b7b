#include "platform/fluid_midi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamedata/midi_writer.h"
#include "support/fake_midi.h"

namespace {

using platform::SharedFluidMidi;

// Two piano notes of a quarter each at 120 beats a minute: half a second of tune.
std::vector<uint8_t> TwoNotes() {
  gamedata::MidiTune t;
  t.programs = {{0, 0}};
  t.notes = {{0, 480, 0, 60, 110}, {480, 480, 0, 67, 110}};
  return gamedata::MidiFile(t);
}

// The loudest sample of the next `seconds` of the synthesizer's output.
int32_t Peak(platform::MidiSynth& synth, double seconds) {
  std::vector<int16_t> out(2 * 1024);
  int32_t peak = 0;
  for (int64_t left = static_cast<int64_t>(seconds * platform::kOutputRate); left > 0; left -= 1024) {
    synth.render(out.data(), 1024);
    for (int16_t s : out) peak = std::max(peak, std::abs(int32_t{s}));
  }
  return peak;
}

class FluidMidiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SharedFluidMidi::loaded()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  }
  void TearDown() override { synth.stop(); }
  SharedFluidMidi synth;
};

TEST_F(FluidMidiTest, ATunePlayedOnceSoundsThenEndsAndFallsSilent) {
  ASSERT_TRUE(synth.play(TwoNotes(), false));
  EXPECT_TRUE(synth.playing());
  EXPECT_GT(Peak(synth, 0.4), 1000);
  // The last note is let go at 1 s; the tune plays on while it dies away.
  Peak(synth, 0.7);
  EXPECT_TRUE(synth.playing());
  double seconds = 1.1;
  for (; seconds < 10 && synth.playing(); seconds += 0.1) Peak(synth, 0.1);
  EXPECT_FALSE(synth.playing());
  EXPECT_LT(seconds, 8.0);
  EXPECT_EQ(Peak(synth, 0.5), 0);
}

TEST_F(FluidMidiTest, ALoopingTuneStartsAgainAtItsEnd) {
  ASSERT_TRUE(synth.play(TwoNotes(), true));
  // Played once, the tune would have died away and ended by 6 s (see above); looping, its first note
  // strikes again at every whole second.
  Peak(synth, 6.0);
  EXPECT_TRUE(synth.playing());
  EXPECT_GT(Peak(synth, 0.3), 1000);
}

TEST_F(FluidMidiTest, StopSilencesAtOnceAndAPlayStartsFromTheBeginning) {
  ASSERT_TRUE(synth.play(TwoNotes(), true));
  EXPECT_GT(Peak(synth, 0.3), 1000);
  synth.stop();
  EXPECT_FALSE(synth.playing());
  EXPECT_EQ(Peak(synth, 0.5), 0);
  ASSERT_TRUE(synth.play(TwoNotes(), false));
  EXPECT_GT(Peak(synth, 0.3), 1000);
}

TEST_F(FluidMidiTest, BytesThatAreNoMidiFileDoNotPlay) {
  const std::vector<std::vector<uint8_t>> files = {
      {}, {'M', 'T', 'h', 'd'}, {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}};
  for (const std::vector<uint8_t>& f : files) {
    EXPECT_FALSE(synth.play(f, true)) << f.size() << " bytes";
    EXPECT_FALSE(synth.playing());
  }
  EXPECT_EQ(Peak(synth, 0.1), 0);
}

TEST(FluidMidiNoSoundFont, StaysSilentAndSaysSoOnce) {
  platform::FluidMidi synth({"/nonexistent/a.sf2", "/nonexistent/b.sf2"});
  // Captured before the open: the failed load may say so on its worker before open() returns.
  ::testing::internal::CaptureStderr();
  const bool opened = synth.open();
  EXPECT_TRUE(opened);
  EXPECT_FALSE(synth.waitForInstruments());
  EXPECT_TRUE(synth.ready());  // the load is over, without instruments
  synth.close();
  EXPECT_TRUE(synth.open());
  synth.waitForInstruments();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened);
  EXPECT_NE(said.find("/nonexistent/a.sf2, /nonexistent/b.sf2"), std::string::npos) << said;
  EXPECT_EQ(said.find("SoundFont"), said.rfind("SoundFont")) << "said more than once: " << said;

  EXPECT_TRUE(synth.play(TwoNotes(), false));
  EXPECT_EQ(Peak(synth, 0.3), 0);
}

TEST(FluidMidiClosed, PlaysNothing) {
  platform::FluidMidi synth;
  EXPECT_FALSE(synth.ready());
  EXPECT_FALSE(synth.play(TwoNotes(), false));
  EXPECT_FALSE(synth.playing());
  EXPECT_EQ(Peak(synth, 0.1), 0);
}

}  // namespace
