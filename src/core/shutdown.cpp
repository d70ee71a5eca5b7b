#include "core/shutdown.h"

#include "core/frame_loop.h"
#include "core/globals.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "core/startup.h"
#include "core/window_proc.h"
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
  if (!writeStateFile || writeStateFile("tketemp.bin") != 1) return false;
  tempFileWritten = 1;
  return true;
}

}  // namespace

void WriteTempFile() {
  if (EngineBusy() || tempFileWritten != 0 || engineReleased != 0) return;
  WriteState();
}

int32_t Restart(int32_t /*mode*/, int32_t /*color*/) {
  if (tempFileWritten == 0) {
    if (EngineBusy() || engineReleased != 0) return 0;
    if (!WriteState()) return 0;
  }
  // The new process reads the state back with "-reload"; the engine can write no state file yet, so
  // the steps after the write are never reached.
  ReleaseEngine();
  Shutdown();
  return 1;
}

void ReleaseEngine() {
  engineReleased = 1;
  if (releaseDone != 0 || screenInitFailed != 0) return;

  Scene::Release();
  Scene::ReleaseSceneFile();
  elDraw::ReleaseObject(Engine::workSprite);
  Engine::workSprite = 0;
  elDraw::ReleaseObject(sysFontSprite);
  sysFontSprite = 0;
  if (fadeFlat != 0) {
    if (deviceReleases.fadeFlat) deviceReleases.fadeFlat(fadeFlat);
    fadeFlat = 0;
  }
  Tune::ReleaseLibrary();
  releaseDone = 1;
}

int32_t Shutdown() {
  if (shutdownDone != 0) return 1;
  ReleaseEngine();
  shutdownDone = 1;

  Call(deviceReleases.music);
  Call(deviceReleases.device3D);
  Call(deviceReleases.input);
  Call(deviceReleases.fonts);
  Call(deviceReleases.sound);
  elDraw::Release();

  if (closingState == 0) PostMessage(platform::WindowMessageKind::Close);
  closingState = 2;
  return 1;
}

void ResetShutdown() {
  engineReleased = 0;
  tempFileWritten = 0;
  releaseDone = 0;
  shutdownDone = 0;
  closingState = 0;
}

}  // namespace App
