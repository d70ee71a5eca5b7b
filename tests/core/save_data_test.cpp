// Save files: the layout written, round trips, refusals and truncated or malformed files.
#include "core/save_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/event_table.h"
#include "core/globals.h"
#include "core/particle_store.h"
#include "core/scene_file.h"
#include "core/scene_tables.h"
#include "gamedata/save_file.h"
#include "support/fakes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each test runs on a table of twelve entries and the file store in services, which the tests read
// with files.get and overwrite with files.put. Engine, event and scene state is global, so SetUp
// and TearDown must put it back or a test would start from what the last one left.
class SaveDataTest : public ::testing::Test {
 protected:
  static constexpr int32_t kEvents = 12;

  void SetUp() override {
    Engine::ResetGlobals();
    SaveData::saveSlot = 0;
    ASSERT_TRUE(Event::AllocateTable(kEvents));
    Event::topCount = 10;
    Event::childFirst = 10;
    Event::childCount = 2;
  }
  void TearDown() override {
    Event::FreeParticles();
    Event::ReleaseTable();
    Scene::MapTable.clear();
    Scene::mapCount = 0;
  }

  // Only the entry is filled in here; the particle arrays come from Event::AllocParticles, which a
  // test calls after its last MakeEmitter.
  static void MakeEmitter(int32_t i, int32_t capacity, int32_t trail) {
    EventEntry& e = Event::EventTable[i];
    e.EventKind = Event::Kind::Emitter;
    e.EventState = 1;
    e.body.emitter.capacity = capacity;
    e.body.emitter.trailLength = trail;
  }
  static void AddMap(int32_t w, int32_t h, int32_t tileset, uint8_t fill) {
    auto m = std::make_unique<TileMap>();
    m->width = w;
    m->height = h;
    m->tileset = tileset;
    m->cellSize = 16;
    m->cells = std::make_unique<uint8_t[]>(std::max<int64_t>(1, int64_t{w} * h));
    std::memset(m->cells.get(), fill, static_cast<size_t>(std::max<int64_t>(1, int64_t{w} * h)));
    Scene::MapTable.push_back(std::move(m));
    Scene::mapCount = static_cast<int32_t>(Scene::MapTable.size());
  }
  // Size of the part that stands before the blocks: 428 bytes up to the entries, twelve entries of
  // 1032 and 20 for the view, so 428 + 12384 + 20 = 12832. Particle and map blocks start at this
  // offset.
  static size_t FixedSize() { return SaveData::kEntriesOffset + SaveData::kEntrySize * kEvents + 20; }

  platform::ScopedServices services;
};

TEST_F(SaveDataTest, SlotNamesAreNumberedWithoutSceneNames) {
  EXPECT_EQ(SaveData::SlotFileName(3), "save3.dat");
  EXPECT_EQ(SaveData::SlotFileName(-5), "save-5.dat");
  EXPECT_EQ(SaveData::SlotFileName(0), "save0.dat");
}

TEST_F(SaveDataTest, SlotNamesComeFromTheScenesSaveRecordsFirst) {
  Scene::SceneResourceTable.assign(3, SceneResource{});
  std::strcpy(Scene::SceneResourceTable[0].name, "first.sav");
  std::strcpy(Scene::SceneResourceTable[2].name, "second.sav");
  Scene::sceneResourceLast = 2;
  // The list holds indices into the resource table: slot 1 reads list element 1, which is 2, and
  // so gets second.sav. Slots 2 and -1 lie outside the two listed names and fall back to the
  // numbered form.
  Scene::SaveNameList = {0, 2};
  Scene::saveNameCount = 2;
  EXPECT_EQ(SaveData::SlotFileName(0), "first.sav");
  EXPECT_EQ(SaveData::SlotFileName(1), "second.sav");
  EXPECT_EQ(SaveData::SlotFileName(2), "save2.dat");
  EXPECT_EQ(SaveData::SlotFileName(-1), "save-1.dat");
  SaveData::saveSlot = 1;
  ASSERT_EQ(SaveData::Write(nullptr), 1);
  EXPECT_TRUE(services.files.get("second.sav"));
  // TearDown clears only the maps, so these tables are emptied here. Left filled, they would give
  // slot 0 the name first.sav in later tests that look for save0.dat.
  Scene::SceneResourceTable.clear();
  Scene::sceneResourceLast = -1;
  Scene::SaveNameList.clear();
  Scene::saveNameCount = 0;
}

