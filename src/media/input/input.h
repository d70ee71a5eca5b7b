// The input layer: the keyboard and up to sixteen pads read as buffered events once per loop pass into
// one queue that the game frame takes apart (key flags, the six pads of PadTable), the four-state key
// machine of the key tests, and the button assignment that maps a pad's raw buttons onto its logical
// buttons. The devices are the platform's input service.
#pragma once

#include <cstdint>

namespace elSystem {

inline constexpr int32_t kQueueSize = 256;
inline constexpr int32_t kMaxPads = 16;

// One buffered input event as the input layer collected it: kind 1 keyboard (code: the device's
// key scan code), kind 3 joystick (device: pad 1..6; code: 0x230 + button, or an axis offset).
struct InputEvent {
  int32_t kind = 0;
  int32_t device = 0;
  int32_t code = 0;
  int32_t value = 0;
  float age = 0.0f;  // seconds from the event to the poll that collected it
};

// One queued event as the devices delivered it, and the pad number (index + 1) of pad events.
struct QueuedInput {
  uint32_t code = 0;
  uint32_t value = 0;
  uint32_t stamp = 0;
  uint32_t sequence = 0;
};
static_assert(sizeof(QueuedInput) == 16);

struct InputState {
  // Bit 0 keyboard, bit 1 mouse, bit 3 pads; 0 until Init succeeded.
  uint16_t deviceMask = 0;
  // The devices are read (the window is in the foreground).
  int32_t inputActive = 0;
  // Init has run: Alt combinations reach the window procedure's key handler.
  int32_t inputStarted = 0;
  // The events of the latest poll, with the device of each.
  QueuedInput InputQueue[kQueueSize];
  uint8_t queueDevice[kQueueSize] = {};
  int32_t queueCount = 0;
};

// The values go by their own names, as the engine globals do (core/globals.h).
inline InputState inputState;
inline uint16_t& deviceMask = inputState.deviceMask;
inline int32_t& inputActive = inputState.inputActive;
inline int32_t& inputStarted = inputState.inputStarted;
inline QueuedInput (&InputQueue)[kQueueSize] = inputState.InputQueue;
inline uint8_t (&queueDevice)[kQueueSize] = inputState.queueDevice;
inline int32_t& queueCount = inputState.queueCount;

// The four states of the key machine.
enum KeyState : int32_t { KeyUp = 0, KeyPressed = 1, KeyReleased = 2, KeyHeld = 3 };

// Takes the devices; 1, or 0 after the error box when there is no input.
int32_t Init();
void Release();
void Activate(int32_t active);
void PollInput();
// 1 and the next event, or 0 when none is left (see the empty event in input.cpp).
int32_t NextInputEvent(int32_t allowEmpty, InputEvent& event);
// The frame loop's reading: the next event, the empty one allowed.
bool NextFrameEvent(InputEvent& event);
void UpdateKeyState(int32_t virtualKey, int32_t* state);
// For each logical button k set in the mask of raw button rawButton of the pad: button k := value.
void SetMappedButtons(int32_t pad, int32_t rawButton, int32_t value);
// The key (engine key code) is down at this moment.
bool KeyDown(int32_t virtualKey);

// Back to the state before Init, without touching the devices.
void ResetInput();

// Gives the display its device start (elDraw::deviceStarts.input) when that entry is empty: Init when the
// platform has input devices; without them only the started flag, since the keys then come from the
// window's key messages.
void Connect();

}  // namespace elSystem
