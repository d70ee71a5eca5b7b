/*
 * Builds event files in memory, also deliberately damaged ones, and checks what the reader makes
 * of them. A stored file is a 32-bit size followed by a zero-run coded stream, which decodes to a
 * 24-byte header, entries of 1032 bytes and a 20-byte view. ReadEventFile fills the global event
 * table from it, and ExpandIncludes must run after that, as it replaces placeholder entries in the
 * loaded table with ranges from other files. Failures show up as message boxes and quitRequest.
 * The last tests check index access and range clamping on the table itself.
 */
#include "core/event_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/event_table.h"
#include "core/globals.h"
#include "gamedata/event_file.h"
#include "support/fakes.h"

namespace {

using gamedata::Bytes;

const std::string kOpenFailed =
    "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";
const std::string kIncludeFailed =
    "イベントデータファイルが開けませんでした。(インクルードイベント)\nアプリケーションを終了します。";

// Entry k of a table tagged t: state 1000 + k, kind 1, body word 0 = 100 t + k, last body word -k.
gamedata::EventFile MakeTable(int count, int tag = 1) {
  gamedata::EventFile f;
  for (int k = 0; k < count; ++k) {
    gamedata::EventEntry& e = f.entry(k);
    e.state = 1000 + k;
    e.kind = gamedata::kSprite;
    // setWord takes a byte offset, so 1020 is word 1020 / 4 = 255, the last of the body. Marking
    // both ends of the body, with values that depend on k, exposes entries read at a wrong offset
    // or in a wrong order.
    e.setWord(0, tag * 100 + k).setWord(1020, -k);
  }
  f.reserved1 = 77;
  f.reserved2 = 88;
  f.view = {1, 2, 3, 4, gamedata::SceneView::key(2, 0x10, 0x20, 0x30)};
  return f;
}

class EventFileTest : public ::testing::Test {
 protected:
  platform::ScopedServices services;

  void SetUp() override {
    Engine::ResetGlobals();
    // The table is global, so one left by an earlier test would make a failed load look like a
    // successful one.
    Event::ReleaseTable();
  }
  void TearDown() override { Event::ReleaseTable(); }

