// The real program heard: a game built for the test plays a wave sound panned to the left, an Ogg
// stream panned to the right and a media file panned to the left, stopping each by its command, on the SDL platform with SDL's disk
// audio driver, which writes everything the mixer sends to the device into a file as it plays. The file
// is read back in 10 ms windows: which side sounds, how loud, at which pitch, and where it is silent.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/description.h"
#include "gamedata/midi_writer.h"
#include "platform/audio.h"
#include "platform/fluid_midi.h"
#include "support/child_process.h"
#include "support/sound_files.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kTovek = std::string(TOVEK_BINARY_DIR) + "/tovek";
constexpr auto kTimeLimit = std::chrono::seconds(60);

constexpr double kToneHz = 440.0;    // the wave sound: 22.05 kHz mono, three seconds
constexpr double kStreamHz = 660.0;  // the stream: 44.1 kHz stereo, three seconds, looping
constexpr double kMediaHz = 880.0;   // the media file: a WAV like the wave sound's

// Frame 10: the wave sound at the master volume, its own frequency, pan -3000; frame 40: stopped.
// Frames 60..89: the stream, pan 3000, played each frame; frame 90: stopped. Frames 100..129: the media
// file, balance -3000, played each frame; frame 130: stopped. Frame 160: quit.
constexpr const char* kGame = R"(
setting title "Sound"
setting width 64
setting height 48
scene 1 sound "tone.wav"
scene 1 audio "stream.ogg"
scene 1 audio "clip.wav"
scene 1 events "ev1.dat"
view ev1.dat 0 0 64 48
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
line ev1.dat 1 0 JumpIfNotEqual 6 0 1000 4
line ev1.dat 1 1 SetVar 200 0 1000000
line ev1.dat 1 2 SetVar 202 0 -300000
line ev1.dat 1 3 SoundWithParams 0 200 201 202
line ev1.dat 1 4 JumpIfNotEqual 6 0 4000 6
line ev1.dat 1 5 StopSound 0
line ev1.dat 1 6 JumpIfLess 6 0 6000 12
line ev1.dat 1 7 JumpIfGreaterEqual 6 0 9000 10
line ev1.dat 1 8 SetAudioPan 0 0 3000
line ev1.dat 1 9 Audio 0 0 1
line ev1.dat 1 10 JumpIfNotEqual 6 0 9000 12
line ev1.dat 1 11 StopAudio 0
line ev1.dat 1 12 JumpIfLess 6 0 10000 18
line ev1.dat 1 13 JumpIfGreaterEqual 6 0 13000 16
line ev1.dat 1 14 SetAudioPan 1 0 -3000
line ev1.dat 1 15 Audio 1 0 0
line ev1.dat 1 16 JumpIfNotEqual 6 0 13000 18
line ev1.dat 1 17 StopAudio 1
line ev1.dat 1 18 JumpIfLess 6 0 16000 20
line ev1.dat 1 19 Quit
)";

constexpr int kWindow = platform::kOutputRate / 100;  // frames in 10 ms

// One 10 ms window of the capture: the RMS of each side and the sign changes of each.
struct Window {
  double left = 0, right = 0;
  int leftCrossings = 0, rightCrossings = 0;
};

// 16-bit stereo at the output rate, as the mixer hands it to the device.
std::vector<Window> Windows(const std::vector<uint8_t>& raw) {
  std::vector<Window> out;
  const size_t frames = raw.size() / 4;
  auto sample = [&](size_t frame, int side) {
    const size_t at = frame * 4 + static_cast<size_t>(side) * 2;
    return static_cast<int16_t>(raw[at] | raw[at + 1] << 8);
  };
  for (size_t first = 0; first + kWindow <= frames; first += kWindow) {
    Window w;
    double sum[2] = {0, 0};
    int crossings[2] = {0, 0};
    for (size_t j = first; j < first + kWindow; ++j)
      for (int side = 0; side < 2; ++side) {
        const int s = sample(j, side);
        sum[side] += static_cast<double>(s) * s;
        if (j > 0 && (s >= 0) != (sample(j - 1, side) >= 0)) ++crossings[side];
      }
    w.left = std::sqrt(sum[0] / kWindow);
    w.right = std::sqrt(sum[1] / kWindow);
    w.leftCrossings = crossings[0];
    w.rightCrossings = crossings[1];
    out.push_back(w);
  }
  return out;
}

// '0' silent, 'L' the left side sounds and the right is at least ten times quieter, 'R' the mirror,
// '?' anything else.
char Kind(const Window& w) {
  constexpr double kSilent = 1.0;
  if (w.left < kSilent && w.right < kSilent) return '0';
  if (w.left > 10 * w.right) return 'L';
  if (w.right > 10 * w.left) return 'R';
  return '?';
}

