#include "app/program.h"

#include "app/app.h"
#include "app/frame_loop.h"
#include "app/frame_pacing.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/switches.h"
#include "app/window_proc.h"
#include "app/window_setup.h"
#include "commands/kernel.h"
#include "core/angles.h"
#include "core/dispatch.h"
#include "core/globals.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/save_data.h"
#include "core/scene_file.h"
#include "media/d3d/device.h"
#include "media/d3d/flats.h"
#include "media/d3d/scene_d3d.h"
#include "media/draw/display.h"
#include "media/draw/scene_media.h"
#include "media/input/input.h"
#include "media/music/cd_audio.h"
#include "media/music/media_pool.h"
#include "media/music/music.h"
#include "media/music/tune_library.h"
#include "media/sound/scene_sounds.h"
#include "media/sound/sounds.h"
#include "media/text/fonts.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/services.h"
#include "platform/window.h"
#include "render/flat_draw.h"
#include "render/screen_fx.h"

namespace App {

namespace {

uint32_t Now() {
  platform::Clock* c = platform::services().clock;
  return c ? c->milliseconds() : 0;
}

}  // namespace

void ConnectEngine() {
  WindowHooks& w = windowHooks;
  Dispatch::SetIfEmpty(w.releaseEngine, +[] { ReleaseEngine(); });
  Dispatch::SetIfEmpty(w.shutdown, +[]() -> int32_t { return Shutdown(); });
  Dispatch::SetIfEmpty(w.writeTempFile, +[] { WriteTempFile(); });
  Dispatch::SetIfEmpty(w.restart, +[](int32_t mode, int32_t color) { Restart(mode, color); });
  Dispatch::SetIfEmpty(w.activateInput, +[](int32_t active) {
    inputActive = active;
    elSystem::Activate(active);
    elSound::Activate(active, (windowFlags & kWindowFlagNoStop) != 0);
    elMedia::Activate(active);
  });
  Dispatch::SetIfEmpty(w.resetFrameClock, +[] { loopClock = Now(); });
  Dispatch::SetIfEmpty(w.repaint, +[] { elDraw::Repaint(); });
  Dispatch::SetIfEmpty(w.backBufferSize, +[](int32_t& width, int32_t& height) {
    width = elDraw::screenWidth;
    height = elDraw::screenHeight;
  });
  // DestroyWindow delivers the destroy message at once.
  Dispatch::SetIfEmpty(w.destroyWindow, +[] {
    if (platform::Window* window = platform::services().window) window->close();
    platform::WindowMessage m;
    m.kind = platform::WindowMessageKind::Destroy;
    WndProc(m);
  });
  Dispatch::SetIfEmpty(w.postQuit, +[](int32_t code) { PostMessage(platform::WindowMessageKind::Quit, code); });

  if (platform::services().input != nullptr) {
    // The input layer reads the keyboard and the pads itself; it lets the Alt combinations through
    // once it has started.
    Dispatch::SetIfEmpty(inputHooks.poll, elSystem::PollInput);
    Dispatch::SetIfEmpty(inputHooks.next, elSystem::NextFrameEvent);
    Dispatch::SetIfEmpty(inputHooks.setMappedButtons, elSystem::SetMappedButtons);
    Dispatch::SetIfEmpty(deviceReleases.input, elSystem::Release);
  } else {
    // Without input devices the keyboard comes from the window's key messages, and the Alt
    // combinations reach the key handler once the display is up.
    Dispatch::SetIfEmpty(inputHooks.next, KeyFeedNext);
  }
  // The media players play into the sound output: they stop before it closes; elSound::Release closes
  // CD audio too.
  Dispatch::SetIfEmpty(deviceReleases.sound, +[] {
    elMedia::Release();
    elSound::Release();
  });
  Dispatch::SetIfEmpty(w.cdEnded, elMusic::OnCdEndNotice);

  // MIDI music: its output kept filled and its end checked every pass; the sequencer's end comes back
  // as a notice through the loop's queue, and the window procedure asks whether it has stopped.
  Dispatch::SetIfEmpty(deviceReleases.music, elMusic::Release);
  Dispatch::SetIfEmpty(frameHooks.musicPoll, elMusic::Update);
  Dispatch::SetIfEmpty(elMusic::musicHooks.sequencerEnded,
                       +[] { PostMessage(platform::WindowMessageKind::AppNotice, platform::NoticeMidiEnd); });
  Dispatch::SetIfEmpty(w.midiEnded, +[] {
    if (elMusic::musicPlaying != 0 && elMusic::SequencerStopped()) elMusic::OnMidiNotify();
  });
  Dispatch::SetIfEmpty(frameHooks.soundNotices, +[] {
    elSound::ReadNotices();
    // The media players' news reaches their event pump as a window message, as from the desktop's own.
    if (elMedia::EventsWaiting()) PostMessage(platform::WindowMessageKind::AppNotice, platform::NoticeMediaEvent);
  });
  Dispatch::SetIfEmpty(w.pumpMediaEvents, elMedia::PumpEvents);

  Dispatch::SetIfEmpty(w.showCursor, +[](bool show) {
    if (platform::Window* window = platform::services().window) window->showCursor(show);
  });
  Dispatch::SetIfEmpty(frameHooks.cursorInClient, +[](int32_t& x, int32_t& y) {
    platform::Window* window = platform::services().window;
    return window != nullptr && window->cursorPosition(x, y);
  });
  // Scripts place and confine the cursor in game pixels; the window takes client positions.
  Dispatch::SetIfEmpty(Engine::moveCursor, +[](int32_t x, int32_t y) {
    int32_t cx = 0, cy = 0;
    GameToClient(x, y, cx, cy);
    if (platform::Window* window = platform::services().window) window->warpCursor(cx, cy);
  });
  Dispatch::SetIfEmpty(Engine::clipCursor, +[](bool confine) {
    platform::Window* window = platform::services().window;
    int32_t w = 0, h = 0;
    PictureInClient(w, h);
    if (window != nullptr && confine) window->confineCursor(platform::Rect{0, 0, w, h});
    else if (window != nullptr) window->releaseCursor();
  });

  // The 3D device: a scene around each frame's drawing, the start-up's probe and fade quad, and
  // its release. A scene opens with the texture forgotten, so the first flat of the frame sets its own.
  Dispatch::SetIfEmpty(frameHooks.beginScene3D, +[] {
    el4D::device.lastTexture = 0xFFFF;
    return el4D::BeginScene();
  });
  Dispatch::SetIfEmpty(frameHooks.endScene3D, el4D::EndScene);
  Dispatch::SetIfEmpty(startupHooks.probe3D, +[] {
    el4D::device.lastTexture = 0xFFFF;
    if (!el4D::BeginScene()) return false;
    el4D::Clear();
    el4D::EndScene();
    return true;
  });
  Dispatch::SetIfEmpty(startupHooks.createFadeFlat, el4D::Flat::Create);
  Dispatch::SetIfEmpty(deviceReleases.fadeFlat, el4D::Flat::Release);
  Dispatch::SetIfEmpty(deviceReleases.device3D, el4D::Release);

  Dispatch::SetIfEmpty(frameHooks.fadeFlat, +[](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
    Fx::FadeFlat(x1, y1, x2, y2, level);
  });

  // Save slots and the restart's state file.
  Dispatch::SetIfEmpty(frameHooks.writeSave, SaveData::Write);
  Dispatch::SetIfEmpty(writeStateFile, SaveData::Write);

  // The fonts start with the other devices once the display is up.
  Dispatch::SetIfEmpty(elDraw::deviceStarts.fonts, elDraw::EnumFonts);
  Dispatch::SetIfEmpty(deviceReleases.fonts, elDraw::FreeFontBlock);

  // Each layer's entries in the import tables of the layers below it.
  SaveData::Connect();
  Event::ConnectParticles();
  elDraw::Connect();
  el4D::Connect();
  elSound::Connect();
  elMusic::ConnectCd();
  elMusic::Connect();
  elMedia::Connect();
  elSystem::Connect();
  Tune::Connect();
  Fx::Connect();
  ObjDraw::Connect3D();
  Script::Connect();
}

int32_t WinMain(std::string_view program, const std::vector<std::string>& args) {
  SetCommandLine(program, args);
  Engine::engineBusy = 1;
  Engine::sReload = 0;

  Tune::LoadLibrary();
  EvaluateSwitches();
  RaiseTimerResolution();

  Scene::ReadSceneFile("scene.scn");
  Engine::gameWidth = 640;
  Engine::gameHeight = 480;
  Engine::use32BitColor = 0;
  Angle::SetUnits(256);
  if (Engine::quitRequest != 0) return 0;

  const Scene::StartupSettings settings = Scene::ReadStartupSettings();
  Engine::gameWidth = settings.gameWidth;
  Engine::gameHeight = settings.gameHeight;
  Engine::use32BitColor = settings.use32BitColor;
  Angle::SetUnits(settings.angleUnits);
  Engine::use32BitColor = ApplyColorSwitch(Engine::use32BitColor, colorSwitch);

  platform::Window* window = platform::services().window;
  if (window == nullptr) return 0;
  desktopBpp = window->desktopBitDepth();

  WindowRequest request;
  request.windowMode = Engine::windowMode;
  request.fullScreenQuestion = settings.fullScreenQuestion;
  request.gameWidth = Engine::gameWidth;
  request.gameHeight = Engine::gameHeight;
  request.use32BitColor = Engine::use32BitColor;
  request.desktopBpp = desktopBpp;
  request.screenWidth = window->desktopWidth();
  request.screenHeight = window->desktopHeight();
  ApplyWindowPlan(DecideWindow(request));
  if (Engine::gameWidth == -1) {
    // A desktop-sized game takes the window's size as its own.
    Engine::gameWidth = Engine::windowWidth;
    Engine::gameHeight = Engine::windowHeight;
  }

  ConnectEngine();
  if (!elDraw::OpenGameWindow(kTitle)) return 0;

  // Full screen keeps the cursor hidden over the whole screen.
  if (Engine::popupWindow != 0 && windowHooks.showCursor) windowHooks.showCursor(false);

  // The window system of the desktop tells a new window its size, place and activation; ours may not
  // (a headless driver sends nothing), so the window reports them itself.
  platform::WindowMessage m;
  m.kind = platform::WindowMessageKind::Size;
  m.value = platform::SizeRestored;
  m.x = Engine::windowWidth;
  m.y = Engine::windowHeight;
  PostMessage(m);
  m = platform::WindowMessage{};
  m.kind = platform::WindowMessageKind::Move;
  PostMessage(m);
  PostMessage(platform::WindowMessageKind::Activate, 1);

  Random::SeedWithTime();
  InitScreen();

  Engine::frameSeconds = 0.0f;
  StartClocks();
  return RunMessageLoop();
}

}  // namespace App
