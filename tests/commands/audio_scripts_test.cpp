// The audio commands run by a game's script in the whole engine: tunes played through the tests' tune
// library, loaded by the real loader from beside the test program, the scene's Ogg stream and wave
// sound through the sound layer over the fake output, its media file through the player pool (FFmpeg,
// the worker's passes run by the test), MIDI music on the fake synthesizer and CD audio on the fake
// drive. The program's lines are put in place between
// frames, so each step of a test is what one frame of the script asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "commands/kernel.h"
#include "core/event_table.h"
#include "core/scene_tables.h"
#include "gamedata/command_names.h"
#include "media/music/cd_audio.h"
#include "media/music/media_pool.h"
#include "media/music/music.h"
#include "media/sound/sounds.h"
#include "platform/ffmpeg_media.h"
#include "support/audio_opcodes.h"
#include "support/engine_run.h"
#include "support/fake_audio.h"
#include "support/fake_midi.h"
#include "support/media_files.h"
#include "support/sound_files.h"
#include "support/test_tune_library.h"

namespace {

using namespace audio_opcodes;
using enginerun::EngineRun;
using platform::FakeAudio;
using Op = platform::FakeAudio::Op;
using Calls = std::vector<std::string>;

constexpr int32_t kNoOp = gamedata::opcodeOf("NoOp");
constexpr int32_t kI0 = 200;  // the event's first int variable

// Audio entries of scene 1.
constexpr int32_t kTune = 0;        // "bgm.ptcop"
constexpr int32_t kStream = 1;      // "stream.ogg"
constexpr int32_t kOtherTune = 2;   // "Tunes\Other.PTTUNE", on disk as tunes/other.pttune
constexpr int32_t kMissing = 3;     // "missing.ptcop", no such file
constexpr int32_t kMedia = 4;       // "clip.wav", half a second, one instance
constexpr int32_t kAudioCount = 5;

// Event 0 runs the program of entry 1 every frame; scene 2 has a tune entry of its own.
constexpr const char* kGame = R"(
setting title "Tunes"
setting width 320
setting height 240
scene 1 sound "hit.wav"
scene 1 audio "bgm.ptcop"
scene 1 audio "stream.ogg"
scene 1 audio "Tunes\\Other.PTTUNE"
scene 1 audio "missing.ptcop"
scene 1 audio "clip.wav"
scene 1 events "ev1.dat"
scene 2 audio "bgm.ptcop"
scene 2 events "ev1.dat"
view ev1.dat 0 0 320 240
event ev1.dat 0 state active kind sprite
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
line ev1.dat 1 0 NoOp
)";

class AudioScripts : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    ASSERT_TRUE(library.loaded());
    platform::services().audio = &audio;
    platform::services().media = &platform::ffmpegMedia();
    elMedia::Streams().setThreaded(false);
    std::vector<int16_t> samples(400, 1000);
    services.files.put("hit.wav", testsound::Wave({1, 22050, 16}, testsound::Pcm16(samples)));
    services.files.put("stream.ogg", testsound::Ogg(2, 44100, 30000, testsound::Sine(300, 44100)));
    services.files.put("bgm.ptcop", "tune");
    services.files.put("tunes/other.pttune", "tune");
    services.files.put("clip.wav", testmedia::RampWave(22050));
  }
  void TearDown() override {
    Tune::ReleaseLibrary();  // the engine's reset forgets the library without closing it
    EngineRun::TearDown();
    elMedia::Streams().setThreaded(true);
    platform::services().audio = nullptr;
    platform::services().midi = nullptr;
  }

  // The engine as the entry point starts it, with the tune library from `file` beside the program.
  void Playing(std::string_view file = testtune::kFile) {
    Tune::LoadLibrary(file);
    Game(kGame);
    StartUp();
    FinishLoad();
    ASSERT_EQ(Scene::audioCount, kAudioCount);
    library.clear();
    audio.calls.clear();
  }

  // The lines the program runs from the next frame on (the rest do nothing).
  static void Lines(std::initializer_list<ScriptLine> lines) {
    ScriptLine* program = Event::EventTable[1].body.program.lines;
    for (int32_t k = 0; k < Event::ProgramLines; ++k) program[k] = ScriptLine{kNoOp, 0, 0, 0, 0};
    int32_t k = 0;
    for (const ScriptLine& line : lines) program[k++] = line;
  }
  // Game frames, each followed by the media worker's pass.
  static void Frames(int count) {
    for (int k = 0; k < count; ++k) {
      App::GameFrame();
      elMedia::Streams().service();
    }
  }
  static ObjectRecord& Self() { return Event::EventTable[0].body.obj; }

  std::string Host(std::string_view name) { return services.files.hostPath(name); }
  Calls Plays(std::string_view name, int loop) {
    return {"Tune_Release", "Tune_Load 0 0 " + Host(name), "Tune_SetLoop " + std::to_string(loop), "Tune_Start 0 0"};
  }

  testtune::TestTuneLibrary library;
  testtune::RealLibraries realLibraries;
  FakeAudio audio;
  platform::FakeMidi midi;  // the synthesizer, for the tests that give the engine one
};

