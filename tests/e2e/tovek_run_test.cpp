// The real program on the headless backend, on games built for the test: it starts, loads its scenes,
// runs their programs, changes scene, takes keys from an input script, writes a save and ends by a
// script's quit or the window's close; what it showed is read back from the frames the headless window
// wrote, what it saved from the save file.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/description.h"
#include "gamedata/save_file.h"
#include "media/draw/png_reader.h"
#include "support/child_process.h"
#include "support/image_files.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kTovek = std::string(TOVEK_BINARY_DIR) + "/tovek";
constexpr auto kTimeLimit = std::chrono::seconds(60);

// Scene 1 shows picture 0 keyed at (10, 8) and changes to scene 2 on its second frame; scene 2 shows
// the same picture opaque at (20, 20) and quits on its second frame.
constexpr const char* kGame = R"(
setting title "Run"
setting width 64
setting height 48
scene 1 image "pic.png"
scene 1 events "ev1.dat"
scene 2 image "pic.png"
scene 2 events "ev2.dat"
view ev1.dat 0 0 64 48
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 cInitX 10
field ev1.dat 0 cInitY 8
field ev1.dat 0 dDrawFn 0
field ev1.dat 0 initSrcX2 16
field ev1.dat 0 initSrcY2 16
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
line ev1.dat 1 0 JumpIfLess 6 0 200 2
line ev1.dat 1 1 ChangeScene 2
view ev2.dat 0 0 64 48
event ev2.dat 0 state active kind sprite
field ev2.dat 0 dLayer -1
field ev2.dat 0 cInitX 20
field ev2.dat 0 cInitY 20
field ev2.dat 0 dDrawFn 1
field ev2.dat 0 initSrcX2 16
field ev2.dat 0 initSrcY2 16
field ev2.dat 0 motionMode 1
field ev2.dat 0 programEvent 1
line ev2.dat 1 0 JumpIfLess 6 0 200 2
line ev2.dat 1 1 Quit
)";

// One sprite at (10, 8): pressing Space moves it to x 30, pressing Z to y 24. Pressing X sets the
// globals g0 = 42 and g1 = its x, its own i0 = 7, and saves to slot 3.
constexpr const char* kKeysGame = R"(
setting title "Keys"
setting width 64
setting height 48
scene 1 image "pic.png"
scene 1 events "ev1.dat"
view ev1.dat 0 0 64 48
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 cInitX 10
field ev1.dat 0 cInitY 8
field ev1.dat 0 dDrawFn 1
field ev1.dat 0 initSrcX2 16
field ev1.dat 0 initSrcY2 16
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
line ev1.dat 1 0 JumpIfNotEqual 674 0 100 2
line ev1.dat 1 1 SetVar 13 0 3000
line ev1.dat 1 2 JumpIfNotEqual 676 0 100 4
line ev1.dat 1 3 SetVar 14 0 2400
line ev1.dat 1 4 JumpIfNotEqual 677 0 100 9
line ev1.dat 1 5 SetVar 500 0 4200
line ev1.dat 1 6 SetVar 501 13
line ev1.dat 1 7 SetVar 200 0 700
line ev1.dat 1 8 SaveGame 3
)";

// One sprite follows the mouse from (10, 8); pressing Z confines the cursor to the picture.
constexpr const char* kCursorGame = R"(
setting title "Cursor"
setting width 64
setting height 48
scene 1 image "pic.png"
scene 1 events "ev1.dat"
view ev1.dat 0 0 64 48
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 cInitX 10
field ev1.dat 0 cInitY 8
field ev1.dat 0 dDrawFn 1
field ev1.dat 0 initSrcX2 16
field ev1.dat 0 initSrcY2 16
field ev1.dat 0 motionMode 2
event ev1.dat 1 state active kind sprite
field ev1.dat 1 dLayer -1
field ev1.dat 1 motionMode 1
field ev1.dat 1 programEvent 2
line ev1.dat 2 0 JumpIfNotEqual 676 0 100 2
line ev1.dat 2 1 SetVar 78 0 100
)";

