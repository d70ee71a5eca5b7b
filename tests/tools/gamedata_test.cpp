// The game-data writer must produce the stored formats byte for byte, or every engine test built
// on it tests the wrong thing. Pinned bytes below were counted by hand.
#include "gamedata/gamedata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gd = gamedata;
using gd::Bytes;

namespace {

// Takes ints so that the tables can use bare literals; each is cut to its low 8 bits.
Bytes bytesOf(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<uint8_t>(x));
  return b;
}

// Needs the round parentheses: braces would ask for a list of byte values instead of n zeros.
Bytes zeros(std::size_t n) { return Bytes(n, 0); }

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

// A zero byte is followed by the length of its run, and other bytes stand for themselves. The
// count is one byte, so 600 zeros split into 255 + 255 + 90. Each case is checked in both
// directions.
TEST(ZeroRunCoding, EncodesRunsAsPairsOfAtMost255) {
  struct Case {
    Bytes decoded, coded;
  };
  const Case cases[] = {
      {bytesOf({5, 0, 0, 0, 7, 0, 0}), bytesOf({5, 0, 3, 7, 0, 2})},
      {zeros(44), bytesOf({0, 44})},
      {zeros(255), bytesOf({0, 255})},
      {zeros(256), bytesOf({0, 255, 0, 1})},
      {zeros(600), bytesOf({0, 255, 0, 255, 0, 90})},
      {bytesOf({1, 2, 3}), bytesOf({1, 2, 3})},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gd::hex(gd::zeroRunEncode(c.decoded)), gd::hex(c.coded));
    EXPECT_EQ(gd::zeroRunDecode(c.coded), c.decoded);
  }
}

