/*
 * Writes map and text files into the fake file store, reads them through the scene readers and
 * compares the results. A map comes back as an object of its own, while texts go into a global
 * table that the fixture clears around each test. Both readers report failure with a message box
 * and quitRequest, but a failed map gives an empty map and a failed text file keeps the old table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/map_file.h"
#include "core/scene_tables.h"
#include "core/text_file.h"
#include "gamedata/gamedata.h"
#include "support/fakes.h"

namespace {

const std::string kMapFailed = "マップファイルが開けませんでした。\nアプリケーションを終了します。";
const std::string kTextFailed = "テキストファイルが開けませんでした。\nアプリケーションを終了します。";

class MapTextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::ResetGlobals();
    Scene::TextTable.clear();
    Scene::textCount = 0;
  }
  void TearDown() override {
    Scene::TextTable.clear();
    Scene::textCount = 0;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    // The loop goes by textCount and not by the table's own size, so a count that does not match
    // the strings fails the comparison.
    for (int32_t n = 0; n < Scene::textCount; ++n) out.push_back(Scene::TextTable[n]);
    return out;
  }
  platform::ScopedServices services;
};

TEST_F(MapTextFiles, MapReadsBackWhatTheWriterStored) {
  gamedata::MapFile m = gamedata::MapFile::make(3, 2, 16, 4, 8);
  m.outsideValue = 9;
  m.areaWidth = 2;
  m.areaHeight = 1;
  m.cell(2, 1) = 77;
  m.cell(0, 0) = 5;
  const gamedata::Bytes bytes = gamedata::writeMapFile(m);
  ASSERT_EQ(bytes[32 + 5], 77);  // cell (2, 1) sits at 32 + y x width + x
  services.files.put("field.map", bytes);

  // The name differs from the stored one in case only, and the file must still be found.
  std::unique_ptr<TileMap> map = Scene::ReadMapFile("FIELD.MAP");
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_TRUE(services.boxes.boxes.empty());
  const MapHeader h = map->Header();
  EXPECT_EQ(h.width, 3);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.cellSize, 16);
  EXPECT_EQ(h.tileset, 4);
  EXPECT_EQ(h.tilesetColumns, 8);
  EXPECT_EQ(h.outsideValue, 9);
  EXPECT_EQ(h.areaWidth, 2);
  EXPECT_EQ(h.areaHeight, 1);
  EXPECT_EQ(*map->Cell(2, 1), 77);
  EXPECT_EQ(*map->Cell(0, 0), 5);
  // Checked by index alone, (3, 0) would be 0 x 3 + 3 = 3, which is cell (0, 1). Each coordinate
  // therefore has to be checked against its own limit.
  EXPECT_EQ(map->Cell(3, 0), nullptr);
  EXPECT_EQ(map->Cell(0, -1), nullptr);
}

TEST_F(MapTextFiles, BytesBehindTheCellsAreIgnoredAndAMapOfNoCellsIsHeaderAlone) {
  gamedata::MapFile m = gamedata::MapFile::make(1, 1, 8, 0, 1);
  // The map declares one cell but stores three bytes, so the cell count must come from width x
  // height and not from the file's length.
  m.cells = {6, 7, 8};
  services.files.put("long.map", gamedata::writeMapFile(m));
  std::unique_ptr<TileMap> map = Scene::ReadMapFile("long.map");
  EXPECT_EQ(map->CellCount(), 1);
  EXPECT_EQ(*map->Cell(0, 0), 6);

  services.files.put("none.map", gamedata::writeMapFile(gamedata::MapFile::make(0, 5, 8, 0, 1)));
  map = Scene::ReadMapFile("none.map");
  EXPECT_EQ(map->height, 5);
  EXPECT_EQ(map->CellCount(), 0);
  EXPECT_EQ(Engine::quitRequest, 0);
  EXPECT_TRUE(services.boxes.boxes.empty());
}

TEST_F(MapTextFiles, UnreadableMapsGiveAnEmptyMapAndTheMessage) {
  struct Case {
    const char* what;
    gamedata::Bytes bytes;
  };
  auto header = [](int32_t w, int32_t h) {
    gamedata::MapFile m;
    m.width = w;
    m.height = h;
    m.cellSize = 16;
    return gamedata::writeMapFile(m);
  };
  gamedata::MapFile shortMap = gamedata::MapFile::make(4, 4, 8, 0, 1);
  shortMap.cells = {1, 2, 3};  // 3 of 16 cells
  // The header is 32 bytes. Some cases would pass if only the product were checked: 65536 x 65536
  // is 0 in 32 bits and would look like a map without cells, and -2 x -2 is 4. The signs must be
  // tested separately and the product worked out in a wider type.
  std::vector<Case> cases = {
      {"header of 31 bytes", gamedata::truncated(header(1, 1), 31)},
      {"3 of 16 cells", gamedata::writeMapFile(shortMap)},
      {"header alone of 2^31 - 1 cells", header(0x7fffffff, 1)},
      {"header alone of one cell", header(1, 1)},
      {"empty file", {}},
      {"negative width", header(-1, 4)},
      {"negative height", header(4, -3)},
      {"cell count beyond int32", header(65536, 65536)},
      {"both negative (positive product)", header(-2, -2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::quitRequest = 0;
    services.boxes.boxes.clear();
    services.files.put("bad.map", c.bytes);
    std::unique_ptr<TileMap> map = Scene::ReadMapFile("bad.map");
    EXPECT_EQ(Engine::quitRequest, 1);
    EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{kMapFailed});
    const MapHeader h = map->Header();
    EXPECT_EQ(h.width | h.height | h.cellSize | h.tileset | h.tilesetColumns | h.outsideValue | h.areaWidth |
                  h.areaHeight,
              0);
    // The empty map still has a cell pointer, so code that takes it needs no special case after a
    // failed read.
    ASSERT_NE(map->cells, nullptr);
  }

  Engine::quitRequest = 0;
  services.boxes.boxes.clear();
  std::unique_ptr<TileMap> missing = Scene::ReadMapFile("nowhere.map");
  EXPECT_EQ(Engine::quitRequest, 1);
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{kMapFailed});
  EXPECT_EQ(missing->CellCount(), 0);
}

TEST_F(MapTextFiles, TextsAreCutAtNonOverlappingPairs) {
  struct Case {
    std::string text;
    std::vector<std::string> strings;
  };
  // A string exists only once its closing pair is found, so text after the last pair is dropped.
  // Pairs are taken from the left: in "a%%%b%%" the first two signs close "a" and the third begins
  // "%b". The explicit length 8 keeps the text behind the 0 byte.
  const std::vector<Case> cases = {
      {"Hello%%World%%tail", {"Hello", "World"}},
      {"no pair at all %", {}},
      {"a%%%b%%", {"a", "%b"}},
      {"%%%%", {"", ""}},
      {"line\r\n%%\r\nnext%%", {"line\r\n", "\r\nnext"}},
      {std::string("a\0b%%c%%", 8), {std::string("a\0b", 3), "c"}},  // a 0 byte is just a byte
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<uint8_t> plain(c.text.begin(), c.text.end());
    EXPECT_EQ(Scene::CutTextStrings(plain), c.strings);
    // A first byte of 0xFF marks the inverted form and is not part of the text. The bytes after it
    // are complemented, so "%" (0x25) is stored as 0xDA, and the cut must come after they are
    // turned back.
    std::vector<uint8_t> inverted{0xFF};
    for (uint8_t b : plain) inverted.push_back(static_cast<uint8_t>(~b));
    EXPECT_EQ(Scene::CutTextStrings(inverted), c.strings);
  }
  EXPECT_TRUE(Scene::CutTextStrings(std::vector<uint8_t>{0xFF}).empty());
}

TEST_F(MapTextFiles, TextFileRoundTripsInBothForms) {
  const std::string kana = gamedata::toCp932("こんにちは");
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted);
    gamedata::TextFile t{{kana, "World", ""}, "tail", inverted};
    services.files.put("msg.txt", gamedata::writeTextFile(t));
    Scene::ReadTextFile("msg.txt");
    EXPECT_EQ(Engine::quitRequest, 0);
    EXPECT_EQ(Texts(), t.strings);
    // The table keeps the code page 932 bytes as they were in the file; reading does not convert
    // them. The empty third string still counts, so 3 is the first index without a text.
    EXPECT_EQ(std::string(Scene::TextAt(0)), kana);
    EXPECT_EQ(Scene::TextAt(3), nullptr);
    EXPECT_EQ(Scene::TextAt(-1), nullptr);
  }
}

TEST_F(MapTextFiles, ASecondTextFileReplacesAndAMissingOneKeepsTheTable) {
  // Going from three strings to one shows that the second file replaces the table instead of
  // adding to it or leaving "b" and "c" behind.
  services.files.put("one.txt", std::string_view("a%%b%%c%%"));
  services.files.put("two.txt", std::string_view("x%%"));
  Scene::ReadTextFile("one.txt");
  Scene::ReadTextFile("two.txt");
  EXPECT_EQ(Texts(), std::vector<std::string>{"x"});

  Scene::ReadTextFile("missing.txt");
  EXPECT_EQ(Engine::quitRequest, 1);
  EXPECT_EQ(services.boxes.texts(), std::vector<std::string>{kTextFailed});
  EXPECT_EQ(Texts(), std::vector<std::string>{"x"});
}

}  // namespace
