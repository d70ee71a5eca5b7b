// Commands whose work grows with the screen, a file or a table, run by a script that loops over
// them: each run still ends within a bounded time, while programs without a loop run every line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/input.h"
#include "core/particle_store.h"
#include "core/random.h"
#include "core/save_data.h"
#include "core/scene_tables.h"
#include "support/draw_fixture.h"
#include "support/fakes.h"
#include "support/script_fixture.h"

using namespace testing_script;

namespace {

enum : int32_t {
  kClearScreen = 12,
  kPauseEvents = 78,
  kCountActive = 89,
  kWriteRecord = 101,
  kReadRecord = 102,
  kClearRecord = 103,
  kLoadGame = 138,
  kPeekSave = 139,
  kFillScreen = 145,
  kWriteSaveVar = 176,
  kLoadEvent = 182,
  kStoreEvent = 183,
  kCollideBox = 188,
  kReplaceCells = 196,
  kWatchVar = 198,
  kFillRect = 221,
  kDrawEllipse = 222,
};

constexpr int32_t kW = 640, kH = 480;
constexpr int32_t kSelf = 1, kProgram = 2, kCalled = 3, kEmitter = 5;

// What one run may take: the release build does a looping run in some tens of milliseconds at most
// (an unbounded one took seconds); the sanitizer build is unoptimised and checks every access. The
// fastest of three runs is taken, so a machine busy with other work does not fail the test.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr double kRunBoundMs = 3000;
#else
constexpr double kRunBoundMs = 250;
#endif
constexpr int kTimedRuns = 3;

class CostlyCommands : public ScriptTest {
 protected:
  // A scene of a size a large game has: every entry a live sprite, an emitter of 100,000 particles,
  // a map of a million cells, its save file (half a megabyte) and a full input record file.
  static constexpr int32_t kEntries = 500;

  void SetUp() override {
    ScriptTest::SetUp();
    ASSERT_TRUE(Event::AllocateTable(kEntries));
    Engine::use32BitColor = 1;
    Engine::gameWidth = kW;
    Engine::gameHeight = kH;
    Event::SceneView = SceneViewRecord{0, 0, kW, kH, 0, {0, 0, 0}};
    for (int32_t i = 0; i < kEntries; ++i) Sprite(i, kProgram);
    E(kEmitter).EventKind = Event::Kind::Emitter;
    E(kEmitter).body.emitter.capacity = 100'000;
    E(kEmitter).body.emitter.trailLength = 8;
    Event::AllocParticles();
    auto map = std::make_unique<TileMap>();
    map->width = map->height = 1000;
    map->cellSize = 1;
    map->cells = std::make_unique<uint8_t[]>(1'000'000);
    Scene::MapTable.push_back(std::move(map));
    Scene::mapCount = 1;
    Engine::sScene = 1;
    ASSERT_EQ(SaveData::Write("save0.dat"), 1);
    std::vector<uint8_t> record(8 + 8 * size_t{Cmd::kRecordEntries}, 1);
    const int32_t count = Cmd::kRecordEntries;
    std::memcpy(record.data() + 4, &count, 4);
    services.files.put("record1.dat", record);
    services.files.replaceCalls.clear();
  }
  void TearDown() override {
    Event::FreeParticles();
    Scene::MapTable.clear();
    Scene::mapCount = 0;
    Cmd::ResetInputRecording();
    Random::Seed(1);
    ScriptTest::TearDown();
  }

