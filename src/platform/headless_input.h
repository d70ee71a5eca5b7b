// Scripted input for the headless backend: key and mouse button changes at chosen frames, played into
// the headless window's messages and the headless keyboard alike, as a desktop delivers a key both as
// a window message and as a change of the keyboard's state.
//
// The script is a text file with one change a line:
//
//   FRAME down KEY     the key or mouse button goes down
//   FRAME up KEY       it goes up again
//   FRAME move X Y     the mouse moves to (X, Y) of the game picture (client coordinates)
//
// FRAME counts presented frames: a change happens as soon as FRAME frames have been shown (0: before
// the first), so it is seen by the frames after the FRAME-th. Lines may come in any order; changes of
// one frame keep their order. KEY names an engine key code as platform::Key names it
// (window_messages.h): A..Z, Digit0..Digit9, Numpad0..Numpad9, F1..F24, Space, Return, Escape, Back,
// Tab, Left, Up, Right, Down, Shift, LShift, RShift, Control, LControl, RControl, Menu (Alt), LMenu,
// RMenu, Insert, Delete, Home, End, Prior, Next, Oem1..Oem7, ...; LButton and RButton are the mouse
// buttons. Names are matched without regard to case. A '#' starts a comment; blank lines are skipped.
//
// Example: hold Z over frames 30 to 40, click at (100, 80) on frame 50.
//
//   30 down Z
//   40 up Z
//   50 move 100 80
//   50 down LButton
//   51 up LButton
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"
#include "platform/surface.h"
#include "platform/window_messages.h"

namespace platform {

inline constexpr int32_t kLButton = 1;  // the engine's key codes of the mouse buttons
inline constexpr int32_t kRButton = 2;

struct ScriptAction {
  enum class Kind : uint8_t { Down, Up, Move };
  uint32_t frame = 0;
  Kind kind = Kind::Down;
  int32_t key = 0;       // Down, Up: the engine key code (kLButton, kRButton for the mouse)
  int32_t x = 0, y = 0;  // Move
};

// The engine key code a script calls `name`; 0 for a name it does not know.
int32_t keyByName(std::string_view name);

// The actions of a script in the order they play (by frame, then by line); nullopt with `error` set
// ("line N: what is wrong") when a line cannot be read.
std::optional<std::vector<ScriptAction>> parseInputScript(std::string_view text, std::string& error);

// Plays a script: the window tells it how many frames have been shown, and the changes due by then
// become window messages (in a fixed queue: when it is full, the rest waits for room) and the state
// of the keyboard and mouse that the headless keyboard reads.
class InputScriptPlayer {
 public:
  explicit InputScriptPlayer(std::vector<ScriptAction> actions = {});

  // Plays the changes due once `presents` frames have been shown; a smaller count than before is
  // taken as the count before.
  void advance(uint32_t presents);
  // The next message of the played changes; false when none waits.
  bool nextMessage(WindowMessage& message);
  bool finished() const { return next_ == actions_.size(); }

  // Held now: by engine key code (the mouse buttons included; a left or right modifier also holds its
  // generic code), and by keyboard scan code.
  bool keyHeld(int32_t key) const { return key > 0 && key < 256 && held_[static_cast<size_t>(key)] != 0; }
  const std::array<uint8_t, 256>& heldKeys() const { return held_; }
  const std::array<uint8_t, 256>& heldScanCodes() const { return scan_; }

  // The mouse, in client coordinates; moves and warps are held inside the confine rectangle.
  int32_t mouseX() const { return mouseX_; }
  int32_t mouseY() const { return mouseY_; }
  // Moves the mouse as the window system does for a warp: a move message follows.
  void warp(int32_t x, int32_t y);
  void confine(const std::optional<Rect>& area);

 private:
  bool push(const WindowMessage& message);
  bool play(const ScriptAction& action);
  void moveTo(int32_t x, int32_t y);

  std::vector<ScriptAction> actions_;
  size_t next_ = 0;
  uint32_t presents_ = 0;
  std::array<uint8_t, 256> own_{};   // what the script holds down, by engine key code
  std::array<uint8_t, 256> held_{};  // the same with the generic modifiers added
  std::array<uint8_t, 256> scan_{};
  int32_t mouseX_ = 0, mouseY_ = 0;
  std::optional<Rect> confine_;
  static constexpr size_t kQueueSize = 64;
  std::array<WindowMessage, kQueueSize> queue_{};
  size_t head_ = 0, count_ = 0;
};

// The keyboard of the headless backend: the script's key changes as keyboard events, read the way the
// real keyboard is read (each read reports what changed since the last; keys already held when it
// opens are where it starts from, not changes). No game pads.
class HeadlessInput final : public Input {
 public:
  // Both must outlive this object; the clock stamps the events.
  HeadlessInput(InputScriptPlayer& player, Clock& clock) : player_(player), clock_(clock) {}

  bool open() override;
  void close() override { open_ = false; }
  int32_t padCount() override { return 0; }
  bool readKeyboard(RawInput* out, int32_t room, int32_t& count) override;
  bool readPad(int32_t index, RawInput* out, int32_t room, int32_t& count) override;
  bool keyDown(int32_t virtualKey) override;

 private:
  InputScriptPlayer& player_;
  Clock& clock_;
  bool open_ = false;
  std::array<uint8_t, 256> lastScan_{};  // scan codes held as of the last read
  std::array<uint8_t, 256> lastKeys_{};  // engine key codes held as of the last read
};

}  // namespace platform
