// Input commands: recording the player's input frame by frame and replaying it as if the player gave
// it, storing recordings with their random seed in "record<N>.dat", seeding the random generator,
// input-change tests, pad directions and buttons, key tests and scans, an auto-repeat timer, and the
// assignment of a pad's raw buttons to its logical buttons.
#pragma once

#include <cstdint>
#include <cstddef>

namespace Cmd {

// One byte of input bits: up, right, down, left, B1..B4 in bits 0..7; 0xFF ends a recording.
struct InputBits {
  static constexpr uint8_t Up = 1, Right = 2, Down = 4, Left = 8;
  static constexpr uint8_t B1 = 16, B2 = 32, B3 = 64, B4 = 128;
  static constexpr uint8_t End = 0xFF;
  // The player's own input: keyboard or pad 1.
  static uint8_t Physical();
  // As Physical, each bit also set by its replay flag.
  static uint8_t Combined();
};

struct InputRecordEntry {
  uint8_t bits;
  uint8_t reserved[3];
  int32_t frames;  // how many frames these bits lasted
};
static_assert(sizeof(InputRecordEntry) == 8);
static_assert(offsetof(InputRecordEntry, bits) == 0);
static_assert(offsetof(InputRecordEntry, reserved) == 1);
static_assert(offsetof(InputRecordEntry, frames) == 4);

inline constexpr int32_t kRecordEntries = 65535;
inline constexpr int32_t kRecordStopped = 0xFFFF;
inline InputRecordEntry InputRecord[kRecordEntries] = {};
inline int32_t recordPos = 0;  // the entry in use; kRecordStopped when full or played out

// Back to the state before any command (start-up, tests).
void ResetInputRecording();

void RecordInput(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 99
void ReplayInput(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 100
void WriteRecordFile(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 101
void ReadRecordFile(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 102
void ClearRecord(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);         // 103
void SeedRandom(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 104
void InputChanged(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 107
void AnyInput(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 108
void GetPadDirection(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 161
void JumpIfPadDirection(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);  // 162
void JumpIfPadButton(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 163
void ScanKeys(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);            // 164
void JumpIfKeyDown(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);       // 165
void MapPadButton(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);        // 166
void AutoRepeat(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);          // 217
void LearnPadButton(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);      // 239
void SetRawButtonMap(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4);     // 242

}  // namespace Cmd
