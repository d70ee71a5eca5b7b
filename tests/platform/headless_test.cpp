// The headless backend: the input script, the window that presents into memory and writes frames, the
// settings from the environment and the silent sound output's clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "media/draw/png_reader.h"
#include "platform/headless_input.h"
#include "platform/headless_services.h"
#include "platform/headless_window.h"
#include "support/fakes.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Kind = WindowMessageKind;
using Action = ScriptAction::Kind;

// Parses a script that is expected to be good. A mistake fails the test with the parser's own
// message, and the empty list returned then lets the caller go on without touching an absent
// value.
std::vector<ScriptAction> Script(std::string_view text) {
  std::string error;
  auto actions = parseInputScript(text, error);
  EXPECT_TRUE(actions.has_value()) << error;
  return actions ? *actions : std::vector<ScriptAction>{};
}

// Every message waiting in the window.
std::vector<WindowMessage> Messages(Window& window) {
  // Taking the messages also empties the queue, so tests call this too just to clear what earlier
  // steps left behind.
  std::vector<WindowMessage> out;
  WindowMessage m;
  while (window.pollMessage(m)) out.push_back(m);
  return out;
}

// A back buffer whose pixel (x, y) has red 4x, green 4y and blue 0x40.
std::unique_ptr<Surface> Coded(int32_t w, int32_t h, const PixelFormat& format) {
  // Each pixel tells its own position, so a frame that was shifted, cropped wrongly or flipped is
  // found by its colours. Width and height may be 64 at most: 4 * 63 = 252 still fits a colour
  // byte.
  auto s = Surface::create(w, h, format);
  SurfaceLock lock;
  EXPECT_EQ(s->lock(lock), SurfaceResult::ok);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Colours here hold red in the lowest byte, then green, then blue. Pixel (3, 2) is 12 | 8 <<
      // 8 | 0x400000 = 0x40080C before it is converted to the surface's format.
      const uint32_t raw = colorToPixel(format, static_cast<uint32_t>(4 * x) | (static_cast<uint32_t>(4 * y) << 8) | 0x400000u);
      // The pitch counts bytes, so x is scaled by the pixel size. For a 16-bit format only the two
      // low bytes of raw are copied, which come first in memory on a little-endian machine.
      std::memcpy(lock.bits + y * lock.pitch + x * static_cast<int32_t>(format.bytesPerPixel), &raw, format.bytesPerPixel);
    }
  s->unlock();
  return s;
}

// Letter case does not matter, and 0 means that there is no such key. Numbers must be in range and
// without a leading zero: F24 is 0x70 + 23 = 0x87, while F25, F0 and F01 all give 0.
TEST(InputScript, KeyNamesAreTheEngineKeyCodes) {
  const std::pair<const char*, int32_t> cases[] = {
      {"A", 0x41},         {"z", 0x5A},        {"Digit0", 0x30},  {"digit9", 0x39}, {"Numpad5", 0x65},
      {"F1", 0x70},        {"F24", 0x87},      {"Space", 0x20},   {"SPACE", 0x20},  {"Escape", 0x1B},
      {"Return", 0x0D},    {"Left", 0x25},     {"Down", 0x28},    {"Shift", 0x10},  {"RShift", 0xA1},
      {"Menu", 0x12},      {"Oem102", 0xE2},   {"LButton", 1},    {"RButton", 2},   {"F25", 0},
      {"F0", 0},           {"F01", 0},         {"Digit10", 0},    {"AB", 0},        {"", 0},
      {"None", 0},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(keyByName(name), code) << name;
}

// Seven lines give five changes. Sorting by frame must keep the order of lines within a frame:
// Space comes before the left button on frame 10, and the release before the move on frame 20.
// Tabs, a carriage return, a comment after a change and a last line without a newline are
// accepted.
TEST(InputScript, ChangesPlayByFrameThenByLine) {
  const std::vector<ScriptAction> a = Script(
      "# a comment line\n"
      "\n"
      "  20 up space   # up again\n"
      "10 down Space\r\n"
      "20\tmove -5 300\n"
      "10 down lbutton\n"
      "0 down Z");
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a[0].frame, 0u);
  EXPECT_EQ(a[0].key, 0x5A);
  EXPECT_EQ(a[1].frame, 10u);
  EXPECT_EQ(a[1].key, 0x20);
  EXPECT_EQ(a[2].key, kLButton);
  EXPECT_EQ(a[3].kind, Action::Up);
  EXPECT_EQ(a[3].frame, 20u);
  EXPECT_EQ(a[4].kind, Action::Move);
  EXPECT_EQ(a[4].x, -5);
  EXPECT_EQ(a[4].y, 300);
  EXPECT_TRUE(Script("").empty());
}

