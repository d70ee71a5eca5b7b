/*
 * Drives the input commands through Script::CommandTable as event 0 and checks what they leave in
 * cRetVal, the line counter, the variables and the global input state. Recording goes from the key
 * flags into Cmd::InputRecord as runs of equal bits, from there to a file and back, and replay
 * turns the runs into ReplayInput flags. The pad tests work on Engine::PadTable, where each raw
 * button has a mask of the logical buttons it drives. Since all this state is global, the fixture
 * resets it before and after each test.
 */
#include "commands/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/random.h"
#include "media/input/input.h"
#include "support/fakes.h"
#include "support/script_fixture.h"

namespace {

using testing_script::ScriptTest;
using testing_script::kI0;
using testing_script::kRetVal;

// Opcodes are looked up by name at compile time, so the tests hold no command numbers of their
// own.
constexpr int32_t kRecord = gamedata::opcodeOf("RecordInput");
constexpr int32_t kReplay = gamedata::opcodeOf("ReplayInput");
constexpr int32_t kWrite = gamedata::opcodeOf("WriteRecordFile");
constexpr int32_t kRead = gamedata::opcodeOf("ReadRecordFile");
constexpr int32_t kClear = gamedata::opcodeOf("ClearRecord");
constexpr int32_t kSeed = gamedata::opcodeOf("SeedRandom");
constexpr int32_t kChanged = gamedata::opcodeOf("InputChanged");
constexpr int32_t kAny = gamedata::opcodeOf("AnyInput");
constexpr int32_t kPadDir = gamedata::opcodeOf("GetPadDirection");
constexpr int32_t kJumpPadDir = gamedata::opcodeOf("JumpIfPadDirection");
constexpr int32_t kJumpPadButton = gamedata::opcodeOf("JumpIfPadButton");
constexpr int32_t kScanKeys = gamedata::opcodeOf("ScanKeys");
constexpr int32_t kJumpKey = gamedata::opcodeOf("JumpIfKeyDown");
constexpr int32_t kMapPad = gamedata::opcodeOf("MapPadButton");
constexpr int32_t kAutoRepeat = gamedata::opcodeOf("AutoRepeat");
constexpr int32_t kLearnPad = gamedata::opcodeOf("LearnPadButton");
constexpr int32_t kRawMap = gamedata::opcodeOf("SetRawButtonMap");

class InputCommands : public ScriptTest {
 protected:
  // Every pad starts with raw button b driving logical button b alone. The assignment tests rely
  // on this: a mask that a rejected command leaves alone still reads 1 << b.
  void SetUp() override {
    ScriptTest::SetUp();
    Script::BuildCommandTable();  // slot 242 is a command of this family
    Cmd::ResetInputRecording();
    for (Engine::PadRecord& p : Engine::PadTable) {
      p = Engine::PadRecord{};
      for (int b = 0; b < Engine::kPadButtons; ++b) p.masks[b] = 1 << b;
    }
    services.emplace();
    // The fake belongs to the fixture, so TearDown has to clear this pointer before the fixture
    // goes away.
    platform::services().input = &input;
    Sprite(0, 0);
  }
  void TearDown() override {
    platform::services().input = nullptr;
    services.reset();
    Cmd::ResetInputRecording();
    for (Engine::PadRecord& p : Engine::PadTable) p = Engine::PadRecord{};
    ScriptTest::TearDown();
  }
  // Runs one command for event 0; its cRetVal.
  int32_t Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    // No command here is expected to return -7, so one that fails to write cRetVal is not mistaken
    // for a result of 0 or 1.
    R(0).cRetVal = -7;
    // A jump to line n leaves pc at n - 1, and 10 matches none of the targets used here, so a pc
    // still at 10 proves that no jump was taken.
    R(0).pc = 10;
    Script::CommandTable[op](0, a1, a2, a3, a4);
    return R(0).cRetVal;
  }
  // One frame of recording with the given keys held.
  int32_t RecordFrame(bool right) {
    Engine::sKArwR = right ? 1 : 0;
    return Run(kRecord);
  }
  // Clears the replay flags between frames, so a flag seen after the next replay call was set by
  // that call and is not left over.
  void EndFrame() {
    for (int32_t& f : Engine::ReplayInput) f = 0;
  }

  std::optional<platform::ScopedServices> services;
  platform::FakeInput input;
};

