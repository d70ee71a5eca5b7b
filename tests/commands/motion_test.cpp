// Motion commands, each called through its CommandTable slot on event 1 (self).
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kApplyVelocity = gamedata::opcodeOf("ApplyVelocity");
constexpr int32_t kApplyVelocityWithParent = gamedata::opcodeOf("ApplyVelocityWithParent");
constexpr int32_t kKeepInsideArea = gamedata::opcodeOf("KeepInsideArea");
constexpr int32_t kAimAtEvent = gamedata::opcodeOf("AimAtEvent");
constexpr int32_t kSetPolar256 = gamedata::opcodeOf("SetPolar256");
constexpr int32_t kAddPolar256 = gamedata::opcodeOf("AddPolar256");
constexpr int32_t kGetAngleTo256 = gamedata::opcodeOf("GetAngleTo256");
constexpr int32_t kSetPolar128 = gamedata::opcodeOf("SetPolar128");
constexpr int32_t kAddPolar128 = gamedata::opcodeOf("AddPolar128");
constexpr int32_t kGetAngleTo128 = gamedata::opcodeOf("GetAngleTo128");
constexpr int32_t kSetPolar64 = gamedata::opcodeOf("SetPolar64");
constexpr int32_t kGetAngleTo64 = gamedata::opcodeOf("GetAngleTo64");
constexpr int32_t kSetPolar32 = gamedata::opcodeOf("SetPolar32");
constexpr int32_t kGetAngleTo32 = gamedata::opcodeOf("GetAngleTo32");
constexpr int32_t kSetPolar16 = gamedata::opcodeOf("SetPolar16");
constexpr int32_t kAddPolar16 = gamedata::opcodeOf("AddPolar16");
constexpr int32_t kGetAngleTo16 = gamedata::opcodeOf("GetAngleTo16");
constexpr int32_t kGetDistanceTo = gamedata::opcodeOf("GetDistanceTo");
constexpr int32_t kMoveToMouse = gamedata::opcodeOf("MoveToMouse");
constexpr int32_t kMovePolar = gamedata::opcodeOf("MovePolar");
constexpr int32_t kMoveAlongAngle256 = gamedata::opcodeOf("MoveAlongAngle256");
constexpr int32_t kPlaceNextOnCircle = gamedata::opcodeOf("PlaceNextOnCircle");
constexpr int32_t kGetMoveDir16 = gamedata::opcodeOf("GetMoveDir16");
constexpr int32_t kAddPolarVector = gamedata::opcodeOf("AddPolarVector");
constexpr int32_t kThrust = gamedata::opcodeOf("Thrust");
constexpr int32_t kGetMoveDir32 = gamedata::opcodeOf("GetMoveDir32");
constexpr int32_t kTurnAndAccelerate = gamedata::opcodeOf("TurnAndAccelerate");
constexpr int32_t kSetPosition = gamedata::opcodeOf("SetPosition");
constexpr int32_t kSetVelocity = gamedata::opcodeOf("SetVelocity");
constexpr int32_t kGetMoveDir8 = gamedata::opcodeOf("GetMoveDir8");
constexpr int32_t kSetPerspectiveZoom = gamedata::opcodeOf("SetPerspectiveZoom");
constexpr int32_t kSetPolar4096 = gamedata::opcodeOf("SetPolar4096");
constexpr int32_t kAddPolar4096 = gamedata::opcodeOf("AddPolar4096");
constexpr int32_t kGetAngleTo4096 = gamedata::opcodeOf("GetAngleTo4096");
constexpr int32_t kMoveAlongAngle4096 = gamedata::opcodeOf("MoveAlongAngle4096");

constexpr int32_t kXnposSlot = 13;
constexpr double kTable = 1e-9;  // the sine tables' own rounding

class MotionTest : public MovingScriptTest {
 protected:
  static void Place(int32_t i, float x, float y) {
    R(i).cXnpos = x;
    R(i).cYnpos = y;
  }
};

}  // namespace