TEST(InputScript, BadLinesAreNamedByNumber) {
  const std::pair<const char*, const char*> cases[] = {
      {"x down A", "line 1: \"x\" is not a frame number"},
      {"-1 down A", "line 1: \"-1\" is not a frame number"},
      {"99999999999 down A", "line 1: \"99999999999\" is not a frame number"},
      {"# fine\n\n5", "line 3: a change (down, up or move) must follow the frame"},
      {"5 press A", "line 1: \"press\" is not a change: down, up or move"},
      {"5 down", "line 1: down and up take one key name"},
      {"5 up A B", "line 1: down and up take one key name"},
      {"1 down A\n5 down Spcae", "line 2: \"Spcae\" is no key name"},
      {"5 move 1", "line 1: move takes two whole numbers, X and Y"},
      {"5 move 1 y", "line 1: move takes two whole numbers, X and Y"},
  };
  for (const auto& [text, want] : cases) {
    std::string error;
    EXPECT_FALSE(parseInputScript(text, error).has_value()) << text;
    EXPECT_EQ(error, want);
  }
}

// Joins the headless window and input to one script player and a fake clock. The window's presents
// move the script on, and both sides then see the same changes: the window as messages, the input
// as key states and events.
class HeadlessRun : public ::testing::Test {
 protected:
  void Start(std::string_view script, HeadlessWindowSettings settings = {}) {
    // The player comes first, since the window and the input are both built on it. It is declared
    // before them too, so it is destroyed after them.
    player.emplace(Script(script));
    window.emplace(std::move(settings), *player);
    input.emplace(*player, clock);
    ASSERT_TRUE(window->open("t", 64, 48, false));
    ASSERT_TRUE(input->open());
  }
  void Present() {
    ASSERT_EQ(window->present(*back, Rect{0, 0, 64, 48}, Rect{0, 0, 64, 48}, false), SurfaceResult::ok);
  }
  // One keyboard read, with room for 16 events. It also brings up to date what keyDown says about
  // keyboard keys, so tests choose with care when to call it.
  std::vector<RawInput> Read() {
    RawInput raw[16];
    int32_t n = -1;
    EXPECT_TRUE(input->readKeyboard(raw, 16, n));
    return std::vector<RawInput>(raw, raw + n);
  }

  FakeClock clock;
  // As large as the window opened in Start, so Present shows it whole and unscaled.
  std::unique_ptr<Surface> back = Coded(64, 48, kFormatX8R8G8B8);
  std::optional<InputScriptPlayer> player;
  std::optional<HeadlessWindow> window;
  std::optional<HeadlessInput> input;
};

