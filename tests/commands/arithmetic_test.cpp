// The variable and arithmetic commands, through their CommandTable slots.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "commands/arithmetic.h"
#include "core/angles.h"
#include "core/random.h"
#include "support/fakes.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kGetEventVar = gamedata::opcodeOf("GetEventVar");
constexpr int32_t kMulVar = gamedata::opcodeOf("MulVar");
constexpr int32_t kRandomVar = gamedata::opcodeOf("RandomVar");
constexpr int32_t kAndVar = gamedata::opcodeOf("AndVar");
constexpr int32_t kXorVar = gamedata::opcodeOf("XorVar");
constexpr int32_t kAddVarLimited = gamedata::opcodeOf("AddVarLimited");
constexpr int32_t kSubVar = gamedata::opcodeOf("SubVar");
constexpr int32_t kSubVarLimited = gamedata::opcodeOf("SubVarLimited");
constexpr int32_t kDecayVar = gamedata::opcodeOf("DecayVar");
constexpr int32_t kAddRandomVar = gamedata::opcodeOf("AddRandomVar");
constexpr int32_t kGetDigit = gamedata::opcodeOf("GetDigit");
constexpr int32_t kShiftRightVar = gamedata::opcodeOf("ShiftRightVar");
constexpr int32_t kShiftLeftVar = gamedata::opcodeOf("ShiftLeftVar");
constexpr int32_t kOrVar = gamedata::opcodeOf("OrVar");
constexpr int32_t kSetEventVar = gamedata::opcodeOf("SetEventVar");
constexpr int32_t kDivVar = gamedata::opcodeOf("DivVar");
constexpr int32_t kClampVarMagnitude = gamedata::opcodeOf("ClampVarMagnitude");
constexpr int32_t kMulAddVar = gamedata::opcodeOf("MulAddVar");
constexpr int32_t kAbsVar = gamedata::opcodeOf("AbsVar");
constexpr int32_t kSetArrayItem = gamedata::opcodeOf("SetArrayItem");
constexpr int32_t kSetArrayItemAt = gamedata::opcodeOf("SetArrayItemAt");
constexpr int32_t kGetArrayItem = gamedata::opcodeOf("GetArrayItem");
constexpr int32_t kGetDateTime = gamedata::opcodeOf("GetDateTime");
constexpr int32_t kModVar = gamedata::opcodeOf("ModVar");
constexpr int32_t kGetSin256 = gamedata::opcodeOf("GetSin256");
constexpr int32_t kGetCos256 = gamedata::opcodeOf("GetCos256");
constexpr int32_t kGetSin4096 = gamedata::opcodeOf("GetSin4096");
constexpr int32_t kGetCos4096 = gamedata::opcodeOf("GetCos4096");
constexpr int32_t kRandomBetween = gamedata::opcodeOf("RandomBetween");

constexpr int32_t kEvtID = 9;
constexpr int32_t kXpos = 10;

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
  static double V(int32_t slot) { return Var::Get(R(1), slot); }
  static float F(int32_t slot) { return static_cast<float>(V(slot)); }
  static void SetV(int32_t slot, float v) { Var::Set(R(1), slot, v); }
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
      {kDivVar, kF0, 3, 200, 1.5f},
      {kDivVar, kI0, 7, 200, 3},
      {kDivVar, kF0, -1, 300, static_cast<float>(-1.0 / 3.0)},
      // A zero divisor: infinity with the dividend's sign, NaN for 0/0; an integer variable
      // takes the machine's conversion of it.
      {kDivVar, kF0, 5, 0, std::numeric_limits<float>::infinity()},
      {kDivVar, kF0, -5, 0, -std::numeric_limits<float>::infinity()},
      {kDivVar, kI0, 5, 0, static_cast<float>(INT32_MIN)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " slot " << c.slot << " start " << c.start);
    SetV(c.slot, c.start);
    Run(c.op, c.slot, 0, c.a3);
    EXPECT_EQ(F(c.slot), c.result);
  }
  SetV(kF0, 0);
  Run(kDivVar, kF0, 0, 0);
  EXPECT_TRUE(std::isnan(R(1).f[0]));
  // The operand from a variable.
  R(1).f[1] = 0.5f;
  R(1).i[0] = 7;
  Run(kAddVar, kI0, kF0 + 1, 9999);
  EXPECT_EQ(R(1).i[0], 7);
  Run(kMulVar, kI0, kF0 + 1, 9999);
  EXPECT_EQ(R(1).i[0], 3);
  Run(kDivVar, kI0, kF0 + 1, 9999);
  EXPECT_EQ(R(1).i[0], 6);
}

