// The animation commands, through their CommandTable slots.
#include <gtest/gtest.h>

#include <cstring>

#include "support/script_fixture.h"

using namespace testing_script;

namespace {

constexpr int32_t kSetAnimation = gamedata::opcodeOf("SetAnimation");
constexpr int32_t kAnimateLoop = gamedata::opcodeOf("AnimateLoop");
constexpr int32_t kAnimateOnce = gamedata::opcodeOf("AnimateOnce");
constexpr int32_t kSetSizePercent = gamedata::opcodeOf("SetSizePercent");
constexpr int32_t kApplyFrame = gamedata::opcodeOf("ApplyFrame");
constexpr int32_t kAnimateLoopBackward = gamedata::opcodeOf("AnimateLoopBackward");
constexpr int32_t kAnimateOnceBackward = gamedata::opcodeOf("AnimateOnceBackward");
constexpr int32_t kSetSourceRect = gamedata::opcodeOf("SetSourceRect");
constexpr int32_t kSetDrawTextChar = gamedata::opcodeOf("SetDrawTextChar");
constexpr int32_t kSwitchAnimation = gamedata::opcodeOf("SwitchAnimation");

struct Rect {
  int32_t x1, y1, x2, y2;
  bool operator==(const Rect&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}

// Event 1 animates from the definition in entry 4: animation 0 is frames 0..3, 1 is 4..7, 2 is
// 8..12, 3 is 13..14, 4 is frame 15 alone; four frames of 32 x 48 per row, from y 96 down.
class AnimationTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Engine::cEvtID = 1;
    Sprite(1, 2);
    const int32_t ends[] = {3, 7, 12, 14, 15};
    for (int k = 0; k < 5; ++k) E(4).body.anim.animEnd[k] = ends[k];
    ObjectRecord& r = R(1);
    r.animDef = 4;
    r.sheetCols = 4;
    r.cellW = 32;
    r.cellH = 48;
    r.initSrcY1 = 96;
    r.dDrawX1 = r.dDrawY1 = r.dDrawX2 = r.dDrawY2 = -1;
  }
  static void Run(int32_t op, int32_t a1 = 0, int32_t a2 = 0, int32_t a3 = 0, int32_t a4 = 0) {
    Script::CommandTable[op](1, a1, a2, a3, a4);
  }
  static Rect Drawn() { return {R(1).dDrawX1, R(1).dDrawY1, R(1).dDrawX2, R(1).dDrawY2}; }
  // Frame f of the sheet.
  static Rect Cell(int32_t f) {
    return {f % 4 * 32, 96 + f / 4 * 48, f % 4 * 32 + 32, 96 + f / 4 * 48 + 48};
  }
  static void At(int32_t anim, int32_t frame, int32_t prev) {
    R(1).cNowAnm = anim;
    R(1).cNowFrm = frame;
    R(1).prevAnim = prev;
  }
};

}  // namespace

TEST_F(AnimationTest, SetAnimation) {
  R(1).cAnimSp = 5;
  Run(kSetAnimation, 2);
  EXPECT_EQ(R(1).cNowAnm, 2);
  EXPECT_EQ(R(1).cNowFrm, 8);
  EXPECT_EQ(R(1).prevAnim, 2);
  EXPECT_EQ(R(1).cAnmCnt, 5);
  EXPECT_EQ(Drawn(), (Rect{0, 192, 32, 240}));

  R(1).f[0] = 1.9f;  // from a variable, truncated
  Run(kSetAnimation, 3, kF0);
  EXPECT_EQ(R(1).cNowFrm, 4);
  EXPECT_EQ(Drawn(), Cell(4));

  // Without a definition, or with a number the definition cannot hold, nothing changes.
  for (const int32_t anim : {-1, 252}) {
    Run(kSetAnimation, anim);
    EXPECT_EQ(R(1).cNowAnm, 1) << anim;
  }
  R(1).animDef = 0;
  Run(kSetAnimation, 0);
  EXPECT_EQ(R(1).cNowAnm, 1);
  EXPECT_EQ(R(1).cNowFrm, 4);
  // A sheet without columns keeps its rectangle; the frame is still set.
  R(1).animDef = 4;
  R(1).sheetCols = 0;
  Run(kSetAnimation, 2);
  EXPECT_EQ(R(1).cNowFrm, 8);
  EXPECT_EQ(Drawn(), Cell(4));
}

