/*
 * Runs the message loop and, from it, the game's frames: each step dispatches one waiting message,
 * sleeps while the window may not run, or runs a single frame. Key messages that WndProc leaves
 * unhandled go into a small ring, which KeyFeedNext empties when it is installed as
 * inputHooks.next, so they take the same route as device events. LatchInput turns events into key
 * flags and pad fields, and those into hold counters, before the object pass runs. Save, quit and
 * mode requests are acted on after that pass.
 */
#include "app/frame_loop.h"

#include <array>

#include "app/frame_pacing.h"
#include "app/object_pass.h"
#include "app/run_state.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/switches.h"
#include "app/window_proc.h"
#include "app/window_setup.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "core/scene_loader.h"
#include "media/draw/display.h"
#include "media/draw/sprites.h"
#include "media/input/input.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/window.h"
#include "render/render_state.h"

namespace App {

namespace {

uint32_t Now() {
  platform::Clock* clock = platform::services().clock;
  return clock ? clock->milliseconds() : 0;
}

bool TakeMessage(platform::WindowMessage& m) {
  if (TakePosted(m)) return true;
  platform::Window* window = platform::services().window;
  if (window == nullptr) return false;
  return window->pollMessage(m);
}

// The device key codes of the nine keys the game frame turns into flags.
int32_t* KeyFlag(int32_t code) {
  switch (code) {
    case 0x2A: return &Engine::sKeySh;
    case 0x2C: return &Engine::sKey_Z;
    case 0x2D: return &Engine::sKey_X;
    case 0x2E: return &Engine::sKey_C;
    case 0x39: return &Engine::sKeySp;
    case 0xC8: return &Engine::sKArwU;
    case 0xCB: return &Engine::sKArwL;
    case 0xCD: return &Engine::sKArwR;
    case 0xD0: return &Engine::sKArwD;
    default: return nullptr;
  }
}

// The pad field a joystick code stores into, or null for codes the frame ignores.
int32_t* PadField(Engine::PadRecord& pad, int32_t code) {
  switch (code) {
    case 0x2000: return &pad.X;
    case 0x2004: return &pad.Y;
    case 0x2008: return &pad.Z;
    case 0x200C: return &pad.RX;
    case 0x2010: return &pad.RY;
    case 0x2014: return &pad.RZ;
    case 0x2018: return &pad.slider[0];
    case 0x201C: return &pad.slider[1];
    case 0x2020: return &pad.pov[0];
    case 0x2024: return &pad.pov[1];
    default: return nullptr;
  }
}

void TakeInputEvent(const elSystem::InputEvent& e) {
  if (e.kind == 1) {
    if (int32_t* flag = KeyFlag(e.code)) *flag = e.value;
    return;
  }
  if (e.kind != 3) return;
  // The input layer numbers more devices than the table has pads; those are dropped.
  if (e.device < 1 || e.device >= Engine::kPadCount) return;
  Engine::PadRecord& pad = Engine::PadTable[e.device];
  // Buttons are numbered from 0x230, so code 0x233 is button 3, while an axis code such as 0x2000
  // gives 0x1DD0, past the button range, and goes on to PadField.
  const int32_t button = e.code - 0x230;
  if (button >= 0 && button < Engine::kPadButtons) {
    pad.rawButtons[button] = e.value;
    // The counters in LatchInput read pad.buttons, not rawButtons, so a press stored here reaches
    // them only through this mapping.
    if (inputHooks.setMappedButtons) inputHooks.setMappedButtons(e.device, button, e.value);
    return;
  }
  if (int32_t* field = PadField(pad, e.code)) *field = e.value;
}

// A key held for three frames counts 1, 2, 3 and its release gives 0, so 1 marks the frame in
// which a press was first seen.
void Count(int32_t& counter, bool held) { counter = held ? counter + 1 : 0; }

// The key feed: the device scan codes of the nine game keys, for the engine's key codes.
int32_t ScanCodeOf(int32_t key) {
  namespace Key = platform::Key;
  switch (key) {
    case Key::Shift:
    case Key::LShift: return 0x2A;
    case Key::A + ('Z' - 'A'): return 0x2C;
    case Key::A + ('X' - 'A'): return 0x2D;
    case Key::A + ('C' - 'A'): return 0x2E;
    case Key::Space: return 0x39;
    case Key::Up: return 0xC8;
    case Key::Left: return 0xCB;
    case Key::Right: return 0xCD;
    case Key::Down: return 0xD0;
    default: return 0;
  }
}

// The key messages turned into input events when there are no input devices. A fixed ring.
constexpr size_t kKeyFeedSize = 64;
std::array<elSystem::InputEvent, kKeyFeedSize> keyFeed;
size_t keyHead = 0;
size_t keyCount = 0;

}  // namespace

void ResetLoop() { keyHead = keyCount = 0; }

void DefaultMessage(const platform::WindowMessage& m) {
  using platform::WindowMessageKind;
  const bool down = m.kind == WindowMessageKind::KeyDown || m.kind == WindowMessageKind::SysKeyDown;
  const bool up = m.kind == WindowMessageKind::KeyUp || m.kind == WindowMessageKind::SysKeyUp;
  if (!down && !up) return;
  if (down && m.repeat) return;  // the devices report changes, not the auto-repeat
  const int32_t code = ScanCodeOf(m.key);
  // A full ring drops the new event and keeps the waiting ones in order.
  if (code == 0 || keyCount == kKeyFeedSize) return;
  // The first free slot lies keyCount places after the oldest event: with keyHead 62 and keyCount
  // 3, 65 % 64 writes slot 1.
  keyFeed[(keyHead + keyCount) % kKeyFeedSize] = elSystem::InputEvent{1, 0, code, down ? 0x80 : 0};
  ++keyCount;
}

bool KeyFeedNext(elSystem::InputEvent& event) {
  if (keyCount == 0) return false;
  event = keyFeed[keyHead];
  keyHead = (keyHead + 1) % kKeyFeedSize;
  --keyCount;
  return true;
}

void LatchInput() {
  // OR-ed in, not assigned, because LoopStep resets the clicks on every frame pass, while a
  // latched press must last until GameFrame clears it after the object pass.
  Engine::sMse_LC |= mouseButtons.leftClicked;
  Engine::sMse_RC |= mouseButtons.rightClicked;
  Engine::sMse_LP |= mouseButtons.leftHeld;
  Engine::sMse_RP |= mouseButtons.rightHeld;
  Engine::sMse_LD |= mouseButtons.leftDouble;
  Engine::sMse_RD |= mouseButtons.rightDouble;

  if (inputHooks.next) {
    elSystem::InputEvent e;
    while (inputHooks.next(e)) TakeInputEvent(e);
  }

  const Engine::PadRecord& p1 = Engine::PadTable[1];
  // Counted after the queue is drained, so the last event for a key decides. Of the pads only pad
  // 1 counts, with negative Y as up and negative X as left.
  Count(Engine::sCt_U, Engine::sKArwU != 0 || p1.Y < 0);
  Count(Engine::sCt_R, Engine::sKArwR != 0 || p1.X > 0);
  Count(Engine::sCt_D, Engine::sKArwD != 0 || p1.Y > 0);
  Count(Engine::sCt_L, Engine::sKArwL != 0 || p1.X < 0);
  Count(Engine::sCtSp, Engine::sKeySp != 0);
  Count(Engine::sCtB1Sh, Engine::sKeySh != 0 || p1.buttons[0] != 0);
  Count(Engine::sCtB2_Z, Engine::sKey_Z != 0 || p1.buttons[1] != 0);
  Count(Engine::sCtB3_X, Engine::sKey_X != 0 || p1.buttons[2] != 0);
  Count(Engine::sCtB4_C, Engine::sKey_C != 0 || p1.buttons[3] != 0);
}

namespace {
void PresentFrame(bool vsync) {
  elDraw::Present(vsync);
  ++framesPresented;
  if (frameHooks.afterPresent) frameHooks.afterPresent();
}
}  // namespace

void GameFrame() {
  // While a load is pending, a frame only advances it and returns: no input is latched, nothing is
  // paced, and quit or restart requests wait.
  if (Engine::sceneLoadPending != 0) {
    if (Scene::LoadFrame() == Scene::LoadFrameResult::ShutDown) {
      ReleaseEngine();
      Shutdown();
    }
    return;
  }

  LatchInput();

  // With tempFileWritten set, the object pass, latch clearing and save are left out, but pacing
  // and the requests below still run.
  if (tempFileWritten == 0) {
    elDraw::ClearTarget();
    // Remembers whether the 3D scene really opened, so that the fade and endScene3D run only for
    // an open one.
    bool scene = false;
    if (elDraw::has3DDevice != 0 && frameHooks.beginScene3D) scene = frameHooks.beginScene3D();
    Event::FramePass();
    if (scene) {
      if (Engine::sScrOut != 0 && frameHooks.fadeFlat) {
        const SceneViewRecord& v = Event::SceneView;
        frameHooks.fadeFlat(v.viewX1, v.viewY1, v.viewX2, v.viewY2, Engine::sScrOut);
      }
      if (frameHooks.endScene3D) frameHooks.endScene3D();
    }
    // Cleared only now, so the object pass has seen each latched press once.
    Engine::sMse_LC = Engine::sMse_RC = Engine::sMse_LP = 0;
    Engine::sMse_RP = Engine::sMse_LD = Engine::sMse_RD = 0;
    for (int32_t& f : Engine::ReplayInput) f = 0;  // the input replay's flags last one frame
    if (Engine::saveRequest != 0) {
      // A failed write is reported by the save layer; the frame goes on.
      if (frameHooks.writeSave) frameHooks.writeSave(nullptr);
      // Cleared whatever the hook returned, so a failed write is not tried again on the next
      // frame.
      Engine::saveRequest = 0;
    }
  }

  ChooseFramePeriod();
  // A frame the object pass skipped is neither waited for nor shown.
  PaceAndPresent(ObjDraw::skipDraw != 0, PresentFrame);

  // Quit is tested first, so it wins over a mode change requested in the same frame.
  if (Engine::quitRequest != 0) {
    ReleaseEngine();
    Shutdown();
    return;
  }
  if (Engine::screenModeRequest > 0 || Engine::colorModeRequest > 0) {
    WriteTempFile();
    Restart(Engine::screenModeRequest, Engine::colorModeRequest);
  }
}

LoopPass LoopStep() {
  platform::WindowMessage m;
  if (TakeMessage(m)) {
    if (m.kind == platform::WindowMessageKind::Quit) {
      exitCode = m.value;
      return LoopPass::Quit;
    }
    if (m.kind != platform::WindowMessageKind::None && !WndProc(m)) DefaultMessage(m);
    return LoopPass::Message;
  }

  // An inactive window still runs when kWindowFlagNoStop is set; one that is not visible never
  // does.
  if ((inputActive == 0 && (windowFlags & kWindowFlagNoStop) == 0) || windowVisible == 0) {
    // Nothing may run: wait for the next message without spinning.
    if (platform::Clock* clock = platform::services().clock) clock->sleep(10);
    return LoopPass::Waited;
  }

  // Must come before the copy below, which hands on the step computed here.
  MeasureLoopPass();
  ObjDraw::frameSeconds = Engine::frameSeconds;  // the time-based effects run on the loop's clock
  if (inputHooks.poll) inputHooks.poll();
  Engine::inputPollTime = Now();

  if (runMode == 1) {
    StartupFrame();
  } else if (runMode == 2) {
    GameFrame();
  }

  if (frameHooks.musicPoll) frameHooks.musicPoll(Now());
  if (frameHooks.soundNotices) frameHooks.soundNotices();

  // Clicks last for one pass, and a playing game frame has latched them by now. The held flags are
  // not touched.
  mouseButtons.leftClicked = mouseButtons.rightClicked = 0;
  mouseButtons.leftDouble = mouseButtons.rightDouble = 0;

  if (frameHooks.cursorInClient) {
    int32_t x = 0, y = 0;
    if (frameHooks.cursorInClient(x, y)) {
      // The hook gives client coordinates, so the client origin is added: origin 100, 50 and
      // cursor 10, 20 give 110, 70.
      UpdateCursorVisibility(clientOriginX + x, clientOriginY + y);
    } else {
      UpdateCursorVisibility(clientOriginX - 1, clientOriginY - 1);  // off the window
    }
  }
  return LoopPass::Frame;
}

int32_t RunMessageLoop() {
  while (LoopStep() != LoopPass::Quit) {
  }
  return exitCode;
}

}  // namespace App