TEST_F(MotionTest, ApplyingTheVelocity) {
  Place(1, 10, 10);
  R(1).cXadd = 1.5f;
  R(1).cYadd = -2;
  R(1).cZadd = 0.25f;
  Run(kApplyVelocity);
  EXPECT_EQ(R(1).cXnpos, 11.5f);
  EXPECT_EQ(R(1).cYnpos, 8.0f);
  EXPECT_EQ(R(1).cZnpos, 0.25f);
  EXPECT_EQ(R(1).cXaddcp, 1.5f);
  EXPECT_EQ(R(1).cYaddcp, -2.0f);

  // The parent's velocity rides along: event 4 with cParent -3 follows event 1.
  R(1).cXadd = 3;
  R(1).cYadd = 4;
  R(1).cZadd = 1;
  R(4).cParent = -3;
  R(4).cXadd = 1;
  R(4).cXnpos = 100;
  Script::CommandTable[kApplyVelocityWithParent](4, 0, 0, 0, 0);
  EXPECT_EQ(R(4).cXnpos, 104.0f);
  EXPECT_EQ(R(4).cYnpos, 4.0f);
  EXPECT_EQ(R(4).cZnpos, 1.0f);
  // Without a parent it is the plain command; a parent outside the table adds nothing.
  for (int32_t parent : {0, 1000, -1000}) {
    SCOPED_TRACE(parent);
    R(1).cParent = parent;
    Place(1, 0, 0);
    R(1).cZnpos = 0;
    Run(kApplyVelocityWithParent);
    EXPECT_EQ(R(1).cXnpos, 3.0f);
    EXPECT_EQ(R(1).cYnpos, 4.0f);
  }
}

TEST_F(MotionTest, SettingPositionVelocityAndMouse) {
  Run(kSetPosition, 0, 0, 150, -250);
  EXPECT_EQ(R(1).cXnpos, 1.5f);
  EXPECT_EQ(R(1).cYnpos, -2.5f);
  R(1).f[0] = 7;
  R(1).i[0] = -3;
  Run(kSetVelocity, kF0, kI0, 999, 999);
  EXPECT_EQ(R(1).cXadd, 7.0f);
  EXPECT_EQ(R(1).cYadd, -3.0f);
  Engine::sMse_X = 320;
  Engine::sMse_Y = -8;
  Run(kMoveToMouse);
  EXPECT_EQ(R(1).cXnpos, 320.0f);
  EXPECT_EQ(R(1).cYnpos, -8.0f);
}

TEST_F(MotionTest, SetPolarAtEveryResolution) {
  const struct {
    int32_t op, units, direction, speed;  // speed in hundredths
    double x, y;
    int32_t angle;
  } cases[] = {
      {kSetPolar256, 256, 64, 200, 2, 0, 64},
      {kSetPolar256, 4096, 64, 200, 2, 0, 1024},
      {kSetPolar256, 256, 256 + 128, 100, 0, 1, 128},  // the direction masked
      {kSetPolar16, 256, 17, 200, 2 * 0.3826, 2 * -0.9238, 16},
      {kSetPolar16, 4096, 4, 100, 1, 0, 1024},
      {kSetPolar128, 4096, 3, 100, 0.1467, -0.9891, 96},
      {kSetPolar64, 256, 48, 100, -1, 0, 192},
      {kSetPolar32, 256, 8, 300, 3, 0, 64},
      // 4096 directions: the stored angle is the direction itself, not masked, scaled to the
      // scene's units by an arithmetic shift.
      {kSetPolar4096, 4096, 5000, 100, std::sin(904 * 2 * M_PI / 4096), -std::cos(904 * 2 * M_PI / 4096), 5000},
      {kSetPolar4096, 256, 5000, 100, std::sin(904 * 2 * M_PI / 4096), -std::cos(904 * 2 * M_PI / 4096), 312},
      {kSetPolar4096, 256, -16, 100, std::sin(-16 * 2 * M_PI / 4096), -std::cos(-16 * 2 * M_PI / 4096), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " units " << c.units << " d " << c.direction);
    Angle::SetUnits(c.units);
    Run(c.op, c.direction, 0, c.speed);
    EXPECT_NEAR(R(1).cXadd, c.x, 1e-6);
    EXPECT_NEAR(R(1).cYadd, c.y, 1e-6);
    EXPECT_EQ(R(1).cMAngle, c.angle);
    EXPECT_EQ(R(1).cMSpeed, static_cast<float>(c.speed * 0.01));
  }
  // Both operands from variables.
  Angle::SetUnits(256);
  R(1).i[0] = 32;
  R(1).f[0] = 0.5f;
  Run(kSetPolar256, 999, kI0, 999, kF0);
  EXPECT_NEAR(R(1).cXadd, 0.5 * std::sqrt(0.5), 1e-7);
  EXPECT_EQ(R(1).cMAngle, 32);
  EXPECT_EQ(R(1).cMSpeed, 0.5f);
}

