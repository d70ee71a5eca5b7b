/*
 * Saves the running state for a restart, builds the arguments of the program that follows, and
 * takes the engine down. A restart does these in that order, since no state is written any more
 * once engineReleased is set. The once-flags in the run state let callers overlap: Restart and the
 * start-up frames call ReleaseEngine and then Shutdown, which calls it again.
 */
#include "app/shutdown.h"

#include "app/run_state.h"
#include "app/switches.h"
#include "app/window_proc.h"
#include "app/window_setup.h"
#include "core/globals.h"
#include "core/numeric.h"
#include "core/runtime.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "media/music/tune_library.h"

namespace App {

namespace {

void Call(void (*release)()) {
  if (release) release();
}

// A state file written while a load is pending would pair the new scene's number with the old scene's
// table, so a pending load counts as busy here.
bool EngineBusy() { return Engine::engineBusy != 0 || Engine::sceneLoadPending != 0; }

bool WriteState() {
  // The flag is set only after a reported success, so a failed write can be tried again.
  if (!writeStateFile || writeStateFile("tketemp.bin") != 1) return false;
  tempFileWritten = 1;
  return true;
}

}  // namespace

void WriteTempFile() {
  if (EngineBusy() || tempFileWritten != 0 || engineReleased != 0) return;
  WriteState();
}

std::vector<std::string> RestartArguments(int32_t mode, int32_t color) {
  static constexpr const char* kModes[] = {"full", "window", "w2", "w3", "w4", "wh", "wq"};
  const char* wm = "full";
  // Modes 1 to 7 pick their name directly, so 3 gives "w2". Mode 0 keeps this run's mode: without
  // a popup window, a windowMode of 5 gives "w4". Any other mode falls back to "full".
  if (mode >= 1 && mode <= 7) {
    wm = kModes[mode - 1];
  } else if (mode == 0 && Engine::popupWindow == 0) {
    wm = (Engine::windowMode >= 3 && Engine::windowMode <= 7) ? kModes[Engine::windowMode - 1] : "window";
  }
  std::vector<std::string> args{programPath, "-reload", "-wm", wm};

  int32_t depth = color;
  if (depth == 0) depth = colorSwitch;  // this run's "-color", or none
  if (depth != 0) {
    args.push_back("-color");
    args.push_back(depth == 2 ? "32" : "16");
  }
  if (Engine::vsyncChosen != 0) {
    args.push_back("-ws");
    args.push_back(Engine::sRfMode == 1 ? "vsync" : "novsync");
  }
  if ((windowFlags & kWindowFlagNoStop) != 0) args.push_back("-nostop");
  // Single precision, as the volumes are held: 0.9 x 100 gives 90.
  if (Engine::soundVolume < 1.0f) {
    args.push_back("-vs");
    args.push_back(std::to_string(Num::TruncToInt(Engine::soundVolume * 100.0f)));
  }
  if (Engine::musicVolume < 1.0f) {
    args.push_back("-va");
    args.push_back(std::to_string(Num::TruncToInt(Engine::musicVolume * 100.0f)));
  }
  return args;
}

int32_t Restart(int32_t mode, int32_t color) {
  // A state that WriteTempFile has already written is used as it stands, without the busy test.
  if (tempFileWritten == 0) {
    if (EngineBusy() || engineReleased != 0) return 0;
    if (!WriteState()) return 0;
  }
  restartArguments = RestartArguments(mode, color);
  ReleaseEngine();
  Shutdown();
  return 1;
}

void ReleaseEngine() {
  // Set ahead of the early return, so state writes stop even when the release itself is skipped.
  engineReleased = 1;
  if (releaseDone != 0 || screenInitFailed != 0) return;

  Scene::Release();
  Scene::ReleaseSceneFile();
  elDraw::ReleaseObject(Engine::workSprite);
  Engine::workSprite = 0;
  elDraw::ReleaseObject(Engine::sysFontSprite);
  Engine::sysFontSprite = 0;
  if (Engine::fadeFlat != 0) {
    if (deviceReleases.fadeFlat) deviceReleases.fadeFlat(Engine::fadeFlat);
    Engine::fadeFlat = 0;
  }
  Tune::ReleaseLibrary();
  releaseDone = 1;
}

int32_t Shutdown() {
  if (shutdownDone != 0) return 1;
  ReleaseEngine();
  shutdownDone = 1;

  // The fade quad has already gone in ReleaseEngine, ahead of the 3D device it belongs to.
  Call(deviceReleases.music);
  Call(deviceReleases.device3D);
  Call(deviceReleases.input);
  Call(deviceReleases.fonts);
  Call(deviceReleases.sound);
  elDraw::Release();

  // Close is posted only from closingState 0; from any other value the window is not asked again.
  if (closingState == 0) PostMessage(platform::WindowMessageKind::Close);
  closingState = 2;
  return 1;
}

void ResetShutdown() { restartArguments = std::vector<std::string>{}; }

}  // namespace App
