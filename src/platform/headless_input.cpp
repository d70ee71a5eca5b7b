/*
 * Supplies keyboard and mouse input from a text script instead of devices. parseInputScript turns
 * the text into actions sorted by frame; InputScriptPlayer plays each once enough frames have been
 * presented, updating the held keys or the pointer and queueing a window message. HeadlessInput
 * reads the same player the way a device is read, comparing its scan codes with those of the last
 * read. An action that finds the queue full stays unplayed and is tried again, so key messages and
 * held keys keep in step.
 */
#include "platform/headless_input.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace platform {

namespace {

struct NamedKey {
  std::string_view name;
  int32_t code;
  uint8_t scan;  // the keyboard's scan code (set 1, extended keys with bit 7 set); 0 for none
};

// The generic modifiers share the scan codes of their left keys.
constexpr NamedKey kNamedKeys[] = {
    {"LButton", kLButton, 0},          {"RButton", kRButton, 0},
    {"Back", Key::Back, 0x0E},         {"Tab", Key::Tab, 0x0F},
    {"Clear", Key::Clear, 0x4C},       {"Return", Key::Return, 0x1C},
    {"Shift", Key::Shift, 0x2A},       {"Control", Key::Control, 0x1D},
    {"Menu", Key::Menu, 0x38},         {"Pause", Key::Pause, 0xC5},
    {"Capital", Key::Capital, 0x3A},   {"Escape", Key::Escape, 0x01},
    {"Space", Key::Space, 0x39},       {"Prior", Key::Prior, 0xC9},
    {"Next", Key::Next, 0xD1},         {"End", Key::End, 0xCF},
    {"Home", Key::Home, 0xC7},         {"Left", Key::Left, 0xCB},
    {"Up", Key::Up, 0xC8},             {"Right", Key::Right, 0xCD},
    {"Down", Key::Down, 0xD0},         {"Snapshot", Key::Snapshot, 0xB7},
    {"Insert", Key::Insert, 0xD2},     {"Delete", Key::Delete, 0xD3},
    {"LWin", Key::LWin, 0xDB},         {"RWin", Key::RWin, 0xDC},
    {"Apps", Key::Apps, 0xDD},         {"Multiply", Key::Multiply, 0x37},
    {"Add", Key::Add, 0x4E},           {"Subtract", Key::Subtract, 0x4A},
    {"Decimal", Key::Decimal, 0x53},   {"Divide", Key::Divide, 0xB5},
    {"NumLock", Key::NumLock, 0x45},   {"Scroll", Key::Scroll, 0x46},
    {"LShift", Key::LShift, 0x2A},     {"RShift", Key::RShift, 0x36},
    {"LControl", Key::LControl, 0x1D}, {"RControl", Key::RControl, 0x9D},
    {"LMenu", Key::LMenu, 0x38},       {"RMenu", Key::RMenu, 0xB8},
    {"Oem1", Key::Oem1, 0x27},         {"OemPlus", Key::OemPlus, 0x0D},
    {"OemComma", Key::OemComma, 0x33}, {"OemMinus", Key::OemMinus, 0x0C},
    {"OemPeriod", Key::OemPeriod, 0x34}, {"Oem2", Key::Oem2, 0x35},
    {"Oem3", Key::Oem3, 0x29},         {"Oem4", Key::Oem4, 0x1A},
    {"Oem5", Key::Oem5, 0x2B},         {"Oem6", Key::Oem6, 0x1B},
    {"Oem7", Key::Oem7, 0x28},         {"Oem102", Key::Oem102, 0x56},
};

// The numbered keys: letters in alphabetical order, digits and keypad digits from 0, F1 to F12.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr uint8_t kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
constexpr uint8_t kNumpadScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
constexpr uint8_t kFunctionScan[12] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

// Indexes the tables above by key code; a code without an entry keeps 0. It runs at compile time,
// where a code outside 0 to 255 stops the build instead of writing past the array.
constexpr std::array<uint8_t, 256> buildScanTable() {
  std::array<uint8_t, 256> t{};
  for (const NamedKey& k : kNamedKeys) t[static_cast<size_t>(k.code)] = k.scan;
  for (int i = 0; i < 26; ++i) t[static_cast<size_t>(Key::A + i)] = kLetterScan[i];
  for (int i = 0; i < 10; ++i) t[static_cast<size_t>(Key::Digit0 + i)] = kDigitScan[i];
  for (int i = 0; i < 10; ++i) t[static_cast<size_t>(Key::Numpad0 + i)] = kNumpadScan[i];
  for (int i = 0; i < 12; ++i) t[static_cast<size_t>(Key::F1 + i)] = kFunctionScan[i];
  return t;
}
constexpr std::array<uint8_t, 256> kScanOf = buildScanTable();

// The desktop's key messages carry the generic modifier codes, not the left and right ones.
int32_t genericOf(int32_t key) {
  switch (key) {
    case Key::LShift:
    case Key::RShift: return Key::Shift;
    case Key::LControl:
    case Key::RControl: return Key::Control;
    case Key::LMenu:
    case Key::RMenu: return Key::Menu;
    default: return 0;
  }
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The number after a prefix ("Digit7", "F12"), when it is one of first..last.
bool numbered(std::string_view name, std::string_view prefix, int32_t first, int32_t last, int32_t& n) {
  // The number must fill the rest of the name and have no leading zero: F12 passes, F012 and F1x
  // do not. n is written even when it is out of range, so F30 returns false but leaves 30 in it.
  if (name.size() <= prefix.size() || !sameName(name.substr(0, prefix.size()), prefix)) return false;
  const std::string_view digits = name.substr(prefix.size());
  if (digits.size() > 1 && digits[0] == '0') return false;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return ec == std::errc() && end == digits.data() + digits.size() && n >= first && n <= last;
}

// The whole text has to be the number: 12x stops at the x and fails, as do an empty text and a
// value too large for T.
template <typename T>
bool number(std::string_view text, T& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

}  // namespace

// Returns 0 for an unknown name, which parseInputScript reports as an error. A lone F is the
// letter, since one-character names are settled before the prefixes. F13 to F24 get codes here,
// although kFunctionScan ends at F12.
int32_t keyByName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (sameName(name, k.name)) return k.code;
  if (name.size() == 1 && lower(name[0]) >= 'a' && lower(name[0]) <= 'z') return Key::A + (lower(name[0]) - 'a');
  int32_t n = 0;
  if (numbered(name, "Digit", 0, 9, n)) return Key::Digit0 + n;
  if (numbered(name, "Numpad", 0, 9, n)) return Key::Numpad0 + n;
  if (numbered(name, "F", 1, 24, n)) return Key::F1 + n - 1;
  return 0;
}

// Stops at the first bad line, returning nothing and setting error. A text that is empty or holds
// only comments gives an empty list, which is no error.
std::optional<std::vector<ScriptAction>> parseInputScript(std::string_view text, std::string& error) {
  std::vector<ScriptAction> actions;
  size_t start = 0;
  for (int line = 1; start <= text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view content = text.substr(start, end - start);
    start = end + 1;
    content = content.substr(0, content.find('#'));
    const std::vector<std::string_view> w = words(content);
    if (w.empty()) continue;
    // "line N: ", then the word in quotes when there is one, then what is wrong.
    auto fail = [&](std::string_view word, std::string_view what) {
      error = "line ";
      error.append(std::to_string(line)).append(": ");
      if (!word.empty()) error.append("\"").append(word).append("\" ");
      error.append(what);
      return std::nullopt;
    };
    ScriptAction a;
    if (!number(w[0], a.frame)) return fail(w[0], "is not a frame number");
    if (w.size() < 2) return fail({}, "a change (down, up or move) must follow the frame");
    if (sameName(w[1], "down") || sameName(w[1], "up")) {
      a.kind = sameName(w[1], "down") ? ScriptAction::Kind::Down : ScriptAction::Kind::Up;
      if (w.size() != 3) return fail({}, "down and up take one key name");
      a.key = keyByName(w[2]);
      if (a.key == 0) return fail(w[2], "is no key name");
    } else if (sameName(w[1], "move")) {
      a.kind = ScriptAction::Kind::Move;
      if (w.size() != 4 || !number(w[2], a.x) || !number(w[3], a.y)) return fail({}, "move takes two whole numbers, X and Y");
    } else {
      return fail(w[1], "is not a change: down, up or move");
    }
    actions.push_back(a);
  }
  // The sort is stable, so actions of one frame stay in script order: a down and then an up of a
  // key, both at frame 10, remain a press and a release.
  std::stable_sort(actions.begin(), actions.end(),
                   [](const ScriptAction& l, const ScriptAction& r) { return l.frame < r.frame; });
  return actions;
}

InputScriptPlayer::InputScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) { advance(0); }

