#include "media/music/music.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gamedata/midi_writer.h"
#include "media/sound/sounds.h"
#include "platform/midi.h"
#include "support/fake_audio.h"
#include "support/fake_midi.h"
#include "support/fakes.h"
#include "support/sound_files.h"

namespace {

using platform::FakeAudio;
using platform::FakeMidi;

// A tune of one note; FakeMidi plays any file that begins like a standard MIDI file.
std::vector<uint8_t> OneNote(uint8_t key = 60) {
  gamedata::MidiTune t;
  t.notes = {{0, 480, 0, key, 100}};
  return gamedata::MidiFile(t);
}

// The music over a fake sound output and a fake synthesizer, started as the display set-up starts it:
// the sound slots emptied, then elMusic::Init.
class Music : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::services().audio = &audio;
    platform::services().midi = &midi;
    services.files.put("MUSIC1.MID", OneNote());
    ASSERT_EQ(elSound::Init(), 1);
    elMusic::musicHooks.sequencerEnded = [] { ++Ended(); };
    Ended() = 0;
  }
  void TearDown() override {
    elMusic::Release();
    elSound::Release();
    elMusic::ResetMusic();
    elMusic::musicHooks = {};
  }
  static int& Ended() {
    static int count = 0;
    return count;
  }

  platform::BufferStatus Output() {
    platform::BufferStatus st;
    audio.status(elMusic::musicState.output.buffer, st);
    return st;
  }
  // The output heard over `ms` milliseconds in passes of 16 ms (17 ms of clock), each followed by the
  // main loop's music pass; the left channel only.
  std::vector<int16_t> Listen(uint32_t ms) {
    std::vector<int16_t> heard;
    for (uint32_t t = 0; t < ms; t += 17) {
      const std::vector<int16_t> f = audio.frames(705);
      for (size_t j = 0; j < f.size(); j += 2) heard.push_back(f[j]);
      services.clock.advance(17);
      elMusic::Update(services.clock.now);
    }
    return heard;
  }
  static bool Silent(const std::vector<int16_t>& samples) {
    for (int16_t s : samples)
      if (s != 0) return false;
    return true;
  }

  platform::ScopedServices services;
  FakeAudio audio;
  FakeMidi midi;
};

TEST_F(Music, InitMakesTheSynthesizerTheSegmentPathsPortInSoundSlotZero) {
  ASSERT_EQ(elMusic::Init(), 1);
  EXPECT_EQ(elMusic::directMusicMode, 1);
  EXPECT_EQ(elMusic::musicPlaying, 0);
  EXPECT_EQ(elMusic::musicLoop, 1);
  EXPECT_EQ(elMusic::MidiPortTable.count, 1);
  EXPECT_EQ(elMusic::MidiPortTable.defaultIndex, 0);
  EXPECT_EQ(elMusic::musicState.port, 0);
  EXPECT_FALSE(midi.reverb);

  const elSound::SoundSlot& slot = *elSound::SlotAt(0);
  EXPECT_EQ(slot.used, 1);
  EXPECT_STREQ(slot.name, "DirectMusic");
  EXPECT_EQ(slot.mixCount, 1);
  EXPECT_EQ(slot.mixRotation, -1);
  EXPECT_EQ(slot.baseFrequency, 44100);
  EXPECT_EQ(slot.volume[0], 0);
  EXPECT_EQ(slot.pan[0], 0);
  EXPECT_EQ(slot.buffer[0], elMusic::musicState.output.buffer);
  const platform::BufferStatus st = Output();
  EXPECT_EQ(st.format, platform::kMidiFormat);
  EXPECT_EQ(st.bytes, 44100u * 4);  // one second
  EXPECT_EQ(st.volume, 0);
  EXPECT_EQ(st.pan, 0);
  EXPECT_FALSE(st.playing);

  // Scene sounds take the slots from 1 up.
  services.files.put("a.wav", testsound::Wave({1, 22050, 16}, testsound::Pcm16(std::vector<int16_t>(100, 1))));
  EXPECT_EQ(elSound::LoadObject("a.wav", 1), 1);

  elMusic::Release();
  EXPECT_EQ(elSound::SlotAt(0)->used, 0);
  EXPECT_EQ(midi.closes, 1);
  EXPECT_EQ(elMusic::directMusicMode, 0);
}

