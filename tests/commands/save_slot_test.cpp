// Save-slot commands through the command table: full save and load requests, looking into a slot,
// and the rewrites of a slot's fixed part.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/particle_store.h"
#include "core/save_data.h"
#include "support/fakes.h"
#include "support/script_fixture.h"

namespace {

using namespace testing_script;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kSaveGame = gamedata::opcodeOf("SaveGame");
constexpr int32_t kLoadGame = gamedata::opcodeOf("LoadGame");
constexpr int32_t kPeekSave = gamedata::opcodeOf("PeekSave");
constexpr int32_t kWriteSaveVar = gamedata::opcodeOf("WriteSaveVar");
constexpr int32_t kLoadEvent = gamedata::opcodeOf("LoadEventFromSave");
constexpr int32_t kStoreEvent = gamedata::opcodeOf("StoreEventInSave");

class SaveSlotCommands : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    SaveData::saveSlot = 0;
  }
  void TearDown() override {
    Event::FreeParticles();
    ScriptTest::TearDown();
  }
  static void Run(int32_t op, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    Script::CommandTable[op](0, a1, a2, a3, a4);
  }
  static int32_t Word(const Bytes& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
  }
  // A full save of the running scene in slot `slot`, as the frame loop writes it.
  void FullSave(int32_t slot, int32_t scene) {
    Engine::sScene = scene;
    SaveData::saveSlot = slot;
    ASSERT_EQ(SaveData::Write(nullptr), 1);
  }
  static size_t Fixed(int32_t count) { return SaveData::kEntriesOffset + 1032 * size_t(count) + 20; }

  platform::ScopedServices services;
};

TEST_F(SaveSlotCommands, SaveAndLoadRequests) {
  R(0).i[0] = 6;
  Run(kSaveGame, 2, 0, 0, 0);
  Run(kSaveGame, 0, kI0, 0, 0);  // the last slot named wins
  EXPECT_EQ(SaveData::saveSlot, 6);
  EXPECT_EQ(Engine::saveRequest, 1);

  // No file, then a globals-only file: nothing happens.
  Run(kLoadGame, 3, 0, 0, 0);
  EXPECT_EQ(Engine::loadRequest, 0);
  Run(kWriteSaveVar, 3, 0, kG0, kI0);
  Run(kLoadGame, 3, 0, 0, 0);
  EXPECT_EQ(Engine::loadRequest, 0);
  services.files.put("save4.dat", Bytes{1, 0});  // shorter than a scene word: scene 0
  Run(kLoadGame, 4, 0, 0, 0);
  EXPECT_EQ(Engine::loadRequest, 0);

  FullSave(5, 9);
  Engine::sScene = 1;
  SaveData::saveSlot = 0;
  Run(kLoadGame, 5, 0, 0, 0);
  EXPECT_EQ(SaveData::saveSlot, 5);
  EXPECT_EQ(Engine::sScene, 9);
  EXPECT_EQ(Engine::sceneLoadPending, 1);
  EXPECT_EQ(Engine::loadRequest, 1);
}

TEST_F(SaveSlotCommands, WriteSaveVarCreatesAGlobalsOnlyFileThatPeekReads) {
  R(0).i[1] = 1234;
  R(0).cRetVal = 7;
  Run(kWriteSaveVar, 1, 0, 503, kI0 + 1);
  EXPECT_EQ(R(0).cRetVal, 1);
  const auto b = services.files.get("save1.dat");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->size(), 404u);
  EXPECT_EQ(Word(*b, 0), -1);
  for (int32_t g = 0; g < 100; ++g) EXPECT_EQ(Word(*b, 4 + 4 * g), g == 3 ? 1234 : 0) << g;

  struct Case {
    int32_t slot, var, global, retVal, value;
  } cases[] = {
      {1, kI0 + 5, 503, -1, 1234},  // the global copied
      {1, kI0 + 5, 600, -1, 0},     // outside the globals: no copy
      {1, 0, 503, -1, 0},           // no variable: no copy
      {8, kI0 + 5, 503, 0, 0},      // no file
  };
  for (const Case& c : cases) {
    R(0).i[5] = 0;
    R(0).cRetVal = 99;
    Run(kPeekSave, c.slot, 0, c.var, c.global);
    EXPECT_EQ(R(0).cRetVal, c.retVal) << c.slot << " " << c.global;
    EXPECT_EQ(R(0).i[5], c.value) << c.slot << " " << c.global;
  }
}