TEST_F(MotionTest, AddPolarAddsToTheVelocityAndTakesThePolarFromIt) {
  Run(kAddPolar256, 0, 0, 100);
  Run(kAddPolar256, 0, 0, 100);
  EXPECT_NEAR(R(1).cXadd, 0, kTable);
  EXPECT_EQ(R(1).cYadd, -2.0f);
  EXPECT_EQ(R(1).cMAngle, 0);
  EXPECT_EQ(R(1).cMSpeed, 2.0f);
  // Up 2 plus right 2: up-right, to the nearest unit of the scene's system.
  Run(kAddPolar16, 4, 0, 200);
  EXPECT_EQ(R(1).cMAngle, 32);
  EXPECT_NEAR(R(1).cMSpeed, 2 * std::sqrt(2.0), 1e-6);
  Angle::SetUnits(4096);
  Run(kAddPolar128, 32 + 128, 0, 200);  // right 2 more
  EXPECT_EQ(R(1).cMAngle, Angle::FromVector4096(4, -2));
  Run(kAddPolar4096, 2048, 0, 0);  // nothing added; the polar is still taken
  EXPECT_EQ(R(1).cMAngle, Angle::FromVector4096(4, -2));
  // A velocity of 0 points up.
  R(1).cXadd = 0;
  R(1).cYadd = 0;
  Run(kAddPolar4096, 0, 0, 0);
  EXPECT_EQ(R(1).cMAngle, 0);
  EXPECT_EQ(R(1).cMSpeed, 0.0f);
}

TEST_F(MotionTest, AnglesToAnotherEvent) {
  const struct {
    int32_t op;
    float dx, dy;
    int32_t direction;
  } cases[] = {
      {kGetAngleTo256, 0, 40, 128},     // straight below
      {kGetAngleTo256, -40, 0, 192},    // straight left
      {kGetAngleTo256, 0, -40, 0},
      {kGetAngleTo256, 0.001f, 40, 128},  // half a turn from either side
      {kGetAngleTo256, -0.001f, 40, 128},
      {kGetAngleTo4096, 0, 40, 2048},
      {kGetAngleTo4096, 10, -10, 512},
      {kGetAngleTo16, 50, 0, 4},    // on the grid
      {kGetAngleTo16, 300, 0, 4},   // beyond it, by the arc tangent
      {kGetAngleTo16, -300, -300, 14},
      {kGetAngleTo32, 100, 100, 12},
      {kGetAngleTo64, -127, 0, 48},
      {kGetAngleTo128, 0, 127.9f, 64},  // truncated onto the grid's edge
      {kGetAngleTo128, 200, 200, 48},
      {kGetAngleTo128, -200, -1, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " (" << c.dx << ", " << c.dy << ")");
    Place(1, 10, 20);
    Place(2, 10 + c.dx, 20 + c.dy);
    R(1).i[0] = -1;
    Run(c.op, 2, 0, kI0);
    EXPECT_EQ(R(1).i[0], c.direction);
  }
  // Centres, not positions: the hot spots count. The target from a variable.
  Place(2, 10, 20);
  R(2).centerX = 5;
  R(1).i[1] = 2;
  Run(kGetAngleTo256, 999, kI0 + 1, kI0);
  EXPECT_EQ(R(1).i[0], 64);
  // To itself: back from the current position to the one last drawn.
  R(1).cXpos = 10;
  R(1).cYpos = 20;
  Place(1, 15, 20);
  Run(kGetAngleTo256, 1, 0, kI0);
  EXPECT_EQ(R(1).i[0], 192);
  Run(kGetAngleTo16, 1, 0, kI0);
  EXPECT_EQ(R(1).i[0], 12);
  // A target outside the table leaves the variable alone.
  R(1).i[0] = 77;
  Run(kGetAngleTo256, 5000, 0, kI0);
  Run(kGetAngleTo16, -1, 0, kI0);
  EXPECT_EQ(R(1).i[0], 77);
}