TEST_F(Music, WithoutASynthesizerOrASoundOutputMusicTakesTheSequencerPath) {
  struct Case {
    const char* what;
    bool synth;
    bool opens;
    bool soundReady;
  };
  for (const Case c : {Case{"no synthesizer", false, true, true}, Case{"the synthesizer does not start", true, false, true},
                       Case{"no sound output", true, true, false}}) {
    platform::services().midi = c.synth ? &midi : nullptr;
    midi.openResult = c.opens;
    if (!c.soundReady) elSound::Release();
    EXPECT_EQ(elMusic::Init(), 0) << c.what;
    EXPECT_EQ(elMusic::directMusicMode, 0) << c.what;
    EXPECT_EQ(elSound::SlotAt(0)->used, 0) << c.what;
    EXPECT_EQ(elMusic::SetPort(elMusic::kDefaultPort, 2, 22, 8, 0), 0) << c.what;
    elMusic::Release();
    elSound::Init();
  }
}

TEST_F(Music, SetPortTakesOnlyAPortOfTheTableAndPassesTheReverb) {
  ASSERT_EQ(elMusic::Init(), 1);
  for (int32_t port : {1, 16, -2, 1 << 30}) {
    EXPECT_EQ(elMusic::SetPort(port, 2, 22, 8, 0), 0) << port;
    EXPECT_EQ(elSound::SlotAt(0)->used, 0) << port;
  }
  EXPECT_EQ(elMusic::SetPort(0, 2, 44, 16, 1), 1);
  EXPECT_TRUE(midi.reverb);
  EXPECT_STREQ(elSound::SlotAt(0)->name, "DirectMusic");
  EXPECT_EQ(elMusic::SetPort(elMusic::kDefaultPort, 1, 8, 8, 0), 1);
  EXPECT_FALSE(midi.reverb);
  EXPECT_EQ(Output().format, platform::kMidiFormat);  // the synthesizer's own format, whatever was asked
}

TEST_F(Music, ASegmentTunePlaysThroughSlotZerosBufferWithoutAGap) {
  ASSERT_EQ(elMusic::Init(), 1);
  services.clock.set(5000);
  elMusic::PlayMidi("music1.mid", 1);
  ASSERT_EQ(midi.plays.size(), 1u);
  EXPECT_EQ(midi.plays[0].file, OneNote());  // found whatever the case of its name
  EXPECT_TRUE(midi.plays[0].loop);
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_EQ(elMusic::musicLoop, 1);
  EXPECT_EQ(elMusic::musicPollTime, 8000u);
  EXPECT_TRUE(Output().playing);
  EXPECT_TRUE(Output().looping);

  // Three seconds in passes: every frame the synthesizer made is heard once, in order, although the
  // buffer holds one second.
  const std::vector<int16_t> heard = Listen(3000);
  ASSERT_GT(heard.size(), 3u * 44100 * 9 / 10);
  for (size_t j = 0; j < heard.size(); ++j)
    ASSERT_EQ(heard[j], static_cast<int16_t>(j % FakeMidi::kCounterWrap)) << "frame " << j;
  // No more was rendered than half a second ahead of what was heard.
  EXPECT_LE(midi.rendered, static_cast<int64_t>(heard.size() + elMusic::kAheadFrames));
}

TEST_F(Music, WhileTheInstrumentsLoadLittleIsFilledAheadSoTheTuneIsHeardSoonAfter) {
  midi.instruments = false;
  ASSERT_EQ(elMusic::Init(), 1);
  elMusic::PlayMidi("music1.mid", 1);
  EXPECT_TRUE(Silent(Listen(200)));
  EXPECT_LE(midi.rendered, static_cast<int64_t>(200 * 44100 / 1000 + 705 + elMusic::kWaitingAheadFrames));
  midi.instruments = true;
  const std::vector<int16_t> heard = Listen(200);
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0) ++first;
  EXPECT_LT(first, elMusic::kWaitingAheadFrames + 2 * 705);
  EXPECT_LT(first, heard.size());
}

TEST_F(Music, AfterAStallTheOutputGoesOnFromWhereItIs) {
  ASSERT_EQ(elMusic::Init(), 1);
  elMusic::PlayMidi("music1.mid", 1);
  Listen(200);
  // Two seconds without a pass: the buffer went round twice with what it held.
  audio.frames(2 * 44100);
  services.clock.advance(2000);
  elMusic::Update(services.clock.now);
  // The frame under the play position was taken before the stall was seen; from the next one on the
  // tune goes on without a gap.
  const std::vector<int16_t> heard = Listen(500);
  for (size_t j = 2; j < heard.size(); ++j)
    ASSERT_EQ(heard[j], static_cast<int16_t>((heard[j - 1] + 1) % FakeMidi::kCounterWrap)) << "frame " << j;
}