// A change on frame F is there once F frames have been shown: as window messages, and as the
// keyboard's state changes at its next read.
TEST_F(HeadlessRun, ChangesComeAfterTheirFrameAsMessagesAndKeyboardEvents) {
  Start("0 move 10 20\n1 down Z\n1 down LButton\n2 up Z\n2 up LButton\n2 down Z\n2 down Z\n");
  // No frame has been shown yet, so only the move on frame 0 is due.
  std::vector<WindowMessage> m = Messages(*window);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, Kind::MouseMove);
  EXPECT_EQ(m[0].x, 10);
  EXPECT_EQ(m[0].y, 20);
  EXPECT_TRUE(Read().empty());

  Present();
  m = Messages(*window);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].kind, Kind::KeyDown);
  // Z is the 26th letter: 0x41 + 25 = 0x5A.
  EXPECT_EQ(m[0].key, Key::A + 25);
  EXPECT_FALSE(m[0].alt);
  EXPECT_EQ(m[1].kind, Kind::LButtonDown);
  // The press has no position of its own in the script; it carries that of the last move.
  EXPECT_EQ(m[1].x, 10);
  EXPECT_EQ(m[1].y, 20);
  EXPECT_TRUE(input->keyDown(kLButton));     // the mouse at this moment
  EXPECT_FALSE(input->keyDown(Key::A + 25));  // the keyboard as of its last read
  // Set after the present and before the read, so a stamp of 500 can only be the time of the read.
  clock.set(500);
  std::vector<RawInput> keys = Read();
  ASSERT_EQ(keys.size(), 1u);
  // Keyboard events have their own code for Z, 0x2C and not the window's 0x5A, and 0x80 as the
  // value of a press.
  EXPECT_EQ(keys[0].code, 0x2Cu);
  EXPECT_EQ(keys[0].value, 0x80u);
  EXPECT_EQ(keys[0].stamp, 500u);
  EXPECT_TRUE(input->keyDown(Key::A + 25));

  // Up and down again in one frame: both messages, the second a repeat-free press; the keyboard's
  // state did not change between its reads.
  Present();
  m = Messages(*window);
  // Z up, the button up, and Z down twice. Z was released in between, so only the last press
  // counts as a repeat.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].kind, Kind::KeyUp);
  EXPECT_EQ(m[1].kind, Kind::LButtonUp);
  EXPECT_EQ(m[2].kind, Kind::KeyDown);
  EXPECT_FALSE(m[2].repeat);
  EXPECT_TRUE(m[3].repeat);  // a key pressed while held repeats
  EXPECT_TRUE(Read().empty());
  EXPECT_FALSE(input->keyDown(kLButton));
  EXPECT_TRUE(player->finished());
}

// Alt combinations, the Alt key and F10 arrive as system keys, the left and right modifiers as their
// generic codes (the state knows both).
TEST_F(HeadlessRun, ModifiersAreSentAsTheDesktopSendsThem) {
  Start("1 down LMenu\n1 down Return\n1 up Return\n1 up LMenu\n1 down F10\n1 down RControl\n1 down RMenu\n"
        "1 down A\n");
  Present();
  const std::vector<WindowMessage> m = Messages(*window);
  // The messages in the order they must arrive. Letting go of Alt is still a system key, but its
  // alt flag is already false because the key is up by then; F10 is a system key without Alt.
  struct Want {
    Kind kind;
    int32_t key;
    bool alt;
  } want[] = {
      {Kind::SysKeyDown, Key::Menu, true}, {Kind::SysKeyDown, Key::Return, true}, {Kind::SysKeyUp, Key::Return, true},
      {Kind::SysKeyUp, Key::Menu, false},  {Kind::SysKeyDown, Key::F10, false},   {Kind::KeyDown, Key::Control, false},
      {Kind::SysKeyDown, Key::Menu, true}, {Kind::KeyDown, Key::A, true},  // AltGr: Ctrl and Alt, a plain key
  };
  ASSERT_EQ(m.size(), std::size(want));
  for (size_t i = 0; i < m.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m[i].kind, want[i].kind);
    EXPECT_EQ(m[i].key, want[i].key);
    EXPECT_EQ(m[i].alt, want[i].alt);
  }
  // Left Alt and Return went down and up again before this first read, so they leave no event;
  // only keys whose state differs between two reads do.
  EXPECT_EQ(Read().size(), 4u);  // F10, right Ctrl, right Alt, A
  for (int32_t k : {Key::Control, Key::RControl, Key::Menu, Key::RMenu, Key::F10})
    EXPECT_TRUE(input->keyDown(k)) << k;
  EXPECT_FALSE(input->keyDown(Key::LMenu));
  EXPECT_FALSE(input->keyDown(Key::Return));
}

// More changes in one frame than the message queue holds: the rest wait for room, none is lost.
TEST_F(HeadlessRun, ManyChangesInOneFrameAllArriveInOrder) {
  // Each move carries its own number as x, so a lost, doubled or swapped one shows up at its place
  // in the list.
  std::string script;
  for (int i = 0; i < 150; ++i) script += "3 move " + std::to_string(i) + " 0\n";
  Start(script);
  for (int k = 0; k < 3; ++k) Present();
  const std::vector<WindowMessage> m = Messages(*window);
  ASSERT_EQ(m.size(), 150u);
  for (int i = 0; i < 150; ++i) ASSERT_EQ(m[static_cast<size_t>(i)].x, i);
}