TEST_F(MotionTest, DirectionOfTheMovement) {
  const struct {
    int32_t op;
    float x, y;
    int32_t ret, direction;  // direction -1: the variable keeps its value
  } cases[] = {
      {kGetMoveDir8, 0.05f, 0.05f, 0, -1},  // slower than a tenth of a pixel: standing still
      {kGetMoveDir8, 0, 0, 0, -1},
      {kGetMoveDir8, 0, 3, 1, 4},
      {kGetMoveDir8, 40, 0, 1, 2},          // halved to stay on the grid
      {kGetMoveDir8, 0.1f, -0.1f, 1, 1},
      {kGetMoveDir8, 300, 0, 0, -1},        // too fast even halved
      {kGetMoveDir16, -1, -1, 1, 14},
      {kGetMoveDir16, -12.8f, 0, 1, 12},
      {kGetMoveDir32, 0, -1, 1, 0},
      {kGetMoveDir32, 1, 1, 1, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " (" << c.x << ", " << c.y << ")");
    R(1).cXadd = c.x;
    R(1).cYadd = c.y;
    R(1).i[0] = -1;
    R(1).cRetVal = 9;
    Run(c.op, kI0);
    EXPECT_EQ(R(1).cRetVal, c.ret);
    EXPECT_EQ(R(1).i[0], c.direction);
  }
}

TEST_F(MotionTest, AimingAndDistance) {
  Place(1, 0, 0);
  Place(2, 30, 40);
  Run(kAimAtEvent, 2, 1000);  // speed 10
  EXPECT_FLOAT_EQ(R(1).cXadd, 6);
  EXPECT_FLOAT_EQ(R(1).cYadd, 8);
  EXPECT_EQ(R(1).cMAngle, 0);
  EXPECT_EQ(R(1).cMSpeed, 0.0f);
  Run(kGetDistanceTo, kF0, 2);
  EXPECT_EQ(R(1).f[0], 50.0f);
  R(1).i[0] = 2;
  Run(kGetDistanceTo, kF0 + 1, 999, kI0);
  EXPECT_EQ(R(1).f[1], 50.0f);
  // Speed from a variable; a target on self's centre stops it.
  R(1).f[2] = 5;
  Run(kAimAtEvent, 2, 0, 0, kF0 + 2);
  EXPECT_FLOAT_EQ(R(1).cXadd, 3);
  R(1).centerX = 30;
  R(1).centerY = 40;
  Run(kAimAtEvent, 2, 1000);
  EXPECT_EQ(R(1).cXadd, 0.0f);
  EXPECT_EQ(R(1).cYadd, 0.0f);
  // A target outside the table: nothing changes.
  R(1).cXadd = 1;
  R(1).f[0] = -1;
  Run(kAimAtEvent, 9999, 1000);
  Run(kGetDistanceTo, kF0, 9999);
  EXPECT_EQ(R(1).cXadd, 1.0f);
  EXPECT_EQ(R(1).f[0], -1.0f);
}

