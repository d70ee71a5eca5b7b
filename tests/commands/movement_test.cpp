// Input-driven and parent-relative movement, through the CommandTable slots, on event 1 (self).
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kMove4Way = gamedata::opcodeOf("Move4Way");
constexpr int32_t kMove8Way = gamedata::opcodeOf("Move8Way");
constexpr int32_t kAccelerateX = gamedata::opcodeOf("AccelerateX");
constexpr int32_t kMove8WayFacing = gamedata::opcodeOf("Move8WayFacing");
constexpr int32_t kFollowParent = gamedata::opcodeOf("FollowParent");
constexpr int32_t kGetParentVelocity = gamedata::opcodeOf("GetParentVelocity");
constexpr int32_t kGetCombinedVelocity = gamedata::opcodeOf("GetCombinedVelocity");
constexpr int32_t kMove4WayKeys = gamedata::opcodeOf("Move4WayKeys");
constexpr int32_t kMove4WayPad1 = gamedata::opcodeOf("Move4WayPad1");
constexpr int32_t kMove4WayPad2 = gamedata::opcodeOf("Move4WayPad2");
constexpr int32_t kMove8WayKeys = gamedata::opcodeOf("Move8WayKeys");
constexpr int32_t kMove8WayPad1 = gamedata::opcodeOf("Move8WayPad1");
constexpr int32_t kMove8WayPad2 = gamedata::opcodeOf("Move8WayPad2");
constexpr int32_t kAccelerateXKeys = gamedata::opcodeOf("AccelerateXKeys");
constexpr int32_t kAccelerateXPad1 = gamedata::opcodeOf("AccelerateXPad1");
constexpr int32_t kAccelerateXPad2 = gamedata::opcodeOf("AccelerateXPad2");
constexpr int32_t kMove4WayPad = gamedata::opcodeOf("Move4WayPad");
constexpr int32_t kMove8WayPad = gamedata::opcodeOf("Move8WayPad");
constexpr int32_t kAccelerateXPad = gamedata::opcodeOf("AccelerateXPad");
constexpr int32_t kFollowParentRotated = gamedata::opcodeOf("FollowParentRotated");
constexpr int32_t kFollowParentCentred = gamedata::opcodeOf("FollowParentCentred");

constexpr int32_t kXnposSlot = 13;
constexpr int32_t kParentSlot = 59;
constexpr float kDiag = 2 * 0.7071f;

// Inputs of one frame: arrows and replay flags as bits (1 up, 2 right, 4 down, 8 left) and the
// X and Y axes of pads 1 and 3.
enum : int32_t { U = 1, R_ = 2, D = 4, L = 8 };
struct Input {
  int32_t arrows = 0, replay = 0;
  int32_t pad1X = 0, pad1Y = 0, pad3X = 0, pad3Y = 0;
};

void Apply(const Input& in) {
  Engine::sKArwU = (in.arrows & U) != 0;
  Engine::sKArwR = (in.arrows & R_) != 0;
  Engine::sKArwD = (in.arrows & D) != 0;
  Engine::sKArwL = (in.arrows & L) != 0;
  Engine::ReplayInput[Engine::ReplayUp] = (in.replay & U) != 0;
  Engine::ReplayInput[Engine::ReplayRight] = (in.replay & R_) != 0;
  Engine::ReplayInput[Engine::ReplayDown] = (in.replay & D) != 0;
  Engine::ReplayInput[Engine::ReplayLeft] = (in.replay & L) != 0;
  Engine::PadTable[1].X = in.pad1X;
  Engine::PadTable[1].Y = in.pad1Y;
  Engine::PadTable[3].X = in.pad3X;
  Engine::PadTable[3].Y = in.pad3Y;
}

using MovementTest = MovingScriptTest;

}  // namespace