TEST_F(HeadlessRun, CursorFollowsTheScriptWarpsAndConfines) {
  // x = 70 lies outside the 64-pixel client area. The script may put the mouse there, but the
  // window then reports no cursor position.
  Start("0 move 70 10\n1 move 30 40\n2 move 1 1\n");
  int32_t x = -1, y = -1;
  EXPECT_FALSE(window->cursorPosition(x, y));  // outside the 64 x 48 client area
  Present();
  EXPECT_TRUE(window->cursorPosition(x, y));
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  // Clears the script's moves, so the warp below is the only message in the queue.
  Messages(*window);

  // Right and bottom are exclusive, so the cursor may be at 8 to 15 both ways, and a warp to (40,
  // 2) ends at (15, 8).
  window->confineCursor(Rect{8, 8, 16, 16});
  window->warpCursor(40, 2);
  const std::vector<WindowMessage> m = Messages(*window);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, Kind::MouseMove);
  EXPECT_EQ(m[0].x, 15);
  EXPECT_EQ(m[0].y, 8);
  Present();  // the script's move is held inside too
  EXPECT_EQ(Messages(*window)[0].x, 8);
  window->releaseCursor();
  window->warpCursor(60, 2);
  EXPECT_EQ(Messages(*window)[0].x, 60);
  // Free of the confinement, the client area still holds the cursor: x from 0 to 63 and y from 0
  // to 47.
  window->warpCursor(-4, 99);  // held inside the client area
  EXPECT_EQ(player->mouseX(), 0);
  EXPECT_EQ(player->mouseY(), 47);
  Messages(*window);

  // Full screen: the client area is the picture the engine sees.
  window->setPictureView(PictureView{240, 0, 1440, 1080, 320, 240});
  // (300, 200) lies beyond 64 x 48 but inside the 320 x 240 picture, and comes back unchanged:
  // positions are now in the picture's pixels.
  window->warpCursor(300, 200);
  EXPECT_TRUE(window->cursorPosition(x, y));
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  window->showCursor(false);
  EXPECT_FALSE(window->cursorShown());
  // A closed window has no cursor position, even though the one above was inside.
  window->close();
  EXPECT_FALSE(window->cursorPosition(x, y));
}

TEST_F(HeadlessRun, KeepsTheLastFrameCountsAndClosesAfterItsFrames) {
  HeadlessWindowSettings settings;
  settings.closeAfter = 2;
  Start("", settings);
  Present();
  EXPECT_TRUE(Messages(*window).empty());
  auto small = Coded(16, 8, kFormat565);
  // The source runs from (4, 2) to (12, 8), so the kept frame must be 8 by 6 and not the 64 by 48
  // of the target. It is the second present, which also brings the close message.
  EXPECT_EQ(window->present(*small, Rect{4, 2, 12, 8}, Rect{0, 0, 64, 48}, true), SurfaceResult::ok);
  EXPECT_EQ(window->presents(), 2u);
  // The source rectangle at its own size, whatever the window would scale it to.
  EXPECT_EQ(window->frameWidth(), 8);
  EXPECT_EQ(window->frameHeight(), 6);
  // Frame pixel (0, 0) is source pixel (4, 2): red 16, green 8, blue 0x40, or 0x400810. The
  // expected colour goes through 565 and back, since that format drops the low bits of each
  // channel.
  EXPECT_EQ(window->frameColor(0, 0), pixelToColor(kFormat565, colorToPixel(kFormat565, 0x400810u)));
  // Frame pixel (7, 5) is source pixel (11, 7): red 44 = 0x2C and green 28 = 0x1C.
  EXPECT_EQ(window->frameColor(7, 5), pixelToColor(kFormat565, colorToPixel(kFormat565, 0x401C2Cu)));
  // Outside the kept frame the colour is 0, and the call is allowed.
  EXPECT_EQ(window->frameColor(8, 0), 0u);
  const std::vector<WindowMessage> m = Messages(*window);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, Kind::Close);
  // The third present is past closeAfter, and must still work without asking for a second close.
  Present();
  EXPECT_TRUE(Messages(*window).empty());  // once

  // What is refused is neither kept nor counted.
  EXPECT_EQ(window->present(*back, Rect{0, 0, 65, 48}, Rect{}, false), SurfaceResult::invalidRect);
  SurfaceLock lock;
  // The test holds the lock itself here, so the window cannot read the surface and must say so
  // instead of waiting.
  back->lock(lock);
  EXPECT_EQ(window->present(*back, Rect{0, 0, 64, 48}, Rect{}, false), SurfaceResult::busy);
  back->unlock();
  // Comes last, because the surface cannot be presented any more once it is lost.
  back->markLost();
  EXPECT_EQ(window->present(*back, Rect{0, 0, 64, 48}, Rect{}, false), SurfaceResult::lost);
  // Three presents were accepted; the three refused ones add nothing.
  EXPECT_EQ(window->presents(), 3u);
}