  // Event 1 runs its program for one frame; the milliseconds it took.
  static double RunFrame() {
    R(kSelf).pc = 0;
    const auto start = std::chrono::steady_clock::now();
    Event::RunMotion(kSelf);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  // A program that loops over one command and counts its rounds in i10.
  static void LoopOver(int32_t op, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    E(kProgram).body.program = ProgramBody{};
    Line(kProgram, 0, op, a1, a2, a3, a4);
    Line(kProgram, 1, kAddVar, kI0 + 10, 0, 100);
    Line(kProgram, 2, kJump, 0);
    R(kSelf).i[10] = 0;
  }
  // Corners of a shape in i0..i3 of event 1.
  static void Corners(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    R(kSelf).i[0] = x1;
    R(kSelf).i[1] = y1;
    R(kSelf).i[2] = x2;
    R(kSelf).i[3] = y2;
  }

  probe::DrawScene draw{platform::kFormatX8R8G8B8, kW, kH};
  platform::ScopedServices services;
};

TEST_F(CostlyCommands, AScriptLoopingOverACostlyCommandEndsItsRunInBoundedTime) {
  struct Case {
    const char* what;
    int32_t op, a1, a2, a3, a4;
    std::function<void()> prepare = [] {};
  };
  const int32_t far = 1'000'000;
  const std::vector<Case> cases = {
      {"clear the screen", kClearScreen, 0, 0, 0, 0},
      {"fill the screen", kFillScreen, 255, 0, 0, 0},
      {"fill a rectangle over the screen", kFillRect, kI0, kI0 + 1, kI0 + 2, kI0 + 3,
       [=] { Corners(-far, -far, far, far); }},
      {"an ellipse walked whole", kDrawEllipse, kI0, kI0 + 1, kI0 + 2, kI0 + 3,
       [] { Corners(320 - 65536, 240 - 65536, 320 + 65536, 240 + 65536); }},
      {"look into a save", kPeekSave, 0, 0, 0, 0},
      {"look into a save that is not there", kPeekSave, 9, 0, 0, 0},
      {"ask for a load", kLoadGame, 0, 0, 0, 0},
      {"read an input record", kReadRecord, 1, 0, 0, 0},
      {"clear the input record", kClearRecord, 0, 0, 0, 0},
      {"copy an emitter from a save", kLoadEvent, 0, 0, 3, kEmitter},
      {"count the events of the table", kCountActive, 0, kEntries, 0, 0},
      {"pause every event", kPauseEvents, 0, 0, 0, 0},
      {"hit-test every particle", kCollideBox, kEmitter, 0, 0, 0},
      {"replace the cells of a map", kReplaceCells, 0, kI0 + 4, kI0 + 5, 0},
      {"watch a variable", kWatchVar, kI0, 8, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double ms = 0;
    for (int run = 0; run < kTimedRuns; ++run) {
      LoopOver(c.op, c.a1, c.a2, c.a3, c.a4);
      c.prepare();
      const double t = RunFrame();
      ms = run == 0 ? t : std::min(ms, t);
      if (ms < kRunBoundMs) break;
    }
    EXPECT_LT(ms, kRunBoundMs);
    EXPECT_GE(R(kSelf).pc, Script::kEndRun);
    // The command ran, and far fewer times than a loop of ordinary lines runs in a run.
    EXPECT_GE(R(kSelf).i[10], 1);
    EXPECT_LT(R(kSelf).i[10], Script::kMaxLinesPerRun / 30);
    for (int32_t i = 0; i < kEntries; ++i)
      if (i != kEmitter) Sprite(i, kProgram);
  }
}

TEST_F(CostlyCommands, ARunReplacesAtMost25Files) {
  struct Case {
    const char* what;
    int32_t op, a1, a2, a3, a4;
  };
  const Case cases[] = {
      {"a slot value", kWriteSaveVar, 0, 0, 500, kI0},
      {"an event into a save", kStoreEvent, 0, 0, 4, 4},
      {"an input record", kWriteRecord, 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoopOver(c.op, c.a1, c.a2, c.a3, c.a4);
    services.files.replaceCalls.clear();
    RunFrame();
    EXPECT_GE(R(kSelf).pc, Script::kEndRun);
    EXPECT_GE(services.files.replaceCalls.size(), 1u);
    EXPECT_LE(services.files.replaceCalls.size(), 25u);
  }
}

TEST_F(CostlyCommands, ALoopInACalledProgramEndsTheCallersRunToo) {
  Line(kProgram, 0, kCallEvent, kCalled);
  Line(kProgram, 1, kMark, 1);
  Line(kCalled, 0, kClearScreen);
  Line(kCalled, 1, kJump, 0);
  EXPECT_LT(RunFrame(), kRunBoundMs);
  EXPECT_TRUE(Trace().empty());
  EXPECT_GE(R(kSelf).pc, Script::kEndRun);
}

TEST_F(CostlyCommands, AProgramWithoutALoopRunsEveryLineEveryFrame) {
  // 48 costly lines in a row, then a mark: clears and fills of the whole screen, looks into a save,
  // scans of the whole table, load requests and replaced slot values.
  const int32_t kinds[][5] = {{kClearScreen, 0, 0, 0, 0},      {kFillRect, kI0, kI0 + 1, kI0 + 2, kI0 + 3},
                              {kPeekSave, 0, 0, 0, 0},         {kCountActive, 0, kEntries, 0, 0},
                              {kLoadGame, 0, 0, 0, 0},         {kWriteSaveVar, 0, 0, 500 + 7, kI0 + 6}};
  constexpr int32_t kLines = 48;
  for (int32_t l = 0; l < kLines; ++l) {
    const int32_t* k = kinds[l % 6];
    Line(kProgram, l, k[0], k[1], k[2], k[3], k[4]);
  }
  Line(kProgram, kLines, kMark, kLines);
  Corners(0, 0, kW - 1, kH - 1);
  for (int32_t frame = 0; frame < 2; ++frame) {
    services.files.replaceCalls.clear();
    RunFrame();
    EXPECT_EQ(services.files.replaceCalls.size(), size_t{kLines / 6}) << frame;
  }
  EXPECT_EQ(Trace(), (std::vector<int32_t>{kLines, kLines}));
}

}  // namespace