TEST_F(MovementTest, FourAndEightDirections) {
  const float kStill = 9;  // the velocity before the command; kept only where nothing happens
  const struct {
    int32_t op;
    Input in;
    int32_t pad;  // A3
    float x, y;
  } cases[] = {
      // Vertical first, up over down, then left over right.
      {kMove4Way, {U | R_}, 0, 0, -2},
      {kMove4Way, {U | D | R_}, 0, 2, 0},   // up and down on the arrows cancel
      {kMove4Way, {L | R_}, 0, 0, 0},
      {kMove4Way, {}, 0, 0, 0},
      {kMove4Way, {0, U | D}, 0, 0, 0},     // and on the replay flags
      {kMove4Way, {D, U}, 0, 0, -2},        // one from each source is not "together"
      {kMove4Way, {D, 0, 0, -5}, 0, 0, -2}, // pad 1 up beats the down arrow
      {kMove4Way, {0, 0, -1, 0}, 0, -2, 0},
      {kMove4WayKeys, {R_, U, 0, -1}, 0, 2, 0},  // only the arrows count
      {kMove4WayKeys, {U | D | L}, 0, -2, 0},
      {kMove4WayPad1, {U, 0, 3, 0}, 0, 2, 0},
      {kMove4WayPad2, {U, 0, 3, 0}, 0, 0, 0},
      {kMove4WayPad, {0, 0, 0, 0, 4, 4}, 3, 0, 2},
      {kMove4WayPad, {U}, 7, kStill, kStill},  // no such pad: not even cleared
      {kMove4WayPad, {U}, 0, kStill, kStill},
      {kMove8Way, {U | L}, 0, -kDiag, -kDiag},
      {kMove8Way, {U | L | R_}, 0, 0, -2},      // left and right cancel, up stays
      {kMove8Way, {D, 0, 1, 0}, 0, kDiag, kDiag},
      {kMove8Way, {U | D | L}, 0, -2, 0},
      {kMove8Way, {R_}, 0, 2, 0},
      {kMove8Way, {0, D | L}, 0, -kDiag, kDiag},
      {kMove8WayKeys, {0, U | R_}, 0, 0, 0},
      {kMove8WayKeys, {D | R_}, 0, kDiag, kDiag},
      {kMove8WayPad1, {0, 0, -1, -1}, 0, -kDiag, -kDiag},
      {kMove8WayPad2, {0, 0, -1, -1}, 0, 0, 0},
      {kMove8WayPad, {0, 0, 0, 0, 1, -1}, 3, kDiag, -kDiag},
      {kMove8WayPad, {U}, -1, kStill, kStill},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " arrows " << c.in.arrows << " replay "
                                      << c.in.replay << " pad " << c.pad);
    Apply(c.in);
    R(1).cXadd = kStill;
    R(1).cYadd = kStill;
    Run(c.op, 200, 0, c.pad);
    EXPECT_FLOAT_EQ(R(1).cXadd, c.x);
    EXPECT_FLOAT_EQ(R(1).cYadd, c.y);
  }
  // The speed from a variable.
  Apply({L});
  R(1).f[0] = 0.5f;
  Run(kMove4Way, 999, kF0);
  EXPECT_EQ(R(1).cXadd, -0.5f);
}

TEST_F(MovementTest, EightDirectionsFacingTheWayTaken) {
  const struct {
    Input in;
    int32_t keypad;
  } cases[] = {
      {{D | R_}, 3}, {{}, 5}, {{U}, 8}, {{U | R_}, 9}, {{R_}, 6},
      {{D}, 2},      {{D | L}, 1}, {{L}, 4}, {{U | L}, 7}, {{L | R_}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in.arrows);
    Apply(c.in);
    R(1).cNowAnm = 77;
    Run(kMove8WayFacing, 100);
    EXPECT_EQ(R(1).cNowAnm, c.keypad);
  }
}

