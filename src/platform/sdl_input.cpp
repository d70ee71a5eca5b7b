// Keyboard and pads over SDL2. SDL hands out states, not buffered device data, so every read compares
// the state with the one of the last read and turns each difference into an event. The window's event
// pump keeps SDL's keyboard and joystick states current; a read adds one joystick update of its own.
#include <array>
#include <cstdlib>

#include "platform/input.h"
#include "platform/sdl_events.h"
#include "platform/sdl_library.h"
#include "platform/window_messages.h"

namespace platform {

namespace {

// One row of the list below. Rows may stand in any order, since BuildScanTable spreads them out by
// SDL scancode.
struct ScanPair {
  SDL_Scancode sdl;
  uint8_t code;
};

// Scan set 1 codes, extended keys with bit 7 set.
constexpr ScanPair kScanCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E}, {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32}, {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35}, {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B}, {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F}, {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43}, {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46}, {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49}, {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F}, {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52}, {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_F11, 0x57}, {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5}, {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9}, {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF}, {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2}, {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC}, {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Spreads the sparse list over an array indexed by scancode, so a lookup is a single read.
// Scancodes without a row stay 0, and as no row has code 0, a 0 means that the key has no code. It
// runs at compile time, where an index out of bounds would not compile.
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> BuildScanTable() {
  std::array<uint8_t, SDL_NUM_SCANCODES> t{};
  for (const ScanPair& p : kScanCodes) t[p.sdl] = p.code;
  return t;
}
constexpr std::array<uint8_t, SDL_NUM_SCANCODES> kScanTable = BuildScanTable();

// Sizes of the fixed arrays below. Pads past the sixteenth are not opened, and buttons, axes and
// hats past these limits are not read.
constexpr int kMaxPads = 16;
constexpr int kPadButtonCodes = 32;
constexpr int kAxes = 8;  // x, y, z, rx, ry, rz, two sliders
constexpr int kHats = 2;
// Differs from each angle HatDegrees returns, so a hat pushed up, which is 0, is not taken for a
// centred one.
constexpr uint32_t kCentred = 0xFFFFFFFFu;

// A pad's state as the last read saw it.
struct PadState {
  // For a pad with a controller this is the controller's own joystick, borrowed from it; only pads
  // without one are closed through this pointer.
  SDL_Joystick* joystick = nullptr;
  SDL_GameController* controller = nullptr;  // set for pads SDL knows the layout of
  uint8_t buttons[kPadButtonCodes] = {};
  int32_t axes[kAxes] = {};
  uint32_t hats[kHats] = {kCentred, kCentred};
};

// The axis in -1000..1000. The position axes have a dead zone of half the range: the inner half reads
// centred and the outer half spans the whole range.
int32_t Scale(int32_t raw, bool deadZone) {
  // SDL's range runs from -32768 to 32767. Cutting off the lowest value makes it symmetrical, so
  // that both ends map to exactly -1000 and 1000.
  const int32_t v = raw < -32767 ? -32767 : raw;
  if (!deadZone) return v * 1000 / 32767;
  // The distance from the centre is scaled first and the sign put back after. 16383 doubled is
  // 32766 and reads 0; 24576 gives (49152 - 32767) * 1000 / 32767 = 500; 32767 gives 1000.
  const int32_t a = std::abs(v);
  if (a * 2 < 32767) return 0;
  const int32_t out = (a * 2 - 32767) * 1000 / 32767;
  return v < 0 ? -out : out;
}

// Hundredths of a degree clockwise from up, so right is 9000. Opposite directions held together,
// such as up with down, match no case and read as centred.
uint32_t HatDegrees(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kCentred;
  }
}

// The engine's generic Shift, Control and Alt cover both keys of their pair.
int32_t Generic(int32_t key) {
  switch (key) {
    case Key::LShift:
    case Key::LShift + 1: return Key::Shift;
    case Key::LShift + 2:
    case Key::LShift + 3: return Key::Control;
    case Key::LShift + 4:
    case Key::LShift + 5: return Key::Menu;
    default: return 0;
  }
}

// open takes the starting states, readKeyboard and readPad hand out what has changed since, and
// keyDown answers for keys from the snapshot that the last open or readKeyboard took, so key tests
// move on only when the keyboard is read. The list of pads is made in open alone: a pad plugged in
// later is seen after the next open.
class SdlInput final : public Input {
 public:
  bool open() override {
    // A second open starts afresh: the pads and subsystems of the first are given back before they
    // are taken again, which keeps SDL's start counts even.
    close();
    Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO);
    padsUp_ = Sdl().SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) == 0;
    keys_.fill(0);
    down_.fill(0);
    // The states at opening become the baseline, so a key already held gives no press event,
    // though keyDown reports it at once.
    if (const uint8_t* state = KeyState()) {
      for (int i = 0; i < SDL_NUM_SCANCODES; ++i) keys_[i] = state[i];
      TakeKeysDown(state);
    }
    if (padsUp_) {
      const int n = Sdl().SDL_NumJoysticks();
      // count_ moves on only for a pad that opened, so pads are packed from index 0 and can differ
      // from SDL's device index: if device 0 fails to open, device 1 becomes pad 0.
      for (int i = 0; i < n && count_ < kMaxPads; ++i) {
        PadState& p = pads_[count_];
        // Clears what a skipped device may have left in the slot, and gives Sample the zeros and
        // centred hats it builds on.
        p = PadState{};
        if (Sdl().SDL_IsGameController(i)) {
          p.controller = Sdl().SDL_GameControllerOpen(i);
          if (p.controller) p.joystick = Sdl().SDL_GameControllerGetJoystick(p.controller);
        } else {
          p.joystick = Sdl().SDL_JoystickOpen(i);
        }
        if (p.joystick == nullptr) continue;  // a pad that cannot be opened is skipped
        // The first sample is stored as the last seen state, so buttons held at opening bring no
        // press events.
        Sample(p, p.buttons, p.axes, p.hats);
        ++count_;
      }
    }
    open_ = true;
    return true;
  }

  void close() override {
    // Pads are closed before their subsystem ends. Closing a controller also lets go of the
    // joystick inside it, so that pointer is not closed a second time.
    for (int i = 0; i < count_; ++i) {
      if (pads_[i].controller) Sdl().SDL_GameControllerClose(pads_[i].controller);
      else if (pads_[i].joystick) Sdl().SDL_JoystickClose(pads_[i].joystick);
      pads_[i] = PadState{};
    }
    count_ = 0;
    // SDL counts the starts of a subsystem, so this gives back only this object's share; video
    // runs on while the window still holds its own.
    if (padsUp_) Sdl().SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    if (open_) Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
    padsUp_ = open_ = false;
  }

  int32_t padCount() override { return count_; }

  bool readKeyboard(RawInput* out, int32_t room, int32_t& count) override {
    count = 0;
    const uint8_t* state = KeyState();
    if (state == nullptr) return false;
    const uint32_t now = Sdl().SDL_GetTicks();
    // Events come in scancode order with one common time, not in the order the keys were pressed.
    // A key pressed and released between two reads leaves no difference and so no event. When the
    // room runs out, the remaining keys keep their old state in keys_, and their changes come with
    // the next read.
    for (int i = 0; i < SDL_NUM_SCANCODES && count < room; ++i) {
      if (state[i] == keys_[i]) continue;
      // Taken over before the code is looked up, so a key without a code uses no room and is not
      // found changed again.
      keys_[i] = state[i];
      if (kScanTable[i] == 0) continue;
      out[count++] = RawInput{kScanTable[i], state[i] ? 0x80u : 0u, now};
    }
    // Refreshed from the whole state even when the room ran out, so keyDown can be ahead of the
    // events.
    TakeKeysDown(state);
    return true;
  }

  bool readPad(int32_t index, RawInput* out, int32_t room, int32_t& count) override {
    count = 0;
    if (index < 0 || index >= count_) return false;
    // One update refreshes all joysticks at once, so it is made with pad 0 only, and the pads read
    // after it show the same moment. A round of reads therefore starts at index 0.
    if (index == 0) Sdl().SDL_JoystickUpdate();
    PadState& p = pads_[index];
    // A pad that was pulled out fails here with no events and its stored state left alone; it
    // keeps its index until close.
    if (!Sdl().SDL_JoystickGetAttached(p.joystick)) return false;
    // Sample writes only the slots the device has, so these must start out released, zero and
    // centred.
    uint8_t buttons[kPadButtonCodes] = {};
    int32_t axes[kAxes] = {};
    uint32_t hats[kHats] = {kCentred, kCentred};
    Sample(p, buttons, axes, hats);
    const uint32_t now = Sdl().SDL_GetTicks();
    // A stored value is replaced only as its event is written, so what does not fit in the room is
    // still a difference at the next read. Axes go first, then hats, then buttons.
    for (int a = 0; a < kAxes && count < room; ++a) {
      if (axes[a] == p.axes[a]) continue;
      p.axes[a] = axes[a];
      // The codes step by 4: axis 2 is 0x2008 and the last of the eight 0x201C, just below the
      // hats at 0x2020. A negative value travels as two's complement, -1000 as 0xFFFFFC18.
      out[count++] = RawInput{0x2000u + 4u * a, static_cast<uint32_t>(axes[a]), now};
    }
    for (int h = 0; h < kHats && count < room; ++h) {
      if (hats[h] == p.hats[h]) continue;
      p.hats[h] = hats[h];
      out[count++] = RawInput{0x2020u + 4u * h, hats[h], now};
    }
    for (int b = 0; b < kPadButtonCodes && count < room; ++b) {
      if (buttons[b] == p.buttons[b]) continue;
      p.buttons[b] = buttons[b];
      out[count++] = RawInput{0x230u + b, buttons[b] ? 0x80u : 0u, now};
    }
    return true;
  }

  bool keyDown(int32_t virtualKey) override {
    if (virtualKey <= 0 || virtualKey > 0xFF) return false;
    // Mouse buttons are asked of SDL at the moment of the call, not taken from the last keyboard
    // read.
    switch (virtualKey) {
      case 1: return (Sdl().SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
      case 2: return (Sdl().SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0;
      case 4: return (Sdl().SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_MMASK) != 0;
      case 5: return (Sdl().SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_X1MASK) != 0;
      case 6: return (Sdl().SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_X2MASK) != 0;
      default: break;
    }
    return down_[virtualKey] != 0;
  }

 private:
  // The key tests ask by engine key code, many keys a frame: the codes held are taken once a read.
  void TakeKeysDown(const uint8_t* state) {
    // Built anew each time because several keys can share a code: with both Enter keys held,
    // letting go of one must leave Return down. These codes follow the layout through keyFromSdl,
    // while those of readKeyboard follow the key's position.
    down_.fill(0);
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
      if (!state[i]) continue;
      const int32_t k = keyFromSdl(i, Sdl().SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(i)));
      if (k > 0 && k <= 0xFF) down_[k] = 1;
      if (const int32_t g = Generic(k)) down_[g] = 1;
    }
  }

  static const uint8_t* KeyState() {
    // Null makes readKeyboard return false while video is not running, instead of reporting that
    // no key has changed.
    if (Sdl().SDL_WasInit(SDL_INIT_VIDEO) == 0) return nullptr;
    return Sdl().SDL_GetKeyboardState(nullptr);
  }

  // A game controller's buttons come in the usual pad order (the four face buttons, the shoulders,
  // back, start, the stick presses); its directional pad also moves X and Y while the stick is
  // centred, as the pads games were made with did.
  static void Sample(const PadState& p, uint8_t* buttons, int32_t* axes, uint32_t* hats) {
    if (p.controller) {
      static constexpr SDL_GameControllerButton kOrder[] = {
          SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
          SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
          SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_START,
          SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_GUIDE};
      // The place in kOrder is the button's number, so X is button 2. The eleven fill slots 0 to
      // 10, and the others keep the caller's zeros.
      int b = 0;
      for (SDL_GameControllerButton c : kOrder) buttons[b++] = Sdl().SDL_GameControllerGetButton(p.controller, c);
      static constexpr SDL_GameControllerAxis kAxisOrder[] = {
          SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT,
          SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
      // The first three slots go through the dead zone, the other three do not. Slots 6 and 7, the
      // sliders, stay as the caller set them.
      for (int a = 0; a < 6; ++a) axes[a] = Scale(Sdl().SDL_GameControllerGetAxis(p.controller, kAxisOrder[a]), a < 3);
      const bool up = Sdl().SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
      const bool down = Sdl().SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
      const bool left = Sdl().SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
      const bool right = Sdl().SDL_GameControllerGetButton(p.controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
      // Zero covers the whole dead zone, so a stick pushed less than half way still leaves the
      // axis to the directional pad. With opposite directions held together, right and down win
      // here, while the hat below reads centred.
      if (axes[0] == 0) axes[0] = right ? 1000 : left ? -1000 : 0;
      if (axes[1] == 0) axes[1] = down ? 1000 : up ? -1000 : 0;
      uint8_t hat = SDL_HAT_CENTERED;
      if (up) hat |= SDL_HAT_UP;
      if (down) hat |= SDL_HAT_DOWN;
      if (left) hat |= SDL_HAT_LEFT;
      if (right) hat |= SDL_HAT_RIGHT;
      hats[0] = HatDegrees(hat);
      return;
    }
    const int nb = Sdl().SDL_JoystickNumButtons(p.joystick);
    // Bounded by the array and by the device, since a joystick may have more or fewer buttons than
    // there are slots.
    for (int b = 0; b < kPadButtonCodes && b < nb; ++b) buttons[b] = Sdl().SDL_JoystickGetButton(p.joystick, b);
    const int na = Sdl().SDL_JoystickNumAxes(p.joystick);
    for (int a = 0; a < kAxes && a < na; ++a) axes[a] = Scale(Sdl().SDL_JoystickGetAxis(p.joystick, a), a < 3);
    const int nh = Sdl().SDL_JoystickNumHats(p.joystick);
    for (int h = 0; h < kHats && h < nh; ++h) hats[h] = HatDegrees(Sdl().SDL_JoystickGetHat(p.joystick, h));
  }

  // By SDL scancode: the state up to which changes have been handed out.
  std::array<uint8_t, SDL_NUM_SCANCODES> keys_{};
  std::array<uint8_t, 256> down_{};  // by engine key code, as of the last read
  PadState pads_[kMaxPads];
  int32_t count_ = 0;
  bool padsUp_ = false;
  bool open_ = false;
};

}  // namespace

// Gives 0 for a scancode out of range and for a key without a code. The up arrow gives 0xC8, which
// is the keypad 8's 0x48 with bit 7 set.
int32_t keyboardCodeFromSdl(int32_t sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES) return 0;
  return kScanTable[sdlScancode];
}

// One object for the program, made at the first call; it takes no pads or subsystems until open.
Input& sdlInput() {
  static SdlInput input;
  return input;
}

}  // namespace platform