// Decoding only, since these forms are not what the encoder gives for the same bytes. A zero
// without a count adds nothing, and neither does a count of 0: in the last case both 0 0 pairs
// vanish, leaving 4 and the two zeros of 0 2.
TEST(ZeroRunCoding, DecodesOddPairsAsTheEngineDoes) {
  struct Case {
    Bytes coded, decoded;
  };
  const Case cases[] = {
      {bytesOf({0, 0}), {}},                           // empty pair
      {bytesOf({0}), {}},                              // lone final zero
      {bytesOf({9, 0}), bytesOf({9})},                 // file ends in a lone zero
      {bytesOf({0, 255, 0, 1}), zeros(256)},           // split run
      {bytesOf({0, 0, 4, 0, 0, 0, 2}), bytesOf({4, 0, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(gd::zeroRunDecode(c.coded), c.decoded) << gd::hex(c.coded);
}

TEST(EventFile, SmallestValidFileIsSixBytes) {
  Bytes stored = gd::writeEventFile(gd::EventFile{});
  // An empty table is 44 zero bytes, 24 of header and 20 of view. That gives the size word 2C 00
  // 00 00 and one pair, 00 2C.
  EXPECT_EQ(gd::hex(stored), "2C 00 00 00 00 2C");
  std::string why;
  std::optional<gd::EventFile> back = gd::readEventFile(stored, &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, gd::EventFile{});
}

TEST(EventFile, ZeroRunExampleBehindItsSize) {
  // Not an event table, but the coding behind a size word exactly as a reader meets it.
  gd::StoredEventFile s = *gd::decodeEventFile(bytesOf({7, 0, 0, 0, 5, 0, 3, 7, 0, 2}));
  EXPECT_EQ(s.declaredSize, 7);
  EXPECT_EQ(s.decoded, bytesOf({5, 0, 0, 0, 7, 0, 0}));
}

// The decoded layout is six header words, then 1032 bytes an entry (state 4, body 1024, kind 4),
// then the 20-byte view. Offsets below are built from these sizes.
TEST(EventFile, LaysOutHeaderEntriesAndView) {
  gd::EventFile f;
  f.topCount = 2;
  f.reserved1 = 7;
  f.reserved2 = 8;
  f.childFirst = 1;
  f.childCount = 1;
  f.view = {10, 20, 630, 470, gd::SceneView::key(2, 0x11, 0x22, 0x33)};
  // Asking for entry 1 also creates entry 0, and the stored count becomes 2 without being set.
  f.entry(1).state = gd::kActive;
  f.entry(1).kind = gd::kSprite;
  f.entry(1).setFloat("cXpos", 1.5f).setInt("b0", -2).setInt("l31", 0x01020304);
  f.entry(0).setLine(3, "Jump", 1, 2, 3, 4);  // a program body shares the bytes of the record
  Bytes d = gd::eventFileDecoded(f);
  ASSERT_EQ(d.size(), 44u + 2 * 1032);
  EXPECT_EQ(gd::hex(std::span(d).first(24)),
            "02 00 00 00 02 00 00 00 07 00 00 00 08 00 00 00 01 00 00 00 01 00 00 00");
  const std::size_t e1 = 24 + 1032;
  // 0x190 is 400, the active state.
  EXPECT_EQ(gd::hex(std::span(d).subspan(e1, 4)), "90 01 00 00");
  // 1.5 as a 32-bit float is 0x3FC00000, stored low byte first.
  EXPECT_EQ(gd::hex(std::span(d).subspan(e1 + 4 + 0x44, 4)), "00 00 C0 3F");
  EXPECT_EQ(gd::hex(std::span(d).subspan(e1 + 4 + 0x148, 4)), "FE FF FF FF");
  EXPECT_EQ(gd::hex(std::span(d).subspan(e1 + 4 + 0x3C4, 4)), "04 03 02 01");
  EXPECT_EQ(gd::hex(std::span(d).subspan(24 + 4 + 60, 20)),
            "05 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00");
  EXPECT_EQ(gd::hex(std::span(d).subspan(e1 + 1028, 4)), "01 00 00 00");
  // 630 is 0x276 and 470 is 0x1D6. The key's four parts are stored in the order they are passed.
  EXPECT_EQ(gd::hex(std::span(d).subspan(e1 + 1032, 20)),
            "0A 00 00 00 14 00 00 00 76 02 00 00 D6 01 00 00 02 11 22 33");
  EXPECT_EQ(d[24 + 4 + 59], 0);
}

TEST(EventFile, EveryEntryViewReadsBack) {
  gd::EventFile f;
  f.topCount = 4;
  f.view = {0, 0, 640, 480, gd::SceneView::key(1, 0, 0, 0)};
  // Each entry reference is finished with before the next entry() call, which can enlarge the
  // table.
  gd::EventEntry& sprite = f.entry(0);
  sprite.state = gd::kActive;
  sprite.kind = gd::kSprite;
  sprite.set("cInitX", 100).set("cYnpos", 2.25).set("motionMode", 1).set("programEvent", 1);
  sprite.setDrawText("SCORE %d");
  gd::EventEntry& program = f.entry(1);
  program.state = gd::kInactive;
  program.setLine(0, gd::ScriptLine{6, 13, 1, 0, 0}).setLine(49, "End");
  f.entry(2).setAnimation(std::vector<int32_t>{2, 5, 9});
  f.entry(3).setInclude(10, 2, "inc.dat");
  // Patch offsets count from the start of the decoded table, so the header and the entry's state
  // word are added in front of the body offset.
  f.patch(24 + 4 + 0xE0, bytesOf({0xAA, 0xBB}));  // reserved word of entry 0

  std::string why;
  std::optional<gd::EventFile> back = gd::readEventFile(gd::writeEventFile(f), &why);
  ASSERT_TRUE(back) << why;
  // The file has no record of a patch, just its bytes inside entry 0. The comparison is therefore
  // with the normalized form and not with f itself.
  EXPECT_EQ(*back, gd::normalized(f));
  EXPECT_EQ(back->entries[0].getFloat("cYnpos"), 2.25f);
  EXPECT_EQ(back->entries[0].word(0xE0), 0xBBAA);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back->entries[0].body[0x3CC])), "SCORE %d");
  EXPECT_EQ(back->entries[1].line(49), (gd::ScriptLine{8, 0, 0, 0, 0}));
  // Animation numbers are consecutive words from body offset 16, which puts the third one at 24.
  EXPECT_EQ(back->entries[2].word(16), 2);
  EXPECT_EQ(back->entries[2].word(24), 9);
  EXPECT_EQ(back->entries[3].kind, gd::kInclude);
  EXPECT_EQ(back->entries[3].word(0), 10);
  EXPECT_EQ(back->entries[3].word(4), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back->entries[3].body[896])), "inc.dat");
}

