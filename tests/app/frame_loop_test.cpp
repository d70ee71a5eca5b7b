#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/event_table.h"
#include "core/variables.h"
#include "media/input/input.h"
#include "support/engine_run.h"

namespace {

using enginerun::EngineRun;
using enginerun::kTwoScenes;
using platform::WindowMessage;
using platform::WindowMessageKind;
namespace Key = platform::Key;

std::deque<elSystem::InputEvent> inputQueue;
std::vector<int32_t> mapped;  // pad, raw, value of every mapped-button call

// Scene 1's event copies the left-click and left-held latches into i0 and i1 every frame.
constexpr std::string_view kCopyLatches = R"(
line ev1.dat 1 0 SetVar 200 70
line ev1.dat 1 1 SetVar 201 72
)";

bool NextQueued(elSystem::InputEvent& e) {
  if (inputQueue.empty()) return false;
  e = inputQueue.front();
  inputQueue.pop_front();
  return true;
}

class FrameLoop : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    inputQueue.clear();
    mapped.clear();
  }

  // Started, scene 1 loaded, the clock where the loads left it.
  void Playing(std::string_view extra = {}) {
    Game(std::string(kTwoScenes) + std::string(extra));
    StartUp();
    FinishLoad();
    window().frames.clear();
    services.clock.sleeps.clear();
  }

  void Post(WindowMessageKind kind, int32_t key = 0, bool alt = false) {
    WindowMessage m;
    m.kind = kind;
    m.key = key;
    m.alt = alt;
    App::PostMessage(m);
  }

  // Frames the event's program has run (its counter starts at 1 on the first).
  int32_t Passes() { return Event::Obj(0)->cScrCnt - 1; }
  int32_t Var(int32_t slot) { return static_cast<int32_t>(Script::VarGet(0, slot)); }
};

TEST_F(FrameLoop, PeriodsFollowVerticalSyncAndTheWaitMode) {
  Playing();
  Engine::sRfMode = 0;
  Engine::sSleepW = 1;
  std::vector<int32_t> periods;
  for (int k = 0; k < 6; ++k) {
    App::GameFrame();
    periods.push_back(Engine::sSleepT);
  }
  EXPECT_EQ(periods, (std::vector<int32_t>{17, 16, 17, 17, 16, 17}));
  // Nothing else takes time, so every frame sleeps its whole period.
  // The first paced frame has no previous frame to wait for.
  EXPECT_EQ(services.clock.sleeps, (std::vector<uint32_t>{16, 17, 17, 16, 17}));
  ASSERT_EQ(window().frames.size(), 6u);
  EXPECT_FALSE(window().frames.back().verticalSync);

  Engine::sRfMode = 1;
  services.clock.sleeps.clear();
  services.clock.advance(20);  // a frame that took longer than its period
  App::GameFrame();
  EXPECT_EQ(Engine::sSleepT, 14);
  EXPECT_EQ(services.clock.sleeps, (std::vector<uint32_t>{0}));
  EXPECT_TRUE(window().frames.back().verticalSync);
}

TEST_F(FrameLoop, SkippedFrameIsNeitherWaitedForNorShown) {
  Playing();
  Engine::sFrmSkp = 1;
  Engine::sRfMode = 1;
  App::GameFrame();  // the first decision only takes the time
  ASSERT_EQ(window().frames.size(), 1u);
  services.clock.sleeps.clear();
  services.clock.advance(40);  // later than a refresh could have shown it: skipped
  const uint32_t before = services.clock.now;
  App::GameFrame();
  EXPECT_EQ(window().frames.size(), 1u);
  EXPECT_TRUE(services.clock.sleeps.empty());
  EXPECT_EQ(App::pacing.frameStart, before);  // the frame start still moves on
  App::GameFrame();
  EXPECT_EQ(window().frames.size(), 2u);
}

TEST_F(FrameLoop, NothingIsPresentedWhileRefreshIsOff) {
  Playing();
  Engine::sRefrsh = 0;
  App::GameFrame();
  App::GameFrame();
  EXPECT_TRUE(window().frames.empty());
  EXPECT_TRUE(services.clock.sleeps.empty());
  Engine::sRefrsh = 1;
  App::GameFrame();
  EXPECT_EQ(window().frames.size(), 1u);
}

TEST_F(FrameLoop, FastDisplayTurnsVerticalSyncOffUnlessNoVsync) {
  for (int32_t noVsync : {0, 1}) {
    SCOPED_TRACE(noVsync);
    App::ResetAll();
    SetUp();
    Playing();
    Engine::noVsyncSwitch = noVsync;
    Engine::sRfMode = 1;
    App::GameFrame();
    // 140 frames of the window so far and the window ends with the next frame: a rate of 70.
    App::pacing.frameCount = 140;
    App::pacing.fpsWindowEnd = services.clock.now + 14;
    App::GameFrame();
    EXPECT_FLOAT_EQ(Engine::sFpsDat, 70.0f);
    EXPECT_EQ(App::pacing.frameCount, 1);
    EXPECT_EQ(Engine::sRfMode, noVsync ? 1 : 0);
  }
}

