// Every global that the start-up, the loop and the shut-down touch, back to the values of a fresh
// process: the whole-engine tests and the fuzz targets start each run from here.
#pragma once

#include "app/frame_loop.h"
#include "app/frame_pacing.h"
#include "app/program.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/switches.h"
#include "app/window_proc.h"
#include "app/window_setup.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "core/scene_file.h"
#include "core/scene_loader.h"
#include "media/draw/display.h"
#include "media/input/input.h"
#include "media/music/tune_library.h"

namespace enginerun {

inline void ResetEngine() {
  Scene::Release();
  Scene::ReleaseSceneFile();
  elDraw::Release();
  Engine::ResetGlobals();
  App::ResetWindowState();
  App::ResetPacing();
  App::ResetShutdown();
  App::ResetLoop();
  App::ResetStartup();
  Tune::ResetForTests();
  App::windowHooks = {};
  App::inputHooks = {};
  elSystem::ResetInput();
  App::frameHooks = {};
  App::startupHooks = {};
  App::deviceReleases = {};
  App::writeStateFile = nullptr;
  App::inputActive = 0;
  App::windowFlags = 0;
  Scene::loaders = {};
  Scene::engineHooks = {};
  Scene::loadState = {};
  elDraw::startDevices = nullptr;
  elDraw::displayBpp = 16;
  Engine::popupWindow = 1;
  Engine::desktopSized = 0;
  Engine::scaledWidth = Engine::scaledHeight = 0;
}

}  // namespace enginerun
