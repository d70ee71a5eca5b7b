#include "app/reset.h"

#include "app/frame_loop.h"
#include "app/frame_pacing.h"
#include "app/run_state.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/switches.h"
#include "app/window_proc.h"
#include "commands/arithmetic.h"
#include "commands/drawing.h"
#include "commands/input.h"
#include "commands/kernel.h"
#include "core/angles.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/motion.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/save_data.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "media/d3d/scene_d3d.h"
#include "media/draw/blit_fast.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "media/input/input.h"
#include "media/music/cd_audio.h"
#include "media/music/media_pool.h"
#include "media/music/music.h"
#include "media/music/tune_library.h"
#include "media/sound/sounds.h"
#include "media/text/fonts.h"
#include "render/render_state.h"

namespace App {

void ResetAll() {
  // What the engine holds, released while the loader's table still reaches the media layer.
  Scene::Release();
  Scene::ReleaseSceneFile();
  Event::FreeParticles();
  elMusic::Release();
  elMedia::ResetMedia();
  elSound::Release();
  elDraw::Release();

  // Every import table back to its start: empty, but for the start-up's table builders, which name
  // the particle module's; the cursor hooks go with the globals.
  Scene::loaders = {};
  Scene::engineHooks = {};
  Event::programRunner = {};
  elDraw::deviceStarts = {};
  elMusic::musicHooks = {};
  elDraw::restoreHooks = {};
  ObjDraw::device3D = {};
  windowHooks = {};
  inputHooks = {};
  frameHooks = {};
  startupHooks = {};
  tableBuilders = {};
  deviceReleases = {};
  writeStateFile = nullptr;

  // The values, lowest layer first.
  Engine::ResetGlobals();
  Engine::ResetRuntime();
  Angle::SetUnits(256);
  Random::Reset();
  Event::ResetTable();
  Scene::ResetLoader();
  SaveData::saveSlot = 0;

  el4D::ResetDevice();
  elDraw::ResetSprites();
  elDraw::ResetDrawState();
  elSystem::ResetInput();
  elDraw::ResetFonts();
  elMusic::ResetMusic();
  Tune::Reset();
  elMusic::ResetCd();

  ObjDraw::ResetRenderState();

  Script::ResetRun();
  Cmd::ResetInputRecording();
  Cmd::drawColor = 0;

  ResetRunState();
  ResetSwitches();
  ResetWindowState();
  ResetPacing();
  ResetLoop();
  ResetShutdown();
}

}  // namespace App
