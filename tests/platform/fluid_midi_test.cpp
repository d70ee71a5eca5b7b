#include "platform/fluid_midi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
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

TEST(FluidMidiNoLibrary, NothingPlaysAndItSaysSoOnce) {
  // A soname no library has, and a library without FluidSynth's functions.
  const char* const libraries[] = {"libtovek-absent-synthesizer.so.0", "libz.so.1"};
  ::testing::internal::CaptureStderr();
  for (const char* library : libraries) {
    SCOPED_TRACE(library);
    platform::FluidMidi synth(platform::soundFontPlaces(), library);
    EXPECT_TRUE(synth.open());
    EXPECT_FALSE(synth.waitForInstruments());
    EXPECT_TRUE(synth.ready());
    EXPECT_FALSE(synth.play(TwoNotes(), false));
    EXPECT_FALSE(synth.playing());
    synth.setReverb(true);
    EXPECT_EQ(Peak(synth, 0.1), 0);
    synth.stop();
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("libtovek-absent-synthesizer.so.0"), std::string::npos) << said;
  EXPECT_EQ(said.find("MIDI music is silent"), said.rfind("MIDI music is silent")) << "said more than once: " << said;
}

// A SoundFont whose load cannot end until the test lets it: a named pipe, which the loader's open waits
// on until a writer comes, and whose end with no bytes then fails the load.
class HeldSoundFont {
 public:
  HeldSoundFont() {
    folder_ = std::filesystem::temp_directory_path() / ("tovek-held-soundfont-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    path = (folder_ / "held.sf2").string();
    std::filesystem::remove(path);
    made_ = mkfifo(path.c_str(), 0600) == 0;
  }
  ~HeldSoundFont() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  bool made() const { return made_; }

  // Lets the load go on once it has opened the pipe; false when it never did within 10 s.
  bool release() {
    if (!made_ || released_) return released_;
    for (int i = 0; i < 10000 && !released_; ++i) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::close(fd);
        released_ = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return released_;
  }

  std::string path;

 private:
  std::filesystem::path folder_;
  bool made_ = false;
  bool released_ = false;
};

TEST(FluidMidiLoading, CloseDoesNotWaitForALoadStillRunning) {
  HeldSoundFont held;
  ASSERT_TRUE(held.made());
  {
    platform::FluidMidi synth({held.path});
    ASSERT_TRUE(synth.open());
    EXPECT_FALSE(synth.ready());
    EXPECT_TRUE(synth.play(TwoNotes(), false));  // waits for the instruments
    EXPECT_TRUE(synth.playing());
    EXPECT_EQ(Peak(synth, 0.1), 0);
    std::future<void> closing = std::async(std::launch::async, [&] { synth.close(); });
    const bool returned = closing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "close() waited for the SoundFont's load";
    if (!returned) held.release();
    closing.wait();
    EXPECT_FALSE(synth.ready());
    EXPECT_FALSE(synth.playing());
  }  // the synthesizer is gone while its load still runs
  EXPECT_TRUE(held.release()) << "the load never opened the SoundFont";
  // Loads run one at a time, so this one ends after the one left running has ended and freed what it
  // made (a use of the synthesizer gone, or of its memory, would show here).
  platform::FluidMidi next({"/nonexistent/a.sf2"});
  ASSERT_TRUE(next.open());
  EXPECT_FALSE(next.waitForInstruments());
  EXPECT_TRUE(next.ready());
}

TEST(FluidMidiLoading, TheProgramEndsWithoutWaitingForALoadStillRunning) {
  HeldSoundFont held;
  ASSERT_TRUE(held.made());
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As the program's own synthesizer: a static, closed by its destructor at exit.
    static platform::FluidMidi synth({held.path});
    synth.open();
    std::exit(0);
  }
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1000 && !ended; ++i) {
    ended = waitpid(child, &status, WNOHANG) == child;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  EXPECT_TRUE(ended) << "the exit waited for the SoundFont's load";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(FluidMidiClosed, PlaysNothing) {
  platform::FluidMidi synth;
  EXPECT_FALSE(synth.ready());
  EXPECT_FALSE(synth.play(TwoNotes(), false));
  EXPECT_FALSE(synth.playing());
  EXPECT_EQ(Peak(synth, 0.1), 0);
}

}  // namespace
