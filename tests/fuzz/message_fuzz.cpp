// Message strings: the message window typesetting one string of the input, its tags, pages, stops,
// jumps and choices, for 64 calls in a row, as a script that answers every stop would run it. The
// input's first four bytes choose the window (scroll mode, glyph style, size in use, bytes a call,
// the text area's size); the rest is the string. Fonts are the fixed boxes of tests/support, so each
// input runs fast and the same every time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "commands/command_table.h"
#include "commands/kernel.h"
#include "commands/message_block.h"
#include "core/event_table.h"
#include "core/globals.h"
#include "core/scene_tables.h"
#include "core/variables.h"
#include "media/draw/draw_state.h"
#include "media/draw/sprites.h"
#include "media/text/fonts.h"
#include "platform/services.h"
#include "support/fake_text.h"

namespace {

namespace MB = Cmd::MessageBlock;

constexpr int32_t kMessageWindow = 167;
constexpr int32_t kBlock = 200;    // i0..i60
constexpr int32_t kTextVar = 110;  // b10
// The work sprite, image 0 (the window) and image 1 (a picture for "%e"), each image's second sprite
// (the window's text layer, the background), by slot and size.
struct SpriteSize {
  int32_t slot, w, h;
};
constexpr SpriteSize kSprites[] = {{1, 64, 64}, {10, 64, 48}, {11, 16, 16}, {12, 64, 48}, {13, 64, 48}};

void SetUpEngine(platform::FakeText& fake) {
  Engine::ResetGlobals();
  Var::BuildGetTable();
  Var::BuildSetTable();
  Script::BuildCommandTable();
  platform::Services s = platform::services();
  s.text = &fake;
  platform::setServices(s);
  elDraw::EnumFonts();
  for (const SpriteSize& k : kSprites) {
    elDraw::SpriteTable[k.slot].surface = platform::Surface::create(k.w, k.h, platform::kFormat565);
    elDraw::SpriteTable[k.slot].width = static_cast<uint16_t>(k.w);
    elDraw::SpriteTable[k.slot].height = static_cast<uint16_t>(k.h);
    elDraw::SetObjectColorKey(k.slot, 0);
  }
  Engine::workSprite = 1;
  elDraw::clipRect = platform::Rect{0, 0, 64, 48};
  Scene::ImageTable = {10, 11, 12, 13};
  Scene::imageCount = 2;
  Scene::ImageFlatTable.assign(2, Scene::ImageFlatRecord{});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::FakeText fake;
  static const bool ready = (SetUpEngine(fake), true);
  (void)ready;
  if (size < 4 || !Event::AllocateTable(8)) return 0;
  fake.opened.clear();

  Scene::TextTable = {std::string(reinterpret_cast<const char*>(data) + 4, size - 4), "X", "%0:0A%1:1B%?"};
  Scene::textCount = 3;
  EventEntry& e = Event::EventTable[1];
  e.EventState = 400;
  e.EventKind = 1;
  ObjectRecord& r = e.body.obj;
  r.dBMPID = 0;
  r.cellW = 64;
  r.cellH = 48;
  r.dDrawY2 = 48;
  r.cHitX1 = 2;
  r.cHitY1 = 1;
  r.cHitX2 = 2 + (data[2] & 63);
  r.cHitY2 = 1 + (data[3] & 63);
  Event::EventTable[3].EventState = 300;
  Event::EventTable[3].body.obj.dBMPID = 1;
  Event::EventTable[3].body.obj.cellW = data[2] >> 4;
  Event::EventTable[3].body.obj.dDrawX2 = 8;
  Event::EventTable[3].body.obj.dDrawY2 = 8;
  r.i[MB::size] = 8;
  r.i[MB::scrollMode] = data[0] & 3;
  r.i[MB::glyphStyle] = data[0] >> 2 & 15;
  r.i[MB::sizeChoice] = data[0] >> 6;
  r.i[MB::charsPerStep] = data[1];
  r.i[MB::scrollStep] = data[3] >> 6;
  r.i[MB::backgroundMode] = data[2] >> 7;
  r.i[MB::red] = r.i[MB::green] = r.i[MB::blue] = 255;

  for (int call = 0; call < 64; ++call) {
    Script::callDepth = 0;
    Script::linesLeft = Script::kMaxLinesPerRun;
    Script::CommandTable[kMessageWindow](1, 0, kTextVar, kBlock, 7);
    const int32_t state = r.i[MB::state];
    if (state == 1 || state == 2) r.i[MB::state] = 0;
    if (state == 3) r.i[MB::state] = -1;
    if (state == 4) {
      Engine::sKArwD = call & 1;
      Engine::sMse_X = call * 3;
      Engine::sMse_Y = call;
      if (call % 8 == 0) r.i[MB::state] = -1;
    }
  }

  Event::ReleaseTable();
  return 0;
}
