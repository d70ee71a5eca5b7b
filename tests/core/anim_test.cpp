#include "core/anim.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/event_table.h"

namespace {

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Event::AllocateTable(4));
    // Entry 2 defines animation 0 as frames 0..2, animation 1 as 3..7.
    def().animEnd[0] = 2;
    def().animEnd[1] = 7;
    r().animDef = 2;
    r().sheetCols = 4;
    r().cellW = 32;
    r().cellH = 48;
    r().initSrcY1 = 100;
  }
  void TearDown() override { Event::ReleaseTable(); }
  static AnimDefinition& def() { return Event::EventTable[2].body.anim; }
  static ObjectRecord& r() { return Event::EventTable[1].body.obj; }

  struct Result {
    int32_t frame, ret;
    bool operator==(const Result&) const = default;
  };
  static std::vector<Result> Steps(int32_t (*step)(ObjectRecord&), int count) {
    std::vector<Result> out;
    for (int i = 0; i < count; ++i) {
      const int32_t ret = step(r());
      EXPECT_EQ(r().cRetVal, ret);
      out.push_back({r().cNowFrm, ret});
    }
    return out;
  }
};


}  // namespace

TEST_F(AnimTest, StepLoopWraps) {
  EXPECT_EQ(Steps(Anim::StepLoop, 6),
            (std::vector<Result>{{1, 1}, {2, 1}, {0, 0}, {1, 1}, {2, 1}, {0, 0}}));
}

TEST_F(AnimTest, WaitsBetweenSteps) {
  r().cAnimSp = 2;
  r().cAnmCnt = 2;
  EXPECT_EQ(Steps(Anim::StepLoop, 7),
            (std::vector<Result>{{0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 1}, {2, 1}}));
  EXPECT_EQ(r().cAnmCnt, 1);
}

TEST_F(AnimTest, ChangedAnimationStepsAtOnce) {
  r().cNowFrm = 2;
  r().cAnmCnt = 5;
  r().cAnimSp = 5;
  r().cNowAnm = 1;
  EXPECT_EQ(Anim::StepLoop(r()), 1);
  EXPECT_EQ(r().cNowFrm, 3);  // the first frame of animation 1
  EXPECT_EQ(r().prevAnim, 1);
  EXPECT_EQ(r().cAnmCnt, 5);
}

TEST_F(AnimTest, BackwardAndOnceForms) {
  r().cNowAnm = 1;
  r().prevAnim = 1;
  r().cNowFrm = 5;
  EXPECT_EQ(Steps(Anim::StepOnceBack, 3), (std::vector<Result>{{4, 1}, {3, 1}, {3, 0}}));
  r().cNowFrm = 6;
  EXPECT_EQ(Steps(Anim::StepOnce, 3), (std::vector<Result>{{7, 1}, {7, 0}, {7, 0}}));
  r().cNowFrm = 4;
  EXPECT_EQ(Steps(Anim::StepLoopBack, 3), (std::vector<Result>{{3, 1}, {7, 0}, {6, 1}}));
  // A frame outside the animation: forward steps start it at its first frame, backward ones at
  // its last; far outside, the once forms restart it without ending.
  r().cNowFrm = 0;
  EXPECT_EQ(Steps(Anim::StepLoop, 1), (std::vector<Result>{{3, 1}}));
  r().cNowFrm = 20;
  EXPECT_EQ(Steps(Anim::StepLoopBack, 1), (std::vector<Result>{{7, 1}}));
  r().cNowFrm = 20;
  EXPECT_EQ(Steps(Anim::StepOnce, 1), (std::vector<Result>{{3, 1}}));
  r().cNowFrm = 8;  // one past the end steps to two past: far enough to restart
  EXPECT_EQ(Steps(Anim::StepOnce, 1), (std::vector<Result>{{3, 1}}));
  r().cNowFrm = 0;
  EXPECT_EQ(Steps(Anim::StepOnceBack, 1), (std::vector<Result>{{7, 1}}));
  r().cNowFrm = 2;
  EXPECT_EQ(Steps(Anim::StepOnceBack, 1), (std::vector<Result>{{7, 1}}));
  r().cNowFrm = 3;  // at the start: stays there and ends
  EXPECT_EQ(Steps(Anim::StepOnceBack, 1), (std::vector<Result>{{3, 0}}));
}

TEST_F(AnimTest, SourceRectangleOfTheFrame) {
  r().cNowAnm = 1;
  r().prevAnim = 1;
  r().cNowFrm = 4;
  Anim::StepLoop(r());
  EXPECT_EQ(r().cNowFrm, 5);
  EXPECT_EQ(r().dDrawX1, 32);
  EXPECT_EQ(r().dDrawY1, 148);
  EXPECT_EQ(r().dDrawX2, 64);
  EXPECT_EQ(r().dDrawY2, 196);
}

TEST_F(AnimTest, BadDataLeavesTheFrameUnchanged) {
  struct Case {
    int32_t anim, sheetCols, animDef;
  } const cases[] = {
      {0, 0, 2}, {0, -3, 2}, {-1, 4, 2}, {252, 4, 2}, {INT32_MAX, 4, 2}, {0, 4, 5}, {0, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.anim << " " << c.sheetCols << " " << c.animDef);
    r().cNowAnm = c.anim;
    r().prevAnim = c.anim ^ 1;
    r().sheetCols = c.sheetCols;
    r().animDef = c.animDef;
    r().cNowFrm = 1;
    r().dDrawX1 = -9;
    r().cAnmCnt = 0;
    EXPECT_EQ(Anim::StepLoop(r()), 1);
    EXPECT_EQ(Anim::StepOnceBack(r()), 1);
    EXPECT_EQ(r().cNowFrm, 1);
    EXPECT_EQ(r().dDrawX1, -9);
  }
  // The last animation of a full definition is still read inside the body.
  def().animEnd[250] = 10;
  def().animEnd[251] = 12;
  r().cNowAnm = 251;
  r().sheetCols = 4;
  r().animDef = 2;
  r().cNowFrm = 0;
  EXPECT_EQ(Anim::StepLoop(r()), 1);
  EXPECT_EQ(r().cNowFrm, 11);
}

TEST_F(AnimTest, ExtremeFramesDoNotOverflow) {
  def().animEnd[0] = INT32_MAX;
  r().cNowFrm = INT32_MAX;
  EXPECT_EQ(Anim::StepLoop(r()), 1);  // wraps past the end as the machine did: a frame before 0
  EXPECT_EQ(r().cNowFrm, INT32_MIN);
  r().cNowFrm = INT32_MAX;
  EXPECT_EQ(Anim::StepOnce(r()), 1);
  r().cellW = INT32_MAX;
  r().cNowFrm = 2;
  Anim::StepLoop(r());
  EXPECT_EQ(r().cNowFrm, 3);
}