// Offsets are plain numbers here, so a changed layout fails this test even when Write and Read
// still agree with each other.
TEST_F(SaveDataTest, FixedPartThenParticleBlocksInIndexOrderThenMapBlock) {
  Engine::sScene = 7;
  Engine::GlobalVars[0] = 11;
  Engine::GlobalVars[99] = -3;
  Event::EventTable[2].body.words[5] = 0x12345678;
  Event::SceneView = {1, 2, 300, 400, 2, {9, 8, 7}};
  // Entry 9 is made before entry 3, so the index order found in the file cannot come from the
  // order of creation. Entry 3 has capacity 0 and still gets a block, a header without particles.
  MakeEmitter(9, 2, 1);
  MakeEmitter(3, 0, 0);
  Event::AllocParticles();
  AddMap(2, 3, 5, 4);
  SaveData::saveSlot = 4;
  ASSERT_EQ(SaveData::Write(nullptr), 1);

  const auto file = services.files.get("save4.dat");
  ASSERT_TRUE(file);
  const Bytes& b = *file;
  // Behind the fixed part come a 10-byte header for entry 3, a header and two 40-byte particles
  // for entry 9, the map tag, a 32-byte map header and 2 * 3 cells: 10 + 90 + 2 + 32 + 6 = 140
  // bytes. The trail of entry 9 adds nothing, as trail points are not saved.
  ASSERT_EQ(b.size(), FixedSize() + 10 + (10 + 80) + 2 + 32 + 6);
  int32_t w = 0;
  std::memcpy(&w, &b[0], 4);
  EXPECT_EQ(w, 7);
  std::memcpy(&w, &b[4 + 99 * 4], 4);
  EXPECT_EQ(w, -3);
  std::memcpy(&w, &b[404], 4);
  EXPECT_EQ(w, kEvents);
  std::memcpy(&w, &b[404 + 16], 4);
  EXPECT_EQ(w, 10);
  // Entry 2 starts at 428 + 2 * 1032 = 2492. Its body follows a 4-byte head, and word 5 lies 20
  // bytes into the body.
  std::memcpy(&w, &b[428 + 2 * 1032 + 4 + 20], 4);
  EXPECT_EQ(w, 0x12345678);
  size_t at = FixedSize() - 20;
  EXPECT_EQ(b[at + 16], 2);
  EXPECT_EQ(b[at + 19], 7);
  at = FixedSize();
  EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 2), "SP");
  std::memcpy(&w, &b[at + 2], 4);
  EXPECT_EQ(w, 3);
  at += 10;
  EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 2), "SP");
  std::memcpy(&w, &b[at + 2], 4);
  EXPECT_EQ(w, 9);
  std::memcpy(&w, &b[at + 6], 4);
  EXPECT_EQ(w, 2);
  at += 90;
  EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 2), "SM");
  std::memcpy(&w, &b[at + 2], 4);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(b.back(), 4);
}

// The game-data writer's own reader, written apart from the engine's structs, finds every part.
TEST_F(SaveDataTest, TheGameDataReaderReadsWhatWasWritten) {
  Engine::sScene = 7;
  Engine::GlobalVars[0] = 11;
  Engine::GlobalVars[99] = -3;
  Event::EventTable[2].EventState = 400;
  Event::EventTable[2].body.words[5] = 0x12345678;
  Event::SceneView = {1, 2, 300, 400, 2, {9, 8, 7}};
  AddMap(2, 3, 5, 4);
  ASSERT_EQ(SaveData::Write("save1.dat"), 1);
  std::string error;
  const auto save = gamedata::readSaveFile(*services.files.get("save1.dat"), &error);
  ASSERT_TRUE(save.has_value()) << error;
  EXPECT_EQ(save->scene, 7);
  EXPECT_EQ(save->globals[0], 11);
  EXPECT_EQ(save->globals[99], -3);
  ASSERT_EQ(save->table.entries.size(), static_cast<size_t>(kEvents));
  EXPECT_EQ(save->table.childFirst, 10);
  EXPECT_EQ(save->table.entries[2].state, 400);
  // This reader addresses the body in bytes, so word(20) is the engine's words[5].
  EXPECT_EQ(save->table.entries[2].word(20), 0x12345678);
  EXPECT_EQ(save->table.view.x2, 300);
  ASSERT_GE(save->blocks.size(), 2u);
  EXPECT_EQ(save->blocks[0], 'S');
  EXPECT_EQ(save->blocks[1], 'M');
}

