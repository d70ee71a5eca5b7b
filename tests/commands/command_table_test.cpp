#include "commands/command_table.h"
#include "media/sound/sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "commands/drawing.h"
#include "commands/flow.h"
#include "commands/input.h"
#include "commands/kernel.h"
#include "core/dispatch.h"
#include "core/random.h"
#include "core/runtime.h"
#include "core/save_data.h"
#include "core/scene_tables.h"
#include "gamedata/command_names.h"
#include "support/draw_fixture.h"
#include "support/fakes.h"
#include "support/script_fixture.h"

namespace {

using Script::CommandFn;
constexpr CommandFn kNoOp = Dispatch::NoOp;

}  // namespace

// Every slot but 0 holds its own command.
TEST(CommandTable, EverySlotHoldsItsOwnCommand) {
  elSound::soundState.ready = 1;  // the wave-sound command needs the sound output
  Script::BuildCommandTable();
  elSound::soundState.ready = 0;
  EXPECT_EQ(Script::CommandTable[0], kNoOp);
  std::set<CommandFn> seen;
  for (int32_t op = 1; op < Script::kCommandCount; ++op) {
    EXPECT_NE(Script::CommandTable[op], kNoOp) << op;
    EXPECT_TRUE(seen.insert(Script::CommandTable[op]).second) << op << " shares its handler";
  }
}

TEST(CommandTable, WaveSoundsAreSkippedForTheRunWithoutASoundOutput) {
  for (int32_t ready : {1, 0}) {
    elSound::soundState.ready = ready;
    Script::BuildCommandTable();
    EXPECT_EQ(Script::CommandTable[13] == kNoOp, ready == 0);
    elSound::soundState.ready = 1;  // an output that opens later changes nothing
    EXPECT_EQ(Script::CommandTable[13] == kNoOp, ready == 0);
  }
  elSound::soundState.ready = 0;
}

TEST(CommandTable, FlowCommandsSitInTheirSlots) {
  Script::BuildCommandTable();
  const struct {
    std::string_view name;  // the slot by the game-data writer's name
    CommandFn fn;
  } slots[] = {
      {"BranchFirstRun", Cmd::BranchFirstRun},   {"BranchIf", Cmd::BranchIf},
      {"Jump", Cmd::Jump},                       {"End", Cmd::End},
      {"LoopCount", Cmd::LoopCount},             {"CallEvent", Cmd::CallEvent},
      {"JumpIfNotEqual", Cmd::JumpIfNotEqual},   {"JumpIfEqual", Cmd::JumpIfEqual},
      {"JumpIfGreater", Cmd::JumpIfGreater},     {"JumpIfLess", Cmd::JumpIfLess},
      {"JumpIfGreaterEqual", Cmd::JumpIfGreaterEqual}, {"JumpIfLessEqual", Cmd::JumpIfLessEqual},
      {"JumpIfActive", Cmd::JumpIfActive},       {"JumpIfInRange", Cmd::JumpIfInRange},
      {"CallIfInRange", Cmd::CallIfInRange},     {"CallIfElse", Cmd::CallIfElse},
      {"JumpIfStopped", Cmd::JumpIfStopped},     {"JumpIfInactive", Cmd::JumpIfInactive},
  };
  for (const auto& s : slots) {
    const int32_t op = gamedata::slotNamed(s.name);
    ASSERT_GE(op, 0) << s.name;
    EXPECT_EQ(Script::CommandTable[op], s.fn) << s.name;
  }
}

// ---- A running event outside the table.

