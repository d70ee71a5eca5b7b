/*
 * Runs the program's whole start-up with the desktop, window and message loop replaced by hooks,
 * so the tests can see how far it got and what it chose. A scene file goes into the fake file
 * store, ProgramMain reads it together with the switches, and the results are checked in the
 * engine's globals, the recorded steps and the message boxes. Those globals outlive a run, so they
 * are reset around each test and between runs inside one.
 */
#include "core/entry.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/angles.h"
#include "core/app.h"
#include "core/frame_pacing.h"
#include "core/globals.h"
#include "core/scene_file.h"
#include "core/switches.h"
#include "core/window_setup.h"
#include "media/music/tune_library.h"
#include "platform/executable.h"
#include "support/fakes.h"
#include "support/gamedata.h"

namespace {

// The hooks below capture nothing, so what they record and what they answer is kept at namespace
// scope. SetUp restores the defaults, because a test may change the answers.
std::vector<std::string> steps;
int32_t desktopW = 1600, desktopH = 1200, desktopDepth = 32;
bool windowOpens = true;

class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::ResetGlobals();
    Tune::ResetForTests();
    App::ApplyWindowPlan(App::WindowPlan{});
    App::windowFlags = App::colorSwitch = 0;
    steps.clear();
    desktopW = 1600;
    desktopH = 1200;
    desktopDepth = 32;
    windowOpens = true;
    App::EntryHooks h;
    h.desktopSize = [](int32_t& w, int32_t& hh) { w = desktopW; hh = desktopH; };
    h.desktopBitDepth = [] { return desktopDepth; };
    h.createWindow = [] { steps.push_back("window"); return windowOpens; };
    h.initScreen = [] { steps.push_back("screen"); };
    h.takeCursorPos = [] { steps.push_back("cursor"); };
    h.runMessageLoop = [] { steps.push_back("loop"); return 0; };
    App::entryHooks = h;
  }
  void TearDown() override {
    // Emptying the hooks drops the recording lambdas, and the angle units go back to 256 because
    // one test loads a scene that sets them to 4096.
    App::entryHooks = App::EntryHooks{};
    Tune::ResetForTests();
    Scene::ReleaseSceneFile();
    Angle::SetUnits(256);
    App::ApplyWindowPlan(App::WindowPlan{});
    Engine::ResetGlobals();
  }
  // ProgramMain is given no scene name in these tests and finds the scene under this one. Storing
  // again replaces the earlier scene.
  void putScene(const gamedata::SceneFile& scene) {
    const gamedata::Bytes bytes = gamedata::writeSceneFile(scene);
    s.files.put("scene.scn", std::span<const uint8_t>(bytes));
  }
  platform::ScopedServices s;
};

TEST_F(EntryTest, MissingSceneFileEndsWithoutAWindow) {
  // The exit code is 0 here too, so only the empty step list and the message box tell this ending
  // from a normal run.
  EXPECT_EQ(App::ProgramMain("tovek", {"-wm", "window"}), 0);
  EXPECT_TRUE(steps.empty());
  ASSERT_EQ(s.boxes.boxes.size(), 1u);
  EXPECT_EQ(s.boxes.boxes[0].text, "シーンファイルが開けませんでした。\nアプリケーションを終了します。");
  // The tune library was looked for in the runtime's own folder before the scene file.
  ASSERT_EQ(s.libraries.openCalls.size(), 1u);
  EXPECT_EQ(s.libraries.openCalls[0], platform::executableDirectory() + "libpxtone.so");
}