// The count of presents never goes back. The loop stops at the first action that play refuses and
// leaves next_ on it, so later actions cannot overtake it.
void InputScriptPlayer::advance(uint32_t presents) {
  presents_ = std::max(presents_, presents);
  while (next_ < actions_.size() && actions_[next_].frame <= presents_ && play(actions_[next_])) ++next_;
}

bool InputScriptPlayer::nextMessage(WindowMessage& message) {
  if (count_ == 0) advance(presents_);  // changes that waited for room
  if (count_ == 0) return false;
  message = queue_[head_];
  head_ = (head_ + 1) % kQueueSize;
  --count_;
  return true;
}

bool InputScriptPlayer::push(const WindowMessage& message) {
  if (count_ == kQueueSize) return false;
  queue_[(head_ + count_) % kQueueSize] = message;
  ++count_;
  return true;
}

void InputScriptPlayer::moveTo(int32_t x, int32_t y) {
  // Right and bottom are exclusive: an area from 0 to 640 lets x reach 639. The max keeps the
  // upper bound from falling below the lower one when the area is empty, which std::clamp does not
  // allow.
  if (confine_) {
    x = std::clamp(x, confine_->left, std::max(confine_->left, confine_->right - 1));
    y = std::clamp(y, confine_->top, std::max(confine_->top, confine_->bottom - 1));
  }
  mouseX_ = x;
  mouseY_ = y;
}