  // The same name is used for every load, so a second call replaces the stored file. The table
  // from the first call is left in place, which the tests of unreadable files depend on.
  void Load(const Bytes& stored) {
    services.files.put("ev.evt", stored);
    Scene::ReadEventFile("ev.evt");
  }
  void Load(const gamedata::EventFile& f, const gamedata::EventFileFaults& faults = {}) {
    Load(gamedata::writeEventFile(f, faults));
  }
  std::vector<std::string> Texts() const { return services.boxes.texts(); }
  static int32_t Tag(int32_t i) { return Event::At(i)->body.words[0]; }
};

TEST_F(EventFileTest, SmallestFileIsAnEmptyTableWithItsScratchEntry) {
  // The size word is 0x2C = 44, header and view without entries (24 + 20). The stream is the
  // single pair (0, 0x2C), a run of 44 zeros, so six stored bytes make a whole file.
  Load(Bytes{0x2C, 0x00, 0x00, 0x00, 0x00, 0x2C});
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_EQ(Event::eventCount, 0);
  ASSERT_NE(Event::At(0), nullptr);  // the scratch entry
  EXPECT_EQ(Event::At(1), nullptr);
  EXPECT_TRUE(Event::TopRange().empty());
}

TEST_F(EventFileTest, ReadsEntriesHeaderAndViewAndKeepsStoredRanges) {
  // topCount and the child range point past the table: kept as stored (they are saved back),
  // clamped for the loops that walk them.
  gamedata::EventFile f = MakeTable(3);
  f.topCount = 99;
  f.childFirst = 2;
  f.childCount = 40;
  // The table has entries 0 to 2 with the scratch entry at 3. The stored child range 2 + 40 would
  // end at 42 and is cut to 3, so the scratch entry stays out of the loops as well.
  Load(f);
  ASSERT_TRUE(Texts().empty());
  ASSERT_EQ(Event::eventCount, 3);
  for (int32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(Event::At(k)->EventState, 1000 + k);
    EXPECT_EQ(Tag(k), 100 + k);
    EXPECT_EQ(Event::At(k)->body.words[255], -k);
    EXPECT_EQ(Event::At(k)->EventKind, 1);
  }
  EXPECT_EQ(Event::topCount, 99);
  EXPECT_EQ(Event::reserved1, 77);
  EXPECT_EQ(Event::reserved2, 88);
  EXPECT_EQ(Event::childFirst, 2);
  EXPECT_EQ(Event::childCount, 40);
  EXPECT_EQ(Event::TopRange().begin, 0);
  EXPECT_EQ(Event::TopRange().end, 3);
  EXPECT_EQ(Event::ChildRange().begin, 2);
  EXPECT_EQ(Event::ChildRange().end, 3);
  EXPECT_EQ(Event::SceneView.viewX1, 1);
  EXPECT_EQ(Event::SceneView.viewY2, 4);
  EXPECT_EQ(Event::SceneView.colorKeyMode, 2);
  EXPECT_EQ(Event::SceneView.colorKeyRGB[0], 0x10);
  EXPECT_EQ(Event::SceneView.colorKeyRGB[2], 0x30);
  // The scratch entry starts zeroed: state 0, so the velocity step leaves it alone.
  EXPECT_EQ(Event::At(3)->EventState, 0);
  EXPECT_EQ(Event::At(3)->EventKind, 0);
}

TEST_F(EventFileTest, AcceptsEveryCodingOfTheSameBytes) {
  gamedata::RunCoding codings[4];
  codings[0].maxRun = 1;
  codings[1].emptyPairsAfterRun = 3;
  codings[2].leadingEmptyPairs = 2;
  codings[3].trailingLoneZero = true;
  for (const gamedata::RunCoding& c : codings) {
    // Releasing the table first makes the checks depend on this coding alone. Otherwise a rejected
    // file would leave the previous, identical table and the test would still pass.
    Event::ReleaseTable();
    gamedata::EventFileFaults faults;
    faults.coding = c;
    Load(MakeTable(2, 5), faults);
    ASSERT_EQ(Event::eventCount, 2);
    EXPECT_EQ(Tag(1), 501);
    EXPECT_EQ(Event::SceneView.viewX2, 3);
  }
  EXPECT_TRUE(Texts().empty());
}

TEST_F(EventFileTest, ZeroRunCoding) {
  // (0, 255), (0, 1) stand for 256 zero bytes; (0, 0) for nothing; a 0 as the last byte ends it.
  Bytes file = {0x2C, 0x01, 0x00, 0x00};  // declared 300
  file.insert(file.end(), {0, 255, 0, 1, 7, 0, 0, 8, 0});
  // The runs give 255 + 1 = 256 zeros, then 7 and 8 make 258 bytes. The remaining 42 up to the
  // declared 300 must be zeros that the stream does not spell out.
  auto d = Scene::DecodeEventData(file);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->size(), 300u);
  for (size_t k = 0; k < 256; ++k) ASSERT_EQ((*d)[k], 0) << k;
  EXPECT_EQ((*d)[256], 7);
  EXPECT_EQ((*d)[257], 8);
  for (size_t k = 258; k < 300; ++k) ASSERT_EQ((*d)[k], 0) << k;
}

TEST_F(EventFileTest, DecoderStaysInsideTheDeclaredSize) {
  // More stream than declared, also in the middle of a zero run: the rest is dropped.
  gamedata::EventFileFaults faults;
  faults.garbage = {9, 9, 9, 0, 255, 0, 255};
  Load(MakeTable(1), faults);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Event::eventCount, 1);

  // The first run alone stands for 255 zeros against a declared size of 50, so it has to be cut
  // inside the run. The bytes 1, 2, 3 must not appear in the result.
  Bytes runs = {50, 0, 0, 0, 0, 255, 0, 255, 1, 2, 3};
  auto d = Scene::DecodeEventData(runs);
  ASSERT_TRUE(d);
  EXPECT_EQ(*d, Bytes(50, 0));
}

