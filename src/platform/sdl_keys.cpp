// SDL keys to the engine's key codes.
#include "platform/sdl_events.h"
#include "platform/sdl_library.h"
#include "platform/window_messages.h"

namespace platform {

namespace {

// Printable keys follow the layout, as the desktop's virtual keys do: the code of the character the key
// makes without modifiers.
int32_t keyFromKeycode(int32_t k) {
  // Relies on the engine's letter and digit codes running on without gaps: 'c' gives Key::A + 2.
  // SDL's keycodes for letter keys are the lower-case characters, so capitals are not looked for.
  if (k >= 'a' && k <= 'z') return Key::A + (k - 'a');
  if (k >= '0' && k <= '9') return Key::Digit0 + (k - '0');
  switch (k) {
    case ';': return Key::Oem1;
    case '=': return Key::OemPlus;
    case ',': return Key::OemComma;
    case '-': return Key::OemMinus;
    case '.': return Key::OemPeriod;
    case '/': return Key::Oem2;
    case '`': return Key::Oem3;
    case '[': return Key::Oem4;
    case '\\': return Key::Oem5;
    case ']': return Key::Oem6;
    case '\'': return Key::Oem7;
    // Characters without a code here, such as '&' or an accented letter, leave the choice to the
    // key's position in keyFromSdl.
    default: return Key::None;
  }
}

// Codes by position. It serves the keypad, the keys that print nothing, and printable keys whose
// character has no code above.
int32_t keyFromScancode(int32_t s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return Key::A + (s - SDL_SCANCODE_A);
  // SDL puts 0 after 9, in the digit row and on the keypad alike, so both ranges begin at 1 and
  // the zeros have cases of their own. The 5 key is 4 past SDL_SCANCODE_1 and gives Digit0 + 1 +
  // 4.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return Key::Digit0 + 1 + (s - SDL_SCANCODE_1);
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return Key::F1 + (s - SDL_SCANCODE_F1);
  // SDL's function keys lie in two separate blocks, the engine's in one: F15 is 2 past F13 and
  // gives F1 + 14.
  if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) return Key::F1 + 12 + (s - SDL_SCANCODE_F13);
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return Key::Numpad0 + 1 + (s - SDL_SCANCODE_KP_1);
  switch (s) {
    case SDL_SCANCODE_0: return Key::Digit0;
    case SDL_SCANCODE_KP_0: return Key::Numpad0;
    case SDL_SCANCODE_RETURN: return Key::Return;
    // Both Enter keys give one code, so a receiver of the code cannot tell them apart.
    case SDL_SCANCODE_KP_ENTER: return Key::Return;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_BACKSPACE: return Key::Back;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_MINUS: return Key::OemMinus;
    case SDL_SCANCODE_EQUALS: return Key::OemPlus;
    case SDL_SCANCODE_LEFTBRACKET: return Key::Oem4;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::Oem6;
    case SDL_SCANCODE_BACKSLASH: return Key::Oem5;
    case SDL_SCANCODE_NONUSHASH: return Key::Oem5;
    case SDL_SCANCODE_SEMICOLON: return Key::Oem1;
    case SDL_SCANCODE_APOSTROPHE: return Key::Oem7;
    case SDL_SCANCODE_GRAVE: return Key::Oem3;
    case SDL_SCANCODE_COMMA: return Key::OemComma;
    case SDL_SCANCODE_PERIOD: return Key::OemPeriod;
    case SDL_SCANCODE_SLASH: return Key::Oem2;
    case SDL_SCANCODE_NONUSBACKSLASH: return Key::Oem102;
    case SDL_SCANCODE_CAPSLOCK: return Key::Capital;
    case SDL_SCANCODE_PRINTSCREEN: return Key::Snapshot;
    case SDL_SCANCODE_SCROLLLOCK: return Key::Scroll;
    case SDL_SCANCODE_PAUSE: return Key::Pause;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_PAGEUP: return Key::Prior;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEDOWN: return Key::Next;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_NUMLOCKCLEAR: return Key::NumLock;
    case SDL_SCANCODE_KP_DIVIDE: return Key::Divide;
    case SDL_SCANCODE_KP_MULTIPLY: return Key::Multiply;
    case SDL_SCANCODE_KP_MINUS: return Key::Subtract;
    case SDL_SCANCODE_KP_PLUS: return Key::Add;
    case SDL_SCANCODE_KP_PERIOD: return Key::Decimal;
    case SDL_SCANCODE_APPLICATION: return Key::Apps;
    // The desktop's key messages carry the generic modifier codes, not the left/right ones.
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return Key::Shift;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return Key::Control;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return Key::Menu;
    case SDL_SCANCODE_LGUI: return Key::LWin;
    case SDL_SCANCODE_RGUI: return Key::RWin;
    default: return Key::None;
  }
}

// SDL numbers the keypad without a gap from divide to period, with the other operators, Enter and
// the digits between.
bool isKeypad(int32_t s) { return s >= SDL_SCANCODE_KP_DIVIDE && s <= SDL_SCANCODE_KP_PERIOD; }

}  // namespace

// Character first, position second: a key that makes 'a' is Key::A wherever it sits, while Space
// or an arrow, whose keycode is not listed, is found by its place. Key::None comes out when the
// position has no code either.
int32_t keyFromSdl(int32_t sdlScancode, int32_t sdlKeycode) {
  // The keypad keeps its own codes whatever the layout says its keys make.
  if (!isKeypad(sdlScancode)) {
    // Without the keypad test, a keypad key whose keycode is '5' would come out as the digit row's
    // 5 and not as Numpad0 + 5.
    if (int32_t k = keyFromKeycode(sdlKeycode); k != Key::None) return k;
  }
  return keyFromScancode(sdlScancode);
}

}  // namespace platform