// A message window over the whole 64 x 48 screen: its first page "AB" in white, and after a page end
// "CD" in red. Space writes 0 into the window's state, which turns the page.
constexpr const char* kMessageGame = R"(
setting title "Message"
setting width 64
setting height 48
scene 1 image "win.png"
scene 1 text "msg.txt"
scene 1 events "ev1.dat"
text msg.txt "AB%p%crCD"
view ev1.dat 0 0 64 48 key 0 0 0 0
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 dBMPID 0
field ev1.dat 0 dDrawFn 1
field ev1.dat 0 initSrcX2 64
field ev1.dat 0 initSrcY2 48
field ev1.dat 0 cellW 64
field ev1.dat 0 cellH 48
field ev1.dat 0 cHitX1 2
field ev1.dat 0 cHitY1 2
field ev1.dat 0 cHitX2 62
field ev1.dat 0 cHitY2 40
field ev1.dat 0 i4 100
field ev1.dat 0 i7 16
field ev1.dat 0 i11 255
field ev1.dat 0 i12 255
field ev1.dat 0 i13 255
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
line ev1.dat 1 0 MessageWindow 0 0 200 0
line ev1.dat 1 1 JumpIfNotEqual 674 0 100 3
line ev1.dat 1 2 SetVar 200 0 0
)";

// Picture 0 as a texture drawn by the 3D device (draw type 35, opaque, unturned, unzoomed) at (10, 8);
// the game quits on its second frame.
constexpr const char* kFlatGame = R"(
setting title "Flat"
setting width 64
setting height 48
scene 1 image3d "pic.png"
scene 1 events "ev1.dat"
view ev1.dat 0 0 64 48
event ev1.dat 0 state active kind sprite
field ev1.dat 0 dLayer -1
field ev1.dat 0 cInitX 10
field ev1.dat 0 cInitY 8
field ev1.dat 0 dDrawFn 35
field ev1.dat 0 dBlend 100
field ev1.dat 0 dZoom 100
field ev1.dat 0 initSrcX2 16
field ev1.dat 0 initSrcY2 16
field ev1.dat 0 cellW 16
field ev1.dat 0 cellH 16
field ev1.dat 0 motionMode 1
field ev1.dat 0 programEvent 1
line ev1.dat 1 0 JumpIfLess 6 0 200 2
line ev1.dat 1 1 Quit
)";

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows top-down
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

std::optional<Picture> ReadPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<elDraw::Bitmap> b = elDraw::DecodePng(bytes);
  if (!b) return std::nullopt;
  Picture p;
  p.width = b->width;
  p.height = b->height;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.rgb.push_back(b->PixelAt(x, y) & 0xFFFFFF);
  return p;
}

// The 64 x 48 picture is black but for the 16 x 16 test picture at (x, y).
bool ShowsPictureAt(const Picture& p, int px, int py) {
  if (p.width != 64 || p.height != 48) return false;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inside = x >= px && x < px + 16 && y >= py && y < py + 16;
      if (p.At(x, y) != (inside ? testimg::Coded(x - px, y - py) & 0xFFFFFF : 0)) return false;
    }
  return true;
}

using Environment = std::vector<std::pair<std::string, std::string>>;