// Three idle frames and two with right held give the entries {0, 3} and {Right, 2}, followed by an
// end marker with bits 0xFF. recordPos stays on the run still being extended, here entry 1.
TEST_F(InputCommands, RecordingKeepsRunsOfEqualBitsAndReplayPlaysThemBack) {
  Run(kClear);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(RecordFrame(false), 1);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(RecordFrame(true), 1);
  Engine::sKArwR = 0;
  EXPECT_EQ(Cmd::InputRecord[0].bits, 0);
  EXPECT_EQ(Cmd::InputRecord[0].frames, 3);
  EXPECT_EQ(Cmd::InputRecord[1].bits, Cmd::InputBits::Right);
  EXPECT_EQ(Cmd::InputRecord[1].frames, 2);
  EXPECT_EQ(Cmd::InputRecord[2].bits, 0xFF);
  EXPECT_EQ(Cmd::recordPos, 1);

  ASSERT_EQ(Run(kWrite, 7), 1);
  const auto file = services->files.get("record7.dat");
  ASSERT_TRUE(file);
  // The file is a 4-byte seed, a 4-byte count and 8 bytes per entry. The end marker is counted
  // too, so two runs make 8 + 3 * 8 = 32 bytes.
  ASSERT_EQ(file->size(), 8u + 3 * 8);
  int32_t count = 0;
  std::memcpy(&count, file->data() + 4, 4);
  EXPECT_EQ(count, 3);

  // Recording left the position on its last run; replay has to start from entry 0.
  Cmd::recordPos = 0;
  const int32_t expectRight[] = {0, 0, 0, 1, 1};
  for (int f = 0; f < 5; ++f) {
    EXPECT_EQ(Run(kReplay), 1) << f;
    EXPECT_EQ(Engine::ReplayInput[Engine::ReplayRight], expectRight[f]) << f;
    // Replay also feeds the held-frames counter: it stays 0 for frames 0 to 2, then reads 1 at
    // frame 3 and 2 at frame 4.
    EXPECT_EQ(Engine::sCt_R, f < 3 ? 0 : f - 2) << f;
    EndFrame();
  }
  // The sixth call meets the end marker, returns 0 and stops the replay; calls after that keep
  // returning 0.
  EXPECT_EQ(Run(kReplay), 0);
  EXPECT_EQ(Cmd::recordPos, Cmd::kRecordStopped);
  EXPECT_EQ(Run(kReplay), 0);
}

TEST_F(InputCommands, AFullRecordingStops) {
  Run(kClear);
  // Entry 0 starts with bits 0 and the first frame holds right, so every frame is a change and
  // opens a new entry. After 65534 frames the position is 65534.
  for (int32_t k = 0; k < 65534; ++k) ASSERT_EQ(RecordFrame(k % 2 == 0), 1) << k;
  EXPECT_EQ(Cmd::recordPos, 65534);
  EXPECT_EQ(RecordFrame(true), 0);  // one change more than the buffer holds
  EXPECT_EQ(Cmd::recordPos, Cmd::kRecordStopped);
  EXPECT_EQ(RecordFrame(false), 0);
  ASSERT_EQ(Run(kWrite, -3), 1);
  // The file number is signed and goes into the name as it is. Entries 0 to 65534 are written,
  // 65535 in all.
  EXPECT_EQ(services->files.get("record-3.dat")->size(), 8u + 65535u * 8);
}

TEST_F(InputCommands, RecordFilesReadBackWithTheirSeed) {
  Run(kClear);
  RecordFrame(true);
  Random::randomSeed = 12345;
  ASSERT_EQ(Run(kWrite, 0, kI0 + 1), 1);  // the number from i1 = 0
  EXPECT_TRUE(services->files.get("record0.dat"));

  // Wipes the recording and changes the seed, so the values checked below can only come from the
  // file.
  Cmd::ResetInputRecording();
  Random::randomSeed = 1;
  R(0).i[1] = 0;
  // A nonzero A2 names the variable holding the file number, so the literal 99 is ignored and
  // record0.dat is read.
  ASSERT_EQ(Run(kRead, 99, kI0 + 1), 1);
  EXPECT_EQ(Random::randomSeed, 12345);
  EXPECT_EQ(Random::state, 12345u);
  EXPECT_EQ(Cmd::recordPos, 0);
  // Input from the first frame on: entry 0 keeps {0, 0}.
  EXPECT_EQ(Cmd::InputRecord[0].bits, 0);
  EXPECT_EQ(Cmd::InputRecord[0].frames, 0);
  EXPECT_EQ(Cmd::InputRecord[1].bits, Cmd::InputBits::Right);
  EXPECT_EQ(Cmd::InputRecord[1].frames, 1);
  EXPECT_EQ(Cmd::InputRecord[2].bits, 0xFF);
  EXPECT_EQ(Cmd::InputRecord[3].bits, 0xFF);  // past the count: end markers

  // A missing file leaves everything as it was.
  Cmd::InputRecord[0].frames = 9;
  EXPECT_EQ(Run(kRead, 55), 0);
  EXPECT_EQ(Cmd::InputRecord[0].frames, 9);

  // A write that fails at the replace step returns 0 and leaves no file under the final name.
  services->files.failReplace = true;
  EXPECT_EQ(Run(kWrite, 8), 0);
  EXPECT_FALSE(services->files.get("record8.dat"));
}

