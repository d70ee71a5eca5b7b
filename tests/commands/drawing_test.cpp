/*
 * Calls the drawing commands through their CommandTable slots, reads the pixels back from a 128 x
 * 16 target and does so once per pixel format. A test first puts coordinates into variables i0 to
 * i3 of event 1, then runs a command with those slots as its arguments and compares pixels with
 * the drawing colour in the target's own format. The drawing colour, view, clip rectangle and
 * image table are globals shared by the whole test program, so the fixture sets what it needs and
 * resets most of it afterwards.
 */
#include "commands/drawing.h"

#include <gtest/gtest.h>

#include "commands/command_table.h"
#include "core/event_table.h"
#include "core/scene_tables.h"
#include "media/draw/soft_primitives.h"
#include "support/draw_fixture.h"
#include "support/script_fixture.h"

namespace {

using testing_script::kI0;
using testing_script::ScriptTest;

constexpr int32_t kClearScreen = gamedata::opcodeOf("ClearScreen");
constexpr int32_t kFillScreen = gamedata::opcodeOf("FillScreen");
constexpr int32_t kSetColorKeyMode = gamedata::opcodeOf("SetColorKeyMode");
constexpr int32_t kSetDrawColor = gamedata::opcodeOf("SetDrawColor");
constexpr int32_t kDrawLine = gamedata::opcodeOf("DrawLine");
constexpr int32_t kDrawEllipse = gamedata::opcodeOf("DrawEllipse");
constexpr int32_t kGetLineDistance = gamedata::opcodeOf("GetLineDistance");

constexpr int kW = 128, kH = 16;

class DrawingCommands : public ScriptTest, public ::testing::WithParamInterface<platform::PixelFormat> {
 protected:
  // Built before SetUp runs, so the target already exists in the parameter's format when the
  // engine globals are set to match it.
  probe::DrawScene draw{GetParam(), kW, kH};
  void SetUp() override {
    ScriptTest::SetUp();
    Engine::use32BitColor = GetParam().bytesPerPixel == 4 ? 1 : 0;
    Engine::gameWidth = kW;
    Engine::gameHeight = kH;
    // The view covers the whole target, so a shape is cut only where a test sets a smaller view or
    // a frame rectangle.
    Event::SceneView = SceneViewRecord{0, 0, kW, kH, 0, {0, 0, 0}};
    Cmd::drawColor = 0x0000FF;
  }
  void TearDown() override {
    Cmd::drawColor = 0;
    Engine::use32BitColor = 0;
    Scene::ImageTable.clear();
    ScriptTest::TearDown();
  }
  // Corners of a shape in i0..i3 of event 1.
  void Corners(float x1, float y1, float x2, float y2) {
    Script::VarSet(1, kI0, x1);
    Script::VarSet(1, kI0 + 1, y1);
    Script::VarSet(1, kI0 + 2, x2);
    Script::VarSet(1, kI0 + 3, y2);
  }
  // Hands over variable slots, not values: the command reads the coordinates itself, so Corners
  // has to come first.
  void Run(int32_t op) { Script::CommandTable[op](1, kI0, kI0 + 1, kI0 + 2, kI0 + 3); }
  uint32_t Ink() const { return elDraw::ColorToPixel(Cmd::drawColor); }
  // Scans the whole target, so ink that lands outside the expected shape also changes the count.
  int CountInk() const {
    int count = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) count += draw.at(x, y) == Ink();
    return count;
  }
};

TEST_P(DrawingCommands, ShapesAreRelativeToTheRunningEvent) {
  R(1).cXnpos = 100.0f;
  R(1).cYnpos = 50.0f;
  Corners(110, 60, 200, 60);
  Run(kDrawLine);
  // The event's position is subtracted: 110 - 100 = 10 to 200 - 100 = 100 in row 60 - 50 = 10.
  // Both end pixels belong to the line, their outer neighbours do not.
  EXPECT_EQ(draw.at(10, 10), Ink());
  EXPECT_EQ(draw.at(100, 10), Ink());
  EXPECT_EQ(draw.at(9, 10), 0u);
  EXPECT_EQ(draw.at(101, 10), 0u);

  // At x -0.5 the position is -1, so a variable x of 0 is column 1.
  platform::fill(*draw.target, 0);
  R(1).cXnpos = -0.5f;
  R(1).cYnpos = 0.0f;
  Corners(0, 2, 0, 2);
  Run(kDrawLine);
  EXPECT_EQ(draw.at(1, 2), Ink());
  EXPECT_EQ(draw.at(0, 2), 0u);
}