TEST_F(AnimationTest, StepsAndTheirRunningFlag) {
  const struct {
    int32_t op, anim, frame;
    int32_t state;
    int32_t frameAfter, retVal;
  } cases[] = {
      {kAnimateLoop, 1, 5, 400, 6, 1},
      {kAnimateLoop, 1, 7, 400, 4, 0},          // wraps
      {kAnimateOnce, 1, 7, 400, 7, 0},          // stays on the last frame
      {kAnimateOnce, 1, 6, 400, 7, 1},
      {kAnimateLoopBackward, 1, 4, 400, 7, 0},  // wraps to the last frame
      {kAnimateLoopBackward, 1, 6, 400, 5, 1},
      {kAnimateOnceBackward, 1, 5, 400, 4, 1},
      {kAnimateOnceBackward, 1, 4, 400, 4, 0},  // stays on the first frame
      {kAnimateLoop, 1, 5, 300, 5, 0},          // a stopped event is not animated
      {kAnimateOnce, 1, 5, 300, 5, 0},
      {kAnimateLoopBackward, 1, 5, 300, 5, 0},
      {kAnimateOnceBackward, 1, 5, 300, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "op " << c.op << " frame " << c.frame << " state " << c.state);
    E(1).EventState = c.state;
    At(c.anim, c.frame, c.anim);
    R(1).cAnmCnt = 0;
    R(1).cRetVal = -1;
    Run(c.op);
    EXPECT_EQ(R(1).cNowFrm, c.frameAfter);
    EXPECT_EQ(R(1).cRetVal, c.retVal);
    if (c.state == 400) {
      EXPECT_EQ(Drawn(), Cell(c.frameAfter));
    }
  }
  // Without a definition: only the running flag is cleared.
  E(1).EventState = 400;
  R(1).animDef = 0;
  At(1, 5, 1);
  R(1).cRetVal = 1;
  Run(kAnimateLoop);
  EXPECT_EQ(R(1).cRetVal, 0);
  EXPECT_EQ(R(1).cNowFrm, 5);
}

TEST_F(AnimationTest, ApplyFrame) {
  // Waiting: two calls count 2 to 1 to 0, the third shows the frame.
  R(1).cAnimSp = 2;
  At(2, 10, 2);
  R(1).cAnmCnt = 2;
  for (const int32_t expected : {0, 0, 1}) {
    R(1).f[0] = -1;
    Run(kApplyFrame, kF0);
    EXPECT_EQ(R(1).f[0], expected);
  }
  EXPECT_EQ(R(1).cNowFrm, 10);
  EXPECT_EQ(R(1).cAnmCnt, 2);
  EXPECT_EQ(Drawn(), Cell(10));

  const struct {
    int32_t anim, frame, prev;
    int32_t frameAfter, report;
  } cases[] = {
      {2, 3, 2, 8, 2},     // before the first frame: held there
      {2, 8, 2, 8, 2},
      {2, 40, 2, 12, 3},   // past the last: held there
      {2, 11, 1, 11, 1},   // a changed animation is shown at once, whatever the counter
      {0, -5, 0, 0, 2},
      {0, 2, 0, 2, 1},
      {4, 15, 4, 15, 3},   // a one-frame animation reports 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "animation " << c.anim << " frame " << c.frame);
    At(c.anim, c.frame, c.prev);
    R(1).cAnmCnt = c.anim == c.prev ? 0 : 7;
    Run(kApplyFrame, kF0);
    EXPECT_EQ(R(1).f[0], c.report);
    EXPECT_EQ(R(1).cNowFrm, c.frameAfter);
    EXPECT_EQ(R(1).prevAnim, c.anim);
    EXPECT_EQ(R(1).cAnmCnt, 2);
    EXPECT_EQ(Drawn(), Cell(c.frameAfter));
  }

  // Stopped, or without a definition: V[A1] is 0 and nothing else changes; cRetVal is never
  // written.
  for (const bool stopped : {true, false}) {
    E(1).EventState = stopped ? 300 : 400;
    R(1).animDef = stopped ? 4 : 0;
    At(2, 3, 2);
    R(1).cAnmCnt = 0;
    R(1).f[0] = 5;
    R(1).cRetVal = 9;
    Run(kApplyFrame, kF0);
    EXPECT_EQ(R(1).f[0], 0.0f);
    EXPECT_EQ(R(1).cNowFrm, 3);
    EXPECT_EQ(R(1).cRetVal, 9);
  }
}

TEST_F(AnimationTest, SwitchAnimation) {
  const struct {
    int32_t from, frame, to;
    int32_t frameAfter;
  } cases[] = {
      {1, 6, 2, 10},  // offset 2 within 8..12
      {1, 6, 3, 13},  // offset 2 does not fit 13..14: back to its first frame
      {1, 6, 0, 2},
      {1, 7, 0, 3},
      {2, 12, 0, 0},  // offset 4 is past 0..3
      {2, 2, 1, 4},   // a frame before the old animation counts as offset 0
      {0, 3, 1, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.from << " frame " << c.frame << " to " << c.to);
    At(c.from, c.frame, c.from);
    R(1).cAnmCnt = 3;
    Run(kSwitchAnimation, c.to);
    EXPECT_EQ(R(1).cNowAnm, c.to);
    EXPECT_EQ(R(1).cNowFrm, c.frameAfter);
    EXPECT_EQ(R(1).prevAnim, c.to);
    EXPECT_EQ(R(1).cAnmCnt, 3);  // the wait in progress keeps its timing
    EXPECT_EQ(Drawn(), Cell(c.frameAfter));
  }

  // To the animation applied last: only the number is stored.
  At(1, 6, 2);
  const Rect before = Drawn();
  R(1).f[1] = 2;
  Run(kSwitchAnimation, 0, kF0 + 1);
  EXPECT_EQ(R(1).cNowAnm, 2);
  EXPECT_EQ(R(1).cNowFrm, 6);
  EXPECT_EQ(R(1).prevAnim, 2);
  EXPECT_EQ(Drawn(), before);
  // Without a definition: nothing at all.
  R(1).animDef = 0;
  Run(kSwitchAnimation, 3);
  EXPECT_EQ(R(1).cNowAnm, 2);
}