TEST(EventFile, FaultsDoWhatTheyClaim) {
  gd::EventFile f;
  f.entry(0).state = gd::kActive;
  f.entry(0).setInt("cInitX", 3);
  const Bytes good = gd::writeEventFile(f);
  const Bytes decoded = gd::eventFileDecoded(f);
  const int32_t size = static_cast<int32_t>(decoded.size());

  // Applies one change to a fresh set of faults, so the cases do not build on each other.
  auto with = [&](auto change) {
    gd::EventFileFaults faults;
    change(faults);
    return gd::writeEventFile(f, faults);
  };

  // Size word lies, body intact.
  for (int32_t delta : {-1, 1, -size, 1000000}) {
    Bytes b = with([&](gd::EventFileFaults& x) { x.declaredSizeDelta = delta; });
    EXPECT_EQ(gd::loadI32(b), size + delta);
    EXPECT_EQ(gd::decodeEventFile(b)->decoded, decoded);
    EXPECT_FALSE(gd::readEventFile(b));
  }
  Bytes absolute = with([](gd::EventFileFaults& x) { x.declaredSize = 12; });
  EXPECT_EQ(gd::loadI32(absolute), 12);

  // Other codings of the same bytes: the engine's reader must decode them all alike.
  for (auto coding : {gd::RunCoding{1, 0, 0, false}, gd::RunCoding{255, 2, 0, false},
                      gd::RunCoding{255, 0, 3, false}, gd::RunCoding{7, 1, 1, true}}) {
    Bytes b = with([&](gd::EventFileFaults& x) { x.coding = coding; });
    // The stored bytes must differ from the normal coding, otherwise the two checks below would
    // prove nothing.
    EXPECT_NE(b, good);
    EXPECT_TRUE(gd::readEventFile(b));
    EXPECT_EQ(gd::decodeEventFile(b)->decoded, decoded);
  }
  Bytes padded = with([](gd::EventFileFaults& x) { x.coding.leadingEmptyPairs = 2; });
  // Two empty pairs are four zero bytes, placed directly after the size word.
  EXPECT_EQ(gd::hex(std::span(padded).subspan(4, 4)), "00 00 00 00");
  Bytes lone = with([](gd::EventFileFaults& x) { x.coding.trailingLoneZero = true; });
  EXPECT_EQ(lone.size(), good.size() + 1);
  EXPECT_EQ(lone.back(), 0);

  // Truncation and garbage work on the stored bytes.
  Bytes cut = with([](gd::EventFileFaults& x) { x.truncateAt = 9; });
  EXPECT_EQ(cut, Bytes(good.begin(), good.begin() + 9));
  EXPECT_FALSE(gd::readEventFile(cut));
  Bytes tail = with([](gd::EventFileFaults& x) { x.garbage = bytesOf({1, 2, 3}); });
  EXPECT_EQ(tail, concat({good, bytesOf({1, 2, 3})}));
  // The three extra bytes are not zero, so each decodes to itself and the table ends up 3 bytes
  // longer than declared.
  EXPECT_FALSE(gd::readEventFile(tail));
}

TEST(EventFile, ReaderRejectsInconsistentTables) {
  gd::EventFile lying;
  lying.entry(0);
  lying.eventCount = 3;  // one entry laid out, three announced
  std::string why;
  EXPECT_FALSE(gd::readEventFile(gd::writeEventFile(lying), &why));
  EXPECT_FALSE(why.empty());
  lying.eventCount = -1;
  EXPECT_FALSE(gd::readEventFile(gd::writeEventFile(lying)));
  // Here the size word is honest, 4 for four decoded zeros, but a table needs at least 44 bytes.
  EXPECT_FALSE(gd::readEventFile(bytesOf({4, 0, 0, 0, 0, 4})));  // too short for header and view
  EXPECT_FALSE(gd::readEventFile(bytesOf({0x2C, 0, 0})));        // no whole size word
  EXPECT_THROW(gd::normalized(lying), std::invalid_argument);
  gd::EventFile badPatch;
  // Without entries the table has 44 bytes, and five bytes at offset 40 would end at 45.
  badPatch.patch(40, bytesOf({1, 2, 3, 4, 5}));
  EXPECT_THROW(gd::eventFileDecoded(badPatch), std::out_of_range);
}