TEST_F(SaveSlotCommands, RewritesKeepTheFilesOwnEntriesAndDropTheBlocks) {
  E(2).body.words[3] = 222;
  E(4).EventKind = Event::Kind::Emitter;
  E(4).body.emitter.capacity = 2;
  Event::AllocParticles();
  FullSave(0, 3);
  const Bytes full = *services.files.get("save0.dat");
  ASSERT_GT(full.size(), Fixed(kEvents));

  // The running scene now has more entries than the file.
  ASSERT_TRUE(Event::AllocateTable(kEvents + 5));
  R(0).i[0] = 77;
  Run(kWriteSaveVar, 0, 0, 599, kI0);
  EXPECT_EQ(R(0).cRetVal, 1);
  Bytes b = *services.files.get("save0.dat");
  ASSERT_EQ(b.size(), Fixed(kEvents));
  EXPECT_EQ(Word(b, 0), 3);
  EXPECT_EQ(Word(b, 404), kEvents);
  EXPECT_EQ(Word(b, 4 + 4 * 99), 77);
  EXPECT_TRUE(std::equal(full.begin() + 404, full.begin() + Fixed(kEvents), b.begin() + 404));

  // A4 = 0 rewrites without changing a global.
  Run(kWriteSaveVar, 0, 0, 599, 0);
  EXPECT_EQ(*services.files.get("save0.dat"), b);

  // Storing an entry: one inside the file's count changes it, one at the count changes nothing but
  // still rewrites; a source outside the running table does nothing.
  E(6).body.words[0] = 606;
  Run(kStoreEvent, 0, 0, 1, 6);
  EXPECT_EQ(R(0).cRetVal, 1);
  b = *services.files.get("save0.dat");
  EXPECT_EQ(Word(b, 428 + 1032 + 4), 606);
  Run(kStoreEvent, 0, 0, kEvents, 6);
  EXPECT_EQ(R(0).cRetVal, 1);
  EXPECT_EQ(*services.files.get("save0.dat"), b);
  for (int32_t src : {-1, kEvents + 5}) {
    R(0).cRetVal = 5;
    Run(kStoreEvent, 0, 0, 1, src);
    EXPECT_EQ(R(0).cRetVal, 0) << src;
  }
  // Slots without a scene, or with a damaged fixed part, are not rewritten.
  Run(kWriteSaveVar, 9, 0, 500, 0);
  Run(kStoreEvent, 9, 0, 0, 0);
  EXPECT_EQ(R(0).cRetVal, 0);
  Bytes cut = b;
  cut.resize(cut.size() - 1);
  services.files.put("save2.dat", cut);
  Run(kStoreEvent, 2, 0, 0, 0);
  EXPECT_EQ(R(0).cRetVal, 0);
  Run(kWriteSaveVar, 2, 0, 500, 0);
  EXPECT_EQ(R(0).cRetVal, 0);
  EXPECT_EQ(*services.files.get("save2.dat"), cut);
  // A failed replace reports 0 and keeps the file.
  services.files.failReplace = true;
  Run(kWriteSaveVar, 0, 0, 599, kI0 + 9);
  EXPECT_EQ(R(0).cRetVal, 0);
  EXPECT_EQ(*services.files.get("save0.dat"), b);
}

TEST_F(SaveSlotCommands, LoadEventFromSave) {
  E(3).body.words[0] = 333;
  E(5).EventKind = Event::Kind::Emitter;
  E(5).body.emitter.capacity = 2;
  E(6).EventKind = Event::Kind::Emitter;
  E(6).body.emitter.capacity = 3;
  FullSave(1, 4);
  Event::AllocParticles();

  Run(kLoadEvent, 1, 0, 2, 3);
  EXPECT_EQ(R(0).cRetVal, 4);
  EXPECT_EQ(E(2).body.words[0], 333);

  // Copying an emitter restarts every emitter's particles.
  Event::ParticlesOf(6).Slot(0)->age = 5;
  Run(kLoadEvent, 1, 0, 7, 5);
  EXPECT_EQ(R(0).cRetVal, 4);
  EXPECT_EQ(E(7).EventKind, Event::Kind::Emitter);
  EXPECT_EQ(Event::ParticlesOf(7).capacity, 2);
  EXPECT_EQ(Event::ParticlesOf(6).Slot(0)->age, 0);

  struct Case {
    const char* what;
    int32_t slot, target, source;
  } none[] = {{"target below the table", 1, -1, 3},  {"target the scratch entry", 1, kEvents, 3},
              {"source past the file", 1, 2, kEvents}, {"negative source", 1, 2, -1},
              {"no file", 7, 2, 3}};
  for (const Case& c : none) {
    R(0).cRetVal = 9;
    E(2).body.words[0] = 1;
    Run(kLoadEvent, c.slot, 0, c.target, c.source);
    EXPECT_EQ(R(0).cRetVal, 0) << c.what;
    EXPECT_EQ(E(2).body.words[0], 1) << c.what;
  }
  // An entry that the file holds only in part is not copied.
  Bytes cut = *services.files.get("save1.dat");
  cut.resize(428 + 1032 * 3 + 100);
  services.files.put("save3.dat", cut);
  Run(kLoadEvent, 3, 0, 2, 3);
  EXPECT_EQ(R(0).cRetVal, 0);
  EXPECT_EQ(E(2).body.words[0], 1);
}

}  // namespace
