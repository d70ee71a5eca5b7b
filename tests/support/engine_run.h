// A whole engine over fakes: the services, a fake window already open in a framed 320 x 240 window,
// every hook of this build connected, and a game written from a gamebuild description into the fake
// game folder. Tests start it, step the message loop and read the engine's globals and the window's
// presented frames.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/frame_loop.h"
#include "app/frame_pacing.h"
#include "app/program.h"
#include "app/reset.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/switches.h"
#include "app/window_proc.h"
#include "app/window_setup.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "gamedata/description.h"
#include "media/draw/display.h"
#include "media/input/input.h"
#include "media/music/tune_library.h"
#include "support/fake_window.h"
#include "support/fakes.h"

namespace enginerun {

class EngineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    App::ResetAll();
    window().desktopBpp = 16;
    Engine::gameWidth = 320;
    Engine::gameHeight = 240;
    Engine::fullScreen = 0;
    Engine::popupWindow = 0;
    Engine::windowWidth = 320;
    Engine::windowHeight = 240;
    window().open("Tovek-Engine v2.3.5", 320, 240, false);
  }
  void TearDown() override { App::ResetAll(); }

  platform::FakeWindow& window() { return scopedWindow.window; }

  // Writes the files of a gamebuild description into the game folder and reads its scene file.
  void Game(std::string_view description) {
    const gamedata::GameData data = gamedata::parseDescription(description);
    for (const auto& [name, bytes] : data.files()) services.files.put(name, bytes);
    Scene::ReadSceneFile("scene.scn");
    ASSERT_EQ(Engine::quitRequest, 0);
  }

  // The display set-up and the hooks, as the entry point does them; the window is shown and active.
  void Start() {
    App::ConnectEngine();
    App::InitScreen();
    App::StartClocks();
    App::windowVisible = 1;
    App::inputActive = 1;
  }
  // Start, then both start-up frames.
  void StartUp() {
    Start();
    App::StartupFrame();
    App::StartupFrame();
  }
  // Loop passes until the quit message or `limit` passes; the passes run.
  int RunLoop(int limit) {
    for (int k = 1; k <= limit; ++k)
      if (App::LoopStep() == App::LoopPass::Quit) return k;
    return limit;
  }
  // Game frames until no scene load is pending.
  void FinishLoad() {
    for (int k = 0; k < 100 && Engine::sceneLoadPending != 0; ++k) App::GameFrame();
    ASSERT_EQ(Engine::sceneLoadPending, 0);
  }

  platform::ScopedServices services;
  platform::ScopedWindow scopedWindow;
};

// A two-scene game: scene 1 and scene 2 each hold one active sprite event whose program (entry 1) is
// empty unless a test adds lines.
inline constexpr std::string_view kTwoScenes = R"(
setting title "Two"
setting width 320
setting height 240
scene 1 events "ev1.dat"
scene 2 events "ev2.dat"
view ev1.dat 0 0 320 240
event ev1.dat 0 state active kind sprite
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
view ev2.dat 0 0 320 240
event ev2.dat 0 state active kind sprite
field ev2.dat 0 motionMode 1
field ev2.dat 0 programEvent 1
)";

}  // namespace enginerun