TEST_F(MovementTest, HorizontalAcceleration) {
  constexpr int32_t kNoPad = -1;
  R(1).f[0] = 0.25f;  // braking
  R(1).f[1] = 3;      // top speed for 160
  const struct {
    int32_t op;
    Input in;
    int32_t a1, a2, a4;  // top or pad, slot, braking slot
    float from, to;
  } cases[] = {
      // Clamped at the top speed.
      {kAccelerateXKeys, {R_}, 300, 0, 0, 2.8f, 3.0f},
      {kAccelerateXKeys, {R_}, 300, 0, 0, 0, 0.5f},
      {kAccelerateXKeys, {L}, 300, 0, 0, -2.8f, -3.0f},
      {kAccelerateXKeys, {L}, 300, 0, 0, 1, 0.5f},
      // Braking by half the acceleration, or by V[A4].
      {kAccelerateXKeys, {}, 300, 0, 0, 1, 0.75f},
      {kAccelerateXKeys, {}, 300, 0, kF0, -0.1f, 0},  // carried over zero and back, then snapped
      {kAccelerateXKeys, {}, 300, 0, 0, -1, -0.75f},
      {kAccelerateXKeys, {L | R_}, 300, 0, 0, 1, 0.75f},
      {kAccelerateXKeys, {0, R_, 1}, 300, 0, 0, 1, 0.75f},  // replay and pads do not count
      {kAccelerateXPad1, {R_, 0, -1}, 300, 0, 0, 0, -0.5f},
      {kAccelerateXPad2, {0, 0, -1}, 300, 0, 0, 1, 0.75f},
      {kAccelerateXPad, {0, 0, 0, 0, 1}, 3, kF0 + 1, 0, 2.8f, 3.0f},
      {kAccelerateXPad, {0, 0, 0, 0, 1}, 3, 0, 0, 0, 0},  // top speed 0 without A2
      {kAccelerateXPad, {0, 0, 0, 0, -1}, 3, 0, 0, 0, 0},
      {kAccelerateXPad, {}, 3, 0, kF0, 1, 0.75f},
      {kAccelerateXPad, {0, 0, 0, 0, 1}, 7, kF0 + 1, 0, 1, 1},  // no such pad: nothing
      {kAccelerateXPad, {0, 0, 0, 0, 1}, kNoPad, kF0 + 1, 0, 1, 1},
      // A soft top speed: above it, or when a step would pass it, the speed sinks by b.
      {kAccelerateX, {R_}, 300, 0, kF0, 2.8f, 2.55f},
      {kAccelerateX, {R_}, 300, 0, kF0, 3.1f, 3.0f},
      {kAccelerateX, {R_}, 300, 0, kF0, 3.25f, 3.0f},
      {kAccelerateX, {R_}, 300, 0, kF0, 4.0f, 3.75f},
      {kAccelerateX, {R_}, 300, 0, kF0, 1.0f, 1.5f},
      {kAccelerateX, {0, L}, 300, 0, kF0, -2.8f, -2.55f},
      {kAccelerateX, {0, 0, -1}, 300, 0, kF0, -3.1f, -3.0f},
      {kAccelerateX, {L}, 300, 0, kF0, -4.0f, -3.75f},
      {kAccelerateX, {L}, 300, 0, kF0, 0, -0.5f},
      {kAccelerateX, {L, 0, 1}, 300, 0, kF0, 0, -0.5f},  // left over right
      {kAccelerateX, {L | R_}, 300, 0, kF0, 1, 0.75f},
      {kAccelerateX, {}, 300, 0, 0, -0.1f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " arrows " << c.in.arrows << " from " << c.from);
    Apply(c.in);
    R(1).cXadd = c.from;
    Run(c.op, c.a1, c.a2, 50, c.a4);
    EXPECT_FLOAT_EQ(R(1).cXadd, c.to);
  }
  // Inside the snap window [T, T + b) the speed settles on the top.
  Apply({R_});
  R(1).cXadd = 3.2f;
  Run(kAccelerateX, 300, 0, 50, kF0);
  EXPECT_EQ(R(1).cXadd, 3.0f);
}

TEST_F(MovementTest, FollowingTheParent) {
  // Event 3's parent is event 2.
  R(3).cParent = -1;
  R(3).cInitX = 5;
  R(3).cInitY = -5;
  R(3).f[0] = 1;
  R(3).f[1] = 2;
  R(2).cXnpos = 100;
  R(2).cYnpos = 50;
  R(2).cXpos = 90;
  R(2).cYpos = 40;
  const auto run = [](int32_t op, int32_t a1, int32_t a2) { Script::CommandTable[op](3, a1, a2, 0, 0); };
  run(kFollowParent, 0, 0);
  EXPECT_EQ(R(3).cXnpos, 105.0f);
  EXPECT_EQ(R(3).cYnpos, 45.0f);
  EXPECT_EQ(R(3).cXpos, 95.0f);
  EXPECT_EQ(R(3).cYpos, 35.0f);
  EXPECT_EQ(R(3).cRetVal, 1);
  E(2).EventState = 300;
  run(kFollowParent, kF0, kF0 + 1);
  EXPECT_EQ(R(3).cXnpos, 106.0f);
  EXPECT_EQ(R(3).cYpos, 37.0f);
  EXPECT_EQ(R(3).cRetVal, 0);
  // Each offset is read anew: an offset that is the position itself has moved by then.
  R(3).cXnpos = 1;
  run(kFollowParent, kXnposSlot, 0);
  EXPECT_EQ(R(3).cXnpos, 106.0f);
  EXPECT_EQ(R(3).cXpos, 106.0f + 90 + 5);

  // Centred: the hot spots on each other instead of the start position.
  R(2).centerX = 10;
  R(2).centerY = 8;
  R(3).centerX = 4;
  R(3).centerY = 2;
  run(kFollowParentCentred, kF0, kF0 + 1);
  EXPECT_EQ(R(3).cXnpos, 1 + 6 + 100.0f);
  EXPECT_EQ(R(3).cYnpos, 2 + 6 + 50.0f);
  EXPECT_EQ(R(3).cXpos, 1 + 6 + 90.0f);
  EXPECT_EQ(R(3).cYpos, 2 + 6 + 40.0f);

  // Velocities.
  E(2).EventState = 400;
  R(2).cXadd = 1.5f;
  R(2).cYadd = -2;
  R(3).cXadd = 0.25f;
  R(3).cYadd = 1;
  run(kGetParentVelocity, kF0 + 2, kF0 + 3);
  EXPECT_EQ(R(3).f[2], 1.5f);
  EXPECT_EQ(R(3).f[3], -2.0f);
  EXPECT_EQ(R(3).cRetVal, 1);
  run(kGetCombinedVelocity, kF0 + 2, kF0 + 3);
  EXPECT_EQ(R(3).f[2], 1.75f);
  EXPECT_EQ(R(3).f[3], -1.0f);
  R(1).cXadd = 3;
  R(1).cYadd = -4;
  Run(kGetCombinedVelocity, kF0, kF0 + 1);  // no parent: the parent is self
  EXPECT_EQ(R(1).f[0], 6.0f);
  EXPECT_EQ(R(1).f[1], -8.0f);
  // The report looks at cParent after the moves: here the move rewrote it (2 -> event 5).
  E(5).EventState = 300;
  R(2).cXadd = 2;
  run(kGetParentVelocity, kParentSlot, 0);
  EXPECT_EQ(R(3).cParent, 2);
  EXPECT_EQ(R(3).cRetVal, 0);

  // A parent outside the table: nothing moves, and it is not active.
  R(1).cParent = 5000;
  R(1).cXnpos = 7;
  R(1).f[0] = -1;
  for (int32_t op : {kFollowParent, kFollowParentCentred, kGetParentVelocity, kGetCombinedVelocity,
                     kFollowParentRotated}) {
    SCOPED_TRACE(op);
    R(1).cRetVal = 9;
    Run(op, kF0, kF0 + 1);
    EXPECT_EQ(R(1).cXnpos, 7.0f);
    EXPECT_EQ(R(1).f[0], -1.0f);
    EXPECT_EQ(R(1).cRetVal, 0);
  }
}