struct BadFile {
  const char* what;
  Bytes stored;
};

std::vector<BadFile> BadFiles() {
  using gamedata::EventFileFaults;
  // The change function gets both the table and the fault settings, so a case can falsify a header
  // field or the stored form. The table is taken by value, which keeps the change to one case.
  auto with = [](gamedata::EventFile f, auto change) {
    EventFileFaults faults;
    change(f, faults);
    return gamedata::writeEventFile(f, faults);
  };
  std::vector<BadFile> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"shorter than its size word", {0x2C, 0x00, 0x00}});
  // Even an empty table needs 24 + 20 = 44 bytes, so 43 is the largest size that must be refused.
  cases.push_back({"declared size below header and view",
                   with(MakeTable(0), [](auto&, EventFileFaults& x) { x.declaredSize = 43; })});
  cases.push_back({"negative declared size",
                   with(MakeTable(0), [](auto&, EventFileFaults& x) { x.declaredSize = -1; })});
  cases.push_back({"declared size beyond what the stream can hold",
                   with(MakeTable(1), [](auto&, EventFileFaults& x) { x.declaredSize = 0x7FFFFFFF; })});
  // Two entries declare 44 + 2 x 1032 = 2108 bytes. Twelve bytes are at most six pairs of up to
  // 255 zeros, 1530 in all, so they cannot stand for that size.
  cases.push_back({"truncated in the header",
                   with(MakeTable(2), [](auto&, EventFileFaults& x) { x.truncateAt = 12; })});
  // The header claims two entries, which need 2108 bytes, but the file decodes to the 1076 bytes
  // of one.
  cases.push_back({"entry count beyond the decoded size",
                   with(MakeTable(1), [](auto& f, EventFileFaults&) { f.eventCount = 2; })});
  cases.push_back({"negative entry count",
                   with(MakeTable(0), [](auto& f, EventFileFaults&) { f.eventCount = -3; })});
  // In 32 bits, 0x7FFFFFFF x 1032 wraps to -1032, and adding 44 gives -988. That would pass a
  // check against the decoded size, so the needed size has to be worked out in a wider type.
  cases.push_back({"entry count that overflows 32-bit sizes",
                   with(MakeTable(0), [](auto& f, EventFileFaults&) { f.eventCount = 0x7FFFFFFF; })});
  // The declared size falls from 1076 to 1066. The entry ends at byte 1056, which leaves 10 of the
  // view's 20 bytes.
  cases.push_back({"view cut off by the declared size",
                   with(MakeTable(1), [](auto&, EventFileFaults& x) { x.declaredSizeDelta = -10; })});
  return cases;
}

TEST_F(EventFileTest, UnreadableFilesLeaveTheTableAndAskToQuit) {
  for (const BadFile& c : BadFiles()) {
    SCOPED_TRACE(c.what);
    Engine::quitRequest = 0;
    // A good table goes in before every bad file, so that the checks can show it survived: still
    // two entries, with 301 in entry 1. The message list is cleared after this load, leaving only
    // the bad file's message.
    Load(MakeTable(2, 3));
    ASSERT_EQ(Event::eventCount, 2);
    services.boxes.boxes.clear();
    Load(c.stored);
    EXPECT_EQ(Texts(), std::vector<std::string>{kOpenFailed});
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(Event::eventCount, 2);
    EXPECT_EQ(Tag(1), 301);
  }
  Engine::quitRequest = 0;
  services.boxes.boxes.clear();
  Scene::ReadEventFile("missing.evt");
  EXPECT_EQ(Texts(), std::vector<std::string>{kOpenFailed});
  EXPECT_EQ(Engine::quitRequest, 1);
}

