// The arithmetic commands the engine has so far, through their CommandTable slots.
#include <gtest/gtest.h>

#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kMulVar = 15;
constexpr int32_t kSubVar = 32;

class ArithmeticTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Engine::cEvtID = 1;
    Sprite(1, 2);
    Sprite(3, 2);
  }
  static void Run(int32_t op, int32_t a1, int32_t a2, int32_t a3, int32_t a4 = 0) {
    Script::CommandTable[op](1, a1, a2, a3, a4);
  }
};

}  // namespace

TEST_F(ArithmeticTest, SetVar) {
  Run(kSetVar, kF0, 0, -250);
  EXPECT_EQ(R(1).f[0], -2.5f);
  Run(kSetVar, kI0, 0, -250);
  EXPECT_EQ(R(1).i[0], -2);
  Run(kSetVar, kI0 + 1, kF0, 999);  // from a variable
  EXPECT_EQ(R(1).i[1], -2);
  // Into another event: the value is still read from self.
  R(3).f[0] = 8.0f;
  Run(kSetVar, kF0 + 1, kF0, 0, 3);
  EXPECT_EQ(R(3).f[1], -2.5f);
  EXPECT_EQ(R(1).f[1], 0.0f);
  Run(kSetVar, kF0, 0, 100, 50);  // no such event: nothing
  Run(kSetVar, 700, 0, 100);      // no such slot: nothing
  EXPECT_EQ(R(1).f[0], -2.5f);
}

TEST_F(ArithmeticTest, CombiningCommands) {
  const struct {
    int32_t op, slot;
    float start;
    int32_t a3;
    float result;
  } cases[] = {
      {kAddVar, kI0, 3, 150, 4},         // 4.5 truncated
      {kAddVar, kF0, 0.1f, 20, 0.3f},    // the variable in single precision, the sum rounded
      {kSubVar, kI0, 3, 150, 1},
      {kSubVar, kF0, 1, 250, -1.5f},
      {kMulVar, kI0, 3, 150, 4},
      {kMulVar, kF0, -2, 125, -2.5f},
      {kAddVar, kG0, 16777216, 100, 16777216},  // 2^24 + 1 travels as a float
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " slot " << c.slot);
    Var::Set(R(1), c.slot, c.start);
    Run(c.op, c.slot, 0, c.a3);
    EXPECT_EQ(static_cast<float>(Var::Get(R(1), c.slot)), c.result);
  }
  // The operand from a variable.
  R(1).f[1] = 0.5f;
  R(1).i[0] = 7;
  Run(kAddVar, kI0, kF0 + 1, 9999);
  EXPECT_EQ(R(1).i[0], 7);
  Run(kMulVar, kI0, kF0 + 1, 9999);
  EXPECT_EQ(R(1).i[0], 3);
}