TEST_F(HeadlessRun, SaysEachPresentedFrameOnItsFileDescriptor) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  HeadlessWindowSettings settings;
  // The window gets the pipe's writing end and puts one byte, 'p', into it for each frame it
  // accepts.
  settings.presentFd = ends[1];
  Start("", settings);
  Present();
  Present();
  EXPECT_EQ(window->present(*back, Rect{0, 0, 65, 48}, Rect{}, false), SurfaceResult::invalidRect);  // not presented
  ::close(ends[1]);
  // Zeroed and larger than the two bytes expected, so the text is terminated for the comparison
  // below. With the writing end closed first, the read would return 0 and not block if nothing had
  // been written.
  char said[8] = {};
  EXPECT_EQ(::read(ends[0], said, sizeof said), 2);
  EXPECT_STREQ(said, "pp");
  ::close(ends[0]);
}

TEST_F(HeadlessRun, WritesTheChosenFramesAsPng) {
  // The process id in the name keeps test runs that overlap out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("tovek_headless_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  HeadlessWindowSettings settings;
  // Frames are numbered from 1 and may be listed in any order; frame 2 is not listed and must
  // leave no file.
  settings.writeFrames = {3, 1};
  settings.outputPattern = (dir / "f_%d.png").string();
  Start("", settings);
  for (int k = 0; k < 3; ++k) Present();
  EXPECT_TRUE(fs::exists(dir / "f_1.png"));
  EXPECT_FALSE(fs::exists(dir / "f_2.png"));
  std::ifstream in(dir / "f_3.png", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<elDraw::Bitmap> picture = elDraw::DecodePng(bytes);
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 64);
  ASSERT_EQ(picture->height, 48);
  // The decoded bitmap has red in bits 16 to 23, the other way round from Coded, and its top byte
  // is masked off. Pixel (63, 31) has red 252 and green 124, so it must read 0xFC7C40.
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {5, 47}, {63, 31}})
    EXPECT_EQ(picture->PixelAt(x, y) & 0xFFFFFF, (static_cast<uint32_t>(4 * x) << 16) | (static_cast<uint32_t>(4 * y) << 8) | 0x40u)
        << x << ", " << y;
  // A folder that does not exist is not created: the write fails and says so by its result.
  EXPECT_FALSE(window->writeFrame((dir / "no such folder" / "f.png").string()));
  fs::remove_all(dir);

  EXPECT_EQ(window->framePath(7), (dir / "f_7.png").string());
  // Without %d in the pattern, the frame number and ".png" are put at its end. The path can be
  // asked for without opening the window.
  HeadlessWindowSettings prefix;
  prefix.outputPattern = "/out/shot_";
  EXPECT_EQ(HeadlessWindow(prefix, *player).framePath(12), "/out/shot_12.png");
}