void InputScriptPlayer::warp(int32_t x, int32_t y) {
  moveTo(x, y);
  WindowMessage m;
  m.kind = WindowMessageKind::MouseMove;
  m.x = mouseX_;
  m.y = mouseY_;
  push(m);
}

// Pulls the pointer inside at once without queueing a message. An empty optional lifts the limit
// and leaves the pointer where it is.
void InputScriptPlayer::confine(const std::optional<Rect>& area) {
  confine_ = area;
  if (area) moveTo(mouseX_, mouseY_);
}

// One change: its message (false, nothing changed, when the queue has no room), then the state.
bool InputScriptPlayer::play(const ScriptAction& a) {
  // Tested before anything changes: the code below alters the state ahead of its push, and a retry
  // after a failed push would find the key already held and mark it as a repeat.
  if (count_ == kQueueSize) return false;
  WindowMessage m;
  if (a.kind == ScriptAction::Kind::Move) {
    moveTo(a.x, a.y);
    m.kind = WindowMessageKind::MouseMove;
    m.x = mouseX_;
    m.y = mouseY_;
    return push(m);
  }
  const bool down = a.kind == ScriptAction::Kind::Down;
  const size_t k = static_cast<size_t>(a.key);
  const bool wasOwn = own_[k] != 0;
  if (a.key == kLButton || a.key == kRButton) {
    if (down == wasOwn) return true;  // a button already in that state makes no message
    own_[k] = down ? 1 : 0;
    held_[k] = own_[k];
    const bool left = a.key == kLButton;
    m.kind = down ? (left ? WindowMessageKind::LButtonDown : WindowMessageKind::RButtonDown)
                  : (left ? WindowMessageKind::LButtonUp : WindowMessageKind::RButtonUp);
    m.x = mouseX_;
    m.y = mouseY_;
    return push(m);
  }
  if (!down && !wasOwn) return true;  // nothing to release
  own_[k] = down ? 1 : 0;
  // Both are rebuilt from own_ because several keys share a generic code: with LShift and RShift
  // down, releasing one must leave Shift held. own_ includes the mouse buttons, so they survive
  // the refill of held_.
  held_.fill(0);
  scan_.fill(0);
  for (size_t c = 0; c < own_.size(); ++c) {
    if (own_[c] == 0) continue;
    held_[c] = 1;
    if (const int32_t g = genericOf(static_cast<int32_t>(c))) held_[static_cast<size_t>(g)] = 1;
    if (kScanOf[c] != 0) scan_[kScanOf[c]] = 1;
  }
  // As the desktop sends them: with Alt held (and not Ctrl), the Alt key itself and F10 are system keys.
  const int32_t key = genericOf(a.key) ? genericOf(a.key) : a.key;
  // Asked after the change: when the only Alt key is released this is already false, and the test
  // for Key::Menu is what still makes that a system message.
  const bool alt = keyHeld(Key::Menu);
  const bool system = (alt && !keyHeld(Key::Control)) || key == Key::Menu || key == Key::F10;
  m.kind = down ? (system ? WindowMessageKind::SysKeyDown : WindowMessageKind::KeyDown)
                : (system ? WindowMessageKind::SysKeyUp : WindowMessageKind::KeyUp);
  m.key = key;
  m.alt = alt;
  m.repeat = down && wasOwn;
  return push(m);
}

// Starts from the present state, so that keys already held at opening are not reported as new
// presses.
bool HeadlessInput::open() {
  lastScan_ = player_.heldScanCodes();
  lastKeys_ = player_.heldKeys();
  open_ = true;
  return true;
}

// Reports the differences since the last read, in ascending order of scan code and not of
// pressing, with one time stamp for all. A key pressed and released between two reads leaves no
// entry. Code 0 is skipped because it means no scan code.
bool HeadlessInput::readKeyboard(RawInput* out, int32_t room, int32_t& count) {
  count = 0;
  if (!open_) return false;
  const std::array<uint8_t, 256>& now = player_.heldScanCodes();
  const uint32_t stamp = clock_.milliseconds();
  for (size_t c = 1; c < now.size() && count < room; ++c) {
    if (now[c] == lastScan_[c]) continue;
    // Noted only for changes that are handed out: with three changes and room for two, the third
    // comes with the next read.
    lastScan_[c] = now[c];
    out[count++] = RawInput{static_cast<uint32_t>(c), now[c] ? 0x80u : 0u, stamp};
  }
  lastKeys_ = player_.heldKeys();
  return true;
}

bool HeadlessInput::readPad(int32_t, RawInput*, int32_t, int32_t& count) {
  count = 0;
  return false;
}

bool HeadlessInput::keyDown(int32_t virtualKey) {
  if (virtualKey <= 0 || virtualKey > 0xFF) return false;
  // The mouse at this moment, the keyboard as of its last read.
  if (virtualKey == kLButton || virtualKey == kRButton) return player_.keyHeld(virtualKey);
  // lastKeys_ moves on only in open and readKeyboard, so between reads the answer stays the same
  // whatever the script plays.
  return lastKeys_[static_cast<size_t>(virtualKey)] != 0;
}

}  // namespace platform