TEST_F(EventFileTest, StreamEndingInsideAnEntryLeavesTheRestZero) {
  // The stored bytes stop inside entry 1 but can still stand for the declared size (a few (0, 0)
  // pairs make it possible without adding bytes): the rest reads as zeros.
  gamedata::EventFile f = MakeTable(2);
  Bytes decoded = gamedata::eventFileDecoded(f);
  // The cut comes 8 bytes into entry 1, after its state and first body word. That is why its tag
  // still reads 101 while its last body word and its kind, which lie further on, read 0. Only 1064
  // of 2108 bytes are spelled out, yet the size word still declares the full length.
  Bytes head(decoded.begin(), decoded.begin() + 24 + 1032 + 8);
  gamedata::RunCoding padded;
  padded.emptyPairsAfterRun = 40;
  Bytes stored;
  gamedata::putI32(stored, static_cast<int32_t>(decoded.size()));
  Bytes coded = gamedata::zeroRunEncode(head, padded);
  stored.insert(stored.end(), coded.begin(), coded.end());
  Load(stored);
  EXPECT_TRUE(Texts().empty());
  ASSERT_EQ(Event::eventCount, 2);
  EXPECT_EQ(Tag(0), 100);
  EXPECT_EQ(Tag(1), 101);
  EXPECT_EQ(Event::At(1)->body.words[255], 0);
  EXPECT_EQ(Event::At(1)->EventKind, 0);
  EXPECT_EQ(Event::SceneView.viewX1, 0);
}

class IncludeTest : public EventFileTest {
 protected:
  // A scene table of 20 entries (tag 1) and an included file of 12 entries (tag 2).
  gamedata::EventFile scene = MakeTable(20, 1);
  void SetUp() override {
    EventFileTest::SetUp();
    services.files.put("inc.evt", gamedata::writeEventFile(MakeTable(12, 2)));
  }
  void Include(int at, int32_t first, int32_t count, const std::string& name = "inc.evt") {
    // This only changes the table in memory. The placeholder reaches the event table when Expand
    // writes the scene out and loads it.
    scene.entry(at).setInclude(first, count, name);
  }
  void Expand() {
    Load(scene);
    ASSERT_EQ(Event::eventCount, 20);
    Scene::ExpandIncludes();
  }
};

TEST_F(IncludeTest, CopiesTheNamedRangeOverThePlaceholder) {
  // Entry 3 asks for entries 10 and 11 of the included file. The first lands on the placeholder
  // itself and the second on entry 4, whose scene data is lost; entries 2 and 5 must stay the
  // scene's.
  Include(3, 10, 2);
  Expand();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_EQ(Tag(2), 102);
  EXPECT_EQ(Tag(3), 210);
  EXPECT_EQ(Tag(4), 211);
  EXPECT_EQ(Event::At(3)->EventState, 1010);
  EXPECT_EQ(Event::At(4)->body.words[255], -11);
  EXPECT_EQ(Tag(5), 105);
}

struct BadRange {
  const char* what;
  int at;
  int32_t first, count;
};

TEST_F(IncludeTest, RangeOutsideEitherTableStopsTheExpansion) {
  const BadRange cases[] = {
      {"past the included file's end", 3, 11, 2},
      {"past the scene table's end", 19, 0, 2},
      {"negative first", 3, -1, 2},
      {"first + count beyond 32 bits", 3, 0x7FFFFFF0, 0x7FFFFFF0},
      {"index + count beyond 32 bits", 3, 0, 0x7FFFFFFF},
  };
  // The first two cases exceed a table by one entry: 11 + 2 = 13 of 12, and 19 + 2 = 21 of 20. The
  // last two wrap in 32 bits: 0x7FFFFFF0 doubled becomes -32, and 3 + 0x7FFFFFFF becomes negative,
  // so both would slip under a plain upper limit.
  for (const BadRange& c : cases) {
    SCOPED_TRACE(c.what);
    services.boxes.boxes.clear();
    Engine::quitRequest = 0;
    scene = MakeTable(20, 1);
    Include(c.at, c.first, c.count);
    Include(c.at - 1, 0, 1);                // earlier: expanded
    if (c.at < 18) Include(18, 0, 1);       // later: left as it is
    Expand();
    // A bad range gives two boxes, the included file's name and then the failure. A file that
    // cannot be read gives the second one only.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"inc.evt", kIncludeFailed}));
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(Tag(c.at - 1), 200);
    // Kind 5 marks an include placeholder, so finding it here means nothing was copied over the
    // entry.
    EXPECT_EQ(Event::At(c.at)->EventKind, 5);
    if (c.at < 18) {
      EXPECT_EQ(Event::At(18)->EventKind, 5);
    }
  }
}

