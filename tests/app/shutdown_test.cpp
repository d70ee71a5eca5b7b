#include "app/shutdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_table.h"
#include "core/runtime.h"
#include "media/draw/sprites.h"
#include "support/engine_run.h"

namespace {

using enginerun::EngineRun;
using enginerun::kTwoScenes;

std::vector<std::string> calls;
int writes = 0;

class ShutDown : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    calls.clear();
    writes = 0;
    App::deviceReleases.fadeFlat = [](int32_t flat) { calls.push_back("flat " + std::to_string(flat)); };
    App::deviceReleases.music = [] { calls.push_back("music"); };
    App::deviceReleases.device3D = [] { calls.push_back("3d"); };
    App::deviceReleases.input = [] { calls.push_back("input"); };
    App::deviceReleases.fonts = [] { calls.push_back("fonts"); };
    App::deviceReleases.sound = [] { calls.push_back("sound"); };
  }
  void Playing() {
    Game(kTwoScenes);
    StartUp();
    FinishLoad();
  }
};

TEST_F(ShutDown, ReleasesEverythingOnceInOrderAndClosesTheWindow) {
  Playing();
  Engine::fadeFlat = 3;
  const int32_t font = Engine::sysFontSprite;
  ASSERT_NE(elDraw::ObjectSurface(font), nullptr);
  ASSERT_NE(Event::EventTable, nullptr);

  EXPECT_EQ(App::Shutdown(), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"flat 3", "music", "3d", "input", "fonts", "sound"}));
  EXPECT_EQ(Event::EventTable, nullptr);
  EXPECT_EQ(Scene::sceneResourceLast, -1);
  EXPECT_EQ(elDraw::ObjectSurface(font), nullptr);
  EXPECT_EQ(elDraw::drawTarget, nullptr);
  EXPECT_EQ(App::closingState, 2);

  // A second shut-down, and the keys while it is under way, do nothing.
  calls.clear();
  EXPECT_EQ(App::Shutdown(), 1);
  App::OnKeyDown(platform::Key::Escape, false);
  EXPECT_TRUE(calls.empty());

  // The one close message posted ends the loop.
  EXPECT_LT(RunLoop(10), 10);
  EXPECT_FALSE(window().isOpen());
}

TEST_F(ShutDown, CloseBoxShutsDownWithoutPostingAnotherClose) {
  Playing();
  platform::WindowMessage m;
  m.kind = platform::WindowMessageKind::Close;
  App::PostMessage(m);
  EXPECT_EQ(RunLoop(10), 2);  // close (shut-down and destroy), then the quit message
  EXPECT_EQ(App::shutdownDone, 1);
  // The 3D device is on, so the start-up made the fade quad (the first flat), released with the
  // engine's data.
  EXPECT_EQ(calls, (std::vector<std::string>{"flat 1", "music", "3d", "input", "fonts", "sound"}));
}

TEST_F(ShutDown, StateFileOnlyWhenTheEngineIsIdle) {
  Playing();
  App::writeStateFile = [](const char* name) -> int32_t {
    EXPECT_STREQ(name, "tketemp.bin");
    ++writes;
    return 1;
  };
  struct Case {
    const char* name;
    int32_t busy, pending, released;
  } refused[] = {{"busy", 1, 0, 0}, {"load pending", 0, 1, 0}, {"released", 0, 0, 1}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Engine::engineBusy = c.busy;
    Engine::sceneLoadPending = c.pending;
    App::engineReleased = c.released;
    App::WriteTempFile();
    EXPECT_EQ(App::Restart(1, 0), 0);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(App::tempFileWritten, 0);
  }
  Engine::engineBusy = Engine::sceneLoadPending = App::engineReleased = 0;
  App::WriteTempFile();
  App::WriteTempFile();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(App::tempFileWritten, 1);
}

TEST_F(ShutDown, RestartRequestStandsWhileTheStateFileCannotBeWritten) {
  Playing();
  App::writeStateFile = [](const char*) -> int32_t {
    ++writes;
    return 0;
  };
  Engine::screenModeRequest = 2;
  App::GameFrame();
  App::GameFrame();
  EXPECT_EQ(writes, 4);  // the write before the restart and the restart's own, every frame
  EXPECT_EQ(App::shutdownDone, 0);
  EXPECT_EQ(Engine::screenModeRequest, 2);
  EXPECT_TRUE(App::restartArguments.empty());

  // Once the state is written the run shuts down, leaving the new run's arguments for the entry point.
  App::writeStateFile = [](const char*) -> int32_t { return 1; };
  EXPECT_EQ(App::Restart(2, 0), 1);
  EXPECT_EQ(App::shutdownDone, 1);
  ASSERT_GE(App::restartArguments.size(), 4u);
  EXPECT_EQ(App::restartArguments[1], "-reload");
  EXPECT_EQ(App::restartArguments[3], "window");
}

}  // namespace