// Builds a file image. The count is independent of the entry bytes, so a test can make the two
// disagree. The emptiness check keeps memcpy from being given the null pointer an empty vector may
// return.
std::vector<uint8_t> RecordBytes(int32_t seed, int32_t count, std::vector<uint8_t> entries) {
  std::vector<uint8_t> out(8 + entries.size());
  std::memcpy(out.data(), &seed, 4);
  std::memcpy(out.data() + 4, &count, 4);
  if (!entries.empty()) std::memcpy(out.data() + 8, entries.data(), entries.size());
  return out;
}

TEST_F(InputCommands, MalformedRecordFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int32_t seed;          // randomSeed after the read
    uint8_t bits0;         // entry 0
    int32_t frames0;
    uint8_t bits1;         // entry 1
  };
  // Only bytes that are present get loaded, and the rest of the buffer reads as end markers with 0
  // frames. In the short last entry, 10 bytes follow the header: entry 0 is complete as {3, 4},
  // and entry 1 gets just its bits, 6, while its frames stay 0.
  const Case cases[] = {
      {"empty file", {}, 77, 0xFF, 0, 0xFF},
      {"seed only", {5, 0, 0, 0}, 5, 0xFF, 0, 0xFF},
      {"count larger than the file", RecordBytes(9, 1000, {3, 0, 0, 0, 4, 0, 0, 0}), 9, 3, 4, 0xFF},
      {"short last entry", RecordBytes(9, 2, {3, 0, 0, 0, 4, 0, 0, 0, 6, 0}), 9, 3, 4, 6},
      {"negative count", RecordBytes(9, -1, {3, 0, 0, 0, 4, 0, 0, 0}), 9, 0xFF, 0, 0xFF},
      {"zero count", RecordBytes(9, 0, {3, 0, 0, 0, 4, 0, 0, 0}), 9, 0xFF, 0, 0xFF},
  };
  for (const Case& c : cases) {
    // An empty file has no seed to load, so this preset must survive the read.
    Random::randomSeed = 77;
    services->files.put("record1.dat", c.bytes);
    EXPECT_EQ(Run(kRead, 1), 1) << c.what;
    EXPECT_EQ(Random::randomSeed, c.seed) << c.what;
    EXPECT_EQ(Cmd::InputRecord[0].bits, c.bits0) << c.what;
    EXPECT_EQ(Cmd::InputRecord[0].frames, c.frames0) << c.what;
    EXPECT_EQ(Cmd::InputRecord[1].bits, c.bits1) << c.what;
    EXPECT_EQ(Cmd::InputRecord[1].frames, 0) << c.what;
  }
  // A count of 100000 loads the whole buffer and no more.
  std::vector<uint8_t> big(8 * 100000, 0);
  // Sets the first byte of each 8-byte entry, its bits, and leaves the frame count 0.
  for (size_t i = 0; i < big.size(); i += 8) big[i] = 1;
  services->files.put("record2.dat", RecordBytes(3, 100000, big));
  EXPECT_EQ(Run(kRead, 2), 1);
  EXPECT_EQ(Cmd::InputRecord[65534].bits, 1);
}

TEST_F(InputCommands, SeedRandomTakesTheOperandOrTheTime) {
  Run(kSeed, 42);
  EXPECT_EQ(Random::randomSeed, 42);
  EXPECT_EQ(Random::state, 42u);
  R(0).i[2] = 9;
  Run(kSeed, 42, kI0 + 2);
  EXPECT_EQ(Random::randomSeed, 9);
  services->clock.epochSeconds = 1234567890;
  // An operand of 0 takes the seed from the clock.
  Run(kSeed, 0);
  EXPECT_EQ(Random::randomSeed, 1234567890);
  EXPECT_EQ(Random::state, 1234567890u);
  Run(kClear);
  ASSERT_EQ(Run(kWrite, 4), 1);
  int32_t stored = 0;
  std::memcpy(&stored, services->files.get("record4.dat")->data(), 4);
  EXPECT_EQ(stored, Random::randomSeed);
}