TEST_F(ArithmeticTest, EventVariables) {
  R(0).f[0] = 10;
  R(2).f[0] = 20;
  R(5).f[0] = 50;
  R(3).f[0] = 30;
  R(1).i[1] = 3;
  R(2).cXpos = 7.5f;
  const struct {
    int32_t a2, a3, a4;
    float result;
  } reads[] = {
      {-7, kF0, 0, 10},       // any negative number: the event before self
      {0, kF0, 0, 20},        // 0: the event after self
      {5, kF0, 0, 50},        // an event itself
      {5, kF0, kI0 + 1, 30},  // the event variable wins over A2
      {0, kXpos, 0, 7.5f},    // event fields are reachable
      {-1, kEvtID, 0, 0},     // the event's own number, not the running one
      {5, kEvtID, 0, 5},
      {50, kF0, 0, 0},        // outside the table: nothing to read
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(::testing::Message() << "A2 " << c.a2 << " A3 " << c.a3 << " A4 " << c.a4);
    R(1).f[2] = -1;
    Run(kGetEventVar, kF0 + 2, c.a2, c.a3, c.a4);
    EXPECT_EQ(R(1).f[2], c.result);
  }

  // SetEventVar: the value and the event number both come from self; A4 = 0 names event 0.
  R(1).f[3] = 4.25f;
  Run(kSetEventVar, kF0 + 1, kF0 + 3, 0, kI0 + 1);
  EXPECT_EQ(R(3).f[1], 4.25f);
  Run(kSetEventVar, kI0 + 5, 0, 150, 0);
  EXPECT_EQ(R(0).i[5], 1);
  EXPECT_EQ(R(1).i[5], 0);
  R(1).i[1] = 99;  // no such event: nothing
  Run(kSetEventVar, kF0, 0, 150, kI0 + 1);
  EXPECT_EQ(R(1).f[0], 0.0f);
}

TEST_F(ArithmeticTest, ModVar) {
  const struct {
    int32_t dividend;
    int32_t a4;
    int32_t result;
  } cases[] = {
      {-7, 300, -1},  // the remainder takes the dividend's sign
      {7, 300, 1},
      {7, -300, 1},
      {7, 350, 1},    // the divisor 3.5 truncates to 3
      {7, 50, 42},    // the divisor truncates to 0: the variable keeps its value
      {INT32_MIN, -100, 0},  // the one quotient that does not fit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dividend << " mod " << c.a4);
    R(1).i[0] = 42;
    R(1).i[1] = c.dividend;
    Run(kModVar, kI0, kI0 + 1, 0, c.a4);
    EXPECT_EQ(R(1).i[0], c.result);
  }
  R(1).f[0] = 2.9f;  // the divisor from a variable, truncated
  R(1).i[1] = 11;
  Run(kModVar, kI0, kI0 + 1, kF0, 9999);
  EXPECT_EQ(R(1).i[0], 1);
}

