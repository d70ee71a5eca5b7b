/*
 * Drives the input layer twice, once through the engine's loop and once on its own, with a
 * FakeInput installed as the platform's input service. Scripted keys and pad changes wait in the
 * fake until a poll moves them into the elSystem queue, from which they are taken one by one or,
 * in the loop, turned into key, control and pad flags. The queue, the device mask and the pad
 * table are global, so the fixtures and tests put back what they change. Devices are counted when
 * the layer is opened, so a pad count has to be set before that.
 */
#include "media/input/input.h"

#include <gtest/gtest.h>

#include "app/frame_pacing.h"
#include "app/window_proc.h"
#include "core/runtime.h"
#include "platform/input.h"
#include "support/engine_run.h"

namespace {

using enginerun::EngineRun;
using platform::FakeInput;

// The whole engine with the input layer over a scripted keyboard and pads.
class InputLayer : public EngineRun {
 protected:
  void SetUp() override {
    EngineRun::SetUp();
    platform::services().input = &input;
  }
  // The pointer is cleared after the base teardown, so the engine still finds the fake while it
  // ends.
  void TearDown() override {
    EngineRun::TearDown();
    platform::services().input = nullptr;
  }
  // Set input.pads or other fake settings before calling this, because StartUp opens the devices.
  void Playing() {
    Game(enginerun::kTwoScenes);
    StartUp();
    FinishLoad();
    elSystem::Activate(1);
  }
  // One loop pass that runs a game frame.
  void Frame() { ASSERT_EQ(App::LoopStep(), App::LoopPass::Frame); }

