/*
 * Turns SDL events into the program's window messages and maps positions between the window and
 * the client area. translateSdlEvent() hands each event to a helper by type, and mouse positions
 * pass through windowToClient() with the caller's PictureView. clientToWindow() and
 * clientAreaToWindow() go the other way. App notices use an event type registered with SDL at run
 * time, which makeAppNoticeEvent() and translateSdlEvent() both take from appNoticeEventType().
 */
#include "platform/sdl_events.h"

#include <algorithm>

#include "platform/sdl_library.h"

namespace platform {

// Registers on the first call and keeps the number, so the sender and the translator agree on it.
uint32_t appNoticeEventType() {
  static const uint32_t type = Sdl().SDL_RegisterEvents(1);
  return type;
}

SDL_Event makeAppNoticeEvent(AppNotice notice, int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = appNoticeEventType();
  e.user.code = notice;
  // The coordinates travel inside the pointer fields, not as addresses. Going through intptr_t
  // keeps negative values intact when translateSdlEvent() reads them back.
  e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(x));
  e.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(y));
  return e;
}

namespace {

WindowMessage message(WindowMessageKind kind) {
  WindowMessage m;
  m.kind = kind;
  return m;
}

bool altOnly(uint16_t mod) { return (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0; }

WindowMessage keyMessage(const SDL_KeyboardEvent& k, bool down) {
  const int32_t key = keyFromSdl(k.keysym.scancode, k.keysym.sym);
  if (key == Key::None) return message(WindowMessageKind::None);
  // The desktop sends Alt combinations, the Alt key itself and F10 as system keys; with Ctrl also held
  // (AltGr) they are plain keys.
  const bool system = altOnly(k.keysym.mod) || key == Key::Menu || key == Key::F10;
  WindowMessage m = message(down ? (system ? WindowMessageKind::SysKeyDown : WindowMessageKind::KeyDown)
                                 : (system ? WindowMessageKind::SysKeyUp : WindowMessageKind::KeyUp));
  m.key = key;
  // A press of the Alt key itself counts as Alt held, whatever the modifier state says; its
  // release relies on the modifiers alone.
  m.alt = (k.keysym.mod & KMOD_ALT) != 0 || (down && key == Key::Menu);
  m.repeat = down && k.repeat != 0;
  return m;
}

WindowMessage buttonMessage(const SDL_MouseButtonEvent& b, const PictureView& v) {
  const bool down = b.state == SDL_PRESSED;
  WindowMessageKind kind;
  // SDL keeps counting quick clicks, so every second press is the double one: clicks 1, 2, 3, 4
  // give down, double, down, double.
  const bool second = down && b.clicks >= 2 && b.clicks % 2 == 0;
  if (b.button == SDL_BUTTON_LEFT) {
    kind = !down ? WindowMessageKind::LButtonUp : second ? WindowMessageKind::LButtonDblClk : WindowMessageKind::LButtonDown;
  } else if (b.button == SDL_BUTTON_RIGHT) {
    kind = !down ? WindowMessageKind::RButtonUp : second ? WindowMessageKind::RButtonDblClk : WindowMessageKind::RButtonDown;
  } else {
    return message(WindowMessageKind::None);
  }
  WindowMessage m = message(kind);
  // A release outside the window still comes through (SDL holds the mouse while a button is down), so a
  // held button never sticks.
  windowToClient(v, b.x, b.y, true, m.x, m.y);
  return m;
}

WindowMessage windowMessage(const SDL_WindowEvent& w) {
  WindowMessage m;
  switch (w.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      m.kind = WindowMessageKind::Size;
      m.value = SizeRestored;
      return m;
    // Of the size messages, this is the only one that carries the new width and height.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      m.kind = WindowMessageKind::Size;
      m.value = SizeRestored;
      m.x = w.data1;
      m.y = w.data2;
      return m;
    case SDL_WINDOWEVENT_MAXIMIZED:
      m.kind = WindowMessageKind::Size;
      m.value = SizeMaximized;
      return m;
    case SDL_WINDOWEVENT_MINIMIZED:
      m.kind = WindowMessageKind::Size;
      m.value = SizeMinimized;
      return m;
    case SDL_WINDOWEVENT_HIDDEN:
      m.kind = WindowMessageKind::Size;
      m.value = SizeMaxHide;
      return m;
    case SDL_WINDOWEVENT_MOVED:
      m.kind = WindowMessageKind::Move;
      m.x = w.data1;
      m.y = w.data2;
      return m;
    case SDL_WINDOWEVENT_EXPOSED:
      m.kind = WindowMessageKind::Paint;
      return m;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      m.kind = WindowMessageKind::Activate;
      m.value = 1;
      return m;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      m.kind = WindowMessageKind::Activate;
      m.value = 0;
      return m;
    case SDL_WINDOWEVENT_CLOSE:
      m.kind = WindowMessageKind::Close;
      return m;
    default:
      return m;
  }
}

// The picture is scaled only when both sizes are known; otherwise window and client positions are
// taken as equal and no division by zero can occur.
bool scaled(const PictureView& v) { return v.pictureW > 0 && v.pictureH > 0 && v.clientW > 0 && v.clientH > 0; }

}  // namespace

// With a scaled picture, a position outside it moves to the nearest edge and the result is true
// even when clamp is false. Without one, clamp decides whether an outside position is rejected,
// leaving cx and cy unchanged, or pulled in.
bool windowToClient(const PictureView& v, int32_t wx, int32_t wy, bool clamp, int32_t& cx, int32_t& cy) {
  if (scaled(v)) {
    // Multiplying in 64 bits avoids overflow. With pictureX 100, pictureW 1280 and clientW 640, wx
    // 103 gives 3 * 640 / 1280 = 1.
    const int64_t x = (static_cast<int64_t>(wx) - v.pictureX) * v.clientW / v.pictureW;
    const int64_t y = (static_cast<int64_t>(wy) - v.pictureY) * v.clientH / v.pictureH;
    cx = static_cast<int32_t>(std::clamp<int64_t>(x, 0, v.clientW - 1));
    cy = static_cast<int32_t>(std::clamp<int64_t>(y, 0, v.clientH - 1));
    return true;
  }
  // A client size of zero or less is unknown and sets no upper limit.
  const bool inside = wx >= 0 && wy >= 0 && (v.clientW <= 0 || wx < v.clientW) && (v.clientH <= 0 || wy < v.clientH);
  if (!inside && !clamp) return false;
  cx = std::max(wx, 0);
  cy = std::max(wy, 0);
  if (v.clientW > 0) cx = std::min(cx, v.clientW - 1);
  if (v.clientH > 0) cy = std::min(cy, v.clientH - 1);
  return true;
}

// Positions outside the client area are clamped first. With pictureX 0, pictureW 1000 and clientW
// 640, cx 1 gives (1000 + 639) / 640 = 2, and windowToClient() maps 2 back to 1; rounding down
// would give pixel 1, which maps back to 0.
void clientToWindow(const PictureView& v, int32_t cx, int32_t cy, int32_t& wx, int32_t& wy) {
  cx = std::max(cx, 0);
  cy = std::max(cy, 0);
  if (v.clientW > 0) cx = std::min(cx, v.clientW - 1);
  if (v.clientH > 0) cy = std::min(cy, v.clientH - 1);
  if (scaled(v)) {
    // Rounded up: the first window pixel whose client position is cx.
    wx = static_cast<int32_t>(v.pictureX + (int64_t{cx} * v.pictureW + v.clientW - 1) / v.clientW);
    wy = static_cast<int32_t>(v.pictureY + (int64_t{cy} * v.pictureH + v.clientH - 1) / v.clientH);
    return;
  }
  wx = cx;
  wy = cy;
}

// Right and bottom are exclusive on both sides, and an empty area gives an empty Rect. With
// pictureX 0, pictureW 1000 and clientW 640, the client columns 1 to 2 become window columns 2 to
// 4, so pixels 2 and 3 are covered and neighbouring areas meet without a gap.
Rect clientAreaToWindow(const PictureView& v, const Rect& area) {
  if (area.right <= area.left || area.bottom <= area.top) return Rect{};
  Rect r;
  clientToWindow(v, area.left, area.top, r.left, r.top);
  if (scaled(v)) {
    // The window pixel where the client position after the area would begin.
    const int64_t right = std::clamp(area.right, 1, v.clientW), bottom = std::clamp(area.bottom, 1, v.clientH);
    r.right = static_cast<int32_t>(v.pictureX + (right * v.pictureW + v.clientW - 1) / v.clientW);
    r.bottom = static_cast<int32_t>(v.pictureY + (bottom * v.pictureH + v.clientH - 1) / v.clientH);
  } else {
    // clientToWindow() clamps to the last pixel, so the last covered pixel is converted and then
    // stepped past; converting the exclusive edge directly would lose a column or row at the
    // client's border.
    clientToWindow(v, area.right - 1, area.bottom - 1, r.right, r.bottom);
    ++r.right;
    ++r.bottom;
  }
  // At least one pixel, where a picture shown smaller than its size gives none to the area.
  r.right = std::max(r.right, r.left + 1);
  r.bottom = std::max(r.bottom, r.top + 1);
  return r;
}

// Events with no counterpart come back as kind None. Without scaling, motion outside the client
// area is dropped too, while button events there are clamped and kept.
WindowMessage translateSdlEvent(const SDL_Event& e, const PictureView& view) {
  switch (e.type) {
    case SDL_KEYDOWN: return keyMessage(e.key, true);
    case SDL_KEYUP: return keyMessage(e.key, false);
    case SDL_MOUSEMOTION: {
      WindowMessage m = message(WindowMessageKind::MouseMove);
      if (!windowToClient(view, e.motion.x, e.motion.y, false, m.x, m.y)) return message(WindowMessageKind::None);
      return m;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return buttonMessage(e.button, view);
    case SDL_WINDOWEVENT: return windowMessage(e.window);
    case SDL_QUIT: return message(WindowMessageKind::Close);
    default: break;
  }
  // The registered type is known only at run time, so it cannot be a case label in the switch.
  if (e.type == appNoticeEventType()) {
    WindowMessage m = message(WindowMessageKind::AppNotice);
    m.value = e.user.code;
    m.x = static_cast<int32_t>(reinterpret_cast<intptr_t>(e.user.data1));
    m.y = static_cast<int32_t>(reinterpret_cast<intptr_t>(e.user.data2));
    return m;
  }
  return message(WindowMessageKind::None);
}

}  // namespace platform
