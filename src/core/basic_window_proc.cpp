/*
 * Turns window messages into shared state: visibility, activity, cursor position, mouse flags and
 * a small ring of key events. Key presses take two paths through BasicWindowProc: FeedKey queues a
 * scan code, which BasicInputNext later hands out oldest first, while OnKeyDown acts at once on
 * the engine keys. Closing passes through the Destroy case, which closes the window and posts
 * Quit. The ring has no lock, so it must be filled and drained on one thread.
 */
#include "core/basic_window_proc.h"

#include <array>

#include "core/globals.h"
#include "core/shutdown.h"
#include "media/draw/display.h"
#include "platform/clock.h"
#include "platform/services.h"
#include "platform/window.h"

namespace App {

namespace {

using platform::WindowMessage;
using platform::WindowMessageKind;
namespace Key = platform::Key;

// Device scan codes of the keys the game frame reads; 0 for the others.
int32_t ScanCodeOf(int32_t key) {
  // Letters are reached by their distance from Key::A ('Z' - 'A' is 25), which relies on
  // consecutive key codes.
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

constexpr size_t kInputQueue = 64;
// inputHead is the oldest entry and inputCount the number waiting, so with head 62 and 3 waiting
// the next event goes to slot (62 + 3) % 64 = 1.
std::array<InputEvent, kInputQueue> inputQueue;
size_t inputHead = 0;
size_t inputCount = 0;

void FeedKey(const WindowMessage& m, bool down) {
  if (down && m.repeat) return;  // the devices report a change, not the auto-repeat
  const int32_t code = ScanCodeOf(m.key);
  // A full ring drops the new event, press or release, and keeps those already waiting.
  if (code == 0 || inputCount == kInputQueue) return;
  inputQueue[(inputHead + inputCount) % kInputQueue] = InputEvent{1, 0, code, down ? 0x80 : 0};
  ++inputCount;
}

int32_t DesktopBpp() {
  platform::Window* w = platform::services().window;
  return w ? w->desktopBitDepth() : 16;
}

void MouseMove(const WindowMessage& m) {
  // The cast keeps the low 16 bits as an unsigned value, so -1 becomes 65535.
  const uint32_t x = static_cast<uint16_t>(m.x), y = static_cast<uint16_t>(m.y);
  if (elDraw::windowSetup.popupWindow != 0 || elDraw::windowSetup.scaledWidth <= 0 ||
      elDraw::windowSetup.scaledHeight <= 0) {
    Engine::sMse_X = static_cast<int32_t>(x);
    Engine::sMse_Y = static_cast<int32_t>(y);
    return;
  }
  // Scales from window to screen size and truncates: a screen 640 wide shown at 1280 turns x = 301
  // into 150. The test above keeps both divisors positive.
  const double sx = static_cast<double>(elDraw::screenWidth) / elDraw::windowSetup.scaledWidth;
  const double sy = static_cast<double>(elDraw::screenHeight) / elDraw::windowSetup.scaledHeight;
  Engine::sMse_X = static_cast<int32_t>(x * sx);
  Engine::sMse_Y = static_cast<int32_t>(y * sy);
}

}  // namespace

void OnKeyDown(int32_t key, bool alt) {
  if (Engine::engineBusy != 0) return;
  if (key == Key::Return && alt) {
    WriteTempFile();
    if (Engine::fullScreen != 0) {
      Restart(2, DesktopBpp() == 32 ? 2 : 1);
    } else {
      Restart(1, 0);
    }
  } else if (key == Key::Escape || (key == Key::F4 && alt)) {
    ReleaseEngine();
    Shutdown();
  }
}

void BasicWindowProc(const WindowMessage& m) {
  switch (m.kind) {
    case WindowMessageKind::Destroy:
      if (platform::Window* w = platform::services().window) w->close();
      PostMessage(WindowMessageKind::Quit, 0);
      break;
    case WindowMessageKind::Move:
      // The picture is placed in the window's own drawable area by the display, so only the origin
      // is kept (for cursor warps).
      clientOriginX = m.x;
      clientOriginY = m.y;
      break;
    case WindowMessageKind::Size:
      // Hiding clears both flags, but a later resize restores only windowVisible; inputActive
      // comes back with an Activate message.
      if (m.value == platform::SizeMinimized || m.value == platform::SizeMaxHide) {
        inputActive = 0;
        windowVisible = 0;
      } else {
        windowVisible = 1;
      }
      break;
    case WindowMessageKind::Close:
      // A closingState other than 0 or 1 skips Shutdown; the destroy step below follows in every
      // case.
      if (closingState == 0) {
        closingState = 1;
        Shutdown();
      } else if (closingState == 1) {
        Shutdown();
      }
      BasicWindowProc(WindowMessage{WindowMessageKind::Destroy});
      break;
    case WindowMessageKind::Activate:
      if (m.value == 0) {
        inputActive = 0;
        cursorShown = 1;
      } else {
        inputActive = 1;
        // The first frame back must not see the time spent in the background.
        if (platform::Clock* c = platform::services().clock) loopClock = c->milliseconds();
      }
      break;
    case WindowMessageKind::KeyDown:
      FeedKey(m, true);
      OnKeyDown(m.key, m.alt);
      break;
    case WindowMessageKind::SysKeyDown:
      FeedKey(m, true);
      // The key is queued regardless, but the engine keys wait for inputStarted on this path,
      // unlike plain KeyDown.
      if (inputStarted != 0) OnKeyDown(m.key, m.alt);
      break;
    case WindowMessageKind::KeyUp:
    case WindowMessageKind::SysKeyUp:
      FeedKey(m, false);
      break;
    case WindowMessageKind::MouseMove: MouseMove(m); break;
    case WindowMessageKind::LButtonDown:
      mouseFlags.leftHeld = 1;
      // The click flag is only set here and outlives the release, so a press and release between
      // two reads still shows.
      mouseFlags.leftClicked = 1;
      break;
    case WindowMessageKind::LButtonUp: mouseFlags.leftHeld = 0; break;
    case WindowMessageKind::LButtonDblClk: mouseFlags.leftDouble = 1; break;
    case WindowMessageKind::RButtonDown:
      mouseFlags.rightHeld = 1;
      mouseFlags.rightClicked = 1;
      break;
    case WindowMessageKind::RButtonUp: mouseFlags.rightHeld = 0; break;
    case WindowMessageKind::RButtonDblClk: mouseFlags.rightDouble = 1; break;
    case WindowMessageKind::Paint: elDraw::Present(false); break;
    default: break;
  }
}

bool BasicInputNext(InputEvent& event) {
  if (inputCount == 0) return false;
  event = inputQueue[inputHead];
  inputHead = (inputHead + 1) % kInputQueue;
  --inputCount;
  return true;
}

// Only the indices are reset; old entries stay in the array but can no longer be read.
void ClearBasicInput() { inputHead = inputCount = 0; }

}  // namespace App