// Both commands compare or store through lastInputBits. InputChanged returns 1 when the current
// bits differ from it; AnyInput stores the bits it finds, which is why an InputChanged right after
// it returns 0.
TEST_F(InputCommands, InputChangedAndAnyInputSeeKeysPadAndReplay) {
  Engine::lastInputBits = 0;
  EXPECT_EQ(Run(kChanged), 0);
  EXPECT_EQ(Run(kAny), 0);
  Engine::PadTable[1].buttons[2] = 1;  // B3 on pad 1
  EXPECT_EQ(Run(kChanged), 1);
  EXPECT_EQ(Engine::lastInputBits, Cmd::InputBits::B3);
  EXPECT_EQ(Run(kChanged), 0);
  Engine::ReplayInput[Engine::ReplayUp] = 1;
  EXPECT_EQ(Run(kAny), 1);
  EXPECT_EQ(Engine::lastInputBits, Cmd::InputBits::B3 | Cmd::InputBits::Up);
  EXPECT_EQ(Run(kChanged), 0);
  Engine::PadTable[1].buttons[2] = 0;
  Engine::ReplayInput[Engine::ReplayUp] = 0;
  EXPECT_EQ(Run(kAny), 0);
  EXPECT_EQ(Engine::lastInputBits, Cmd::InputBits::B3 | Cmd::InputBits::Up);  // kept
  // Physical bits for recording ignore the replay.
  Engine::ReplayInput[Engine::ReplayLeft] = 1;
  EXPECT_EQ(Cmd::InputBits::Physical(), 0);
  Engine::ReplayInput[Engine::ReplayLeft] = 0;
}

TEST_F(InputCommands, PadDirectionsAndButtons) {
  Engine::PadTable[2].X = -1000;
  Engine::PadTable[2].Y = 1000;
  Engine::PadTable[2].buttons[11] = 1;
  Run(kPadDir, kI0, 2);
  // Negative X gives left, 8, and positive Y gives 4; a diagonal is their sum.
  EXPECT_EQ(R(0).i[0], 4 + 8);
  R(0).i[0] = 55;
  Run(kPadDir, kI0, 7);  // no such pad
  EXPECT_EQ(R(0).i[0], 55);

  struct Case {
    int32_t op, a1, a2, ret, pc;
  };
  // A bad direction counts as not held and takes the else line, whereas a bad pad or button number
  // returns 0 without any jump.
  const Case cases[] = {
      {kJumpPadDir, 2, 8, 1, 19},   // left held: line 20
      {kJumpPadDir, 2, 4, 1, 19},
      {kJumpPadDir, 2, 1, 0, 29},   // up not held: line 30
      {kJumpPadDir, 2, 3, 0, 29},   // no such direction
      {kJumpPadDir, 0, 8, 0, 10},   // no such pad: no jump
      {kJumpPadButton, 2, 12, 1, 19},
      {kJumpPadButton, 2, 1, 0, 29},
      {kJumpPadButton, 2, 13, 0, 10},
      {kJumpPadButton, 9, 1, 0, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.op, c.a1, c.a2, 20, 30), c.ret) << c.op << " " << c.a1 << " " << c.a2;
    EXPECT_EQ(R(0).pc, c.pc) << c.op << " " << c.a1 << " " << c.a2;
  }
  EXPECT_EQ(Run(kJumpPadButton, 2, 12, 0, 30), 1);
  EXPECT_EQ(R(0).pc, 10);  // line 0 means no jump
}

TEST_F(InputCommands, KeyTestsAndScans) {
  input.down = {'A', 'Q'};
  EXPECT_EQ(Run(kJumpKey, 'A', 5, 6), 1);
  EXPECT_EQ(R(0).pc, 4);
  EXPECT_EQ(Run(kJumpKey, 'B', 5, 6), 0);
  EXPECT_EQ(R(0).pc, 5);

  // Returns how many keys in the range are down and stores the highest of them, so 'Q' wins over
  // 'A'.
  EXPECT_EQ(Run(kScanKeys, kI0, 0, 0), 2);
  EXPECT_EQ(R(0).i[0], 'Q');
  EXPECT_EQ(Run(kScanKeys, kI0, 'A', 'P'), 1);
  EXPECT_EQ(R(0).i[0], 'A');
  EXPECT_EQ(Run(kScanKeys, kI0, 200, 300), 2);  // both ends out of range: the whole range
  // With a latch a held key is reported once.
  R(0).i[1] = 0;
  EXPECT_EQ(Run(kScanKeys, kI0, 0, 0, kI0 + 1), 2);
  EXPECT_EQ(R(0).i[0], 'Q');
  EXPECT_EQ(R(0).i[1], 'Q');
  EXPECT_EQ(Run(kScanKeys, kI0, 0, 0, kI0 + 1), 0);
  EXPECT_EQ(R(0).i[0], 0);
  // Releasing the keys clears the latch, so a later press can be reported again.
  input.down.clear();
  EXPECT_EQ(Run(kScanKeys, kI0, 0, 0, kI0 + 1), 0);
  EXPECT_EQ(R(0).i[1], 0);
}

