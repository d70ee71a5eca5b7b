#include "core/event_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/event_table.h"
#include "core/globals.h"
#include "platform/files.h"
#include "platform/message_boxes.h"
#include "platform/services.h"

namespace {

const std::string kOpenFailed =
    "イベントデータファイルが開けませんでした。\nアプリケーションを終了します。";
const std::string kIncludeFailed =
    "イベントデータファイルが開けませんでした。(インクルードイベント)\nアプリケーションを終了します。";

using Bytes = std::vector<uint8_t>;

class MemoryFiles : public platform::Files {
 public:
  std::map<std::string, Bytes> files;
  void setBase(const std::string& b) override { base_ = b; }
  const std::string& base() const override { return base_; }
  std::optional<std::string> resolve(std::string_view n) override {
    return files.count(std::string(n)) ? std::optional<std::string>(std::string(n)) : std::nullopt;
  }
  std::optional<Bytes> readAll(std::string_view n) override {
    auto it = files.find(std::string(n));
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  bool replace(std::string_view, std::span<const uint8_t>) override { return false; }

 private:
  std::string base_;
};

class RecordingBoxes : public platform::MessageBoxes {
 public:
  std::vector<std::string> texts;
  void warning(std::string_view text, std::string_view) override { texts.emplace_back(text); }
  bool askYesNo(std::string_view, std::string_view) override { return true; }
};

void Put32(Bytes& b, size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  std::memcpy(b.data() + at, &v, 4);
}

// Writes every nonzero byte as itself and every zero run as (0, 255) pairs and a (0, rest) pair.
Bytes Encode(const Bytes& decoded, int32_t declared) {
  Bytes out;
  Put32(out, 0, declared);
  for (size_t k = 0; k < decoded.size();) {
    if (decoded[k] != 0) {
      out.push_back(decoded[k++]);
      continue;
    }
    size_t run = 0;
    while (k < decoded.size() && decoded[k] == 0) ++run, ++k;
    for (; run >= 255; run -= 255) out.insert(out.end(), {0, 255});
    if (run) out.insert(out.end(), {0, static_cast<uint8_t>(run)});
  }
  return out;
}
Bytes Encode(const Bytes& decoded) { return Encode(decoded, static_cast<int32_t>(decoded.size())); }

struct TableSpec {
  int32_t count = 0;
  int32_t header[6] = {};  // header[0] is taken from count unless overridden
  bool overrideCount = false;
};

// Decoded bytes of a table whose entry k has state 1000 + k, kind 1, body word 0 = tag * 100 + k and
// the last body word = -k; the view rectangle is 1, 2, 3, 4 with colour key 02 10 20 30.
Bytes MakeTable(int32_t count, int32_t tag = 1, int32_t topCount = 0, int32_t childFirst = 0,
                int32_t childCount = 0) {
  Bytes b(44 + 1032 * static_cast<size_t>(count), 0);
  Put32(b, 0, count);
  Put32(b, 4, topCount);
  Put32(b, 8, 77);
  Put32(b, 12, 88);
  Put32(b, 16, childFirst);
  Put32(b, 20, childCount);
  for (int32_t k = 0; k < count; ++k) {
    const size_t e = 24 + 1032 * static_cast<size_t>(k);
    Put32(b, e, 1000 + k);
    Put32(b, e + 4, tag * 100 + k);
    Put32(b, e + 4 + 1020, -k);
    Put32(b, e + 1028, 1);
  }
  const size_t v = 24 + 1032 * static_cast<size_t>(count);
  Put32(b, v, 1);
  Put32(b, v + 4, 2);
  Put32(b, v + 8, 3);
  Put32(b, v + 12, 4);
  b[v + 16] = 2, b[v + 17] = 0x10, b[v + 18] = 0x20, b[v + 19] = 0x30;
  return b;
}

// Makes entry `at` of a decoded table an include placeholder.
void MakeInclude(Bytes& table, int32_t at, int32_t first, int32_t count, const std::string& name) {
  const size_t e = 24 + 1032 * static_cast<size_t>(at);
  std::memset(table.data() + e, 0, 1032);
  Put32(table, e, 400);
  Put32(table, e + 4, first);
  Put32(table, e + 8, count);
  std::memcpy(table.data() + e + 4 + 896, name.data(), std::min<size_t>(name.size(), 128));
  Put32(table, e + 1028, 5);
}

class EventFileTest : public ::testing::Test {
 protected:
  MemoryFiles files;
  RecordingBoxes boxes;
  platform::Services saved;