TEST_F(IncludeTest, RangeErrorShowsTheShiftJisNameAsText) {
  services.files.put("敵データ.evt", gamedata::writeEventFile(MakeTable(1, 3)));
  // The entry holds the name in code page 932, while the file is stored under the UTF-8 name. The
  // lookup and the message box both need the converted form.
  Include(3, 0, 5, gamedata::toCp932("敵データ.evt"));
  Expand();
  EXPECT_EQ(Texts(), (std::vector<std::string>{"敵データ.evt", kIncludeFailed}));
}

TEST_F(IncludeTest, MissingOrUnreadableIncludedFile) {
  services.files.put("bad.evt", Bytes{1, 2, 3});
  for (const char* name : {"nothere.evt", "bad.evt"}) {
    SCOPED_TRACE(name);
    services.boxes.boxes.clear();
    Engine::quitRequest = 0;
    scene = MakeTable(20, 1);
    Include(3, 0, 1, name);
    // A good placeholder after the failing one shows that the expansion stops at the first failure
    // instead of skipping it: entry 8 must keep kind 5.
    Include(8, 0, 1);
    Expand();
    EXPECT_EQ(Texts(), std::vector<std::string>{kIncludeFailed});
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(Event::At(8)->EventKind, 5);
  }
}

TEST_F(IncludeTest, EmptyOrNegativeCountCopiesNothing) {
  // Zero and negative counts are no error: there is no message and no request to quit, and the
  // placeholders stay in the table unchanged.
  Include(3, 0, 0);
  Include(4, 2, -1);
  Expand();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_EQ(Event::At(3)->EventKind, 5);
  EXPECT_EQ(Event::At(4)->EventKind, 5);
}

TEST_F(IncludeTest, CopiedPlaceholdersAreExpandedAtTheirNewIndex) {
  // inc2.evt: entry 0 includes inc.evt entry 5, entry 1 includes inc.evt entry 6.
  gamedata::EventFile inner = MakeTable(2, 3);
  inner.entry(0).setInclude(5, 1, "inc.evt");
  inner.entry(1).setInclude(6, 1, "inc.evt");
  services.files.put("inc2.evt", gamedata::writeEventFile(inner));
  // The copy puts the two inner placeholders at 7 and 8. The scan goes on at 8 and finds the
  // second there, so entry 8 ends as entry 6 of inc.evt, tag 206.
  Include(7, 0, 2, "inc2.evt");
  Expand();
  EXPECT_TRUE(Texts().empty());
  // Index 7 received a placeholder onto itself: it is not examined again.
  EXPECT_EQ(Event::At(7)->EventKind, 5);
  // Index 8 received the other one, expanded in turn at its new index.
  EXPECT_EQ(Tag(8), 206);
}

TEST_F(IncludeTest, NameUsesAll128BytesWithoutATerminator) {
  const std::string longName(128, 'n');
  services.files.put(longName, gamedata::writeEventFile(MakeTable(1, 4)));
  scene.entry(0).setInclude(0, 1, "x");
  // The patch fills the whole name field and overwrites the end of the short name "x" set before.
  // A reader that looks for a terminating 0 would run on into the bytes after the field.
  scene.entry(0).patch(gamedata::kIncludeNameOffset, Bytes(longName.begin(), longName.end()));
  Expand();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Tag(0), 400);
}