  FakeInput input;
};

TEST_F(InputLayer, KeysAndPadsReachTheFrameThroughTheLoop) {
  input.pads = 7;
  Playing();
  ASSERT_EQ(elSystem::inputStarted, 1);
  ASSERT_EQ(elSystem::deviceMask, 11);
  Engine::PadTable[1].masks[2] = (1 << 0) | (1 << 5);  // raw button 2 drives logical 0 and 5

  input.key(0xCB, true);      // Left
  input.key(0x1E, true);      // A: not a game key
  input.pad(0, 0x232, 0x80);  // pad 1 raw button 2
  input.pad(0, 0x2004, static_cast<uint32_t>(-1000));
  input.pad(6, 0x230, 0x80);  // device 7: no pad of the table
  Frame();
  EXPECT_EQ(Engine::sKArwL, 1);
  EXPECT_EQ(Engine::sCt_L, 1);
  EXPECT_EQ(Engine::sCt_U, 1);  // pad 1 Y below 0
  EXPECT_EQ(Engine::PadTable[1].rawButtons[2], 1);
  EXPECT_EQ(Engine::PadTable[1].buttons[0], 1);
  EXPECT_EQ(Engine::PadTable[1].buttons[5], 1);
  // Logical buttons come from the mask bits alone: raw button 2 has bits 0 and 5 set, so logical 2
  // stays 0.
  EXPECT_EQ(Engine::PadTable[1].buttons[2], 0);
  EXPECT_EQ(Engine::sCtB1Sh, 1);

  Frame();  // held: nothing new arrives, the flags stay
  EXPECT_EQ(Engine::sCt_L, 2);
  EXPECT_EQ(Engine::sCtB1Sh, 2);

  input.key(0xCB, false);
  input.pad(0, 0x232, 0);
  Frame();
  EXPECT_EQ(Engine::sKArwL, 0);
  EXPECT_EQ(Engine::sCt_L, 0);
  EXPECT_EQ(Engine::PadTable[1].buttons[5], 0);
  EXPECT_EQ(Engine::sCtB1Sh, 0);
}

TEST_F(InputLayer, NothingIsReadWhileInactive) {
  Playing();
  elSystem::Activate(0);
  input.key(0x39, true);
  App::windowFlags |= App::kWindowFlagNoStop;  // frames keep running in the background
  App::inputActive = 0;
  // Frame asserts that a game frame ran, so the 0 below means the key was skipped, not that the
  // loop stood still.
  Frame();
  EXPECT_EQ(Engine::sKeySp, 0);
}

TEST_F(InputLayer, WithoutDevicesAltCombinationsStayShut) {
  input.openResult = false;
  Game(enginerun::kTwoScenes);
  StartUp();
  EXPECT_EQ(elSystem::inputStarted, 0);
  EXPECT_EQ(elSystem::deviceMask, 0);
  ASSERT_EQ(services.boxes.texts().size(), 1u);
  EXPECT_EQ(services.boxes.texts()[0], "DirectInputが使用できません");
}

TEST_F(InputLayer, ShutDownReleasesTheDevices) {
  Playing();
  ASSERT_TRUE(input.isOpen);
  App::Shutdown();
  EXPECT_FALSE(input.isOpen);
  EXPECT_EQ(elSystem::deviceMask, 0);
}

// The layer on its own, without the loop.
class InputQueueTest : public ::testing::Test {
 protected:
  // Init opens the devices through the service pointer, so the fake goes in first; the reset drops
  // state left by an earlier test.
  void SetUp() override {
    elSystem::ResetInput();
    previous = platform::services().input;
    platform::services().input = &input;
    ASSERT_EQ(elSystem::Init(), 1);
    elSystem::Activate(1);
  }
  void TearDown() override {
    elSystem::Release();
    elSystem::ResetInput();
    platform::services().input = previous;
  }
  // With allowEmpty set, an empty queue yields one event of kind 0 and then ends the loop. The
  // guard exceeds the 256 events a queue holds and bounds the loop if the end never comes.
  std::vector<elSystem::InputEvent> Drain(int32_t allowEmpty) {
    std::vector<elSystem::InputEvent> out;
    elSystem::InputEvent e;
    for (int guard = 0; guard < 600 && elSystem::NextInputEvent(allowEmpty, e); ++guard) out.push_back(e);
    return out;
  }
  FakeInput input;
  platform::Input* previous = nullptr;
};

TEST_F(InputQueueTest, EventsCarryKindDeviceValueAndAge) {
  input.pads = 2;
  // SetUp opened the layer before pads was set, so it is closed and opened again to find both
  // pads.
  elSystem::Release();
  ASSERT_EQ(elSystem::Init(), 1);
  elSystem::Activate(1);
  input.key(0x2C, true, 1000);
  input.pad(1, 0x235, 0x80, 1500);
  input.pad(1, 0x2000, 0xFFFFFC18u, 1500);  // -1000
  elSystem::PollInput();
  // Age is measured against this time when an event is taken, not when it is polled: (2000 - 1000)
  // / 1000 gives 1.0 for the key.
  Engine::inputPollTime = 2000;
  const auto events = Drain(1);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, 1);
  EXPECT_EQ(events[0].code, 0x2C);
  EXPECT_EQ(events[0].value, 1);
  EXPECT_FLOAT_EQ(events[0].age, 1.0f);
  EXPECT_EQ(events[1].kind, 3);
  EXPECT_EQ(events[1].device, 2);
  // A button's 0x80 is reduced to 1, while an axis keeps its signed value.
  EXPECT_EQ(events[1].value, 1);
  EXPECT_EQ(events[2].code, 0x2000);
  EXPECT_EQ(events[2].value, -1000);
}

TEST_F(InputQueueTest, AnEmptyPollAlternatesTheEmptyEventAndNothing) {
  elSystem::PollInput();
  elSystem::InputEvent e;
  ASSERT_EQ(elSystem::NextInputEvent(1, e), 1);
  EXPECT_EQ(e.kind, 0);
  EXPECT_EQ(e.code, 0xFFFF);
  EXPECT_EQ(elSystem::NextInputEvent(1, e), 0);
  EXPECT_EQ(elSystem::NextInputEvent(1, e), 1);
  EXPECT_EQ(elSystem::NextInputEvent(0, e), 0);
  // Plain alternation would return 1 here, so this second 0 shows that allowEmpty 0 holds the
  // empty event back.
  EXPECT_EQ(elSystem::NextInputEvent(0, e), 0);
}