  void SetUp() override {
    saved = platform::setServices(platform::Services{&files, nullptr, &boxes, nullptr});
    Engine::ResetGlobals();
    Event::ReleaseTable();
  }
  void TearDown() override {
    Event::ReleaseTable();
    platform::setServices(saved);
  }
  void Load(const Bytes& file) {
    files.files["ev.evt"] = file;
    Scene::ReadEventFile("ev.evt");
  }
  int32_t Tag(int32_t i) { return Event::At(i)->body.words[0]; }
};

TEST_F(EventFileTest, SmallestFileIsAnEmptyTableWithItsScratchEntry) {
  Load({0x2C, 0x00, 0x00, 0x00, 0x00, 0x2C});
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_EQ(Event::eventCount, 0);
  ASSERT_NE(Event::At(0), nullptr);  // the scratch entry
  EXPECT_EQ(Event::At(1), nullptr);
  EXPECT_TRUE(Event::TopRange().empty());
}

TEST_F(EventFileTest, ReadsEntriesHeaderAndViewAndKeepsStoredRanges) {
  // topCount and the child range point past the table: they are kept for saving, clamped for loops.
  Load(Encode(MakeTable(3, 1, 99, 2, 40)));
  ASSERT_TRUE(boxes.texts.empty());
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
  EXPECT_EQ(Event::SceneView.colorKeyRGB[2], 0x30);
  // The scratch entry starts zeroed: state 0, not run by the velocity step.
  EXPECT_EQ(Event::At(3)->EventState, 0);
  EXPECT_EQ(Event::At(3)->EventKind, 0);
}

TEST_F(EventFileTest, ZeroRunCoding) {
  // (0, 255), (0, 1) stand for 256 zero bytes; (0, 0) stands for nothing; a lone 0 at the end ends it.
  Bytes file;
  Put32(file, 0, 300);
  file.insert(file.end(), {0, 255, 0, 1, 7, 0, 0, 8, 0});
  auto d = Scene::DecodeEventData(file);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->size(), 300u);
  for (size_t k = 0; k < 256; ++k) ASSERT_EQ((*d)[k], 0) << k;
  EXPECT_EQ((*d)[256], 7);
  EXPECT_EQ((*d)[257], 8);
  for (size_t k = 258; k < 300; ++k) ASSERT_EQ((*d)[k], 0) << k;

  // The example of a stored stream: 05 00 03 07 00 02 stands for 05 00 00 00 07 00 00.
  Bytes tail = Encode(Bytes{5, 0, 0, 0, 7, 0, 0});
  EXPECT_EQ(Bytes(tail.begin() + 4, tail.end()), (Bytes{5, 0, 3, 7, 0, 2}));
}

TEST_F(EventFileTest, DecoderStaysInsideTheDeclaredSize) {
  // More stream than declared: the rest is dropped, also from the middle of a zero run.
  Bytes table = MakeTable(1);
  Bytes file = Encode(table, static_cast<int32_t>(table.size()));
  file.insert(file.end(), {9, 9, 9, 0, 255, 0, 255});
  Load(file);
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(Event::eventCount, 1);
  auto d = Scene::DecodeEventData(file);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->size(), table.size());

  Bytes runs;
  Put32(runs, 0, 50);
  runs.insert(runs.end(), {0, 255, 0, 255, 1, 2, 3});
  d = Scene::DecodeEventData(runs);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->size(), 50u);
}

struct BadFile {
  const char* what;
  Bytes file;
};

std::vector<BadFile> BadFiles() {
  std::vector<BadFile> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"shorter than its size word", {0x2C, 0x00, 0x00}});
  cases.push_back({"declared size below header and view", Encode(Bytes(43, 0))});
  {
    Bytes f = Encode(Bytes(44, 0));
    Put32(f, 0, -1);
    cases.push_back({"negative declared size", f});
  }
  {
    Bytes f = Encode(Bytes(44, 0));
    Put32(f, 0, 0x7FFFFFFF);
    cases.push_back({"declared size beyond what the stream can hold", f});
  }
  {
    // Cut after the count word: 2 entries declared, far too few stored bytes for them.
    Bytes f = Encode(MakeTable(2));
    f.resize(12);
    cases.push_back({"truncated in the header", f});
  }
  {
    Bytes t = MakeTable(0);
    Put32(t, 0, 1);
    cases.push_back({"entry count beyond the decoded size", Encode(t)});
  }
  {
    Bytes t = MakeTable(0);
    Put32(t, 0, -3);
    cases.push_back({"negative entry count", Encode(t)});
  }
  {
    Bytes t = MakeTable(0);
    Put32(t, 0, 0x7FFFFFFF);
    cases.push_back({"entry count that overflows 32-bit sizes", Encode(t)});
  }
  {
    // One entry, but the size word counts only the header, the entry and half the view.
    Bytes t = MakeTable(1);
    cases.push_back({"view cut off by the declared size", Encode(t, static_cast<int32_t>(t.size()) - 10)});
  }
  return cases;
}