TEST_F(FrameLoop, HoldCountersCountKeysAndPadOne) {
  Playing();
  App::inputHooks.next = NextQueued;
  App::inputHooks.setMappedButtons = [](int32_t pad, int32_t raw, int32_t value) {
    mapped.insert(mapped.end(), {pad, raw, value});
    Engine::PadTable[pad].buttons[raw] = value;  // each raw button drives its own logical button
  };
  struct Case {
    const char* name;
    elSystem::InputEvent press, release;
    int32_t* counter;
  } cases[] = {
      {"up key", {1, 0, 0xC8, 0x80}, {1, 0, 0xC8, 0}, &Engine::sCt_U},
      {"right key", {1, 0, 0xCD, 0x80}, {1, 0, 0xCD, 0}, &Engine::sCt_R},
      {"down key", {1, 0, 0xD0, 0x80}, {1, 0, 0xD0, 0}, &Engine::sCt_D},
      {"left key", {1, 0, 0xCB, 0x80}, {1, 0, 0xCB, 0}, &Engine::sCt_L},
      {"space", {1, 0, 0x39, 0x80}, {1, 0, 0x39, 0}, &Engine::sCtSp},
      {"left shift", {1, 0, 0x2A, 0x80}, {1, 0, 0x2A, 0}, &Engine::sCtB1Sh},
      {"z", {1, 0, 0x2C, 0x80}, {1, 0, 0x2C, 0}, &Engine::sCtB2_Z},
      {"x", {1, 0, 0x2D, 0x80}, {1, 0, 0x2D, 0}, &Engine::sCtB3_X},
      {"c", {1, 0, 0x2E, 0x80}, {1, 0, 0x2E, 0}, &Engine::sCtB4_C},
      {"pad up", {3, 1, 0x2004, -1000}, {3, 1, 0x2004, 0}, &Engine::sCt_U},
      {"pad right", {3, 1, 0x2000, 1000}, {3, 1, 0x2000, 0}, &Engine::sCt_R},
      {"pad down", {3, 1, 0x2004, 1000}, {3, 1, 0x2004, 0}, &Engine::sCt_D},
      {"pad left", {3, 1, 0x2000, -1000}, {3, 1, 0x2000, 0}, &Engine::sCt_L},
      {"pad button 0", {3, 1, 0x230, 0x80}, {3, 1, 0x230, 0}, &Engine::sCtB1Sh},
      {"pad button 1", {3, 1, 0x231, 0x80}, {3, 1, 0x231, 0}, &Engine::sCtB2_Z},
      {"pad button 2", {3, 1, 0x232, 0x80}, {3, 1, 0x232, 0}, &Engine::sCtB3_X},
      {"pad button 3", {3, 1, 0x233, 0x80}, {3, 1, 0x233, 0}, &Engine::sCtB4_C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inputQueue.push_back(c.press);
    App::GameFrame();
    EXPECT_EQ(*c.counter, 1);
    App::GameFrame();  // no event: still held
    EXPECT_EQ(*c.counter, 2);
    inputQueue.push_back(c.release);
    App::GameFrame();
    EXPECT_EQ(*c.counter, 0);
  }
  // Space on a pad is not Space.
  inputQueue.push_back({3, 1, 0x239, 0x80});
  App::GameFrame();
  EXPECT_EQ(Engine::sCtSp, 0);
  EXPECT_EQ(Engine::PadTable[1].rawButtons[9], 0x80);
}

TEST_F(FrameLoop, WindowKeysFeedTheGameKeysWithoutAnInputLayer) {
  Playing();
  ASSERT_EQ(App::inputHooks.next, &App::KeyFeedNext);
  WindowMessage m;
  m.kind = WindowMessageKind::KeyDown;
  m.key = Key::Space;
  App::PostMessage(m);
  m.repeat = true;  // the auto-repeat is not a new press
  App::PostMessage(m);
  m.kind = WindowMessageKind::SysKeyDown;  // Alt held: still the key
  m.key = Key::A + ('Z' - 'A');
  m.repeat = false;
  App::PostMessage(m);
  RunLoop(4);
  EXPECT_EQ(Engine::sKeySp, 0x80);
  EXPECT_EQ(Engine::sCtSp, 1);
  EXPECT_EQ(Engine::sCtB2_Z, 1);
  m.kind = WindowMessageKind::KeyUp;
  m.key = Key::Space;
  App::PostMessage(m);
  RunLoop(2);
  EXPECT_EQ(Engine::sCtSp, 0);
  EXPECT_EQ(Engine::sCtB2_Z, 2);
}

TEST_F(FrameLoop, PadEventsStoreIntoTheirPadAndDropOthers) {
  Playing();
  App::inputHooks.next = NextQueued;
  App::inputHooks.setMappedButtons = [](int32_t pad, int32_t raw, int32_t value) {
    mapped.insert(mapped.end(), {pad, raw, value});
  };
  inputQueue = {{3, 2, 0x2024, 9000}, {3, 6, 0x23B, 1}, {3, 7, 0x230, 1}, {3, 0, 0x230, 1},
                {3, 3, 0x23C, 1},     {3, 3, 0x2028, 5}, {2, 1, 0x2000, 5}, {1, 0, 0x10, 0x80}};
  App::GameFrame();
  EXPECT_EQ(Engine::PadTable[2].pov[1], 9000);
  EXPECT_EQ(Engine::PadTable[6].rawButtons[11], 1);
  EXPECT_EQ(mapped, (std::vector<int32_t>{6, 11, 1}));  // pads 7 and 0, button 12 are not stored
  EXPECT_EQ(Engine::PadTable[1].X, 0);                  // kind 2 is ignored
  EXPECT_TRUE(inputQueue.empty());
}

TEST_F(FrameLoop, ClickBetweenFramesIsSeenForExactlyOneFrame) {
  Playing(kCopyLatches);
  App::mouseButtons.leftClicked = 1;
  App::mouseButtons.leftHeld = 1;
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  EXPECT_EQ(Var(200), 1);
  EXPECT_EQ(Var(201), 1);
  EXPECT_EQ(Engine::sMse_LC, 0);  // the latches are cleared after the pass
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  EXPECT_EQ(Var(200), 0);  // the loop cleared the one-shot flag after its pass
  EXPECT_EQ(Var(201), 1);  // a held button stays
}

// The window's own messages come between frames, each one a pass; the cursor over a framed window's
// client area is hidden once, and shown again once it leaves.
TEST_F(FrameLoop, WindowMessagesAndTheCursorComeFromTheWindow) {
  Playing(kCopyLatches);
  WindowMessage move;
  move.kind = WindowMessageKind::MouseMove;
  move.x = 30;
  move.y = 40;
  WindowMessage press;
  press.kind = WindowMessageKind::LButtonDown;
  WindowMessage nothing;  // an event the engine has no message for
  window().messages = {move, press, nothing};
  window().cursor = std::pair{30, 40};
  EXPECT_EQ(RunLoop(3), 3);
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  EXPECT_EQ(Engine::sMse_X, 30);
  EXPECT_EQ(Engine::sMse_Y, 40);
  EXPECT_EQ(Var(200), 1);
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  window().cursor.reset();
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  EXPECT_EQ(window().cursorShows, (std::vector<bool>{false, true}));
}

TEST_F(FrameLoop, NoFramesInTheBackgroundOrMinimised) {
  Playing();
  App::GameFrame();
  const int32_t start = Passes();
  App::inputActive = 0;
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Waited);
  EXPECT_EQ(Passes(), start);
  App::windowFlags = App::kWindowFlagNoStop;
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  EXPECT_EQ(Passes(), start + 1);

  WindowMessage m;
  m.kind = WindowMessageKind::Size;
  m.value = platform::SizeMinimized;
  App::PostMessage(m);
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Message);
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Waited);
  m.value = platform::SizeRestored;
  App::PostMessage(m);
  App::PostMessage(WindowMessageKind::Activate, 1);
  RunLoop(2);
  EXPECT_EQ(App::LoopStep(), App::LoopPass::Frame);
  EXPECT_EQ(Passes(), start + 2);
}