// A save is the scene number, 100 globals, and optionally an event table followed by further
// blocks. The table is stored decoded, without size word or zero-run coding. The first two parts
// take 4 + 400 = 404 bytes, the offset used throughout.
TEST(SaveFile, GlobalsOnlyOrAWholeTableAndShortFilesRefused) {
  gd::Bytes globalsOnly;
  gd::putI32(globalsOnly, -1);
  for (int k = 0; k < 100; ++k) gd::putI32(globalsOnly, k * 3);
  const auto g = gd::readSaveFile(globalsOnly);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->scene, -1);
  EXPECT_EQ(g->globals[99], 297);
  EXPECT_TRUE(g->table.entries.empty());

  gd::EventFile table;
  table.entry(1).state = gd::kActive;
  gd::Bytes whole = globalsOnly;
  // Overwrites the scene number in place; the globals behind it stay.
  gd::storeI32(whole, 2);
  const gd::Bytes decoded = gd::eventFileDecoded(table);
  whole.insert(whole.end(), decoded.begin(), decoded.end());
  whole.insert(whole.end(), {'S', 'M'});
  const auto w = gd::readSaveFile(whole);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ(w->scene, 2);
  ASSERT_EQ(w->table.entries.size(), 2u);
  EXPECT_EQ(w->table.entries[1].state, gd::kActive);
  // Bytes after the table are handed back as they are.
  EXPECT_EQ(w->blocks, (gd::Bytes{'S', 'M'}));

  gd::Bytes negative = whole;
  // Offset 404 is the first word of the table, its entry count.
  gd::storeI32(std::span(negative).subspan(404), -1);
  // Each cut falls just short of a boundary: 403 of the 404 bytes, 43 of the 44 the table needs
  // besides its entries, and 3 bytes off the end, where the two block bytes go and one of the
  // table with them.
  const std::pair<gd::Bytes, std::string> bad[] = {
      {gd::truncated(globalsOnly, 403), "save of 403 bytes ends in its globals"},
      {gd::truncated(whole, 404 + 43), "save ends in its event table header"},
      {gd::truncated(whole, whole.size() - 3), "save ends inside its 2 entries"},
      {negative, "negative entry count -1"},
  };
  for (const auto& [bytes, want] : bad) {
    std::string error;
    EXPECT_FALSE(gd::readSaveFile(bytes, &error).has_value()) << want;
    EXPECT_EQ(error, want);
  }
}

TEST(RecordFields, OffsetsAndTypesFollowTheStoredRecord) {
  struct Case {
    const char* name;
    int32_t offset;
    gd::FieldType type;
  };
  using T = gd::FieldType;
  // First and last elements pin the arrays, whose elements are 4 bytes apart: b63 is at 0x148 + 63
  // * 4 = 0x244, and i0 follows at 0x248.
  const Case cases[] = {
      {"cInitX", 0x000, T::Int},     {"cMSpeed", 0x018, T::Float},    {"fxPhase", 0x030, T::Float},
      {"cXpos", 0x044, T::Float},    {"cZnpos", 0x058, T::Float},     {"initSrcY2", 0x070, T::Int},
      {"dZoom", 0x0B8, T::Float},    {"dDrawFn", 0x0BC, T::Int},      {"motionMode", 0x0D0, T::Int},
      {"cZadd", 0x0DC, T::Float},    {"f0", 0x0E8, T::Float},         {"f11", 0x114, T::Float},
      {"programEvent", 0x118, T::Int}, {"pc", 0x11C, T::Int},         {"cNowFlg", 0x144, T::Int},
      {"b0", 0x148, T::Int},         {"b63", 0x244, T::Int},          {"i0", 0x248, T::Int},
      {"i63", 0x344, T::Int},        {"l0", 0x348, T::Int},           {"l31", 0x3C4, T::Int},
      {"centerX", 0x3D8, T::Int},    {"dDrawY2", 0x3EC, T::Int},      {"cXaddcp", 0x3F0, T::Float},
      {"dYdwpos", 0x3FC, T::Float},
  };
  for (const Case& c : cases) {
    std::optional<gd::FieldInfo> f = gd::findField(c.name);
    ASSERT_TRUE(f) << c.name;
    EXPECT_EQ(f->offset, c.offset) << c.name;
    EXPECT_EQ(f->type, c.type) << c.name;
  }
  // An index one past the end, a leading zero, a missing index and a wrong case are all refused.
  // drawText is no numeric field and is set through setDrawText.
  for (const char* bad : {"b64", "f12", "l32", "b01", "b", "x1", "cxpos", "drawText", ""})
    EXPECT_FALSE(gd::findField(bad)) << bad;
}