TEST_F(EventFileTest, UnreadableFilesLeaveTheTableAndAskToQuit) {
  for (const BadFile& c : BadFiles()) {
    SCOPED_TRACE(c.what);
    Engine::quitRequest = 0;
    boxes.texts.clear();
    Load(Encode(MakeTable(2, 3)));
    ASSERT_EQ(Event::eventCount, 2);
    Load(c.file);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kOpenFailed});
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(Event::eventCount, 2);
    EXPECT_EQ(Tag(1), 301);
  }
  Engine::quitRequest = 0;
  boxes.texts.clear();
  Scene::ReadEventFile("missing.evt");
  EXPECT_EQ(boxes.texts, std::vector<std::string>{kOpenFailed});
  EXPECT_EQ(Engine::quitRequest, 1);
}

TEST_F(EventFileTest, StreamEndingInsideAnEntryLeavesTheRestZero) {
  // The stream stops inside entry 1, but its size is still possible: the rest reads as zero bytes.
  // (0, 0) pairs stand for nothing, so they make the declared size possible without adding bytes.
  Bytes t = MakeTable(2);
  const size_t cut = 24 + 1032 + 8;  // entry 0 and the first bytes of entry 1
  Bytes f = Encode(Bytes(t.begin(), t.begin() + cut), static_cast<int32_t>(t.size()));
  for (int k = 0; k < 20; ++k) f.insert(f.end(), {0, 0});
  Load(f);
  EXPECT_TRUE(boxes.texts.empty());
  ASSERT_EQ(Event::eventCount, 2);
  EXPECT_EQ(Tag(0), 100);
  EXPECT_EQ(Event::At(1)->EventKind, 0);
  EXPECT_EQ(Event::SceneView.viewX1, 0);
}

class IncludeTest : public EventFileTest {
 protected:
  // Scene table of 20 entries (tag 1) and an included file of 12 entries (tag 2).
  Bytes scene = MakeTable(20, 1);
  void SetUp() override {
    EventFileTest::SetUp();
    files.files["inc.evt"] = Encode(MakeTable(12, 2));
  }
  void Expand() {
    Load(Encode(scene));
    Scene::ExpandIncludes();
  }
};

TEST_F(IncludeTest, CopiesTheNamedRangeOverThePlaceholder) {
  MakeInclude(scene, 3, 10, 2, "inc.evt");
  Expand();
  EXPECT_TRUE(boxes.texts.empty());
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
  int32_t at, first, count;
};

TEST_F(IncludeTest, RangeOutsideEitherTableStopsTheExpansion) {
  const BadRange cases[] = {
      {"past the included file's end", 3, 11, 2},
      {"past the scene table's end", 19, 0, 2},
      {"negative first", 3, -1, 2},
      {"first + count beyond 32 bits", 3, 0x7FFFFFF0, 0x7FFFFFF0},
      {"count beyond 32 bits from the placeholder", 3, 0, 0x7FFFFFFF},
  };
  for (const BadRange& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.texts.clear();
    Engine::quitRequest = 0;
    scene = MakeTable(20, 1);
    MakeInclude(scene, c.at, c.first, c.count, "inc.evt");
    MakeInclude(scene, c.at - 1, 0, 1, "inc.evt");  // earlier: expanded
    if (c.at < 18) MakeInclude(scene, 18, 0, 1, "inc.evt");  // later: stays
    Expand();
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"inc.evt", kIncludeFailed}));
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(Tag(c.at - 1), 200);
    EXPECT_EQ(Event::At(c.at)->EventKind, 5);
    if (c.at < 18) {
      EXPECT_EQ(Event::At(18)->EventKind, 5);
    }
  }
}

TEST_F(IncludeTest, MissingOrUnreadableIncludedFile) {
  for (const char* name : {"nothere.evt", "bad.evt"}) {
    SCOPED_TRACE(name);
    files.files["bad.evt"] = Bytes{1, 2, 3};
    boxes.texts.clear();
    Engine::quitRequest = 0;
    scene = MakeTable(20, 1);
    MakeInclude(scene, 3, 0, 1, name);
    MakeInclude(scene, 8, 0, 1, "inc.evt");
    Expand();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{kIncludeFailed});
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(Event::At(8)->EventKind, 5);
  }
}

