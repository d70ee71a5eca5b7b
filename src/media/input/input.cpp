/*
 * Collects buffered keyboard and pad events into one queue per poll and hands them out one at a
 * time. PollInput empties the queue and refills it, keyboard first and then pad by pad;
 * NextInputEvent walks it with the cursor in `reading` and translates each raw entry into an
 * InputEvent. A poll reads nothing until Init has set deviceMask and Activate has set inputActive.
 * KeyDown and UpdateKeyState bypass the queue and ask the device for the key's present state.
 */
#include "media/input/input.h"

#include "core/dispatch.h"
#include "core/globals.h"
#include "core/runtime.h"
#include "media/draw/display.h"
#include "media/draw/error_box.h"
#include "platform/input.h"
#include "platform/services.h"

namespace elSystem {

namespace {

// Where the reading of the queue stands.
struct Reading {
  // The entry handed out last; -1 before the first, because NextInputEvent steps forward before it
  // reads.
  int32_t index = -1;
  bool emptyGiven = false;  // the last call handed out the empty event
  uint32_t sequence = 0;    // numbers the queued events across polls
};
Reading reading;

platform::Input* Devices() { return platform::services().input; }

// A device read that fails is tried once more (the device taken again); when that fails too the
// device gives nothing this time. The second read replaces the first.
int32_t Read(bool (*read)(platform::Input&, int32_t, platform::RawInput*, int32_t, int32_t&),
             platform::Input& in, int32_t index, int32_t room) {
  // One buffer serves every device, so its events must be copied into InputQueue before the next
  // read.
  static platform::RawInput raw[kQueueSize];
  int32_t n = 0;
  if (!read(in, index, raw, room, n)) {
    n = 0;
    if (!read(in, index, raw, room, n)) return 0;
  }
  // The copy below starts at queueCount, so a count above the room would write past both queue
  // arrays. The caller adds the returned count to queueCount.
  if (n > room) n = room;
  for (int32_t i = 0; i < n; ++i) {
    InputQueue[queueCount + i] = QueuedInput{raw[i].code, raw[i].value, raw[i].stamp, reading.sequence++};
    queueDevice[queueCount + i] = 0;
  }
  return n;
}

bool ReadKeys(platform::Input& in, int32_t, platform::RawInput* out, int32_t room, int32_t& n) {
  return in.readKeyboard(out, room, n);
}
bool ReadPad(platform::Input& in, int32_t index, platform::RawInput* out, int32_t room, int32_t& n) {
  return in.readPad(index, out, room, n);
}

// Sorts by code range: 0x1E gives 1, 0x1004 gives 2, 0x230 gives 3, as does anything from 0x2000
// up.
int32_t KindOf(uint32_t code) {
  if (code < 0x100) return 1;
  if (code < 0x200 || (code >= 0x1000 && code < 0x2000)) return 2;
  return 3;
}

}  // namespace

int32_t Init() {
  platform::Input* in = Devices();
  if (in == nullptr) return 0;  // no input service at all (a test without one): nothing to report
  if (!in->open()) return elDraw::ErrorBox("elSystem::Init", "DirectInputが使用できません", 0);
  deviceMask = 3;
  // PollInput reads no pads while bit 3 is clear.
  if (in->padCount() > 0) deviceMask |= 8;
  queueCount = 0;
  reading.index = -1;
  reading.emptyGiven = false;
  elSystem::inputStarted = 1;
  // clipCursor may be unset, so it is tested before the call; cursorClipped records that Release
  // has a clip to undo.
  if (Engine::fullScreen != 0 && Engine::clipCursor) {
    Engine::clipCursor(true);
    Engine::cursorClipped = 1;
  }
  return 1;
}

void Release() {
  // A nonzero mask means open succeeded, so close is called just for devices that were opened.
  if (deviceMask != 0) {
    if (platform::Input* in = Devices()) in->close();
  }
  deviceMask = 0;
  queueCount = 0;
  if (Engine::cursorClipped != 0 && Engine::clipCursor) Engine::clipCursor(false);
  Engine::cursorClipped = 0;
}

void Activate(int32_t active) {
  inputActive = active;
}

void PollInput() {
  // Emptied before the early return, so an inactive window leaves no events of an earlier poll
  // behind.
  queueCount = 0;
  reading.index = -1;
  platform::Input* in = Devices();
  if (inputActive == 0 || in == nullptr || deviceMask == 0) return;
  if (deviceMask & 1) queueCount += Read(ReadKeys, *in, 0, kQueueSize);
  if (deviceMask & 8) {
    const int32_t pads = in->padCount() < kMaxPads ? in->padCount() : kMaxPads;
    for (int32_t p = 0; p < pads && queueCount < kQueueSize; ++p) {
      const int32_t start = queueCount;
      queueCount += Read(ReadPad, *in, p, kQueueSize - queueCount);
      // Read marks its entries with device 0; the pad number goes over that. With two key events
      // queued, three events of the first pad land in entries 2 to 4 and get device 1.
      for (int32_t i = start; i < queueCount; ++i) queueDevice[i] = static_cast<uint8_t>(p + 1);
    }
  }
}

// While the queue is empty an allowing caller gets the empty event and then 0, in turn.
int32_t NextInputEvent(int32_t allowEmpty, elSystem::InputEvent& e) {
  if (reading.emptyGiven) {
    reading.emptyGiven = false;
    return 0;
  }
  // The cursor stops at queueCount, so further calls stay past the end until the next poll.
  if (reading.index < queueCount) ++reading.index;
  if (reading.index < queueCount) {
    const QueuedInput& q = InputQueue[reading.index];
    e.kind = KindOf(q.code);
    e.device = e.kind == 3 ? queueDevice[reading.index] : 0;
    e.code = static_cast<int32_t>(q.code & 0xFFFF);
    // Below 0x1000 just bit 7 of the value counts: 0x80 gives 1, 0x7F gives 0. Higher codes pass
    // their value unchanged.
    e.value = q.code < 0x1000 ? ((q.value & 0x80) ? 1 : 0) : static_cast<int32_t>(q.value);
    e.age = static_cast<float>(Engine::inputPollTime - q.stamp) * 0.001f;
    return 1;
  }
  if (queueCount == 0 && allowEmpty != 0) {
    e = elSystem::InputEvent{0, 0, 0xFFFF, 0, 0.0f};
    reading.emptyGiven = true;
    return 1;
  }
  return 0;
}

bool NextFrameEvent(elSystem::InputEvent& e) { return NextInputEvent(1, e) != 0; }

void UpdateKeyState(int32_t virtualKey, int32_t* state) {
  if (state == nullptr) return;
  // Each call moves the state one step: a key down for three calls and then up for two gives
  // KeyPressed, KeyHeld, KeyHeld, KeyReleased, KeyUp.
  if (KeyDown(virtualKey)) *state = *state == KeyUp ? KeyPressed : KeyHeld;
  else *state = (*state == KeyPressed || *state == KeyHeld) ? KeyReleased : KeyUp;
}

void SetMappedButtons(int32_t pad, int32_t rawButton, int32_t value) {
  if (pad < 1 || pad >= Engine::kPadCount || rawButton < 0 || rawButton >= Engine::kPadButtons) return;
  Engine::PadRecord& p = Engine::PadTable[pad];
  // A mask of 5 writes the value to logical buttons 0 and 2; a mask of 0 writes none.
  const int32_t mask = p.masks[rawButton];
  for (int32_t k = 0; k < Engine::kPadButtons; ++k) {
    if (mask & (1 << k)) p.buttons[k] = value;
  }
}

bool KeyDown(int32_t virtualKey) {
  platform::Input* in = Devices();
  return in != nullptr && in->keyDown(virtualKey);
}

void Connect() {
  if (Devices() != nullptr)
    Dispatch::SetIfEmpty(elDraw::deviceStarts.input, +[] { Init(); });
  else
    Dispatch::SetIfEmpty(elDraw::deviceStarts.input, +[] { inputStarted = 1; });
}

void ResetInput() {
  // Assigned in place, so the reference names such as queueCount stay bound to the same object.
  inputState = InputState{};
  reading = Reading{};
}

}  // namespace elSystem
