#include "app/reset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "app/run_state.h"
#include "app/shutdown.h"
#include "app/window_proc.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/random.h"
#include "core/scene_loader.h"
#include "media/d3d/device_state.h"
#include "media/draw/display.h"
#include "media/music/music.h"
#include "render/render_state.h"
#include "support/engine_run.h"

namespace {

using enginerun::EngineRun;
using enginerun::kTwoScenes;

// Scene 1 puts a random number into g0 and counts its frames in g1, and changes to scene 2 on its
// fourth frame; scene 2 counts in g2 and quits on its third.
constexpr std::string_view kCountAndQuit = R"(
line ev1.dat 1 0 RandomVar 500 0 100000
line ev1.dat 1 1 AddVar 501 0 100
line ev1.dat 1 2 JumpIfLess 6 0 400 4
line ev1.dat 1 3 ChangeScene 2
line ev2.dat 1 0 AddVar 502 0 100
line ev2.dat 1 1 JumpIfLess 6 0 300 3
line ev2.dat 1 2 Quit
)";

// What a run of that game leaves to see.
struct Outcome {
  int passes = 0;
  std::vector<int32_t> globals;
  uint32_t random = 0;
  int32_t scene = 0, framesPresented = 0, exitCode = 0, closingState = 0;
  size_t frames = 0;
  std::vector<uint32_t> sleeps;
  bool operator==(const Outcome&) const = default;
};

class ResetAllTest : public EngineRun {
 protected:
  Outcome Play() {
    window().frames.clear();
    services.clock.sleeps.clear();
    Game(std::string(kTwoScenes) + std::string(kCountAndQuit));
    Start();
    Outcome o;
    o.passes = RunLoop(500);
    o.globals.assign(Engine::GlobalVars, Engine::GlobalVars + 3);
    o.random = Random::state;
    o.scene = Engine::sScene;
    o.framesPresented = App::framesPresented;
    o.exitCode = App::exitCode;
    o.closingState = App::closingState;
    o.frames = window().frames.size();
    o.sleeps = services.clock.sleeps;
    return o;
  }
};

// Whatever a whole run leaves behind (scenes loaded and released, the shut-down's once-flags, the
// posted close, the random sequence, the globals), a game started after the reset plays as the first.
TEST_F(ResetAllTest, AGameStartedAfterTheResetPlaysAsTheFirstOne) {
  const Outcome first = Play();
  ASSERT_LT(first.passes, 500);
  ASSERT_EQ(first.scene, 2);
  ASSERT_EQ(first.globals[1], 4);
  ASSERT_EQ(first.globals[2], 3);

  App::ResetAll();
  SetUp();
  EXPECT_EQ(Play(), first);
}

// The reset empties every import table; ConnectEngine fills each through the layer that provides it,
// and keeps an entry that was set before.
TEST_F(ResetAllTest, ImportTablesAreEmptyAfterTheResetAndConnectedAgainByEachLayer) {
  Start();
  App::ResetAll();
  struct Entry {
    const char* name;
    bool (*set)();
  } entries[] = {
      {"window procedure", [] { return App::windowHooks.shutdown != nullptr; }},
      {"frame loop", [] { return App::frameHooks.writeSave != nullptr; }},
      {"shut-down", [] { return App::writeStateFile != nullptr; }},
      {"save read", [] { return Scene::engineHooks.readSave != nullptr; }},
      {"particle arrays", [] { return Scene::engineHooks.freeParticles != nullptr; }},
      {"pictures", [] { return Scene::loaders.loadImage != nullptr; }},
      {"device start", [] { return elDraw::deviceStarts.input != nullptr; }},
      {"sound start", [] { return elDraw::deviceStarts.sound != nullptr; }},
      {"sound loads", [] { return Scene::loaders.loadSound != nullptr && Scene::loaders.closeOggStream != nullptr; }},
      {"sound release", [] { return App::deviceReleases.sound != nullptr; }},
      {"sound notices", [] { return App::frameHooks.soundNotices != nullptr; }},
      {"tune release", [] { return Scene::loaders.releaseTune != nullptr; }},
      {"music", [] {
         return elDraw::deviceStarts.music != nullptr && App::deviceReleases.music != nullptr &&
                App::frameHooks.musicPoll != nullptr && App::windowHooks.midiEnded != nullptr &&
                elMusic::musicHooks.sequencerEnded != nullptr;
       }},
      {"loading line", [] { return Scene::loaders.debugPrint != nullptr; }},
      {"program runner", [] { return Event::programRunner.run != nullptr; }},
      {"3D device start", [] { return elDraw::deviceStarts.device3D != nullptr; }},
      {"textures and flats",
       [] { return Scene::loaders.loadTexture != nullptr && Scene::loaders.loadFlat != nullptr && Scene::loaders.setViewport != nullptr; }},
      {"3D scenes", [] { return App::frameHooks.beginScene3D != nullptr && App::startupHooks.probe3D != nullptr; }},
      {"3D release", [] { return App::deviceReleases.device3D != nullptr && App::deviceReleases.fadeFlat != nullptr; }},
      {"render's device", [] { return ObjDraw::Has3DDevice(); }},
  };
  for (const Entry& e : entries) EXPECT_FALSE(e.set()) << e.name;
  // The device itself is gone with its flats.
  EXPECT_FALSE(el4D::device.ready);
  for (const el4D::FlatSlot& f : el4D::FlatTable) EXPECT_EQ(f.fvf, 0);

  static bool ownPresent = false;
  Scene::loaders.present = [] { ownPresent = true; };
  App::ConnectEngine();
  for (const Entry& e : entries) EXPECT_TRUE(e.set()) << e.name;
  Scene::loaders.present();
  EXPECT_TRUE(ownPresent);
}

}  // namespace
