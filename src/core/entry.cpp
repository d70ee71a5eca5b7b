/*
 * Runs start-up as one fixed sequence that hands its results on through globals rather than return
 * values. EnterGameFolder sets the folder that relative file names depend on, so it belongs before
 * ProgramMain, which opens the scene file by bare name. ProgramMain settles size, colour and angle
 * units, then turns them into a window plan before any window exists.
 */
#include "core/entry.h"

#include <unistd.h>

#include <vector>

#include "core/angles.h"
#include "core/app.h"
#include "core/frame_pacing.h"
#include "core/globals.h"
#include "core/random.h"
#include "core/scene_file.h"
#include "core/switches.h"
#include "core/window_setup.h"
#include "media/music/tune_library.h"
#include "platform/files.h"
#include "platform/services.h"

namespace App {

bool EnterGameFolder(const std::string& folder) {
  if (folder.empty() || chdir(folder.c_str()) != 0) return false;
  std::vector<char> cwd(4096);
  if (!getcwd(cwd.data(), cwd.size())) return false;
  // The path is read back after the change, so a relative folder such as "game" is stored in full.
  const std::string here(cwd.data());
  SetProgramDir(here);
  if (platform::services().files) platform::services().files->setBase(here);
  return true;
}

int32_t ProgramMain(std::string_view program, const std::vector<std::string>& args) {
  SetCommandLine(program, args);
  Engine::engineBusy = 1;
  Engine::sReload = 0;

  Tune::LoadLibrary();
  EvaluateSwitches();
  RaiseTimerResolution();
  Scene::ReadSceneFile("scene.scn");

  // The defaults, before the settings can change them.
  Angle::SetUnits(256);
  Engine::gameWidth = 640;
  Engine::gameHeight = 480;
  Engine::use32BitColor = 0;
  int32_t fullScreenQuestion = 1;
  // Tested before the settings are read, so a quit request ends the run with no window created.
  if (Engine::quitRequest) return 0;  // the scene file's own message has been shown

  const Scene::StartupSettings settings = Scene::ReadStartupSettings();
  Engine::gameWidth = settings.gameWidth;
  Engine::gameHeight = settings.gameHeight;
  fullScreenQuestion = settings.fullScreenQuestion;
  Engine::use32BitColor = settings.use32BitColor;
  Angle::SetUnits(settings.angleUnits);
  // Must follow the assignment from the settings, since the switch works on that value and its
  // result is final.
  Engine::use32BitColor = ApplyColorSwitch(Engine::use32BitColor, colorSwitch);

  // Without the hook the depth counts as 16 bits.
  desktopBpp = entryHooks.desktopBitDepth ? entryHooks.desktopBitDepth() : 16;
  WindowRequest request;
  request.windowMode = Engine::windowMode;
  request.fullScreenQuestion = fullScreenQuestion;
  request.gameWidth = Engine::gameWidth;
  request.gameHeight = Engine::gameHeight;
  request.use32BitColor = Engine::use32BitColor;
  request.desktopBpp = desktopBpp;
  if (entryHooks.desktopSize) entryHooks.desktopSize(request.screenWidth, request.screenHeight);
  ApplyWindowPlan(DecideWindow(request));

  // A missing hook ends the run just as a failed window does, with exit code 0.
  if (!entryHooks.createWindow || !entryHooks.createWindow()) return 0;
  Random::SeedWithTime();
  if (entryHooks.initScreen) entryHooks.initScreen();

  // Clocks start after the window and display set-up, which keeps that time ahead of their
  // starting point.
  frameSeconds = 0.0f;
  StartClocks();
  if (entryHooks.takeCursorPos) entryHooks.takeCursorPos();
  return entryHooks.runMessageLoop ? entryHooks.runMessageLoop() : 0;
}

}  // namespace App