TEST_F(MovementTest, FollowingTheParentRotated) {
  // Parent event 2 at (100, 50) with its hot spot at (8, 6); self's hot spot at (4, 2). The offset
  // from the parent's centre is (V[A1] + 4 - 8, V[A2] + 2 - 6).
  R(3).cParent = -1;
  R(3).centerX = 4;
  R(3).centerY = 2;
  R(3).cXpos = -1;
  R(2).cXnpos = 100;
  R(2).cYnpos = 50;
  R(2).centerX = 8;
  R(2).centerY = 6;
  const double h = 0.70710678118654752;
  const struct {
    int32_t units, dAngle, exact;
    float f0, f1;
    double x, y;  // where self's centre ends, from the parent's
  } cases[] = {
      {256, 0, 1, 14, 4, 10, 0},
      {256, 0, 0, 14, 4, 10, 0},
      {256, 64, 0, 14, 4, 0, 10},  // a quarter turn clockwise on the screen: below
      {256, 64, 1, 14, 4, 0, 10},
      {256, 128 + 256, 0, 14, 4, -10, 0},
      {4096, 1024, 0, 14, 4, 0, 10},
      {4096, 1024, 1, 14, 4, 0, 10},
      {4096, -2048, 1, 14, 4, -10, 0},
      {256, 0, 1, 10, 0, 6, -4},
      {256, 32, 1, 10, 0, 6 * h + 4 * h, 6 * h - 4 * h},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.units << " units, dAngle " << c.dAngle << " exact " << c.exact);
    Angle::SetUnits(c.units);
    R(2).dAngle = c.dAngle;
    R(3).dAngle = 0;
    R(3).f[0] = c.f0;
    R(3).f[1] = c.f1;
    Script::CommandTable[kFollowParentRotated](3, kF0, kF0 + 1, 0, c.exact);
    EXPECT_NEAR(R(3).cXnpos + R(3).centerX - 108.0, c.x, 1e-4);
    EXPECT_NEAR(R(3).cYnpos + R(3).centerY - 56.0, c.y, 1e-4);
    EXPECT_EQ(R(3).dAngle, 0);
    EXPECT_EQ(R(3).cXpos, -1.0f);
    EXPECT_EQ(R(3).cRetVal, 1);
  }
  // The table rotation cuts the length to hundredths; the exact one does not. A3 copies dAngle.
  Angle::SetUnits(256);
  R(2).dAngle = 0;
  R(2).centerX = R(3).centerX;
  R(2).centerY = R(3).centerY;
  R(3).f[0] = 1.237f;
  R(3).f[1] = 0;
  Script::CommandTable[kFollowParentRotated](3, kF0, kF0 + 1, 0, 0);
  EXPECT_FLOAT_EQ(R(3).cXnpos, 101.23f);
  R(2).dAngle = 5;
  E(2).EventState = 300;
  Script::CommandTable[kFollowParentRotated](3, kF0, kF0 + 1, 1, 1);
  EXPECT_EQ(R(3).dAngle, 5);
  EXPECT_EQ(R(3).cRetVal, 0);
  R(2).dAngle = 0;
  Script::CommandTable[kFollowParentRotated](3, kF0, kF0 + 1, 0, 1);
  EXPECT_FLOAT_EQ(R(3).cXnpos, 101.237f);
}