TEST_F(AnimationTest, SetSizePercent) {
  R(1).cellW = 32;
  R(1).cellH = 20;
  const struct {
    int32_t a1, a2;
    float variable;
    int32_t w, h;
  } cases[] = {
      {150, 0, 0, 48, 30},  // the literal is a plain percent
      {-10, 0, 0, 0, 0},    // a negative percent is 0
      {0, 0, 0, 0, 0},
      {9999, kF0, 50.5f, 16, 10},
      {9999, kF0, -3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a1 << " / " << c.variable);
    R(1).f[0] = c.variable;
    Run(kSetSizePercent, c.a1, c.a2);
    EXPECT_EQ(R(1).dSXsiz, c.w);
    EXPECT_EQ(R(1).dSYsiz, c.h);
  }
}

TEST_F(AnimationTest, SetDrawTextChar) {
  std::memset(R(1).drawText, 'a', sizeof R(1).drawText);
  std::memset(R(3).drawText, 'a', sizeof R(3).drawText);
  Run(kSetDrawTextChar, 0, 0, 321);  // the low 8 bits
  EXPECT_EQ(R(1).drawText[0], 'A');
  Run(kSetDrawTextChar, 11, 0, 0x142);
  EXPECT_EQ(R(1).drawText[11], 'B');
  R(1).i[0] = 0x1FF;
  Run(kSetDrawTextChar, 5, kI0, 9999);  // from a variable
  EXPECT_EQ(static_cast<uint8_t>(R(1).drawText[5]), 0xFF);
  R(1).f[0] = 67.9f;
  Run(kSetDrawTextChar, 2, kF0, 0, 3);  // into another event, the value read from self
  EXPECT_EQ(R(3).drawText[2], 'C');
  EXPECT_EQ(R(1).drawText[2], 'a');

  // Indices outside 0..11 and events outside the table change nothing.
  const ObjectRecord before1 = R(1);
  const ObjectRecord before3 = R(3);
  Run(kSetDrawTextChar, 12, 0, 65);
  Run(kSetDrawTextChar, -1, 0, 65);
  Run(kSetDrawTextChar, 3, 0, 65, 99);
  EXPECT_EQ(std::memcmp(&before1, &R(1), sizeof(ObjectRecord)), 0);
  EXPECT_EQ(std::memcmp(&before3, &R(3), sizeof(ObjectRecord)), 0);
}

TEST_F(AnimationTest, SetSourceRect) {
  ObjectRecord& r = R(1);
  r.initSrcX1 = 10;
  r.initSrcY1 = 0;
  r.initSrcX2 = 42;
  r.initSrcY2 = 32;
  Run(kSetSourceRect);  // the initial rectangle's right and bottom words serve as width and height
  EXPECT_EQ(Drawn(), (Rect{10, 0, 52, 32}));

  r.i[0] = 5;
  r.i[1] = 6;
  r.f[0] = 7.9f;
  r.f[1] = -2.5f;
  Run(kSetSourceRect, 0, kI0, kF0, kF0 + 1);  // position block, width and height from self, truncated
  EXPECT_EQ(Drawn(), (Rect{5, 6, 12, 4}));

  // Another event: its own defaults, self's variables.
  R(3).initSrcX1 = 1;
  R(3).initSrcY1 = 2;
  R(3).initSrcX2 = 3;
  R(3).initSrcY2 = 4;
  Run(kSetSourceRect, 3, kI0);
  EXPECT_EQ((Rect{R(3).dDrawX1, R(3).dDrawY1, R(3).dDrawX2, R(3).dDrawY2}), (Rect{5, 6, 8, 10}));

  // An emitter: defaults from its clip, written to its working clip; its object words stay.
  E(5).EventKind = Event::Kind::Emitter;
  Event::Emitter& em = E(5).body.emitter;
  em.clipX1 = 20;
  em.clipY1 = 30;
  em.clipX2 = 100;
  em.clipY2 = 50;
  Run(kSetSourceRect, 5);
  EXPECT_EQ((Rect{em.workClipX1, em.workClipY1, em.workClipX2, em.workClipY2}), (Rect{20, 30, 120, 80}));

  // An event outside the table changes nothing.
  const ObjectRecord before = R(1);
  Run(kSetSourceRect, 99, kI0);
  EXPECT_EQ(std::memcmp(&before, &R(1), sizeof(ObjectRecord)), 0);
}
