// The gamebuild tool: a description in, data files out. The run test uses the built executable, so
// what other tests and the demo get from the command line is what is checked here.
#include "gamedata/gamedata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace gd = gamedata;
namespace fs = std::filesystem;
using gd::Bytes;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X characters, so it needs a mutable string, and path
    // is set from it only after the call.
    std::string tmpl = (fs::temp_directory_path() / "gamebuild_test_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
  }
  ~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void writeText(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Runs the tool through the shell and returns the status from std::system, 0 when the tool
// succeeds. The quotes let paths hold spaces, though not a single quote. Standard error goes to
// the log file, which lets a test look at the messages afterwards.
int runGamebuild(const fs::path& description, const fs::path& out, const fs::path& log) {
  std::string cmd = "'" TOVEK_BINARY_DIR "/gamebuild' '" + description.string() + "' '" + out.string() + "' 2>'" +
                    log.string() + "'";
  return std::system(cmd.c_str());
}

gd::GameData parse(const std::string& text) { return gd::parseDescription(text); }

}  // namespace

TEST(Gamebuild, WritesSceneAndEventFilesWithPinnedBytes) {
  ASSERT_TRUE(fs::exists(TOVEK_BINARY_DIR "/gamebuild")) << "build the gamebuild target";
  TempDir dir;
  writeText(dir.path / "game.txt",
            "# one scene, one active sprite at x 5\n"
            "scene 1 events \"ev1.dat\"\n"
            "event ev1.dat 0 state active kind sprite\n"
            "field ev1.dat 0 cInitX 5\n");
  ASSERT_EQ(runGamebuild(dir.path / "game.txt", dir.path / "out", dir.path / "log"), 0);

  Bytes scene = gd::readFileBytes((dir.path / "out" / "scene.scn").string());
  // 140 bytes are the 4-byte last index and one record of 136. The first 19 bytes reach to the end
  // of the name: last index 0, scene 1, type 0x258 = 600, then the seven letters.
  ASSERT_EQ(scene.size(), 140u);
  EXPECT_EQ(gd::hex(std::span(scene).first(19)), "00 00 00 00 01 00 00 00 58 02 00 00 65 76 31 2E 64 61 74");

  // 1076 decoded bytes: count 1, top 1 (every entry, by default), state 400, cInitX 5, kind 1.
  Bytes ev = gd::readFileBytes((dir.path / "out" / "ev1.dat").string());
  // The first word, 0x434 = 1076, is the decoded size: 44 + 1032. In the coded part a 00 is
  // followed by a count of zeros. 90 01 is state 400, 05 is cInitX, and the four pairs 00 FF with
  // 00 03 give the 1023 zeros that fill the rest of the 1024-byte body. The last 01 is the kind,
  // and 00 17 stands for 23 zeros: 3 left of the kind and 20 of the view.
  EXPECT_EQ(gd::hex(ev),
            "34 04 00 00 01 00 03 01 00 13 90 01 00 02 05 00 FF 00 FF 00 FF 00 FF 00 03 01 00 17");
}

TEST(Gamebuild, ReportsTheFailingLineAndWritesNothing) {
  ASSERT_TRUE(fs::exists(TOVEK_BINARY_DIR "/gamebuild")) << "build the gamebuild target";
  TempDir dir;
  writeText(dir.path / "bad.txt", "scene 1 events ev1.dat\nfield ev1.dat 0 cXpos nan_not\n");
  EXPECT_NE(runGamebuild(dir.path / "bad.txt", dir.path / "out", dir.path / "log"), 0);
  Bytes log = gd::readFileBytes((dir.path / "log").string());
  EXPECT_NE(std::string(log.begin(), log.end()).find("line 2"), std::string::npos);
  // The output folder must not even be created, so a failed build cannot be taken for a partial
  // one.
  EXPECT_FALSE(fs::exists(dir.path / "out"));
}

