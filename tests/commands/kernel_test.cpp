// The command kernel's operand readers, variable access and line-counter helpers.
#include "commands/kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/script_fixture.h"

using namespace testing_script;

namespace {

class KernelTest : public ScriptTest {
 protected:
  // The record's words run from 0x3F800000, which is 1.0f, up to about 1.14f, so each is a normal
  // float as well as a distinct int. An access that lands on the wrong word therefore shows up as
  // a wrong value.
  void SetUp() override {
    ScriptTest::SetUp();
    Engine::cEvtID = 1;
    Sprite(1, 2);
    // Every word of the record distinct, as ints and as floats.
    for (int w = 0; w < 256; ++w) E(1).body.words[w] = 0x3F800000 + w * 0x1234;
    for (int k = 0; k < Engine::kGlobalVarCount; ++k) Engine::GlobalVars[k] = 1000 + k;
  }
};

}  // namespace

// The kernel reaches the variable arrays without a table call; for every slot it must give what
// the tables give, for reads and for writes.
TEST_F(KernelTest, VariableAccessAgreesWithTheTablesForEverySlot) {
  // The values cover truncation on both sides of zero, a number too large for int32, NaN, and the
  // edge of exact float integers: 16777217 has no float of its own and becomes 16777216.
  const float values[] = {2.9f, -2.9f, 1e10f, std::numeric_limits<float>::quiet_NaN(), 16777217.0f};
  for (int32_t slot = 0; slot < Var::kSlotCount; ++slot) {
    const double viaTable = Var::VarGetTable[slot](R(1));
    const double viaKernel = Script::Get(R(1), slot);
    // NaN compares unequal even to itself, so it needs its own check.
    if (std::isnan(viaTable)) {
      EXPECT_TRUE(std::isnan(viaKernel)) << slot;
    } else {
      EXPECT_EQ(viaKernel, viaTable) << slot;
    }
    for (float v : values) {
      const EventEntry before = E(1);
      int32_t globalsBefore[Engine::kGlobalVarCount];
      std::memcpy(globalsBefore, Engine::GlobalVars, sizeof globalsBefore);
      Var::VarSetTable[slot](R(1), v);
      const EventEntry afterTable = E(1);
      int32_t globalsAfterTable[Engine::kGlobalVarCount];
      std::memcpy(globalsAfterTable, Engine::GlobalVars, sizeof globalsAfterTable);
      // Both writes must start from the same state, or the second would be judged on what the
      // first left behind.
      E(1) = before;
      std::memcpy(Engine::GlobalVars, globalsBefore, sizeof globalsBefore);
      Script::Set(R(1), slot, v);
      // Compares the whole entry byte by byte, which also catches a stray write to another field
      // and works for stored NaNs.
      EXPECT_EQ(std::memcmp(&E(1), &afterTable, sizeof(EventEntry)), 0) << slot << " " << v;
      EXPECT_EQ(std::memcmp(Engine::GlobalVars, globalsAfterTable, sizeof globalsAfterTable), 0)
          << slot << " " << v;
      E(1) = before;
      std::memcpy(Engine::GlobalVars, globalsBefore, sizeof globalsBefore);
    }
  }
  // Slots outside the tables read 0 and ignore writes.
  const EventEntry before = E(1);
  for (int32_t slot : {-1, 680, 1000, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(Script::Get(R(1), slot), 0.0);
    Script::Set(R(1), slot, 5.0f);
  }
  EXPECT_EQ(std::memcmp(&E(1), &before, sizeof(EventEntry)), 0);
}

TEST_F(KernelTest, OperandReaders) {
  R(1).f[0] = -7.9f;
  R(1).i[0] = 42;
  EXPECT_DOUBLE_EQ(Script::ScaledOperand(R(1), 150, 0), 1.5);
  EXPECT_DOUBLE_EQ(Script::ScaledOperand(R(1), -250, 0), -2.5);
  // A value read from a variable is not scaled by 100. The cast is needed because -7.9f widened to
  // double differs from the double -7.9.
  EXPECT_EQ(Script::ScaledOperand(R(1), 150, kF0), static_cast<double>(-7.9f));
  EXPECT_EQ(Script::ScaledOperand(R(1), 150, kI0), 42.0);
  EXPECT_EQ(Script::PlainOperand(R(1), 150, 0), 150);
  EXPECT_EQ(Script::PlainOperand(R(1), 150, kF0), -7);
  R(1).f[0] = 3e9f;
  EXPECT_EQ(Script::PlainOperand(R(1), 150, kF0), INT32_MIN);  // as the machine converted it
  R(1).f[0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Script::PlainOperand(R(1), 150, kF0), INT32_MIN);
}

// LineTarget leaves pc one below the requested line, and a negative line ends the run just as
// EndRun does, with pc 50. INT32_MIN has to take that path, since subtracting 1 from it would
// overflow.
TEST_F(KernelTest, LineCounterAndEvents) {
  Script::LineTarget(R(1), 0);
  EXPECT_EQ(R(1).pc, -1);
  Script::LineTarget(R(1), 49);
  EXPECT_EQ(R(1).pc, 48);
  Script::LineTarget(R(1), 50);
  EXPECT_EQ(R(1).pc, 49);
  Script::LineTarget(R(1), -1);
  EXPECT_EQ(R(1).pc, 50);
  Script::LineTarget(R(1), INT32_MIN);
  EXPECT_EQ(R(1).pc, 50);
  Script::LineTarget(R(1), INT32_MAX);
  EXPECT_EQ(R(1).pc, INT32_MAX - 1);
  Script::EndRun(R(1));
  EXPECT_EQ(R(1).pc, 50);

  EXPECT_EQ(Script::Record(8), &R(8));  // the scratch entry
  EXPECT_EQ(Script::Record(9), nullptr);
  EXPECT_EQ(Script::Record(-1), nullptr);
  E(3).EventState = 300;
  EXPECT_EQ(Script::StateOf(3), 300);
  EXPECT_EQ(Script::StateOf(100), 0);

  // The inclusive first..last becomes a half-open range clipped to the 9 entries: -4..1 gives 0 to
  // 2 and 6..100 gives 6 to 9. A reversed pair is empty.
  const struct {
    int32_t first, last, begin, end;
  } ranges[] = {{2, 5, 2, 6}, {5, 2, 0, 0}, {3, 3, 3, 4}, {-4, 1, 0, 2}, {6, 100, 6, 9},
                {INT32_MIN, INT32_MAX, 0, 9}, {20, 30, 9, 9}};
  for (const auto& r : ranges) {
    const Event::IndexRange got = Script::EventRange(r.first, r.last);
    EXPECT_EQ(got.size(), r.end - r.begin) << r.first << ".." << r.last;
    // For an empty range only the size is fixed, so where it begins is not checked.
    if (!got.empty()) {
      EXPECT_EQ(got.begin, r.begin);
      EXPECT_EQ(got.end, r.end);
    }
  }
}