TEST_F(MotionTest, PolarMovementAndSteering) {
  // MovePolar masks the angle and applies it.
  Place(1, 0, 0);
  R(1).cMAngle = 256 + 64;
  R(1).cMSpeed = 2;
  Run(kMovePolar);
  EXPECT_EQ(R(1).cMAngle, 64);
  EXPECT_EQ(R(1).cXadd, 2.0f);
  EXPECT_NEAR(R(1).cYadd, 0, kTable);
  EXPECT_EQ(R(1).cXnpos, 2.0f);
  Angle::SetUnits(4096);
  R(1).cMAngle = 2048;
  Run(kMovePolar);
  EXPECT_EQ(R(1).cYadd, 2.0f);
  EXPECT_NEAR(R(1).cYnpos, 2, 1e-6);
  Angle::SetUnits(256);

  // Turning wraps inside the turn; the speed changes; the velocity waits for 85.
  R(1).cMAngle = 0;
  R(1).cMSpeed = 1;
  R(1).cXadd = 7;
  Run(kTurnAndAccelerate, -1, 0, 50);
  EXPECT_EQ(R(1).cMAngle, 255);
  EXPECT_EQ(R(1).cMSpeed, 1.5f);
  EXPECT_EQ(R(1).cXadd, 7.0f);

  // AddPolarVector truncates the new angle: up 2 plus right 1 lies at 18.9 units.
  const struct {
    int32_t angle, length;
    int32_t resultAngle;
    double resultSpeed;
  } vectors[] = {
      {64, 100, 18, std::sqrt(5.0)},
      {192, 100, 256 - 18, std::sqrt(5.0)},
      {0, 200, 0, 4},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.angle);
    R(1).cMAngle = 0;
    R(1).cMSpeed = 2;
    R(1).cXadd = 7;
    Run(kAddPolarVector, v.angle, 0, v.length);
    EXPECT_EQ(R(1).cMAngle, v.resultAngle);
    EXPECT_NEAR(R(1).cMSpeed, v.resultSpeed, 1e-6);
    EXPECT_EQ(R(1).cXadd, 7.0f);
  }

  // Thrust: damping 1 keeps the old velocity, none drops it; the polar follows the velocity.
  R(1).cXadd = 1;
  R(1).cYadd = 0;
  R(1).f[0] = 1;
  Run(kThrust, 0, 0, 100, kF0);
  EXPECT_EQ(R(1).cXadd, 1.0f);
  EXPECT_EQ(R(1).cYadd, -1.0f);
  EXPECT_EQ(R(1).cMAngle, 32);
  EXPECT_NEAR(R(1).cMSpeed, std::sqrt(2.0), 1e-6);
  Run(kThrust, 128 + 256, 0, 300);
  EXPECT_NEAR(R(1).cXadd, 0, kTable);
  EXPECT_EQ(R(1).cYadd, 3.0f);
  EXPECT_EQ(R(1).cMAngle, 128);
  Angle::SetUnits(4096);
  R(1).f[0] = 0.5f;
  R(1).i[0] = 64;
  Run(kThrust, 999, kI0, 0, kF0);  // no thrust: only the damping, polar in 4096 units
  EXPECT_EQ(R(1).cYadd, 1.5f);
  EXPECT_EQ(R(1).cMAngle, 2048);
}

TEST_F(MotionTest, MovingAlongAnAngle) {
  Place(1, 10, 10);
  R(1).cXadd = 5;
  Run(kMoveAlongAngle256, 128 + 256, 0, 300);
  EXPECT_NEAR(R(1).cXnpos, 10, 1e-6);
  EXPECT_EQ(R(1).cYnpos, 13.0f);
  R(1).f[0] = 2;
  R(1).i[0] = 1024 + 4096;
  Run(kMoveAlongAngle4096, 0, kI0, 0, kF0);
  EXPECT_EQ(R(1).cXnpos, 12.0f);
  EXPECT_NEAR(R(1).cYnpos, 13, 1e-6);
  EXPECT_EQ(R(1).cXadd, 5.0f);  // the velocity is not touched

  // Each link of a chain places the next one and hands it the angle it used.
  Place(1, 100, 100);
  R(1).i[0] = 60;
  R(1).i[1] = 4;
  R(2).i[1] = 64;
  Run(kPlaceNextOnCircle, kI0, kI0 + 1, 1000);
  EXPECT_EQ(R(2).cXnpos, 110.0f);
  EXPECT_NEAR(R(2).cYnpos, 100, 1e-5);
  EXPECT_EQ(R(2).i[0], 64);
  Script::CommandTable[kPlaceNextOnCircle](2, kI0, kI0 + 1, 1000, 0);
  EXPECT_NEAR(R(3).cXnpos, 110, 1e-5);
  EXPECT_NEAR(R(3).cYnpos, 110, 1e-5);
  EXPECT_EQ(R(3).i[0], 128);
  // The last entry has no successor: nothing happens.
  Script::CommandTable[kPlaceNextOnCircle](kEvents, kI0, kI0 + 1, 1000, 0);
}