TEST_F(InputCommands, AutoRepeatFiresAtOnceAfterTheDelayThenEveryInterval) {
  R(0).i[0] = 1;  // trigger held
  R(0).i[1] = 0;
  std::vector<int> fired;
  for (int f = 1; f <= 12; ++f) {
    if (Run(kAutoRepeat, kI0, kI0 + 1, 3, 2) == 1) fired.push_back(f);
  }
  // With delay 3 and interval 2, two silent frames lie between one firing and the next.
  EXPECT_EQ(fired, (std::vector<int>{1, 4, 7, 10}));
  R(0).i[0] = 0;
  EXPECT_EQ(Run(kAutoRepeat, kI0, kI0 + 1, 3, 2), 0);
  // Letting go resets the counter, so the next press starts over.
  EXPECT_EQ(R(0).i[1], 0);
  EXPECT_EQ(Run(kAutoRepeat, 0, kI0 + 1, 3, 2), 0);
  R(0).i[0] = 1;
  R(0).i[1] = 5;
  // Delay plus interval does not fit in int32 here, yet the counter must still advance, from 5 to
  // 6.
  EXPECT_EQ(Run(kAutoRepeat, kI0, kI0 + 1, 3, 0x7FFFFFFF), 0);  // a huge interval never fires again
  EXPECT_EQ(R(0).i[1], 6);
}

TEST_F(InputCommands, ButtonAssignment) {
  Engine::PadRecord& p = Engine::PadTable[1];
  p.rawButtons[2] = 1;
  p.buttons[2] = 1;
  // 166: raw button 3 drives logical button 6 alone; what it drove is let go.
  Run(kMapPad, 1, 3, 6);
  // Button numbers in operands count from 1, while masks and buttons count from 0: raw 3 is
  // masks[2] and logical 6 is bit 5.
  EXPECT_EQ(p.masks[2], 1 << 5);
  EXPECT_EQ(p.buttons[2], 0);
  R(0).i[0] = 2;
  Run(kMapPad, 1, 3, 6, kI0);
  EXPECT_EQ(p.masks[2], 1 << 1);
  Run(kMapPad, 1, 3, 13);  // no such button
  Run(kMapPad, 7, 3, 1);
  EXPECT_EQ(p.masks[2], 1 << 1);

  // 239: the lowest raw button down learns the logical button; A4 adds it.
  p.rawButtons[5] = 1;
  // Raw buttons 3 and 6 are both down, and the lower one is returned and assigned.
  EXPECT_EQ(Run(kLearnPad, 1, 1), 3);
  EXPECT_EQ(p.masks[2], 1 << 0);
  EXPECT_EQ(Run(kLearnPad, 1, 4, 0, 1), 3);
  EXPECT_EQ(p.masks[2], (1 << 0) | (1 << 3));
  p.rawButtons[2] = p.rawButtons[5] = 0;
  EXPECT_EQ(Run(kLearnPad, 1, 4), 0);
  EXPECT_EQ(p.masks[2], (1 << 0) | (1 << 3));
  EXPECT_EQ(Run(kLearnPad, 1, 0), 0);

  // 242: raw button (A4 ? V[A4] : A3) drives logical A2 alone, or nothing for 0.
  p.buttons[7] = 1;
  Run(kRawMap, 1, 0, 8);
  EXPECT_EQ(p.masks[7], 0);
  EXPECT_EQ(p.buttons[7], 0);
  R(0).i[0] = 8;
  Run(kRawMap, 1, 12, 1, kI0);
  EXPECT_EQ(p.masks[7], 1 << 11);
  Run(kRawMap, 1, 13, 8);
  // Raw button 0 does not exist, so the call changes nothing and masks[0] keeps its starting
  // value.
  Run(kRawMap, 1, 1, 0);
  EXPECT_EQ(p.masks[7], 1 << 11);
  EXPECT_EQ(p.masks[0], 1 << 0);

  // The new assignment is what the input layer's button events now drive.
  elSystem::SetMappedButtons(1, 7, 1);
  // Raw index 7 now has bit 11 in its mask, so pressing it sets logical button 12.
  EXPECT_EQ(p.buttons[11], 1);
}

}  // namespace