Calls Join(std::initializer_list<Calls> parts) {
  Calls out;
  for (const Calls& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(AudioScripts, APlayingTuneIsLeftAloneAndAStoppedOrEndedOneStartsOver) {
  Playing();
  Lines({{kAudio, kTune, 0, 1, 0}});
  Frames(3);
  // Each frame asks whether a tune plays; only the first finds none and loads the tune.
  EXPECT_EQ(library.calls(),
            Join({{"Tune_IsStreaming"}, Plays("bgm.ptcop", 1), {"Tune_IsStreaming", "Tune_IsStreaming"}}));

  library.clear();
  Lines({{kStopAudio, kTune, 0, 0, 0}, {kAudio, kTune, 0, 0, 0}});
  Frames(1);
  EXPECT_EQ(library.actions(), Join({{"Tune_Stop"}, Plays("bgm.ptcop", 0)}));

  // A single play that has run out is loaded again by the next play.
  library.clear();
  Lines({{kAudio, kTune, 0, 0, 0}});
  Frames(1);
  EXPECT_TRUE(library.actions().empty());
  library.setStreaming(false);
  Frames(1);
  EXPECT_EQ(library.actions(), Plays("bgm.ptcop", 0));
  EXPECT_TRUE(services.boxes.boxes.empty());
}

TEST_F(AudioScripts, AnotherTuneWaitsUntilThePlayingOneStops) {
  Playing();
  Script::Set(Self(), kI0, kOtherTune);
  Lines({{kAudio, kTune, 0, 1, 0}, {kAudio, 0, kI0, 1, 0}});  // the second names its entry by a variable
  Frames(2);
  EXPECT_EQ(library.actions(), Plays("bgm.ptcop", 1));

  library.clear();
  Lines({{kStopAudio, kTune, 0, 0, 0}, {kAudio, 0, kI0, 1, 0}});
  Frames(1);
  // The scene file's name with its folder and its case, found on disk as it is there.
  EXPECT_EQ(library.actions(), Join({{"Tune_Stop"}, Plays("tunes/other.pttune", 1)}));
}

TEST_F(AudioScripts, ALoadFailureIsShownOncePerPlayModeForTheWholeRun) {
  Playing();
  const std::string box = "audio【再生】関数: pxtone: cannot open the tune";
  Lines({{kAudio, kMissing, 0, 1, 0}});
  Frames(3);
  EXPECT_EQ(services.boxes.texts(), Calls{box});
  // Every frame tries again, and no tune is left loaded after a failure.
  EXPECT_EQ(library.actions(),
            Join({{"Tune_Release", "Tune_Load 0 0 missing.ptcop", "GetLastError"},
                  {"Tune_Release", "Tune_Load 0 0 missing.ptcop"}, {"Tune_Release", "Tune_Load 0 0 missing.ptcop"}}));

  Lines({{kAudio, kMissing, 0, 0, 0}});
  Frames(2);
  EXPECT_EQ(services.boxes.texts(), (Calls{box, box}));

  // Another scene and the library's own error text: both modes stay silent.
  library.refuseLoads(true, "bad tune");
  Engine::sScene = 2;
  Engine::sceneLoadPending = 1;
  FinishLoad();
  for (int32_t loop : {0, 1}) {
    Lines({{kAudio, 0, 0, loop, 0}});
    Frames(1);
  }
  EXPECT_EQ(services.boxes.texts(), (Calls{box, box}));
  EXPECT_EQ(library.actions().back(), "Tune_Load 0 0 " + Host("bgm.ptcop"));
}

TEST_F(AudioScripts, TheVolumeLevelIsTenThousandthsCappedAtOne) {
  Playing();
  struct Case {
    int32_t a3, a4;
    float var;
    const char* volume;
  };
  const Case cases[] = {
      {5000, 0, 0, "0.5"},        {10000, 0, 0, "1"},         {10001, 0, 0, "1"},
      {2000000000, 0, 0, "1"},    {0, 0, 0, "0"},             {1, 0, 0, "0.0001"},
      {7, kI0, 2500, "0.25"},     {7, kI0, 12000, "1"},       {-100, 0, 0, "-0.01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a3);
    library.clear();
    Script::Set(Self(), kI0, c.var);
    Lines({{kSetAudioVolume, kTune, 0, c.a3, c.a4}});
    Frames(1);
    EXPECT_EQ(library.actions(), Calls{std::string("Tune_SetVolume ") + c.volume});
  }
}

TEST_F(AudioScripts, TheSeekStartsTheTuneAgainAtItsPositionAndThePauseStopsIt) {
  Playing();
  Script::Set(Self(), kI0, 50);
  Script::Set(Self(), kI0 + 1, kTune);
  Lines({{kSeekAudio, kTune, 0, 7, kI0}, {kSeekAudio, 0, kI0 + 1, 120, 0}});
  Frames(1);
  EXPECT_EQ(library.actions(), (Calls{"Tune_Start 50 0", "Tune_Start 120 0"}));

  library.clear();
  library.setStopResult(42);
  Self().cRetVal = -1;
  Lines({{kToggleAudioPause, kTune, 0, 0, 0}});
  Frames(1);
  EXPECT_EQ(library.actions(), Calls{"Tune_Stop"});
  EXPECT_EQ(Self().cRetVal, 42);
}

// Without a usable library a tune entry does nothing at all: no call reaches the library, no box
// shows but the one of a library that lacks an entry point, and the pause leaves the result alone.
class WithoutTheLibrary : public AudioScripts {
 protected:
  void RunEveryTuneCommand(std::string_view file, size_t boxes) {
    testtune::TestTuneLibrary lacking(testtune::kLackingFile);
    ASSERT_TRUE(lacking.loaded());
    Playing(file);
    EXPECT_EQ(services.boxes.boxes.size(), boxes);
    Self().cRetVal = -1;
    Lines({{kAudio, kTune, 0, 1, 0},         {kAudio, kMissing, 0, 0, 0},         {kSetAudioVolume, kTune, 0, 5000, 0},
           {kSeekAudio, kTune, 0, 10, 0},    {kToggleAudioPause, kTune, 0, 0, 0}, {kStopAudio, kTune, 0, 0, 0},
           {kSetAudioPan, kTune, 0, 100, 0}, {kSetAudioRate, kTune, 0, 100, 0}});
    Frames(2);
    EXPECT_EQ(Self().cRetVal, -1);
    Engine::sScene = 2;
    Engine::sceneLoadPending = 1;
    FinishLoad();
    App::Shutdown();
    EXPECT_TRUE(library.calls().empty());
    EXPECT_TRUE(lacking.calls().empty());
    EXPECT_EQ(services.boxes.boxes.size(), boxes);
  }
};

TEST_F(WithoutTheLibrary, AMissingLibraryIsSilent) { RunEveryTuneCommand("libnothing_here.so", 0); }

TEST_F(WithoutTheLibrary, ALibraryLackingAnEntryPointShowsItsMessageAndIsNeverCalled) {
  RunEveryTuneCommand(testtune::kLackingFile, 1);
  EXPECT_EQ(services.boxes.texts(), Calls{"pxtone.dllを正常に読み込めませんでした。"});
}

TEST_F(AudioScripts, TheLibraryIsReadiedAtStartUpAndReleasedWithTheSceneAndTheEngine) {
  Tune::LoadLibrary(testtune::kFile);
  Game(kGame);
  StartUp();
  EXPECT_EQ(library.calls(), Calls{"Ready 0 2 22050 16 0.1 1 0"});
  FinishLoad();

  library.clear();
  Engine::sScene = 2;
  Engine::sceneLoadPending = 1;
  FinishLoad();
  EXPECT_EQ(library.calls(), (Calls{"Tune_Stop", "Tune_Release"}));

  // The engine's release: the scene's, then the library's own, and it is closed (the test holds it).
  library.clear();
  App::Shutdown();
  EXPECT_EQ(library.calls(), (Calls{"Tune_Stop", "Tune_Release", "Tune_Stop", "Tune_Release", "Release"}));
  EXPECT_FALSE(Tune::Available());
}

TEST_F(AudioScripts, AReadyRefusalShowsTheLibrarysTextAndTunesStillPlay) {
  library.setReady(0);
  library.refuseLoads(false, "no device");
  Tune::LoadLibrary(testtune::kFile);
  Game(kGame);
  StartUp();
  FinishLoad();
  EXPECT_EQ(services.boxes.texts(), Calls{"TKE: pxtoneの初期化に失敗しました。: pxtone: no device"});
  library.clear();
  Lines({{kAudio, kTune, 0, 1, 0}});
  Frames(1);
  EXPECT_EQ(library.actions(), Plays("bgm.ptcop", 1));
}

// Instance 0 of a media player as a script sees it: whether it plays (looping or once), a command's
// pause, its volume, balance, position and rate.
std::string Describe(const elMedia::MediaPlayerSlot& p) {
  std::string s = p.playing[0] == 0 ? "stopped" : p.looping[0] != 0 ? "looping" : "once";
  if (p.paused[0] != 0) s += " paused";
  char rate[16];
  std::snprintf(rate, sizeof rate, "%g", p.rate[0]);
  return s + " volume " + std::to_string(p.volume[0]) + " balance " + std::to_string(p.balance[0]) + " at " +
         std::to_string(p.position[0]) + " rate " + rate;
}

// Every sound and audio command, run once by the script on each kind of entry it takes, with what it
// reaches: the media player's state for the media file, the tune library's calls for a tune, the
// output's operations for the Ogg stream and the wave sound; then the music and CD commands.
TEST_F(AudioScripts, EveryAudioCommandOnEveryKindOfEntry) {
  platform::services().midi = &midi;
  services.cd.insertEven(3, 60);
  Playing();
  ASSERT_EQ(Scene::AudioTable[kMedia].type, Scene::Audio::Media);
  const elMedia::MediaPlayerSlot& player = *elMedia::SlotAt(Scene::AudioTable[kMedia].mediaSlot);
  ASSERT_EQ(player.open, 1);
  struct Case {
    const char* name;
    ScriptLine line;        // a1 is replaced by the entry
    const char* media;      // the player afterwards (the commands before it leave their mark)
    Calls tune;             // on the tune, which plays
    std::vector<Op> stream; // operations on the stream's buffer, in order, repeated ones once
  };
  const std::vector<Case> cases = {
      {"Audio", {kAudio, 0, 0, 1, 0}, "looping volume -1001 balance 0 at 0 rate 1",
       {"Tune_IsStreaming"}, {Op::stop, Op::setPosition, Op::play}},
      {"StopAudio", {kStopAudio, 0, 0, 0, 0}, "stopped volume -1001 balance 0 at 0 rate 1",
       {"Tune_Stop"}, {Op::stop, Op::setPosition, Op::write}},
      {"SetAudioVolume", {kSetAudioVolume, 0, 0, 5000, 0}, "looping volume -5501 balance 0 at 0 rate 1",
       {"Tune_SetVolume 0.5"}, {Op::setVolume}},
      {"SetAudioPan", {kSetAudioPan, 0, 0, -2000, 0}, "looping volume -5501 balance -2000 at 0 rate 1",
       {}, {Op::setPan}},
      {"ToggleAudioPause", {kToggleAudioPause, 0, 0, 0, 0}, "looping paused volume -5501 balance -2000 at 0 rate 1",
       {"Tune_Stop"}, {Op::stop, Op::setPosition}},
      {"SeekAudio", {kSeekAudio, 0, 0, 300, 0}, "looping paused volume -5501 balance -2000 at 150000 rate 1",
       {"Tune_Start 300 0"}, {}},
      {"SetAudioRate", {kSetAudioRate, 0, 0, 20000, 0}, "looping paused volume -5501 balance -2000 at 150000 rate 2",
       {}, {}},
  };
  auto opsOn = [&](platform::SoundBuffer buffer) {
    std::vector<Op> ops;
    for (const FakeAudio::Call& c : audio.calls)
      if (c.buffer == buffer && (ops.empty() || ops.back() != c.op)) ops.push_back(c.op);
    return ops;
  };
  const platform::SoundBuffer stream = elSound::SlotAt(Scene::AudioTable[kStream].streamSound)->buffer[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines({{kAudio, kTune, 0, 1, 0}, {kAudio, kMedia, 0, 1, 0}});  // both play before each command
    Frames(1);
    library.clear();
    ScriptLine line = c.line;
    line.A1 = kTune;
    Lines({line});
    Frames(1);
    EXPECT_EQ(library.calls(), c.tune);

    audio.calls.clear();
    line.A1 = kStream;
    Lines({line});
    Frames(1);
    EXPECT_EQ(opsOn(stream), c.stream);

    line.A1 = kMedia;
    Lines({line});
    Frames(1);
    EXPECT_EQ(Describe(player), c.media);
  }
  EXPECT_TRUE(services.boxes.boxes.empty());

  // The wave-sound commands, on the scene's one sound.
  library.clear();
  const platform::SoundBuffer hit = elSound::SlotAt(Scene::Sound(0))->buffer[0];
  struct Wave {
    const char* name;
    ScriptLine line;
    std::vector<Op> ops;
  };
  const Wave waves[] = {
      {"Sound", {kSound, 0, 0, 0, 0}, {Op::setVolume, Op::stop, Op::setPosition, Op::play}},
      {"SoundWithParams", {kSoundWithParams, 0, kI0, kI0, kI0}, {Op::setVolume, Op::setFrequency, Op::setPan}},
      {"StopSound", {kStopSound, 0, 0, 0, 0}, {Op::stop, Op::setPosition}},
  };
  for (const Wave& w : waves) {
    SCOPED_TRACE(w.name);
    audio.calls.clear();
    Lines({w.line});
    Frames(1);
    const std::vector<Op> ops = opsOn(hit);
    ASSERT_GE(ops.size(), w.ops.size());
    EXPECT_EQ(std::vector<Op>(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(w.ops.size())), w.ops);
  }

  // MIDI music: the number names the file, the third operand the loop; and CD audio on the drive.
  services.files.put("music3.mid", "MThd tune three");
  Lines({{kPlayMusic, 3, 0, 1, 0}});
  Frames(1);
  ASSERT_FALSE(midi.plays.empty());
  EXPECT_EQ(std::string(midi.plays.back().file.begin(), midi.plays.back().file.end()), "MThd tune three");
  EXPECT_TRUE(midi.plays.back().loop);
  EXPECT_TRUE(midi.isPlaying);
  Lines({{kStopMusic, 0, 0, 0, 0}});
  Frames(1);
  EXPECT_FALSE(midi.isPlaying);
  EXPECT_EQ(elMusic::musicPlaying, 0);

  Lines({{kPlayCdTrack, 2, 0, 0, 0}});
  Frames(1);
  EXPECT_TRUE(services.cd.playing);
  EXPECT_EQ(services.cd.calls.back(), "play 01:02:00 to 02:02:00");
  Lines({{kStopCd, 0, 0, 0, 0}});
  Frames(1);
  EXPECT_FALSE(services.cd.playing);
  EXPECT_EQ(elMusic::cdOpen, 0);

  EXPECT_TRUE(library.calls().empty());  // none of these reach the tune library
  EXPECT_EQ(Describe(player), cases.back().media);  // nor the media player
  EXPECT_TRUE(services.boxes.boxes.empty());
}

}  // namespace
