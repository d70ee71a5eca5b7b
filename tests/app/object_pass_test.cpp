#include "app/object_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/dispatch.h"
#include "render/draw_types.h"
#include "render/render_state.h"
#include "support/fakes.h"
#include "support/render_fixture.h"

namespace {

using probe::RenderScene;

// What the pass called, in order: "k5" a kind handler, "d5" a draw call, for event 5.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
void Record(char what, int32_t n) {
  std::string call(1, what);
  call += std::to_string(n);
  Calls().push_back(std::move(call));
}
void RecordKind(int32_t n) { Record('k', n); }
void RecordDraw(int32_t n) { Record('d', n); }

class ObjectPassTest : public ::testing::Test {
 protected:
  platform::ScopedServices services;
  RenderScene scene{platform::kFormat565, 16, 8, 12};

  void SetUp() override {
    Calls().clear();
    for (auto& f : Event::KindTable) f = RecordKind;
    ObjDraw::DrawFnTable[0] = RecordDraw;
  }
  void TearDown() override {
    Engine::sFrmSkp = 0;
    Engine::sRfMode = 1;
  }
  static void Put(int32_t i, int32_t state, int32_t kind = 1, int32_t layer = -1) {
    RenderScene::E(i).EventState = state;
    RenderScene::E(i).EventKind = kind;
    RenderScene::R(i).dLayer = layer;
    RenderScene::R(i).dDrawFn = 0;
  }
  static std::string Run() {
    Calls().clear();
    Event::FramePass();
    std::string s;
    for (const auto& c : Calls()) s += c + " ";
    return s;
  }
};

TEST_F(ObjectPassTest, VisitsChildRangeThenTopLevelAndDrawsOnlyActiveTopLevelSpritesOfNoLayer) {
  Event::topCount = 5;
  Event::childFirst = 4;
  Event::childCount = 4;  // 4..7; index 4 lies in both ranges
  Put(0, 400);            // drawn
  Put(1, 300);            // stopped: handler only
  Put(2, 100);            // inactive: not visited
  Put(3, 400, 1, 2);      // in a layer: not drawn by the pass
  Put(4, 400);            // both ranges: visited twice, drawn once (from the top level)
  Put(5, 201);            // data holder state: not visited
  Put(6, 400, 11);        // a layer kind in the child range
  Put(7, 400);            // a sprite of no layer below no top count: moved, never drawn
  EXPECT_EQ(Run(), "k4 k6 k7 k0 d0 k1 k3 k4 d4 ");
  EXPECT_EQ(Engine::cEvtID, 5);
}

TEST_F(ObjectPassTest, RangesAreCutToTheTable) {
  Event::topCount = 1000;
  Event::childFirst = -5;
  Event::childCount = 7;  // -5..1
  for (int i = 0; i < 12; ++i) Put(i, 300);
  EXPECT_EQ(Run(), "k0 k1 k0 k1 k2 k3 k4 k5 k6 k7 k8 k9 k10 k11 ");
  Event::childFirst = 2147483000;
  Event::childCount = 2147483000;
  Event::topCount = -3;
  EXPECT_EQ(Run(), "");
}

TEST_F(ObjectPassTest, EmptyRangesOnlyToggleTheParity) {
  Engine::dHalfAB = 0;
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(Engine::dHalfAB, 1);
  EXPECT_EQ(Run(), "");
  EXPECT_EQ(Engine::dHalfAB, 0);
}

// A handler that moves the running index: the pass draws what the index names afterwards and goes on
// from there.
void JumpToThree(int32_t n) {
  RecordKind(n);
  if (n == 0) Engine::cEvtID = 3;
}

TEST_F(ObjectPassTest, ContinuesFromTheIndexAHandlerLeaves) {
  Event::KindTable[1] = JumpToThree;
  Event::topCount = 6;
  for (int i = 0; i < 6; ++i) Put(i, 400);
  EXPECT_EQ(Run(), "k0 d3 k4 d4 k5 d5 ");
}

// A top-level handler that stops its own sprite: processed, then not drawn.
void StopSelf(int32_t n) {
  RecordKind(n);
  RenderScene::E(n).EventState = 300;
}

TEST_F(ObjectPassTest, DrawDecisionReadsTheEntryAfterItsHandler) {
  Event::KindTable[1] = StopSelf;
  Event::topCount = 1;
  Put(0, 400);
  EXPECT_EQ(Run(), "k0 ");
}

TEST_F(ObjectPassTest, PlacesTopLevelSpritesAndLowersNegativePositions) {
  Event::topCount = 2;
  Put(0, 400);
  Put(1, 400);
  ObjectRecord& a = RenderScene::R(0);
  a.cXnpos = -0.5f;
  a.cYnpos = 3.7f;
  a.cZnpos = 9.0f;
  ObjectRecord& b = RenderScene::R(1);
  b.cXnpos = 0.0f;
  b.cYnpos = -2.0f;
  Run();
  EXPECT_FLOAT_EQ(a.dXdwpos, -1.49f);
  EXPECT_FLOAT_EQ(a.dYdwpos, 3.7f);
  EXPECT_EQ(a.cXpos, -0.5f);
  EXPECT_EQ(a.cYpos, 3.7f);
  EXPECT_EQ(a.cZpos, 9.0f);
  EXPECT_EQ(b.dXdwpos, 0.0f);
  EXPECT_FLOAT_EQ(b.dYdwpos, -2.99f);
}

TEST_F(ObjectPassTest, DrawTypesOutsideTheTableDrawNothing) {
  Event::topCount = 3;
  for (int i = 0; i < 3; ++i) Put(i, 400);
  RenderScene::R(1).dDrawFn = 49;
  RenderScene::R(2).dDrawFn = -1;
  for (auto& f : Event::KindTable) f = Dispatch::NoOp;
  EXPECT_EQ(Run(), "d0 ");
  // Kinds outside 0..16 run no handler.
  Event::BuildKindTable();
  RenderScene::E(0).EventKind = 17;
  RenderScene::E(1).EventKind = -1;
  RenderScene::E(2).EventState = 100;
  EXPECT_EQ(Run(), "");
}

struct SkipCase {
  int32_t vsync;
  uint32_t gap;
  bool skipped;
};

TEST_F(ObjectPassTest, FrameSkipDecision) {
  const SkipCase cases[] = {{1, 18, false}, {1, 19, true}, {0, 32, false}, {0, 33, true}, {1, 0, false}};
  Engine::sFrmSkp = 1;
  for (const SkipCase& c : cases) {
    Engine::sRfMode = c.vsync;
    Event::FramePass();  // sets the time of the previous decision
    const int32_t parity = Engine::dHalfAB;
    services.clock.advance(c.gap);
    Event::FramePass();
    EXPECT_EQ(ObjDraw::skipDraw, c.skipped ? 1 : 0) << c.vsync << " " << c.gap;
    EXPECT_EQ(Engine::dHalfAB, c.skipped ? parity : 1 - parity) << c.vsync << " " << c.gap;
  }
}

TEST_F(ObjectPassTest, FirstSkipDecisionIsNeverASkipAndPausedSkippingKeepsItsTime) {
  Engine::sFrmSkp = 1;
  Engine::sRfMode = 1;
  services.clock.set(5000);
  Event::FramePass();
  EXPECT_EQ(ObjDraw::skipDraw, 0);
  // Skipping off: the time of the last decision stays where it was.
  Engine::sFrmSkp = 0;
  services.clock.advance(10);
  Event::FramePass();
  EXPECT_EQ(ObjDraw::skipDraw, 0);
  services.clock.advance(10);
  Engine::sFrmSkp = 1;
  Event::FramePass();  // 20 ms since the last decision
  EXPECT_EQ(ObjDraw::skipDraw, 1);
}

// A test that resets the shared render state starts with no skip decision behind it, whatever the
// previous one left: the first decision after the reset is never a skip.
TEST_F(ObjectPassTest, RenderResetForgetsTheLastSkipDecision) {
  Engine::sFrmSkp = 1;
  Engine::sRfMode = 1;
  Event::FramePass();
  services.clock.advance(100);
  ObjDraw::ResetRenderState();
  Event::FramePass();
  EXPECT_EQ(ObjDraw::skipDraw, 0);
  services.clock.advance(100);
  Event::FramePass();
  EXPECT_EQ(ObjDraw::skipDraw, 1);  // and the reset did not switch the decisions off
}

TEST_F(ObjectPassTest, SkippedFrameStillDrawsTopLevelSprites) {
  Engine::sFrmSkp = 1;
  Event::topCount = 1;
  Put(0, 400);
  Event::FramePass();
  services.clock.advance(100);
  EXPECT_EQ(Run(), "k0 d0 ");
  EXPECT_EQ(ObjDraw::skipDraw, 1);
}

TEST(KindTableTest, EveryKindHasItsHandlerOrWaits) {
  Event::BuildKindTable();
  const auto waiting = Event::WaitingKinds();
  for (int32_t k = 0; k < Event::kKindCount; ++k) {
    const bool waits = std::find(waiting.begin(), waiting.end(), k) != waiting.end();
    const bool filled = k == 1 || k == 11 || k == 12 || k == 13 || k == 14 || k == 15 || k == 16;
    EXPECT_FALSE(waits && filled) << k;
    EXPECT_EQ(Event::KindTable[k] == static_cast<Event::KindFn>(Dispatch::NoOp), !filled) << k;
  }
}

}  // namespace