TEST_F(Music, StopIsSilentAtOnceAndASecondStopDoesNothing) {
  ASSERT_EQ(elMusic::Init(), 1);
  elMusic::PlayMidi("music1.mid", 1);
  EXPECT_FALSE(Silent(Listen(300)));
  elMusic::Stop();
  EXPECT_EQ(elMusic::musicPlaying, 0);
  EXPECT_FALSE(midi.isPlaying);
  EXPECT_FALSE(Output().playing);
  EXPECT_TRUE(Silent(Listen(500)));
  const int stops = midi.stops;
  elMusic::Stop();
  EXPECT_EQ(midi.stops, stops);
}

TEST_F(Music, ASegmentTunePlayedOnceIsEndedByTheCheckFirstThreeSecondsOnThenEverySecond) {
  ASSERT_EQ(elMusic::Init(), 1);
  services.clock.set(10000);
  elMusic::PlayMidi("music1.mid", 0);
  EXPECT_FALSE(midi.plays.back().loop);
  struct Step {
    uint32_t at;
    bool tuneEnds;  // the synthesizer reaches the end just before this pass
    int32_t playing;
    uint32_t nextCheck;
  };
  const Step steps[] = {
      {10100, true, 1, 13000},   // ended, but no check before 3 s
      {12999, false, 1, 13000},
      {13000, false, 0, 14000},  // the first check stops it
  };
  for (const Step& s : steps) {
    if (s.tuneEnds) midi.end();
    elMusic::Update(s.at);
    EXPECT_EQ(elMusic::musicPlaying, s.playing) << s.at;
    EXPECT_EQ(elMusic::musicPollTime, s.nextCheck) << s.at;
  }

  // A tune that plays on past the first check is looked at every second.
  services.clock.set(13000);
  elMusic::PlayMidi("music1.mid", 0);
  EXPECT_EQ(elMusic::musicPollTime, 16000u);
  elMusic::Update(15999);
  EXPECT_EQ(elMusic::musicPollTime, 16000u);
  elMusic::Update(16000);
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_EQ(elMusic::musicPollTime, 17000u);
  midi.end();
  elMusic::Update(16999);
  EXPECT_EQ(elMusic::musicPlaying, 1);
  elMusic::Update(17000);
  EXPECT_EQ(elMusic::musicPlaying, 0);
}

TEST_F(Music, ALoopingSegmentTuneIsNeverChecked) {
  ASSERT_EQ(elMusic::Init(), 1);
  services.clock.set(0);
  elMusic::PlayMidi("music1.mid", 1);
  midi.end();
  elMusic::Update(60000);
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_EQ(elMusic::musicPollTime, 3000u);
  EXPECT_EQ(Ended(), 0);
}

TEST_F(Music, AMissingFileLeavesMusicPlayingUntilTheCheck) {
  ASSERT_EQ(elMusic::Init(), 1);
  elMusic::PlayMidi("music1.mid", 1);
  elMusic::PlayMidi("music2.mid", 0);  // the tune before stops
  EXPECT_FALSE(midi.isPlaying);
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_EQ(elMusic::musicLoop, 0);
  EXPECT_TRUE(Silent(Listen(100)));
  elMusic::Update(services.clock.now + 60000);
  EXPECT_EQ(elMusic::musicPlaying, 0);
}

// The sequencer path over the same synthesizer: as when the segment path could not start.
class Sequencer : public Music {
 protected:
  void SetUp() override {
    Music::SetUp();
    ASSERT_EQ(elMusic::Init(), 1);
    elMusic::directMusicMode = 0;
  }
};

TEST_F(Sequencer, ATuneEndPostsOneNoticeAndALoopingTuneStartsAgainOnIt) {
  elMusic::PlayMidi("music1.mid", 1);
  ASSERT_EQ(midi.plays.size(), 1u);
  EXPECT_FALSE(midi.plays[0].loop);  // the sequencer plays once; the loop is the notice's
  EXPECT_FALSE(Silent(Listen(100)));
  EXPECT_EQ(Ended(), 0);

  midi.end();
  Listen(100);
  EXPECT_EQ(Ended(), 1);  // once, however many passes follow
  EXPECT_TRUE(elMusic::SequencerStopped());
  elMusic::OnMidiNotify();
  ASSERT_EQ(midi.plays.size(), 2u);
  EXPECT_EQ(midi.plays[1].file, OneNote());
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_FALSE(elMusic::SequencerStopped());
  EXPECT_FALSE(Silent(Listen(100)));

  midi.end();
  Listen(50);
  EXPECT_EQ(Ended(), 2);
}