// Windows of one kind in a row.
struct Stretch {
  char kind = 0;
  size_t first = 0, count = 0;
};

std::vector<Stretch> Runs(const std::vector<Window>& windows) {
  std::vector<Stretch> runs;
  for (size_t i = 0; i < windows.size(); ++i) {
    const char k = Kind(windows[i]);
    if (runs.empty() || runs.back().kind != k) runs.push_back({k, i, 0});
    ++runs.back().count;
  }
  return runs;
}

std::string Shape(const std::vector<Stretch>& runs) {
  std::string s;
  for (const Stretch& r : runs) s += r.kind + std::to_string(r.count) + " ";
  return s;
}

// Over the run but its first and last windows (where the sound starts and stops inside a window): the
// RMS of each side, and the pitch of the louder side from its sign changes.
struct Heard {
  double left = 0, right = 0, hz = 0;
};
Heard Measure(const std::vector<Window>& windows, const Stretch& run) {
  Heard h;
  double l = 0, r = 0;
  int crossings = 0;
  const size_t n = run.count - 2;
  for (size_t i = run.first + 1; i < run.first + run.count - 1; ++i) {
    l += windows[i].left * windows[i].left;
    r += windows[i].right * windows[i].right;
    crossings += run.kind == 'L' ? windows[i].leftCrossings : windows[i].rightCrossings;
  }
  h.left = std::sqrt(l / n);
  h.right = std::sqrt(r / n);
  h.hz = crossings / 2.0 / (n * 0.01);
  return h;
}

class TovekSound : public TestFolder {
 protected:
  void BuildGame() {
    gamedata::writeGameData(gamedata::parseDescription(kGame), (dir / "game").string());
    Write("tone.wav", ToneWave(kToneHz));
    Write("clip.wav", ToneWave(kMediaHz));
    Write("stream.ogg", testsound::Ogg(2, platform::kOutputRate, 3 * platform::kOutputRate,
                                       testsound::Sine(kStreamHz, platform::kOutputRate)));
  }
  // Three seconds of a sine at half of full scale, 22.05 kHz mono 16-bit.
  static std::vector<uint8_t> ToneWave(double hz) {
    constexpr int kToneRate = 22050;
    std::vector<int16_t> tone(3 * kToneRate);
    const testsound::SampleFn sine = testsound::Sine(hz, kToneRate);
    for (size_t j = 0; j < tone.size(); ++j) tone[j] = static_cast<int16_t>(std::lround(sine(0, j) * 32767));
    return testsound::Wave({1, kToneRate, 16}, testsound::Pcm16(tone));
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir / "game" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Runs the program on the SDL platform with no display and the disk audio driver writing into
  // capture.raw; a run that outlives the time limit is killed (this process only) and fails the test.
  // The exit status; -1 when it did not exit normally.
  int Run() {
    std::vector<std::string> env = childproc::EnvironmentWithout({"TOVEK_", "SDL_"});
    env.push_back("TOVEK_PLATFORM=sdl");
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + Capture().string());
    const std::vector<std::string> args{kTovek, "--game", "game", "-wm", "window"};
    std::string problem;
    const int code = childproc::RunToEnd(args, env, dir.string(), (dir / "out.txt").string(),
                                         childproc::Clock::now() + kTimeLimit, &problem);
    if (!problem.empty()) ADD_FAILURE() << problem << "\n" << Output();
    return code;
  }

  fs::path Capture() const { return dir / "capture.raw"; }
};