TEST_F(InputQueueTest, AFailedKeyboardReadIsTriedOnceMore) {
  input.failKeyboardReads = 1;
  input.key(0x39, true);  // the second read delivers it
  elSystem::PollInput();
  EXPECT_EQ(elSystem::queueCount, 1);
  input.failKeyboardReads = 2;
  input.key(0x39, false);
  elSystem::PollInput();
  // Two failures use up both tries. The count falls from 1 to 0 without a drain, since each poll
  // starts the queue afresh.
  EXPECT_EQ(elSystem::queueCount, 0);
}

TEST_F(InputQueueTest, AFullQueueLeavesNoRoomForPads) {
  input.pads = 1;
  elSystem::Release();
  ASSERT_EQ(elSystem::Init(), 1);
  elSystem::Activate(1);
  // The keyboard is read before the pads, so 300 key events fill all 256 places and the pad press
  // finds none.
  for (int i = 0; i < 300; ++i) input.key(0x39, i % 2 == 0);
  input.pad(0, 0x230, 0x80);
  elSystem::PollInput();
  EXPECT_EQ(elSystem::queueCount, 256);
  const auto events = Drain(0);
  ASSERT_EQ(events.size(), 256u);
  for (const auto& e : events) EXPECT_EQ(e.kind, 1);
}

TEST_F(InputQueueTest, KeyStatesStepThroughPressHoldRelease) {
  struct Step {
    bool down;
    int32_t expected;
  };
  // A press gives 1 from 0 and 3 from any other state; a release gives 2 from 1 or 3, and 0 from
  // 2. Pressing again straight after a release therefore gives 3, not 1.
  const Step steps[] = {{true, 1}, {true, 3}, {true, 3}, {false, 2}, {false, 0},
                        {true, 1}, {false, 2}, {true, 3}, {false, 2}};
  int32_t state = 0;
  for (const Step& s : steps) {
    if (s.down) input.down.insert('K');
    else input.down.erase('K');
    elSystem::UpdateKeyState('K', &state);
    EXPECT_EQ(state, s.expected);
  }
}

TEST_F(InputQueueTest, MappedButtonsFollowTheMaskAndIgnoreBadPads) {
  Engine::PadTable[3] = Engine::PadRecord{};
  Engine::PadTable[3].masks[2] = (1 << 0) | (1 << 5);
  elSystem::SetMappedButtons(3, 2, 1);
  for (int k = 0; k < Engine::kPadButtons; ++k) EXPECT_EQ(Engine::PadTable[3].buttons[k], k == 0 || k == 5) << k;
  elSystem::SetMappedButtons(7, 2, 1);   // no such pad
  elSystem::SetMappedButtons(3, 12, 1);  // no such raw button
  elSystem::SetMappedButtons(0, -1, 1);
  // The table outlives the test, so the mapping is wiped for those that follow.
  Engine::PadTable[3] = Engine::PadRecord{};
}

TEST(KeyboardCodes, TheGameKeysHaveTheirScanCodes) {
  // SDL scan codes: Left Shift 225, Z 29, X 27, C 6, Space 44, Up 82, Left 80, Right 79, Down 81.
  const std::pair<int, int> cases[] = {{225, 0x2A}, {29, 0x2C}, {27, 0x2D}, {6, 0x2E}, {44, 0x39},
                                       {82, 0xC8},  {80, 0xCB}, {79, 0xCD}, {81, 0xD0}, {0, 0}, {-5, 0}, {100000, 0}};
  // Codes that are zero, negative or beyond the table's range map to 0.
  for (auto [sdl, code] : cases) EXPECT_EQ(platform::keyboardCodeFromSdl(sdl), code) << sdl;
}

}  // namespace
