/*
 * Brings the engine from an open window to its first game frame, with runMode and startupDone
 * marking how far it has come. InitScreen settles the colour depth that InitEngine later picks its
 * draw tables by, and StartupFrame settles the 3D flag before InitEngine reads it. Failures are
 * only recorded, in screenInitFailed or quitRequest, and a later step acts on them.
 */
#include "app/startup.h"

#include <cstring>

#include "app/object_pass.h"
#include "app/run_state.h"
#include "app/shutdown.h"
#include "commands/command_table.h"
#include "core/angles.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/motion.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/scene_file.h"
#include "core/variables.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "media/music/tune_library.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/window.h"
#include "render/draw_types.h"
#include "render/tile_map.h"

namespace App {

namespace {

void Call(void (*builder)()) {
  if (builder) builder();
}

// The scene number a state file starts with; false when the file cannot be read.
bool ReadStateScene(int32_t& scene) {
  platform::Files* files = platform::services().files;
  if (files == nullptr) return false;
  const auto bytes = files->readAll("tketemp.bin");
  // A file too short to hold the number counts as unreadable, the same as a missing one.
  if (!bytes || bytes->size() < sizeof(int32_t)) return false;
  std::memcpy(&scene, bytes->data(), sizeof scene);
  return true;
}

void ResetPads() {
  for (Engine::PadRecord& pad : Engine::PadTable) {
    pad.X = pad.Y = 0;
    for (int32_t b = 0; b < Engine::kPadButtons; ++b) {
      pad.buttons[b] = 0;
      pad.masks[b] = 1 << b;  // each raw button drives the logical button of its own number
    }
  }
}

// Only entries of scene 0 count. The loop does not stop at the first match, so with several titles
// the last one stands. The names are held in code page 932 and the window takes UTF-8.
void SetWindowTitles() {
  platform::Window* window = platform::services().window;
  for (int32_t i = 0; i <= Scene::sceneResourceLast; ++i) {
    const SceneResource* r = Scene::Resource(i);
    if (r == nullptr || r->scene != 0 || r->type != Scene::Setting::WindowTitle) continue;
    if (window) window->setTitle(platform::cp932ToUtf8(Scene::ResourceName(*r)));
  }
}

}  // namespace

void InitScreen() {
  if (Engine::use32BitColor != 0) {
    elDraw::displayBpp = 32;
    elDraw::fallbackBpp1 = 24;
    elDraw::fallbackBpp2 = 0;
  }
  if (elDraw::Screen(Engine::gameWidth, Engine::gameHeight, 1) == 0) {
    ShowWarning("スクリーンの初期化に失敗しました。\nアプリケーションを終了します。");
    screenInitFailed = 1;
  } else {
    // The pixel routines are picked by this flag, so it must name the depth the back buffer has.
    Engine::use32BitColor = elDraw::displayBpp == 32 ? 1 : 0;
  }
  // Set after a failure too: the loop then reaches StartupFrame, which sees screenInitFailed and
  // shuts down.
  runMode = 1;
}

void InitEngine() {
  // Cleared first, so the test further down sees only a quit requested by the steps in between.
  Engine::quitRequest = 0;
  screenInitFailed = 0;
  releaseDone = 0;

  Random::Reset();

  Event::BuildKindTable();
  Event::ResetFramePass();
  if (Engine::use32BitColor != 0) {
    ObjDraw::BuildTable32();
    Call(tableBuilders.particleDrawTable32);
  } else {
    ObjDraw::BuildTable16();
    Call(tableBuilders.particleDrawTable16);
  }
  Event::BuildMotionTable();
  Script::BuildCommandTable();
  TileMaps::BuildDrawTable();
  Var::BuildGetTable();
  Var::BuildSetTable();
  Call(tableBuilders.particleMoveTable);

  Angle::BuildAllTables();

  const int32_t side = elDraw::WorkSpriteSize();
  Engine::workSprite = elDraw::CreateObject(side, side, 1);
  Engine::sysFontSprite = elDraw::LoadObject("SYSFONT", 2);

  // StartupFrame tests the same request after this call and releases what was made so far.
  if (Engine::quitRequest != 0) return;

  // While this is set, the shut-down code counts the engine as busy and writes no state file.
  // Scene 1 is only the default; after a restart the second start-up frame can put another number
  // in its place before game frames begin.
  Engine::sceneLoadPending = 1;
  Engine::sScene = 1;
  Engine::loadRequest = 0;
  Engine::saveRequest = 0;
  Engine::sRefrsh = 1;
  Engine::sFrmSkp = 0;
  Engine::sLoadIf = 0;
  Engine::sScrOut = 0;
  Engine::sHitCom = 0.99f;
  Engine::sSleepT = 14;
  Engine::sMse_LC = Engine::sMse_RC = Engine::sMse_LP = 0;
  Engine::sMse_RP = Engine::sMse_LD = Engine::sMse_RD = 0;
  for (int32_t& f : Engine::ReplayInput) f = 0;

  ResetPads();
  for (int32_t& g : Engine::GlobalVars) g = 0;

  SetWindowTitles();

  // s3DFlg already holds the probe's answer here, so no quad is made for a device that refused a
  // scene.
  if (Engine::s3DFlg != 0 && startupHooks.createFadeFlat) Engine::fadeFlat = startupHooks.createFadeFlat();
  if (Engine::noVsyncSwitch != 0) Engine::sRfMode = 0;

  Tune::Ready(nullptr);  // a refusal shows its message; the game goes on without tunes
}

void StartupFrame() {
  if (startupDone == 0 && screenInitFailed == 0) {
    if (no3DSwitch != 0 || elDraw::has3DDevice == 0 || !startupHooks.probe3D) {
      Engine::s3DFlg = 0;
    } else {
      Engine::s3DFlg = startupHooks.probe3D() ? 1 : 0;
    }
    InitEngine();
    elDraw::ClearTarget();
    elDraw::Present(Engine::sRfMode != 0);
    if (Engine::quitRequest != 0) {
      ReleaseEngine();
      Shutdown();
    }
    startupDone = 1;
    return;
  }
  // runMode stays 1 on this path, so further frames may come back here; the once-flags turn the
  // repeated Shutdown into a plain return.
  if (Engine::quitRequest != 0 || screenInitFailed != 0) {
    ReleaseEngine();
    Shutdown();
    return;
  }

  if (Engine::sReload != 0) {
    int32_t scene = 0;
    if (ReadStateScene(scene)) {
      // A file that starts with 3 selects scene 3. With 0 or a negative number, scene 1 from
      // InitEngine stays selected, and the reload is still marked as pending.
      if (scene > 0) {
        Engine::sScene = scene;
        Engine::sceneLoadPending = 1;
      }
      Engine::reloadPending = 1;  // the whole file is read over the scene once it has loaded
    } else {
      // The request is only recorded here; the function still goes on to run mode 2.
      Engine::quitRequest = 1;
      ShowWarning("一時退避データの読込みに失敗しました。\nアプリケーションを終了します。");
    }
  }
  if (Engine::fullScreen == 0 && Engine::noVsyncSwitch == 0) Engine::sRfMode = 0;
  runMode = 2;
}

}  // namespace App
