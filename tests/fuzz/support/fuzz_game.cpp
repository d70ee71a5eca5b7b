#include "fuzz/support/fuzz_game.h"

#include <stdexcept>

#include "app/app.h"
#include "app/frame_loop.h"
#include "app/frame_pacing.h"
#include "app/program.h"
#include "app/reset.h"
#include "app/run_state.h"
#include "app/startup.h"
#include "app/window_proc.h"
#include "app/window_setup.h"
#include "commands/input.h"
#include "core/angles.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "core/save_data.h"
#include "core/scene_file.h"
#include "gamedata/description.h"
#include "media/draw/display.h"
#include "support/image_files.h"
#include "support/sound_files.h"

// The start-up's call of Angle::BuildAllTables, wrapped by the link: the tables are the same in every
// run of a process (they depend on no setting and nothing writes them), so only the first call builds.
extern "C" void __real__ZN5Angle14BuildAllTablesEv();
extern "C" void __wrap__ZN5Angle14BuildAllTablesEv() {
  static const bool built = (__real__ZN5Angle14BuildAllTablesEv(), true);
  (void)built;
}

namespace fuzz {

// Entry 5 is the program of the sprite (entry 1): on its first run it reads the recording and asks for
// the load of slot 0 (both do nothing while the files are missing), then it replays the recording.
// Entry 7 scrolls the map and plays the wave sound and the stream. The placeholder at entry 3 becomes inc.dat's two entries, 3 and 4.
const std::string_view kGameDescription = R"(
setting title "Fuzz"
setting width 64
setting height 48
setting fullscreen 1
scene 1 image "tiles.png"
scene 1 image "sprite.bmp"
scene 1 map "map1.map"
scene 1 events "ev1.dat"
scene 1 text "text1.txt"
scene 1 sound "sound1.wav"
scene 1 audio "music1.ogg"

map map1.map 8 6 8 0 4 outside 1 area 6 4
row map1.map 0 1 2 3 4 5 6 7 0
row map1.map 1 0 1 0 1 0 1 0 1
row map1.map 5 7 7 7 7 7 7 7 7

text text1.txt "one" "テキスト" "" tail "after the last"

view ev1.dat 0 0 64 48 key 1 0 0 0
event ev1.dat 0 state active kind tilemap
field ev1.dat 0 b0 0
field ev1.dat 0 dDrawFn 1
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 7
event ev1.dat 1 state active kind sprite
field ev1.dat 1 cInitX 20
field ev1.dat 1 cInitY 12
field ev1.dat 1 dBMPID 1
field ev1.dat 1 dDrawFn 1
field ev1.dat 1 initSrcX2 16
field ev1.dat 1 initSrcY2 16
field ev1.dat 1 cellW 16
field ev1.dat 1 cellH 16
field ev1.dat 1 motionMode 1
field ev1.dat 1 programEvent 5
event ev1.dat 2 state active kind emitter
bodypatch ev1.dat 2 4 i32:16 i32:2 i32:30 i32:2 i32:1 i32:32 i32:24
bodypatch ev1.dat 2 60 i32:200
bodypatch ev1.dat 2 80 i32:255 i32:128 i32:64
include ev1.dat 3 0 2 "inc.dat"
line ev1.dat 5 0 BranchFirstRun 0 3
line ev1.dat 5 1 ReadRecordFile 1
line ev1.dat 5 2 LoadGame 0
line ev1.dat 5 3 ReplayInput
line ev1.dat 5 4 InputChanged
line ev1.dat 6 0 AddVar 18 0 25
line ev1.dat 7 0 SetVar 18 0 50
line ev1.dat 7 1 JumpIfLess 13 0 3200 3
line ev1.dat 7 2 SetVar 13 0 0
line ev1.dat 7 3 Sound 0 0 1
line ev1.dat 7 4 Audio 0 0 1

view inc.dat 0 0 64 48
event inc.dat 0 state active kind sprite
field inc.dat 0 cInitX 40
field inc.dat 0 cInitY 30
field inc.dat 0 dBMPID 1
field inc.dat 0 dDrawFn 4
field inc.dat 0 dBlend 5000
field inc.dat 0 initSrcX2 16
field inc.dat 0 initSrcY2 16
field inc.dat 0 cellW 16
field inc.dat 0 cellH 16
field inc.dat 0 motionMode 1
field inc.dat 0 programEvent 6
event inc.dat 1 state data kind data
)";