class TovekRun : public TestFolder {
 protected:
  void BuildGame(const char* description) {
    gamedata::writeGameData(gamedata::parseDescription(description), (dir / "game").string());
    const std::vector<uint8_t> png = testimg::Png(16, 16, false, [](int x, int y) { return testimg::Coded(x, y); });
    std::ofstream(dir / "game" / "pic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  // Runs the program in the test's folder on the headless backend, with its output in out.txt and
  // frames written to frame_N.png, and waits for it. A run that outlives the time limit is killed (this
  // process and no other) and fails the test. The exit status; -1 when it did not exit normally.
  int Run(const std::vector<std::string>& arguments, const Environment& settings = {}) {
    std::vector<std::string> env = childproc::EnvironmentWithout({"TOVEK_"});
    env.push_back("TOVEK_PLATFORM=headless");
    env.push_back("TOVEK_HEADLESS_OUT=" + (dir / "frame_%d.png").string());
    for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
    std::vector<std::string> args{kTovek};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::string problem;
    const int code = childproc::RunToEnd(args, env, dir.string(), (dir / "out.txt").string(),
                                         childproc::Clock::now() + kTimeLimit, &problem);
    if (!problem.empty()) ADD_FAILURE() << problem << "\n" << Output();
    return code;
  }
  // Writes the input script and names it for the run.
  std::pair<std::string, std::string> Script(const std::string& text) {
    std::ofstream(dir / "input.txt") << text;
    return {"TOVEK_HEADLESS_INPUT", (dir / "input.txt").string()};
  }
  // Frames 1..n written.
  static std::pair<std::string, std::string> Frames(int n) {
    std::string list = "1";
    for (int k = 2; k <= n; ++k) list.append(",").append(std::to_string(k));
    return {"TOVEK_HEADLESS_FRAMES", list};
  }

  fs::path Frame(int n) const { return dir / ("frame_" + std::to_string(n) + ".png"); }

  const std::vector<std::string> kWindowed{"--game", "game", "-wm", "window"};
};

// Every frame shown, in order: black while the program starts and loads, then scene 1's sprite (its
// frames, then the loading frames of scene 2 over its last picture), then scene 2's two frames, and
// nothing after the quit.
TEST_F(TovekRun, ShowsEachScenesSpriteAndQuitsByItself) {
  BuildGame(kGame);
  ASSERT_EQ(Run(kWindowed, {Frames(60)}), 0) << Output();
  std::string shown;
  for (int n = 1; fs::exists(Frame(n)); ++n) {
    const std::optional<Picture> p = ReadPng(Frame(n));
    ASSERT_TRUE(p.has_value()) << n;
    const bool black = std::all_of(p->rgb.begin(), p->rgb.end(), [](uint32_t c) { return c == 0; });
    shown += black ? '0' : ShowsPictureAt(*p, 10, 8) ? '1' : ShowsPictureAt(*p, 20, 20) ? '2' : '?';
  }
  ASSERT_LT(shown.size(), 60u) << "the quit ended the program";
  const size_t firstOfScene1 = shown.find('1');
  ASSERT_NE(firstOfScene1, std::string::npos) << shown;
  EXPECT_EQ(shown.find_first_not_of('0'), firstOfScene1) << shown;
  EXPECT_EQ(shown.substr(shown.find_first_not_of('1', firstOfScene1)), "22") << shown;
}

// 3D drawing is on unless "-no3d": the texture's sprite shows texel for texel, or not at all.
TEST_F(TovekRun, ThreeDSpritesAreDrawnUnlessNo3d) {
  BuildGame(kFlatGame);
  for (bool no3d : {false, true}) {
    SCOPED_TRACE(no3d ? "-no3d" : "3D on");
    for (int n = 1; fs::exists(Frame(n)); ++n) fs::remove(Frame(n));
    std::vector<std::string> arguments = kWindowed;
    if (no3d) arguments.push_back("-no3d");
    ASSERT_EQ(Run(arguments, {Frames(60)}), 0) << Output();
    std::string shown;
    for (int n = 1; fs::exists(Frame(n)); ++n) {
      const std::optional<Picture> p = ReadPng(Frame(n));
      ASSERT_TRUE(p.has_value()) << n;
      const bool black = std::all_of(p->rgb.begin(), p->rgb.end(), [](uint32_t c) { return c == 0; });
      shown += black ? '0' : ShowsPictureAt(*p, 10, 8) ? '1' : '?';
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.find('?'), std::string::npos) << shown;
    EXPECT_EQ(shown.find('1') != std::string::npos, !no3d) << shown;
  }
}

// A key pressed after frame F is seen by frame F + 1; the run ends when the window closes itself.
TEST_F(TovekRun, ScriptedKeysMoveTheSprite) {
  BuildGame(kKeysGame);
  const Environment settings = {Script("# Space, then Z\n20 down Space\n22 up Space\n30 down Z\n32 up Z\n"),
                                {"TOVEK_HEADLESS_FRAMES", "20,21,30,31,40,41"},
                                {"TOVEK_HEADLESS_QUIT_AFTER", "40"}};
  ASSERT_EQ(Run(kWindowed, settings), 0) << Output();
  struct Case {
    int frame, x, y;
  } cases[] = {{20, 10, 8}, {21, 30, 8}, {30, 30, 8}, {31, 30, 24}, {40, 30, 24}};
  for (const Case& c : cases) {
    const std::optional<Picture> p = ReadPng(Frame(c.frame));
    ASSERT_TRUE(p.has_value()) << c.frame;
    EXPECT_TRUE(ShowsPictureAt(*p, c.x, c.y)) << "frame " << c.frame;
  }
  EXPECT_FALSE(fs::exists(Frame(41))) << "the window closed after frame 40";
  EXPECT_FALSE(fs::exists(dir / "game" / "save3.dat"));
}

// The save the game wrote on the key, as the game-data reader finds it.
TEST_F(TovekRun, SaveWrittenOnAKeyHoldsTheGamesValues) {
  BuildGame(kKeysGame);
  const Environment settings = {Script("10 down Space\n11 up Space\n15 down X\n16 up X\n"),
                                {"TOVEK_HEADLESS_QUIT_AFTER", "25"}};
  ASSERT_EQ(Run(kWindowed, settings), 0) << Output();
  std::ifstream in(dir / "game" / "save3.dat", std::ios::binary);
  ASSERT_TRUE(in) << "no save written\n" << Output();
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  const std::optional<gamedata::SaveFile> save = gamedata::readSaveFile(bytes, &error);
  ASSERT_TRUE(save.has_value()) << error;
  EXPECT_EQ(save->scene, 1);
  EXPECT_EQ(save->globals[0], 42);
  EXPECT_EQ(save->globals[1], 30);  // the sprite had moved on Space
  ASSERT_FALSE(save->table.entries.empty());
  EXPECT_EQ(save->table.entries[0].getInt("i0"), 7);
  EXPECT_EQ(save->table.entries[0].getFloat("cXnpos"), 30.0f);
}

// In a window at twice the game's size: the following sprite starts where it put the cursor, a mouse
// move in window pixels reaches it in game pixels, and a confined cursor stays on the picture.
TEST_F(TovekRun, CursorIsPlacedAndConfinedInGamePixels) {
  BuildGame(kCursorGame);
  const Environment settings = {Script("10 move 60 40\n20 down Z\n22 up Z\n30 move 1000 1000\n"),
                                {"TOVEK_HEADLESS_FRAMES", "10,11,12,30,31,32"},
                                {"TOVEK_HEADLESS_QUIT_AFTER", "40"}};
  ASSERT_EQ(Run({"--game", "game", "-wm", "w2"}, settings), 0) << Output();
  struct Case {
    int frame, x, y;
  } cases[] = {{10, 10, 8}, {12, 30, 20}, {30, 30, 20}, {32, 63, 47}};
  for (const Case& c : cases) {
    const std::optional<Picture> p = ReadPng(Frame(c.frame));
    ASSERT_TRUE(p.has_value()) << c.frame;
    EXPECT_TRUE(ShowsPictureAt(*p, c.x, c.y)) << "frame " << c.frame;
  }
}

// The window shows its first page, and turns to the next on the scripted Space: white text before,
// red text after, each page alone on a cleared window.
TEST_F(TovekRun, MessageWindowPagesOnAKey) {
  BuildGame(kMessageGame);
  const std::vector<uint8_t> png = testimg::Png(64, 48, false, [](int, int) { return 0u; });
  std::ofstream(dir / "game" / "win.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  const Environment settings = {Script("40 down Space\n42 up Space\n"),
                                {"TOVEK_HEADLESS_FRAMES", "39,40,45"},
                                {"TOVEK_HEADLESS_QUIT_AFTER", "45"}};
  ASSERT_EQ(Run(kWindowed, settings), 0) << Output();
  struct Count {
    int white = 0, red = 0, other = 0, outside = 0;
  };
  const auto count = [&](int frame) {
    Count c;
    const std::optional<Picture> p = ReadPng(Frame(frame));
    if (!p || p->width != 64 || p->height != 48) return c;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t v = p->At(x, y);
        const int r = v >> 16 & 0xFF, g = v >> 8 & 0xFF, b = v & 0xFF;
        if (v == 0) continue;
        if (x < 2 || y < 2 || x >= 62 || y >= 40) ++c.outside;
        if (r > 240 && g > 240 && b > 240) ++c.white;
        else if (r > 240 && g < 40 && b < 40) ++c.red;
        else ++c.other;
      }
    return c;
  };
  for (int frame : {39, 40}) {
    const Count c = count(frame);
    EXPECT_GT(c.white, 20) << "frame " << frame;
    EXPECT_EQ(c.red + c.other + c.outside, 0) << "frame " << frame;
  }
  const Count after = count(45);
  EXPECT_GT(after.red, 20);
  EXPECT_EQ(after.white + after.other + after.outside, 0);
}

TEST_F(TovekRun, MissingSceneFileEndsWithItsMessageAndNoWindow) {
  ASSERT_EQ(Run(kWindowed, {Frames(1)}), 0);
  EXPECT_NE(Output().find("シーンファイルが開けませんでした"), std::string::npos) << Output();
  EXPECT_FALSE(fs::exists(Frame(1)));
}

TEST_F(TovekRun, GameFolderThatDoesNotExistIsRefused) {
  EXPECT_EQ(Run({"--game", "nowhere", "-wm", "window"}), 2);
  EXPECT_EQ(Run({"-wm", "window", "--game"}), 2);
}

// A headless setting that cannot be used stops the program before it starts, naming what is wrong.
TEST_F(TovekRun, UnusableHeadlessSettingsAreRefused) {
  BuildGame(kKeysGame);
  EXPECT_EQ(Run(kWindowed, {Script("5 down Space\n7 down Spcae\n")}), 2);
  EXPECT_NE(Output().find("line 2: \"Spcae\" is no key name"), std::string::npos) << Output();
  EXPECT_EQ(Run(kWindowed, {{"TOVEK_HEADLESS_QUIT_AFTER", "soon"}}), 2);
  EXPECT_NE(Output().find("TOVEK_HEADLESS_QUIT_AFTER"), std::string::npos) << Output();
}

}  // namespace