TEST_F(Sequencer, ATunePlayedOnceIsStoppedOnItsNotice) {
  elMusic::PlayMidi("music1.mid", 0);
  midi.end();
  Listen(50);
  EXPECT_EQ(Ended(), 1);
  elMusic::OnMidiNotify();
  EXPECT_EQ(elMusic::musicPlaying, 0);
  EXPECT_EQ(midi.plays.size(), 1u);
  // The segment path's check has nothing to do here.
  elMusic::PlayMidi("music1.mid", 0);
  midi.end();
  elMusic::Update(services.clock.now + 60000);
  EXPECT_EQ(elMusic::musicPlaying, 1);
}

TEST_F(Sequencer, AFileThatCannotBePlayedPostsNothing) {
  services.files.put("music3.mid", std::string("RIFF, not a tune"));
  for (const char* file : {"music2.mid", "music3.mid"}) {
    elMusic::PlayMidi(file, 1);
    EXPECT_EQ(elMusic::musicPlaying, 1) << file;
    Listen(50);
    EXPECT_EQ(Ended(), 0) << file;
  }
}

TEST_F(Music, OnMidiNotifyDoesNothingOnTheSegmentPath) {
  ASSERT_EQ(elMusic::Init(), 1);
  elMusic::PlayMidi("music1.mid", 0);
  midi.end();
  elMusic::OnMidiNotify();
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_EQ(midi.plays.size(), 1u);
}

// The same paths over the real synthesizer, with a tune of two piano notes (one second, then the last
// note dies away).
class SynthMusic : public Music {
 protected:
  void SetUp() override {
    Music::SetUp();
    if (!platform::SharedFluidMidi::loaded()) GTEST_SKIP() << "no General MIDI SoundFont installed";
    platform::services().midi = &fluid;
    gamedata::MidiTune t;
    t.notes = {{0, 480, 0, 60, 110}, {480, 480, 0, 67, 110}};
    services.files.put("music1.mid", gamedata::MidiFile(t));
    ASSERT_EQ(elMusic::Init(), 1);
  }
  static int32_t Peak(const std::vector<int16_t>& samples) {
    int32_t peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int32_t{s}));
    return peak;
  }
  platform::SharedFluidMidi fluid;
};

TEST_F(SynthMusic, ASegmentTunePlayedOnceSoundsAndIsEndedByTheCheck) {
  elMusic::PlayMidi("music1.mid", 0);
  EXPECT_GT(Peak(Listen(500)), 1000);
  Listen(2500);
  EXPECT_EQ(elMusic::musicPlaying, 1);  // the first check, at 3 s, finds the last note still sounding
  Listen(4000);
  EXPECT_EQ(elMusic::musicPlaying, 0);
  EXPECT_EQ(Peak(Listen(300)), 0);
}

TEST_F(SynthMusic, ALoopingSegmentTuneStartsAgainAndStopsSilentAtOnce) {
  elMusic::PlayMidi("music1.mid", 1);
  Listen(6000);
  EXPECT_EQ(elMusic::musicPlaying, 1);
  EXPECT_GT(Peak(Listen(500)), 1000);
  elMusic::Stop();
  EXPECT_EQ(Peak(Listen(500)), 0);
}

TEST_F(SynthMusic, ASequencerTuneStartsAgainOnItsEndNotice) {
  elMusic::directMusicMode = 0;
  elMusic::PlayMidi("music1.mid", 1);
  EXPECT_GT(Peak(Listen(500)), 1000);
  for (int pass = 0; pass < 600 && Ended() == 0; ++pass) Listen(17);
  ASSERT_EQ(Ended(), 1);
  EXPECT_EQ(Peak(Listen(100)), 0);  // the sequencer has stopped
  ASSERT_TRUE(elMusic::SequencerStopped());
  elMusic::OnMidiNotify();
  EXPECT_GT(Peak(Listen(500)), 1000);
  EXPECT_EQ(elMusic::musicPlaying, 1);
}

}  // namespace