namespace {

using namespace testing_script;

// One named piece of engine state, as its bytes.
struct Piece {
  std::string name;
  std::vector<uint8_t> bytes;
  bool operator==(const Piece&) const = default;
};
using State = std::vector<Piece>;

void keep(State& s, std::string name, const void* at, size_t size) {
  const auto* b = static_cast<const uint8_t*>(at);
  s.push_back({std::move(name), std::vector<uint8_t>(b, b + size)});
}
#define TOVEK_KEEP(s, x) keep(s, #x, &(x), sizeof(x))

// The names of the pieces that differ, but for those named in `allowed`.
std::string changed(const State& before, const State& after, std::string_view allowed = {}) {
  std::string names;
  for (size_t k = 0; k < before.size() && k < after.size(); ++k)
    if (!(before[k] == after[k]) && allowed.find(before[k].name + ",") == std::string_view::npos)
      names += before[k].name + " ";
  return names;
}

// A live scene around the commands: sprites with variables, parents and programs that mark every
// line they run, inactive and stopped entries, held input, a back buffer with a font sheet and a
// keyed image, a seeded generator, and fakes that record files and boxes.
class OutsideTheTable : public ScriptTest {
 protected:
  static constexpr int32_t kFont = 5, kImage = 6;
  platform::ScopedServices services;
  probe::DrawScene draw{platform::kFormat565, 32, 16};

  void SetUp() override {
    ScriptTest::SetUp();
    draw.put(kFont, probe::coordSurface(128, 48, platform::kFormat565), "SYSFONT");
    draw.put(kImage, probe::coordSurface(4, 4, platform::kFormat565));
    Engine::sysFontSprite = kFont;
    Scene::ImageTable = {kImage};
    for (int32_t holder : {0, 7})
      for (int32_t line = 0; line < Event::ProgramLines; ++line) Line(holder, line, kMark, holder * 100 + line);
    for (int32_t i = 1; i <= 6; ++i) {
      Sprite(i, 7, 1, i == 5 ? 100 : i == 6 ? 300 : 400);
      ObjectRecord& r = R(i);
      r.cParent = i < 4 ? 1 : 0;
      r.cXnpos = 10.0f * i;
      r.cYnpos = 5.0f * i;
      for (int32_t k = 0; k < 12; ++k) r.f[k] = static_cast<float>(i + k) + 0.5f;
      for (int32_t k = 0; k < 64; ++k) r.i[k] = i + k + 1;
    }
    Engine::cEvtID = 1;
    Engine::sScene = 3;
    Engine::GlobalVars[0] = 5;
    Engine::sKArwU = Engine::sKArwR = Engine::sKey_Z = 1;
    Engine::ReplayInput[Engine::ReplayUp] = 1;
    Engine::PadTable[1].X = Engine::PadTable[1].Y = Engine::PadTable[3].X = Engine::PadTable[3].Y = 1;
    Engine::PadTable[1].buttons[0] = 1;
    Random::Seed(99);
    Cmd::drawColor = 0x123456;
    platform::fill(*draw.target, 0x1234);
  }
  void TearDown() override {
    Engine::sysFontSprite = 0;
    Scene::ImageTable.clear();
    Cmd::drawColor = 0;
    Cmd::ResetInputRecording();
    Engine::ResetGlobals();
    Random::Seed(1);
    Random::randomSeed = 1;
    ScriptTest::TearDown();
  }