TEST_F(TovekSound, SoundStreamAndMediaFileAreHeardPannedAndStopped) {
  BuildGame();
  ASSERT_EQ(Run(), 0) << Output();
  std::ifstream in(Capture(), std::ios::binary);
  ASSERT_TRUE(in) << "the disk audio driver wrote nothing\n" << Output();
  const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<Window> windows = Windows(raw);
  const std::vector<Stretch> runs = Runs(windows);
  const std::string shape = Shape(runs);

  // Silence while the game starts, the sound on the left, silence, the stream on the right, silence,
  // the media file on the left, silence to the end: nothing else, and no window where both sides
  // sound alike.
  ASSERT_EQ(runs.size(), 7u) << shape;
  EXPECT_EQ(runs[0].kind, '0') << shape;
  ASSERT_EQ(runs[1].kind, 'L') << shape;
  EXPECT_EQ(runs[2].kind, '0') << shape;
  ASSERT_EQ(runs[3].kind, 'R') << shape;
  EXPECT_EQ(runs[4].kind, '0') << shape;
  ASSERT_EQ(runs[5].kind, 'L') << shape;
  EXPECT_EQ(runs[6].kind, '0') << shape;
  // Thirty frames each, half a second at 60 frames a second; the bounds leave room for a loaded
  // machine whose frame pacing catches up after a stall.
  for (size_t heard : {1, 3, 5}) EXPECT_GE(runs[heard].count, 25u) << shape;
  // The stops came well before the end: the silences after them last (about 20, 10 and 30 frames).
  for (size_t silent : {2, 4, 6}) EXPECT_GE(runs[silent].count, 8u) << shape;

  // The sound: a sine at half of full scale, at the master volume (-10.01 dB), the right side lowered
  // by another 30 dB; at its own pitch, resampled from 22.05 kHz.
  const Heard sound = Measure(windows, runs[1]);
  const double expected = 0.5 * 32767 / std::sqrt(2.0) * std::pow(10.0, -1001 / 2000.0);
  EXPECT_NEAR(sound.left, expected, 0.1 * expected);
  EXPECT_NEAR(sound.left / sound.right, std::pow(10.0, 1.5), 4.0);
  EXPECT_NEAR(sound.hz, kToneHz, 0.03 * kToneHz);

  // The stream: the left side 30 dB below the right, at its own pitch.
  const Heard stream = Measure(windows, runs[3]);
  EXPECT_GT(stream.right, 1000.0);
  EXPECT_NEAR(stream.right / stream.left, std::pow(10.0, 1.5), 4.0);
  EXPECT_NEAR(stream.hz, kStreamHz, 0.03 * kStreamHz);

  // The media file: at the music volume as the scene loaded it (-10.01 dB), the right side 30 dB
  // lower, at its own pitch.
  const Heard media = Measure(windows, runs[5]);
  EXPECT_NEAR(media.left, expected, 0.1 * expected);
  EXPECT_NEAR(media.left / media.right, std::pow(10.0, 1.5), 4.0);
  EXPECT_NEAR(media.hz, kMediaHz, 0.03 * kMediaHz);
}

// Frame 1: music1.mid, looping; frame 150: stopped; frame 210: quit.
constexpr const char* kMusicGame = R"(
setting title "Music"
setting width 64
setting height 48
scene 1 events "ev1.dat"
view ev1.dat 0 0 64 48
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
line ev1.dat 1 0 JumpIfGreater 6 0 100 2
line ev1.dat 1 1 PlayMusic 1 0 1
line ev1.dat 1 2 JumpIfLess 6 0 15000 4
line ev1.dat 1 3 StopMusic
line ev1.dat 1 4 JumpIfLess 6 0 21000 6
line ev1.dat 1 5 Quit
)";

bool SoundFontInstalled() {
  for (const std::string& place : platform::soundFontPlaces())
    if (fs::is_regular_file(place)) return true;
  return false;
}

TEST_F(TovekSound, MidiMusicIsHeardThroughTheSynthesizerUntilItIsStopped) {
  if (!SoundFontInstalled()) GTEST_SKIP() << "no General MIDI SoundFont installed";
  gamedata::writeGameData(gamedata::parseDescription(kMusicGame), (dir / "game").string());
  // Four piano notes of a quarter each, one after the other, so the tune never rests.
  gamedata::MidiTune tune;
  for (uint32_t k = 0; k < 4; ++k) tune.notes.push_back({k * 480, 480, 0, uint8_t(60 + 4 * k), 110});
  Write("music1.mid", gamedata::MidiFile(tune));
  ASSERT_EQ(Run(), 0) << Output();
  std::ifstream in(Capture(), std::ios::binary);
  ASSERT_TRUE(in) << "the disk audio driver wrote nothing\n" << Output();
  const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<Stretch> runs = Runs(Windows(raw));
  const std::string shape = Shape(runs);

  // Silence while the game starts, the music on both sides, then silence from the stop to the end.
  ASSERT_EQ(runs.size(), 3u) << shape;
  EXPECT_EQ(runs[0].kind, '0') << shape;
  EXPECT_EQ(runs[1].kind, '?') << shape;
  EXPECT_EQ(runs[2].kind, '0') << shape;
  // About 150 frames of music (2.5 s, its tune round twice), 60 of silence; the bounds leave room for
  // a loaded machine, as above.
  EXPECT_GE(runs[1].count, 120u) << shape;
  EXPECT_GE(runs[2].count, 20u) << shape;
  EXPECT_EQ(Output().find("SoundFont"), std::string::npos) << Output();
}

}  // namespace