TEST_F(ArithmeticTest, LimitedAndDecayingForms) {
  const struct {
    int32_t op;
    float start;
    int32_t a3, a4;
    float result;
  } cases[] = {
      // AddVarLimited: a limit of 0 or above caps from above, a negative one from below.
      {kAddVarLimited, 1, 200, 0, 0},
      {kAddVarLimited, -5, 200, 0, -3},
      {kAddVarLimited, 1, 200, 250, 2.5f},
      {kAddVarLimited, 1, -1000, -500, -5},
      {kAddVarLimited, 1, 1000, -500, 11},
      // SubVarLimited: the other way round.
      {kSubVarLimited, 1, 200, 0, 0},
      {kSubVarLimited, 5, 200, 0, 3},
      {kSubVarLimited, 1, -1000, -500, -5},
      {kSubVarLimited, -10, 100, -500, -11},
      // DecayVar toward 0, never into (-L, L).
      {kDecayVar, 0.75f, 50, 0, 0.25f},
      {kDecayVar, 0.25f, 50, 0, 0},
      {kDecayVar, 0.25f, 25, 50, 0.5f},
      {kDecayVar, 0, 25, 50, 0.5f},  // zero counts as the positive side
      {kDecayVar, -0.75f, 50, 0, -0.25f},
      {kDecayVar, -0.25f, 50, 0, 0},
      {kDecayVar, -3, 50, 100, -2.5f},
      {kDecayVar, -1.25f, 50, 100, -1},
      {kDecayVar, 0.1f, 20, 0, 0},
      // ClampVarMagnitude
      {kClampVarMagnitude, -7, 500, 0, -5},
      {kClampVarMagnitude, 3, 500, 0, 3},
      {kClampVarMagnitude, 7, 500, 0, 5},
      {kClampVarMagnitude, -3, 500, 0, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " start " << c.start << " A3 " << c.a3
                                      << " A4 " << c.a4);
    R(1).f[0] = c.start;
    Run(c.op, kF0, 0, c.a3, c.a4);
    EXPECT_EQ(R(1).f[0], c.result);
  }
  // The band edge from the negative side keeps its sign: -L even for L = 0.
  R(1).f[0] = -0.25f;
  Run(kDecayVar, kF0, 0, 50, 0);
  EXPECT_TRUE(std::signbit(R(1).f[0]));
}

TEST_F(ArithmeticTest, MulAddAndAbs) {
  R(1).f[0] = 2;
  R(1).f[1] = 0.5f;
  Run(kMulAddVar, kF0, 0, 150, kF0 + 1);  // 0.5 x 2 + 1.5
  EXPECT_EQ(R(1).f[0], 2.5f);
  Run(kMulAddVar, kF0, 0, 100, 0);  // no factor variable: factor 0
  EXPECT_EQ(R(1).f[0], 1.0f);
  R(1).f[2] = 0.1f;  // the addend from a variable, in single precision
  Run(kMulAddVar, kF0, kF0 + 2, 0, 0);
  EXPECT_EQ(R(1).f[0], 0.1f);

  R(1).f[1] = -3.75f;
  Run(kAbsVar, kF0, kF0 + 1, 0);
  EXPECT_EQ(R(1).f[0], 3.75f);
  Run(kAbsVar, kI0, kF0 + 1, 0);
  EXPECT_EQ(R(1).i[0], 3);
}

TEST_F(ArithmeticTest, BitsAndShifts) {
  const struct {
    int32_t op, value, a3;
    int32_t result;
  } bits[] = {
      {kAndVar, 0b1101, 0b0110, 0b0100},
      {kXorVar, 0b1101, 0b0110, 0b1011},
      {kOrVar, 0b1101, 0b0110, 0b1111},
      {kAndVar, -1, 0x00FF00, 0x00FF00},
      {kXorVar, 5, -1, -6},
  };
  for (const auto& c : bits) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " " << c.value << ", " << c.a3);
    R(1).i[1] = c.value;
    Run(c.op, kI0, kI0 + 1, c.a3, 0);
    EXPECT_EQ(R(1).i[0], c.result);
  }
  R(1).i[1] = 12;
  R(1).f[2] = 10.9f;  // the mask from a variable, truncated
  Run(kOrVar, kI0, kI0 + 1, 9999, kF0 + 2);
  EXPECT_EQ(R(1).i[0], 14);

  const struct {
    int32_t op, value, count, result;
  } shifts[] = {
      {kShiftRightVar, -8, 1, -4},  // the sign bit is copied in
      {kShiftRightVar, -8, 33, -4},  // counts are taken mod 32
      {kShiftRightVar, 256, 4, 16},
      {kShiftRightVar, -1, 31, -1},
      {kShiftLeftVar, 3, 2, 12},
      {kShiftLeftVar, 1, 31, INT32_MIN},  // within 32 bits
      {kShiftLeftVar, 3, 32, 3},
      {kShiftLeftVar, -1, 4, -16},
  };
  for (const auto& c : shifts) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " " << c.value << " by " << c.count);
    R(1).i[0] = c.value;
    R(1).i[1] = 0;
    Run(c.op, kI0, c.count, kI0 + 1);  // into the target variable, the source untouched
    EXPECT_EQ(R(1).i[1], c.result);
    EXPECT_EQ(R(1).i[0], c.value);
  }
  R(1).i[0] = 5;
  Run(kShiftLeftVar, kI0, 1, 0);  // no target: back into the source
  EXPECT_EQ(R(1).i[0], 10);
}