  State Take() const {
    State s;
    keep(s, "event table", Event::EventTable, sizeof(EventEntry) * (Event::eventCount + 1));
    TOVEK_KEEP(s, Event::eventCount);
    TOVEK_KEEP(s, Event::topCount);
    TOVEK_KEEP(s, Event::childFirst);
    TOVEK_KEEP(s, Event::childCount);
    TOVEK_KEEP(s, Event::SceneView);
    TOVEK_KEEP(s, Engine::quitRequest);
    TOVEK_KEEP(s, Engine::sceneLoadPending);
    TOVEK_KEEP(s, Engine::saveRequest);
    TOVEK_KEEP(s, Engine::loadRequest);
    TOVEK_KEEP(s, Engine::screenModeRequest);
    TOVEK_KEEP(s, Engine::colorModeRequest);
    TOVEK_KEEP(s, Engine::cEvtID);
    TOVEK_KEEP(s, Engine::GlobalVars);
    TOVEK_KEEP(s, Engine::dHalfAB);
    TOVEK_KEEP(s, Engine::sSleepW);
    TOVEK_KEEP(s, Engine::sFpsDat);
    TOVEK_KEEP(s, Engine::sRfMode);
    TOVEK_KEEP(s, Engine::sScrOut);
    TOVEK_KEEP(s, Engine::sRefrsh);
    TOVEK_KEEP(s, Engine::sScene);
    TOVEK_KEEP(s, Engine::sFrmSkp);
    TOVEK_KEEP(s, Engine::sLoadIf);
    TOVEK_KEEP(s, Engine::sHitCom);
    TOVEK_KEEP(s, Engine::sSleepT);
    TOVEK_KEEP(s, Engine::s3DFlg);
    TOVEK_KEEP(s, Engine::fullScreen);
    TOVEK_KEEP(s, Engine::windowMode);
    TOVEK_KEEP(s, Engine::use32BitColor);
    TOVEK_KEEP(s, Engine::sReload);
    TOVEK_KEEP(s, Engine::noVsyncSwitch);
    TOVEK_KEEP(s, Engine::vsyncChosen);
    TOVEK_KEEP(s, Engine::soundVolume);
    TOVEK_KEEP(s, Engine::musicVolume);
    TOVEK_KEEP(s, Engine::sMse_X);
    TOVEK_KEEP(s, Engine::sMse_Y);
    TOVEK_KEEP(s, Engine::sMse_LC);
    TOVEK_KEEP(s, Engine::sMse_RC);
    TOVEK_KEEP(s, Engine::sMse_LP);
    TOVEK_KEEP(s, Engine::sMse_RP);
    TOVEK_KEEP(s, Engine::sMse_LD);
    TOVEK_KEEP(s, Engine::sMse_RD);
    TOVEK_KEEP(s, Engine::cursorClipped);
    TOVEK_KEEP(s, Engine::sKArwU);
    TOVEK_KEEP(s, Engine::sKArwR);
    TOVEK_KEEP(s, Engine::sKArwD);
    TOVEK_KEEP(s, Engine::sKArwL);
    TOVEK_KEEP(s, Engine::sKeySp);
    TOVEK_KEEP(s, Engine::sKeySh);
    TOVEK_KEEP(s, Engine::sKey_Z);
    TOVEK_KEEP(s, Engine::sKey_X);
    TOVEK_KEEP(s, Engine::sKey_C);
    TOVEK_KEEP(s, Engine::sCt_U);
    TOVEK_KEEP(s, Engine::sCt_R);
    TOVEK_KEEP(s, Engine::sCt_D);
    TOVEK_KEEP(s, Engine::sCt_L);
    TOVEK_KEEP(s, Engine::sCtSp);
    TOVEK_KEEP(s, Engine::sCtB1Sh);
    TOVEK_KEEP(s, Engine::sCtB2_Z);
    TOVEK_KEEP(s, Engine::sCtB3_X);
    TOVEK_KEEP(s, Engine::sCtB4_C);
    TOVEK_KEEP(s, Engine::ReplayInput);
    TOVEK_KEEP(s, Engine::PadTable);
    TOVEK_KEEP(s, Engine::gameWidth);
    TOVEK_KEEP(s, Engine::gameHeight);
    TOVEK_KEEP(s, Engine::engineBusy);
    TOVEK_KEEP(s, Engine::reloadPending);
    TOVEK_KEEP(s, Engine::moveCursor);
    TOVEK_KEEP(s, Engine::clipCursor);
    TOVEK_KEEP(s, Engine::lastInputBits);
    TOVEK_KEEP(s, Engine::workSprite);
    TOVEK_KEEP(s, Random::state);
    TOVEK_KEEP(s, Random::randomSeed);
    TOVEK_KEEP(s, Script::linesLeft);
    TOVEK_KEEP(s, Script::callDepth);
    TOVEK_KEEP(s, Script::runIndex);
    TOVEK_KEEP(s, Script::runRecord);
    TOVEK_KEEP(s, Angle::angleUnits);
    TOVEK_KEEP(s, SaveData::saveSlot);
    TOVEK_KEEP(s, Cmd::drawColor);
    keep(s, "Cmd::InputRecord", Cmd::InputRecord, 16 * sizeof(Cmd::InputRecordEntry));  // where a recording starts
    TOVEK_KEEP(s, Cmd::recordPos);
    keep(s, "back buffer", draw.target->data(), static_cast<size_t>(draw.target->pitch()) * draw.target->height());
    TOVEK_KEEP(s, elDraw::SpriteTable[kImage].colorKey);
    keep(s, "marks", Trace().data(), Trace().size() * sizeof(int32_t));
    const size_t files = services.files.replaceCalls.size(), boxes = services.boxes.boxes.size();
    TOVEK_KEEP(s, files);
    TOVEK_KEEP(s, boxes);
    return s;
  }
};

}  // namespace