TEST_F(FrameLoop, EscapeQuitsAtOnceButNotWhileASceneLoads) {
  Game(kTwoScenes);
  StartUp();
  Post(WindowMessageKind::KeyDown, Key::Escape);
  RunLoop(2);  // the key and one load frame
  EXPECT_EQ(App::shutdownDone, 0);
  EXPECT_EQ(Engine::engineBusy, 1);

  FinishLoad();
  Post(WindowMessageKind::KeyDown, Key::Escape);
  EXPECT_LT(RunLoop(20), 20);  // key, shut-down, close, destroy, quit
  EXPECT_EQ(App::shutdownDone, 1);
  EXPECT_EQ(App::closingState, 2);
  EXPECT_EQ(App::exitCode, 0);
  EXPECT_FALSE(window().isOpen());
}

TEST_F(FrameLoop, AltKeysOnlyAfterTheInputLayerStartedAndNotWhileLoading) {
  Playing();
  static int writes = 0;
  writes = 0;
  App::writeStateFile = [](const char*) -> int32_t { return ++writes, 0; };
  elSystem::inputStarted = 0;
  Post(WindowMessageKind::SysKeyDown, Key::F4, true);
  Post(WindowMessageKind::SysKeyDown, Key::Return, true);
  RunLoop(3);
  EXPECT_EQ(App::shutdownDone, 0);
  EXPECT_EQ(writes, 0);

  elSystem::inputStarted = 1;
  Engine::sScene = 2;
  Engine::sceneLoadPending = 1;
  App::GameFrame();  // the load has begun: the engine is busy
  Post(WindowMessageKind::SysKeyDown, Key::F4, true);
  Post(WindowMessageKind::SysKeyDown, Key::Return, true);
  RunLoop(2);
  EXPECT_EQ(App::shutdownDone, 0);
  EXPECT_EQ(writes, 0);
  FinishLoad();

  Post(WindowMessageKind::SysKeyDown, Key::Return, true);
  RunLoop(1);
  EXPECT_EQ(writes, 2);  // the write before the restart and the restart's own; both refused
  EXPECT_EQ(App::shutdownDone, 0);
  Post(WindowMessageKind::SysKeyDown, Key::F4, true);
  EXPECT_LT(RunLoop(20), 20);
  EXPECT_EQ(App::shutdownDone, 1);
}