TEST(HeadlessSettings, ReadFromTheEnvironment) {
  // Static, so the lambda can use it without a capture. The pointers it hands out last until env
  // is assigned again, which happens only between calls.
  static std::map<std::string, std::string> env;
  const EnvironmentLookup lookup = [](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  std::string problem;
  env = {};
  std::optional<HeadlessSettings> s = readHeadlessSettings(lookup, problem);
  ASSERT_TRUE(s.has_value()) << problem;
  EXPECT_TRUE(s->window.writeFrames.empty());
  EXPECT_EQ(s->window.closeAfter, 0u);
  EXPECT_EQ(s->window.presentFd, -1);
  // Even the default pattern is made absolute from the current folder, so the frames' place does
  // not depend on a later change of folder.
  EXPECT_EQ(s->window.outputPattern, (fs::current_path() / "frame_%d.png").string());

  const fs::path script = fs::temp_directory_path() / ("tovek_script_" + std::to_string(::getpid()) + ".txt");
  // The temporary stream closes at the end of the statement, so the script is complete on the disk
  // before the settings are read.
  std::ofstream(script) << "5 down Space\n6 up Space\n";
  env = {{"TOVEK_HEADLESS_FRAMES", "10,60,1"},
         {"TOVEK_HEADLESS_OUT", "out/f_%d.png"},
         {"TOVEK_HEADLESS_QUIT_AFTER", "70"},
         {"TOVEK_HEADLESS_PRESENT_FD", "9"},
         {"TOVEK_HEADLESS_INPUT", script.string()}};
  s = readHeadlessSettings(lookup, problem);
  ASSERT_TRUE(s.has_value()) << problem;
  // The list stays in the order it was written, without sorting.
  EXPECT_EQ(s->window.writeFrames, (std::vector<uint32_t>{10, 60, 1}));
  EXPECT_EQ(s->window.outputPattern, (fs::current_path() / "out/f_%d.png").string());
  EXPECT_EQ(s->window.closeAfter, 70u);
  EXPECT_EQ(s->window.presentFd, 9);
  EXPECT_EQ(s->script.size(), 2u);

  // One variable is set wrongly at a time, and the message must name it and quote its value. Empty
  // items, as in "1,,2" and "1,", spoil the whole list. A descriptor of -1 is refused when written
  // out, although it is also the value that stands for none.
  const std::pair<std::map<std::string, std::string>, std::string> bad[] = {
      {{{"TOVEK_HEADLESS_FRAMES", "0"}}, "TOVEK_HEADLESS_FRAMES: \"0\" is not a list of frame numbers from 1 (10,60)"},
      {{{"TOVEK_HEADLESS_FRAMES", "1,,2"}}, "TOVEK_HEADLESS_FRAMES: \"1,,2\" is not a list of frame numbers from 1 (10,60)"},
      {{{"TOVEK_HEADLESS_FRAMES", "1,"}}, "TOVEK_HEADLESS_FRAMES: \"1,\" is not a list of frame numbers from 1 (10,60)"},
      {{{"TOVEK_HEADLESS_QUIT_AFTER", "soon"}}, "TOVEK_HEADLESS_QUIT_AFTER: \"soon\" is not a number of frames"},
      {{{"TOVEK_HEADLESS_PRESENT_FD", "-1"}}, "TOVEK_HEADLESS_PRESENT_FD: \"-1\" is not a file descriptor"},
      {{{"TOVEK_HEADLESS_INPUT", "/no/such/script"}}, "TOVEK_HEADLESS_INPUT: cannot read /no/such/script"},
  };
  for (const auto& [vars, want] : bad) {
    env = vars;
    // Emptied so that a message left over from the previous case cannot pass for this one.
    problem.clear();
    EXPECT_FALSE(readHeadlessSettings(lookup, problem).has_value());
    EXPECT_EQ(problem, want);
  }
  // Opening the file again cuts it to nothing first, so only these two lines remain. The parser's
  // message, line number included, must come through behind the variable's name and the script's
  // path.
  std::ofstream(script) << "5 down Space\n6 jump\n";
  env = {{"TOVEK_HEADLESS_INPUT", script.string()}};
  EXPECT_FALSE(readHeadlessSettings(lookup, problem).has_value());
  EXPECT_EQ(problem, "TOVEK_HEADLESS_INPUT: " + script.string() + ", line 2: \"jump\" is not a change: down, up or move");
  fs::remove(script);
}

}  // namespace
}  // namespace platform