// setInt and setFloat insist on the field's own type, while set converts its number to that type
// and throws if an int field would lose a fraction.
TEST(RecordFields, TypeMismatchesAndNonWholeNumbersAreRefused) {
  gd::EventEntry e;
  EXPECT_THROW(e.setInt("cXpos", 1), std::invalid_argument);
  EXPECT_THROW(e.setFloat("cInitX", 1.0f), std::invalid_argument);
  EXPECT_THROW(e.set("cInitX", 1.5), std::invalid_argument);
  EXPECT_THROW(e.set("nosuch", 1), std::invalid_argument);
  // The text starts at 0x3CC and centerX at 0x3D8, which leaves 12 bytes; this text has 13
  // characters.
  EXPECT_THROW(e.setDrawText("0123456789abc"), std::invalid_argument);
  EXPECT_THROW(e.setLine(50, gd::ScriptLine{}), std::out_of_range);
  EXPECT_THROW(e.setLine(0, "NoSuchCommand"), std::invalid_argument);
  // Four bytes from offset 1021 would end at 1025, past the 1024-byte body.
  EXPECT_THROW(e.setWord(1021, 0), std::out_of_range);
  e.set("cInitX", -7).set("cXadd", 0.1);
  EXPECT_EQ(e.getInt("cInitX"), -7);
  EXPECT_EQ(e.getFloat("cXadd"), 0.1f);
}

// A name is found with or without its Cmd:: or Dispatch:: prefix, and case matters. An unknown
// name gives -1, an unknown number an empty text.
TEST(CommandNames, SlotsByName) {
  EXPECT_EQ(gd::opcodeByName("NoOp"), 0);
  EXPECT_EQ(gd::opcodeByName("Dispatch::NoOp"), 0);
  EXPECT_EQ(gd::opcodeByName("BranchFirstRun"), 1);
  EXPECT_EQ(gd::opcodeByName("Cmd::Jump"), 5);
  EXPECT_EQ(gd::opcodeByName("Sound"), 13);
  EXPECT_EQ(gd::opcodeByName("ResetEvent"), 17);
  EXPECT_EQ(gd::opcodeByName("CallEvent"), 20);
  EXPECT_EQ(gd::opcodeByName("MessageWindow"), 167);
  EXPECT_EQ(gd::opcodeByName("SetRawButtonMap"), 242);
  EXPECT_EQ(gd::opcodeByName("jump"), -1);
  EXPECT_EQ(gd::commandName(36), "ChangeScene");
  EXPECT_EQ(gd::commandName(243), "");
  // Also shows that names are unique: if two slots shared one, the lookup would return the wrong
  // number for one of them.
  for (int32_t op = 0; op < gd::kCommandCount; ++op) EXPECT_EQ(gd::opcodeByName(gd::commandName(op)), op);
}

TEST(SceneFile, PinnedBytesAndReadBack) {
  gd::SceneFile s;
  s.add(1, gd::kEventFile, "ev1.dat");
  Bytes b = gd::writeSceneFile(s);
  ASSERT_EQ(b.size(), 4u + 136);
  EXPECT_EQ(gd::hex(std::span(b).first(19)), "00 00 00 00 01 00 00 00 58 02 00 00 65 76 31 2E 64 61 74");
  // The name ends at byte 19 of 140, so the remaining 121 bytes are zero padding.
  EXPECT_EQ(Bytes(b.begin() + 19, b.end()), zeros(121));
  EXPECT_EQ(gd::readSceneFile(b), s);

  // The text field has 128 bytes including its terminator: 127 characters are the longest that
  // fit, and 128 are refused below.
  s.setting(gd::kWidth, "320").add(2, gd::kImage, std::string(127, 'x'));
  EXPECT_EQ(gd::readSceneFile(gd::writeSceneFile(s)), s);
  // The file starts with the index of the last record, which is -1 when there are none.
  EXPECT_EQ(gd::hex(gd::writeSceneFile(gd::SceneFile{})), "FF FF FF FF");
  EXPECT_THROW(gd::writeSceneFile(gd::SceneFile{}.add(1, 100, std::string(128, 'x'))), std::invalid_argument);
}

TEST(SceneFile, ReaderRejectsMismatchedCounts) {
  gd::SceneFile s;
  s.add(1, gd::kEventFile, "a.dat").add(1, gd::kImage, "b.png");
  // Two records need a last index of 1, so each of these contradicts the file's length.
  for (int32_t last : {0, 2, -2}) {
    s.lastIndex = last;
    EXPECT_FALSE(gd::readSceneFile(gd::writeSceneFile(s))) << last;
  }
  // Back to the index derived from the records, so the checks below fail for their own reasons.
  s.lastIndex.reset();
  Bytes b = gd::writeSceneFile(s);
  EXPECT_FALSE(gd::readSceneFile(gd::truncated(b, b.size() - 1)));
  // Fills the text field of the first record, bytes 12 to 139, leaving no zero to end it.
  std::fill(b.begin() + 4 + 8, b.begin() + 4 + 136, 'z');  // text without its terminator
  EXPECT_FALSE(gd::readSceneFile(b));
}