TEST_F(IncludeTest, EachIncludedFileIsReadOnceForAllItsPlaceholders) {
  gamedata::EventFile second = MakeTable(6, 5);
  second.entry(4).setWord(500, 12345);
  services.files.put("second.evt", gamedata::writeEventFile(second));
  // Every other entry names one of the two files, over a mix of ranges.
  struct Placeholder {
    int at;
    int32_t first, count;
    const char* name;
  };
  // No range here reaches another placeholder, so the result does not depend on the order of
  // expansion. The one at 8 has count 0, so the scene's own entry is expected there.
  const Placeholder placeholders[] = {{0, 0, 1, "inc.evt"},    {2, 5, 1, "second.evt"}, {4, 3, 2, "inc.evt"},
                                      {6, 4, 1, "second.evt"}, {8, 0, 0, "inc.evt"},    {10, 5, 1, "second.evt"},
                                      {12, 7, 2, "inc.evt"},   {14, 0, 1, "second.evt"}, {16, 11, 1, "inc.evt"},
                                      {18, 2, 2, "second.evt"}};
  for (const Placeholder& p : placeholders) Include(p.at, p.first, p.count, p.name);
  services.files.readCalls.clear();
  Expand();
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(services.files.readCalls, (std::vector<std::string>{"ev.evt", "inc.evt", "second.evt"}));

  // Every entry as the files' own bytes give it: a placeholder's range over it, else the scene's.
  const Bytes sceneBytes = gamedata::eventFileDecoded(scene);
  const Bytes incBytes = gamedata::eventFileDecoded(MakeTable(12, 2));
  const Bytes secondBytes = gamedata::eventFileDecoded(second);
  auto entryOf = [](const Bytes& decoded, int64_t k) { return decoded.data() + 24 + 1032 * k; };
  std::vector<const uint8_t*> expected;
  for (int k = 0; k < 20; ++k) expected.push_back(entryOf(sceneBytes, k));
  for (const Placeholder& p : placeholders) {
    const Bytes& from = std::string(p.name) == "inc.evt" ? incBytes : secondBytes;
    for (int32_t k = 0; k < p.count; ++k) expected[p.at + k] = entryOf(from, p.first + k);
  }
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(std::memcmp(Event::At(k), expected[k], 1032), 0) << "entry " << k;
}

TEST_F(IncludeTest, ALoadKeepsIncludedFilesWithinItsCacheLeastRecentlyUsedFirst) {
  // Three files of which two fit into the cache together.
  constexpr int32_t kCount = 22'000;
  // One file decodes to 44 + 1032 x 22,000 = 22,704,044 bytes. The two assertions stop the test if
  // the cache limit changes so far that two no longer fit or three do, since the expected reads
  // would then be wrong.
  const size_t decoded = 44 + 1032 * size_t{kCount};
  ASSERT_LE(2 * decoded, Scene::kIncludeCacheBytes);
  ASSERT_GT(3 * decoded, Scene::kIncludeCacheBytes);
  for (int tag : {6, 7, 8}) {
    gamedata::EventFile big;
    // Asking for the last entry first makes the table 22,000 entries long; entry 0 then gets a tag
    // that tells the files apart.
    big.entry(kCount - 1);
    big.entry(0).setWord(0, 100 * tag);
    services.files.put("big" + std::to_string(tag) + ".evt", gamedata::writeEventFile(big));
  }
  const char* order[] = {"big6.evt", "big7.evt", "big6.evt", "big8.evt", "big6.evt", "big7.evt"};
  // The placeholders are at 0, 2, 4 and so on, in the order of use. The second and third uses of
  // big6 are answered from the cache, so six placeholders cause four reads of included files.
  for (int k = 0; k < 6; ++k) Include(2 * k, 0, 1, order[k]);
  services.files.readCalls.clear();
  Expand();
  EXPECT_TRUE(Texts().empty());
  // big8 pushes out big7, the one used least recently; big6, used again before it, stays.
  EXPECT_EQ(services.files.readCalls,
            (std::vector<std::string>{"ev.evt", "big6.evt", "big7.evt", "big8.evt", "big7.evt"}));
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Tag(2 * k), 100 * (order[k][3] - '0')) << k;
}