TEST(Description, EveryStatementReachesItsFile) {
  gd::GameData g = parse(R"(
setting title "テスト"
setting width 320
scene 1 image "chr.png"
scene 1 events ev.dat
scenelast 5
events ev.dat top 1 reserved 7 8 child 2 3
view ev.dat 0 0 320 240 key 2 255 0 128
event ev.dat 0 state 400 kind 1
field ev.dat 0 cXnpos -2.5
field ev.dat 0 b3 0xFFFFFFFF
drawtext ev.dat 0 "Hi"
line ev.dat 1 0 Cmd::SetVar 13 1
line ev.dat 1 49 8
anim ev.dat 2 3 7
include ev.dat 3 10 2 "inc.dat"
bodypatch ev.dat 0 0xE0 AABB i32:-1
patch ev.dat 0 09
fault ev.dat sizedelta -4
fault ev.dat maxrun 100
fault ev.dat garbage "zz" 01
map m.map 3 2 16 0 8 outside 1 area 2 2
row m.map 1 4 5 6
text t.txt inverted "a" "b" tail "c"
)");
  ASSERT_TRUE(g.scene);
  EXPECT_EQ(g.scene->records[0], (gd::SceneRecord{0, gd::kTitle, gd::toCp932("テスト")}));
  EXPECT_EQ(g.scene->records[1], (gd::SceneRecord{0, gd::kWidth, "320"}));
  EXPECT_EQ(g.scene->records[2], (gd::SceneRecord{1, gd::kImage, "chr.png"}));
  // scenelast overrides the stored index, which for these three records would be 2.
  EXPECT_EQ(g.scene->lastIndex, 5);

  const gd::GameData::Events& ev = g.events.at("ev.dat");
  const gd::EventFile& f = ev.file;
  EXPECT_EQ(f.topCount, 1);
  EXPECT_EQ(f.reserved1, 7);
  EXPECT_EQ(f.childCount, 3);
  EXPECT_EQ(f.view.colorKey, gd::SceneView::key(2, 255, 0, 128));
  // Entries are made up to the highest index named, here 3 from the include statement.
  ASSERT_EQ(f.entries.size(), 4u);
  EXPECT_EQ(f.entries[0].getFloat("cXnpos"), -2.5f);
  EXPECT_EQ(f.entries[0].getInt("b3"), -1);
  EXPECT_EQ(f.entries[0].body[0x3CC], 'H');
  // The patch puts AA BB FF FF FF FF at 0xE0; read as a little-endian word the first four give
  // 0xFFFFBBAA.
  EXPECT_EQ(f.entries[0].word(0xE0), static_cast<int32_t>(0xFFFFBBAA));
  EXPECT_EQ(f.entries[1].line(0), (gd::ScriptLine{6, 13, 1, 0, 0}));
  EXPECT_EQ(f.entries[1].line(49).opcode, 8);
  EXPECT_EQ(f.entries[2].word(16), 3);
  EXPECT_EQ(f.entries[3].kind, gd::kInclude);
  EXPECT_EQ(f.patches, (std::vector<gd::Patch>{{0, Bytes{9}}}));
  EXPECT_EQ(ev.faults.declaredSizeDelta, -4);
  EXPECT_EQ(ev.faults.coding.maxRun, 100);
  EXPECT_EQ(ev.faults.garbage, (Bytes{'z', 'z', 1}));

  const gd::MapFile& m = g.maps.at("m.map");
  // Row 0 has no statement and stays zero; row 1 fills the last three cells.
  EXPECT_EQ(m.cells, (Bytes{0, 0, 0, 4, 5, 6}));
  EXPECT_EQ(m.outsideValue, 1);
  EXPECT_EQ(m.areaWidth, 2);
  EXPECT_EQ(g.texts.at("t.txt"), (gd::TextFile{{"a", "b"}, "c", true}));

  // The written event file carries the patch and the faults.
  for (const auto& [name, bytes] : g.files()) {
    if (name != "ev.dat") continue;
    // The declared size is off by the sizedelta of -4. The patch at offset 0 replaces the low byte
    // of the entry count, 4, by 9. The garbage follows the coded data and holds no zero byte, so
    // it decodes to itself and its 01 comes out last.
    gd::StoredEventFile s = *gd::decodeEventFile(bytes);
    EXPECT_EQ(s.declaredSize, 44 + 4 * 1032 - 4);
    ASSERT_GE(s.decoded.size(), 3u);
    EXPECT_EQ(s.decoded[0], 9);
    EXPECT_EQ(s.decoded.back(), 1);
  }
}

TEST(Description, ErrorsNameTheirLine) {
  const std::pair<const char*, int> cases[] = {
      {"bogus 1 2", 1},
      {"\nfield e.dat 0 cInitX 1.5", 2},         // int field, not a whole number
      {"field e.dat 0 cXpos 1 2", 1},            // extra token
      {"field e.dat 0 nosuch 1", 1},
      {"line e.dat 0 50 Jump", 1},
      {"line e.dat 0 0 NoSuchCommand", 1},
      {"scene 1 events \"unterminated", 1},
      {"map a.dat 1 1 16 0 1\nevent a.dat 0 state 400", 2},  // one name, two kinds of file
      {"row m.map 0 1", 1},                      // no map statement yet
      {"map m.map 2 1 16 0 1\nrow m.map 0 1 2 3", 2},
      {"text t.txt \"50%\"", 1},
      {"fault e.dat maxrun 0", 1},
      {"bodypatch e.dat 0 1023 AABB", 1},
      {"field e.dat 0 cInitX 2147483648", 1},
      {"scene 1 nosuchtype x", 1},
      {"setting title \"\\q\"", 1},
  };
  for (const auto& [text, line] : cases) {
    try {
      parse(text);
      // Reached only when the parser accepts the bad text. An exception of another type is not
      // caught here and fails the test as well.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const gd::DescriptionError& e) {
      EXPECT_EQ(e.line, line) << text << ": " << e.what();
    }
  }
}

// The parser takes such names; it is the writer that refuses them. The third one begins inside the
// folder but resolves to ../b.dat, so looking at the start of a name is not enough. A plain
// subfolder is allowed and gets created.
TEST(Description, FileNamesStayInsideTheOutputFolder) {
  TempDir dir;
  for (const char* name : {"../escape.dat", "/tmp/abs.dat", "a/../../b.dat"}) {
    gd::GameData g = parse(std::string("event ") + name + " 0 state 400");
    EXPECT_THROW(gd::writeGameData(g, (dir.path / "out").string()), std::runtime_error) << name;
  }
  gd::GameData ok = parse("event sub/ev.dat 0 state 400");
  gd::writeGameData(ok, (dir.path / "out").string());
  EXPECT_TRUE(fs::exists(dir.path / "out" / "sub" / "ev.dat"));
}
