// The window messages the engine's window procedure handles. The window turns the events of its window
// system into these, and the engine posts its own notices as the same kind of message, so the window
// procedure sees one stream in the order things happened.
#pragma once

#include <cstdint>

namespace platform {

// The engine's key codes: the desktop virtual-key numbers that the engine's key handling and the game
// data were written against. Letters and digits are their upper-case ASCII codes ('A' 0x41, '0' 0x30).
namespace Key {
inline constexpr int32_t None = 0x00;
inline constexpr int32_t Back = 0x08;
inline constexpr int32_t Tab = 0x09;
inline constexpr int32_t Clear = 0x0C;
inline constexpr int32_t Return = 0x0D;
inline constexpr int32_t Shift = 0x10;
inline constexpr int32_t Control = 0x11;
inline constexpr int32_t Menu = 0x12;  // Alt
inline constexpr int32_t Pause = 0x13;
inline constexpr int32_t Capital = 0x14;
inline constexpr int32_t Escape = 0x1B;
inline constexpr int32_t Space = 0x20;
inline constexpr int32_t Prior = 0x21;  // Page Up
inline constexpr int32_t Next = 0x22;   // Page Down
inline constexpr int32_t End = 0x23;
inline constexpr int32_t Home = 0x24;
inline constexpr int32_t Left = 0x25;
inline constexpr int32_t Up = 0x26;
inline constexpr int32_t Right = 0x27;
inline constexpr int32_t Down = 0x28;
inline constexpr int32_t Snapshot = 0x2C;  // Print Screen
inline constexpr int32_t Insert = 0x2D;
inline constexpr int32_t Delete = 0x2E;
inline constexpr int32_t Digit0 = 0x30;    // .. Digit0 + 9
inline constexpr int32_t A = 0x41;         // .. A + 25
inline constexpr int32_t LWin = 0x5B;
inline constexpr int32_t RWin = 0x5C;
inline constexpr int32_t Apps = 0x5D;
inline constexpr int32_t Numpad0 = 0x60;   // .. Numpad0 + 9
inline constexpr int32_t Multiply = 0x6A;
inline constexpr int32_t Add = 0x6B;
inline constexpr int32_t Subtract = 0x6D;
inline constexpr int32_t Decimal = 0x6E;
inline constexpr int32_t Divide = 0x6F;
inline constexpr int32_t F1 = 0x70;        // .. F1 + 23 (F24)
inline constexpr int32_t F4 = 0x73;
inline constexpr int32_t F10 = 0x79;
inline constexpr int32_t NumLock = 0x90;
inline constexpr int32_t Scroll = 0x91;
inline constexpr int32_t LShift = 0xA0;
inline constexpr int32_t RShift = 0xA1;
inline constexpr int32_t LControl = 0xA2;
inline constexpr int32_t RControl = 0xA3;
inline constexpr int32_t LMenu = 0xA4;
inline constexpr int32_t RMenu = 0xA5;
inline constexpr int32_t Oem1 = 0xBA;       // ';:' (US layout)
inline constexpr int32_t OemPlus = 0xBB;
inline constexpr int32_t OemComma = 0xBC;
inline constexpr int32_t OemMinus = 0xBD;
inline constexpr int32_t OemPeriod = 0xBE;
inline constexpr int32_t Oem2 = 0xBF;       // '/?'
inline constexpr int32_t Oem3 = 0xC0;       // '`~'
inline constexpr int32_t Oem4 = 0xDB;       // '[{'
inline constexpr int32_t Oem5 = 0xDC;       // '\|'
inline constexpr int32_t Oem6 = 0xDD;       // ']}'
inline constexpr int32_t Oem7 = 0xDE;       // quote
inline constexpr int32_t Oem102 = 0xE2;     // the extra key beside left Shift
}  // namespace Key

enum class WindowMessageKind : uint8_t {
  None = 0,
  KeyDown,        // key: a key pressed without Alt (or with Ctrl and Alt together)
  SysKeyDown,     // key: a key pressed with Alt held (not Ctrl), the Alt key itself, or F10
  KeyUp,          // key
  SysKeyUp,       // key
  MouseMove,      // x, y: client coordinates of the game picture
  LButtonDown,    // x, y
  LButtonUp,      // x, y
  LButtonDblClk,  // x, y: the second press of a pair (it takes the place of that press)
  RButtonDown,
  RButtonUp,
  RButtonDblClk,
  Activate,       // value: 1 the application became active, 0 it went to the background
  Size,           // value: a SizeKind; x, y: the client size when known (0 otherwise)
  Move,           // x, y: the screen position of the client area
  Paint,          // the window must be drawn again from the back buffer
  Close,          // the close box, the system menu, or the session asked the program to end
  Destroy,        // the window is gone
  Quit,           // ends the message loop; value: the exit code
  ScreenSave,     // the system is about to start the screen saver
  AppNotice,      // value: an AppNotice code; x, y: the notice's own values
};

enum SizeKind : int32_t {
  SizeRestored = 0,
  SizeMinimized = 1,
  SizeMaximized = 2,
  SizeMaxHide = 4,  // hidden (another window maximised, or the window hidden)
};

// The application's own notices, posted by the media layer and the engine into the same queue.
enum AppNotice : int32_t {
  NoticeMidiEnd = 1,   // the MIDI player reached the end of its tune (x: player id)
  NoticeCdEnd = 2,     // the CD track finished (x: track)
  NoticeMediaEvent = 3,  // a media player has events waiting (the media pool pumps them)
  NoticeSoundEnd = 4,  // a sound buffer finished playing (x: sound slot, y: copy)
};

struct WindowMessage {
  WindowMessageKind kind = WindowMessageKind::None;
  int32_t key = 0;      // KeyDown/SysKeyDown/KeyUp/SysKeyUp: Key:: code
  int32_t value = 0;    // Activate, Size, Quit, AppNotice: see the kinds above
  int32_t x = 0;
  int32_t y = 0;
  bool alt = false;     // key messages: Alt was held when the key was pressed or released
  bool repeat = false;  // key down: an auto-repeat of a key already held
};

}  // namespace platform