// The map tag is written even without maps, so the smallest save is two bytes longer than the
// fixed part.
TEST_F(SaveDataTest, SceneWithoutEmittersOrMapsEndsWithTheMapTag) {
  ASSERT_EQ(SaveData::Write("tketemp.bin"), 1);
  const auto b = services.files.get("tketemp.bin");
  ASSERT_TRUE(b);
  ASSERT_EQ(b->size(), FixedSize() + 2);
  EXPECT_EQ((*b)[b->size() - 2], 'S');
  EXPECT_EQ((*b)[b->size() - 1], 'M');
}

TEST_F(SaveDataTest, RoundTripRestoresStateParticlesAndCells) {
  Engine::sScene = 5;
  Engine::GlobalVars[42] = 4242;
  Event::EventTable[1].body.words[0] = 77;
  Event::SceneView.viewX2 = 123;
  MakeEmitter(4, 3, 2);
  Event::AllocParticles();
  Event::Particle* p = Event::ParticlesOf(4).Slot(1);
  p->age = 9;
  p->x = 1.5f;
  p->y = -2.25f;
  p->vx = 0.125f;
  p->speed = 3.0f;
  AddMap(3, 2, 1, 0);
  Scene::MapTable[0]->cells[4] = 99;
  ASSERT_EQ(SaveData::Write(nullptr), 1);

  // Everything changes, then the file comes back over it.
  Engine::sScene = 0;
  Engine::GlobalVars[42] = 0;
  Event::EventTable[1].body.words[0] = 0;
  Event::SceneView.viewX2 = 0;
  Event::AllocParticles();
  Scene::MapTable[0]->cells[4] = 0;
  ASSERT_EQ(SaveData::Read(nullptr), 1);

  EXPECT_EQ(Engine::sScene, 5);
  EXPECT_EQ(Engine::GlobalVars[42], 4242);
  EXPECT_EQ(Event::EventTable[1].body.words[0], 77);
  EXPECT_EQ(Event::SceneView.viewX2, 123);
  EXPECT_EQ(Event::childCount, 2);
  const Event::ParticleArrays& a = Event::ParticlesOf(4);
  ASSERT_EQ(a.capacity, 3);
  EXPECT_EQ(a.Slot(1)->age, 9);
  EXPECT_EQ(a.Slot(1)->x, 1.5f);
  EXPECT_EQ(a.Slot(1)->vx, 0.125f);
  EXPECT_EQ(a.Slot(1)->speed, 3.0f);
  EXPECT_EQ(a.Slot(0)->age, 0);
  // The trail restarts at the particle's position.
  for (int32_t j = 0; j < a.trailPoints; ++j) {
    EXPECT_EQ(a.Trail(1)[j].x, 1.5f);
    EXPECT_EQ(a.Trail(1)[j].y, -2.25f);
  }
  EXPECT_EQ(Scene::MapTable[0]->cells[4], 99);
}

// With failReplace set, Write has to report 0 and leave the earlier bytes under save0.dat. The
// scene and a global are changed first, so a new save in its place would compare unequal.
TEST_F(SaveDataTest, FailedReplaceKeepsTheOldSave) {
  Engine::sScene = 1;
  ASSERT_EQ(SaveData::Write(nullptr), 1);
  const auto before = services.files.get("save0.dat");
  Engine::sScene = 2;
  Engine::GlobalVars[0] = 5;
  services.files.failReplace = true;
  EXPECT_EQ(SaveData::Write(nullptr), 0);
  EXPECT_EQ(services.files.get("save0.dat"), before);
}

// Twelve entries do not go into a table of eleven, and -1 is no count at all. Both have to be
// noticed before the first value is applied, which is why the scene number and a global are
// checked along with the result.
TEST_F(SaveDataTest, FileOfMoreEntriesThanTheSceneIsRefusedWithNothingChanged) {
  Engine::sScene = 3;
  ASSERT_EQ(SaveData::Write(nullptr), 1);
  Bytes negative = *services.files.get("save0.dat");
  const int32_t minusOne = -1;
  std::memcpy(negative.data() + 404, &minusOne, 4);
  services.files.put("negative.dat", negative);

  ASSERT_TRUE(Event::AllocateTable(kEvents - 1));
  Engine::sScene = 8;
  Engine::GlobalVars[1] = 6;
  for (const char* name : {"save0.dat", "negative.dat"}) {
    EXPECT_EQ(SaveData::Read(name), 0) << name;
    EXPECT_EQ(Engine::sScene, 8) << name;
    EXPECT_EQ(Engine::GlobalVars[1], 6) << name;
    EXPECT_EQ(Event::eventCount, kEvents - 1) << name;
  }
}