TEST_F(ArithmeticTest, GetDigit) {
  const struct {
    int32_t value, place, digit, retVal;
  } cases[] = {
      {1234, 2, 3, 1},  {1234, 5, 0, 0},  {1234, 4, 1, 1}, {1234, 0, 4, 1}, {1234, 1, 4, 1},
      {0, 1, 0, 1},     {0, 0, 0, 1},     {0, 2, 0, 0},    {-56, 1, 6, 1},  {-56, 2, 5, 1},
      {2147483647, 10, 2, 1},
      {INT32_MIN, 1, 8, 1},  // -2^31 has the digits of 2^31
      {1234, 11, 0, 0},      // no such place: a leading zero
      {1234, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " place " << c.place);
    R(1).i[0] = c.value;
    R(1).i[1] = -1;
    R(1).cRetVal = -1;
    Run(kGetDigit, kI0, c.place, kI0 + 1);
    EXPECT_EQ(R(1).i[1], c.digit);
    EXPECT_EQ(R(1).cRetVal, c.retVal);
  }
}

TEST_F(ArithmeticTest, RandomNumbers) {
  // Each command draws exactly one number and scales it as the engine does. From seed 12345 the
  // generator gives 7584, 19164 and 25795, fractions of 32768.
  Random::Seed(12345);
  Run(kRandomVar, kF0, 100, 300);
  EXPECT_EQ(R(1).f[0], 1.462890625f);  // 1 + 7584 / 32768 * (3 - 1)
  R(1).f[1] = 10;
  Run(kAddRandomVar, kF0 + 1, -50, 50);
  EXPECT_EQ(R(1).f[1], 10.0848388671875f);  // 10 + (-0.5 + 19164 / 32768 * (0.5 + 0.5))
  R(1).f[2] = 2;
  R(1).f[3] = -6;
  Run(kRandomBetween, kF0 + 4, kF0 + 2, kF0 + 3);
  EXPECT_EQ(R(1).f[4], -4.297607421875f);  // 2 + 25795 / 32768 * (-6 - 2)
  EXPECT_EQ(Random::state, 0xE4C31152u);   // three steps, no more

  // The ends of the range: the lower end is reached, the upper one is not. The next number after
  // 0xA170F641 is 0, after 0xF01BF641 it is 32767.
  Random::state = 0xA170F641u;
  Run(kRandomVar, kF0, 100, 300);
  EXPECT_EQ(R(1).f[0], 1.0f);
  Random::state = 0xF01BF641u;
  Run(kRandomVar, kF0, 100, 300);
  EXPECT_LT(R(1).f[0], 3.0f);
  EXPECT_GT(R(1).f[0], 2.999f);
}

TEST_F(ArithmeticTest, SinesOfTheFixedCircles) {
  Angle::BuildAllTables();
  const struct {
    int32_t op, angle;
    double expected;
  } cases[] = {
      {kGetSin256, 64, Angle::SinTable256[64]},
      {kGetSin256, 300, Angle::SinTable256[44]},
      {kGetSin256, -1, Angle::SinTable256[255]},
      {kGetCos256, 64, Angle::SinTable256[128]},  // about 1.2e-16, not exactly 0
      {kGetCos256, 0, 1.0},
      {kGetCos256, 255, Angle::SinTable256[319]},
      {kGetSin4096, 1024, 1.0},
      {kGetSin4096, 5000, Angle::SinTable4096[904]},
      {kGetCos4096, 4095, Angle::SinTable4096[5119]},
      {kGetCos4096, INT32_MIN, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " angle " << c.angle);
    Run(c.op, kF0, 0, c.angle);
    EXPECT_EQ(R(1).f[0], static_cast<float>(c.expected));
  }
  EXPECT_NE(Angle::SinTable256[128], 0.0);
  EXPECT_NE(R(1).f[0], 0.0f);
  // The angle from a variable, truncated; the tables do not follow the scene's angle system.
  Angle::SetUnits(4096);
  R(1).f[1] = 64.9f;
  Run(kGetSin256, kF0, kF0 + 1, 9999);
  EXPECT_EQ(R(1).f[0], 1.0f);
  Angle::SetUnits(256);
}