TEST_P(DrawingCommands, EachShapeDrawsItsOutlineOrFill) {
  struct Case {
    int32_t op;
    int ink;  // pixels in the drawing colour for the box (2, 2)-(6, 5)
  } cases[] = {{219, 5}, {220, 14}, {221, 20}, {241, 5}};
  // With both corners included the box is 5 columns by 4 rows: an outline has 5 + 5 + 2 + 2 = 14
  // pixels, a fill 5 x 4 = 20.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    platform::fill(*draw.target, 0);
    Corners(2, 2, 6, 5);
    Run(c.op);
    EXPECT_EQ(CountInk(), c.ink);
  }
  platform::fill(*draw.target, 0);
  Corners(2, 2, 12, 12);
  Run(kDrawEllipse);
  EXPECT_GT(CountInk(), 20);
  EXPECT_EQ(draw.at(7, 7), 0u);  // an outline only
}

TEST_P(DrawingCommands, TheFrameRectangleClipsOnlyWhileTheShapeIsDrawn) {
  Event::SceneView = SceneViewRecord{0, 0, 100, kH, 0, {0, 0, 0}};
  R(1).dDwType = 1;
  R(1).dDrawX1 = 0;
  R(1).dDrawY1 = 0;
  R(1).dDrawX2 = 4;
  R(1).dDrawY2 = kH;
  Corners(0, 3, 20, 3);
  Run(kDrawLine);
  // The frame rectangle ends before x 4, so of the 21 pixels from x 0 to 20 only 0 to 3 remain.
  // Afterwards the clip is the view's again, with right at 100 and not 4.
  EXPECT_EQ(CountInk(), 4);
  EXPECT_EQ(elDraw::clipRect.right, 100);
  R(1).dDwType = 0;
  // A leftover clip of one pixel: without a draw type the command must still put the view's
  // rectangle back.
  elDraw::SetClipRect(5, 5, 6, 6);
  Run(kDrawLine);
  EXPECT_EQ(elDraw::clipRect.left, 0);
  EXPECT_EQ(elDraw::clipRect.right, 100);
}

TEST_P(DrawingCommands, FillScreenAndClearScreen) {
  const platform::PixelFormat& f = GetParam();
  const uint32_t white = f.bytesPerPixel == 4 ? 0xFFFFFFu : 0xFFFFu;
  struct Case {
    int32_t r, g, b;
    uint32_t expected;
  } cases[] = {
      {0, 0, 0, white},
      {-5, 0, 0, white},
      {255, 0, 0, f.bytesPerPixel == 4 ? 0xFF0000u : 0xF800u},
      {0, 0, 255, f.bytesPerPixel == 4 ? 0x0000FFu : 0x001Fu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r);
    Script::CommandTable[kFillScreen](1, c.r, c.g, c.b, 0);
    // The mask drops the top byte of a 32-bit pixel, which holds no colour. A first component of 0
    // or less does not mean white by itself: (0, 0, 255) stays blue.
    EXPECT_EQ(draw.at(0, 0) & white, c.expected);
    EXPECT_EQ(draw.at(kW - 1, kH - 1) & white, c.expected);
  }
  Script::CommandTable[kClearScreen](1, 0, 0, 0, 0);
  EXPECT_EQ(draw.at(5, 5), 0u);
}