namespace {

std::vector<std::pair<std::string, Bytes>> WriteGame() {
  std::vector<std::pair<std::string, Bytes>> files = gamedata::parseDescription(kGameDescription).files();
  // Tiles of 8 x 8 in four columns and two rows, and a 16 x 16 sprite; each pixel codes its place.
  files.emplace_back(kTilesetPicture, testimg::Png(32, 16, false, testimg::Coded));
  files.emplace_back(kSpritePicture, testimg::Bmp24(16, 16, testimg::Coded));
  // A tenth of a second of 16-bit mono, and three seconds of stereo Vorbis: longer than a stream's
  // buffer, so the second frame's play decodes more of it.
  std::vector<int16_t> samples(2205);
  for (size_t j = 0; j < samples.size(); ++j) samples[j] = static_cast<int16_t>((j * 97) % 4001 - 2000);
  files.emplace_back(kWaveSound, testsound::Wave({1, 22050, 16}, testsound::Pcm16(samples)));
  files.emplace_back(kOggStream, testsound::Ogg(2, 22050, 3 * 22050, testsound::Sine(440, 22050)));
  return files;
}

}  // namespace

const std::vector<std::pair<std::string, Bytes>>& GameFiles() {
  static const std::vector<std::pair<std::string, Bytes>> files = WriteGame();
  return files;
}

const Bytes& GameFile(std::string_view name) {
  for (const auto& [n, bytes] : GameFiles())
    if (n == name) return bytes;
  throw std::invalid_argument("no game file " + std::string(name));
}

const Bytes& SceneFile32() {
  static const Bytes file = [] {
    gamedata::SceneFile scene = *gamedata::parseDescription(kGameDescription).scene;
    scene.setting(gamedata::kColor32, "1");
    return gamedata::writeSceneFile(scene);
  }();
  return file;
}

std::span<const uint8_t> AsBytes(const uint8_t* data, size_t size) { return {data, size}; }

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

GameRun::GameRun() {
  platform::services().audio = &audio;
  App::ResetAll();
  Cmd::ResetInputRecording();
  SaveData::saveSlot = 0;
  platform::FakeWindow& window = scopedWindow.window;
  window.desktopW = 320;
  window.desktopH = 240;
  window.desktopBpp = 32;
  for (const auto& [name, bytes] : GameFiles()) services.files.put(name, bytes);
}

GameRun::~GameRun() {
  App::ResetAll();
  Cmd::ResetInputRecording();
}

void GameRun::Put(std::string_view name, std::span<const uint8_t> bytes) { services.files.put(name, bytes); }

bool GameRun::StartUp(bool reload) {
  Engine::sReload = reload ? 1 : 0;
  Scene::ReadSceneFile(kSceneFile);
  if (Engine::quitRequest != 0) return false;
  const Scene::StartupSettings settings = Scene::ReadStartupSettings();
  Angle::SetUnits(settings.angleUnits);

  platform::FakeWindow& window = scopedWindow.window;
  App::WindowRequest request;
  request.fullScreenQuestion = settings.fullScreenQuestion;
  request.gameWidth = settings.gameWidth;
  request.gameHeight = settings.gameHeight;
  request.use32BitColor = settings.use32BitColor;
  request.desktopBpp = window.desktopBpp;
  request.screenWidth = window.desktopW;
  request.screenHeight = window.desktopH;
  App::ApplyWindowPlan(App::DecideWindow(request));
  Engine::gameWidth = settings.gameWidth == -1 ? Engine::windowWidth : settings.gameWidth;
  Engine::gameHeight = settings.gameWidth == -1 ? Engine::windowHeight : settings.gameHeight;
  if (Engine::gameWidth > kMaxSide || Engine::gameHeight > kMaxSide) return false;

  App::ConnectEngine();
  if (!elDraw::OpenGameWindow(App::kTitle)) return false;
  App::InitScreen();
  App::StartClocks();
  App::windowVisible = 1;
  App::inputActive = 1;
  App::StartupFrame();
  App::StartupFrame();
  return App::shutdownDone == 0;
}

void GameRun::Play(int frames) {
  // Load frames do not count; a script that keeps changing scenes is not waited for past this many.
  constexpr int kMaxLoadFrames = 64;
  int played = 0;
  for (int k = 0; k < frames + kMaxLoadFrames && (played < frames || Engine::sceneLoadPending != 0) &&
                  App::shutdownDone == 0;
       ++k) {
    const bool loading = Engine::sceneLoadPending != 0;
    App::GameFrame();
    if (!loading) ++played;
  }
}

void GameRun::Listen(int32_t count) {
  audio.frames(count);
  audio.calls.clear();
}

void PlayWithSound(std::string_view name, std::span<const uint8_t> sound) {
  GameRun run;
  run.Put(name, sound);
  if (!run.StartUp()) return;
  run.Play(1);
  // Three quarters of a second: a stream's buffer holds one second in halves, so its play position is
  // then in the second half, and the next frame's play refills the first.
  run.Listen(33075);
  run.Play(1);
}

void PlayWithPicture(std::string_view name, std::span<const uint8_t> picture) {
  for (const bool color32 : {false, true}) {
    GameRun run;
    if (color32) run.Put(kSceneFile, SceneFile32());
    run.Put(name, picture);
    if (run.StartUp()) run.Play(1);
  }
}

}  // namespace fuzz