TEST(EventTable, CheckedAccessAndClampedRanges) {
  Event::ReleaseTable();
  EXPECT_EQ(Event::At(0), nullptr);
  EXPECT_TRUE(Event::ClampInclusive(0, 5).empty());
  ASSERT_TRUE(Event::AllocateTable(4));
  EXPECT_NE(Event::At(4), nullptr);
  EXPECT_EQ(Event::At(5), nullptr);
  EXPECT_EQ(Event::At(-1), nullptr);
  // Cut to 32 bits, 2^40 would be 0 and so a valid index. The index must be checked at its full
  // width.
  EXPECT_EQ(Event::Obj(int64_t{1} << 40), nullptr);

  struct Case {
    int64_t a, b;
    int32_t begin, end;
  };
  // ClampSpan(first, count): the file's entries only.
  for (Case c : {Case{0, 4, 0, 4}, Case{2, 100, 2, 4}, Case{-3, 5, 0, 2}, Case{5, 1, 4, 4},
                 Case{1, -1, 0, 0}, Case{INT32_MAX, INT32_MAX, 4, 4}, Case{INT32_MIN, INT32_MAX, 0, 0}}) {
    // A negative start shortens the span rather than moving it: (-3, 5) covers -3 to 1, of which 0
    // and 1 remain. The begin is compared only for ranges that are not empty, as an empty one may
    // lie anywhere.
    Event::IndexRange r = Event::ClampSpan(c.a, c.b);
    EXPECT_EQ(r.size(), c.end - c.begin) << c.a << "," << c.b;
    if (!r.empty()) {
      EXPECT_EQ(r.begin, c.begin) << c.a << "," << c.b;
    }
  }
  // ClampInclusive(first, last): the scratch entry included.
  for (Case c : {Case{0, 4, 0, 5}, Case{3, 100, 3, 5}, Case{-7, 1, 0, 2}, Case{3, 2, 0, 0},
                 Case{INT32_MIN, INT32_MAX, 0, 5}}) {
    // The last index counts here, so (0, 4) gives the half-open range 0 to 5, one more than
    // ClampSpan allows. With last below first, as in (3, 2), the range is empty.
    Event::IndexRange r = Event::ClampInclusive(c.a, c.b);
    EXPECT_EQ(r.size(), c.end - c.begin) << c.a << "," << c.b;
    if (!r.empty()) {
      EXPECT_EQ(r.begin, c.begin) << c.a << "," << c.b;
    }
  }
  Event::ReleaseTable();
  EXPECT_EQ(Event::eventCount, 0);
}

TEST(EventTable, ResetScratchClearsItsFieldsAndLeavesTheRest) {
  ASSERT_TRUE(Event::AllocateTable(2));
  ObjectRecord& s = *Event::Obj(2);
  // The table has two entries, so index 2 is the scratch entry. The fill makes every field
  // non-zero, which shows both what the reset clears and what it leaves.
  std::memset(&s, 0x11, sizeof s);
  Event::ResetScratch();
  EXPECT_EQ(s.initZ, 0);
  EXPECT_EQ(s.waveSign, 0);
  EXPECT_EQ(s.dZoom, 0.0f);
  EXPECT_EQ(s.dYdwpos, 0.0f);
  EXPECT_EQ(s.reserved0E4, 0);
  EXPECT_EQ(s.dDrawX2, 0);
  // Left for the scratch entry's user to fill each time.
  EXPECT_EQ(s.initSrcY1, 0x11111111);
  EXPECT_EQ(s.dDrawY1, 0x11111111);
  EXPECT_EQ(s.programEvent, 0x11111111);
  EXPECT_EQ(s.b[0], 0x11111111);
  Event::ReleaseTable();
}

}  // namespace