TEST_F(FrameLoop, AltEnterRestartsOnlyWhenTheStateFileIsWritten) {
  Playing();
  App::writeStateFile = [](const char*) -> int32_t { return 0; };
  Post(WindowMessageKind::SysKeyDown, Key::Return, true);
  RunLoop(3);
  EXPECT_EQ(App::tempFileWritten, 0);  // the state file cannot be written: no restart, the game goes on
  EXPECT_EQ(App::shutdownDone, 0);

  App::writeStateFile = [](const char*) -> int32_t { return 1; };
  Engine::sceneLoadPending = 1;  // a pending load counts as busy
  Engine::engineBusy = 0;
  App::OnKeyDown(Key::Return, true);
  EXPECT_EQ(App::tempFileWritten, 0);
  Engine::sceneLoadPending = 0;
  App::OnKeyDown(Key::Return, true);
  EXPECT_EQ(App::tempFileWritten, 1);
  EXPECT_EQ(App::shutdownDone, 1);
}

TEST_F(FrameLoop, QuitDuringALoadEndsTheProgramWhenTheLoadCompletes) {
  Game(kTwoScenes);
  StartUp();
  App::GameFrame();
  ASSERT_EQ(Engine::sceneLoadPending, 1);
  Engine::quitRequest = 1;
  int frames = 0;
  while (Engine::sceneLoadPending != 0 && frames < 50) {
    EXPECT_EQ(App::shutdownDone, 0);
    App::GameFrame();
    ++frames;
  }
  EXPECT_EQ(App::shutdownDone, 1);
  EXPECT_EQ(App::releaseDone, 1);
}

TEST_F(FrameLoop, ScriptsChangeTheSceneAndQuit) {
  // The first frame's reset makes cScrCnt 1: scene 1 changes to scene 2 on its second frame, scene 2
  // quits on its first.
  Game(std::string(kTwoScenes) + R"(
line ev1.dat 1 0 JumpIfLess 6 0 200 2
line ev1.dat 1 1 ChangeScene 2
line ev2.dat 1 0 JumpIfLess 6 0 100 2
line ev2.dat 1 1 Quit
)");
  Start();
  EXPECT_LT(RunLoop(200), 200);
  EXPECT_EQ(Engine::sScene, 2);
  EXPECT_EQ(App::shutdownDone, 1);
  EXPECT_EQ(App::exitCode, 0);
  EXPECT_EQ(App::framesPresented, 3);  // a frame that changes the scene or quits is still shown
}

TEST_F(FrameLoop, AfterTheStateFileNoPassNoSaveButStillPaced) {
  Playing();
  static int saves = 0;
  saves = 0;
  App::frameHooks.writeSave = [](const char* name) -> int32_t {
    EXPECT_EQ(name, nullptr);
    ++saves;
    return 1;
  };
  Engine::saveRequest = 1;
  App::GameFrame();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(Engine::saveRequest, 0);
  const int32_t ran = Passes();

  App::tempFileWritten = 1;
  Engine::saveRequest = 1;
  App::GameFrame();
  EXPECT_EQ(Passes(), ran);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(window().frames.size(), 2u);
}

}  // namespace