TEST_F(SaveDataTest, FileOfFewerEntriesFillsThoseAndLeavesTheSceneTheRest) {
  Engine::sScene = 3;
  Engine::GlobalVars[1] = 6;
  Event::SceneView.viewX1 = 17;
  Event::EventTable[kEvents - 1].body.words[0] = 11;
  MakeEmitter(2, 2, 0);
  Event::AllocParticles();
  Event::ParticlesOf(2).Slot(1)->age = 5;
  AddMap(2, 1, 1, 4);
  ASSERT_EQ(SaveData::Write(nullptr), 1);

  // The scene's event file has grown by three entries since: the last is an emitter, and the object
  // pass now covers them all.
  Event::FreeParticles();
  ASSERT_TRUE(Event::AllocateTable(kEvents + 3));
  // The save holds the counts 10, 10 and 2. These differ from them, so the checks after the read
  // show that the scene keeps its own counts when the file has fewer entries.
  Event::topCount = kEvents + 3;
  Event::childFirst = 0;
  Event::childCount = 0;
  MakeEmitter(2, 2, 0);
  MakeEmitter(kEvents + 2, 3, 0);
  for (int32_t i = kEvents; i < kEvents + 2; ++i) Event::EventTable[i].body.words[0] = 100 + i;
  Event::AllocParticles();
  Scene::MapTable[0]->cells[1] = 0;
  Engine::sScene = 0;
  Engine::GlobalVars[1] = 0;
  Event::SceneView.viewX1 = 0;

  ASSERT_EQ(SaveData::Read(nullptr), 1);
  EXPECT_EQ(Engine::sScene, 3);
  EXPECT_EQ(Engine::GlobalVars[1], 6);
  EXPECT_EQ(Event::SceneView.viewX1, 17);  // the view word behind the file's own entries
  EXPECT_EQ(Event::EventTable[kEvents - 1].body.words[0], 11);
  EXPECT_EQ(Event::eventCount, kEvents + 3);
  EXPECT_EQ(Event::topCount, kEvents + 3);
  EXPECT_EQ(Event::childCount, 0);
  for (int32_t i = kEvents; i < kEvents + 2; ++i) EXPECT_EQ(Event::EventTable[i].body.words[0], 100 + i);
  EXPECT_EQ(Event::EventTable[kEvents + 2].EventKind, Event::Kind::Emitter);
  EXPECT_EQ(Event::ParticlesOf(kEvents + 2).capacity, 3);
  EXPECT_EQ(Event::ParticlesOf(2).Slot(1)->age, 5);
  EXPECT_EQ(Scene::MapTable[0]->cells[1], 4);  // the blocks behind the shorter fixed part still count
}

TEST_F(SaveDataTest, MissingAndShortHeadedFilesAreRefused) {
  Engine::sScene = 8;
  EXPECT_EQ(SaveData::Read("nothing.dat"), 0);
  // The largest size is one byte short of the entries. The files are zero-filled and would set
  // scene 0 if any of their head were applied, so sScene staying at 8 shows that none was.
  for (size_t n : {size_t{0}, size_t{3}, size_t{404}, SaveData::kEntriesOffset - 1}) {
    services.files.put("short.dat", Bytes(n, 0));
    EXPECT_EQ(SaveData::Read("short.dat"), 0) << n;
    EXPECT_EQ(Engine::sScene, 8) << n;
  }
}

TEST_F(SaveDataTest, TruncatedEntriesLeaveTheRestAsLoaded) {
  Event::EventTable[0].body.words[0] = 1;
  Event::EventTable[5].body.words[0] = 2;
  Engine::sScene = 4;
  ASSERT_EQ(SaveData::Write("s.dat"), 1);
  Bytes b = *services.files.get("s.dat");
  // Two whole entries remain. Entry 0 comes back from the file, while entry 5 and the view lie
  // past the cut and keep their present values; the read still counts as a success.
  b.resize(SaveData::kEntriesOffset + 1032 * 2);
  services.files.put("s.dat", b);
  Event::EventTable[0].body.words[0] = 10;
  Event::EventTable[5].body.words[0] = 20;
  Event::SceneView.viewY1 = 55;
  EXPECT_EQ(SaveData::Read("s.dat"), 1);
  EXPECT_EQ(Event::EventTable[0].body.words[0], 1);
  EXPECT_EQ(Event::EventTable[5].body.words[0], 20);
  EXPECT_EQ(Event::SceneView.viewY1, 55);
}

Bytes Int(int32_t v) {
  Bytes b(4);
  std::memcpy(b.data(), &v, 4);
  return b;
}
void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