TEST_F(EntryTest, SettingsAndSwitchesDecideTheWindow) {
  gamedata::SceneFile scene;
  scene.setting(gamedata::kWidth, "320").setting(gamedata::kHeight, "240").setting(gamedata::kAngleUnits, "4096");
  // The event file is named but not stored; the empty box list below shows that start-up does not
  // complain about it.
  scene.add(1, gamedata::kEventFile, "ev1.dat");
  putScene(scene);
  // "w2" doubles the game's size: 320 x 240 gives a window 640 wide and 480 high, while gameWidth
  // stays 320. "-vs 40" is a percentage, so the volume becomes 0.4.
  EXPECT_EQ(App::ProgramMain("/opt/tovek/tovek", {"-wm", "w2", "-vs", "40"}), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"window", "screen", "cursor", "loop"}));
  EXPECT_TRUE(s.boxes.boxes.empty());  // "-wm" decides: no question
  EXPECT_EQ(Engine::gameWidth, 320);
  EXPECT_EQ(App::windowWidth, 640);
  EXPECT_EQ(App::scaledHeight, 480);
  EXPECT_EQ(Engine::fullScreen, 0);
  EXPECT_EQ(Engine::use32BitColor, 1);  // a window on a 32-bit desktop
  EXPECT_EQ(App::desktopBpp, 32);
  EXPECT_EQ(Angle::angleUnits, 4096);
  EXPECT_FLOAT_EQ(Engine::soundVolume, 0.4f);
  EXPECT_EQ(Engine::engineBusy, 1);
  EXPECT_STREQ(App::programPath, "/opt/tovek/tovek");
}

TEST_F(EntryTest, QuestionAndColorSwitch) {
  gamedata::SceneFile scene;
  scene.setting(gamedata::kColor32, "1");
  putScene(scene);

  // No: a window, which runs at the 16-bit desktop's depth whatever the game asks for.
  desktopDepth = 16;
  // The scripted answer false means "No" to the full-screen question. No size is set in this
  // scene, and the window comes out 640 wide.
  s.boxes.answers = {false};
  App::ProgramMain("tovek", {});
  EXPECT_EQ(s.boxes.texts(), (std::vector<std::string>{"フルスクリーンモードで起動しますか？"}));
  EXPECT_EQ(Engine::fullScreen, 0);
  EXPECT_EQ(Engine::use32BitColor, 0);
  EXPECT_EQ(App::windowWidth, 640);

  // Yes, with "-color 16": full screen at 16 bits.
  Engine::ResetGlobals();
  s.boxes.answers = {true};
  App::ProgramMain("tovek", {"-color", "16"});
  EXPECT_EQ(Engine::fullScreen, 1);
  EXPECT_EQ(App::popupWindow, 1);
  EXPECT_EQ(Engine::use32BitColor, 0);

  // Setting 10200 = 0 starts full screen without asking, at the game's 32 bits.
  Engine::ResetGlobals();
  scene.setting(gamedata::kFullScreenQuestion, "0");
  putScene(scene);
  s.boxes.boxes.clear();
  // The desktop is still at 16 bits from the first run, so use32BitColor = 1 comes from the game's
  // own setting: full screen does not follow the desktop's depth as a window does.
  App::ProgramMain("tovek", {});
  EXPECT_TRUE(s.boxes.boxes.empty());
  EXPECT_EQ(Engine::fullScreen, 1);
  EXPECT_EQ(Engine::use32BitColor, 1);
}

TEST_F(EntryTest, NoWindowNoDisplay) {
  putScene(gamedata::SceneFile{});
  windowOpens = false;
  // A failed window ends the run after its first step: no screen, cursor or loop step may follow,
  // and the result is still 0.
  EXPECT_EQ(App::ProgramMain("tovek", {"-wm", "full"}), 0);
  EXPECT_EQ(steps, (std::vector<std::string>{"window"}));
}

TEST_F(EntryTest, GameFolderBecomesTheCurrentAndTheMediaFolder) {
  // The current folder belongs to the whole process, so it is saved here and put back at the end;
  // otherwise later relative paths would start in the test's folder.
  const std::filesystem::path before = std::filesystem::current_path();
  const std::string target = s.files.base();
  ASSERT_TRUE(App::EnterGameFolder(target));
  // Both sides are compared in canonical form, since the base folder's path may run through a
  // symbolic link that the current folder's path has already resolved.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(target));
  EXPECT_EQ(App::GetProgramDir(), std::filesystem::canonical(target).string() + "/");
  ASSERT_FALSE(s.files.setBaseCalls.empty());
  EXPECT_EQ(s.files.setBaseCalls.back(), std::filesystem::canonical(target).string());
  EXPECT_FALSE(App::EnterGameFolder(target + "/no such folder"));
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(target));
  EXPECT_FALSE(App::EnterGameFolder(""));
  std::filesystem::current_path(before);
  App::SetProgramDir("./");
}

}  // namespace