TEST_F(MotionTest, KeepingInsideAnArea) {
  Event::SceneView = SceneViewRecord{0, 0, 320, 240, 0, {0, 0, 0}};
  Place(0, 100, 50);
  R(1).dSXsiz = 16;
  R(1).dSYsiz = 16;
  const struct {
    int32_t area, growX, growY;
    float x, y;
    float endX, endY;
    bool stoppedX, stoppedY;
  } cases[] = {
      // Event 0's position shifts the view rectangle.
      {0, 0, 0, 50, 400, 100, 274, true, true},
      {0, 0, 0, 150, 100, 150, 100, false, false},
      {0, 10, 5, 50, 10, 90, 45, true, true},
      {0, 0, 0, 500, 0, 404, 50, true, true},
      // Event 3 has a frame rectangle of its own, at (20, 20) to (60, 60) from its position.
      {3, 0, 0, 0, 0, 1020, 1020, true, true},
      {3, 0, 0, 1100, 1030, 1044, 1030, true, false},
      // Event 4 draws without a frame rectangle: the view, at event 4's position.
      {4, 0, 0, -10, 10, 0, 10, true, false},
  };
  R(3).dDwType = 1;
  R(3).dDrawX1 = 20;
  R(3).dDrawY1 = 20;
  R(3).dDrawX2 = 60;
  R(3).dDrawY2 = 60;
  Place(3, 1000, 1000);
  Place(4, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "area " << c.area << " at (" << c.x << ", " << c.y << ")");
    Place(1, c.x, c.y);
    R(1).cXadd = 1;
    R(1).cYadd = 1;
    Run(kKeepInsideArea, c.area, c.growX, c.growY);
    EXPECT_EQ(R(1).cXnpos, c.endX);
    EXPECT_EQ(R(1).cYnpos, c.endY);
    EXPECT_EQ(R(1).cXadd, c.stoppedX ? 0.0f : 1.0f);
    EXPECT_EQ(R(1).cYadd, c.stoppedY ? 0.0f : 1.0f);
  }
  // Wider than the area: it ends at the right edge.
  R(1).dSXsiz = 100;
  Place(1, 1000, 1030);
  Run(kKeepInsideArea, 3);
  EXPECT_EQ(R(1).cXnpos, 960.0f);
  // An area event whose reset is pending holds still, and so does an area outside the table.
  R(3).cScrCnt = 0;
  Place(1, 0, 0);
  Run(kKeepInsideArea, 3);
  Run(kKeepInsideArea, 500);
  EXPECT_EQ(R(1).cXnpos, 0.0f);
}

TEST_F(MotionTest, PerspectiveZoom) {
  const struct {
    int32_t focal, eye;
    float z, zoom;
  } cases[] = {
      {0, 0, 90, 100},
      {0, 0, 0, 10},
      {0, 0, 200, -10},
      {5000, 1000, 0, 5},
      {0, 0, 100, 42},  // at the eye: the zoom stays as it was
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.z);
    R(1).cZnpos = c.z;
    R(1).dZoom = 42;
    Run(kSetPerspectiveZoom, c.focal, c.eye);
    EXPECT_FLOAT_EQ(R(1).dZoom, c.zoom);
  }
}
