/*
 * Runs the engine's start-up against fake services and checks the globals, tables, window and
 * message boxes it leaves. A test writes a game text, sets the switches or hooks it needs and then
 * drives the start-up, through StartUp or by calling StartupFrame itself to look between the two
 * frames. The first frame builds the engine and asks for a scene, the second moves the run mode
 * from 1 to 2. Engine state is global, so tests that loop over cases call ResetAll, SetUp and
 * Game, in that order, before each case's own settings.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/object_pass.h"
#include "commands/command_table.h"
#include "commands/system.h"
#include "core/angles.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/variables.h"
#include "gamedata/command_names.h"
#include "media/draw/sprites.h"
#include "render/draw_types.h"
#include "support/engine_run.h"

namespace {

using enginerun::EngineRun;
using enginerun::kTwoScenes;

// Both messages are compared whole with the box text, so a change of wording or line break in the
// engine must be repeated here.
const std::string kStateUnreadable = "一時退避データの読込みに失敗しました。\nアプリケーションを終了します。";
const std::string kScreenFailed = "スクリーンの初期化に失敗しました。\nアプリケーションを終了します。";

// File-level because the table builder hooks are lambdas without captures.
std::vector<std::string> builderCalls;

// Copies the value in the host's byte order: on a little-endian machine 2 becomes 02 00 00 00, the
// start of a state file naming scene 2.
std::vector<uint8_t> Int32Bytes(int32_t v) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}

// A frame without pixels counts as not black, so an empty present cannot pass the check.
bool AllBlack(const platform::FakeWindow::Frame& f) {
  for (uint32_t c : f.colors)
    if (c != 0) return false;
  return !f.colors.empty();
}

class Startup : public EngineRun {};

TEST_F(Startup, FirstFrameBuildsTheEngineAndSecondSwitchesToGameFrames) {
  Game(std::string(kTwoScenes) + "setting title \"最初\"\nsetting title \"Second\"\n");
  // Leftovers the start-up must clear.
  Engine::GlobalVars[5] = 7;
  Engine::PadTable[2].X = 5;
  // A cleared mask shows that the start-up rebuilds the table, where masks[n] is 1 << n, rather
  // than only zeroing the pads.
  Engine::PadTable[2].masks[0] = 0;
  Engine::sScrOut = 3;
  Engine::sMse_LC = 1;
  Random::Seed(99);

  Start();
  EXPECT_EQ(App::runMode, 1);
  App::StartupFrame();

  EXPECT_EQ(App::startupDone, 1);
  EXPECT_EQ(App::runMode, 1);
  EXPECT_EQ(Script::CommandTable[gamedata::opcodeOf("ChangeScene")], &Cmd::ChangeScene);
  EXPECT_EQ(Script::CommandTable[gamedata::opcodeOf("Quit")], &Cmd::Quit);
  EXPECT_EQ(Random::randomSeed, 1);
  EXPECT_EQ(Random::state, 1u);
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid8, 100, 0), 2);  // right is a quarter turn of eight
  // With right at a quarter turn, (0, 100) lies half a turn round: 64 of 128 steps.
  EXPECT_EQ(Angle::GridAt(Angle::DirGrid128, 0, 100), 64);
  EXPECT_NE(elDraw::ObjectSurface(Engine::sysFontSprite), nullptr);
  EXPECT_NE(elDraw::ObjectSurface(Engine::workSprite), nullptr);
  EXPECT_EQ(Engine::sceneLoadPending, 1);
  EXPECT_EQ(Engine::sScene, 1);
  EXPECT_EQ(Engine::sSleepT, 14);
  EXPECT_FLOAT_EQ(Engine::sHitCom, 0.99f);
  EXPECT_EQ(Engine::sScrOut, 0);
  EXPECT_EQ(Engine::sMse_LC, 0);
  EXPECT_EQ(Engine::GlobalVars[5], 0);
  EXPECT_EQ(Engine::PadTable[2].X, 0);
  EXPECT_EQ(Engine::PadTable[2].masks[0], 1);
  EXPECT_EQ(Engine::PadTable[6].masks[11], 1 << 11);
  EXPECT_EQ(window().title, "Second");  // the last title record wins
  ASSERT_EQ(window().frames.size(), 1u);
  EXPECT_TRUE(AllBlack(window().frames[0]));

  App::StartupFrame();
  EXPECT_EQ(App::runMode, 2);
  EXPECT_EQ(Engine::sRfMode, 0);  // a window runs without vertical sync
  // Still pending: neither start-up frame loads the scene, they only ask for it.
  EXPECT_EQ(Engine::sceneLoadPending, 1);
  EXPECT_EQ(Engine::reloadPending, 0);
}

TEST_F(Startup, WithoutTitleRecordTheWindowKeepsItsCreationTitle) {
  // Keeps the text from "scene 1" on, which leaves no title record. If the marker were gone from
  // kTwoScenes, substr would throw.
  Game(kTwoScenes.substr(kTwoScenes.find("scene 1")));
  StartUp();
  EXPECT_EQ(window().title, "Tovek-Engine v2.3.5");
}

TEST_F(Startup, VerticalSyncAfterTheStartupFrames) {
  struct Case {
    int32_t fullScreen, noVsync, expect;
  } cases[] = {{1, 0, 1}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "full " << c.fullScreen << " novsync " << c.noVsync);
    App::ResetAll();
    SetUp();
    Game(kTwoScenes);
    // These must follow the reset and SetUp, and come before StartUp, which settles sRfMode from
    // them: it stays 1 only in full screen without the switch.
    Engine::fullScreen = c.fullScreen;
    Engine::noVsyncSwitch = c.noVsync;
    Engine::sRfMode = c.noVsync ? 0 : 1;
    StartUp();
    EXPECT_EQ(Engine::sRfMode, c.expect);
  }
}

TEST_F(Startup, TablesTakeTheTwinOfTheDepth) {
  for (int32_t bpp : {16, 32}) {
    SCOPED_TRACE(bpp);
    App::ResetAll();
    SetUp();
    Game(kTwoScenes);
    window().desktopBpp = bpp;  // a window runs at the desktop's depth
    builderCalls.clear();
    App::tableBuilders.particleDrawTable16 = [] { builderCalls.push_back("pdraw16"); };
    App::tableBuilders.particleDrawTable32 = [] { builderCalls.push_back("pdraw32"); };
    App::tableBuilders.particleMoveTable = [] { builderCalls.push_back("pmove"); };
    StartUp();
    // Emptied again so that the recording builders do not outlast the case.
    App::tableBuilders = {};
    EXPECT_EQ(Engine::use32BitColor, bpp == 32 ? 1 : 0);
    EXPECT_EQ(ObjDraw::DrawFnTable[DrawType::Alpha], bpp == 32 ? &ObjDraw::Alpha32 : &ObjDraw::Alpha16);
    EXPECT_EQ(Event::KindTable[1], &Event::UpdateSprite);
    const std::string d = bpp == 32 ? "32" : "16";
    // The order counts too: the draw table of the current depth, then the move table, each built
    // once.
    EXPECT_EQ(builderCalls, (std::vector<std::string>{"pdraw" + d, "pmove"}));
  }
}

TEST_F(Startup, ThreeDProbeAndFadeFlatUnlessNo3D) {
  for (int32_t no3d : {0, 1}) {
    SCOPED_TRACE(no3d);
    App::ResetAll();
    SetUp();
    Game(kTwoScenes);
    App::no3DSwitch = no3d;
    // The probe succeeds in both rounds, so only the switch decides. The 7 can come only from the
    // hook, which shows that fadeFlat takes its result.
    App::startupHooks.probe3D = [] { return true; };
    App::startupHooks.createFadeFlat = []() -> int32_t { return 7; };
    StartUp();
    EXPECT_EQ(Engine::s3DFlg, no3d ? 0 : 1);
    EXPECT_EQ(Engine::fadeFlat, no3d ? 0 : 7);
  }
}

TEST_F(Startup, ReloadTakesTheSceneOfTheStateFile) {
  struct Case {
    const char* name;
    bool file;
    std::vector<uint8_t> bytes;
    // A readable file leaves reloadPending set even if its scene number is not used; an unreadable
    // one sets the quit request instead.
    int32_t scene, reloadPending, quit;
  } cases[] = {
      {"scene 2", true, Int32Bytes(2), 2, 1, 0},
      {"scene 0 keeps scene 1, the file is still read", true, Int32Bytes(0), 1, 1, 0},
      {"negative keeps scene 1", true, Int32Bytes(-4), 1, 1, 0},
      {"too short", true, {1, 0}, 1, 0, 1},
      {"no file", false, {}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App::ResetAll();
    SetUp();
    // Only this case's messages may count, as the texts are compared as a whole list below.
    services.boxes.boxes.clear();
    Game(kTwoScenes);
    if (c.file) services.files.put("tketemp.bin", c.bytes);
    Engine::sReload = 1;
    StartUp();
    EXPECT_EQ(Engine::sScene, c.scene);
    EXPECT_EQ(Engine::sceneLoadPending, 1);
    EXPECT_EQ(Engine::reloadPending, c.reloadPending);
    EXPECT_EQ(Engine::quitRequest, c.quit);
    EXPECT_EQ(services.boxes.texts(), c.quit ? std::vector<std::string>{kStateUnreadable}
                                             : std::vector<std::string>{});
  }
}

TEST_F(Startup, WithoutReloadNoStateFileIsRead) {
  Game(kTwoScenes);
  services.files.put("tketemp.bin", Int32Bytes(2));
  StartUp();
  EXPECT_EQ(Engine::sScene, 1);
  EXPECT_EQ(Engine::reloadPending, 0);
}

TEST_F(Startup, ReloadedStateEndsTheProgramOnceItsSceneHasLoaded) {
  // The state file's scene loads; the whole file cannot be read over it yet (there is no state
  // reader), which the loader reports before the program ends.
  Game(kTwoScenes);
  // Four bytes are enough for the start-up to take scene 2 without a message, so the one box
  // expected below comes from the later load.
  services.files.put("tketemp.bin", Int32Bytes(2));
  Engine::sReload = 1;
  StartUp();
  // The limit makes a shut-down that never comes fail the test instead of hanging it.
  for (int k = 0; k < 20 && App::shutdownDone == 0; ++k) App::GameFrame();
  EXPECT_EQ(App::shutdownDone, 1);
  EXPECT_EQ(Engine::sScene, 2);
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{kStateUnreadable});
}

TEST_F(Startup, FailedDisplaySetUpShutsDownOnTheFirstFrame) {
  Game(kTwoScenes);
  // Closed before Start, so that the display set-up finds no open window and fails.
  window().close();
  Start();
  EXPECT_EQ(App::screenInitFailed, 1);
  // Must stop the test here, since back() on an empty list is undefined.
  ASSERT_FALSE(services.boxes.texts().empty());
  EXPECT_EQ(services.boxes.texts().back(), kScreenFailed);
  App::StartupFrame();
  EXPECT_EQ(App::startupDone, 0);
  EXPECT_EQ(App::shutdownDone, 1);
  EXPECT_EQ(Engine::sceneLoadPending, 0);  // the engine never started
  // The shut-down asked the window to close; the loop then ends.
  EXPECT_LT(RunLoop(10), 10);
  EXPECT_EQ(App::exitCode, 0);
}

}  // namespace
