/*
 * Turns keyboard and pad state into script results, and keeps it as runs of identical frames that
 * can be replayed or stored in a file. Recording, replay and the file commands share InputRecord
 * and the cursor recordPos. Once the cursor passes the last entry or replay meets an end marker,
 * it is parked at kRecordStopped, and recording and replay return 0 until a clear, load or reset
 * brings it back to 0. Recording reads Physical alone, so replay flags are not recorded again,
 * while the change tests use Combined. Pad commands check pad and button numbers before indexing
 * PadTable.
 */
#include "commands/input.h"

#include <cstring>
#include <string>
#include <vector>

#include "commands/kernel.h"
#include "core/globals.h"
#include "core/random.h"
#include "media/input/input.h"
#include "platform/files.h"
#include "platform/services.h"

namespace Cmd {

namespace {

using Engine::PadTable;

// The replay's own hold counters; they replace the frame's counting while a replay runs.
int32_t replayHeld[8] = {};

// Pad numbers index PadTable as they are, whereas button numbers count from 1 and are lowered by 1
// before indexing.
bool ValidPad(int32_t pad) { return pad >= 1 && pad <= 6; }
bool ValidButton(int32_t b) { return b >= 1 && b <= Engine::kPadButtons; }

void SetRet(int32_t n, int32_t v) {
  if (ObjectRecord* r = Script::Record(n)) r->cRetVal = v;
}

// Jumps to line t when t is nonzero.
void JumpIf(int32_t n, int32_t t) {
  if (t == 0) return;
  if (ObjectRecord* r = Script::Record(n)) Script::LineTarget(*r, t);
}

std::string RecordName(int32_t number) { return "record" + std::to_string(number) + ".dat"; }

// Without a record there are no slots to read, so the literal is used.
int32_t NumberOperand(int32_t n, int32_t a1, int32_t a2) {
  ObjectRecord* r = Script::Record(n);
  return r ? Script::PlainOperand(*r, a1, a2) : a1;
}

// Writes the low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void PutLE(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(u >> (8 * k)));
}
int32_t GetLE(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// Every entry of the record: half a megabyte, charged against the run's budget.
void ClearTo(uint8_t bits) {
  // 65535 entries of 8 bytes are 524280 bytes, which cost 8191 lines.
  Script::ChargeBytes(static_cast<int64_t>(sizeof InputRecord));
  for (InputRecordEntry& e : InputRecord) e = InputRecordEntry{bits, {0, 0, 0}, 0};
}

// Changes which logical buttons raw button r of the pad drives; the ones it drove are let go first.
void Remap(int32_t pad, int32_t r, int32_t mask, bool add) {
  if (!add) elSystem::SetMappedButtons(pad, r, 0);
  int32_t& m = PadTable[pad].masks[r];
  // One raw button can drive several logical ones: adding mask 4 to mask 1 gives 5, while
  // replacing leaves 4.
  m = add ? (m | mask) : mask;
}

}  // namespace

uint8_t InputBits::Physical() {
  const Engine::PadRecord& p = PadTable[1];
  uint8_t b = 0;
  if (Engine::sKArwU || p.Y < 0) b |= Up;
  if (Engine::sKArwR || p.X > 0) b |= Right;
  if (Engine::sKArwD || p.Y > 0) b |= Down;
  if (Engine::sKArwL || p.X < 0) b |= Left;
  if (Engine::sKeySh || p.buttons[0]) b |= B1;
  if (Engine::sKey_Z || p.buttons[1]) b |= B2;
  if (Engine::sKey_X || p.buttons[2]) b |= B3;
  if (Engine::sKey_C || p.buttons[3]) b |= B4;
  return b;
}

uint8_t InputBits::Combined() {
  uint8_t b = Physical();
  for (int k = 0; k < 8; ++k) {
    // Flag k must stand for the same button as bit k of InputBits.
    if (Engine::ReplayInput[k]) b |= static_cast<uint8_t>(1u << k);
  }
  return b;
}

void ResetInputRecording() {
  std::memset(InputRecord, 0, sizeof(InputRecord));
  recordPos = 0;
  for (int32_t& h : replayHeld) h = 0;
}

// Each call counts one frame, opening a new entry when the bits differ from the current one. From
// a cleared record, Up for three calls and then nothing for two leaves bits/frames of 0/0, 1/3,
// 0/2.
void RecordInput(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  SetRet(n, 0);
  const uint8_t b = InputBits::Physical();
  if (recordPos < 0 || recordPos >= kRecordEntries) return;  // stopped (or never valid)
  if (b != InputRecord[recordPos].bits) {
    ++recordPos;
    if (recordPos >= kRecordEntries) {
      recordPos = kRecordStopped;
      return;
    }
    InputRecord[recordPos].bits = b;
  }
  // Adds to whatever count the entry already holds, so a fresh recording relies on cleared
  // entries.
  InputRecord[recordPos].frames = Num::WrapAdd(InputRecord[recordPos].frames, 1);
  SetRet(n, 1);
}

// Plays one frame per call and counts the entry's frames down in place, so playing uses the
// recording up; to play it again, load it again.
void ReplayInput(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  SetRet(n, 1);
  if (recordPos < 0 || recordPos >= kRecordEntries) {
    SetRet(n, 0);
    return;
  }
  // Moves past a finished entry, and also past the empty entry 0 left when recording began with a
  // button down.
  if (InputRecord[recordPos].frames == 0) {
    ++recordPos;
    if (recordPos >= kRecordEntries) {
      recordPos = kRecordStopped;
      SetRet(n, 0);
      return;
    }
  }
  InputRecordEntry& e = InputRecord[recordPos];
  if (e.bits == InputBits::End) {
    SetRet(n, 0);
    recordPos = kRecordStopped;
    return;
  }
  e.frames = Num::WrapSub(e.frames, 1);
  for (int k = 0; k < 8; ++k) {
    if (e.bits & (1u << k)) Engine::ReplayInput[k] = 1;
    // The hold count grows while the flag is up and restarts at 0 once it is found down.
    replayHeld[k] = Engine::ReplayInput[k] ? replayHeld[k] + 1 : 0;
  }
  Engine::sCt_U = replayHeld[Engine::ReplayUp];
  Engine::sCt_R = replayHeld[Engine::ReplayRight];
  Engine::sCt_D = replayHeld[Engine::ReplayDown];
  Engine::sCt_L = replayHeld[Engine::ReplayLeft];
  Engine::sCtB1Sh = replayHeld[Engine::ReplayB1];
  Engine::sCtB2_Z = replayHeld[Engine::ReplayB2];
  Engine::sCtB3_X = replayHeld[Engine::ReplayB3];
  Engine::sCtB4_C = replayHeld[Engine::ReplayB4];
}

void WriteRecordFile(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  SetRet(n, 0);
  platform::Files* files = platform::services().files;
  if (files == nullptr) return;
  // The cursor's entry makes the count recordPos + 1, and one more takes in the entry after it,
  // the end marker in a cleared record. At recordPos 2, four entries are written; a stopped cursor
  // is capped at kRecordEntries.
  const int64_t wanted = static_cast<int64_t>(recordPos) + 2;
  const int32_t count = wanted > kRecordEntries ? kRecordEntries : (wanted < 0 ? 0 : static_cast<int32_t>(wanted));
  std::vector<uint8_t> bytes;
  bytes.reserve(8 + 8 * static_cast<size_t>(count));
  // The layout is seed, count, then 8 bytes per entry, so four entries make 40 bytes.
  // ReadRecordFile depends on this order.
  PutLE(bytes, Random::randomSeed);
  PutLE(bytes, count);
  for (int32_t i = 0; i < count; ++i) {
    bytes.push_back(InputRecord[i].bits);
    bytes.insert(bytes.end(), 3, 0);
    PutLE(bytes, InputRecord[i].frames);
  }
  // Charged before the attempt, so a failed write costs the same.
  Script::ChargeFileWrite(static_cast<int64_t>(bytes.size()));
  if (!files->replace(RecordName(NumberOperand(n, a1, a2)), bytes)) return;
  SetRet(n, 1);
}

void ReadRecordFile(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  SetRet(n, 0);
  platform::Files* files = platform::services().files;
  if (files == nullptr) return;
  const auto data = files->readAll(RecordName(NumberOperand(n, a1, a2)));
  Script::ChargeFileRead(data ? static_cast<int64_t>(data->size()) : 0);
  if (!data) return;
  // Done only once the file was found, so a missing file leaves the old record alone. Entries the
  // file doesn't cover then end the replay.
  ClearTo(InputBits::End);
  const size_t size = data->size();
  if (size >= 4) Random::randomSeed = GetLE(data->data());
  if (size >= 8) {
    // The entries go in as stored, a short last one over the end marker; a negative count reads none.
    const int32_t count = GetLE(data->data() + 4);
    const size_t entries = count <= 0 ? 0 : static_cast<size_t>(count > kRecordEntries ? kRecordEntries : count);
    size_t bytes = entries * sizeof(InputRecordEntry);
    // The stored count may promise more than the file holds: 28 bytes with a count of 5 give 20
    // bytes, two whole entries and the first half of a third.
    if (bytes > size - 8) bytes = size - 8;
    Script::ChargePixels(static_cast<int64_t>(bytes));  // taken in byte by byte
    for (size_t i = 0; i < bytes; ++i) {
      InputRecordEntry& e = InputRecord[i / 8];
      const uint8_t v = (*data)[8 + i];
      const size_t at = i % 8;
      if (at == 0) {
        e.bits = v;
      } else if (at < 4) {
        e.reserved[at - 1] = v;
      } else {
        uint32_t f = static_cast<uint32_t>(e.frames);
        const int shift = 8 * static_cast<int>(at - 4);
        // Replaces just one byte of the count; at = 5 gives shift 8, the second lowest byte.
        f = (f & ~(0xFFu << shift)) | (static_cast<uint32_t>(v) << shift);
        e.frames = static_cast<int32_t>(f);
      }
    }
  }
  recordPos = 0;
  // Restarts the generator from the stored seed, so a replay draws from the same starting point as
  // its recording.
  Random::Seed(static_cast<uint32_t>(Random::randomSeed));
  SetRet(n, 1);
}

void ClearRecord(int32_t, int32_t, int32_t, int32_t, int32_t) {
  ClearTo(InputBits::End);
  // Entry 0 must not stay an end marker: recording moves past it when the bits differ, and a
  // replay starting there would stop at once.
  InputRecord[0] = InputRecordEntry{0, {0, 0, 0}, 0};
  recordPos = 0;
}

void SeedRandom(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  int32_t seed = NumberOperand(n, a1, a2);
  if (seed <= 0) seed = static_cast<int32_t>(Random::WallSeconds());
  // Keeps the seed really used, even one taken from the clock, because WriteRecordFile stores it.
  Random::randomSeed = seed;
  Random::Seed(static_cast<uint32_t>(seed));
}

void InputChanged(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  const uint8_t b = InputBits::Combined();
  if (b == Engine::lastInputBits) {
    SetRet(n, 0);
    return;
  }
  // AnyInput updates the same value, so a press it has reported is no longer a change here.
  Engine::lastInputBits = b;
  SetRet(n, 1);
}

void AnyInput(int32_t n, int32_t, int32_t, int32_t, int32_t) {
  const uint8_t b = InputBits::Combined();
  // Returns without touching lastInputBits, so InputChanged can still report the release.
  if (b == 0) {
    SetRet(n, 0);
    return;
  }
  Engine::lastInputBits = b;
  SetRet(n, 1);
}

void GetPadDirection(int32_t n, int32_t a1, int32_t a2, int32_t, int32_t) {
  if (!ValidPad(a2)) return;
  ObjectRecord* r = Script::Record(n);
  if (r == nullptr) return;
  const Engine::PadRecord& p = PadTable[a2];
  // Directions add up, so up and right together give 1 + 2 = 3, and a centred pad gives 0.
  const int32_t dir = (p.Y < 0 ? 1 : 0) + (p.X > 0 ? 2 : 0) + (p.Y > 0 ? 4 : 0) + (p.X < 0 ? 8 : 0);
  Script::Set(*r, a1, static_cast<float>(dir));
}

void JumpIfPadDirection(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  if (!ValidPad(a1)) {
    SetRet(n, 0);
    return;
  }
  const Engine::PadRecord& p = PadTable[a1];
  bool held = false;
  // Only single directions are known: 1 also matches while the pad is held up and right, but 3
  // matches nothing and takes A4.
  switch (a2) {
    case 1: held = p.Y < 0; break;
    case 2: held = p.X > 0; break;
    case 4: held = p.Y > 0; break;
    case 8: held = p.X < 0; break;
    default: break;
  }
  SetRet(n, held ? 1 : 0);
  JumpIf(n, held ? a3 : a4);
}

void JumpIfPadButton(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  SetRet(n, 0);
  if (!ValidPad(a1) || !ValidButton(a2)) return;
  const bool down = PadTable[a1].buttons[a2 - 1] != 0;
  SetRet(n, down ? 1 : 0);
  JumpIf(n, down ? a3 : a4);
}

void ScanKeys(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = Script::Record(n);
  if (r == nullptr) return;
  r->cRetVal = 0;
  Script::Set(*r, a1, 0.0f);
  const int32_t lo = (a2 < 1 || a2 > 165) ? 1 : a2;
  // An end of 0, below the start or above 165 means 165: a start of 10 with an end of 5 scans 10
  // to 165, charging 156 lines.
  const int32_t hi = (a3 == 0 || a3 < lo || a3 > 165) ? 165 : a3;
  int32_t found = 0;
  int32_t count = 0;
  Script::Charge(hi - lo + 1);  // each key asks the input layer
  for (int32_t k = lo; k <= hi; ++k) {
    if (!elSystem::KeyDown(k)) continue;
    // The scan goes upwards, so the highest key held is the one reported.
    found = k;
    ++count;
  }
  Script::Set(*r, a1, static_cast<float>(found));
  if (a4 == 0) {
    r->cRetVal = count;
    return;
  }
  // Slot A4 remembers the last key, so holding it reports nothing more. Releasing it stores 0
  // there, and the next press counts as new.
  if (found == Script::GetInt(*r, a4)) {
    Script::Set(*r, a1, 0.0f);
    r->cRetVal = 0;
    return;
  }
  Script::Set(*r, a4, static_cast<float>(found));
  r->cRetVal = count;
}

void JumpIfKeyDown(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t) {
  const bool down = elSystem::KeyDown(a1);
  SetRet(n, down ? 1 : 0);
  JumpIf(n, down ? a2 : a3);
}

void MapPadButton(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = Script::Record(n);
  const int32_t logical = a4 != 0 ? (r ? Script::GetInt(*r, a4) : 0) : a3;
  if (!ValidPad(a1) || !ValidButton(a2) || !ValidButton(logical)) return;
  // Logical button 3 becomes mask 1 << 2 = 4, replacing the raw button's old mask.
  Remap(a1, a2 - 1, 1 << (logical - 1), false);
}

// Returns 1 on the first call with slot A1 nonzero, again A3 calls later, then every A4 + 1 calls.
// With A3 = 5 and A4 = 2 it fires on calls 1, 6, 9 and 12. Slot A2 holds the counter, negative
// during the first delay.
void AutoRepeat(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = Script::Record(n);
  if (r == nullptr) return;
  r->cRetVal = 0;
  if (a1 == 0) return;
  if (Script::GetInt(*r, a1) == 0) {
    Script::Set(*r, a2, 0.0f);
    return;
  }
  if (a2 == 0) return;
  int64_t c = Script::GetInt(*r, a2);
  if (c == 0) {
    c = -1 - static_cast<int64_t>(a3);
    r->cRetVal = 1;
  }
  c += 1;
  if (c == 0 || c > static_cast<int64_t>(a4) + 1) {
    // Restarts at 1 because 0 means no press has been seen and would begin the long delay again.
    Script::Set(*r, a2, 1.0f);
    r->cRetVal = 1;
  } else {
    Script::Set(*r, a2, static_cast<float>(c));
  }
}

void LearnPadButton(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = Script::Record(n);
  SetRet(n, 0);
  const int32_t logical = a3 != 0 ? (r ? Script::GetInt(*r, a3) : 0) : a2;
  if (!ValidPad(a1) || !ValidButton(logical)) return;
  for (int32_t raw = 0; raw < Engine::kPadButtons; ++raw) {
    // The lowest raw button held wins, and its number counted from 1 is returned; 0 means none was
    // held.
    if (PadTable[a1].rawButtons[raw] == 0) continue;
    Remap(a1, raw, 1 << (logical - 1), a4 != 0);
    SetRet(n, raw + 1);
    return;
  }
}

void SetRawButtonMap(int32_t n, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
  ObjectRecord* r = Script::Record(n);
  const int32_t raw = a4 != 0 ? (r ? Script::GetInt(*r, a4) : 0) : a3;
  if (!ValidPad(a1) || a2 < 0 || a2 > Engine::kPadButtons || !ValidButton(raw)) return;
  // A2 = 0 takes every logical button off the raw one; A2 = 5 gives it mask 16.
  Remap(a1, raw - 1, a2 == 0 ? 0 : 1 << (a2 - 1), false);
}

}  // namespace Cmd