TEST_P(DrawingCommands, DrawColorTakesTheLowEightBitsOfEachVariable) {
  Script::VarSet(1, kI0, 300.0f);
  Script::VarSet(1, kI0 + 1, 2.0f);
  Script::VarSet(1, kI0 + 2, -1.0f);
  Script::CommandTable[kSetDrawColor](1, kI0, kI0 + 1, kI0 + 2, 0);
  // 300 is 0x12C and keeps 0x2C, 2 stays 0x02 and -1 becomes 0xFF. The first variable lands in the
  // lowest byte.
  EXPECT_EQ(Cmd::drawColor, 0xFF022Cu);
  Script::CommandTable[kSetDrawColor](1, 0, 0, 0, 0);
  EXPECT_EQ(Cmd::drawColor, 0u);
}

TEST_P(DrawingCommands, LineDistanceIsSignedAndAZeroLineGivesZero) {
  Script::VarSet(1, kI0 + 1, 5.0f);
  Script::VarSet(1, kI0 + 2, 3.0f);
  Script::VarSet(1, kI0 + 4, 0.0f);
  Script::VarSet(1, kI0 + 5, 0.0f);
  Script::VarSet(1, kI0 + 6, 10.0f);
  Script::VarSet(1, kI0 + 7, 0.0f);
  // The point is (i1, i2) = (5, 3) and the last argument names the first of four variables in a
  // row, i4 to i7, holding the line (0, 0)-(10, 0). The distance goes to i0.
  Script::CommandTable[kGetLineDistance](1, kI0, kI0 + 1, kI0 + 2, kI0 + 4);
  EXPECT_FLOAT_EQ(Script::VarGet(1, kI0), 3.0f);
  Script::VarSet(1, kI0 + 2, -3.0f);
  Script::CommandTable[kGetLineDistance](1, kI0, kI0 + 1, kI0 + 2, kI0 + 4);
  EXPECT_FLOAT_EQ(Script::VarGet(1, kI0), -3.0f);
  Script::CommandTable[kGetLineDistance](1, kI0, kI0 + 1, kI0 + 2, 0);  // a = b = (0, 0)
  EXPECT_FLOAT_EQ(Script::VarGet(1, kI0), 0.0f);
}

TEST_P(DrawingCommands, ColorKeyModesKeyEveryImageAndTheWorkSprite) {
  auto picture = probe::coordSurface(2, 2, GetParam());
  draw.put(20, std::move(picture));
  draw.put(21, probe::coordSurface(2, 2, GetParam()));
  // The second image entry has no sprite; the command has to get past it.
  Scene::ImageTable = {20, 0};
  Engine::workSprite = 21;
  Script::CommandTable[kSetColorKeyMode](1, 2, 255, 0, 0);
  EXPECT_EQ(elDraw::SpriteTable[20].colorKey, 0x0000FF);
  EXPECT_EQ(elDraw::SpriteTable[21].colorKey, 0x0000FF);
  // Mode 1 splits the two: an image is keyed by its own corner pixel, marked by -1, while the work
  // sprite takes the given colour.
  Script::CommandTable[kSetColorKeyMode](1, 1, 0, 255, 0);
  EXPECT_EQ(elDraw::SpriteTable[20].colorKey, -1);  // its own corner
  EXPECT_EQ(elDraw::SpriteTable[20].surface->colorKey(), probe::coord(0, 0));
  EXPECT_EQ(elDraw::SpriteTable[21].colorKey, 0x00FF00);
  Script::CommandTable[kSetColorKeyMode](1, 0, 1, 2, 3);
  EXPECT_EQ(elDraw::SpriteTable[20].colorKey, 0);
  Script::CommandTable[kSetColorKeyMode](1, 7, 1, 2, 3);  // no such mode
  EXPECT_EQ(elDraw::SpriteTable[20].colorKey, 0);
  // TearDown does not reset the work sprite, so the test does it here.
  Engine::workSprite = 0;
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawingCommands, ::testing::Values(platform::kFormat565, platform::kFormatX8R8G8B8),
                         [](const auto& info) { return info.param.bytesPerPixel == 4 ? "Bits32" : "Bits16"; });

}  // namespace