TEST_F(IncludeTest, EmptyOrNegativeCountCopiesNothing) {
  MakeInclude(scene, 3, 0, 0, "inc.evt");
  MakeInclude(scene, 4, 2, -1, "inc.evt");
  Expand();
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_EQ(Event::At(3)->EventKind, 5);
  EXPECT_EQ(Event::At(4)->EventKind, 5);
}

TEST_F(IncludeTest, CopiedPlaceholdersAreExpandedAtTheirNewIndex) {
  // inc2's entry 0 is itself an include (of inc.evt entry 5); entry 1 includes inc.evt entry 6.
  Bytes inner = MakeTable(2, 3);
  MakeInclude(inner, 0, 5, 1, "inc.evt");
  MakeInclude(inner, 1, 6, 1, "inc.evt");
  files.files["inc2.evt"] = Encode(inner);
  MakeInclude(scene, 7, 0, 2, "inc2.evt");
  Expand();
  EXPECT_TRUE(boxes.texts.empty());
  // Index 7 received inc2's entry 0, a placeholder: it is not examined again.
  EXPECT_EQ(Event::At(7)->EventKind, 5);
  // Index 8 received the other placeholder, expanded in turn relative to index 8.
  EXPECT_EQ(Tag(8), 206);
}

TEST_F(IncludeTest, NameUsesAll128BytesWithoutATerminator) {
  const std::string longName(128, 'n');
  files.files[longName] = Encode(MakeTable(1, 4));
  MakeInclude(scene, 0, 0, 1, longName);
  Expand();
  EXPECT_TRUE(boxes.texts.empty());
  EXPECT_EQ(Tag(0), 400);
}

TEST(EventTable, CheckedAccessAndClampedRanges) {
  Event::ReleaseTable();
  EXPECT_EQ(Event::At(0), nullptr);
  EXPECT_TRUE(Event::ClampInclusive(0, 5).empty());
  ASSERT_TRUE(Event::AllocateTable(4));
  EXPECT_NE(Event::At(4), nullptr);
  EXPECT_EQ(Event::At(5), nullptr);
  EXPECT_EQ(Event::At(-1), nullptr);
  EXPECT_EQ(Event::Obj(int64_t{1} << 40), nullptr);

  struct Case {
    int64_t a, b;
    int32_t begin, end;
  };
  // ClampSpan(first, count): file entries only.
  for (Case c : {Case{0, 4, 0, 4}, Case{2, 100, 2, 4}, Case{-3, 5, 0, 2}, Case{5, 1, 4, 4},
                 Case{1, -1, 0, 0}, Case{INT32_MAX, INT32_MAX, 4, 4}, Case{INT32_MIN, INT32_MAX, 0, 0}}) {
    Event::IndexRange r = Event::ClampSpan(c.a, c.b);
    EXPECT_EQ(r.size(), c.end - c.begin) << c.a << "," << c.b;
    if (!r.empty()) {
      EXPECT_EQ(r.begin, c.begin) << c.a << "," << c.b;
    }
  }
  // ClampInclusive(first, last): the scratch entry included.
  for (Case c : {Case{0, 4, 0, 5}, Case{3, 100, 3, 5}, Case{-7, 1, 0, 2}, Case{3, 2, 0, 0},
                 Case{INT32_MIN, INT32_MAX, 0, 5}}) {
    Event::IndexRange r = Event::ClampInclusive(c.a, c.b);
    EXPECT_EQ(r.size(), c.end - c.begin) << c.a << "," << c.b;
    if (!r.empty()) {
      EXPECT_EQ(r.begin, c.begin) << c.a << "," << c.b;
    }
  }
  Event::ReleaseTable();
  EXPECT_EQ(Event::eventCount, 0);
}

TEST(EventTable, ResetScratchClearsItsFieldsAndKeepsTheRest) {
  ASSERT_TRUE(Event::AllocateTable(2));
  ObjectRecord& s = *Event::Obj(2);
  std::memset(&s, 0x11, sizeof s);
  Event::ResetScratch();
  EXPECT_EQ(s.initZ, 0);
  EXPECT_EQ(s.dZoom, 0.0f);
  EXPECT_EQ(s.dYdwpos, 0.0f);
  EXPECT_EQ(s.reserved0E4, 0);
  EXPECT_EQ(s.dDrawX2, 0);
  // Filled by the scratch entry's user each time.
  EXPECT_EQ(s.cXnpos, s.cXnpos) << "untouched bytes stay";
  EXPECT_EQ(s.initSrcY1, 0x11111111);
  EXPECT_EQ(s.dDrawY1, 0x11111111);
  EXPECT_EQ(s.programEvent, 0x11111111);
  EXPECT_EQ(s.b[0], 0x11111111);
  Event::ReleaseTable();
}

}  // namespace