TEST_F(SaveDataTest, BlocksThatDoNotFitAreConsumedAndIgnored) {
  MakeEmitter(2, 1, 0);
  Event::AllocParticles();
  AddMap(2, 2, 1, 0);
  AddMap(1, 1, 1, 0);
  ASSERT_EQ(SaveData::Write("s.dat"), 1);
  Bytes b = *services.files.get("s.dat");
  // Drops the blocks Write made, leaving only those appended below. In S S M the second S is used
  // up together with the first, so the M is not taken for a map tag, which would swallow the next
  // 32 bytes as a header.
  b.resize(FixedSize());
  // Stray bytes, "S" "X" and "S" "S" "M" are skipped; then blocks for a non-emitter, a capacity
  // that differs, the emitter itself; then a map of another tileset and one that fits.
  Append(b, {'x', 'S', 'X', 'S', 'S', 'M'});
  // Forty bytes are one saved particle, with its age at the front. The blocks to be ignored carry
  // age 7 and the matching one 8, so the final age tells which was applied.
  Bytes particle(40, 0);
  particle[0] = 7;
  Append(b, {'S', 'P'});
  Append(b, Int(1));
  Append(b, Int(1));
  Append(b, particle);
  Append(b, {'S', 'P'});
  Append(b, Int(2));
  Append(b, Int(2));
  Append(b, particle);
  Append(b, particle);
  Append(b, {'S', 'P'});
  Append(b, Int(2));
  Append(b, Int(1));
  particle[0] = 8;
  Append(b, particle);
  Append(b, {'S', 'M'});
  // Map blocks are matched by position. This one stands for map 0 but names tileset 9 instead of
  // 1, so its header and four cells are passed over. It still uses up its place, which makes the
  // next block the one for map 1.
  MapHeader h{2, 2, 16, 9, 0, 0, 0, 0};
  Bytes hb(32);
  std::memcpy(hb.data(), &h, 32);
  Append(b, hb);
  Append(b, {1, 1, 1, 1});
  h = {1, 1, 16, 1, 0, 0, 0, 0};
  std::memcpy(hb.data(), &h, 32);
  Append(b, hb);
  Append(b, {6});
  services.files.put("s.dat", b);
  ASSERT_EQ(SaveData::Read("s.dat"), 1);
  EXPECT_EQ(Event::ParticlesOf(2).Slot(0)->age, 8);
  EXPECT_EQ(Scene::MapTable[0]->cells[0], 0);
  EXPECT_EQ(Scene::MapTable[1]->cells[0], 6);
}

TEST_F(SaveDataTest, ShortOrMalformedBlocksFailTheRead) {
  MakeEmitter(2, 4, 0);
  Event::AllocParticles();
  AddMap(3, 3, 1, 0);
  Engine::GlobalVars[3] = 33;
  ASSERT_EQ(SaveData::Write("s.dat"), 1);
  const Bytes whole = *services.files.get("s.dat");
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases;
  Bytes cut = whole;
  cut.resize(FixedSize() + 8);
  cases.push_back({"particle block without its capacity", cut});
  cut = whole;
  // After the 10-byte header, 100 of the 160 bytes for four particles are left, so the cut falls
  // inside the third.
  cut.resize(FixedSize() + 10 + 100);
  cases.push_back({"particle block cut inside the particles", cut});
  cut = whole;
  cut.resize(whole.size() - 1);
  cases.push_back({"map block one cell short", cut});
  Bytes neg(whole.begin(), whole.begin() + FixedSize());
  Append(neg, {'S', 'P'});
  Append(neg, Int(2));
  Append(neg, Int(-1));
  cases.push_back({"negative particle count", neg});
  Bytes huge(whole.begin(), whole.begin() + FixedSize());
  Append(huge, {'S', 'M'});
  // The product of these sides does not fit in 32 bits. The size check has to be made in a wider
  // type, or a wrapped product could pass for a small map.
  MapHeader h{0x7fffffff, 0x7fffffff, 0, 1, 0, 0, 0, 0};
  Bytes hb(32);
  std::memcpy(hb.data(), &h, 32);
  Append(huge, hb);
  cases.push_back({"map larger than the file", huge});
  for (const Case& c : cases) {
    services.files.put("bad.dat", c.file);
    // Cleared for each file, so a 33 after the failed read can only come from that file's fixed
    // part.
    Engine::GlobalVars[3] = 0;
    EXPECT_EQ(SaveData::Read("bad.dat"), 0) << c.what;
    EXPECT_EQ(Engine::GlobalVars[3], 33) << c.what;  // the fixed part stays applied
  }
}

}  // namespace