TEST_F(ArithmeticTest, GetDateTime) {
  platform::ScopedServices services;
  services.clock.date = platform::LocalTime{2026, 12, 19, 4, 31, 7, 250, 6};
  Run(kGetDateTime, kI0 + 2, 0, 0);
  const int32_t expected[] = {0, 0, 2026, 12, 19, 4, 31, 7, 250, 6, 0};
  for (int k = 0; k < 11; ++k) EXPECT_EQ(R(1).i[k], expected[k]) << k;
  Run(kGetDateTime, 678, 0, 0);  // a block that runs past the slots writes only what exists

  // Without a clock nothing is written.
  platform::services().clock = nullptr;
  Run(kGetDateTime, kI0 + 12, 0, 0);
  EXPECT_EQ(R(1).i[12], 0);
}

TEST_F(ArithmeticTest, DataHolderArrays) {
  // Entries 4, 5 and 6 are data holders; 7 is not; 8 is the scratch entry.
  for (int32_t e : {4, 5, 6}) {
    E(e).EventKind = Event::Kind::DataHolder;
    E(e).EventState = Event::State::DataHolder;
  }
  E(8).EventKind = Event::Kind::DataHolder;
  auto element = [](int32_t e, int32_t k) { return E(e).body.floats[k]; };

  const struct {
    int32_t base, address;
    int32_t entry, index;  // -1: nothing stored
  } stores[] = {
      {4, 600, 6, 88},   // two entries further on
      {4, 0, 4, 0},
      {4, 255, 4, 255},
      {4, 256, 5, 0},
      {4, -1, -1, 0},    // negative addresses name nothing
      {4, 800, -1, 0},   // entry 7 is no data holder
      {6, 512, -1, 0},   // entry 8 is the scratch entry
      {6, 100000, -1, 0},
      {-1, 256, -1, 0},  // entry 0 is no data holder either
      {INT32_MAX, INT32_MAX, -1, 0},
  };
  float value = 1.0f;
  for (const auto& c : stores) {
    SCOPED_TRACE(::testing::Message() << "base " << c.base << " address " << c.address);
    value += 1.0f;
    R(1).i[0] = c.address;
    R(1).f[0] = value;
    R(1).cRetVal = -1;
    const EventEntry before8 = E(8);
    const EventEntry before7 = E(7);
    Run(kSetArrayItemAt, c.base, kI0, kF0, 0);
    if (c.entry > 0) {
      EXPECT_EQ(R(1).cRetVal, 1);
      EXPECT_EQ(element(c.entry, c.index), value);
      // Reading it back.
      R(1).f[1] = 0;
      Run(kGetArrayItem, kF0 + 1, c.base, 0, c.address);
      EXPECT_EQ(R(1).f[1], value);
      EXPECT_EQ(R(1).cRetVal, 1);
    } else {
      EXPECT_EQ(R(1).cRetVal, 0);
      EXPECT_EQ(std::memcmp(&before8, &E(8), sizeof(EventEntry)), 0);
      EXPECT_EQ(std::memcmp(&before7, &E(7), sizeof(EventEntry)), 0);
      R(1).f[1] = -7;
      R(1).cRetVal = -1;
      Run(kGetArrayItem, kF0 + 1, c.base, 0, c.address);
      EXPECT_EQ(R(1).f[1], -7.0f);
      EXPECT_EQ(R(1).cRetVal, 0);
    }
  }
  // SetArrayItem: the literal address and a literal value in hundredths, stored as float bits.
  Run(kSetArrayItem, 4, 300, 0, -125);
  EXPECT_EQ(element(5, 44), -1.25f);
  EXPECT_EQ(R(1).cRetVal, 1);
  // GetArrayItem with the address from a variable, into an integer variable.
  R(1).f[2] = 300.7f;
  Run(kGetArrayItem, kI0 + 3, 4, kF0 + 2, 9999);
  EXPECT_EQ(R(1).i[3], -1);
  Run(kSetArrayItem, 4, -1, 0, 100);
  EXPECT_EQ(R(1).cRetVal, 0);
}
