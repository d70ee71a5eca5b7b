// The real program on the headless backend, on games built for the test: it starts, loads its scenes,
// runs their programs, changes scene and ends by a script's quit; the frames it showed are read back
// from the files the headless window wrote.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/description.h"
#include "media/draw/png_reader.h"
#include "support/image_files.h"

namespace {

namespace fs = std::filesystem;

const std::string kTovek = std::string(TOVEK_BINARY_DIR) + "/tovek";

// Scene 1 shows picture 0 keyed at (10, 8) and changes to scene 2 on its second frame; scene 2 shows
// the same picture opaque at (20, 20) and quits on its second frame. With the first frame's reset the
// event counter starts at 1, so four frames are shown in all.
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

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return (uint32_t{rgb[i]} << 16) | (uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
  }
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
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = b->PixelAt(x, y);
      p.rgb.insert(p.rgb.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
  return p;
}

// The top five bits of each channel, which survive a 16-bit display.
uint32_t Coarse(uint32_t rgb) { return rgb & 0xF8F8F8; }

class TovekRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tovek_run_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "game");
  }
  void TearDown() override { fs::remove_all(dir); }

  void BuildGame(const char* description) {
    gamedata::writeGameData(gamedata::parseDescription(description), (dir / "game").string());
    const std::vector<uint8_t> png = testimg::Png(16, 16, false, [](int x, int y) { return testimg::Coded(x, y); });
    std::ofstream(dir / "game" / "pic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }

  // Runs the program headless on the game folder, writing frame `frame` (counted as presented, from 1);
  // its exit status (-1 when it did not exit normally).
  int Run(int frame, const std::string& arguments = "--game game -wm window") {
    const std::string cmd = "cd '" + dir.string() + "' && TOVEK_PLATFORM=headless TOVEK_HEADLESS_FRAMES=" +
                            std::to_string(frame) + " TOVEK_HEADLESS_OUT='" + Pattern().string() + "' timeout 60 '" +
                            kTovek + "' " + arguments + " >'" + (dir / "out.txt").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path Frame(int n) const { return dir / ("frame_" + std::to_string(n) + ".png"); }
  fs::path Pattern() const { return dir / "frame_%d.png"; }
  std::string Output() const {
    std::ifstream in(dir / "out.txt");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir;
};

// Five start-up and loading frames, six of scene 1 (its two, then the loading frames of scene 2 over
// its last picture), two of scene 2.
TEST_F(TovekRun, ChangesSceneAndQuitsByItself) {
  BuildGame(kGame);
  ASSERT_EQ(Run(13), 0) << Output();
  EXPECT_TRUE(fs::exists(Frame(13))) << "the thirteenth frame was shown";
  ASSERT_EQ(Run(14), 0) << Output();
  EXPECT_FALSE(fs::exists(Frame(14))) << "no fourteenth frame: the quit ended the program";
}

TEST_F(TovekRun, ShownFramesHoldEachScenesSprite) {
  BuildGame(kGame);
  struct Case {
    int frame, x, y;
  } cases[] = {{7, 10, 8}, {12, 20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    ASSERT_EQ(Run(c.frame), 0) << Output();
    const std::optional<Picture> p = ReadPng(Frame(c.frame));
    ASSERT_TRUE(p.has_value());
    ASSERT_EQ(p->width, 64);
    ASSERT_EQ(p->height, 48);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool inside = x >= c.x && x < c.x + 16 && y >= c.y && y < c.y + 16;
        const uint32_t want = inside ? Coarse(testimg::Coded(x - c.x, y - c.y) & 0xFFFFFF) : 0;
        ASSERT_EQ(Coarse(p->At(x, y)), want) << "pixel " << x << ", " << y;
      }
    }
  }
}

TEST_F(TovekRun, MissingSceneFileEndsWithItsMessageAndNoWindow) {
  ASSERT_EQ(Run(1), 0);
  EXPECT_NE(Output().find("シーンファイルが開けませんでした"), std::string::npos) << Output();
  EXPECT_FALSE(fs::exists(Frame(1)));
}

TEST_F(TovekRun, GameFolderThatDoesNotExistIsRefused) {
  EXPECT_EQ(Run(1, "--game nowhere -wm window"), 2);
  EXPECT_EQ(Run(1, "-wm window --game"), 2);
}

}  // namespace
