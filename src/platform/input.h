// The keyboard and the game pads, read the way the engine was written for: each read hands over the
// changes since the last one as buffered events in one code space (key codes of the keyboard's scan
// set 0x00..0xFF; pad buttons 0x230 + b; pad axes, sliders and hats 0x2000 + their offset), with the
// value 0x80 for a key or button going down and 0 for it going up, axes in -1000..1000 and hats in
// hundredths of a degree (0xFFFFFFFF centred).
#pragma once

#include <cstdint>

namespace platform {

struct RawInput {
  uint32_t code = 0;
  uint32_t value = 0;
  uint32_t stamp = 0;  // milliseconds on the engine's clock
};

class Input {
 public:
  virtual ~Input() = default;

  // Takes the keyboard and every attached pad (at most 16). false when there is no input at all.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual int32_t padCount() = 0;

  // The events since the last read, at most room of them, into out. false when the device could not
  // be read (nothing was stored then).
  virtual bool readKeyboard(RawInput* out, int32_t room, int32_t& count) = 0;
  virtual bool readPad(int32_t index, RawInput* out, int32_t room, int32_t& count) = 0;

  // The key (engine key code; 1, 2, 4, 5, 6 the mouse buttons) is down: the mouse at this moment, the
  // keyboard as of its last read.
  virtual bool keyDown(int32_t virtualKey) = 0;
};

// The real keyboard and pads over SDL2.
Input& sdlInput();

// The keyboard code of an SDL scan code, 0 for keys the code space has no place for.
int32_t keyboardCodeFromSdl(int32_t sdlScancode);

}  // namespace platform