TEST_F(OutsideTheTable, EveryCommandOfAnEventOutsideTheTableDoesNothing) {
  // The table as the engine builds it; a program that a command runs meets the marker.
  Script::BuildCommandTable();
  const auto commands = Script::CommandTable;
  Script::CommandTable[kMark] = Mark;

  // Commands that work on the engine as a whole, or on the event an operand names: the running
  // event gives them only a return value or a variable operand, so they may still do their work,
  // but only that (a costly one charges the run's line budget for it).
  const struct {
    std::string_view command, may;  // the pieces it may change, each followed by a comma
  } wholeEngine[] = {
      {"ClearScreen", "back buffer,Script::linesLeft,"},
      {"FillScreen", "back buffer,Script::linesLeft,"},
      {"ChangeScene", "Engine::sceneLoadPending,Engine::sScene,"},
      {"Quit", "Engine::quitRequest,"},
      {"PresentNow", "Script::linesLeft,"},
      {"RecordInput", "Cmd::InputRecord,Cmd::recordPos,"},
      {"ReplayInput",
       "Engine::sCt_U,Engine::sCt_R,Engine::sCt_D,Engine::sCt_L,Engine::sCtSp,Engine::sCtB1Sh,Engine::sCtB2_Z,"
       "Engine::sCtB3_X,Engine::sCtB4_C,Engine::ReplayInput,Cmd::InputRecord,Cmd::recordPos,"},
      {"WriteRecordFile", "files,Script::linesLeft,"},
      {"ReadRecordFile", "Random::state,Random::randomSeed,Cmd::InputRecord,Cmd::recordPos,Script::linesLeft,"},
      {"ClearRecord", "Cmd::InputRecord,Cmd::recordPos,Script::linesLeft,"},
      {"SeedRandom", "Random::state,Random::randomSeed,"},
      {"InputChanged", "Engine::lastInputBits,"},
      {"SetColorKeyMode", "elDraw::SpriteTable[kImage].colorKey,Script::linesLeft,"},
      {"WatchEventVar", "back buffer,Script::linesLeft,"},
      {"WatchVarBits", "back buffer,Script::linesLeft,"},
  };
  std::string_view allowed[Script::kCommandCount] = {};
  for (const auto& w : wholeEngine) {
    const int32_t op = gamedata::slotNamed(w.command);
    ASSERT_GE(op, 0) << w.command;
    allowed[op] = w.may;
  }

  const int32_t outside[] = {-1, INT32_MIN, kEvents + 1, INT32_MAX};
  const int32_t operands[][4] = {
      {1, 2, 3, 4}, {13, 1, 1, 1}, {3, kF0, 3, kF0}, {kI0, kI0 + 1, kI0 + 2, kI0 + 3}, {7, 0, 0, 7},
  };
  // Every call starts with a whole line budget, as a run does: a budget that costly commands before
  // it used up would let a command do nothing and pass.
  State before;
  for (int32_t op = 0; op < Script::kCommandCount; ++op)
    for (int32_t n : outside)
      for (const auto& a : operands) {
        Script::linesLeft = Script::kMaxLinesPerRun;
        before = Take();
        commands[op](n, a[0], a[1], a[2], a[3]);
        EXPECT_EQ(changed(before, Take(), allowed[op]), "")
            << gamedata::commandName(op) << " (" << op << ") for event " << n << " with " << a[0] << ", "
            << a[1] << ", " << a[2] << ", " << a[3];
      }
  Script::linesLeft = Script::kMaxLinesPerRun;
  before = Take();

  // The same snapshot sees what commands do for events in the table.
  commands[kSetVar](1, kI0, 0, 100, 0);
  commands[kCallEvent](2, 7, 0, 0, 0);
  EXPECT_EQ(changed(before, Take()), "event table Script::linesLeft marks ");
}