TEST(MapFile, HeaderThenRowMajorCells) {
  gd::MapFile m = gd::MapFile::make(3, 2, 16, 1, 8);
  m.outsideValue = 9;
  m.cell(2, 1) = 0x77;
  Bytes b = gd::writeMapFile(m);
  ASSERT_EQ(b.size(), 32u + 6);
  // Eight header words. The last two are the area size, which make() sets to the map's own 3 by 2.
  EXPECT_EQ(gd::hex(std::span(b).first(32)),
            "03 00 00 00 02 00 00 00 10 00 00 00 01 00 00 00 08 00 00 00 09 00 00 00 03 00 00 00 02 00 00 00");
  // Row 1, column 2 of a map three wide is cell 1 * 3 + 2 = 5.
  EXPECT_EQ(b[32 + 5], 0x77);
  EXPECT_EQ(gd::readMapFile(b), m);

  // The length must match exactly: one cell missing, one byte extra and a cut header are all
  // refused.
  EXPECT_FALSE(gd::readMapFile(gd::truncated(b, 37)));
  EXPECT_FALSE(gd::readMapFile(gd::withGarbage(b, bytesOf({1}))));
  EXPECT_FALSE(gd::readMapFile(gd::truncated(b, 31)));
  gd::MapFile negative = m;
  negative.width = -3;
  EXPECT_FALSE(gd::readMapFile(gd::writeMapFile(negative)));
  // Column 3 of row 0 would still land inside the cells, on the start of row 1, so the column has
  // to be checked by itself.
  EXPECT_THROW(m.cell(3, 0), std::out_of_range);
}

TEST(TextFile, StringsEndedByPairsOfPercentSigns) {
  gd::TextFile t{{"Hello", "World"}, "tail", false};
  Bytes plain = gd::writeTextFile(t);
  EXPECT_EQ(std::string(plain.begin(), plain.end()), "Hello%%World%%tail");
  EXPECT_EQ(gd::readTextFile(plain), t);

  t.inverted = true;
  Bytes inv = gd::writeTextFile(t);
  // The extra byte is the leading FF that marks an inverted file; the text follows with each byte
  // b stored as 255 - b.
  ASSERT_EQ(inv.size(), plain.size() + 1);
  EXPECT_EQ(inv[0], 0xFF);
  EXPECT_EQ(inv[1], 255 - 'H');
  EXPECT_EQ(gd::readTextFile(inv), t);

  struct Case {
    std::string text;
    std::vector<std::string> strings;
    std::string tail;
  };
  // The leftmost pair ends a string, so of three signs in a row the third begins the next string.
  // Line breaks are kept as text, and whatever follows the last pair is the tail.
  const Case cases[] = {
      {"a%%%b%%", {"a", "%b"}, ""},
      {"no pairs", {}, "no pairs"},
      {"%%%%", {"", ""}, ""},
      {"", {}, ""},
      {"x\r\n%%\r\ny%%", {"x\r\n", "\r\ny"}, ""},
  };
  for (const Case& c : cases) {
    gd::TextFile r = gd::readTextFile(Bytes(c.text.begin(), c.text.end()));
    EXPECT_EQ(r.strings, c.strings) << c.text;
    EXPECT_EQ(r.tail, c.tail) << c.text;
  }
  // A string ending in a percent sign would merge with its terminator: 50%%% reads back as 50, and
  // the leftover sign moves into what follows.
  EXPECT_THROW(gd::writeTextFile(gd::TextFile{{"50%"}, "", false}), std::invalid_argument);
  EXPECT_THROW(gd::writeTextFile(gd::TextFile{{"a%%b"}, "", false}), std::invalid_argument);
}

TEST(TextFile, JapaneseTextIsStoredAsShiftJis) {
  EXPECT_EQ(gd::hex(Bytes{0, 0}), "00 00");
  // 0x5C is also the backslash, so code that treats the text byte by byte could mistake it for an
  // escape.
  std::string sjis = gd::toCp932("表示");  // 0x5C as a trail byte: must pass through untouched
  EXPECT_EQ(gd::hex(Bytes(sjis.begin(), sjis.end())), "95 5C 8E A6");
  EXPECT_EQ(gd::fromCp932(sjis), "表示");
}
