/*
 * Feeds start lines to the switch parser and checks the globals it leaves behind. The path under
 * test has a fixed order: TakeGameFolder() first lifts the folder option out of the argument list,
 * SetCommandLine() joins the rest into one buffer, and EvaluateSwitches() searches that buffer for
 * switches. The results are plain globals shared by the tests, so evaluate() puts known values in
 * place before a run, and the tests that change engine values reset them at the end.
 */
#include "app/switches.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/run_state.h"
#include "core/globals.h"

namespace {

// The field order is part of the table below: its rows fill this struct by position, so a field
// added or moved here shifts the meaning of the numbers in the rows.
struct SwitchState {
  int32_t sReload, noVsync, sleepW, noStop, windowMode, colorSwitch, rfMode, vsyncChosen;
  int32_t soundPercent, musicPercent;
};

// Runs one whole line as a single argument and returns a snapshot. The App values are set by hand
// next to the engine reset, so that a value left by the previous row cannot pass for a result of
// this one.
SwitchState evaluate(const std::string& line) {
  Engine::ResetGlobals();
  App::windowFlags = 0;
  App::colorSwitch = 0;
  // 90 is neither end of the 0 to 100 range, so a row can tell an untouched volume from one that
  // was clamped or read as 0.
  App::soundVolumePercent = App::musicVolumePercent = 90;
  App::SetCommandLine("/usr/games/tovek", {line});
  App::EvaluateSwitches();
  return {Engine::sReload,
          Engine::noVsyncSwitch,
          Engine::sSleepW,
          (App::windowFlags & App::kWindowFlagNoStop) ? 1 : 0,
          Engine::windowMode,
          App::colorSwitch,
          Engine::sRfMode,
          Engine::vsyncChosen,
          App::soundVolumePercent,
          App::musicVolumePercent};
}

// "-nosleep" gives -1 and beats "-sleep0" in either order, and an unknown word after "-wm" or
// "-color" leaves 0, the value for no choice.
TEST(Switches, TableOfCommandLines) {
  struct Case {
    const char* line;
    SwitchState want;
  };
  //                                                  reload novs sleepW nostop wm col rf  chosen vs  va
  const Case cases[] = {
      {"", {0, 0, 1, 0, 0, 0, 1, 0, 90, 90}},
      {"-reload -nostop", {1, 0, 1, 1, 0, 0, 1, 0, 90, 90}},
      {"-sleep0", {0, 0, 0, 0, 0, 0, 1, 0, 90, 90}},
      {"-sleep0 -nosleep", {0, 0, -1, 0, 0, 0, 1, 0, 90, 90}},
      {"-nosleep -sleep0", {0, 0, -1, 0, 0, 0, 1, 0, 90, 90}},
      {"-wm full", {0, 0, 1, 0, 1, 0, 1, 0, 90, 90}},
      {"-wm window", {0, 0, 1, 0, 2, 0, 1, 0, 90, 90}},
      {"-wm w2", {0, 0, 1, 0, 3, 0, 1, 0, 90, 90}},
      {"-wm w3", {0, 0, 1, 0, 4, 0, 1, 0, 90, 90}},
      {"-wm w4", {0, 0, 1, 0, 5, 0, 1, 0, 90, 90}},
      {"-wm wh", {0, 0, 1, 0, 6, 0, 1, 0, 90, 90}},
      {"-wm wq", {0, 0, 1, 0, 7, 0, 1, 0, 90, 90}},
      // The modes are tried in order: "full" wins wherever it stands.
      {"-wm wq -wm full", {0, 0, 1, 0, 1, 0, 1, 0, 90, 90}},
      {"-wm huge", {0, 0, 1, 0, 0, 0, 1, 0, 90, 90}},
      {"-wmfull", {0, 0, 1, 0, 0, 0, 1, 0, 90, 90}},
      {"-color 16", {0, 0, 1, 0, 0, 1, 1, 0, 90, 90}},
      {"-color 32", {0, 0, 1, 0, 0, 2, 1, 0, 90, 90}},
      {"-color 24", {0, 0, 1, 0, 0, 0, 1, 0, 90, 90}},
      {"-ws novsync", {0, 0, 1, 0, 0, 0, 0, 1, 90, 90}},
      {"-ws vsync", {0, 0, 1, 0, 0, 0, 1, 1, 90, 90}},
      // "-novsync" holds vertical sync, but the choice is still passed on by a restart.
      {"-novsync -ws vsync", {0, 1, 1, 0, 0, 0, 1, 1, 90, 90}},
      {"-novsync", {0, 1, 1, 0, 0, 0, 1, 0, 90, 90}},
      {"-vs 50", {0, 0, 1, 0, 0, 0, 1, 0, 50, 90}},
      // The number is read 4 characters after the '-': written without the blank it loses a digit.
      {"-vs50", {0, 0, 1, 0, 0, 0, 1, 0, 0, 90}},
      {"-vs 150 -va 7", {0, 0, 1, 0, 0, 0, 1, 0, 100, 7}},
      {"-va -20", {0, 0, 1, 0, 0, 0, 1, 0, 90, 0}},
      {"-va 99999999999999999999", {0, 0, 1, 0, 0, 0, 1, 0, 90, 100}},
      {"-vs", {0, 0, 1, 0, 0, 0, 1, 0, 0, 90}},
      {"-vs x", {0, 0, 1, 0, 0, 0, 1, 0, 0, 90}},
      // Substring search: a switch inside another word still counts.
      {"x-reloadx", {1, 0, 1, 0, 0, 0, 1, 0, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SwitchState got = evaluate(c.line);
    EXPECT_EQ(got.sReload, c.want.sReload);
    EXPECT_EQ(got.noVsync, c.want.noVsync);
    EXPECT_EQ(got.sleepW, c.want.sleepW);
    EXPECT_EQ(got.noStop, c.want.noStop);
    EXPECT_EQ(got.windowMode, c.want.windowMode);
    EXPECT_EQ(got.colorSwitch, c.want.colorSwitch);
    EXPECT_EQ(got.rfMode, c.want.rfMode);
    EXPECT_EQ(got.vsyncChosen, c.want.vsyncChosen);
    EXPECT_EQ(got.soundPercent, c.want.soundPercent);
    EXPECT_EQ(got.musicPercent, c.want.musicPercent);
  }
  Engine::ResetGlobals();
}

TEST(Switches, No3dKeeps3DDrawingOff) {
  for (auto [line, off] : {std::pair{"", 0}, {"-no3d", 1}, {"-wm window -no3d -nostop", 1}, {"x-no3dx", 1},
                           {"-no3", 0}, {"-NO3D", 0}}) {
    SCOPED_TRACE(line);
    // Starts from the opposite of the expected value, so the empty line must clear a leftover 1
    // and "-no3d" must set a leftover 0.
    App::no3DSwitch = 1 - off;
    evaluate(line);
    EXPECT_EQ(App::no3DSwitch, off);
  }
  App::no3DSwitch = 0;
  Engine::ResetGlobals();
}

TEST(Switches, VolumesAreFractionsAndTheirPercentSurvivesARestart) {
  // 0.29f is stored slightly below 0.29, so a plain truncation of its exact hundredfold would give
  // 28; the loop below checks that such percents come back whole.
  evaluate("-vs 50 -va 29");
  EXPECT_FLOAT_EQ(Engine::soundVolume, 0.5f);
  EXPECT_FLOAT_EQ(Engine::musicVolume, 0.29f);
  evaluate("");
  EXPECT_FLOAT_EQ(Engine::soundVolume, 0.9f);
  // Every percent a switch can give comes back unchanged from its fraction.
  for (int n = 0; n <= 100; ++n) EXPECT_EQ(App::VolumePercent(static_cast<float>(n) / 100.0f), n) << n;
  EXPECT_EQ(App::VolumePercent(0.295f), 29);  // a script's fraction is still truncated
  EXPECT_EQ(App::VolumePercent(-1.0f), 0);
  EXPECT_EQ(App::VolumePercent(7.0f), 100);
  Engine::ResetGlobals();
}

TEST(Switches, ArgumentsAreJoinedAndCutToTheBuffer) {
  App::SetCommandLine("tovek", {"-wm", "w2", "-nostop"});
  EXPECT_STREQ(App::commandLine, "-wm w2 -nostop");
  EXPECT_STREQ(App::programPath, "tovek");
  EXPECT_TRUE(App::HasSwitch("-wm w2"));
  EXPECT_FALSE(App::HasSwitch("-wm w3"));

  // A switch past 255 characters is not seen, and nothing overruns.
  const std::string filler(250, 'x');
  // The joined text would be 250 + 1 + 7 = 258 characters; the cut at 255 leaves "-nos" of the
  // switch, which the last line finds.
  App::SetCommandLine(std::string(400, 'p'), {filler, "-nostop"});
  EXPECT_EQ(std::string(App::commandLine).size(), App::kCommandLineSize - 1);
  EXPECT_EQ(std::string(App::programPath).size(), App::kCommandLineSize - 1);
  EXPECT_FALSE(App::HasSwitch("-nostop"));
  EXPECT_TRUE(App::HasSwitch(filler + " -nos"));
}

TEST(Switches, GameFolderIsTakenOutBeforeTheSearch) {
  std::vector<std::string> args = {"-wm", "window", "--game", "/games/My -wm full", "-nostop"};
  const App::GameFolder g = App::TakeGameFolder(args);
  ASSERT_TRUE(g.folder);
  EXPECT_EQ(*g.folder, "/games/My -wm full");
  EXPECT_FALSE(g.missing);
  EXPECT_EQ(args, (std::vector<std::string>{"-wm", "window", "-nostop"}));
  App::SetCommandLine("tovek", args);
  Engine::ResetGlobals();
  App::EvaluateSwitches();
  EXPECT_EQ(Engine::windowMode, 2);  // the folder's name did not count as a switch

  std::vector<std::string> none = {"-nostop"};
  EXPECT_FALSE(App::TakeGameFolder(none).folder);
  EXPECT_EQ(none.size(), 1u);

  // An option with no value behind it is still removed from the list, and is reported by missing
  // instead of by an empty folder.
  std::vector<std::string> dangling = {"-nostop", "--game"};
  const App::GameFolder d = App::TakeGameFolder(dangling);
  EXPECT_TRUE(d.missing);
  EXPECT_FALSE(d.folder);
  EXPECT_EQ(dangling, (std::vector<std::string>{"-nostop"}));
  Engine::ResetGlobals();
}

TEST(Switches, ColorSwitchOverridesTheSetting) {
  // The second argument is the colour switch as the table above yields it: 1 from "-color 16"
  // forces 0, 2 from "-color 32" forces 1, and 0 keeps the setting.
  EXPECT_EQ(App::ApplyColorSwitch(1, 1), 0);
  EXPECT_EQ(App::ApplyColorSwitch(0, 2), 1);
  EXPECT_EQ(App::ApplyColorSwitch(1, 0), 1);
  EXPECT_EQ(App::ApplyColorSwitch(0, 0), 0);
}

}  // namespace
