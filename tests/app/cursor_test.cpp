// The cursor as scripts move and confine it, through the whole engine to the window: writes of the
// mouse position and of the confine flag, the mouse-following behaviour's first frame, and the full
// screen's confinement while the input runs. The window takes client positions, so a scaled window
// gets the game positions scaled as its mouse messages are scaled back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/event_table.h"
#include "support/engine_run.h"

namespace {

using enginerun::EngineRun;
using platform::Rect;
using platform::WindowMessage;
using platform::WindowMessageKind;
using Warps = std::vector<std::pair<int32_t, int32_t>>;
using Confines = std::vector<std::optional<Rect>>;

// Scene 1's event places the cursor at (100, 50) and confines it on its first frame, frees it on its
// second, and from then on follows the mouse.
constexpr std::string_view kPlaceAndConfine = R"(
line ev1.dat 1 0 JumpIfNotEqual 6 0 100 5
line ev1.dat 1 1 SetVar 76 0 10000
line ev1.dat 1 2 SetVar 77 0 5000
line ev1.dat 1 3 SetVar 78 0 100
line ev1.dat 1 4 Jump 7
line ev1.dat 1 5 JumpIfNotEqual 6 0 200 7
line ev1.dat 1 6 SetVar 78 0 0
)";

// Scene 1's event follows the mouse from (40, 30) on.
constexpr std::string_view kFollow = R"(
field ev1.dat 0 motionMode 2
field ev1.dat 0 cInitX 40
field ev1.dat 0 cInitY 30
)";

bool SameRect(const std::optional<Rect>& a, const std::optional<Rect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom);
}

class Cursor : public EngineRun {
 protected:
  // A framed window showing the 320 x 240 game at `scale` times its size.
  void Framed(int32_t scale) {
    Engine::scaledWidth = Engine::windowWidth = 320 * scale;
    Engine::scaledHeight = Engine::windowHeight = 240 * scale;
    window().open("Tovek-Engine v2.3.5", Engine::windowWidth, Engine::windowHeight, false);
  }
  void Playing(std::string_view extra) {
    Game(std::string(enginerun::kTwoScenes) + std::string(extra));
    StartUp();
    FinishLoad();
  }
  void ExpectConfines(const Confines& expected) {
    const Confines& got = window().confines;
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(SameRect(got[i], expected[i])) << "confine " << i;
  }
  // The mouse message the window sends after a warp.
  void MoveMessage(int32_t x, int32_t y) {
    WindowMessage m;
    m.kind = WindowMessageKind::MouseMove;
    m.x = x;
    m.y = y;
    window().messages.push_back(m);
  }
};

TEST_F(Cursor, ScriptWritesPlaceAndConfineItInTheScaledWindow) {
  struct Case {
    int32_t scale;
    Warps warps;
    Rect picture;
  } cases[] = {
      {1, {{100, 0}, {100, 50}}, {0, 0, 320, 240}},
      {2, {{200, 0}, {200, 100}}, {0, 0, 640, 480}},
      {3, {{300, 0}, {300, 150}}, {0, 0, 960, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    TearDown();
    window() = platform::FakeWindow{};
    SetUp();
    Framed(c.scale);
    Playing(kPlaceAndConfine);
    App::GameFrame();
    EXPECT_EQ(window().warps, c.warps);
    ExpectConfines({c.picture});
    EXPECT_EQ(Engine::cursorClipped, 1);
    App::GameFrame();
    ExpectConfines({c.picture, std::nullopt});
    EXPECT_EQ(Engine::cursorClipped, 0);
    // The window's move message after the warp gives the scripts the position they wrote.
    MoveMessage(c.warps.back().first, c.warps.back().second);
    App::LoopStep();
    EXPECT_EQ(Engine::sMse_X, 100);
    EXPECT_EQ(Engine::sMse_Y, 50);
  }
}

// The mouse-following behaviour puts the cursor on the event's start on its first frame only; the
// event then stands where the mouse reports.
TEST_F(Cursor, FollowingEventPlacesTheCursorOnItsFirstFrame) {
  Framed(2);
  Playing(kFollow);
  window().warps.clear();
  App::GameFrame();
  EXPECT_EQ(window().warps, (Warps{{80, 60}}));
  MoveMessage(80, 60);
  App::LoopStep();
  App::GameFrame();
  EXPECT_EQ(window().warps.size(), 1u);
  EXPECT_EQ(Event::Obj(0)->cXnpos, 40.0f);
  EXPECT_EQ(Event::Obj(0)->cYnpos, 30.0f);
}

// Full screen confines the cursor to the picture when the input starts, and frees it when the
// input is released; positions there are game pixels already.
TEST_F(Cursor, FullScreenConfinesItWhileTheInputRuns) {
  platform::FakeInput input;
  platform::services().input = &input;
  Engine::fullScreen = Engine::popupWindow = 1;
  window().open("Tovek-Engine v2.3.5", 320, 240, true);
  Playing(kPlaceAndConfine);
  ExpectConfines({Rect{0, 0, 320, 240}});
  EXPECT_EQ(Engine::cursorClipped, 1);
  App::GameFrame();
  EXPECT_EQ(window().warps, (Warps{{100, 0}, {100, 50}}));
  window().confines.clear();
  App::Shutdown();
  ExpectConfines({std::nullopt});
  EXPECT_EQ(Engine::cursorClipped, 0);
  platform::services().input = nullptr;
}

}  // namespace
